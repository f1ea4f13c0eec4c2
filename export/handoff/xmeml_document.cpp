/*
 * Builds an xmeml version 4 text that puts the clips of an export one after another on one video
 * track and one audio track. A first pass over the payloads turns seconds into frames and collects
 * media files, clip items and caption markers, while a running time places each clip behind the
 * one before. After that the collected lists are written out in document order. The video track
 * has to come before the audio track, because full file descriptions are written only there and
 * later items refer to them by id.
 */
#include "export/handoff/xmeml_document.h"

#include "export/handoff/handoff_xml_writer.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace vantorel::exporting {

namespace {

// One entry per distinct path, however many clips use it. Size and duration come from the first
// payload that names the path.
struct MediaFile {
    QString id;
    QString path;
    int width = 1;
    int height = 1;
    qint64 durationFrames = 1;
};

// One segment of one clip, written twice: once as video and once as audio. start and end are
// frames on the timeline, in and out are frames in the media, and both pairs span the same number
// of frames.
struct ClipItem {
    int number = 0;
    QString name;
    qint64 clipDuration = 1;
    qint64 start = 0;
    qint64 end = 1;
    qint64 in = 0;
    qint64 out = 1;
    // Not owned; it points into the list of files in makeXMEMLDocument, which outlives the items.
    const MediaFile* file = nullptr;
    bool fullFile = false;  // the first use of the file writes it out
    std::optional<CropTransformMath::Placement> placement;
};

struct Marker {
    QString name;
    qint64 in = 0;
};

using Shape = IndentingXmlWriter::Shape;

// The rate's lines stand `drift` spaces in from its tag plus four, its closing
// tag `drift` spaces in: the fixed layout editors have always been given.
void writeRate(IndentingXmlWriter& xml, int fps, int drift) {
    xml.open("rate", {}, {.children = drift + 4, .close = drift});
    xml.text("timebase", QString::number(std::max(fps, 1)));
    xml.text("ntsc", QStringLiteral("FALSE"));
    xml.close();
}

// Must be written once per file, at its first use, so that the id is defined before other items
// refer to it.
void writeFullFile(IndentingXmlWriter& xml, const MediaFile& file, int fps) {
    xml.open("file", {{"id", file.id}}, {.children = 0, .close = -4});
    xml.text("name", QFileInfo(file.path).fileName());
    xml.text("pathurl", fileUrlText(file.path));
    writeRate(xml, fps, 12);
    xml.text("duration", QString::number(file.durationFrames));
    xml.open("media");
    xml.open("video");
    xml.open("samplecharacteristics");
    xml.text("width", QString::number(file.width));
    xml.text("height", QString::number(file.height));
    xml.close();
    xml.close();  // video
    xml.open("audio");
    xml.text("channelcount", QStringLiteral("2"));
    xml.close();
    xml.close();  // media
    xml.close();  // file
}

// The range is optional, and without one neither limit is written. The value arrives as finished
// text, so its number of decimals is the caller's choice.
void writeParameter(IndentingXmlWriter& xml, const char* id, const char* name,
                    std::optional<std::pair<const char*, const char*>> range,
                    const QString& value) {
    xml.open("parameter");
    xml.text("parameterid", QLatin1String(id));
    xml.text("name", QLatin1String(name));
    if (range) {
        xml.text("valuemin", QLatin1String(range->first));
        xml.text("valuemax", QLatin1String(range->second));
    }
    xml.text("value", value);
    xml.close();
}

void writeBasicMotion(IndentingXmlWriter& xml, int width, int height,
                      const CropTransformMath::Placement& placement) {
    xml.open("filter", {}, {.at = 8, .children = -4, .close = -8});
    xml.open("effect");
    const std::pair<const char*, const char*> fields[] = {{"name", "Basic Motion"},
                                                          {"effectid", "basic"},
                                                          {"effectcategory", "motion"},
                                                          {"effecttype", "motion"},
                                                          {"mediatype", "video"}};
    for (const auto& [tag, value] : fields) xml.text(tag, QLatin1String(value));
    // Scale is written in percent: a placement scale of 1.78006 becomes about 178.006.
    writeParameter(xml, "scale", "Scale", std::pair{"0", "1000"},
                   fixedDecimal(placement.scale * 100.0, 4));
    xml.open("parameter");
    xml.text("parameterid", QStringLiteral("center"));
    xml.text("name", QStringLiteral("Center"));
    xml.open("value");
    // Offsets are written as fractions of the sequence size rather than in pixels: 6.83544 pixels
    // in a 1080 wide sequence give 0.006329. The floor of 1 avoids a division by zero.
    xml.text("horiz", fixedDecimal(placement.offsetX / std::max(width, 1), 6));
    xml.text("vert", fixedDecimal(placement.offsetY / std::max(height, 1), 6));
    xml.close();
    xml.close();
    writeParameter(xml, "rotation", "Rotation", std::pair{"-8640", "8640"}, QStringLiteral("0"));
    xml.close();  // effect
    xml.close();  // filter
}

void writeClipItem(IndentingXmlWriter& xml, const ClipItem& item, bool video, int fps,
                   int sequenceWidth, int sequenceHeight, bool firstInTrack) {
    // Items after a track's first stand four spaces further in, with their lines.
    const Shape shape = firstInTrack ? Shape{} : Shape{.at = 4, .children = 0, .close = -4};
    // The letter keeps the video and audio ids of one item apart while the number ties them
    // together. The links at the end of the document rebuild these ids, so the pattern must change
    // in both places.
    xml.open("clipitem",
             {{"id", QStringLiteral("clipitem-%1%2")
                         .arg(video ? QLatin1Char('v') : QLatin1Char('a'))
                         .arg(item.number)}},
             shape);
    xml.text("name", item.name);
    xml.text("duration", QString::number(item.clipDuration));
    writeRate(xml, fps, 8);
    const std::pair<const char*, qint64> times[] = {
        {"start", item.start}, {"end", item.end}, {"in", item.in}, {"out", item.out}};
    for (const auto& [tag, value] : times) xml.text(tag, QString::number(value));
    xml.text("enabled", QStringLiteral("TRUE"));
    // Audio items take the short form even when fullFile is set, since the video track has
    // described the file by then.
    if (video && item.fullFile) {
        writeFullFile(xml, *item.file, fps);
    } else {
        xml.empty("file", {{"id", item.file->id}});
    }
    // A video item without a placement gets neither block, which leaves the media at its own size
    // and position.
    if (video && item.placement) {
        writeBasicMotion(xml, sequenceWidth, sequenceHeight, *item.placement);
    } else if (!video) {
        xml.open("sourcetrack", {}, {.at = 8, .children = -8, .close = -12});
        xml.text("mediatype", QStringLiteral("audio"));
        xml.text("trackindex", QStringLiteral("1"));
        xml.close();
    }
    xml.close();
}

void writeLink(IndentingXmlWriter& xml, const QString& id, const char* mediaType) {
    xml.open("link");
    xml.text("linkclipref", id);
    xml.text("mediatype", QLatin1String(mediaType));
    xml.text("trackindex", QStringLiteral("1"));
    xml.close();
}

}  // namespace

