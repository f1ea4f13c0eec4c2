/*
 * Prepares what goes into a Whisper model and tidies what comes out. On the input side it picks
 * settings and a Core ML encoder from the model's file name and folder, and reads a WAV file into
 * float samples. On the output side it joins recognised tokens into timed words and measures how
 * many tokens begin a word. Both output functions use the same test for a word start: a leading
 * space or the U+2581 marker.
 */
#include "transcription/whisper_bridge.h"

#include "platform/speech_engine_audio.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace vantorel::transcription::WhisperBridge {

namespace {

const QChar kWordMarker(0x2581);

bool startsWord(const QString& text) {
    return text.startsWith(QLatin1Char(' ')) || text.startsWith(kWordMarker);
}

}  // namespace

// Looks at the file name only, so folder names have no effect, and the match is case-sensitive:
// "ggml-base.en-q5_1.bin" gives baseEn, "ggml-base.bin" gives none.
AlignmentHeadsPreset alignmentHeadsPreset(const QString& modelPath) {
    const QString name = QFileInfo(modelPath).fileName();
    if (name.contains("base.en")) return AlignmentHeadsPreset::baseEn;
    if (name.contains("medium.en")) return AlignmentHeadsPreset::mediumEn;
    if (name.contains("large-v3")) return AlignmentHeadsPreset::largeV3;
    return AlignmentHeadsPreset::none;
}

QString coreMLEncoderName(const QString& modelPath) {
    // Drops only the last suffix, so the dot in ".en" survives: "ggml-base.en-q5_1.bin" becomes
    // "ggml-base.en-q5_1", and in the end "ggml-base.en-encoder.mlmodelc".
    QString base = QFileInfo(modelPath).completeBaseName();
    static const QRegularExpression quantisation(QStringLiteral("-q[0-9]_[0-9]$"));
    base.remove(quantisation);
    return base + "-encoder.mlmodelc";
}

// The order is the search order, since findCoreMLEncoder takes the first hit. For
// "/models/a/x.bin" it is "/models/a", "/models", "/models/a/WhisperModels", then the resource
// folder and its own WhisperModels.
QStringList coreMLEncoderCandidateFolders(const QString& modelPath, const QString& resourceFolder) {
    QStringList folders;
    auto add = [&](const QString& folder) {
        // A folder reached twice keeps its earlier, higher place.
        if (!folder.isEmpty() && !folders.contains(folder)) folders << folder;
    };
    // A bare file name would resolve against the working directory, so it adds no folders.
    if (modelPath.contains('/')) {
        const QString folder = QFileInfo(modelPath).absolutePath();
        add(folder);
        add(QFileInfo(folder).absolutePath());
        add(QDir(folder).filePath("WhisperModels"));
    }
    if (!resourceFolder.isEmpty()) {
        add(resourceFolder);
        add(QDir(resourceFolder).filePath("WhisperModels"));
    }
    return folders;
}

std::optional<QString> findCoreMLEncoder(const QString& modelPath, const QString& resourceFolder) {
    const QString name = coreMLEncoderName(modelPath);
    for (const QString& folder : coreMLEncoderCandidateFolders(modelPath, resourceFolder)) {
        const QString candidate = QDir(folder).filePath(name);
        // Accepts a directory as well as a file, which matters because a .mlmodelc is a directory.
        if (QFileInfo::exists(candidate)) return candidate;
    }
    return std::nullopt;
}

// Returns either the samples, never empty, or a message that says why there are none.
std::variant<std::vector<float>, QString> readWhisperSamples(const QString& wavPath) {
    try {
        platform::WavReader reader(wavPath);
        if (!reader.format().isSpeechFormat())
            return QStringLiteral(
                       "The audio must be 16 kHz mono 16-bit PCM (found %1 Hz, %2 "
                       "channel(s), %3-bit).")
                .arg(reader.format().sampleRate)
                .arg(reader.format().channels)
                .arg(reader.format().bitsPerSample);
        std::vector<float> samples;
        reader.read(reader.format().frameCount, samples);
        if (samples.empty()) return QStringLiteral("The audio file holds no samples.");
        return samples;
    } catch (const std::exception& error) {
        // Turns standard exceptions from opening or reading the file into the message form, so
        // callers handle one kind of failure.
        return QString::fromUtf8(error.what());
    }
}

// Tokens " Hel", "lo", " world" become "Hello" and "world"; "Hello" starts with its first token
// and ends at the latest end of the two.
std::vector<MergedWord> mergeTokensIntoWords(const std::vector<WhisperToken>& tokens) {
    std::vector<MergedWord> words;
    for (const auto& token : tokens) {
        if (token.text.trimmed().isEmpty() && !token.text.contains(kWordMarker)) continue;
        QString text = token.text;
        text.replace(kWordMarker, QLatin1Char(' '));
        // The first kept token opens a word even without a leading space, which also ensures that
        // back() below has an element.
        if (words.empty() || startsWord(token.text)) {
            // An end before the start is raised to the start, so no word has a negative length.
            words.push_back({text.trimmed(), token.start, std::max(token.end, token.start)});
        } else {
            words.back().text += text.trimmed();
            words.back().end = std::max(words.back().end, token.end);
        }
    }
    // A lone marker opens a word with empty text. A following "cat" fills it, but a following "
    // cat" opens its own word and leaves the empty one to be removed here.
    words.erase(
        std::remove_if(words.begin(), words.end(), [](const auto& w) { return w.text.isEmpty(); }),
        words.end());
    return words;
}

// The result lies between 0 and 1: " Hel", "lo", " world" give 2 / 3. Unlike the merge, a token of
// just one space counts here, as a word start.
double wordStartRatio(const std::vector<WhisperToken>& tokens) {
    size_t nonEmpty = 0;
    size_t starting = 0;
    for (const auto& token : tokens) {
        if (token.text.isEmpty()) continue;
        ++nonEmpty;
        if (startsWord(token.text)) ++starting;
    }
    // With no tokens to judge the ratio is 1.0, which also avoids dividing by zero.
    return nonEmpty == 0 ? 1.0 : double(starting) / double(nonEmpty);
}

}  // namespace vantorel::transcription::WhisperBridge
