#include "export/handoff/xmeml_document.h"

#include "export/handoff/handoff_xml_writer.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace vantorel::exporting {

namespace {

struct MediaFile {
    QString id;
    QString path;
    int width = 1;
    int height = 1;
    qint64 durationFrames = 1;
};

struct ClipItem {
    int number = 0;
    QString name;
    qint64 clipDuration = 1;
    qint64 start = 0;
    qint64 end = 1;
    qint64 in = 0;
    qint64 out = 1;
    const MediaFile* file = nullptr;
    bool fullFile = false;  // the first use of the file writes it out
    std::optional<CropTransformMath::Placement> placement;
};

struct Marker {
    QString name;
    qint64 in = 0;
};

void writeRate(HandoffXmlWriter& xml, int fps, int indent) {
    xml.start("rate");
    xml.line(indent + 4);
    xml.textElement("timebase", QString::number(std::max(fps, 1)));
    xml.line(indent + 4);
    xml.textElement("ntsc", QStringLiteral("FALSE"));
    xml.line(indent);
    xml.end();
}

void writeFullFile(HandoffXmlWriter& xml, const MediaFile& file, int fps) {
    xml.start("file", {{"id", file.id}});
    xml.line(24);
    xml.textElement("name", QFileInfo(file.path).fileName());
    xml.line(24);
    xml.textElement("pathurl", fileUrlText(file.path));
    xml.line(24);
    writeRate(xml, fps, 36);
    xml.line(24);
    xml.textElement("duration", QString::number(file.durationFrames));
    xml.line(24);
    xml.start("media");
    xml.line(28);
    xml.start("video");
    xml.line(32);
    xml.start("samplecharacteristics");
    xml.line(36);
    xml.textElement("width", QString::number(file.width));
    xml.line(36);
    xml.textElement("height", QString::number(file.height));
    xml.line(32);
    xml.end();
    xml.line(28);
    xml.end();  // video
    xml.line(28);
    xml.start("audio");
    xml.line(32);
    xml.textElement("channelcount", QStringLiteral("2"));
    xml.line(28);
    xml.end();
    xml.line(24);
    xml.end();  // media
    xml.line(20);
    xml.end();  // file
}

void writeParameter(HandoffXmlWriter& xml, const char* id, const char* name,
                    std::optional<std::pair<const char*, const char*>> range,
                    const QString& value) {
    xml.line(32);
    xml.start("parameter");
    xml.line(36);
    xml.textElement("parameterid", QLatin1String(id));
    xml.line(36);
    xml.textElement("name", QLatin1String(name));
    if (range) {
        xml.line(36);
        xml.textElement("valuemin", QLatin1String(range->first));
        xml.line(36);
        xml.textElement("valuemax", QLatin1String(range->second));
    }
    xml.line(36);
    xml.textElement("value", value);
    xml.line(32);
    xml.end();
}

void writeBasicMotion(HandoffXmlWriter& xml, int width, int height,
                      const CropTransformMath::Placement& placement) {
    xml.line(32);
    xml.start("filter");
    xml.line(28);
    xml.start("effect");
    const std::pair<const char*, const char*> fields[] = {{"name", "Basic Motion"},
                                                          {"effectid", "basic"},
                                                          {"effectcategory", "motion"},
                                                          {"effecttype", "motion"},
                                                          {"mediatype", "video"}};
    for (const auto& [tag, value] : fields) {
        xml.line(32);
        xml.textElement(tag, QLatin1String(value));
    }
    writeParameter(xml, "scale", "Scale", std::pair{"0", "1000"},
                   fixedDecimal(placement.scale * 100.0, 4));
    xml.line(32);
    xml.start("parameter");
    xml.line(36);
    xml.textElement("parameterid", QStringLiteral("center"));
    xml.line(36);
    xml.textElement("name", QStringLiteral("Center"));
    xml.line(36);
    xml.start("value");
    xml.line(40);
    xml.textElement("horiz", fixedDecimal(placement.offsetX / std::max(width, 1), 6));
    xml.line(40);
    xml.textElement("vert", fixedDecimal(placement.offsetY / std::max(height, 1), 6));
    xml.line(36);
    xml.end();
    xml.line(32);
    xml.end();
    writeParameter(xml, "rotation", "Rotation", std::pair{"-8640", "8640"}, QStringLiteral("0"));
    xml.line(28);
    xml.end();  // effect
    xml.line(24);
    xml.end();  // filter
}

void writeClipItem(HandoffXmlWriter& xml, const ClipItem& item, bool video, int fps,
                   int sequenceWidth, int sequenceHeight, bool firstInTrack) {
    xml.line(firstInTrack ? 20 : 24);
    xml.start("clipitem", {{"id", QStringLiteral("clipitem-%1%2")
                                      .arg(video ? QLatin1Char('v') : QLatin1Char('a'))
                                      .arg(item.number)}});
    xml.line(24);
    xml.textElement("name", item.name);
    xml.line(24);
    xml.textElement("duration", QString::number(item.clipDuration));
    xml.line(24);
    writeRate(xml, fps, 32);
    const std::pair<const char*, qint64> times[] = {
        {"start", item.start}, {"end", item.end}, {"in", item.in}, {"out", item.out}};
    for (const auto& [tag, value] : times) {
        xml.line(24);
        xml.textElement(tag, QString::number(value));
    }
    xml.line(24);
    xml.textElement("enabled", QStringLiteral("TRUE"));
    xml.line(24);
    if (video && item.fullFile) {
        writeFullFile(xml, *item.file, fps);
    } else {
        xml.empty("file", {{"id", item.file->id}});
    }
    if (video && item.placement) {
        writeBasicMotion(xml, sequenceWidth, sequenceHeight, *item.placement);
    } else if (!video) {
        xml.line(32);
        xml.start("sourcetrack");
        xml.line(24);
        xml.textElement("mediatype", QStringLiteral("audio"));
        xml.line(24);
        xml.textElement("trackindex", QStringLiteral("1"));
        xml.line(20);
        xml.end();
    }
    xml.line(20);
    xml.end();
}

void writeLink(HandoffXmlWriter& xml, const QString& id, const char* mediaType) {
    xml.start("link");
    xml.line(12);
    xml.textElement("linkclipref", id);
    xml.line(12);
    xml.textElement("mediatype", QLatin1String(mediaType));
    xml.line(12);
    xml.textElement("trackindex", QStringLiteral("1"));
    xml.line(8);
    xml.end();
}

}  // namespace

