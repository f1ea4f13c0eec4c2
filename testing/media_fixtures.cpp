/*
 * Makes small media files for tests by driving ffmpeg, espeak-ng and Qt's image classes, makes
 * altered copies of such files, and measures the results. A maker takes the target path and hands
 * it back, or an empty string on a failure it detects; most makers also record a gtest failure
 * carrying the tool's message. The ffmpeg argument lists go through runFFmpeg, which turns a
 * thrown FFmpegError into false so that makers test one bool. The speech fixtures are built in
 * layers: sentences are spoken to WAV files, joined, measured, and then given a picture of
 * matching length. Their intermediate files live in a QTemporaryDir that vanishes when the
 * function returns, so they must be used up before that.
 */
#include "testing/media_fixtures.h"

#include "core/process_runner.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/media_probes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantorel::testing {

namespace {
// Fixed notation with three decimals keeps exponents and locale commas out of ffmpeg's filter
// strings, where a comma would separate filters: 1.5 becomes "1.500". Anything finer than a
// millisecond is rounded away, so 0.0004 becomes "0.000".
QString num(double v) {
    return QString::number(v, 'f', 3);
}
}  // namespace

// Runs a program by name through the core runner, without the media layer's error type. errorText
// may be null; otherwise it is overwritten on success too, with at most the last 2000 bytes of
// standard error, where a tool usually states its final reason.
bool runTool(const QString& program, const QStringList& arguments, QString* errorText) {
    core::ProcessRequest request;
    request.program = program;
    request.arguments = arguments;
    const auto result = core::runProcess(request);
    if (errorText) *errorText = QString::fromUtf8(result.standardError.right(2000));
    return result.succeeded();
}

// A failure can arrive in two ways, as an unsuccessful result or as a thrown FFmpegError, and both
// end as false. errorText then holds the tail of standard error in the first case and the error's
// user message in the second.
bool runFFmpeg(const QStringList& arguments, QString* errorText) {
    media::ToolRun run;
    run.purpose = {QStringLiteral("Making test media"), {}};
    run.arguments = arguments;
    try {
        const auto result = media::runTool(media::MediaTool::ffmpeg, run);
        if (errorText) *errorText = QString::fromUtf8(result.standardError.right(2000));
        return result.succeeded();
    } catch (const media::FFmpegError& error) {
        if (errorText) *errorText = error.userMessage();
        return false;
    }
}

// The picture is input 0 and the optional tone input 1, both generated by lavfi. With pattern
// "color", 320 by 240, rate 25 and 2 seconds the source reads
// "color=size=320x240:rate=25:duration=2.000". The pattern goes in front of "=size", so it must be
// the bare name of a source that knows size, rate and duration.
QString makeVideo(const QString& path, const VideoFixture& spec) {
    QStringList args{"-y",
                     "-hide_banner",
                     "-loglevel",
                     "error",
                     "-f",
                     "lavfi",
                     "-i",
                     QString("%1=size=%2x%3:rate=%4:duration=%5")
                         .arg(spec.pattern)
                         .arg(spec.width)
                         .arg(spec.height)
                         .arg(spec.fps)
                         .arg(num(spec.seconds))};
    if (spec.withAudio) {
        args << "-f"
             << "lavfi"
             << "-i"
             << QString("sine=frequency=%1:sample_rate=44100:duration=%2")
                    .arg(num(spec.toneHz), num(spec.seconds));
    }
    args << "-c:v"
         << "libx264"
         << "-preset" << spec.preset << "-pix_fmt"
         << "yuv420p";
    if (spec.withAudio)
        args << "-c:a"
             << "aac"
             << "-shortest";
    // Moves the MP4 index to the front of the file, so a copy cut short by truncatedCopy can still
    // keep its index. Without it the index is written last and is the first thing a cut removes.
    if (spec.fastStart)
        args << "-movflags"
             << "+faststart";
    // ffmpeg applies options to the output file named after them, so the caller's extras must come
    // before the path. Coming after the defaults, they also win when the same option is given
    // twice.
    args << spec.outputArguments << path;
    QString error;
    if (!runFFmpeg(args, &error)) {
        ADD_FAILURE() << "ffmpeg fixture failed: " << error.toStdString();
        return {};
    }
    return path;
}

