/*
 * Turns clip payloads into the hand-off XML text in two passes. The first gives each media path an
 * asset id, registers frame sizes as formats and adds up where each clip starts on the timeline.
 * The second writes resources, event, project and spine through HandoffXmlWriter; the resources
 * come first in the text, so the tables must be full before writing starts. One frame rate, taken
 * from the first plan, serves all time conversions. Each start call on the writer needs its own
 * end, and the line calls set breaks and indents that a test compares exactly.
 */
#include "export/handoff/fcpxml_service.h"

#include "export/handoff/handoff_xml_writer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace vantorel::exporting::FCPXMLService {

namespace {

struct FormatResource {
    QString id;
    int width = 1;
    int height = 1;
};

struct AssetResource {
    QString id;
    QString name;
    QString path;
    QString duration;
    QString formatID;
};

// Resource ids of one document: formats and assets share one "rN" counter.
class ResourceTable {
public:
    explicit ResourceTable(int fps) : fps_(fps) {}

    // Returns the id already given to this size or registers a new format. A preferred id counts
    // only when the size is new and leaves nextNumber_ untouched, so it must be one the counter
    // will not hand out.
    QString formatID(int width, int height, const std::optional<QString>& preferred = {}) {
        const QString key = QStringLiteral("%1x%2@%3").arg(width).arg(height).arg(fps_);
        if (const auto found = formatIDsByKey_.constFind(key); found != formatIDsByKey_.cend())
            return found.value();
        const QString id = preferred ? *preferred : nextID();
        formatIDsByKey_.insert(key, id);
        formats.push_back({id, width, height});
        return id;
    }

    // One asset per path: when several clips are cut from the same file, the first call fixes
    // name, size and duration, and those arguments are ignored later.
    QString assetID(const QString& path, const QString& name, int width, int height,
                    double duration) {
        if (const auto found = assetIDsByPath_.constFind(path); found != assetIDsByPath_.cend())
            return found.value();
        // Looking up the format first gives a new format the lower number: a 1920x1080 source in a
        // 1080x1920 sequence becomes format r2 and asset r3, while a source of the sequence's size
        // reuses r1 and its asset is r2.
        const QString format = formatID(width, height);
        const QString id = nextID();
        assetIDsByPath_.insert(path, id);
        assets.push_back({id, name, path, durationString(fps_, duration), format});
        return id;
    }

    // Vectors keep the order of registration for writing; the hashes below only find ids, because
    // QHash iterates in no fixed order.
    std::vector<FormatResource> formats;
    std::vector<AssetResource> assets;

private:
    QString nextID() { return QStringLiteral("r%1").arg(nextNumber_++); }