QString makeXMEMLDocument(const std::vector<NLEClipPayload>& payloads,
                          const NLEGenerationContext& context, bool isProjectTimeline,
                          const std::function<QUuid()>& uuids) {
    if (payloads.empty()) return {};
    const NLEHandoffPlan& firstPlan = payloads.front().plan;
    const int fps = std::max(firstPlan.frameRate, 1);
    const int sequenceWidth = firstPlan.sequenceWidth;
    const int sequenceHeight = firstPlan.sequenceHeight;

    std::vector<std::unique_ptr<MediaFile>> files;
    QHash<QString, const MediaFile*> filesByPath;
    std::vector<ClipItem> items;
    std::vector<Marker> markers;
    double timeline = 0.0;
    int n = 0;
    for (const auto& payload : payloads) {
        const QString path = resolvedMediaPath(payload, context);
        const double duration = mediaDuration(payload, context);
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
            const qint64 length = std::max<qint64>(
                frameCount(std::max(segment.sourceEnd - segment.sourceStart, 0.0), fps), 1);
            ClipItem item;
            item.number = ++n;
            item.name = segments.size() == 1
                            ? payload.clip.title
                            : payload.clip.title + QStringLiteral(" (%1)").arg(k + 1);
            item.clipDuration = clipDuration;
            item.start = std::max<qint64>(frameCount(timeline + segment.timelineStart, fps), 0);
            item.end = item.start + length;
            item.in = std::max<qint64>(frameCount(segment.sourceStart, fps), 0);
            item.out = item.in + length;
            item.file = file;
            item.fullFile = firstUse && k == 0;
            item.placement = payload.plan.placement;
            items.push_back(item);
        }
        const size_t considered = std::min<size_t>(payload.captions.size(), 12);
        for (size_t i = 0; i < considered; ++i) {
            const auto& line = payload.captions[i];
            markers.push_back({leadingCharacters(line.text, 80),
                               std::max<qint64>(frameCount(timeline + line.startTime, fps), 0)});
        }
        timeline += payload.plan.timelineLength();
    }

    const QUuid uuid = uuids ? uuids() : QUuid::createUuid();
    const QString name = isProjectTimeline
                             ? context.project.title + QStringLiteral(" \u2014 Vantorel")
                             : payloads.front().clip.title;

    HandoffXmlWriter xml(QStringLiteral("xmeml"));
    xml.line(0);
    xml.start("xmeml", {{"version", QStringLiteral("4")}});
    xml.line(4);
    xml.start("sequence", {{"id", QStringLiteral("sequence-1")}});
    xml.line(8);
    xml.textElement("uuid", uuid.toString(QUuid::WithoutBraces).toUpper());
    xml.line(8);
    xml.textElement("name", name);
    xml.line(8);
    xml.textElement("duration", QString::number(std::max<qint64>(frameCount(timeline, fps), 1)));
    xml.line(8);
    writeRate(xml, fps, 12);
    xml.line(8);
    xml.start("timecode");
    xml.line(12);
    writeRate(xml, fps, 16);
    xml.line(12);
    xml.textElement("string", QStringLiteral("00:00:00:00"));
    xml.line(12);
    xml.textElement("frame", QStringLiteral("0"));
    xml.line(12);
    xml.textElement("displayformat", QStringLiteral("NDF"));
    xml.line(8);
    xml.end();  // timecode
    xml.line(8);
    xml.start("media");
    xml.line(12);
    xml.start("video");
    xml.line(16);
    xml.start("format");
    xml.line(20);
    xml.start("samplecharacteristics");
    xml.line(24);
    writeRate(xml, fps, 32);
    xml.line(24);
    xml.textElement("width", QString::number(sequenceWidth));
    xml.line(24);
    xml.textElement("height", QString::number(sequenceHeight));
    xml.line(24);
    xml.textElement("anamorphic", QStringLiteral("FALSE"));
    xml.line(24);
    xml.textElement("pixelaspectratio", QStringLiteral("square"));
    xml.line(24);
    xml.textElement("fielddominance", QStringLiteral("none"));
    xml.line(20);
    xml.end();
    xml.line(16);
    xml.end();  // format
    xml.line(16);
    xml.start("track");
    for (size_t i = 0; i < items.size(); ++i)
        writeClipItem(xml, items[i], true, fps, sequenceWidth, sequenceHeight, i == 0);
    xml.line(16);
    xml.end();
    xml.line(12);
    xml.end();  // video
    xml.line(12);
    xml.start("audio");
    xml.line(16);
    xml.start("format");
    xml.line(20);
    xml.start("samplecharacteristics");
    xml.line(24);
    xml.textElement("depth", QStringLiteral("16"));
    xml.line(24);
    xml.textElement("samplerate", QStringLiteral("48000"));
    xml.line(20);
    xml.end();
    xml.line(16);
    xml.end();  // format
    xml.line(16);
    xml.start("track");
    for (size_t i = 0; i < items.size(); ++i)
        writeClipItem(xml, items[i], false, fps, sequenceWidth, sequenceHeight, i == 0);
    xml.line(16);
    xml.end();
    xml.line(12);
    xml.end();  // audio
    xml.line(8);
    xml.end();  // media

    if (markers.empty()) xml.line(0);
    for (const auto& marker : markers) {
        xml.line(8);
        xml.start("marker");
        xml.line(12);
        xml.textElement("name", marker.name);
        xml.line(12);
        xml.textElement("comment", QString());
        xml.line(12);
        xml.textElement("in", QString::number(marker.in));
        xml.line(12);
        xml.textElement("out", QStringLiteral("-1"));
        xml.line(8);
        xml.end();
    }
    for (const auto& item : items) {
        xml.line(8);
        writeLink(xml, QStringLiteral("clipitem-v%1").arg(item.number), "video");
        xml.line(8);
        writeLink(xml, QStringLiteral("clipitem-a%1").arg(item.number), "audio");
    }
    xml.line(4);
    xml.end();  // sequence
    xml.line(0);
    xml.end();  // xmeml
    return xml.finish();
}

}  // namespace vantorel::exporting