// Picture and sound have lengths of their own and no -shortest is given, so the longer stream sets
// the length of the file. With 10 seconds of picture, 4 of sound and a start of 2, the tone runs
// from 2 to 6 and the last 4 seconds have picture only.
QString makeVideoWithShortSound(const QString& path, double pictureSeconds, double soundSeconds,
                                double soundStart) {
    QStringList args{
        "-y",        "-hide_banner",
        "-loglevel", "error",
        "-f",        "lavfi",
        "-i",        QString("testsrc2=size=320x240:rate=25:duration=%1").arg(num(pictureSeconds))};
    // An input offset acts on the next -i, so it has to stand between the picture input and the
    // tone input. One place earlier it would delay the picture instead.
    if (soundStart > 0) args << "-itsoffset" << num(soundStart);
    args << "-f"
         << "lavfi"
         << "-i"
         << QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(num(soundSeconds))
         << "-c:v"
         << "libx264"
         << "-preset"
         << "ultrafast"
         << "-pix_fmt"
         << "yuv420p"
         << "-c:a"
         << "aac" << path;
    QString error;
    if (!runFFmpeg(args, &error)) {
        ADD_FAILURE() << "ffmpeg fixture failed: " << error.toStdString();
        return {};
    }
    return path;
}

// The first sound track is a loud 440 Hz tone without the default mark, the second a faint 1000 Hz
// tone with it. Code that takes the first track and code that takes the default one therefore read
// clearly different levels: about 0.354 (0.5 divided by the square root of 2) against about 0.014.
QString makeTwoSoundTrackVideo(const QString& path, double seconds, int fps) {
    const QString tone = QStringLiteral("aevalsrc=%1*sin(2*PI*%2*t):s=48000:d=%3");
    // The explicit maps are needed because ffmpeg by itself would keep just one of the two sound
    // inputs. The disposition "0" clears the marks of the first track so that the second alone is
    // the default.
    const QStringList args{
        "-y",
        "-hide_banner",
        "-loglevel",
        "error",
        "-f",
        "lavfi",
        "-i",
        QString("testsrc2=size=320x240:rate=%1:duration=%2").arg(fps).arg(num(seconds)),
        "-f",
        "lavfi",
        "-i",
        tone.arg("0.5", "440", num(seconds)),
        "-f",
        "lavfi",
        "-i",
        tone.arg("0.02", "1000", num(seconds)),
        "-map",
        "0:v",
        "-map",
        "1:a",
        "-map",
        "2:a",
        "-c:v",
        "libx264",
        "-preset",
        "ultrafast",
        "-pix_fmt",
        "yuv420p",
        "-c:a",
        "aac",
        "-disposition:a:0",
        "0",
        "-disposition:a:1",
        "default",
        path};
    QString error;
    if (!runFFmpeg(args, &error)) {
        ADD_FAILURE() << "ffmpeg fixture failed: " << error.toStdString();
        return {};
    }
    return path;
}

// Asks ffprobe for the index of each audio stream, one per line, and counts the lines. A file
// without sound gives 0, while -1 means that ffprobe failed.
int soundTrackCount(const QString& path) {
    media::ToolRun run;
    run.purpose = {QStringLiteral("Counting sound tracks"), {}};
    run.arguments = {"-v",           "error", "-select_streams", "a", "-show_entries",
                     "stream=index", "-of",   "csv=p=0",         path};
    try {
        const auto result = media::runTool(media::MediaTool::ffprobe, run);
        if (!result.succeeded()) return -1;
        // The output ends in a newline, so the empty part after it must be skipped: "1\n2\n"
        // counts as 2, not 3.
        return int(QString::fromUtf8(result.standardOutput).split('\n', Qt::SkipEmptyParts).size());
    } catch (const media::FFmpegError&) {
        return -1;
    }
}

// Root mean square of the first sound track after mixing to mono, on a scale where full amplitude
// is 1. A mono sine of amplitude 0.5 gives about 0.354 and silence gives 0, so -1 stays free to
// mean that nothing could be decoded. The first track is read whether or not it is marked default.
double soundLevel(const QString& path) {
    QTemporaryDir dir;
    const QString samples = dir.filePath("sound.f32");
    // Raw little-endian floats without a header, so the file is nothing but samples and its size
    // alone gives their number.
    if (!runFFmpeg({"-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-c:a", "pcm_f32le",
                    "-f", "f32le", "-y", samples}))
        return -1;
    QFile file(samples);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    const qsizetype count = bytes.size() / qsizetype(sizeof(float));
    // Guards the division below: no samples is reported as -1 instead of becoming 0 divided by 0.
    if (count == 0) return -1;
    double sum = 0.0;
    for (qsizetype i = 0; i < count; ++i) {
        float v = 0.0f;
        // The byte buffer is copied into a float rather than read through a cast pointer, which
        // would break the aliasing rules.
        std::memcpy(&v, bytes.constData() + i * sizeof(float), sizeof v);
        sum += double(v) * v;
    }
    return std::sqrt(sum / double(count));
}

