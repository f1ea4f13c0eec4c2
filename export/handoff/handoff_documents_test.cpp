/*
 * Checks the two hand-off documents, FCPXML and xmeml, built from the same kinds of payload. The
 * helpers make a context and payloads with plain numbers, build a document with predictable ids
 * and parse it, so that most tests can ask for elements and attributes instead of comparing text.
 * Two tests compare a whole document exactly, one for each format, and so pin indentation and
 * attribute order too. Most payloads run at 30 fps, which makes expected frame numbers easy to
 * check: seconds times 30. The last group feeds awkward text through both writers and reads it
 * back.
 */
#include "export/handoff/fcpxml_service.h"
#include "export/handoff/xmeml_document.h"
#include "export/handoff/xml_tree_for_tests.h"

#include "export/handoff/handoff_xml_writer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <random>

using namespace vantorel;
using namespace vantorel::exporting;
using namespace vantorel::exporting::testing;
using Kind = NLEHandoffPlan::Media::Kind;

namespace {

// The space and the ampersand make the path pass through both URL encoding and XML escaping.
const QString sourcePath = QStringLiteral("/media/talks/Talk & Co.mp4");

// Yields ids ending in 1, 2, 3 and so on. The counter sits behind a shared pointer because
// std::function may be copied: copies then go on counting together, and the count outlives this
// function.
std::function<QUuid()> fixedUuids() {
    auto counter = std::make_shared<int>(0);
    return [counter] {
        return QUuid(
            QStringLiteral("00000000-0000-0000-0000-%1").arg(++*counter, 12, 10, QLatin1Char('0')));
    };
}

// The 600 s project length is where the 18000 frames expected for source media come from. The
// landscape source differs from the portrait sequence of sourcePayload, and no library path is
// set, so by default the event sits directly under the root.
NLEGenerationContext makeContext() {
    NLEGenerationContext context;
    context.project = core::Project::create(QStringLiteral("Talk"), sourcePath, 600.0);
    context.sourceWidth = 1920;
    context.sourceHeight = 1080;
    return context;
}

// Cuts a clip from the shared source file. Each segment lists source start, source end and
// timeline start in seconds. The list must not be empty, since its first and last entries set the
// clip's range.
NLEClipPayload sourcePayload(const QString& title, std::vector<NLEHandoffPlan::Segment> segments,
                             int clipNumber = 1) {
    NLEClipPayload payload;
    payload.clip.id = QUuid::createUuid();
    payload.clip.title = title;
    payload.clip.look.startTime = segments.front().sourceStart;
    payload.clip.look.endTime = segments.back().sourceEnd;
    payload.outputPath = QStringLiteral("/out/") + title + QStringLiteral(".mp4");
    payload.clipNumber = clipNumber;
    payload.plan.media = {Kind::source, sourcePath};
    // Moved only now because the start and end times above still read from the list.
    payload.plan.segments = std::move(segments);
    payload.plan.sequenceWidth = 1080;
    payload.plan.sequenceHeight = 1920;
    payload.plan.frameRate = 30;
    return payload;
}

captions::CaptionLines linesAt(std::initializer_list<std::pair<double, double>> times) {
    captions::CaptionLines lines;
    int i = 0;
    for (const auto& [start, end] : times)
        lines.push_back(
            captions::CaptionLine::make(QStringLiteral("line %1").arg(i++), start, end));
    return lines;
}

// Takes a new id source for each document, so the numbering restarts and equal input gives equal
// text.
QString fcpxml(const std::vector<NLEClipPayload>& payloads, const NLEGenerationContext& context,
               bool project = false) {
    return FCPXMLService::makeDocument(payloads, context, project, fixedUuids());
}

ParsedXml parsedFcpxml(const std::vector<NLEClipPayload>& payloads,
                       const NLEGenerationContext& context, bool project = false) {
    // The checks are EXPECT because ASSERT macros cannot be used in a function that returns a
    // value. A caller that cannot go on without a tree has to test the root itself.
    auto parsed = parseXml(fcpxml(payloads, context, project));
    EXPECT_EQ(parsed.error, QString());
    EXPECT_EQ(parsed.doctype, QStringLiteral("fcpxml"));
    return parsed;
}

ParsedXml parsedXmeml(const std::vector<NLEClipPayload>& payloads,
                      const NLEGenerationContext& context, bool project = false) {
    auto parsed = parseXml(makeXMEMLDocument(payloads, context, project, fixedUuids()));
    EXPECT_EQ(parsed.error, QString());
    EXPECT_EQ(parsed.doctype, QStringLiteral("xmeml"));
    return parsed;
}

// The pointers lead into the parsed tree, so the document must be kept in a variable for as long
// as they are used.
std::vector<const XmlNode*> assetClips(const ParsedXml& doc) {
    return doc.root->descendants(QStringLiteral("asset-clip"));
}

// Direct children only, in document order, which lets a test check the sequence of elements as
// well as their presence.
QStringList childNames(const XmlNode& node) {
    QStringList names;
    for (const auto& child : node.children) names << child->name;
    return names;
}

}  // namespace

