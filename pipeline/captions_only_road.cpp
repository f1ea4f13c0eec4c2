#include "pipeline/analysis_run.h"

#include "captions/ass_caption_timing.h"
#include "captions/sidecar_caption_lines.h"
#include "captions/subtitle_text.h"
#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "core/notification_center.h"
#include "pipeline/pipeline_logging.h"
#include "transcription/core_audio_extraction_service.h"
#include "transcription/core_transcription_service.h"
#include "transcription/project_transcription_preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace vantorel::pipeline {

namespace {

// Remembers which source each exported SRT belongs to, so a file of the same
// name made from another video is never replaced.
QString ownerKey(const QString& fileName) {
    return QStringLiteral("captionsOnlyExportSources/") +
           QString::fromLatin1(fileName.toUtf8().toHex());
}

}  // namespace

captions::CaptionLines captionCues(const core::TranscriptSegments& transcript, double duration) {
    // Source time, repaired and snapped to a 30-fps grid, then grouped by the
    // subtitle rules: two rows of 42 characters, 6.5 s a caption.
    const auto words = captions::CoreASSGenerator::quantizeWordTimings(
        captions::CoreASSGenerator::rebaseAndQuantize(transcript, 0.0, std::max(duration, 0.1)),
        30.0);
    return captions::SidecarCaptionLines::sidecarCaptionLines(words, 42, 2, 6.5);
}

double lastWordEnd(const core::TranscriptSegments& transcript) {
    double end = 0.0;
    for (const auto& s : transcript) {
        end = std::max(end, s.endTime);
        for (const auto& w : s.wordTimings) end = std::max(end, w.end);
    }
    return end;
}

QString AnalysisRun::writeCaptionsFile(const QString& srt, const QString& sourcePath) {
    const QString folder =
        services_.exportsFolder.isEmpty() ? core::AppPaths::exportsDir() : services_.exportsFolder;
    if (!QDir().mkpath(folder))
        throw core::Error(
            QStringLiteral("The exports folder could not be created: %1").arg(folder));
    const QString base = QFileInfo(sourcePath).completeBaseName();
    const QString source = QFileInfo(sourcePath).absoluteFilePath();
    QSettings settings;
    QString name;
    for (int n = 1;; ++n) {
        name =
            n == 1 ? base + QStringLiteral(".srt") : QStringLiteral("%1 (%2).srt").arg(base).arg(n);
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo::exists(path)) break;
        if (settings.value(ownerKey(name)).toString() == source) break;  // this source's own file
    }
    const QString path = QDir(folder).filePath(name);
    if (!core::AtomicFile::write(path, srt.toUtf8()))
        throw core::Error(QStringLiteral("The caption file could not be written: %1").arg(path));
    settings.setValue(ownerKey(name), source);
    return path;
}

// The captions-only road: the source's speech to an SRT file, no clips.
void AnalysisRun::captionsOnlyRoad(const Source& source) {
    auto& overall = observer();
    stages_.startPhase(RunPhase::extractingAudio, QStringLiteral("Extracting audio…"), 0.0);
    overall.overallProgress(0.05);
    const auto master = stages_.run(QStringLiteral("Audio master"), [&] {
        return transcription::CoreAudioExtractionService::extractMasterAudio(
            source.path,
            [this, &overall](const core::Progress& p) {
                const double f = p.fraction;
                stages_.report(RunPhase::extractingAudio,
                               percentText(QStringLiteral("Extracting audio… "), f), f);
                overall.overallProgress(0.05 + 0.2 * f);
            },
            token_);
    });
    struct RemoveMaster {
        QString path;
        ~RemoveMaster() { QFile::remove(path); }
    } removeMaster{master.audioPath};

    stages_.startPhase(RunPhase::transcribing, QStringLiteral("Transcribing…"), 0.0);
    overall.overallProgress(0.3);
    // The status line shows the transcriber's own line ("Downloading
    // models...") or the percentage, and then the latest partial transcript,
    // which arrives right after the fraction it belongs to.
    double transcribed = 0.0;
    const auto job = stages_.run(QStringLiteral("Transcription"), [&] {
        return transcription().transcribeJob(
            master.audioPath, options_.language,
            [this, &overall, &transcribed](const core::Progress& p) {
                const double f = p.fraction;
                transcribed = f;
                stages_.report(RunPhase::transcribing,
                               p.message.isEmpty()
                                   ? percentText(QStringLiteral("Transcribing… "), f)
                                   : p.message,
                               f);
                overall.overallProgress(0.3 + 0.45 * f);
            },
            token_,
            [this, &overall, &transcribed](const QString& text) {
                stages_.report(RunPhase::transcribing, text, transcribed);
                overall.liveTranscript(text);
            });
    });
    transcription::ProjectTranscriptionPreferences::save(job, source.project.id);
    overall.transcript(job.segments);
    overall.overallProgress(0.8);

    enterCompletion();
    stages_.startPhase(RunPhase::formattingCaptions, QStringLiteral("Formatting captions…"), 0.1);
    overall.overallProgress(0.85);
    const QString path = stages_.run(QStringLiteral("Captions file"), [&] {
        const auto cues = captionCues(
            job.segments, std::max({source.project.duration, master.metadata.durationSeconds,
                                    lastWordEnd(job.segments)}));
        // A source without speech gets a file with no cues: the run did what
        // it was asked, and the user sees what was found.
        if (cues.empty())
            qCInfo(lcPipeline).noquote() << "[CaptionsOnly] No speech found; the file has no cues";
        const QString srt = captions::SubtitleText::srtText(cues);
        stages_.report(RunPhase::formattingCaptions, QStringLiteral("Writing .srt file…"), 0.7);
        overall.overallProgress(0.92);
        return writeCaptionsFile(srt, source.path);
    });
    qCInfo(lcPipeline).noquote() << "[CaptionsOnly] Wrote" << path;
    // Completed first: whoever hears the notice finds the run done, with its file.
    overall.completed(QStringLiteral("Done"), path);
    core::NotificationCenter::shared().post(core::Notice::captionsOnlyExportCompleted,
                                            {{QStringLiteral("path"), path}});
}

}  // namespace vantorel::pipeline