// Joins one solid-colour input per entry, giving a hard cut at multiples of sceneSeconds and no
// sound. Three colours give the graph "[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]". The concat filter
// needs inputs of equal size, which holds because they share width and height.
QString makeSceneVideo(const QString& path, const QStringList& colors, double sceneSeconds,
                       int width, int height, int fps) {
    QStringList args{"-y", "-hide_banner", "-loglevel", "error"};
    QString concat;
    for (int i = 0; i < colors.size(); ++i) {
        args << "-f"
             << "lavfi"
             << "-i"
             << QString("color=c=%1:size=%2x%3:rate=%4:duration=%5")
                    .arg(colors[i])
                    .arg(width)
                    .arg(height)
                    .arg(fps)
                    .arg(num(sceneSeconds));
        concat += QString("[%1:v]").arg(i);
    }
    concat += QString("concat=n=%1:v=1:a=0[v]").arg(colors.size());
    args << "-filter_complex" << concat << "-map"
         << "[v]"
         << "-c:v"
         << "libx264"
         << "-preset"
         << "ultrafast"
         << "-pix_fmt"
         << "yuv420p" << path;
    QString error;
    if (!runFFmpeg(args, &error)) {
        ADD_FAILURE() << "ffmpeg scene fixture failed: " << error.toStdString();
        return {};
    }
    return path;
}

namespace {

// Solid `colours` written as pictures beside `path` and listed for ffmpeg's
// concat reader, each shown `slideSeconds`; the last one too when
// `lastHeld`, else it is one short frame at the picture's end. With
// `pictureRate` the pictures' times are on that rate's grid. Plain file names
// beside the list, read in the concat reader's unsafe mode (which a list
// that sets its pictures' options needs). Empty when a file can't be written.
QString writeSlideList(const QString& path, const QStringList& colours, double slideSeconds,
                       bool lastHeld, int width, int height, int pictureRate) {
    // The code below names the picture at size minus one, so it needs at least one colour. The
    // empty path makes encodeSlides stop as well; no test failure is recorded for this case.
    if (colours.isEmpty()) return {};
    QStringList list;
    for (int i = 0; i < colours.size(); ++i) {
        // The pictures and the list are left on disk next to the video, for example
        // "clip.mp4.slide0.png", so the caller's directory has to be one that gets cleaned up.
        const QString png = path + QStringLiteral(".slide%1.png").arg(i);
        QImage slide(width, height, QImage::Format_RGB32);
        slide.fill(QColor(colours[i]));
        if (!slide.save(png)) {
            ADD_FAILURE() << "slide not written: " << png.toStdString();
            return {};
        }
        list << QStringLiteral("file '%1'").arg(QFileInfo(png).fileName());
        // An option line belongs to the file line just before it, so the order of these lines
        // matters. It replaces the image reader's default rate of 25.
        if (pictureRate > 0) list << QStringLiteral("option framerate %1").arg(pictureRate);
        // With three slides of 2 seconds, held gives the durations 2, 2, 2 and a fourth entry
        // repeating the last picture. Not held gives 2, 2 and a last picture that starts at 4
        // seconds with no duration of its own.
        if (lastHeld || i + 1 < colours.size())
            list << QStringLiteral("duration %1").arg(num(slideSeconds));
    }
    // The concat reader keeps the last duration only when the last file is named again.
    if (lastHeld)
        list << QStringLiteral("file '%1'")
                    .arg(QFileInfo(path).fileName() +
                         QStringLiteral(".slide%1.png").arg(colours.size() - 1));
    const QString listPath = path + QStringLiteral(".list.txt");
    QFile listFile(listPath);
    if (!listFile.open(QIODevice::WriteOnly) ||
        listFile.write((list.join('\n') + '\n').toUtf8()) < 0) {
        ADD_FAILURE() << "slide list not written: " << listPath.toStdString();
        return {};
    }
    return listPath;
}

// The slides of `listPath` timed frame by frame over `soundSeconds` of tone,
// in an H.264/AAC MP4 at `path`; `shortest`: as long as the shorter of them.
QString encodeSlides(const QString& listPath, double soundSeconds, bool shortest,
                     const QString& path) {
    // An empty list path means that writeSlideList has already given up, so a second failure here
    // would only repeat the first.
    if (listPath.isEmpty()) return {};
    // The format and safe options belong to the list input and must precede it. Variable frame
    // rate keeps a slide as one frame at its own time; a constant rate would fill its duration
    // with repeated frames.
    QStringList args{
        "-y",        "-hide_banner",
        "-loglevel", "error",
        "-f",        "concat",
        "-safe",     "0",
        "-i",        listPath,
        "-f",        "lavfi",
        "-i",        QStringLiteral("sine=frequency=300:duration=%1").arg(num(soundSeconds)),
        "-fps_mode", "vfr",
        "-c:v",      "libx264",
        "-preset",   "ultrafast",
        "-pix_fmt",  "yuv420p",
        "-c:a",      "aac"};
    if (shortest) args << "-shortest";
    QString error;
    if (!runFFmpeg(args << path, &error)) {
        ADD_FAILURE() << "ffmpeg slides fixture failed: " << error.toStdString();
        return {};
    }
    return path;
}

}  // namespace