TEST(FCPXMLDocument, RenderedClipMatchesTheLayoutExactly) {
    NLEClipPayload payload;
    payload.clip.id = QUuid::createUuid();
    payload.clip.title = QStringLiteral("Big \"Idea\"");
    payload.clip.category = core::ClipCategory::story;
    payload.outputPath = QStringLiteral("/out/Big Idea.mp4");
    // The context still describes a 1920x1080 source of 600 s, yet the expected text has a single
    // 1080x1920 format and an asset of 375 frames: a rendered file is described by its own plan,
    // 12.5 s at 30 fps.
    payload.plan.media = {Kind::rendered, payload.outputPath};
    payload.plan.segments = {{0.0, 12.5, 0.0}};
    payload.plan.sequenceWidth = 1080;
    payload.plan.sequenceHeight = 1920;
    payload.plan.frameRate = 30;
    // Set to show that the reason leaves no trace in the document.
    payload.plan.fallbackReason = HandoffFallbackReason::dualSpeaker();
    const QString expected =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE fcpxml>\n"
            "<fcpxml version=\"1.9\">\n"
            "    <resources>\n"
            "        <format id=\"r1\" name=\"FFVideoFormatRateUndefined\" frameDuration=\"1/30s\" "
            "width=\"1080\" height=\"1920\" colorSpace=\"1-1-1 (Rec. 709)\"/>\n"
            "                <asset id=\"r2\" name=\"Big &quot;Idea&quot;\" uid=\"%1\" "
            "start=\"0s\" "
            "duration=\"375/30s\" hasVideo=\"1\" hasAudio=\"1\" format=\"r1\" audioSources=\"1\" "
            "audioChannels=\"2\">\n"
            "            <media-rep kind=\"original-media\" src=\"file:///out/Big%20Idea.mp4\"/>\n"
            "        </asset>\n"
            "    </resources>\n"
            "    <event name=\"Vantorel Exports\" uid=\"00000000-0000-0000-0000-000000000001\">\n"
            "        <project name=\"Big &quot;Idea&quot;\" "
            "uid=\"00000000-0000-0000-0000-000000000002\">\n"
            "            <sequence format=\"r1\" duration=\"375/30s\" tcStart=\"0s\" "
            "tcFormat=\"NDF\" "
            "audioLayout=\"stereo\" audioRate=\"48k\">\n"
            "                <spine>\n"
            "                    <asset-clip ref=\"r2\" name=\"Big &quot;Idea&quot;\" "
            "offset=\"0s\" "
            "start=\"0s\" duration=\"375/30s\" audioRole=\"dialogue\">\n"
            "                            <keyword start=\"0s\" duration=\"375/30s\" "
            "value=\"Vantorel\"/>\n"
            "                            <keyword start=\"0s\" duration=\"375/30s\" "
            "value=\"story\"/>\n"
            "                        </asset-clip>\n"
            "                </spine>\n"
            "            </sequence>\n"
            "        </project>\n"
            "        <keyword-collection name=\"Vantorel Shorts\"/>\n"
            "    </event>\n"
            "</fcpxml>")
            .arg(FCPXMLService::assetUID(payload.outputPath));
    EXPECT_EQ(fcpxml({payload}, makeContext()), expected);
}

