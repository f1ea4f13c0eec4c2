#include "editor/clip_editor_view_model.h"

#include "core/background_work.h"
#include "core/database_service.h"
#include "media/editing_media_service.h"
#include "treatments/reframing_service.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace vantorel::editor {

// ---- playback media ----------------------------------------------------------------------

QString ClipEditorViewModel::playbackMediaPath() const {
    const QString source = project_.playbackSourcePath();
    if (mediaPreference_ != PlaybackMediaPreference::original &&
        media::EditingMediaService::isProxyUsable(project_, source))
        return project_.editingMediaURL.value_or(
            media::EditingMediaService::proxyPath(project_.id));
    return source;
}

void ClipEditorViewModel::setupPlayerSource() {
    const QString path = playbackMediaPath();
    const QString type = path == project_.playbackSourcePath() ? QStringLiteral("original")
                                                               : QStringLiteral("proxy");
    if (type != mediaType_) {
        mediaType_ = type;
        if (type == QStringLiteral("proxy"))
            qInfo().noquote() << "[Playback] Force-using existing proxy:" << path;
        else
            qInfo().noquote() << "[Playback] Using original source media for playback.";
    }
    if (!services_.player) return;
    if (splicedPreviewActive_) {
        // The cut preview is made again from the new media.
        splicedPreviewActive_ = false;
        activeSpliceKey_.clear();
        scheduleSplicedPreviewRebuild();
    }
    services_.player->setSource(path);
    seekPlayer(currentTime_ > 0.0 ? currentTime_ : startTime_);
    applyAudioToPlayer();
}

void ClipEditorViewModel::setPlaybackMediaPreference(PlaybackMediaPreference preference) {
    if (preference == mediaPreference_) return;
    mediaPreference_ = preference;
    setupPlayerSource();
    emit playbackChanged();
}

void ClipEditorViewModel::handlePlaybackFailure(const QString& message) {
    qWarning().noquote() << "[ClipEditor] Playback failed:" << message;
    if (splicedPreviewActive_) {
        // The rendered cut preview failed, not the media: play the media.
        failedSpliceKey_ = activeSpliceKey_;
        splicedPreviewFailed_ = true;
        splicedPreviewActive_ = false;
        activeSpliceKey_.clear();
        setupPlayerSource();
        emit splicedPreviewChanged();
        emit playbackChanged();
        return;
    }
    if (mediaType_ != QStringLiteral("proxy")) return;
    media::EditingMediaService::deleteProxy(project_.id);
    project_.editingMediaStatus = QStringLiteral("failed");
    project_.editingMediaError = QStringLiteral("Playback decoding failed: %1").arg(message);
    if (services_.store) {
        try {
            // Only the editing-media columns: the rest of the row may have
            // changed since the editor opened.
            services_.store->updateProjectEditingMedia(project_);
        } catch (const std::exception& error) {
            qWarning().noquote() << "[ClipEditor] Could not mark the proxy failed:" << error.what();
        }
    }
    mediaPreference_ = PlaybackMediaPreference::original;
    setupPlayerSource();
    // A new proxy is made in the background; this editor stays on the source.
    proxyGenerationStarted_ = false;
    startProxyGeneration();
    emit playbackChanged();
}

// ---- automatic grade -------------------------------------------------------------------------

void ClipEditorViewModel::autoGrade(treatments::AutoGradeService::Scope scope) {
    if (isAutoGrading_) return;
    isAutoGrading_ = true;
    autoGradeError_.reset();
    emit analysisChanged();
    const QString path = playbackMediaPath();
    const auto current = colorAdjustments_;
    const double from = startTime_;
    const double to = endTime_;
    const core::CancellationToken token = backgroundWork_;
    using Outcome = std::pair<std::optional<treatments::VideoAdjustments>, QString>;
    core::runInBackground(
        this,
        [=]() -> Outcome {
            try {
                return {
                    treatments::AutoGradeService::autoGrade(path, scope, current, from, to, token),
                    {}};
            } catch (const treatments::AutoGradeService::AutoGradeError& error) {
                return {std::nullopt,
                        error.kind() == treatments::AutoGradeService::GradeError::invalidRange
                            ? QStringLiteral("Clip range is too short to analyze.")
                            : QStringLiteral("Couldn’t sample frames from this clip.")};
            } catch (const std::exception& error) {
                return {std::nullopt, QString::fromUtf8(error.what())};
            }
        },
        [this, token](const Outcome& outcome) {
            const auto& [graded, error] = outcome;
            if (token.isCancelled()) return;
            isAutoGrading_ = false;
            if (graded)
                setColorAdjustments(*graded);
            else
                autoGradeError_ = error;
            emit analysisChanged();
        });
}

}  // namespace vantorel::editor