QString makeSlidesVideo(const QString& path, const QStringList& colours, double slideSeconds,
                        int width, int height) {
    // The tone is as long as all the slides together, 6 seconds for three slides of 2, and the
    // shortest rule ends the file with it. A picture rate of 0 leaves the rate option out of the
    // list.
    return encodeSlides(writeSlideList(path, colours, slideSeconds, true, width, height, 0),
                        slideSeconds * colours.size(), true, path);
}

// Speaks the text with an English voice into a WAV file. espeak-ng must be installed where the
// tests run, otherwise a test failure is recorded and the path comes back empty.
QString makeSpeech(const QString& path, const QString& text, int wordsPerMinute) {
    QString error;
    if (!runTool("espeak-ng",
                 {"-v", "en-us", "-s", QString::number(wordsPerMinute), "-w", path, text},
                 &error)) {
        ADD_FAILURE() << "espeak-ng failed: " << error.toStdString();
        return {};
    }
    return path;
}

QString makeTalkVideo(const QString& path, const QString& text, int width, int height) {
    QTemporaryDir dir;
    const QString speech = makeSpeech(dir.filePath("speech.wav"), text);
    if (speech.isEmpty()) return {};
    // How long the voice takes is known only once it has been spoken, so the length is measured
    // here and then given to the picture source.
    const double seconds = probeDuration(speech);
    QStringList args{
        "-y",
        "-hide_banner",
        "-loglevel",
        "error",
        "-f",
        "lavfi",
        "-i",
        QString("testsrc2=size=%1x%2:rate=25:duration=%3").arg(width).arg(height).arg(num(seconds)),
        "-i",
        speech,
        "-c:v",
        "libx264",
        "-preset",
        "ultrafast",
        "-pix_fmt",
        "yuv420p",
        "-c:a",
        "aac",
        "-shortest",
        path};
    QString error;
    if (!runFFmpeg(args, &error)) {
        ADD_FAILURE() << "ffmpeg talk fixture failed: " << error.toStdString();
        return {};
    }
    return path;
}

// Writes the speech as 16 kHz mono 16-bit PCM with silence before and after it. The pause that the
// sentence-based fixtures leave after a sentence is the tail made here.
QString makeSpeechMaster(const QString& path, const QString& text, double leadSeconds,
                         double tailSeconds, int wordsPerMinute) {
    QTemporaryDir dir;
    const QString speech = makeSpeech(dir.filePath("speech.wav"), text, wordsPerMinute);
    if (speech.isEmpty()) return {};
    // adelay takes milliseconds; adding a half rounds a positive lead to the nearest one, so
    // 0.2506 seconds gives 251 where a plain cast would give 250.
    const int leadMs = static_cast<int>(leadSeconds * 1000.0 + 0.5);
    // After resampling to 16000 one millisecond is exactly 16 samples. The all=1 setting applies
    // the single delay to whatever channels the voice has.
    QString filter = QString("aresample=16000,adelay=%1:all=1").arg(leadMs);
    if (tailSeconds > 0.0) filter += QString(",apad=pad_dur=%1").arg(num(tailSeconds));
    QString error;
    if (!runFFmpeg({"-y", "-hide_banner", "-loglevel", "error", "-i", speech, "-af", filter, "-ac",
                    "1", "-ar", "16000", "-c:a", "pcm_s16le", path},
                   &error)) {
        ADD_FAILURE() << "ffmpeg speech master failed: " << error.toStdString();
        return {};
    }
    return path;
}

