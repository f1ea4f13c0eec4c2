#pragma once

#include "export/handoff/nle_handoff_plan.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <vector>

namespace vantorel::exporting {

// The Premiere Pro and DaVinci Resolve hand-off document: a Final Cut 7 XML
// ("xmeml" version 4) sequence with one video and one audio track, a Basic
// Motion filter for the reframe and markers at the first caption lines. All
// times are whole frames at the first plan's frame rate. Empty text for no
// payloads; never fails. `uuids` gives the sequence's identifier (tests fix it).
QString makeXMEMLDocument(const std::vector<NLEClipPayload>& payloads,
                          const NLEGenerationContext& context, bool isProjectTimeline,
                          const std::function<QUuid()>& uuids = {});

}  // namespace vantorel::exporting
