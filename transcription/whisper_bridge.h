#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

// The parts of the whisper.cpp bridge that need no library: where a model's
// CoreML encoder would be looked for, which alignment-head preset a model file
// takes, reading a WAV into the float samples whisper expects, and merging
// whisper's tokens into spoken words. The binding to the library itself is not
// built: whisper.cpp is not packaged for this system, and nothing in the
// application calls the bridge.
namespace vantorel::transcription::WhisperBridge {

// The alignment-head preset of token-level timestamps for a model file name.
enum class AlignmentHeadsPreset { none, baseEn, mediumEn, largeV3 };
AlignmentHeadsPreset alignmentHeadsPreset(const QString& modelPath);

// "ggml-base.en-q5_1.bin" → "ggml-base.en-encoder.mlmodelc" (a quantisation
// suffix "-q<digit>_<digit>" is dropped).
QString coreMLEncoderName(const QString& modelPath);
// Where the encoder is looked for, in order and without repeats: the model's
// folder, its parent, the model's folder + "WhisperModels", and the given
// resource folder and its "WhisperModels" (when not empty).
QStringList coreMLEncoderCandidateFolders(const QString& modelPath,
                                          const QString& resourceFolder = {});
// The first candidate that holds the encoder, or none.
std::optional<QString> findCoreMLEncoder(const QString& modelPath,
                                         const QString& resourceFolder = {});

// A WAV's samples as floats in -1...1. Only 16 kHz mono 16-bit PCM is accepted:
// any other format is refused with a message instead of being misread.
std::variant<std::vector<float>, QString> readWhisperSamples(const QString& wavPath);

// One whisper token with its times (seconds). A token whose text begins with a
// space or with U+2581 starts a new spoken word.
struct WhisperToken {
    QString text;
    double start = 0.0;
    double end = 0.0;
};

struct MergedWord {
    QString text;  // trimmed
    double start = 0.0;
    double end = 0.0;

    bool operator==(const MergedWord&) const = default;
};

// Joins tokens into words: a token that does not start a word extends the
// previous one (its text appended, its end taken); empty tokens are skipped.
std::vector<MergedWord> mergeTokensIntoWords(const std::vector<WhisperToken>& tokens);

// Share of non-empty tokens that start a word; 1 when there is none.
double wordStartRatio(const std::vector<WhisperToken>& tokens);

}  // namespace vantorel::transcription::WhisperBridge