// A frequency of 0 or less asks for silence instead of a tone. The amplitude is the peak on a
// scale where 1 is full, and it has no effect on silence.
QString makeToneWav(const QString& path, double seconds, int sampleRate, int channels,
                    double toneHz, double amplitude) {
    // The two-value arg fills the first two places together and the later calls take the lowest
    // place left. Amplitude 0.5, 440 Hz, rate 16000 and 2 seconds give
    // "aevalsrc=0.500*sin(2*PI*440.000*t):s=16000:d=2.000".
    const QString source = toneHz > 0.0 ? QString("aevalsrc=%1*sin(2*PI*%2*t):s=%3:d=%4")
                                              .arg(num(amplitude), num(toneHz))
                                              .arg(sampleRate)
                                              .arg(num(seconds))
                                        : QString("anullsrc=r=%1:cl=mono").arg(sampleRate);
    QStringList args{"-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", source};
    // The silent source is given no duration and would run without end, so the output is limited
    // here. The tone already carries its own length.
    if (toneHz <= 0.0) args << "-t" << num(seconds);
    args << "-ac" << QString::number(channels) << "-ar" << QString::number(sampleRate) << "-c:a"
         << "pcm_s16le" << path;
    QString error;
    if (!runFFmpeg(args, &error)) {
        ADD_FAILURE() << "ffmpeg tone fixture failed: " << error.toStdString();
        return {};
    }
    return path;
}

// Brings the parts to 16 kHz mono before joining them, because the concat filter needs equal
// formats. Two parts give "[0:a]...[a0];[1:a]...[a1];[a0][a1]concat=n=2:v=0:a=1[out]". The labels
// are listed in a second loop since they must stand together directly before the filter.
QString concatWavs(const QString& path, const QStringList& parts) {
    QStringList args{"-y", "-hide_banner", "-loglevel", "error"};
    QString graph;
    for (int i = 0; i < parts.size(); ++i) {
        args << "-i" << parts[i];
        graph += QString("[%1:a]aresample=16000,aformat=channel_layouts=mono[a%1];").arg(i);
    }
    for (int i = 0; i < parts.size(); ++i) graph += QString("[a%1]").arg(i);
    graph += QString("concat=n=%1:v=0:a=1[out]").arg(parts.size());
    args << "-filter_complex" << graph << "-map"
         << "[out]"
         << "-ac"
         << "1"
         << "-ar"
         << "16000"
         << "-c:a"
         << "pcm_s16le" << path;
    QString error;
    if (!runFFmpeg(args, &error)) {
        ADD_FAILURE() << "ffmpeg concat fixture failed: " << error.toStdString();
        return {};
    }
    return path;
}

// Folds a failed probe and a duration of zero or less into -1 and records no test failure itself.
double probeDuration(const QString& path) {
    try {
        const double seconds = media::probeMedia(path).duration;
        return seconds > 0 ? seconds : -1;
    } catch (const media::FFmpegError&) {
        return -1;  // the caller's expectation fails with the value
    }
}

// Copies the streams without decoding and writes only a rotate tag on the video, so the stored
// pixels stay as they were. bakedCopy is the counterpart that puts a turn into the pixels.
QString rotatedCopy(const QString& source, const QString& path, int degrees) {
    if (!runFFmpeg({"-i", source, "-c", "copy", "-metadata:s:v",
                    QStringLiteral("rotate=%1").arg(degrees), "-y", path})) {
        ADD_FAILURE() << "cannot tag " << source.toStdString() << " as turned";
        return {};
    }
    return path;
}

QString makeQuadrantVideo(const QString& path, int width, int height, double seconds) {
    // Red where left and top, green where right and top, blue where bottom
    // (and red again where right), white where right and bottom.
    const QString quarters = QStringLiteral(
        "geq=r='255*(lt(X,W/2)*lt(Y,H/2)+gte(X,W/2)*gte(Y,H/2))':g='255*gte(X,W/2)':"
        "b='255*gte(Y,H/2)'");
    VideoFixture spec;
    spec.seconds = seconds;
    spec.width = width;
    spec.height = height;
    spec.withAudio = false;
    // The source's own colour does not matter, since geq computes every pixel from its position
    // alone.
    spec.pattern = QStringLiteral("color");
    spec.outputArguments = {QStringLiteral("-vf"), quarters};
    return makeVideo(path, spec);
}

// Names a sampled colour while allowing for the shifts that lossy encoding causes. Channels from
// 90 to 160 count as neither bright nor dark, so blurred pixels at a quarter's edge tend to be
// "other": (250, 10, 5) is "red" but (200, 120, 10) is not.
QString quadrantColourName(const QColor& colour) {
    const bool r = colour.red() > 160, g = colour.green() > 160, b = colour.blue() > 160;
    const bool rDark = colour.red() < 90, gDark = colour.green() < 90, bDark = colour.blue() < 90;
    if (r && gDark && bDark) return QStringLiteral("red");
    if (g && rDark && bDark) return QStringLiteral("green");
    if (b && rDark && gDark) return QStringLiteral("blue");
    if (r && g && b) return QStringLiteral("white");
    return QStringLiteral("other");
}

