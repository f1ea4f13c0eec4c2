/*
 * Checks the parts of the bridge that run without the speech library: names and folders derived
 * from a model path, WAV reading, and the merging of tokens into words. Lookups that need real
 * folders and WAV files work inside a temporary directory, so the tests leave nothing behind and
 * share no state.
 */
#include "transcription/whisper_bridge.h"
#include "testing/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace vantorel::transcription;
namespace WB = vantorel::transcription::WhisperBridge;

TEST(WhisperBridgeTest, ModelFileLookups) {
    EXPECT_EQ(WB::coreMLEncoderName("/m/ggml-base.en-q5_1.bin"), "ggml-base.en-encoder.mlmodelc");
    EXPECT_EQ(WB::coreMLEncoderName("/m/ggml-large-v3.bin"), "ggml-large-v3-encoder.mlmodelc");
    // A suffix without the underscore and second digit, such as "-q8", is not dropped and stays
    // part of the encoder name.
    EXPECT_EQ(WB::coreMLEncoderName("ggml-medium.en-q8.bin"), "ggml-medium.en-q8-encoder.mlmodelc");
    EXPECT_EQ(WB::alignmentHeadsPreset("/m/ggml-base.en.bin"), WB::AlignmentHeadsPreset::baseEn);
    EXPECT_EQ(WB::alignmentHeadsPreset("ggml-medium.en-q5_0.bin"),
              WB::AlignmentHeadsPreset::mediumEn);
    EXPECT_EQ(WB::alignmentHeadsPreset("ggml-large-v3.bin"), WB::AlignmentHeadsPreset::largeV3);
    EXPECT_EQ(WB::alignmentHeadsPreset("ggml-small.bin"), WB::AlignmentHeadsPreset::none);
    EXPECT_EQ(WB::coreMLEncoderCandidateFolders("/a/b/model.bin", "/res"),
              (QStringList{"/a/b", "/a", "/a/b/WhisperModels", "/res", "/res/WhisperModels"}));
    // A bare file name has no folder to search from, so without a resource folder the list is
    // empty.
    EXPECT_TRUE(WB::coreMLEncoderCandidateFolders("model.bin").isEmpty());

    QTemporaryDir dir;
    const QString model = dir.filePath("models/ggml-base.en.bin");
    // The model file itself is not created: the lookup works from its path, and here the encoder
    // sits in the third candidate folder.
    QDir().mkpath(dir.filePath("models/WhisperModels/ggml-base.en-encoder.mlmodelc"));
    EXPECT_EQ(WB::findCoreMLEncoder(model),
              dir.filePath("models/WhisperModels/ggml-base.en-encoder.mlmodelc"));
    EXPECT_FALSE(WB::findCoreMLEncoder(dir.filePath("models/ggml-large-v3.bin")));
}

TEST(WhisperBridgeTest, AcceptsOnlySpeechFormatWavs) {
    QTemporaryDir dir;
    const QString good =
        vantorel::testing::makeToneWav(dir.filePath("g.wav"), 1.0, 16000, 1, 200.0);
    const auto samples = WB::readWhisperSamples(good);
    ASSERT_TRUE(std::holds_alternative<std::vector<float>>(samples));
    // One second at 16000 samples per second on one channel.
    EXPECT_EQ(std::get<std::vector<float>>(samples).size(), 16000u);

    const QString stereo =
        vantorel::testing::makeToneWav(dir.filePath("s.wav"), 1.0, 44100, 2, 200.0);
    const auto refused = WB::readWhisperSamples(stereo);
    ASSERT_TRUE(std::holds_alternative<QString>(refused));
    EXPECT_TRUE(std::get<QString>(refused).contains("44100"));
    // A missing file also comes back as a message, not as an exception.
    EXPECT_TRUE(std::holds_alternative<QString>(WB::readWhisperSamples(dir.filePath("none.wav"))));
}

TEST(WhisperBridgeTest, MergesTokensIntoWords) {
    const std::vector<WB::WhisperToken> tokens = {
        {" Hel", 0.0, 0.2},   {"lo", 0.2, 0.4}, {",", 0.4, 0.45},
        {" world", 0.5, 0.9}, {"", 0.9, 0.9},   {QString::fromUtf8("\u2581again"), 1.0, 1.3},
        {"!", 1.3, 1.35}};
    const auto words = WB::mergeTokensIntoWords(tokens);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], (WB::MergedWord{"Hello,", 0.0, 0.45}));
    EXPECT_EQ(words[1], (WB::MergedWord{"world", 0.5, 0.9}));
    EXPECT_EQ(words[2], (WB::MergedWord{"again!", 1.0, 1.35}));
    // Seven tokens less the empty one leave six, and three of those start a word: " Hel", " world"
    // and "again" with its U+2581 mark.
    EXPECT_DOUBLE_EQ(WB::wordStartRatio(tokens), 3.0 / 6.0);
    EXPECT_DOUBLE_EQ(WB::wordStartRatio({}), 1.0);
    EXPECT_DOUBLE_EQ(WB::wordStartRatio({{"", 0, 0}}), 1.0);
}
