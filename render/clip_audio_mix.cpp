/*
 * Turns a request's audio settings into a plan of one of three kinds, then carries that plan out
 * with FFmpeg. Planning reads nothing but the request and whether the render has sound, so it
 * touches no file; the gains it settles are handed to the media calls as they stand. The same
 * request has to go to both steps, because the voice-over path is read from it again when the plan
 * is applied.
 */
#include "render/clip_audio_mix.h"

#include "media/audio_service.h"
#include "media/ffmpeg_arguments.h"
#include "media/ffmpeg_error.h"
#include "media/ffmpeg_runner.h"
#include "media/media_logging.h"

#include "core/number_format.h"

#include <QDir>
#include <QFileInfo>

namespace vantorel::render {

AudioMixPlan planAudioMix(const ClipRenderRequest& request, bool renderHasAudio) {
    const treatments::AudioAdjustments mix =
        request.audioAdjustments.value_or(treatments::AudioAdjustments{});
    AudioMixPlan plan;
    if (request.voiceOverPath && !request.voiceOverPath->isEmpty()) {
        plan.kind = AudioMixPlan::Kind::voiceOver;
        // A render without a soundtrack has nothing to duck: the voice alone.
        plan.sourceGain = renderHasAudio ? mix.duckedSourceGain() : 0.0;
        plan.voiceOverGain = mix.effectiveVoiceOverGain();
        return plan;
    }
    // Tested after the voice-over, so a default mix still ducks the soundtrack under a recording.
    if (mix.isDefault() || !renderHasAudio) return plan;
    plan.kind = AudioMixPlan::Kind::volume;
    plan.sourceGain = mix.effectiveSourceGain();
    return plan;
}

QString audioMixScratchPath(const QString& outputPath) {
    const QFileInfo output(outputPath);
    // The prefix leaves the extension last, from which FFmpeg picks the container when no format
    // is named.
    return output.dir().filePath(QStringLiteral("temp_") + output.fileName());
}

void applyAudioMix(const AudioMixPlan& plan, const QString& scratchPath,
                   const ClipRenderRequest& request, double clipDuration,
                   const core::ProgressCallback& progress, const core::CancellationToken& token) {
    switch (plan.kind) {
        case AudioMixPlan::Kind::none:
            // Nothing is written for this kind, so the picture has to be rendered to the output
            // path itself, not to the scratch path.
            return;
        case AudioMixPlan::Kind::volume:
            if (progress) progress({{}, QStringLiteral("Applying audio mix…"), 0.0});
            media::applyAudioVolume(scratchPath, request.outputPath, plan.sourceGain, token);
            return;
        case AudioMixPlan::Kind::voiceOver:
            // Dereferencing holds because planAudioMix picks this kind just for a path that is set
            // and not empty. Planning never looked at the disk, so the file is checked here,
            // before FFmpeg starts.
            if (!QFileInfo(*request.voiceOverPath).isFile()) {
                throw media::FFmpegError::stepFailed(
                    QStringLiteral("The voice-over recording is missing: ") +
                    QFileInfo(*request.voiceOverPath).fileName());
            }
            if (progress) progress({{}, QStringLiteral("Mixing voice over audio…"), 0.0});
            qCInfo(lcFFmpeg).noquote()
                << QStringLiteral("[FFmpeg] voice-over mix: source %1, voice %2")
                       .arg(core::fixed(plan.sourceGain, 4), core::fixed(plan.voiceOverGain, 4));
            media::runFFmpeg({QStringLiteral("Mixing the voice-over"), {}},
                             media::voiceOverMixArguments(scratchPath, *request.voiceOverPath,
                                                          request.outputPath, 0.0, clipDuration,
                                                          plan.sourceGain, plan.voiceOverGain),
                             clipDuration, {}, token);
            return;
    }
}

}  // namespace vantorel::render