TEST(FCPXMLDocument, ValueFormats) {
    struct TimeCase {
        int fps;
        double seconds;
        const char* time;
        const char* duration;
    };
    // The short and odd values are the point: 0.01 s is 0.3 frames and rounds to none, so the time
    // is 0s while the duration is raised to one frame. A rate of 0 counts as 1, and negative or
    // NaN seconds behave like zero.
    const TimeCase times[] = {{30, 0.0, "0s", "1/30s"},         {30, 0.01, "0s", "1/30s"},
                              {30, 2.0, "60/30s", "60/30s"},    {30, 3.1, "93/30s", "93/30s"},
                              {0, 2.0, "2/1s", "2/1s"},         {25, -4.0, "0s", "1/25s"},
                              {30, std::nan(""), "0s", "1/30s"}};
    for (const auto& c : times) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FCPXMLService::timeString(c.fps, c.seconds), QLatin1String(c.time));
        EXPECT_EQ(FCPXMLService::durationString(c.fps, c.seconds), QLatin1String(c.duration));
    }
    struct FormatCase {
        int w, h, fps;
        const char* name;
    };
    // The second row has a listed size at an unlisted rate, the last a listed size turned on its
    // side; both fall back to the undefined name.
    const FormatCase formats[] = {{1280, 720, 60, "FFVideoFormat720p60"},
                                  {1280, 720, 24, "FFVideoFormatRateUndefined"},
                                  {1920, 1080, 25, "FFVideoFormat1080p25"},
                                  {1080, 1920, 30, "FFVideoFormatRateUndefined"}};
    for (const auto& c : formats)
        EXPECT_EQ(FCPXMLService::videoFormatName(c.w, c.h, c.fps), QLatin1String(c.name));
    // FNV-1a 64 of the empty text is its offset basis.
    EXPECT_EQ(FCPXMLService::assetUID(QString()), QStringLiteral("VANTOREL-CBF29CE484222325"));
    EXPECT_EQ(FCPXMLService::assetUID("/a.mp4"), FCPXMLService::assetUID("/a.mp4"));
    EXPECT_NE(FCPXMLService::assetUID("/a.mp4"), FCPXMLService::assetUID("/b.mp4"));
}

