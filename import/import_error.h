#pragma once

#include "core/error.h"

namespace vantorel::importer {

// The error of the import area (downloads, file checks, batch queue); its
// message is the text the user sees.
class ImportError : public core::Error {
public:
    using core::Error::Error;
};

}  // namespace vantorel::importer
