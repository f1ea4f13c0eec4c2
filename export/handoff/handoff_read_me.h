#pragma once

#include "export/handoff/nle_handoff_plan.h"

#include <QString>

#include <optional>
#include <vector>

namespace vantorel::exporting {

// The file name of the read-me written beside the hand-off documents.
QString handoffReadMeFileName();

// The plain-text read-me of a hand-off: which file to open in which editor,
// how the timeline is built, where its media lives, which clips reference
// their finished MP4 and why, how captions travel. Lines end with a line feed.
QString makeHandoffReadMe(const QString& projectTitle, EditorHandoffFormat format,
                          const std::vector<NLEClipPayload>& payloads);

// The source path the documents reference ("<path> (and N more)" for several
// distinct paths, the first in payload order named); nothing when every clip
// references its finished MP4.
std::optional<QString> handoffMediaLocationText(const std::vector<NLEClipPayload>& payloads);

}  // namespace vantorel::exporting