TEST(FCPXMLDocument, SourceResourcesShareOneCounter) {
    struct Case {
        const char* name;
        int sourceW, sourceH;
        QStringList formatIDs;
        QString assetID;
    };
    // The sequence is 1080x1920 in both cases. A source of another size adds a second format
    // before the asset takes its number, which moves the asset from r2 to r3.
    const Case cases[] = {
        {"landscape source in a portrait sequence", 1920, 1080, {"r1", "r2"}, "r3"},
        {"source of the sequence's size", 1080, 1920, {"r1"}, "r2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = makeContext();
        context.sourceWidth = c.sourceW;
        context.sourceHeight = c.sourceH;
        const auto doc = parsedFcpxml({sourcePayload("A", {{10, 20, 0}})}, context);
        QStringList formatIDs;
        for (const auto* f : doc.root->descendants("format")) formatIDs << f->attr("id");
        EXPECT_EQ(formatIDs, c.formatIDs);
        const auto assets = doc.root->descendants("asset");
        ASSERT_EQ(assets.size(), 1U);
        EXPECT_EQ(assets[0]->attr("id"), c.assetID);
        // The source's format is registered last, and with equal sizes it is the sequence's own
        // r1.
        EXPECT_EQ(assets[0]->attr("format"), c.formatIDs.back());
        // The source's duration: the project's 600 s.
        EXPECT_EQ(assets[0]->attr("duration"), "18000/30s");
        const auto clips = assetClips(doc);
        ASSERT_EQ(clips.size(), 1U);
        EXPECT_EQ(clips[0]->attr("ref"), c.assetID);
        // Without hook, hashtags, captions or placement, only the application name and the
        // category remain as keywords.
        EXPECT_EQ(childNames(*clips[0]), (QStringList{"keyword", "keyword"}));
    }
}

TEST(FCPXMLDocument, ProjectTimelinePlacesClipsOneAfterAnother) {
    auto context = makeContext();
    context.libraryPath = QStringLiteral("/libs/My Lib.fcpbundle");
    // Both clips come from the same file and last 4.5 s and 2 s. So one asset serves both, the
    // second clip starts at frame 135, and the sequence ends at frame 195.
    const auto doc = parsedFcpxml(
        {sourcePayload("A", {{10, 14.5, 0}}), sourcePayload("B", {{40, 42, 0}})}, context, true);
    EXPECT_EQ(doc.root->descendants("asset").size(), 1U);
    const auto clips = assetClips(doc);
    ASSERT_EQ(clips.size(), 2U);
    EXPECT_EQ(clips[0]->attr("ref"), clips[1]->attr("ref"));
    EXPECT_EQ(clips[0]->attr("offset"), "0s");
    EXPECT_EQ(clips[1]->attr("offset"), "135/30s");
    // The start is the position in the source, 40 s times 30, and does not depend on the place on
    // the timeline.
    EXPECT_EQ(clips[1]->attr("start"), "1200/30s");
    const auto* library = doc.root->first("library");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->attr("location"), "file:///libs/My%20Lib.fcpbundle");
    const auto* project = library->first("event")->first("project");
    EXPECT_EQ(project->attr("name"), QStringLiteral("Talk \u2014 Vantorel"));
    EXPECT_EQ(project->first("sequence")->attr("duration"), "195/30s");
    // With a library the event moves inside it and must no longer be a direct child of the root.
    EXPECT_EQ(doc.root->first("event"), nullptr);
}

TEST(FCPXMLDocument, OnlyTheFirstSegmentCarriesNotesCaptionsMarkersAndKeywords) {
    // Segments of 2 s, 2 s and 1 s, each with its timeline start as third number; the last one at
    // 4 s gives the offset 120/30s. Clip number 3 shows up in the style ids.
    auto payload = sourcePayload("Talk", {{10, 12, 0}, {13, 15, 2}, {20, 21, 4}}, 3);
    payload.clip.look.hookText = "Hook";
    payload.plan.placement = CropTransformMath::Placement{2.0, -1.5, 3.0};
    // Chosen for the edges: the second line is shorter than the 0.1 s minimum, and the third
    // starts exactly where the first segment ends, so four captions but only two markers are
    // expected.
    payload.captions = linesAt({{0.0, 1.0}, {1.0, 1.05}, {2.0, 3.0}, {4.5, 5.0}});
    payload.captionsBurnedIn = false;
    const auto doc = parsedFcpxml({payload}, makeContext());
    const auto clips = assetClips(doc);
    ASSERT_EQ(clips.size(), 3U);
    EXPECT_EQ(clips[0]->attr("name"), "Talk (1)");
    EXPECT_EQ(clips[2]->attr("name"), "Talk (3)");
    EXPECT_EQ(clips[2]->attr("offset"), "120/30s");
    EXPECT_EQ(
        childNames(*clips[0]),
        (QStringList{"note", "adjust-conform", "adjust-transform", "caption", "caption", "caption",
                     "caption", "marker", "marker", "keyword", "keyword", "keyword"}));
    // Later segments still need the reframing, because each asset-clip is drawn with its own
    // transform.
    for (size_t k = 1; k < 3; ++k)
        EXPECT_EQ(childNames(*clips[k]), (QStringList{"adjust-conform", "adjust-transform"}));
    const auto* transform = clips[1]->first("adjust-transform");
    EXPECT_EQ(transform->attr("scale"), "2.000000 2.000000");
    EXPECT_EQ(transform->attr("position"), "-1.500000 -3.000000");

    const auto captions = clips[0]->all("caption");
    EXPECT_EQ(captions[1]->attr("offset"), "330/30s");  // in-point 10 s + 1 s
    EXPECT_EQ(captions[1]->attr("duration"), "3/30s");  // 0.05 s raised to 0.1 s
    const auto* style = captions[3]->first("text")->first("text-style");
    EXPECT_EQ(style->attr("ref"), "ts-c3-3");
    EXPECT_EQ(style->text, "line 3");
    // Markers only for lines starting before the first segment's end (2 s).
    EXPECT_EQ(clips[0]->all("marker")[0]->attr("value"), "line 0");
}