// ffmpeg applies a stored rotation when it decodes, so encoding again yields pixels that are
// already turned. The low crf keeps the loss small enough for comparing pictures, and the sound is
// copied untouched.
QString bakedCopy(const QString& turned, const QString& path) {
    if (!runFFmpeg({"-i", turned, "-c:v", "libx264", "-crf", "12", "-c:a", "copy", "-y", path})) {
        ADD_FAILURE() << "cannot bake the turn of " << turned.toStdString();
        return {};
    }
    return path;
}

// Keeps the leading share of the bytes: 0.6 of a 1000-byte file leaves 600. Source and path must
// be different files, because the target is emptied before the source is read.
QString truncatedCopy(const QString& source, const QString& path, double fraction) {
    QFile in(source);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot copy " << source.toStdString();
        return {};
    }
    const QByteArray bytes = in.readAll();
    out.write(bytes.left(static_cast<qsizetype>(bytes.size() * fraction)));
    return path;
}

QString makeGarbageFile(const QString& path, int bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    QByteArray data(bytes, '\0');
    // The fixed seed gives the same bytes on every run, so a test that fails on this file can be
    // repeated.
    QRandomGenerator generator(42);
    for (auto& b : data) b = static_cast<char>(generator.bounded(256));
    out.write(data);
    return path;
}