QString makeXMEMLDocument(const std::vector<NLEClipPayload>& payloads,
                          const NLEGenerationContext& context, bool isProjectTimeline,
                          const std::function<QUuid()>& uuids) {
    // This also protects the calls to front() below, which need at least one payload.
    if (payloads.empty()) return {};
    // The first clip's plan sets the rate and frame size for the whole sequence. Other plans'
    // rates aren't read, and their times are converted at this one.
    const NLEHandoffPlan& firstPlan = payloads.front().plan;
    const int fps = std::max(firstPlan.frameRate, 1);
    const int sequenceWidth = firstPlan.sequenceWidth;
    const int sequenceHeight = firstPlan.sequenceHeight;

    // Each file is allocated on its own, so the pointers held by the hash and the items stay valid
    // when the vector grows.
    std::vector<std::unique_ptr<MediaFile>> files;
    QHash<QString, const MediaFile*> filesByPath;
    std::vector<ClipItem> items;
    std::vector<Marker> markers;
    double timeline = 0.0;
    int n = 0;
    for (const auto& payload : payloads) {
        const QString path = resolvedMediaPath(payload, context);
        const double duration = mediaDuration(payload, context);
        // Every item of this payload carries the length of the whole media, not of its own
        // segment, and never less than one frame.
        const qint64 clipDuration = std::max<qint64>(frameCount(duration, fps), 1);
        bool firstUse = false;
        const MediaFile* file = filesByPath.value(path);
        if (!file) {
            const auto [w, h] = mediaSize(payload, context);
            files.push_back(std::make_unique<MediaFile>(MediaFile{
                QStringLiteral("file-%1").arg(files.size() + 1), path, w, h, clipDuration}));
            file = files.back().get();
            filesByPath.insert(path, file);
            firstUse = true;
        }
        const auto& segments = payload.plan.segments;
        for (size_t k = 0; k < segments.size(); ++k) {
            const auto& segment = segments[k];
            // The length is converted once and then added to both start and in, so the timeline
            // and media spans can't differ through rounding. The floors give a reversed or tiny
            // segment one frame.
            const qint64 length = std::max<qint64>(
                frameCount(std::max(segment.sourceEnd - segment.sourceStart, 0.0), fps), 1);
            ClipItem item;
            // The number runs on across payloads, which keeps item ids unique in the document.
            item.number = ++n;
            // A clip cut into several segments gets a counter from 1 behind its title, such as
            // "Talk (2)"; an uncut clip keeps the plain title.
            item.name = segments.size() == 1
                            ? payload.clip.title
                            : payload.clip.title + QStringLiteral(" (%1)").arg(k + 1);
            item.clipDuration = clipDuration;
            // Segment starts count from their own clip, so the length of the clips before is
            // added. After a 10 s clip, a segment at 2 s starts at 12 s, frame 360 at 30 fps.
            item.start = std::max<qint64>(frameCount(timeline + segment.timelineStart, fps), 0);
            item.end = item.start + length;
            item.in = std::max<qint64>(frameCount(segment.sourceStart, fps), 0);
            item.out = item.in + length;
            item.file = file;
            // Only the first segment of the first payload using a path carries the full
            // description.
            item.fullFile = firstUse && k == 0;
            item.placement = payload.plan.placement;
            items.push_back(item);
        }
        // At most the first twelve captions of a clip become markers, each with its text shortened
        // by leadingCharacters.
        const size_t considered = std::min<size_t>(payload.captions.size(), 12);
        for (size_t i = 0; i < considered; ++i) {
            const auto& line = payload.captions[i];
            markers.push_back({leadingCharacters(line.text, 80),
                               std::max<qint64>(frameCount(timeline + line.startTime, fps), 0)});
        }
        // Must come after the segments and captions have been placed, because both use the time at
        // which this clip starts.
        timeline += payload.plan.timelineLength();
    }

    // A caller can supply the ids, which makes the output repeatable; an empty function falls back
    // to a random one.
    const QUuid uuid = uuids ? uuids() : QUuid::createUuid();
    const QString name = isProjectTimeline
                             ? context.project.title + QStringLiteral(" \u2014 Vantorel")
                             : payloads.front().clip.title;

    IndentingXmlWriter xml(QStringLiteral("xmeml"));
    xml.open("xmeml", {{"version", QStringLiteral("4")}});
    xml.open("sequence", {{"id", QStringLiteral("sequence-1")}});
    xml.text("uuid", uuid.toString(QUuid::WithoutBraces).toUpper());
    xml.text("name", name);
    // The total is converted from the summed seconds, not added up from the items' rounded
    // lengths, and an empty timeline still counts as one frame.
    xml.text("duration", QString::number(std::max<qint64>(frameCount(timeline, fps), 1)));
    writeRate(xml, fps, 4);
    xml.open("timecode");
    writeRate(xml, fps, 4);
    xml.text("string", QStringLiteral("00:00:00:00"));
    xml.text("frame", QStringLiteral("0"));
    xml.text("displayformat", QStringLiteral("NDF"));
    xml.close();  // timecode
    xml.open("media");
    xml.open("video");
    xml.open("format");
    xml.open("samplecharacteristics");
    writeRate(xml, fps, 8);
    xml.text("width", QString::number(sequenceWidth));
    xml.text("height", QString::number(sequenceHeight));
    xml.text("anamorphic", QStringLiteral("FALSE"));
    xml.text("pixelaspectratio", QStringLiteral("square"));
    xml.text("fielddominance", QStringLiteral("none"));
    xml.close();
    xml.close();  // format
    xml.open("track");
    for (size_t i = 0; i < items.size(); ++i)
        writeClipItem(xml, items[i], true, fps, sequenceWidth, sequenceHeight, i == 0);
    xml.close();
    xml.close();  // video
    xml.open("audio");
    xml.open("format");
    xml.open("samplecharacteristics");
    xml.text("depth", QStringLiteral("16"));
    xml.text("samplerate", QStringLiteral("48000"));
    xml.close();
    xml.close();  // format
    xml.open("track");
    // The same items in the same order as on the video track, so both tracks keep equal frame
    // positions.
    for (size_t i = 0; i < items.size(); ++i)
        writeClipItem(xml, items[i], false, fps, sequenceWidth, sequenceHeight, i == 0);
    xml.close();
    xml.close();  // audio
    xml.close();  // media

    if (markers.empty()) xml.blankLine();
    for (const auto& marker : markers) {
        xml.open("marker");
        xml.text("name", marker.name);
        xml.text("comment", QString());
        xml.text("in", QString::number(marker.in));
        xml.text("out", QStringLiteral("-1"));
        xml.close();
    }
    // Each item gets a pair of links, one for its video id and one for its audio id, joined by
    // their common number.
    for (const auto& item : items) {
        writeLink(xml, QStringLiteral("clipitem-v%1").arg(item.number), "video");
        writeLink(xml, QStringLiteral("clipitem-a%1").arg(item.number), "audio");
    }
    return xml.finish();
}

}  // namespace vantorel::exporting