    int fps_;
    // Starts at 2 because makeDocument assigns r1 to the sequence format itself.
    int nextNumber_ = 2;
    QHash<QString, QString> formatIDsByKey_;
    QHash<QString, QString> assetIDsByPath_;
};

struct ClipEntry {
    // Points into the caller's vector, so an entry is valid only while makeDocument runs.
    const NLEClipPayload* payload = nullptr;
    QString assetID;
    double timelineOffset = 0.0;
};

QString titleFor(const NLEClipPayload& payload, size_t segmentNumber) {
    if (payload.plan.segments.size() == 1) return payload.clip.title;
    return payload.clip.title + QStringLiteral(" (%1)").arg(segmentNumber);
}

QString trimmedHorizontally(const QString& text) {
    // A tab is a control character, not a space separator, so it needs its own test. Line breaks
    // match neither and stay in the text.
    auto horizontal = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && horizontal(text.at(begin))) ++begin;
    while (end > begin && horizontal(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

QString signedDecimal(double value) {
    return fixedDecimal(value, 6);
}

// Caption times count from the clip's start, but children of an asset-clip are placed on the
// parent's own clock, which begins at its start attribute. Hence the in-point is added: a line at
// 1 s in a clip cut from 10 s gets offset 330/30s at 30 fps.
void writeCaptionLane(HandoffXmlWriter& xml, const NLEClipPayload& payload, int fps,
                      double inPoint) {
    // Style ids are built from clip number and line index, as in ts-c3-3, so they stay distinct
    // across clips only while the clip numbers differ.
    const QString prefix = QStringLiteral("ts-c%1").arg(payload.clipNumber);
    for (size_t i = 0; i < payload.captions.size(); ++i) {
        const auto& line = payload.captions[i];
        const QString id = prefix + QStringLiteral("-%1").arg(i);
        xml.line(28);
        xml.start("caption",
                  {{"lane", QStringLiteral("1")},
                   {"offset", timeString(fps, inPoint + line.startTime)},
                   {"start", QStringLiteral("0s")},
                   {"duration", durationString(fps, std::max(line.endTime - line.startTime, 0.1))},
                   {"role", QStringLiteral("SDH")}});
        xml.line(32);
        xml.start("text", {{"placement", QStringLiteral("bottom")}});
        xml.line(36);
        xml.start("text-style", {{"ref", id}});
        xml.characters(line.text);
        xml.end();
        xml.line(32);
        xml.end();
        xml.line(32);
        xml.start("text-style-def", {{"id", id}});
        xml.line(36);
        xml.empty("text-style", {{"font", QStringLiteral("Helvetica Neue")},
                                 {"fontSize", QStringLiteral("42")},
                                 {"fontFace", QStringLiteral("Bold")},
                                 {"fontColor", QStringLiteral("1 1 1 1")},
                                 {"alignment", QStringLiteral("center")}});
        xml.line(32);
        xml.end();
        xml.line(28);
        xml.end();
    }
}

// Returns whether a marker was written, which the caller needs to place the closing tag.
bool writeMarkers(HandoffXmlWriter& xml, const NLEClipPayload& payload, int fps,
                  double firstSegmentLength, double inPoint) {
    bool wrote = false;
    // The limit applies to the lines looked at, not to the markers written: a skipped line among
    // the first twelve is not replaced by a later one.
    const size_t considered = std::min<size_t>(payload.captions.size(), 12);
    for (size_t i = 0; i < considered; ++i) {
        const auto& line = payload.captions[i];
        if (!(line.startTime < firstSegmentLength)) continue;
        xml.line(28);
        xml.empty("marker", {{"start", timeString(fps, inPoint + line.startTime)},
                             {"duration", QStringLiteral("1/%1s").arg(fps)},
                             {"value", leadingCharacters(line.text, 80)},
                             {"completed", QStringLiteral("1")}});
        wrote = true;
    }
    return wrote;
}

void writeAssetClip(HandoffXmlWriter& xml, const ClipEntry& entry, size_t segmentIndex, int fps,
                    bool firstInSpine) {
    const NLEClipPayload& payload = *entry.payload;
    const auto& segment = payload.plan.segments[segmentIndex];
    const bool first = segmentIndex == 0;
    // A reversed segment counts as empty here, and durationString then raises it to one frame.
    const double length = std::max(segment.sourceEnd - segment.sourceStart, 0.0);
    const QString duration = durationString(fps, length);
    const double inPoint = segment.sourceStart;

    xml.line(firstInSpine ? 20 : 24);
    xml.start("asset-clip",
              {{"ref", entry.assetID},
               {"name", titleFor(payload, segmentIndex + 1)},
               {"offset", timeString(fps, entry.timelineOffset + segment.timelineStart)},
               {"start", timeString(fps, segment.sourceStart)},
               {"duration", duration},
               {"audioRole", QStringLiteral("dialogue")}});
    bool hasChildren = false;
    // Notes, captions, markers and keywords belong to the whole clip, so they go on its first
    // segment only. The DTD fixes the order of children: note, adjustments, captions, then markers
    // and keywords.
    if (first) {
        if (const auto note = noteText(payload.clip)) {
            xml.line(28);
            xml.textElement("note", *note);
            hasChildren = true;
        }
    }
    if (const auto& placement = payload.plan.placement) {
        const QString scale = signedDecimal(placement->scale);
        xml.line(28);
        xml.empty("adjust-conform", {{"type", QStringLiteral("none")}});
        xml.line(28);
        // One factor scales both axes. The vertical offset changes sign because Final Cut Pro
        // counts y upwards: an offsetY of 3 is written as -3.000000.
        xml.empty("adjust-transform",
                  {{"scale", scale + QLatin1Char(' ') + scale},
                   {"position", signedDecimal(placement->offsetX) + QLatin1Char(' ') +
                                    signedDecimal(-placement->offsetY)}});
        hasChildren = true;
    }
    if (first) {
        if (!payload.captionsBurnedIn && !payload.captions.empty()) {
            writeCaptionLane(xml, payload, fps, inPoint);
            hasChildren = true;
        }
        if (writeMarkers(xml, payload, fps, length, inPoint)) hasChildren = true;
        for (const QString& value : keywordValues(payload.clip)) {
            xml.line(28);
            xml.empty(
                "keyword",
                {{"start", timeString(fps, inPoint)}, {"duration", duration}, {"value", value}});
            hasChildren = true;
        }
    }
    if (hasChildren) xml.line(24);
    xml.end();
}

}  // namespace

QString timeString(int fps, double seconds) {
    const int f = std::max(fps, 1);
    // Negative times and NaN also end up below one frame, so they come out as 0s.
    const qint64 n = frameCount(seconds, f);
    if (n < 1) return QStringLiteral("0s");
    return QStringLiteral("%1/%2s").arg(n).arg(f);
}

QString durationString(int fps, double seconds) {
    const int f = std::max(fps, 1);
    return QStringLiteral("%1/%2s").arg(std::max<qint64>(frameCount(seconds, f), 1)).arg(f);
}

QString assetUID(const QString& path) {
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : path.toUtf8()) {
        // The cast matters for non-ASCII paths: where char is signed, a byte above 127 would be
        // sign-extended and flip the upper bits of the hash.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return QStringLiteral("VANTOREL-%1").arg(hash, 16, 16, QLatin1Char('0')).toUpper();
}

QString videoFormatName(int width, int height, int fps) {
    if (width == 1280 && height == 720 && (fps == 30 || fps == 60))
        return QStringLiteral("FFVideoFormat720p%1").arg(fps);
    if (width == 1920 && height == 1080 &&
        (fps == 24 || fps == 25 || fps == 30 || fps == 50 || fps == 60))
        return QStringLiteral("FFVideoFormat1080p%1").arg(fps);
    // Portrait sizes and other rates land here; the format element still carries the exact width,
    // height and frame duration.
    return QStringLiteral("FFVideoFormatRateUndefined");
}

std::optional<QString> noteText(const ExportClip& clip) {
    QStringList parts;
    if (!clip.look.hookText.isEmpty()) parts << QStringLiteral("Hook: ") + clip.look.hookText;
    if (!clip.aiReason.isEmpty()) parts << QStringLiteral("AI: ") + clip.aiReason;
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" \u2022 "));
}

