#pragma once

#include "core/background_work.h"
#include "core/cancellation.h"
#include "editor/editor_values.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

namespace vantorel::editor {

class ClipEditorViewModel;

// The preview's playback of the open clip: the playhead, play and pause,
// scrubbing, looping, the waveform, the media the player is given (source or
// editing proxy) and a cut clip's spliced preview. None of it is saved with
// the clip; the range and the cut it plays are the draft's. Main thread only.
//
// The playhead is always a source time; the player's own position is mapped
// on the way in and out, so a cut clip can play its spliced file.
class EditorPlaybackModel : public QObject {
    Q_OBJECT
public:
    explicit EditorPlaybackModel(ClipEditorViewModel& draft);

    // ---- the playhead -----------------------------------------------------------------
    double currentTime() const { return currentTime_; }
    bool isPlaying() const { return isPlaying_; }
    bool loopsPreview() const { return loopsPreview_; }
    void setLoopsPreview(bool loops);
    void play();
    void pause();
    void seek(double sourceTime);
    // Both pause first: a jump is a place to look at, not to play from.
    void jumpToStart();
    void jumpToEnd();
    // Back to the clip's first kept moment, playing on; a "loop" restart plays
    // on only while looping is on and playback still runs.
    void restartLoop(const QString& reason);
    // One step of the playback clock (60 times a second while playing):
    // reads the player, skips cut gaps, stops or loops at the end.
    void playbackTick();
    // Playhead on the clip's playing timeline (cut timeline when cut).
    double clipPlaybackTime() const;
    // Source time of a time on the playing timeline.
    double sourceTimeForClipTime(double clipTime) const;
    // The picture at the in point, grabbed when the editor opens, for the
    // preview until the player has shown a frame of its own; null until then.
    const QImage& inPointFrame() const { return inPointFrame_; }

    // ---- scrubbing --------------------------------------------------------------------
    // One step of a drag on the source ruler: the playhead follows every
    // step, the player gets at most one seek per 1/30 s, and the last position
    // asked for is always reached.
    void scrubToSourceTime(double sourceTime);
    // One step of a drag on the trim bar, in seconds along the clip as it plays.
    void scrubToClipOffset(double clipOffset);
    // End of a drag: an exact seek to `sourceTime`, or to the playhead.
    void endScrub(std::optional<double> sourceTime = std::nullopt);
    bool isScrubbing() const { return isScrubbing_; }

    // ---- waveform ---------------------------------------------------------------------
    // Peak levels (0…1) of the source's sound between waveformStart() and
    // waveformEnd(), in source seconds: the clip with a margin either side.
    // Loaded in the background when the editor opens and again when the trim
    // range leaves the covered stretch; empty until then and for a silent source.
    const std::vector<float>& waveformPeaks() const { return waveformPeaks_; }
    double waveformStart() const { return waveformStart_; }
    double waveformEnd() const { return waveformEnd_; }

    // ---- playback media ---------------------------------------------------------------
    PlaybackMediaPreference playbackMediaPreference() const { return mediaPreference_; }
    void setPlaybackMediaPreference(PlaybackMediaPreference preference);
    // The file the player is given and the editor's analyses read: the
    // editing proxy when preferred and usable, else the source. The video is
    // checked again in the same call; nothing when it is refused (the clip's
    // words stay to read, and nothing is played, drawn or looked at).
    std::optional<QString> playbackMediaPath() const;
    // "proxy" or "original": what the player was last given.
    const QString& currentPlaybackMediaType() const { return mediaType_; }
    // The player could not decode its media: a failed proxy is deleted and
    // marked failed (only the editing-media columns of the project), and the
    // source plays instead.
    void handlePlaybackFailure(const QString& message);
    // A ready editing proxy that waits for playback to stop before it swaps in.
    bool isProxySwapPending() const { return pendingProxyReload_; }

    // ---- spliced preview --------------------------------------------------------------
    // A cut clip previews continuously: its kept stretches, rendered end to
    // end into a small file, play in place of the source. `currentTime()`
    // stays a source time; the player runs on the cut timeline.
    bool isSplicedPreviewActive() const { return splicedPreviewActive_; }
    bool splicedPreviewFailed() const { return splicedPreviewFailed_; }
    // Builds the preview for the current cut, or leaves it when there is none.
    void scheduleSplicedPreviewRebuild();
    // Index of the kept stretch under a cut-timeline time.
    int compressedSegmentIndex(double cutTime) const;

    // ---- the draft's ------------------------------------------------------------------
    // Called by the draft once the clip is loaded: the waveform, the proxy,
    // the spliced preview and the in-point frame start, and follow the range
    // and the cut from then on.
    void startPlaybackMedia();
    void loadInPointFrame();
    // The playhead back at the clip's start without playing (opening, revert).
    void resetToStart();
    // Playback and its clock stop (the editor closes).
    void stop();
    // The player is given the media to play (the proxy or the source).
    void setupPlayerSource();

signals:
    void playbackChanged();
    void waveformChanged();
    void splicedPreviewChanged();
    void inPointFrameReady();

private:
    double nowSeconds() const;

    void loadWaveform();
    void startProxyGeneration();
    void reloadPlayerForReadyProxy();
    // The media to play now and whether it is the proxy; nothing once the
    // video is refused.
    struct PlaybackMedia {
        QString path;
        bool isProxy = false;
    };
    std::optional<PlaybackMedia> choosePlaybackMedia() const;
    void seekPlayer(double sourceTime);
    double playerPositionFor(double sourceTime) const;
    double sourceTimeForPlayerPosition(double position) const;
    void rebuildSplicedPreview();
    void deactivateSplicedPreview();
    void installSplicedPreview(const QString& path, const QString& key);
    // The key of the cut preview of `media` for the current cut; empty
    // without a cut. The one without an argument reads the media itself.
    QString spliceKey(const QString& media) const;
    QString spliceKey() const;

    ClipEditorViewModel& draft_;
    double currentTime_ = 0.0;
    bool isPlaying_ = false;
    bool loopsPreview_ = false;
    QTimer syncTimer_;
    // Until then (steady-clock seconds) the playback clock neither reads the
    // playing state from the player nor stops or loops at the end: after a
    // restart or a scrub the player may still report where it was.
    double ignorePlaybackEndUntil_ = 0.0;
    QImage inPointFrame_;

    PlaybackMediaPreference mediaPreference_ = PlaybackMediaPreference::proxyPreferred;
    QString mediaType_ = QStringLiteral("original");

    std::vector<float> waveformPeaks_;
    double waveformStart_ = 0.0;
    double waveformEnd_ = 0.0;
    bool waveformLoading_ = false;

    bool isScrubbing_ = false;
    double lastScrubSeekAt_ = 0.0;

    bool pendingProxyReload_ = false;
    bool proxyGenerationStarted_ = false;

    bool splicedPreviewActive_ = false;
    bool splicedPreviewFailed_ = false;
    QString splicedPreviewPath_;
    QString activeSpliceKey_;
    QString pendingSpliceKey_;
    QString failedSpliceKey_;
    QTimer spliceCheckTimer_;

    // Last: each cancels and waits for its work before the state its results
    // land in goes.
    core::BackgroundRequests waveformLoads_{this};
    core::BackgroundRequests spliceRenders_{this};
    // Each proxy started runs to its end; only a failed proxy starts another.
    core::BackgroundRequests proxyMaking_{this, core::BackgroundRequests::Keep::every};
};

}  // namespace vantorel::editor
