/*
 * Builds a sheet over four made-up sentences and samples the creation overlay's opacity from
 * inside the clip creator, which runs during createAndFinish() while the overlay is coming in. The
 * readings go into locals that are checked after the call returns. One pass throws and the other
 * returns a clip, and that decides whether the overlay must then leave or stay.
 */
#include "transcript/project_transcript_sheet.h"

#include "core/error.h"
#include "ui/motion.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

namespace vantorel::transcript {
namespace {

// Sentences as the speech engine gives them: no case, no punctuation.
core::TranscriptSegments spokenSentences(int count) {
    core::TranscriptSegments segments;
    for (int s = 0; s < count; ++s) {
        const QStringList words = {QStringLiteral("we"), QStringLiteral("planted"),
                                   QStringLiteral("the"), QStringLiteral("beans"),
                                   QStringLiteral("early")};
        std::vector<core::WordTiming> timings;
        // Sentences start four seconds apart and last 2.5: sentence 2 runs from 8.0 to 10.5, its
        // last word from 10.0 to 10.4, and the next sentence begins at 12.0.
        const double at = s * 4.0;
        for (int w = 0; w < int(words.size()); ++w)
            timings.push_back(core::WordTiming::make(words[w], at + w * 0.5, at + w * 0.5 + 0.4));
        segments.push_back(
            core::TranscriptSegment::make(at, at + 2.5, words.join(' '), 1.0F, timings));
    }
    return segments;
}

QWidget* overlayOf(ProjectTranscriptSheet& sheet) {
    return sheet.findChild<QWidget*>(QStringLiteral("transcript.overlay"));
}

// The creation overlay fades in while the clip is made; a failure fades it
// out again and a success keeps it, and at rest it carries no paint effect.
TEST(TranscriptSheetOverlay, FadesInWhileTheClipIsMadeAndOutWhenItFails) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failing" : "succeeding");
        const auto project =
            core::Project::create(QStringLiteral("Beans"), QStringLiteral("/v.mp4"), 60.0);
        // The creator needs the sheet, but the sheet is built from the model that holds the
        // creator. The pointer is therefore filled in after construction, and no clip may be
        // created before that.
        ProjectTranscriptSheet* shown = nullptr;
        double firstOpacity = -1;
        bool seenHalfway = false;
        auto* model = new ProjectTranscriptViewModel(
            project, [](const QUuid&) { return std::optional(spokenSentences(4)); },
            [&](const core::Project& p, double start, double end) -> core::Clip {
                QWidget* overlay = overlayOf(*shown);
                firstOpacity = ui::motionPose(overlay).opacity;
                // The application waits for the clip in an event loop: the
                // fade goes on meanwhile.
                seenHalfway = QTest::qWaitFor(
                    [&] {
                        // Both bounds leave out the ends, so an overlay that jumped straight from
                        // 0 to 1 would never match and the wait would give up with false.
                        const double o = ui::motionPose(overlay).opacity;
                        return o > 0.3 && o < 0.8;
                    },
                    3000);
                if (fails) throw core::Error(QStringLiteral("The library is read-only."));
                core::Clip clip;
                clip.id = QUuid::createUuid();
                clip.projectId = p.id;
                clip.startTime = start;
                clip.endTime = end;
                return clip;
            });
        ProjectTranscriptSheet sheet(model, {});
        shown = &sheet;
        sheet.resize(900, 640);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        // Rows arrive some time after the sheet is shown, and row 1 is indexed below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.rowWidgets().size() == 4; }, 5000));
        QWidget* overlay = overlayOf(sheet);
        ASSERT_NE(overlay, nullptr);
        EXPECT_FALSE(overlay->isVisible());
        model->selectWord(sheet.rowWidgets()[1]->row().words[1], false);

        sheet.createAndFinish();
        EXPECT_LT(firstOpacity, 0.3) << "the overlay came at once";
        EXPECT_TRUE(seenHalfway) << "the overlay was never seen part-way in";
        if (fails) {
            // On its way out, from where it was.
            EXPECT_FALSE(ui::isShownAnimated(overlay));
            EXPECT_TRUE(overlay->isVisible());
            EXPECT_LT(ui::motionPose(overlay).opacity, 1.0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isHidden(); }, 3000));
        } else {
            EXPECT_TRUE(ui::isShownAnimated(overlay));
            // The wait also ends if the sheet closes itself first. The check after it uses
            // isVisibleTo(), which does not depend on the sheet still being on screen.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return ui::motionPose(overlay).isRest() || !sheet.isVisible(); }, 3000));
            EXPECT_TRUE(overlay->isVisibleTo(&sheet));
        }
        EXPECT_EQ(overlay->graphicsEffect(), nullptr) << "a paint effect left at rest";
    }
}

}  // namespace
}  // namespace vantorel::transcript
