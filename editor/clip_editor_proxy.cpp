#include "editor/clip_editor_view_model.h"

#include "core/database_service.h"
#include "core/logging.h"
#include "media/editing_media_service.h"
#include "media/media_probes.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrent>

// The editing proxy: a small copy of a large source that the editor plays
// instead, made in the background the first time a clip of the project is
// opened. The media engine keeps one per project in its proxies folder, tied
// to the source's size and modification time; the editor swaps to it when it
// is announced ready and falls back to the source when it fails.

namespace vantorel::editor {

namespace {

// A source no larger than the proxy's own frame plays as it is.
constexpr qint64 kProxyFramePixels = 854LL * 480LL;

bool needsProxy(const QString& source, const core::CancellationToken& token) {
    const media::MediaInfo info = media::probeMedia(source, token);
    return info.hasVideo && qint64(info.width) * qint64(info.height) > kProxyFramePixels;
}

}  // namespace

void ClipEditorViewModel::startProxyGeneration() {
    if (!services_.player || proxyGenerationStarted_) return;
    if (QFileInfo::exists(media::EditingMediaService::proxyPath(project_.id))) return;
    proxyGenerationStarted_ = true;
    const core::Project project = project_;
    const core::CancellationToken token = backgroundWork_;
    // Detached: the editor learns of the result through the ready signal.
    (void)QtConcurrent::run([project, token] {
        try {
            const QString source = project.playbackSourcePath();
            if (source.isEmpty() || !needsProxy(source, token)) return;
            media::EditingMediaService::prepareEditingProxy(project, token);
            qInfo().noquote() << "[Proxy] On-open proxy generation succeeded.";
        } catch (const core::CancelledError&) {
        } catch (const std::exception& error) {
            // The editor goes on playing the source.
            qWarning().noquote() << "[Proxy] On-open proxy generation failed:" << error.what();
        }
    });
}

void ClipEditorViewModel::reloadPlayerForReadyProxy() {
    if (!services_.store) return;
    std::optional<core::Project> row;
    try {
        row = services_.store->fetchProject(project_.id);
    } catch (const std::exception& error) {
        qWarning().noquote() << "[Player] Could not read the project for the proxy:"
                             << error.what();
        return;
    }
    if (!row) return;
    project_ = *row;
    if (isPlaying_) {
        pendingProxyReload_ = true;
        qInfo().noquote() << "[Player] Proxy ready — deferring swap until pause.";
        emit playbackChanged();
        return;
    }
    pendingProxyReload_ = false;
    // The player moves to the proxy keeping the playhead; a cut preview is
    // rendered again from it and keeps playing until the new one is ready.
    if (!splicedPreviewActive_) setupPlayerSource();
    if (!keepSegments_.empty() || splicedPreviewActive_) scheduleSplicedPreviewRebuild();
    emit playbackChanged();
}

}  // namespace vantorel::editor