TEST(FCPXMLDocument, MarkersAndCaptionLanes) {
    struct Case {
        const char* name;
        bool burnIn;
        int lines;
        double segmentSeconds;
        size_t captions;
        size_t markers;
    };
    // Lines every 0.5 s; of 20 or 22 only the first 12 are ever markers.
    const Case cases[] = {
        {"burn-in leaves the captions out", true, 20, 6.0, 0, 12},
        {"caption lane when not burned in", false, 22, 6.0, 22, 12},
        {"a line at exactly the segment's end gets no marker", false, 13, 5.5, 13, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto payload = sourcePayload("A", {{0, c.segmentSeconds, 0}});
        // Multiples of 0.5 are exact in binary, so the comparison at the segment's end does not
        // hang on rounding.
        for (int i = 0; i < c.lines; ++i)
            payload.captions.push_back(captions::CaptionLine::make("w", i * 0.5, i * 0.5 + 0.4));
        payload.captionsBurnedIn = c.burnIn;
        const auto doc = parsedFcpxml({payload}, makeContext());
        const auto clip = assetClips(doc).front();
        EXPECT_EQ(clip->all("caption").size(), c.captions);
        EXPECT_EQ(clip->all("marker").size(), c.markers);
    }
}

TEST(FCPXMLDocument, KeywordsAreDistinctAndAtMostEight) {
    ExportClip clip;
    clip.category = core::ClipCategory::tutorial;
    clip.look.hookText = QStringLiteral("  This hook is much longer than thirty characters in all");
    clip.suggestedHashtags = R"(["#a","b","#a","##","#c#d","e","f","g","h"])";
    const QStringList values = FCPXMLService::keywordValues(clip);
    // The second "#a" is dropped as a duplicate, "##" shrinks to an empty keyword and "#c#d" loses
    // both signs. The eight places are full after "f", so "g", "h" and the hook are cut off.
    EXPECT_EQ(values, (QStringList{"Vantorel", "tutorial", "a", "b", "", "cd", "e", "f"}));

    clip.suggestedHashtags = QStringLiteral("not json");
    // The hook is cut to 30 characters before trimming; its two leading blanks count, which leaves
    // 28 characters and ends in the middle of a word.
    EXPECT_EQ(FCPXMLService::keywordValues(clip),
              (QStringList{"Vantorel", "tutorial", "This hook is much longer tha"}));
}

TEST(XMEMLDocument, SegmentsBecomeLinkedVideoAndAudioItems) {
    auto payload = sourcePayload("Two", {{1.0, 3.0, 0.0}, {5.0, 6.5, 2.0}});
    const auto doc = parsedXmeml({payload}, makeContext());
    const auto* sequence = doc.root->first("sequence");
    ASSERT_NE(sequence, nullptr);
    // Times in this format are plain frame counts: 2 s and 1.5 s at 30 fps make 105.
    EXPECT_EQ(sequence->childText("duration"), "105");
    const auto* media = sequence->first("media");
    const auto video = media->first("video")->first("track")->all("clipitem");
    const auto audio = media->first("audio")->first("track")->all("clipitem");
    ASSERT_EQ(video.size(), 2U);
    ASSERT_EQ(audio.size(), 2U);
    struct Expected {
        const char* id;
        const char* name;
        int start, end, in, out;
    };
    // Start and end are timeline frames, in and out are source frames. The second segment runs
    // from 5 s to 6.5 s in the source, frames 150 to 195, and follows the first at frame 60.
    const Expected expected[] = {{"clipitem-v1", "Two (1)", 0, 60, 30, 90},
                                 {"clipitem-v2", "Two (2)", 60, 105, 150, 195}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        for (const auto* item : {video[i], audio[i]}) {
            EXPECT_EQ(item->childText("name"), expected[i].name);
            EXPECT_EQ(item->childText("start").toInt(), expected[i].start);
            EXPECT_EQ(item->childText("end").toInt(), expected[i].end);
            EXPECT_EQ(item->childText("in").toInt(), expected[i].in);
            EXPECT_EQ(item->childText("out").toInt(), expected[i].out);
            // The length of the whole source file, 600 s, not of the segment used.
            EXPECT_EQ(item->childText("duration"), "18000");
        }
        EXPECT_EQ(video[i]->attr("id"), expected[i].id);
        EXPECT_EQ(audio[i]->attr("id"), QString(expected[i].id).replace("-v", "-a"));
        EXPECT_EQ(video[i]->first("filter"), nullptr);
        EXPECT_NE(audio[i]->first("sourcetrack"), nullptr);
    }
    // The whole file element only in the first video item.
    EXPECT_EQ(video[0]->first("file")->attr("id"), "file-1");
    EXPECT_EQ(video[0]->first("file")->childText("pathurl"),
              "file:///media/talks/Talk%20&%20Co.mp4");
    // Later items refer to the file by id only, so their element has no children.
    for (const auto* item : {video[1], audio[0], audio[1]})
        EXPECT_TRUE(item->first("file")->children.empty());
    QStringList links;
    for (const auto* link : sequence->all("link")) links << link->childText("linkclipref");
    EXPECT_EQ(links, (QStringList{"clipitem-v1", "clipitem-a1", "clipitem-v2", "clipitem-a2"}));
    // No markers: an empty line between the media and the links.
    EXPECT_TRUE(makeXMEMLDocument({payload}, makeContext(), false)
                    .contains("        </media>\n\n        <link>"));
}

TEST(XMEMLDocument, ProjectTimelineShiftsLaterClipsAndTheirMarkers) {
    auto first = sourcePayload("A", {{10, 14, 0}});
    auto second = sourcePayload("B", {{20, 20, 0}});  // zero length: one frame
    // Fifteen lines, of which twelve become markers. The twelfth starts at 5.5 s, frame 165,
    // although the clip ends at frame 120: unlike in the FCPXML document, lines past the end are
    // kept.
    for (int i = 0; i < 15; ++i)
        first.captions.push_back(captions::CaptionLine::make("m", i * 0.5, i * 0.5 + 0.2));
    second.captions = linesAt({{1.0, 2.0}});
    const auto doc = parsedXmeml({first, second}, makeContext(), true);
    const auto* sequence = doc.root->first("sequence");
    EXPECT_EQ(sequence->childText("name"), QStringLiteral("Talk \u2014 Vantorel"));
    const auto video = sequence->first("media")->first("video")->first("track")->all("clipitem");
    ASSERT_EQ(video.size(), 2U);
    EXPECT_EQ(video[1]->childText("start"), "120");
    EXPECT_EQ(video[1]->childText("end"), "121");
    EXPECT_EQ(video[1]->childText("out").toInt() - video[1]->childText("in").toInt(), 1);
    EXPECT_EQ(video[1]->first("file")->attr("id"), "file-1");
    EXPECT_TRUE(video[1]->first("file")->children.empty());
    const auto markers = sequence->all("marker");
    ASSERT_EQ(markers.size(), 13U);  // 12 of the first clip (one past its end) and 1
    EXPECT_EQ(markers[11]->childText("in"), "165");
    // The second clip begins at 4 s, so its line at 1 s lands at 5 s, frame 150. Markers follow
    // the order of clips, not of time, which is why 150 comes after 165.
    EXPECT_EQ(markers[12]->childText("in"), "150");
    EXPECT_EQ(markers[12]->childText("out"), "-1");
}

TEST(XMEMLDocument, BasicMotionCarriesTheReframe) {
    auto payload = sourcePayload("A", {{0, 2, 0}});
    // A crop 0.316 of 1920 px wide is 606.72 px, and filling 1080 px takes a scale of 178.0063
    // percent. Its centre at 0.34 + 0.158 = 0.498 lies 0.002 off the middle, which is 3.84 source
    // px, 6.835 px when scaled, or 0.006329 of the sequence width.
    payload.plan.placement =
        CropTransformMath::placement(1920, 1080, 1080, 1920, {0.34, 0, 0.316, 1});
    const auto doc = parsedXmeml({payload}, makeContext());
    const auto* filter = doc.root->descendants("filter").front();
    const auto parameters = filter->first("effect")->all("parameter");
    ASSERT_EQ(parameters.size(), 3U);
    EXPECT_EQ(parameters[0]->childText("value"), "178.0063");
    EXPECT_EQ(parameters[1]->first("value")->childText("horiz"), "0.006329");
    EXPECT_EQ(parameters[1]->first("value")->childText("vert"), "0.000000");
    // The reframing belongs to the video item alone; the audio item of the same segment gets no
    // filter.
    EXPECT_EQ(doc.root->descendants("filter").size(), 1U);
}

TEST(HandoffDocuments, HostileTextStillGivesWellFormedDocuments) {
    // Each fragment attacks a different rule of XML: the CDATA end mark, broken entities, markup,
    // control characters and surrogates without a partner. The others are right-to-left text,
    // joined emoji, line breaks, a nested prolog and comment marks.
    const QString fragments[] = {
        QStringLiteral("]]>"),
        QStringLiteral("&amp; & &#0; &bogus;"),
        QStringLiteral("<script>\"'</script>"),
        QString(QChar(0x0001)) + QChar(0x0008) + QChar(0x000B) + QChar(0x001F) + QChar(0xFFFE),
        QString(QChar(0xD800)) + QStringLiteral("lone") + QChar(0xDC00),
        QStringLiteral("\u202Eطويل\u202C עברית"),
        QStringLiteral("😀👩‍👩‍👧 🏳️‍🌈"),
        QStringLiteral("tab\there\nnew line\r\n"),
        QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"x\">]>&e;"),
        QStringLiteral("--><!--"),
        QString(QChar(0x0000)) + QStringLiteral("nul"),
    };
    // A fixed seed makes each run produce the same texts, so a failing round can be repeated.
    std::mt19937 random(20261217);
    auto hostile = [&] {
        QString text;
        const int n = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < n; ++i) text += fragments[random() % std::size(fragments)];
        return text;
    };
    // A file name can hold anything but NUL and "/" (and, read from disk, no
    // unpaired surrogates).
    auto hostileFileName = [&] {
        QString text = hostile();
        text.remove(QChar(0)).replace(QLatin1Char('/'), QLatin1Char('-'));
        // The U+0001 is added after the clean-up, so each file name holds a control character that
        // XML text cannot carry and that has to survive through percent encoding.
        return xmlSafeText(text.remove(QChar(0xFFFE))) + QString(QChar(0x0001));
    };
    // XML carries a carriage return in text content as a line feed.
    auto asParsedText = [](QString text) {
        // The pair is replaced before the single carriage return; the other way round one line
        // break would turn into two.
        return xmlSafeText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                               .replace(QLatin1Char('\r'), QLatin1Char('\n')));
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<NLEClipPayload> payloads;
        for (int c = 0; c < 3; ++c) {
            // Clip numbers 1 to 3 keep the caption style ids apart, and two segments per clip give
            // the six asset clips expected below.
            auto payload = sourcePayload(hostile(), {{1, 3, 0}, {4, 5, 2}}, c + 1);
            payload.plan.media.path =
                QStringLiteral("/media/") + hostileFileName() + QStringLiteral(".mp4");
            payload.clip.look.hookText = hostile();
            payload.clip.aiReason = hostile();
            // Built with the JSON classes so that the hashtags stay valid JSON whatever the text
            // holds, and really reach the keywords.
            payload.clip.suggestedHashtags =
                QJsonDocument(QJsonArray{hostile(), hostile()}).toJson(QJsonDocument::Compact);
            payload.captions = {captions::CaptionLine::make(hostile(), 0.0, 0.5),
                                captions::CaptionLine::make(hostile(), 0.5, 1.5)};
            payload.captionsBurnedIn = false;
            payloads.push_back(payload);
        }
        auto context = makeContext();
        context.project.title = hostile();
        context.libraryPath =
            QStringLiteral("/lib/") + hostileFileName() + QStringLiteral(".fcpbundle");

        const auto fcp = parsedFcpxml(payloads, context, true);
        const auto xml = parsedXmeml(payloads, context, true);
        // Stops here when a document did not parse, because the lines below dereference both
        // roots.
        ASSERT_TRUE(fcp.root && xml.root);
        const auto clips = assetClips(fcp);
        ASSERT_EQ(clips.size(), 6U);
        // Compared without asParsedText: an attribute value keeps its tabs and line breaks through
        // parsing only if they were written as character references.
        EXPECT_EQ(clips[0]->attr("name"), xmlSafeText(payloads[0].clip.title + " (1)"));
        const auto* style = clips[0]->first("caption")->first("text")->first("text-style");
        EXPECT_EQ(style->text, asParsedText(payloads[0].captions[0].text));
        const auto* sequence = xml.root->first("sequence");
        EXPECT_EQ(sequence->childText("name"),
                  asParsedText(context.project.title + QStringLiteral(" \u2014 Vantorel")));
        // The media references still name the very file, control characters and all.
        const QString src = fcp.root->descendants("media-rep").front()->attr("src");
        // Decoding the URL must give back the path unchanged, or the editor would not find the
        // media.
        EXPECT_EQ(QUrl(src).toLocalFile(), payloads[0].plan.media.path);
        const auto* file = sequence->descendants("file").front();
        EXPECT_EQ(QUrl(file->childText("pathurl")).toLocalFile(), payloads[0].plan.media.path);
    }
}

