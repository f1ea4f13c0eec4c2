#pragma once

#include "core/error.h"

namespace vantorel::platform {

// Failures of the desktop layers (autostart entry, file replacement).
class DesktopError : public core::Error {
public:
    using core::Error::Error;
};

}  // namespace vantorel::platform
