/*
 * Checks the read-me in two ways: one complete document compared character for character, and a
 * table of inputs checked for lines that must or must not occur. Payloads are built with only a
 * title, a media reference and an optional fallback reason, which is all the read-me takes from
 * them. Table entries are compared with whole lines, so indentation counts as well as wording. A
 * last check covers placement, which the table leaves open.
 */
#include "export/handoff/handoff_read_me.h"
#include "export/handoff/xml_tree_for_tests.h"

#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::exporting;
using Kind = NLEHandoffPlan::Media::Kind;

namespace {

// Members not set here keep their defaults. Leaving out the reason gives nullopt, which keeps the
// payload out of the fallback section.
NLEClipPayload payloadOf(const QString& title, Kind kind, const QString& path,
                         std::optional<QString> reason = std::nullopt) {
    NLEClipPayload payload;
    payload.clip.title = title;
    payload.plan.media = {kind, path};
    payload.plan.fallbackReason = reason;
    return payload;
}

// split keeps empty parts, so empty lines hold their place in the list and the final line feed
// adds one empty entry at the end. The placement check in the second test relies on this.
QStringList linesOf(const QString& text) {
    return text.split(QLatin1Char('\n'));
}

}  // namespace

// Pins wording, order and spacing, so a change to these parts of the read-me text has to be
// repeated here. With one source clip and one format, the naming lines, the fallback section and
// the Premiere and Resolve lines are all left out, which is why the .fcpxml line is followed
// directly by the timeline section.
TEST(HandoffReadMe, FinalCutWithOneSourceClip) {
    const QString text = makeHandoffReadMe("Talk", EditorHandoffFormat::finalCut,
                                           {payloadOf("A", Kind::source, "/v/talk.mp4")});
    const QString expected = QStringLiteral(
        "Vantorel.ai \u2014 Editor Handoff\n"
        "Project: Talk\n"
        "\n"
        "WHICH FILE TO OPEN\n"
        "  .fcpxml \u2014 Final Cut Pro. File > Import > XML\u2026\n"
        "\n"
        "HOW THE TIMELINE IS BUILT\n"
        "  Clips point at your source video with real in and out points, so\n"
        "  you can drag cut points, extend a clip past where Vantorel trimmed\n"
        "  it, and adjust the reframe. Removed filler words arrive as separate\n"
        "  clips butted together, which means each cut stays movable.\n"
        "\n"
        "  Reframing arrives as a scale and position transform, not a baked\n"
        "  crop. Change it freely \u2014 the full frame is still there.\n"
        "\n"
        "MEDIA LOCATION\n"
        "  These files reference:\n"
        "    /v/talk.mp4\n"
        "\n"
        "  That path must stay put for the timeline to open with media\n"
        "  attached. If you delete the project in Vantorel, or move the\n"
        "  file, relink inside your editor. Importing now and letting your\n"
        "  editor copy the media into its own library avoids the problem.\n"
        "\n"
        "CAPTIONS\n"
        "  Final Cut receives captions as an editable caption lane when\n"
        "  burn-in is turned off in Vantorel's export settings. With burn-in\n"
        "  on, captions are already part of the picture.\n"
        "\n"
        "GOING THE OTHER WAY\n"
        "  Vantorel can't import a timeline from your editor. It works from a\n"
        "  single source video, so a multi-track sequence has nothing to map\n"
        "  onto. If your edit already lives in an NLE, export a flat master\n"
        "  from there and bring that file into Vantorel.\n");
    EXPECT_EQ(text, expected);
}

