#pragma once

#include <QString>

#include <optional>

// Where voice-over takes live: "vo_<clipId>.m4a" in the application's
// "voiceovers" folder, stored on the clip relative to the folder above the
// application's data folder ("Vantorel.ai/voiceovers/vo_<id>.m4a").
namespace vantorel::treatments::VoiceOverPaths {

// The take of a clip; nullopt for an id that is not a plain identifier
// (letters, digits, "-", "_"), so no id can point outside the folder.
std::optional<QString> fileForClip(const QString& clipId);

// The text stored on the clip for a take in the folder.
QString storedPath(const QString& absolutePath);

// The take a stored text names, only when it lies inside the voice-overs
// folder (after resolving "..", links and absolute paths); nullopt otherwise.
std::optional<QString> resolve(const std::optional<QString>& stored);

}  // namespace vantorel::treatments::VoiceOverPaths
