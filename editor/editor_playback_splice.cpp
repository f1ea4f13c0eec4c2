#include "editor/editor_playback_model.h"

#include "captions/filler_word_removal_service.h"
#include "core/app_paths.h"
#include "core/background_work.h"
#include "core/logging.h"
#include "editor/clip_editor_view_model.h"
#include "editor/editor_logging.h"
#include "editor/spliced_preview.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

// The continuous preview of a cut clip. The kept stretches of the playback
// media (the proxy when there is one) are rendered end to end into a small
// file, which the player then plays in place of the source: the removed gaps
// vanish without a seek at each cut. Until the file is ready, and when it
// cannot be made, the clip plays on the source with the gaps skipped by seeks.

namespace vantorel::editor {

namespace Fillers = captions::FillerWordRemovalService;

namespace {

// In the temporary folder, under its lease: another instance's start-up
// sweep leaves a preview in use alone.
QString splicedPreviewFolder() {
    const QString folder = core::AppPaths::scratchPath(QStringLiteral("spliced"));
    QDir().mkpath(folder);
    return folder;
}

std::vector<TimeRange> keptSorted(std::vector<TimeRange> segments) {
    std::stable_sort(segments.begin(), segments.end(),
                     [](const TimeRange& a, const TimeRange& b) { return a.start < b.start; });
    std::erase_if(segments, [](const TimeRange& s) { return !(s.end - s.start > 0.0); });
    return segments;
}

}  // namespace

QString EditorPlaybackModel::spliceKey() const {
    if (draft_.fillerKeepSegments().empty()) return {};
    const std::optional<QString> media = playbackMediaPath();
    return media ? spliceKey(*media) : QString();
}

QString EditorPlaybackModel::spliceKey(const QString& media) const {
    const auto& kept = draft_.fillerKeepSegments();
    if (kept.empty()) return {};
    const QFileInfo file(media);
    QString key = QStringLiteral("%1|%2|%3|%4")
                      .arg(media)
                      .arg(file.size())
                      .arg(file.lastModified().toMSecsSinceEpoch())
                      .arg(draft_.startTime(), 0, 'f', 4);
    for (const TimeRange& s : keptSorted(kept))
        key += QStringLiteral("|%1-%2").arg(s.start, 0, 'f', 4).arg(s.end, 0, 'f', 4);
    return key;
}

void EditorPlaybackModel::scheduleSplicedPreviewRebuild() {
    if (!spliceCheckTimer_.isActive()) spliceCheckTimer_.start(0);
}

void EditorPlaybackModel::rebuildSplicedPreview() {
    // A new cut waits for its preview before the picture is laid out.
    draft_.updatePreviewGeometryReady();
    if (!draft_.services().player) return;
    // The media is obtained once: the preview is rendered from the file its
    // key names. A refused video has none, and no preview.
    const std::optional<QString> playing =
        draft_.fillerKeepSegments().empty() ? std::nullopt : playbackMediaPath();
    const QString key = playing ? spliceKey(*playing) : QString();
    if (key.isEmpty()) {
        // A render still under way is of no use, and its end is no failure.
        spliceRenders_.cancel();
        pendingSpliceKey_.clear();
        deactivateSplicedPreview();
        return;
    }
    if (key == activeSpliceKey_ || key == pendingSpliceKey_ || key == failedSpliceKey_) return;

    const core::CancellationToken editorWork = draft_.backgroundToken();
    pendingSpliceKey_ = key;
    splicedPreviewFailed_ = false;
    draft_.updatePreviewGeometryReady();

    const QString media = *playing;
    const double clipStart = draft_.startTime();
    const auto segments = keptSorted(draft_.fillerKeepSegments());
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    const QString prefix =
        QStringLiteral("splice_%1_").arg(draft_.clip().id.toString(QUuid::WithoutBraces).toUpper());
    const QString output = QDir(splicedPreviewFolder()).filePath(prefix + hash + ".mp4");

    // A newer cut supersedes a render still under way.
    spliceRenders_.run(
        [=](const core::CancellationToken& token) -> QString {
            if (QFileInfo(output).size() > 0) return {};
            const core::CancelHandlerScope link(editorWork, [token] { token.cancel(); });
            try {
                renderSplicedPreview(media, clipStart, segments, output, token);
            } catch (const core::CancelledError&) {
                return QStringLiteral("cancelled");
            } catch (const std::exception& failure) {
                return QString::fromUtf8(failure.what());
            }
            return {};
        },
        [this, key, output, editorWork](const QString& error) {
            if (editorWork.isCancelled()) return;
            pendingSpliceKey_.clear();
            if (!error.isEmpty()) {
                qCWarning(lcEditor).noquote()
                    << "[Playback] The cut preview could not be made:" << error;
                failedSpliceKey_ = key;
                splicedPreviewFailed_ = true;
                draft_.updatePreviewGeometryReady();
                emit splicedPreviewChanged();
                return;
            }
            // The cut or the media may have changed while this rendered.
            if (key != spliceKey()) {
                scheduleSplicedPreviewRebuild();
                return;
            }
            installSplicedPreview(output, key);
        });
}

void EditorPlaybackModel::installSplicedPreview(const QString& path, const QString& key) {
    const auto& player = draft_.services().player;
    if (!player) return;
    const auto& kept = draft_.fillerKeepSegments();
    const bool wasPlaying = isPlaying_;
    const double length = Fillers::keptDuration(kept);
    const double cut = Fillers::cutTimelineTime(kept, currentTime_, draft_.startTime());
    const double landing = std::clamp(cut, 0.0, std::max(length - 0.01, 0.0));

    player->pause();
    player->setSource(path);
    splicedPreviewActive_ = true;
    splicedPreviewFailed_ = false;
    splicedPreviewPath_ = path;
    activeSpliceKey_ = key;
    failedSpliceKey_.clear();
    currentTime_ = Fillers::sourceTime(kept, landing, draft_.startTime());
    seekPlayer(currentTime_);
    draft_.applyAudioToPlayer();
    if (wasPlaying) player->play();

    // Earlier previews of this clip are of no further use.
    const QFileInfo file(path);
    const QString prefix = file.fileName().section('_', 0, 1) + '_';
    for (const QFileInfo& old :
         QDir(file.absolutePath()).entryInfoList({prefix + "*.mp4"}, QDir::Files))
        if (old.absoluteFilePath() != file.absoluteFilePath())
            QFile::remove(old.absoluteFilePath());

    draft_.updatePreviewGeometryReady();
    emit splicedPreviewChanged();
    emit playbackChanged();
}

void EditorPlaybackModel::deactivateSplicedPreview() {
    failedSpliceKey_.clear();
    if (!splicedPreviewActive_) return;
    splicedPreviewActive_ = false;
    activeSpliceKey_.clear();
    splicedPreviewPath_.clear();
    const bool wasPlaying = isPlaying_;
    const auto& player = draft_.services().player;
    if (player) {
        // A refused video leaves the player empty: nothing of it is played.
        player->setSource(playbackMediaPath().value_or(QString()));
        draft_.applyAudioToPlayer();
    }
    // Back on the source, at the clip's start.
    seek(draft_.startTime());
    if (wasPlaying && player) player->play();
    draft_.updatePreviewGeometryReady();
    emit splicedPreviewChanged();
}

}  // namespace vantorel::editor
