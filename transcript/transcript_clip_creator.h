#pragma once

#include "core/clip.h"
#include "core/error.h"
#include "core/project.h"

namespace vantorel::core {
class DatabaseService;
}

namespace vantorel::transcript {

// A range the user chose cannot become a clip.
class TranscriptClipError : public core::Error {
public:
    using core::Error::Error;
};

// Checks a chosen range of the project's source (at least 1 s, inside the
// video) and saves it as a new custom clip. Throws TranscriptClipError for a
// bad range and the store's error when saving fails.
core::Clip createCustomClip(core::DatabaseService& store, const core::Project& project,
                            double start, double end);

}  // namespace vantorel::transcript