namespace {

// The CRC-32 that PNG chunks carry, computed bit by bit: it starts from all ones and is inverted
// at the end. Without a table it is slow, which does not matter for the 17 bytes it is used on.
quint32 pngCrc(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        // Subtracting the low bit from 0 gives all ones when it is set and zero when not, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four bytes in place, highest first, as PNG stores its numbers: 100000 becomes 00 01
// 86 A0. The array must already reach past at + 3.
void putBigEndian(QByteArray& bytes, int at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

}  // namespace

// Saves a real 8 by 8 picture and then changes its header to claim side by side pixels. The file
// stays tiny while a reader that trusts the header would prepare for the full claimed size.
QString makeOversizedPng(const QString& path, quint32 side) {
    QImage small(8, 8, QImage::Format_ARGB32);
    small.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // Signature (8), IHDR length (4), "IHDR" at 12, width at 16, height at
    // 20, the CRC of type and data at 29.
    putBigEndian(png, 16, side);
    putBigEndian(png, 20, side);
    // Must follow both size edits, as it covers them: 4 type bytes and 13 data bytes from 12 to
    // 28. With the old checksum a decoder could reject the file as corrupt before looking at its
    // size.
    putBigEndian(png, 29, pngCrc(png.mid(12, 17)));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    out.write(png);
    return path;
}

std::pair<int, int> probeVideoSize(const QString& path) {
    try {
        const media::MediaInfo info = media::probeMedia(path);
        return {info.width, info.height};
    } catch (const media::FFmpegError&) {
        return {0, 0};  // the caller's expectation fails with the value
    }
}

// Seeks before opening the input and decodes a single frame. The picture is loaded into memory
// before the temporary directory goes away. A null image means that ffmpeg failed or wrote no
// frame, for instance past the end; no test failure is recorded.
QImage grabFrame(const QString& path, double seconds) {
    QTemporaryDir dir;
    const QString png = dir.filePath("frame.png");
    if (!runFFmpeg({"-v", "error", "-y", "-ss", num(seconds), "-i", path, "-frames:v", "1", png})) {
        return {};
    }
    return QImage(png);
}

// One MD5 per decoded video frame, in order, so two files with equal lists show identical
// pictures. No FFmpegError is caught here, so one thrown by the run reaches the caller.
QStringList frameChecksums(const QString& path) {
    const QString out = media::runFFmpegCapturingOutput(
        {QStringLiteral("Checksumming frames"), {}},
        {"-v", "error", "-i", path, "-map", "0:v", "-f", "framemd5", "-"}, false);
    QStringList sums;
    // Lines starting with # are the format's header. In the others the hash is the last
    // comma-separated field, padded with spaces that have to be trimmed.
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith('#')) sums << line.section(',', -1).trimmed();
    return sums;
}

// Speaks the sentences one by one with a pause after each, joins them, and lays changing test
// patterns over the result. The speech sets the length, and the scenes are cut to fit it.
QString makeSceneTalkVideo(const QString& path, const QStringList& sentences, double pauseSeconds,
                           double sceneSeconds, int width, int height) {
    QTemporaryDir dir;
    QStringList parts;
    for (int i = 0; i < sentences.size(); ++i) {
        const QString part = makeSpeechMaster(dir.filePath(QString("s%1.wav").arg(i)), sentences[i],
                                              0.0, pauseSeconds);
        if (part.isEmpty()) return {};
        parts << part;
    }
    const QString speech = concatWavs(dir.filePath("speech.wav"), parts);
    if (speech.isEmpty()) return {};
    const double seconds = probeDuration(speech);
    const QStringList patterns{"testsrc2", "smptebars", "mandelbrot", "testsrc"};
    // Rounds up so that the last scene covers the remainder: 23 seconds of speech with 10-second
    // scenes gives 3 scenes of 10, 10 and 3. The lower bound of 1 keeps a zero scene length from
    // dividing by zero, and there is at least one scene.
    const int scenes = std::max(1, int(std::ceil(seconds / std::max(sceneSeconds, 1.0))));
    QStringList args{"-y", "-hide_banner", "-loglevel", "error"};
    QString concat;
    for (int i = 0; i < scenes; ++i) {
        // A last scene shorter than half a second is stretched to 0.5, so that at 10 frames a
        // second it still has several frames. The -shortest option then trims the surplus at the
        // end of the speech.
        const double length = std::min(sceneSeconds, seconds - i * sceneSeconds);
        args << "-f"
             << "lavfi"
             << "-t" << num(std::max(length, 0.5)) << "-i"
             << QString("%1=size=%2x%3:rate=10")
                    .arg(patterns[i % patterns.size()])
                    .arg(width)
                    .arg(height);
        concat += QString("[%1:v]").arg(i);
    }
    concat += QString("concat=n=%1:v=1:a=0,format=yuv420p[v]").arg(scenes);
    // The speech is added after the scene inputs 0 to scenes - 1, so its input number equals
    // scenes; the audio map below relies on that order.
    args << "-i" << speech << "-filter_complex" << concat << "-map"
         << "[v]"
         << "-map" << QString("%1:a").arg(scenes) << "-c:v"
         << "libx264"
         << "-preset"
         << "ultrafast"
         << "-c:a"
         << "aac"
         << "-shortest" << path;
    QString error;
    if (!runFFmpeg(args, &error)) {
        ADD_FAILURE() << "ffmpeg scene talk fixture failed: " << error.toStdString();
        return {};
    }
    return path;
}

// Shows one picture for the whole of the spoken sentences. Its width and height must be even,
// since libx264 refuses odd sizes in yuv420p.
QString makeStillTalkVideo(const QString& path, const QImage& picture, const QStringList& sentences,
                           double pauseSeconds) {
    QTemporaryDir dir;
    QStringList parts;
    for (int i = 0; i < sentences.size(); ++i) {
        const QString part = makeSpeechMaster(dir.filePath(QString("s%1.wav").arg(i)), sentences[i],
                                              0.0, pauseSeconds);
        if (part.isEmpty()) return {};
        parts << part;
    }
    const QString speech = concatWavs(dir.filePath("speech.wav"), parts);
    if (speech.isEmpty()) return {};
    const QString still = dir.filePath("still.png");
    if (!picture.save(still, "PNG")) {
        ADD_FAILURE() << "could not write the still picture";
        return {};
    }
    // The looped picture never ends by itself, so -shortest is what stops the encoding when the
    // speech is over. The loop and rate options act on the picture only because they stand before
    // its -i.
    const QStringList args{
        "-y",   "-hide_banner", "-loglevel", "error",     "-loop", "1",          "-framerate",
        "10",   "-i",           still,       "-i",        speech,  "-vf",        "format=yuv420p",
        "-c:v", "libx264",      "-preset",   "ultrafast", "-tune", "stillimage", "-c:a",
        "aac",  "-shortest",    path};
    QString error;
    if (!runFFmpeg(args, &error)) {
        ADD_FAILURE() << "ffmpeg still talk fixture failed: " << error.toStdString();
        return {};
    }
    return path;
}

// Paints a simple frontal face on a plain background, or returns the background alone as the
// counterpart without a face. Later shapes cover earlier ones, so the head comes first and the
// irises follow the whites of the eyes.
QImage drawnFace(bool withFace) {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(60, 120, 90));
    if (!withFace) return image;
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(225, 180, 150));
    p.drawEllipse(QPoint(320, 240), 110, 145);
    p.setBrush(QColor(60, 40, 30));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. From 0 over
    // 180 degrees is the upper half of the box, here the hair; the mouth below starts at 180 and
    // so gets the lower half.
    p.drawChord(QRect(205, 70, 230, 120), 0, 180 * 16);
    p.setPen(QPen(QColor(70, 50, 40), 8));
    p.drawLine(250, 185, 300, 180);
    p.drawLine(340, 180, 390, 185);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(275, 215), 24, 12);
    p.drawEllipse(QPoint(365, 215), 24, 12);
    p.setBrush(QColor(20, 30, 40));
    p.drawEllipse(QPoint(275, 215), 9, 9);
    p.drawEllipse(QPoint(365, 215), 9, 9);
    p.setPen(QPen(QColor(190, 140, 110), 5));
    p.drawLine(320, 225, 310, 275);
    p.drawLine(310, 275, 330, 280);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(160, 60, 60));
    p.drawChord(QRect(275, 299, 90, 32), 180 * 16, 180 * 16);
    return image;
}

