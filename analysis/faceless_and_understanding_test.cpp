#include "analysis/faceless_voice_over_profile.h"
#include "analysis/scan_test_media.h"
#include "analysis/visual_understanding_service.h"
#include "platform/feature_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace vantorel::analysis;

namespace {

vantorel::core::TranscriptSegments richTranscript() {
    QStringList words;
    for (int i = 0; i < 40; ++i) words << QStringLiteral("talking");
    return {vantorel::core::TranscriptSegment::make(0, 10, words.join(' '))};
}

}  // namespace

TEST(FacelessProfile, SampleTimes) {
    EXPECT_EQ(FacelessVoiceOver::faceSampleTimes(10.0, 4),
              (std::vector<double>{1.25, 3.75, 6.25, 8.75}));
}

TEST(FacelessProfile, FaceSamplingOnDrawnFaces) {
    QTemporaryDir dir;
    const QString face = testmedia::faceVideo(dir.path(), true, 3.0);
    const QString wall = testmedia::faceVideo(dir.path(), false, 3.0);
    ASSERT_FALSE(face.isEmpty());
    const auto withFace = FacelessVoiceOver::sampleFaceHitRate(face, 3);
    EXPECT_EQ(withFace.sampled, 3);
    EXPECT_EQ(withFace.faces, 3);
    EXPECT_EQ(FacelessVoiceOver::sampleFaceHitRate(face, 0).sampled, 0);
    EXPECT_THROW(FacelessVoiceOver::sampleFaceHitRate(QDir(dir.path()).filePath("missing.mp4"), 3),
                 AnalysisError);

    EXPECT_EQ(FacelessVoiceOver::classifyFacelessProfile(wall, richTranscript(), {}, {}),
              FacelessProfile::facelessWithVO);
    // A failed sample is the safe talking head.
    EXPECT_EQ(FacelessVoiceOver::classifyFacelessProfile(QDir(dir.path()).filePath("missing.mp4"),
                                                         richTranscript(), {}, {}),
              FacelessProfile::talkingHead);
}

TEST(FacelessProfile, RulesOnGivenSamples) {
    const auto rich = richTranscript();
    struct Case {
        FaceSample sample;
        std::optional<AudioBackdrop> backdrop;
        bool musicBedFeatures;
        FacelessProfile expected;
    };
    const std::vector<Case> cases{
        {{10, 4}, {}, false, FacelessProfile::talkingHead},
        {{10, 3}, {}, false, FacelessProfile::facelessWithVO},
        {{8, 3}, {}, false, FacelessProfile::talkingHead},
        {{0, 0}, AudioBackdrop{0.45, 0.19, 0.0, 1}, false, FacelessProfile::silentOrASMR},
        {{10, 0}, AudioBackdrop{0.45, 0.2, 0.0, 1}, false, FacelessProfile::facelessWithVO},
        {{10, 0}, AudioBackdrop{0.45, 0.1, 0.0, 0}, true, FacelessProfile::facelessWithVO},
        {{10, 0}, {}, true, FacelessProfile::silentOrASMR},
    };
    for (const auto& c : cases) {
        std::optional<ASMRAudioAnalyzer::AudioFeatures> features;
        if (c.musicBedFeatures) {
            features = ASMRAudioAnalyzer::zeroFeatures(3);
            features->isLikelyMusicBed = true;
        }
        EXPECT_EQ(FacelessVoiceOver::classifyFacelessProfile("unused", rich, c.backdrop, features,
                                                             c.sample),
                  c.expected)
            << c.sample.faces << "/" << c.sample.sampled;
    }
    // Thin speech: quiet content whatever the faces.
    EXPECT_EQ(FacelessVoiceOver::classifyFacelessProfile("unused", {}, {}, {}, FaceSample{10, 10}),
              FacelessProfile::silentOrASMR);
}

TEST(VisualUnderstanding, LabelsAndPrints) {
    EXPECT_EQ(VisualUnderstandingService::displayLabel(QStringLiteral("golden_retriever"), 0.5),
              QStringLiteral("Golden Retriever"));
    EXPECT_EQ(VisualUnderstandingService::displayLabel(QStringLiteral("dog"), 0.16),
              QStringLiteral("Dog"));
    EXPECT_FALSE(VisualUnderstandingService::displayLabel(QStringLiteral("dog"), 0.15));
    EXPECT_FALSE(VisualUnderstandingService::displayLabel(std::nullopt, 0.9));

    QTemporaryDir dir;
    const QString video = testmedia::faceVideo(dir.path(), true, 3.0);
    std::vector<vantorel::core::ActivitySegment> segments(5);
    for (int i = 0; i < 5; ++i) {
        segments[std::size_t(i)].startTime = i * 0.5;
        segments[std::size_t(i)].endTime = i * 0.5 + 0.5;
        segments[std::size_t(i)].keyframeTime = i * 0.5;
    }
    segments[4].keyframeTime = 99.0;  // past the end: comes back unchanged
    segments[4].activityLabel = QStringLiteral("Kept");
    std::vector<double> fractions;
    const auto enriched = VisualUnderstandingService().analyzeFrames(
        segments, video, {},
        [&](const vantorel::core::Progress& p) { fractions.push_back(p.fraction); });
    ASSERT_EQ(enriched.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(enriched[std::size_t(i)].featurePrintData.has_value()) << i;
        EXPECT_TRUE(
            vantorel::platform::FeaturePrint::fromData(*enriched[std::size_t(i)].featurePrintData));
        EXPECT_FALSE(enriched[std::size_t(i)].activityLabel.has_value());
    }
    EXPECT_FALSE(enriched[4].featurePrintData.has_value());
    EXPECT_EQ(enriched[4].activityLabel, QStringLiteral("Kept"));
    EXPECT_EQ(fractions.size(), 6u);
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(VisualUnderstandingService().analyzeFrames({}, video, {}).empty());
}
