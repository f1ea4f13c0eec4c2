#pragma once

#include "export/handoff/nle_handoff_plan.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

// The Final Cut Pro hand-off document (FCPXML 1.9): one event holding one
// project whose timeline rebuilds the exported clips from their media.
namespace vantorel::exporting::FCPXMLService {

// Fresh identifiers for the event and the project; tests fix them.
using UuidSource = std::function<QUuid()>;

// The whole document; empty text for no payloads. Every time uses the first
// plan's frame rate, the sequence the first plan's size. Never fails.
QString makeDocument(const std::vector<NLEClipPayload>& payloads,
                     const NLEGenerationContext& context, bool isProjectTimeline,
                     const UuidSource& uuids = {});

// "n/Fs" with n = seconds × fps rounded half away from zero, never reduced;
// "0s" when n < 1.
QString timeString(int fps, double seconds);
// As timeString, at least one frame.
QString durationString(int fps, double seconds);
// "VANTOREL-" and the 64-bit FNV-1a hash of the path's UTF-8 bytes in hex.
QString assetUID(const QString& path);
QString videoFormatName(int width, int height, int fps);
// "Hook: …" and "AI: …" joined by " • "; nothing when both are empty.
std::optional<QString> noteText(const ExportClip& clip);
// "Vantorel", the category, the hashtags without "#", the hook's first 30
// characters; distinct, at most eight, in that order.
QStringList keywordValues(const ExportClip& clip);

}  // namespace vantorel::exporting::FCPXMLService
