#include "treatments/auto_grade_service.h"

#include "core/number_format.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_failure.h"
#include "media/ffmpeg_runner.h"
#include "media/held_picture.h"
#include "media/media_probes.h"
#include "treatments/treatments_logging.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace vantorel::treatments::AutoGradeService {

namespace {

constexpr int kSampleBox = 320;
constexpr int kMeasureWidth = 160;

QString errorText(GradeError kind) {
    switch (kind) {
        case GradeError::noFrames:
            return QStringLiteral("Couldn’t sample frames from this clip.");
        case GradeError::invalidRange:
            return QStringLiteral("Clip range is too short to analyze.");
    }
    return {};
}

double roundTenth(double v) {
    return std::round(v * 10.0) / 10.0;  // halves away from zero
}

double clampRound(double v, double lo, double hi) {
    return roundTenth(std::clamp(v, lo, hi));
}

// The frame size inside the sampling box, even sides, keeping the aspect.
std::pair<int, int> sampleSize(const media::VideoSize& source) {
    const double w = std::max(source.width, 1);
    const double h = std::max(source.height, 1);
    const double scale = std::min(1.0, kSampleBox / std::max(w, h));
    const auto even = [](double v) { return std::max(2, int(std::floor(v / 2.0)) * 2); };
    return {even(w * scale), even(h * scale)};
}

}  // namespace

AutoGradeError::AutoGradeError(GradeError kind) : TreatmentsError(errorText(kind)), kind_(kind) {}

std::vector<double> frameTimes(double startTime, double endTime) {
    const double d = endTime - startTime;
    if (!(d > 0.05)) throw AutoGradeError(GradeError::invalidRange);
    const int n = std::clamp(int(std::floor(d * 0.5)) + 1, 3, 7);
    std::vector<double> times;
    times.reserve(n);
    for (int i = 0; i < n; ++i) times.push_back(startTime + d * (0.08 + 0.84 * i / (n - 1)));
    return times;
}

QStringList sampleFramesArguments(const QString& videoPath, const media::MediaInfo& info,
                                  const std::vector<double>& times) {
    const auto [w, h] = sampleSize(info.displaySize());
    // One run: each time is its own input, seeked to the picture on show
    // there as every export reads a source (an exact seek inside a slide
    // would begin with the next slide); one frame of each, cut in the graph
    // so a held picture gives no more, scaled to the same size, joined and
    // written as raw RGB.
    QStringList args{"-hide_banner", "-nostdin", "-v", "error"};
    QString graph;
    QString joined;
    for (size_t i = 0; i < times.size(); ++i) {
        const double at = std::max(0.0, times[i]);
        args << media::heldPictureSeek(at) << "-i" << videoPath;
        // Held up to a second past the time: a picture that ended before its
        // sound shows its last frame there, a time past the source none.
        const media::HeldPicture held = media::planHeldPicture(info, at + 1.0, 0.0);
        graph += QStringLiteral("[%1:v]%2,scale=%3:%4,setsar=1,format=rgb24[f%1];")
                     .arg(i)
                     .arg(media::heldFramesFilters(held, 1))
                     .arg(w)
                     .arg(h);
        joined += QStringLiteral("[f%1]").arg(i);
    }
    graph += joined + QStringLiteral("concat=n=%1:v=1:a=0[out]").arg(times.size());
    args << "-filter_complex" << graph << "-map"
         << "[out]"
         << "-fps_mode"
         << "passthrough"
         << "-f"
         << "rawvideo"
         << "-pix_fmt"
         << "rgb24"
         << "-";
    return args;
}

std::vector<QImage> sampleFrames(const QString& videoPath, const std::vector<double>& times,
                                 const core::CancellationToken& token) {
    if (times.empty()) return {};
    const media::MediaInfo info = media::probeMedia(videoPath, token);
    if (!info.hasVideo) return {};
    const auto [w, h] = sampleSize(info.displaySize());
    const QStringList args = sampleFramesArguments(videoPath, info, times);

    QByteArray raw;
    media::ToolRun run;
    run.purpose = {QStringLiteral("Sampling the clip's frames"), {}};
    run.arguments = args;
    run.onStdout = [&raw](const QByteArray& chunk) { raw += chunk; };
    run.stallTimeoutMs = 60000;
    const core::ProcessResult result = media::runTool(media::MediaTool::ffmpeg, run, token);
    if (result.exitCode != 0 && raw.isEmpty()) {
        const QString log = QString::fromUtf8(result.standardError).trimmed();
        qCWarning(lcAutoGrade).noquote() << "[AutoGrade] ffmpeg:" << log;
        throw media::FFmpegError::toolFailed(
            media::FFmpegFailure::sentence(log, run.purpose.activity,
                                           media::FFmpegFailure::ffmpegFiles(args)),
            log);
    }
    const qsizetype frameBytes = qsizetype(w) * h * 3;
    std::vector<QImage> frames;
    for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        QImage frame(reinterpret_cast<const uchar*>(raw.constData() + at), w, h, w * 3,
                     QImage::Format_RGB888);
        frames.push_back(frame.copy());
    }
    return frames;
}

double percentile(const std::array<int, 256>& histogram, int count, double q) {
    const long long target = static_cast<long long>(std::floor(q * count));
    long long running = 0;
    for (int bin = 0; bin < 256; ++bin) {
        running += histogram[bin];
        if (running >= target) return bin / 255.0;
    }
    return 1.0;
}

