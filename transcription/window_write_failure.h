#pragma once

#include <QString>

#include <exception>

// What a transcription window that could not be written ends the run with.
// A window left out would quietly change the transcript and so the clips, so
// the run stops instead, and a full disk is named as such rather than in the
// writer's own words.
namespace vantorel::transcription::WindowWriteFailure {

// Bytes a 16 kHz mono 16-bit WAV window of `seconds` takes on disk.
qint64 windowFileBytes(double seconds);

// The error to end the run with, given the last failure of writing a window
// of `neededBytes` into `folder`: the media engine's disk-space error when the
// failure says the disk is full or the folder has less room than the window
// needs, else the failure itself.
std::exception_ptr runError(std::exception_ptr failure, const QString& folder, qint64 neededBytes);

}  // namespace vantorel::transcription::WindowWriteFailure
