/*
 * Pins the text that enumeration cases are stored under, so that a changed text breaks a test
 * before it makes saved records unreadable. The test hands a table of case and text pairs per
 * enumeration to a shared template, which runs rawValue one way and fromRawValue the other. The
 * tables are written by hand and not built from the enumerations, so a new case is checked only
 * once it has a row here.
 */
#include "core/clip_feedback.h"
#include "core/clip_framing.h"
#include "core/clip_rationale.h"
#include "core/project_analysis_state.h"
#include "core/scoring_types.h"

#include <gtest/gtest.h>

namespace vantorel::core {
namespace {

// Each case's stored text, and that the text reads back as that case only
// when it is written exactly so.
template <typename E>
void expectRawValues(const std::vector<std::pair<E, const char*>>& cases) {
    for (const auto& [value, text] : cases) {
        // The checks below are the same lines for each pair, so the trace is what names the text
        // that failed.
        SCOPED_TRACE(text);
        EXPECT_EQ(rawValue(value), QString::fromUtf8(text));
        EXPECT_EQ(fromRawValue<E>(QString::fromUtf8(text)), value);
        // Turns "viewed" into "VIEWEDX", which must read as no case at all.
        EXPECT_FALSE(fromRawValue<E>(QString::fromUtf8(text).toUpper() + QLatin1Char('X')));
        // A leading space must not be trimmed away: " viewed" is refused as well.
        EXPECT_FALSE(fromRawValue<E>(QLatin1Char(' ') + QString::fromUtf8(text)));
    }
    // A null string reads as no case, not as the first one.
    EXPECT_FALSE(fromRawValue<E>(QString()));
}

TEST(Enumerations, EveryCaseKeepsItsStoredText) {
    using Event = ClipFeedback::EventType;
    // The type is spelled out because a braced list gives the compiler nothing to deduce E from.
    expectRawValues<Event>({{Event::viewed, "viewed"},
                            {Event::kept, "kept"},
                            {Event::exported, "exported"},
                            {Event::deleted, "deleted"},
                            {Event::favorited, "favorited"},
                            {Event::unfavorited, "unfavorited"},
                            {Event::performanceEntered, "performance_entered"}});
    using Content = ClipRationale::ContentType;
    expectRawValues<Content>({{Content::speech, "speech"},
                              {Content::asmr, "asmr"},
                              {Content::action, "action"},
                              {Content::tutorial, "tutorial"},
                              {Content::faceless, "faceless"},
                              {Content::music, "music"},
                              {Content::mixed, "mixed"}});
    expectRawValues<ClipCategory>({{ClipCategory::insight, "insight"},
                                   {ClipCategory::story, "story"},
                                   {ClipCategory::controversy, "controversy"},
                                   {ClipCategory::tutorial, "tutorial"},
                                   {ClipCategory::emotion, "emotion"}});
    expectRawValues<ExportMode>(
        {{ExportMode::fullPipeline, "fullPipeline"}, {ExportMode::captionsOnly, "captionsOnly"}});
    // These texts have capitals, spaces and brackets, so they cannot be derived from the names of
    // the cases.
    expectRawValues<ExportQuality>({{ExportQuality::high, "High"},
                                    {ExportQuality::medium, "Medium"},
                                    {ExportQuality::low, "Low (Smaller File)"}});
    // The braces are literal parts of the stored text; nothing is filled in here.
    expectRawValues<FilenamePattern>(
        {{FilenamePattern::projectNumberTitle, "{project}_{number}_{title}"},
         {FilenamePattern::projectNumber, "{project}_{number}"},
         {FilenamePattern::titleScore, "{title}_{score}"},
         {FilenamePattern::numberOnly, "clip_{number}"}});
    expectRawValues<ReframeLayoutMode>({{ReframeLayoutMode::single, "single"},
                                        {ReframeLayoutMode::sideBySide, "sideBySide"},
                                        {ReframeLayoutMode::stackedInterview, "stackedInterview"}});
    expectRawValues<ReframeSegmentTrigger>(
        {{ReframeSegmentTrigger::clipStart, "clipStart"},
         {ReframeSegmentTrigger::hardCut, "hardCut"},
         {ReframeSegmentTrigger::faceChange, "faceChange"},
         {ReframeSegmentTrigger::subjectMotion, "subjectMotion"}});
    expectRawValues<ReframeTransitionStyle>(
        {{ReframeTransitionStyle::hard, "hard"}, {ReframeTransitionStyle::ease, "ease"}});
    expectRawValues<ProjectAnalysisState>({{ProjectAnalysisState::running, "running"},
                                           {ProjectAnalysisState::failed, "failed"},
                                           {ProjectAnalysisState::complete, "complete"}});
}

}  // namespace
}  // namespace vantorel::core