// Built on first use and kept until the program ends, so the returned reference stays valid for
// callers.
const QString& gardenTalkText() {
    static const QString text = QStringLiteral(
        "Today I want to show you how a small garden can feed a whole family through the year. "
        "The first thing you need is good soil with plenty of compost, because healthy soil grows "
        "healthy plants. Most people forget that water matters more than fertilizer. I learned "
        "this the hard way when my tomatoes failed three years in a row. Here is the secret "
        "nobody tells you: plant less, but plant closer, and mulch everything. The mulch keeps "
        "the water in the ground and the weeds out of your beds. My second tip is about timing. "
        "Start your seeds indoors six weeks before the last frost, and move them outside slowly. "
        "If you remember one thing today, remember this: feed the soil, not the plant.");
    return text;
}

// One sentence per entry, the form that makeSceneTalkVideo and makeStillTalkVideo take in order to
// put a pause after each.
const QStringList& gardenTalkSentences() {
    static const QStringList sentences = {
        "Today I want to show you how a small garden can feed a whole family.",
        "The first thing you need is good soil with plenty of compost.",
        "Most people forget that water matters more than fertilizer.",
        "I learned this the hard way when my tomatoes failed three years ago.",
        "Then I started watering early in the morning before the sun was high.",
        "The plants grew stronger and the fruit tasted much sweeter.",
        "Another secret is planting beans next to corn and squash.",
        "The beans feed the soil while the corn gives them something to climb.",
        "Squash leaves shade the ground and keep the weeds away.",
        "This old method has worked for hundreds of years.",
        "You can also grow herbs in small pots near the kitchen door.",
        "Basil and mint grow quickly and smell wonderful in summer.",
        "Remember to pick the leaves often so the plants keep growing.",
        "Finally, keep notes about what worked and what did not.",
        "Every season teaches you something new about your garden.",
        "Next year you will harvest twice as much food as before.",
        "The truth is that anyone can do this with a little patience.",
        "Start small, learn from mistakes, and enjoy the fresh food.",
        "Your family will thank you at every dinner this summer.",
        "Thank you for watching, and happy gardening to all of you.",
    };
    return sentences;
}

// Unlike makeSlidesVideo, the last slide is not held and the sound has its own length. Three
// slides of 2 seconds with 10 of sound put the last picture at 4 seconds, while the tone goes on
// to 10.
QString makeConcatSlideshow(const QString& path, const QStringList& colours, double slideSeconds,
                            double soundSeconds, int width, int height, int pictureRate) {
    return encodeSlides(
        writeSlideList(path, colours, slideSeconds, false, width, height, pictureRate),
        soundSeconds, false, path);
}

// A length of zero or less leaves that stream out, which gives picture-only or sound-only files. A
// failure is reported just by the empty result, without a recorded test failure.
QString makeRecording(const QString& path, double pictureSeconds, double soundSeconds,
                      const QStringList& more) {
    // The ending picks the codecs, because WebM takes VP8 and Opus but not H.264 and AAC. The
    // match is case-sensitive, so ".WEBM" gets the H.264 and AAC pair.
    const bool webm = path.endsWith(QStringLiteral(".webm"));
    QStringList args{"-y"};
    if (pictureSeconds > 0)
        args
            << "-f"
            << "lavfi"
            << "-i"
            << QStringLiteral("testsrc2=size=320x240:rate=30:duration=%1").arg(num(pictureSeconds));
    if (soundSeconds > 0)
        args << "-f"
             << "lavfi"
             << "-i" << QStringLiteral("sine=frequency=440:duration=%1").arg(num(soundSeconds));
    if (pictureSeconds > 0)
        args << "-c:v" << (webm ? "libvpx" : "libx264") << (webm ? "-deadline" : "-preset")
             << (webm ? "realtime" : "ultrafast") << "-pix_fmt"
             << "yuv420p";
    if (soundSeconds > 0) args << "-c:a" << (webm ? "libopus" : "aac");
    args << more << path;
    return runFFmpeg(args) ? path : QString();
}

}  // namespace vantorel::testing
