/*
 * Builds a test talk on disk from a fixed list of sentences, with espeak-ng for the voice and
 * ffmpeg for the rest. Each sentence becomes a WAV file, a list file strings these together with
 * pauses, and the joined speech is looped under a generated picture and encoded as an MP4. The
 * steps hand files to each other by name in one folder, so their order matters. The first step
 * that fails ends the work with an empty path.
 */
#include "bench/pipeline/talk.h"

#include "core/process_runner.h"
#include "media/ffmpeg_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace vantorel::bench {
namespace {

// Sentences of an ordinary talk, spoken with pauses between them.
const char* const kTalkSentences[] = {
    "Good morning and welcome to this session on growing vegetables at home.",
    "The first thing to know is that soil matters more than anything else.",
    "Healthy soil holds water, feeds the roots and keeps pests away.",
    "Most beginners water too often and too little, which keeps the roots shallow.",
    "Water deeply once or twice a week instead, early in the morning.",
    "Why does that work so well? Because deep roots find water on their own.",
    "Tomatoes need at least six hours of direct sun every single day.",
    "If your garden is shaded, try lettuce, spinach or herbs like parsley.",
    "Compost is the cheapest way to make your soil better year after year.",
    "Start a pile with kitchen scraps, dry leaves and a little garden soil.",
    "Turn it every two weeks and keep it as damp as a wrung out sponge.",
    "In three months you will have dark, crumbly compost for your beds.",
    "Let me tell you about the biggest mistake I made in my first year.",
    "I planted everything at once, and then harvested everything at once.",
    "Now I sow a short row every two weeks, so the harvest never stops.",
    "Mulch keeps weeds down and saves you hours of work every summer.",
    "Straw, wood chips or shredded leaves all work well as mulch.",
    "Finally, keep a small notebook of what you planted and when.",
    "Next year that notebook will be the most useful tool you own.",
    "Thank you for listening, and happy gardening to all of you.",
};

bool speak(const QString& text, const QString& wav) {
    core::ProcessRequest request;
    request.program = core::findExecutable(QStringLiteral("espeak-ng"));
    request.arguments = {"-s", "150", "-w", wav, text};
    request.totalTimeoutMs = 60000;
    const auto result = core::runProcess(request);
    if (!result.succeeded())
        std::fprintf(stderr, "espeak-ng failed: %s\n",
                     qPrintable(QString::fromUtf8(result.standardError).left(400)));
    return result.succeeded();
}

// Turns the exception of a failed run into false, so that makeTalk can test it in one condition
// with speak.
bool ffmpeg(const QStringList& args) {
    try {
        media::runFFmpeg({QStringLiteral("Making the bench talk"), {}}, args);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", e.what());
        return false;
    }
}

}  // namespace

QString makeTalk(const QString& folder, int minutes, bool still) {
    const QString video = QDir(folder).filePath(
        QStringLiteral("talk_%1min_1080p%2.mp4").arg(minutes).arg(still ? "" : "_moving"));
    // The name holds the length and the kind of picture, so these two alone decide whether an
    // earlier talk in the folder is taken again.
    if (QFileInfo::exists(video)) return video;
    std::printf("generating a %d-minute 1080p talk in %s…\n", minutes, qPrintable(folder));
    std::fflush(stdout);
    QStringList parts;
    const QString silence = QDir(folder).filePath(QStringLiteral("pause.wav"));
    // The pause has the same format as the sentences below (16 kHz, mono, 16-bit PCM), because the
    // join copies the streams without converting them.
    if (!ffmpeg({"-y", "-v", "error", "-f", "lavfi", "-i", "anullsrc=r=16000:cl=mono", "-t", "1.2",
                 "-c:a", "pcm_s16le", silence}))
        return {};
    int i = 0;
    for (const char* sentence : kTalkSentences) {
        const QString wav = QDir(folder).filePath(QStringLiteral("sentence_%1.wav").arg(i++));
        const QString raw = wav + QStringLiteral(".raw.wav");
        if (!speak(QString::fromUtf8(sentence), raw) ||
            !ffmpeg({"-y", "-v", "error", "-i", raw, "-ar", "16000", "-ac", "1", "-c:a",
                     "pcm_s16le", wav}))
            return {};
        QFile::remove(raw);
        // The one pause file is listed after each sentence, the last included, so the speech also
        // pauses where it loops back to its start.
        parts << wav << silence;
    }
    const QString list = QDir(folder).filePath(QStringLiteral("talk.txt"));
    QFile listFile(list);
    if (!listFile.open(QIODevice::WriteOnly)) return {};
    // Bare file names work because ffmpeg's concat reader looks for them beside the list, not in
    // the current folder.
    for (const QString& part : parts)
        listFile.write(QStringLiteral("file '%1'\n").arg(QFileInfo(part).fileName()).toUtf8());
    // Closed before ffmpeg starts, so that the buffered lines are in the file when it is read.
    listFile.close();
    const QString speech = QDir(folder).filePath(QStringLiteral("talk_speech.wav"));
    if (!ffmpeg(
            {"-y", "-v", "error", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", speech}))
        return {};
    const QString seconds = QString::number(minutes * 60);
    // Hue and saturation change with floor(t/30): at 65 s that is 2, for a hue of 144 degrees and
    // a saturation of 3; at 95 s it is 3, for 216 degrees and 1. The escaped comma belongs to mod
    // and must not end the filter.
    const QString picture = still ? "smptehdbars=s=1920x1080:r=30:d=" + seconds
                                  : "testsrc2=s=1920x1080:r=30:d=" + seconds +
                                        ",hue=h=72*floor(t/30):s=1+mod(floor(t/30)\\,3)";
    // The endless loop applies to the speech input that follows it, and -t after both inputs ends
    // the output at the asked length. At 30 fps, -g 300 puts key frames at most 10 s apart.
    if (!ffmpeg({"-y",      "-v",           "error",     "-f",   "lavfi", "-i",
                 picture,   "-stream_loop", "-1",        "-i",   speech,  "-t",
                 seconds,   "-map",         "0:v",       "-map", "1:a",   "-c:v",
                 "libx264", "-preset",      "ultrafast", "-g",   "300",   "-pix_fmt",
                 "yuv420p", "-c:a",         "aac",       "-b:a", "96k",   video}))
        return {};
    return video;
}

}  // namespace vantorel::bench