// The layout editors have always been given, to the byte: a project timeline
// of a two-part clip with a caption marker and a reframed clip of the same file.
TEST(XMEMLDocument, ProjectTimelineMatchesTheLayoutExactly) {
    auto first = sourcePayload("Big \"Idea\"", {{1.0, 3.0, 0.0}, {5.0, 6.5, 2.0}});
    first.captions = linesAt({{0.5, 1.5}});
    auto second = sourcePayload("B & C", {{20, 22, 0}});
    // Only the second clip is reframed, so the expected text covers items with and without a
    // filter.
    second.plan.placement =
        CropTransformMath::placement(1920, 1080, 1080, 1920, {0.34, 0, 0.316, 1});
    QFile golden(
        QStringLiteral(QT_TESTCASE_SOURCEDIR "/handoff/xmeml_project_timeline.golden.xml"));
    // Stops at once when the expected file cannot be opened; otherwise the comparison would fail
    // against empty text and hide the cause. Opening without the text flag keeps line ends as
    // stored.
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    const QString expected = QString::fromUtf8(golden.readAll());
    // Fixed ids are required here, since random ones would differ from the stored text on each
    // run.
    EXPECT_EQ(makeXMEMLDocument({first, second}, makeContext(), true, fixedUuids()), expected);
}