QStringList keywordValues(const ExportClip& clip) {
    QStringList values{QStringLiteral("Vantorel"), core::rawValue(clip.category)};
    if (clip.suggestedHashtags) {
        // Text that is not valid JSON gives a null document whose array is empty, so bad hashtags
        // add nothing.
        const auto document = QJsonDocument::fromJson(clip.suggestedHashtags->toUtf8());
        for (const auto& entry : document.array()) {
            if (entry.isString()) values << entry.toString().remove(QLatin1Char('#'));
        }
    }
    if (!clip.look.hookText.isEmpty()) {
        // Cut first, then trimmed, so leading blanks use up part of the 30 characters and a blank
        // left at the cut is dropped.
        const QString hook = trimmedHorizontally(leadingCharacters(clip.look.hookText, 30));
        if (!hook.isEmpty()) values << hook;
    }
    // Duplicates go before the cut to eight so that they take no places; the first occurrence
    // keeps its position.
    values.removeDuplicates();
    return values.mid(0, 8);
}

QString makeDocument(const std::vector<NLEClipPayload>& payloads,
                     const NLEGenerationContext& context, bool isProjectTimeline,
                     const UuidSource& uuids) {
    if (payloads.empty()) return {};
    const NLEHandoffPlan& firstPlan = payloads.front().plan;
    const int fps = std::max(firstPlan.frameRate, 1);
    ResourceTable table(fps);
    // Must be the first registration: the sequence below refers to r1 by name, and sources of the
    // same size then share it.
    table.formatID(std::max(firstPlan.sequenceWidth, 1), std::max(firstPlan.sequenceHeight, 1),
                   QStringLiteral("r1"));

    std::vector<ClipEntry> entries;
    double timeline = 0.0;
    for (const auto& payload : payloads) {
        const QString path = resolvedMediaPath(payload, context);
        const auto [w, h] = mediaSize(payload, context);
        const QString assetID = table.assetID(path, payload.clip.title, std::max(w, 1),
                                              std::max(h, 1), mediaDuration(payload, context));
        entries.push_back({&payload, assetID, timeline});
        // Clips follow each other without gaps: lengths of 4.5 s and 2 s put the second at 135/30s
        // and make the sequence 195/30s long.
        timeline += payload.plan.timelineLength();
    }

    // An empty source falls back to random ids. The event takes the first id and the project the
    // second.
    auto nextUuid = [&] {
        const QUuid id = uuids ? uuids() : QUuid::createUuid();
        return id.toString(QUuid::WithoutBraces).toUpper();
    };

    HandoffXmlWriter xml(QStringLiteral("fcpxml"));
    xml.line(0);
    xml.start("fcpxml", {{"version", QStringLiteral("1.9")}});
    xml.line(4);
    xml.start("resources");
    bool firstResource = true;
    for (const auto& format : table.formats) {
        xml.line(firstResource ? 8 : 16);
        firstResource = false;
        xml.empty("format", {{"id", format.id},
                             {"name", videoFormatName(format.width, format.height, fps)},
                             {"frameDuration", QStringLiteral("1/%1s").arg(fps)},
                             {"width", QString::number(format.width)},
                             {"height", QString::number(format.height)},
                             {"colorSpace", QStringLiteral("1-1-1 (Rec. 709)")}});
    }
    for (const auto& asset : table.assets) {
        xml.line(16);
        xml.start("asset", {{"id", asset.id},
                            {"name", asset.name},
                            {"uid", assetUID(asset.path)},
                            {"start", QStringLiteral("0s")},
                            {"duration", asset.duration},
                            {"hasVideo", QStringLiteral("1")},
                            {"hasAudio", QStringLiteral("1")},
                            {"format", asset.formatID},
                            {"audioSources", QStringLiteral("1")},
                            {"audioChannels", QStringLiteral("2")}});
        xml.line(12);
        xml.empty("media-rep",
                  {{"kind", QStringLiteral("original-media")}, {"src", fileUrlText(asset.path)}});
        xml.line(8);
        xml.end();
    }
    xml.line(4);
    xml.end();  // resources

    xml.line(4);
    // The library wrapper is optional; the same condition near the end closes it, and the two must
    // stay in step to keep the tags balanced.
    if (context.libraryPath) {
        xml.start("library", {{"location", fileUrlText(*context.libraryPath)}});
        xml.line(4);
    }
    const QString projectName = isProjectTimeline
                                    ? context.project.title + QStringLiteral(" \u2014 Vantorel")
                                    : payloads.front().clip.title;
    xml.start("event", {{"name", QStringLiteral("Vantorel Exports")}, {"uid", nextUuid()}});
    xml.line(8);
    xml.start("project", {{"name", projectName}, {"uid", nextUuid()}});
    xml.line(12);
    xml.start("sequence", {{"format", QStringLiteral("r1")},
                           {"duration", durationString(fps, timeline)},
                           {"tcStart", QStringLiteral("0s")},
                           {"tcFormat", QStringLiteral("NDF")},
                           {"audioLayout", QStringLiteral("stereo")},
                           {"audioRate", QStringLiteral("48k")}});
    xml.line(16);
    xml.start("spine");
    bool firstInSpine = true;
    for (const auto& entry : entries) {
        for (size_t k = 0; k < entry.payload->plan.segments.size(); ++k) {
            writeAssetClip(xml, entry, k, fps, firstInSpine);
            firstInSpine = false;
        }
    }
    xml.line(16);
    xml.end();  // spine
    xml.line(12);
    xml.end();  // sequence
    xml.line(8);
    xml.end();  // project
    xml.line(8);
    xml.empty("keyword-collection", {{"name", QStringLiteral("Vantorel Shorts")}});
    xml.line(4);
    xml.end();  // event
    if (context.libraryPath) {
        xml.line(0);
        xml.end();
    }
    xml.line(0);
    xml.end();  // fcpxml
    return xml.finish();
}

}  // namespace vantorel::exporting::FCPXMLService
