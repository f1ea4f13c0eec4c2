#include "montage/montage_composer.h"

#include "analysis/audio_event_scanner.h"
#include "brandkit/brand_kit.h"
#include "core/app_paths.h"
#include "montage/beat_grid.h"
#include "montage/montage_logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cmath>

namespace vantorel::montage::MontageComposer {

namespace {
double roundHalfAway(double x) {
    return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

Transition brandTransition(brandkit::BrandAutoTransition t) {
    using B = brandkit::BrandAutoTransition;
    switch (t) {
        case B::fade:
            return Transition::fadeBlack;
        case B::zoom:
            return Transition::zoom;
        case B::flash:
            return Transition::fadeWhite;
        case B::dissolve:
        case B::wipe:
        case B::slide:
            return Transition::crossFade;
    }
    return Transition::crossFade;
}

std::optional<bool> classifyWithScanner(const QString& path) {
    try {
        const auto result = analysis::AudioEventScanner::scanASMRPipeline(
            path, analysis::asmrTargetSoundIdentifiers());
        if (result.backdrop.windowCount < 1) return std::nullopt;
        return result.backdrop.speechFraction < result.backdrop.musicFraction;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
}  // namespace

std::vector<MontageSegment> makeSegments(const std::vector<ScoredBeat>& beats,
                                         SegmentTransitionStyle style) {
    std::vector<MontageSegment> segments;
    const size_t n = beats.size();
    for (size_t i = 0; i < n; ++i) {
        const ScoredBeat& b = beats[i];
        MontageSegment s;
        s.id = QUuid::createUuid();
        s.sourceStart = b.sourceStart;
        s.sourceEnd = b.sourceEnd;
        s.activityLabel = b.activityLabel;
        s.viralityScore = b.viralityScore;
        switch (style) {
            case SegmentTransitionStyle::allHardCuts:
                s.transitionIn = s.transitionOut = Transition::hardCut;
                break;
            case SegmentTransitionStyle::fadeBookends:
                s.transitionIn = i == 0 ? Transition::fadeBlack : Transition::crossFade;
                s.transitionOut = i + 1 == n ? Transition::fadeBlack : Transition::crossFade;
                break;
            case SegmentTransitionStyle::byMotion:
                s.transitionIn = s.transitionOut =
                    b.motionScore <= 0.5 ? Transition::crossFade : Transition::hardCut;
                break;
        }
        segments.push_back(s);
    }
    return segments;
}

std::vector<MontageSegment> applyBrandAutoTransitions(std::vector<MontageSegment> segments,
                                                      const brandkit::BrandKit& kit) {
    if (!kit.autoTransitionEnabled || segments.empty()) return segments;
    const Transition t = brandTransition(kit.autoTransition);
    for (size_t i = 0; i < segments.size(); ++i) {
        segments[i].transitionIn = i == 0 ? Transition::fadeBlack : t;
        segments[i].transitionOut = i + 1 == segments.size() ? Transition::fadeBlack : t;
    }
    return segments;
}

std::vector<double> rmsTransients(const std::vector<float>& samples, int sampleRate) {
    const size_t window = size_t(sampleRate * 0.1), hop = size_t(sampleRate * 0.05);
    std::vector<double> out;
    if (window == 0 || hop == 0 || window >= samples.size()) return out;
    double previous = 0.0;
    for (size_t start = 0; start + window < samples.size(); start += hop) {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i) sum += double(samples[i]) * samples[i];
        const double rms = std::sqrt(sum / double(window));
        const double time = double(start) / sampleRate;
        if (rms - previous > 0.04 && (out.empty() || time - out.back() >= 0.2)) out.push_back(time);
        previous = rms;
    }
    return out;
}

std::vector<ScoredBeat> snapDurationsToPulse(std::vector<ScoredBeat> beats,
                                             const std::vector<double>& transients) {
    if (transients.empty()) return beats;
    double pulse = 0.5;
    if (transients.size() > 1)
        pulse = (transients.back() - transients.front()) / double(transients.size() - 1);
    if (pulse <= 0.2) return beats;
    for (auto& b : beats) {
        const double d = b.duration();
        const double q = std::max(pulse, pulse * roundHalfAway(d / pulse));
        b.sourceEnd = std::min(b.sourceEnd + pulse / 2.0, b.sourceStart + std::min(1.5 * d, q));
    }
    return beats;
}

QString copySongToTemp(const QString& songPath) {
    QString extension = QFileInfo(songPath).suffix();
    if (extension.isEmpty()) extension = QStringLiteral("m4a");
    const QString destination =
        core::AppPaths::scratchPath(QStringLiteral("vantorel_beat_song_") +
                                    QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                    QLatin1Char('.') + extension);
    QFile source(songPath);
    if (source.copy(destination)) return destination;
    qCWarning(lcMontage).noquote()
        << "[MontageComposer] Song copy failed (" + source.errorString() + "); using original path";
    return songPath;
}

MontageComposeOutcome compose(MontageComposeOutcome outcome, const std::optional<QString>& songPath,
                              const std::function<std::optional<bool>(const QString&)>& classify,
                              const core::CancellationToken& token) {
    if (!songPath || songPath->isEmpty()) return outcome;
    outcome.plan.songFilePath = copySongToTemp(*songPath);
    MontageBeatGrid grid = detectBeatGrid(loadAudioSamples(*songPath, token), kBeatSampleRate);
    grid.isLikelyMusic = classify ? classify(*songPath) : classifyWithScanner(*songPath);
    outcome.plan.beatGrid = grid;
    return outcome;
}

}  // namespace vantorel::montage::MontageComposer
