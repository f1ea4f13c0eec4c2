#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <utility>

// Small media made at test time with ffmpeg's lavfi sources and espeak-ng.
// Each function returns the written path and fails the current test (via
// ADD_FAILURE) and returns an empty string when the tool fails.
namespace vantorel::testing {

struct VideoFixture {
    double seconds = 3.0;
    int width = 320;
    int height = 240;
    int fps = 25;
    bool withAudio = true;
    double toneHz = 440.0;         // sine tone of the audio track
    QString pattern = "testsrc2";  // lavfi video source
    bool fastStart = false;        // index at the front ("+faststart")
    // "veryfast" writes B-frames: packets out of presentation order.
    QString preset = "ultrafast";
    QStringList outputArguments = {};  // more of ffmpeg's, before the output path
};

// An H.264/AAC MP4 from testsrc2 and a sine tone.
QString makeVideo(const QString& path, const VideoFixture& spec = {});

// A video with two sound tracks, as a film with a music bed or a second
// language has them: the first a loud 440 Hz tone (the talk, level about
// 0.35), the second a faint 1 kHz one (about 0.014) flagged to play by
// default. H.264 at `fps`, AAC; the container follows the suffix.
QString makeTwoSoundTrackVideo(const QString& path, double seconds = 4.0, int fps = 30);

// How many sound tracks a file holds; -1 when it cannot be read.
int soundTrackCount(const QString& path);

// The root-mean-square level (0 to 1) of a file's first sound track mixed to
// mono; -1 when it cannot be read.
double soundLevel(const QString& path);

// A video of distinct solid-colour scenes, each `sceneSeconds` long.
QString makeSceneVideo(const QString& path, const QStringList& colors, double sceneSeconds,
                       int width = 320, int height = 240, int fps = 25);

// Slides over a talk as a slide tool writes them: still pictures of
// `colours` joined by ffmpeg's concat of PNGs, each shown `slideSeconds`,
// timed frame by frame (-vsync vfr: one frame where each slide starts and a
// last short one at the end), over a tone as long. H.264/AAC MP4.
QString makeSlidesVideo(const QString& path, const QStringList& colours, double slideSeconds,
                        int width = 320, int height = 240);

// A video whose sound track is shorter than its picture: a sine tone of
// `soundSeconds` starting `soundStart` seconds in, over `pictureSeconds` of
// testsrc2 (a screen recording or a joined file). The container follows the
// suffix: an .mkv names no stream lengths, an .mp4 does.
QString makeVideoWithShortSound(const QString& path, double pictureSeconds, double soundSeconds,
                                double soundStart = 0.0);

// Speech spoken by espeak-ng, as a WAV (espeak's own 22.05 kHz mono).
QString makeSpeech(const QString& path, const QString& text, int wordsPerMinute = 150);

// A talk-like MP4: espeak-ng speech over testsrc2 (or `pattern`).
QString makeTalkVideo(const QString& path, const QString& text, int width = 320, int height = 240);

// About 45 s of plain spoken advice on gardening, in sentences, for drives of
// the whole application.
const QString& gardenTalkText();
// The garden talk as twenty short sentences, for talks with pauses between
// sentences (makeSceneTalkVideo, makeStillTalkVideo); tests that need a
// shorter talk take its first sentences.
const QStringList& gardenTalkSentences();

// A talk of several spoken sentences separated by `pauseSeconds` of silence,
// over a picture that changes scene every `sceneSeconds` (testsrc2,
// smptebars, mandelbrot, testsrc in turn). H.264/AAC MP4.
QString makeSceneTalkVideo(const QString& path, const QStringList& sentences,
                           double pauseSeconds = 1.6, double sceneSeconds = 30.0, int width = 320,
                           int height = 240);
// A talk of spoken sentences (as makeSceneTalkVideo) over one still picture,
// e.g. drawnFace(): a talking head, or with the plain wall a faceless
// narration. H.264/AAC MP4 at 10 fps, the picture's own size.
QString makeStillTalkVideo(const QString& path, const QImage& picture, const QStringList& sentences,
                           double pauseSeconds = 1.6);
// Speech spoken by espeak-ng as a 16 kHz mono 16-bit WAV (the speech master
// format), with `leadSeconds` of silence before and `tailSeconds` after.
QString makeSpeechMaster(const QString& path, const QString& text, double leadSeconds = 0.0,
                         double tailSeconds = 0.0, int wordsPerMinute = 150);

// A WAV of digital silence (or a sine tone when `toneHz` > 0) at the given
// rate and channel count, 16-bit.
QString makeToneWav(const QString& path, double seconds, int sampleRate = 16000, int channels = 1,
                    double toneHz = 0.0, double amplitude = 0.5);

// Joins WAV files end to end into one 16 kHz mono 16-bit WAV.
QString concatWavs(const QString& path, const QStringList& parts);

// Runs a tool other than ffmpeg with arguments; true on exit code 0.
bool runTool(const QString& program, const QStringList& arguments, QString* errorText = nullptr);

// Runs ffmpeg through the media engine's runner; true on exit code 0.
bool runFFmpeg(const QStringList& arguments, QString* errorText = nullptr);

// Duration of a media file in seconds read with the media probe; -1 on failure.
double probeDuration(const QString& path);

// A phone video's way of standing upright: a copy of `source` whose picture is
// stored as it is and tagged to be shown turned by `degrees` (90, 180, 270).
QString rotatedCopy(const QString& source, const QString& path, int degrees = 90);
// A silent H.264 MP4 whose picture is four solid quarters, red top left,
// green top right, blue bottom left and white bottom right: which way up a
// picture is shown reads off its corners.
QString makeQuadrantVideo(const QString& path, int width = 320, int height = 180,
                          double seconds = 3.0);
// The colour of those four a pixel is nearest to: "red", "green", "blue",
// "white", or "other" for none of them.
QString quadrantColourName(const QColor& colour);
// A copy of a turned video with the turn baked into its picture (re-encoded,
// nearly lossless, no rotation left).
QString bakedCopy(const QString& turned, const QString& path);

// A copy of the first `fraction` of a file's bytes (a damaged, cut-off file).
QString truncatedCopy(const QString& source, const QString& path, double fraction);

// A file of `bytes` pseudo-random bytes that no tool can read as media.
QString makeGarbageFile(const QString& path, int bytes = 4096);

// A real PNG whose header claims `side` x `side` pixels (an 8 x 8 picture
// inside): what a picture of that size is to a header reader and to ffmpeg,
// which refuses it, without its gigabytes.
QString makeOversizedPng(const QString& path, quint32 side);

// Stored picture size of a file's video stream read with the media probe; {0, 0} on failure.
std::pair<int, int> probeVideoSize(const QString& path);

// One decoded frame at `seconds` as an image; null on failure.
QImage grabFrame(const QString& path, double seconds);

// The checksums of a file's decoded pictures, in order (ffmpeg's framemd5);
// empty on failure. Two files with equal lists show the very same frames.
QStringList frameChecksums(const QString& path);

// A 640×480 cartoon face (oval, brows, eyes, nose, mouth) on a green wall that
// the frontal-face cascade finds; with withFace false, the same wall alone.
QImage drawnFace(bool withFace = true);

// Slides of solid `colours` joined as ffmpeg's concat of one picture each
// makes a lecture: every slide but the last lasts `slideSeconds`, the last is
// one short frame at the picture's end, under `soundSeconds` of tone (longer
// than the picture: the last slide stays on screen to the end of the talk).
// H.264 at a variable rate and AAC in an MP4. With `pictureRate` the
// pictures' times are on that rate's grid (a 60-fps slide tool: the last
// slide one 0.017-s frame), else on the picture reader's own (0.04 s).
QString makeConcatSlideshow(const QString& path, const QStringList& colours, double slideSeconds,
                            double soundSeconds, int width = 320, int height = 180,
                            int pictureRate = 0);

// `pictureSeconds` of testsrc2 at 320x240 over `soundSeconds` of tone (no
// picture or no sound when 0), in the container the suffix names (WebM: VP8
// and Opus; MP4 and Matroska: H.264 and AAC); `more` are ffmpeg's output
// arguments before the path ("-live 1": as a browser's recorder writes it,
// with no index and no length stated in the file or its streams). Empty when
// ffmpeg fails.
QString makeRecording(const QString& path, double pictureSeconds, double soundSeconds,
                      const QStringList& more = {});

}  // namespace vantorel::testing