TEST(HandoffReadMe, SectionsFollowFormatClipsAndMedia) {
    const auto source = [](const QString& title, const QString& path) {
        return payloadOf(title, Kind::source, path);
    };
    // Each rendered clip gets a path of its own. If such paths were counted as sources, the
    // location line of the mixed case would become "/out/Left.mp4 (and 2 more)" and the test would
    // fail.
    const auto rendered = [](const QString& title) {
        return payloadOf(title, Kind::rendered, "/out/" + title + ".mp4",
                         HandoffFallbackReason::dualSpeaker());
    };
    // present and absent hold complete lines, leading spaces included. A fragment of a line in
    // absent would never match, so that check would pass without proving anything.
    struct Case {
        const char* name;
        QString title;
        EditorHandoffFormat format;
        std::vector<NLEClipPayload> payloads;
        QStringList present;
        QStringList absent;
    };
    // The two clips sharing /v/a.mp4 show that a repeated source is named once and without a
    // count. In the last case four clips reduce to three paths, one named and two counted. The
    // empty title still yields the "Project: " line, with its trailing space.
    const Case cases[] = {
        {"both formats: three file lines and five caption lines",
         "T",
         EditorHandoffFormat::both,
         {source("A", "/v/a.mp4")},
         {"  .fcpxml \u2014 Final Cut Pro. File > Import > XML\u2026",
          "            (File > Import > Timeline > Pre-Conform\u2026)",
          "  on, captions are already part of the picture.",
          "  Turn on \"Export SRT Subtitles\" and import the .srt file."},
         {"  Files named after a single clip hold just that clip."}},
        {"Premiere and Resolve only",
         "T",
         EditorHandoffFormat::premiereResolve,
         {source("A", "/v/a.mp4"), source("B", "/v/a.mp4")},
         {"  .xml    \u2014 Premiere Pro (File > Import\u2026) or DaVinci Resolve",
          "  Files named after the project hold every clip on one timeline.", "    /v/a.mp4"},
         {"  .fcpxml \u2014 Final Cut Pro. File > Import > XML\u2026",
          "  Final Cut receives captions as an editable caption lane when",
          "CLIPS REFERENCING THE FINISHED MP4 INSTEAD"}},
        {"two of three clips fall back",
         "T",
         EditorHandoffFormat::finalCut,
         {rendered("Left"), source("Mid", "/v/a.mp4"), rendered("Right")},
         {"CLIPS REFERENCING THE FINISHED MP4 INSTEAD", "  \u2022 Left", "  \u2022 Right",
          "    " + HandoffFallbackReason::dualSpeaker(), "    /v/a.mp4"},
         {"  \u2022 Mid"}},
        {"all rendered: no media section",
         "",
         EditorHandoffFormat::finalCut,
         {rendered("Only")},
         {"Project: "},
         {"MEDIA LOCATION"}},
        {"several sources name one and count the rest",
         "T",
         EditorHandoffFormat::finalCut,
         {source("A", "/v/a.mp4"), source("B", "/v/b.mp4"), source("C", "/v/c.mp4"),
          source("D", "/v/b.mp4")},
         {"    /v/a.mp4 (and 2 more)"},
         {}},
    };
    for (const auto& c : cases) {
        // Puts the case name into failure messages, as the checks below share the same source
        // lines for every case. A failed EXPECT does not stop the loop, so the remaining cases
        // still run.
        SCOPED_TRACE(c.name);
        const QString text = makeHandoffReadMe(c.title, c.format, c.payloads);
        EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
        const QStringList lines = linesOf(text);
        for (const auto& line : c.present) EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        for (const auto& line : c.absent) EXPECT_FALSE(lines.contains(line)) << line.toStdString();
    }
    // The "Files named after" lines follow an empty line.
    const QStringList lines = linesOf(makeHandoffReadMe("T", EditorHandoffFormat::finalCut,
                                                        {source("A", "/a"), source("B", "/a")}));
    const auto at =
        lines.indexOf("  Files named after the project hold every clip on one timeline.");
    // Has to be an ASSERT: indexOf gives -1 for a missing line, and going on would index the list
    // out of range. Asking for more than 0 also ensures that there is a line before it.
    ASSERT_GT(at, 0);
    EXPECT_EQ(lines[at - 1], QString());
}
