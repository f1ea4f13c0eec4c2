#pragma once

#include "core/background_work.h"
#include "core/cancellation.h"
#include "core/project.h"
#include "core/source_video_access.h"
#include "core/transcript_segment.h"
#include "editor/player_backend.h"
#include "transcript/project_transcript_view_model.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel::customclip {

enum class CreatorTab { timeline, trim };
enum class WordTrimMode { setStart, setEnd };

// "Timeline", "Trim".
QString rawValue(CreatorTab tab);
const std::vector<CreatorTab>& allCreatorTabs();

// What the creator reads besides the project; empty members mean the
// application's own (Qt Multimedia player, the shared store, ffmpeg).
struct CreatorServices {
    std::function<std::unique_ptr<editor::PlayerBackend>()> makePlayer;
    // The project's newest cached transcript; may throw.
    std::function<std::optional<core::TranscriptSegments>(const QUuid& projectId)> loadTranscript;
    // Peak levels (0...1) of a media file's sound in `count` buckets; may
    // throw. Stops (throws CancelledError) once `token` is cancelled: the
    // sheet closing cancels it and waits for the load to end.
    std::function<std::vector<float>(const QString& path, int count,
                                     const core::CancellationToken& token)>
        loadWaveform;
    // Says a message to the user; empty means the application's error banner.
    std::function<void(const QString& message)> showError;
};

// The state of the custom clip creator while a user cuts one clip by hand:
// the in and out points, a player that loops the selection, the waveform of
// the whole source, the word under the playhead and the project's transcript
// as words to pick. It checks the selection and formats the sheet's texts; it
// saves nothing. GUI thread only.
class CustomClipCreatorViewModel : public QObject {
    Q_OBJECT
public:
    // The shortest clip the creator makes; its messages say the same.
    static constexpr double kMinimumClipLength = 5.0;
    static constexpr double kInitialLength = 45.0;
    static constexpr int kTickMs = 33;
    static constexpr double kLoopLead = 0.05;
    static constexpr int kWaveformSamples = 600;

    CustomClipCreatorViewModel(core::Project project, QString videoPath,
                               std::optional<double> initialTime = std::nullopt,
                               CreatorServices services = {}, QObject* parent = nullptr);
    ~CustomClipCreatorViewModel() override;

    // ---- State --------------------------------------------------------------
    const core::Project& project() const { return project_; }
    const QString& videoPath() const { return videoPath_; }
    // The project's length, at least 0.1 s.
    double duration() const;
    double inPoint() const { return inPoint_; }
    double outPoint() const { return outPoint_; }
    editor::PlayerBackend* player() const { return player_.get(); }
    double currentTime() const { return currentTime_; }
    bool isPlaying() const { return isPlaying_; }
    const std::vector<float>& waveformData() const { return waveform_; }
    const std::optional<QString>& transcriptHint() const { return hint_; }
    bool isCreating() const { return isCreating_; }
    const std::optional<QString>& statusMessage() const { return status_; }
    CreatorTab activeTab() const { return tab_; }
    WordTrimMode wordTrimMode() const { return mode_; }
    const std::vector<transcript::TrimWordItem>& wordTrimWords() const { return words_; }
    bool isWaveformLoading() const { return waveformLoading_; }
    const std::optional<QString>& videoRefusal() const { return video_.refusal(); }

    // ---- Direct writes (timeline handles, time fields, the sheet) ---------
    void setInPoint(double seconds);
    void setOutPoint(double seconds);
    // Both points at once (a drag of the band moves both), one change.
    void setPoints(double in, double out);
    void setActiveTab(CreatorTab tab);
    void setWordTrimMode(WordTrimMode mode);
    void setCreating(bool creating, std::optional<QString> status);

    // ---- Operations ----------------------------------------------------------
    // Opens the source, makes the player (paused at the in point), starts the
    // playhead polling and loads the waveform and the transcript words. Does
    // nothing while a player exists. A video written over since its analysis
    // gets no player and draws no waveform; the sentence saying so is shown
    // once, as the creator first opens, and stays in `videoRefusal`.
    void prepare();
    // Stops and releases what prepare made; the selection and words stay.
    void tearDown();
    // Plays inside the selection (from the in point when the playhead is
    // outside it).
    void play();
    void pause();
    void togglePlayback();
    // Moves the playhead to `t` clamped to the video.
    void seek(double t, bool pause, bool precise);
    void setInPointAtPlayhead();
    void setOutPointAtPlayhead();
    void nudgeInPoint(double step);
    void nudgeOutPoint(double step);
    // A selection of `length` around the middle of the current one, shifted
    // back inside the video.
    void lockDuration(double length);
    // Alternately sets the start (at the word's start) and the end (at its
    // end), keeping the minimum length between them.
    void selectTrimWord(const transcript::TrimWordItem& word);
    // "Jump to Start" / "Jump to End".
    void jumpToStart();
    void jumpToEnd();
    // One playhead poll at player time `x` (the timer calls it).
    void timeTick(double x);

    // ---- Checks and texts -----------------------------------------------------
    bool canCreate() const;
    std::optional<QString> validationMessage() const;
    QString selectionSummaryText() const;
    QString playheadTimeText() const;
    // A word overlaps the selection (touching an edge does not count).
    bool isWordInRange(const transcript::TrimWordItem& word) const;
    // The playhead is inside the word.
    bool isWordActive(const transcript::TrimWordItem& word) const;
    const core::TranscriptSegments& transcriptSegments() const { return segments_; }

signals:
    // Points, playhead, playing, hint, tab, mode, creating or status changed.
    void changed();
    void playerChanged();
    void waveformChanged();
    void wordsChanged();

private:
    // Logs and shows the sentence a refused video is said with, once.
    void sayVideoRefused(const QString& sentence);
    void loadTranscript();
    void loadWaveform();
    void rebuildWords();
    void updateHint();
    void loopBack();
    void reportError(const QString& message) const;

    core::Project project_;
    QString videoPath_;
    CreatorServices services_;
    double inPoint_ = 0.0;
    double outPoint_ = 0.0;
    std::unique_ptr<editor::PlayerBackend> player_;
    core::HeldVideo video_{[this](const QString& sentence) { sayVideoRefused(sentence); }};
    QTimer ticker_;
    double currentTime_ = 0.0;
    bool isPlaying_ = false;
    std::vector<float> waveform_;
    bool waveformLoading_ = false;
    std::optional<QString> hint_;
    bool isCreating_ = false;
    std::optional<QString> status_;
    CreatorTab tab_ = CreatorTab::timeline;
    WordTrimMode mode_ = WordTrimMode::setStart;
    std::vector<transcript::TrimWordItem> words_;
    core::TranscriptSegments segments_;
    bool loopSeekInFlight_ = false;

    // Last: it cancels and waits for a waveform load before the state its
    // result lands in goes.
    core::BackgroundRequests waveformLoads_{this};
};

}  // namespace vantorel::customclip