std::optional<FrameStatistics> measureFrame(const QImage& frame) {
    if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0) return std::nullopt;
    const int w = std::min(frame.width(), kMeasureWidth);
    const int h = std::max(int(std::floor(double(frame.height()) * w / frame.width())), 1);
    const QImage bitmap = frame.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_RGB888);
    if (bitmap.isNull()) return std::nullopt;

    std::array<int, 256> histogram{};
    double sumLuma = 0, sumR = 0, sumG = 0, sumB = 0, sumChroma = 0;
    int high = 0, low = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* line = bitmap.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const double r = line[3 * x] / 255.0;
            const double g = line[3 * x + 1] / 255.0;
            const double b = line[3 * x + 2] / 255.0;
            const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            ++histogram[std::min(int(std::floor(luma * 255.0)), 255)];
            if (luma > 0.95) ++high;
            if (luma < 0.05) ++low;
            sumLuma += luma;
            sumR += r;
            sumG += g;
            sumB += b;
            sumChroma += std::max({r, g, b}) - std::min({r, g, b});
        }
    }
    const int n = w * h;
    FrameStatistics s;
    s.meanLuma = sumLuma / n;
    s.p10 = percentile(histogram, n, 0.10);
    s.p50 = percentile(histogram, n, 0.50);
    s.p90 = percentile(histogram, n, 0.90);
    s.highlightClip = double(high) / n;
    s.shadowClip = double(low) / n;
    s.chroma = sumChroma / n;
    const double mr = sumR / n, mg = sumG / n, mb = sumB / n;
    s.warmCast = mr - mb;
    s.magentaCast = (mr + mb) / 2 - mg;
    return s;
}

VideoAdjustments gradeFromStatistics(const FrameStatistics& s) {
    VideoAdjustments a;
    a.exposure = clampRound(160 * (0.45 - s.meanLuma), -45, 45);
    const double spread = s.p90 - s.p10;
    if (spread < 0.42) {
        a.contrast = clampRound(90 * (0.42 - spread), -35, 35);
    } else if (spread <= 0.82) {
        a.contrast = 6;
    } else {
        a.contrast = clampRound(-70 * (spread - 0.82), -35, 35);
    }
    a.brightness = clampRound(35 * (0.42 - s.p50), -18, 18);
    a.highlights = clampRound(-420 * s.highlightClip, -55, 10);
    a.blackPoint = clampRound(220 * (0.04 - s.p10), -25, 28);
    const double k = s.p10 < 0.03 ? 0 : 4;
    a.shadows = clampRound(280 * s.shadowClip - k, -10, 40);
    a.saturation = clampRound(110 * (0.28 - s.chroma), -28, 22);

    double u = std::clamp(-95 * s.warmCast, -40.0, 40.0);
    if (std::abs(s.warmCast) < 0.02 && std::abs(s.magentaCast) < 0.015) u += 4;
    const double t = std::clamp(-110 * s.magentaCast, -30.0, 30.0);
    a.midtonesWarmth = roundTenth(u);
    a.midtonesTint = roundTenth(t);
    a.highlightsWarmth = clampRound(0.35 * u, -20, 20);
    a.highlightsTint = clampRound(0.25 * t, -15, 15);
    a.shadowsWarmth = clampRound(0.45 * u - 3, -25, 20);
    a.shadowsTint = clampRound(0.3 * t, -15, 15);
    a.mix = 1;
    return a;
}

VideoAdjustments mergeByScope(const VideoAdjustments& graded, const VideoAdjustments& current,
                              Scope scope) {
    switch (scope) {
        case Scope::all:
            return graded;
        case Scope::light: {
            VideoAdjustments out = current;
            out.exposure = graded.exposure;
            out.contrast = graded.contrast;
            out.brightness = graded.brightness;
            out.highlights = graded.highlights;
            out.blackPoint = graded.blackPoint;
            out.shadows = graded.shadows;
            return out;
        }
        case Scope::color: {
            VideoAdjustments out = graded;
            out.exposure = current.exposure;
            out.contrast = current.contrast;
            out.brightness = current.brightness;
            out.highlights = current.highlights;
            out.blackPoint = current.blackPoint;
            out.shadows = current.shadows;
            return out;
        }
    }
    return graded;
}

VideoAdjustments autoGrade(const QString& videoPath, Scope scope, const VideoAdjustments& current,
                           double startTime, double endTime, const core::CancellationToken& token) {
    const std::vector<double> times = frameTimes(startTime, endTime);
    std::vector<QImage> frames;
    try {
        frames = sampleFrames(videoPath, times, token);
    } catch (const media::FFmpegError& error) {
        // An unreadable video yields no frames: the grade's own message says so.
        qCWarning(lcAutoGrade).noquote() << "[AutoGrade] Sampling failed: " + error.userMessage();
    }
    FrameStatistics sum;
    int measured = 0;
    for (const QImage& frame : frames) {
        const auto s = measureFrame(frame);
        if (!s) continue;  // skipped, never averaged in as a black frame
        sum.meanLuma += s->meanLuma;
        sum.p10 += s->p10;
        sum.p50 += s->p50;
        sum.p90 += s->p90;
        sum.highlightClip += s->highlightClip;
        sum.shadowClip += s->shadowClip;
        sum.chroma += s->chroma;
        sum.warmCast += s->warmCast;
        sum.magentaCast += s->magentaCast;
        ++measured;
    }
    if (measured == 0) throw AutoGradeError(GradeError::noFrames);
    for (double* v : {&sum.meanLuma, &sum.p10, &sum.p50, &sum.p90, &sum.highlightClip,
                      &sum.shadowClip, &sum.chroma, &sum.warmCast, &sum.magentaCast})
        *v /= measured;
    return mergeByScope(gradeFromStatistics(sum), current, scope);
}

}  // namespace vantorel::treatments::AutoGradeService
