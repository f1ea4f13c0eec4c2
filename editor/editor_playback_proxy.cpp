#include "editor/editor_playback_model.h"

#include "core/background_work.h"
#include "core/database_service.h"
#include "core/logging.h"
#include "editor/clip_editor_view_model.h"
#include "editor/editor_logging.h"
#include "media/editing_media_service.h"

#include <QFileInfo>

// The media the player is given. The editing proxy is a small copy of the
// source that the editor plays instead, made in the background the first
// time a clip of the project is opened. The media engine keeps one per
// project in its proxies folder, tied to the source's size and modification
// time; the editor swaps to it when it is announced ready and falls back to
// the source when it fails.

namespace vantorel::editor {

std::optional<EditorPlaybackModel::PlaybackMedia> EditorPlaybackModel::choosePlaybackMedia() const {
    const core::Project& project = draft_.project();
    // A refused video is not played or read, nor its proxy: checked again
    // each time, as the analyses that keep their results read this too.
    const std::optional<QString> source = draft_.readableVideo();
    if (!source) return std::nullopt;
    if (mediaPreference_ != PlaybackMediaPreference::original &&
        media::EditingMediaService::isProxyUsable(project, *source))
        return PlaybackMedia{
            project.editingMediaURL.value_or(media::EditingMediaService::proxyPath(project.id)),
            true};
    return PlaybackMedia{*source, false};
}

std::optional<QString> EditorPlaybackModel::playbackMediaPath() const {
    if (const std::optional<PlaybackMedia> media = choosePlaybackMedia()) return media->path;
    return std::nullopt;
}

void EditorPlaybackModel::setupPlayerSource() {
    const std::optional<PlaybackMedia> media = choosePlaybackMedia();
    if (!media) return;
    const QString& path = media->path;
    const QString type = media->isProxy ? QStringLiteral("proxy") : QStringLiteral("original");
    if (type != mediaType_) {
        mediaType_ = type;
        if (type == QStringLiteral("proxy"))
            qCInfo(lcEditor).noquote() << "[Playback] Force-using existing proxy:" << path;
        else
            qCInfo(lcEditor).noquote() << "[Playback] Using original source media for playback.";
    }
    const auto& player = draft_.services().player;
    if (!player) return;
    qCInfo(lcEditor).noquote() << "[Player] Setting up player with:" << QFileInfo(path).fileName();
    if (splicedPreviewActive_) {
        // The cut preview is made again from the new media.
        splicedPreviewActive_ = false;
        activeSpliceKey_.clear();
        scheduleSplicedPreviewRebuild();
    }
    player->setSource(path);
    seekPlayer(currentTime_ > 0.0 ? currentTime_ : draft_.startTime());
    draft_.applyAudioToPlayer();
}

void EditorPlaybackModel::setPlaybackMediaPreference(PlaybackMediaPreference preference) {
    if (preference == mediaPreference_) return;
    mediaPreference_ = preference;
    setupPlayerSource();
    emit playbackChanged();
}

void EditorPlaybackModel::handlePlaybackFailure(const QString& message) {
    qCWarning(lcEditor).noquote() << "[ClipEditor] Playback failed:" << message;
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
    if (mediaType_ != QStringLiteral("proxy")) {
        qCWarning(lcEditor).noquote()
            << "[Player] Playback failed on original media. Cannot fallback further.";
        return;
    }
    qCWarning(lcEditor).noquote() << "[Player] Proxy failed to decode. Deleting corrupt proxy and "
                                     "falling back to original media.";
    // The row records the failure; the editor's own project stays as it was
    // (the source plays from here on, and the next preparation finds the
    // proxy file gone).
    core::Project project = draft_.project();
    media::EditingMediaService::deleteProxy(project.id);
    project.editingMediaStatus = QStringLiteral("failed");
    project.editingMediaError = QStringLiteral("Playback decoding failed: %1").arg(message);
    project.editingMediaType.reset();
    project.editingMediaURL.reset();
    if (draft_.services().store) {
        try {
            // Only the editing-media columns: the rest of the row may have
            // changed since the editor opened.
            draft_.services().store->updateProjectEditingMedia(project);
        } catch (const std::exception& error) {
            qCWarning(lcEditor).noquote()
                << "[ClipEditor] Could not mark the proxy failed:" << error.what();
        }
    }
    mediaPreference_ = PlaybackMediaPreference::original;
    setupPlayerSource();
    // A new proxy is made in the background; this editor stays on the source.
    qCInfo(lcEditor).noquote() << "[Player] Re-queueing proxy generation in the background...";
    proxyGenerationStarted_ = false;
    startProxyGeneration();
    emit playbackChanged();
}

void EditorPlaybackModel::startProxyGeneration() {
    if (!draft_.services().player || proxyGenerationStarted_) return;
    // No proxy is made of a refused video.
    if (!draft_.readableVideo()) return;
    if (QFileInfo::exists(media::EditingMediaService::proxyPath(draft_.project().id))) return;
    proxyGenerationStarted_ = true;
    const core::Project project = draft_.project();
    const core::CancellationToken editorWork = draft_.backgroundToken();
    // Nothing is delivered: the editor learns of the result through the ready
    // signal. Closing the editor stops the work, and destroying it waits for
    // the work to end, so no half-made proxy is written after it has gone.
    proxyMaking_.run(
        [project, editorWork](const core::CancellationToken& token) {
            const core::CancelHandlerScope link(editorWork, [token] { token.cancel(); });
            try {
                // Opens the video through the same check again.
                media::EditingMediaService::prepareEditingProxy(project, token);
                qCInfo(lcEditor).noquote() << "[Proxy] On-open proxy generation succeeded.";
            } catch (const core::CancelledError&) {
            } catch (const std::exception& error) {
                // The editor goes on playing the source.
                qCWarning(lcEditor).noquote()
                    << "[Proxy] On-open proxy generation failed:" << error.what();
            }
        },
        [] {});
}

void EditorPlaybackModel::reloadPlayerForReadyProxy() {
    if (!draft_.services().store) return;
    std::optional<core::Project> row;
    try {
        row = draft_.services().store->fetchProject(draft_.project().id);
    } catch (const std::exception& error) {
        qCWarning(lcEditor).noquote()
            << "[Player] Could not read the project for the proxy:" << error.what();
        return;
    }
    if (!row) return;
    draft_.updateProject(*row);
    if (isPlaying_) {
        pendingProxyReload_ = true;
        qCInfo(lcEditor).noquote() << "[Player] Proxy ready — deferring swap until pause.";
        emit playbackChanged();
        return;
    }
    pendingProxyReload_ = false;
    // The player moves to the proxy keeping the playhead; a cut preview is
    // rendered again from it and keeps playing until the new one is ready.
    if (!splicedPreviewActive_) setupPlayerSource();
    if (!draft_.fillerKeepSegments().empty() || splicedPreviewActive_)
        scheduleSplicedPreviewRebuild();
    emit playbackChanged();
}

}  // namespace vantorel::editor
