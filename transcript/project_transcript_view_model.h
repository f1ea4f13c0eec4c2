#pragma once

#include "core/clip.h"
#include "core/project.h"
#include "core/transcript_segment.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace vantorel::core {
class DatabaseService;
}

namespace vantorel::transcript {

// One word of the transcript as the sheet shows it.
struct TrimWordItem {
    QUuid id;
    QString text;
    double absoluteStart = 0.0;
    double absoluteEnd = 0.0;
    std::optional<qint64> speakerID;
};

struct SentenceRow {
    QUuid id;
    double startTime = 0.0;
    double endTime = 0.0;
    QString text;
    std::vector<TrimWordItem> words;
};

enum class SelectionMode { setStart, setEnd };
enum class WordRole { none, start, end, selected };

// The project transcript sheet's state: the newest cached transcript as
// sentence rows of words, a search filter, the start/end word choice and the
// clip it becomes. Lives on the GUI thread.
class ProjectTranscriptViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kFontSizeDefault = 14;
    static constexpr int kFontSizeMin = 12;
    static constexpr int kFontSizeMax = 22;
    static constexpr int kStatusClearMs = 5000;
    static constexpr int kErrorClearMs = 6000;

    // Makes and saves the clip for a range; throws with the text to show.
    using ClipCreator = std::function<core::Clip(const core::Project&, double start, double end)>;
    // Reads the newest cached transcript; may throw.
    using TranscriptLoader = std::function<std::optional<core::TranscriptSegments>(const QUuid&)>;

    ProjectTranscriptViewModel(core::Project project, TranscriptLoader loader, ClipCreator creator,
                               QObject* parent = nullptr);
    // Reads from the store and makes clips with storeClipCreator().
    ProjectTranscriptViewModel(core::Project project, core::DatabaseService& store,
                               QObject* parent = nullptr);

    // Makes and saves the clip of a chosen range in a store; the application
    // installs its custom clip service here. Unset: creating reports that
    // clips cannot be made.
    using StoreClipCreator = std::function<core::Clip(
        core::DatabaseService& store, const core::Project&, double start, double end)>;
    static StoreClipCreator& storeClipCreator();

    const core::Project& project() const { return project_; }

    void loadTranscript();
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& loadError() const { return loadError_; }
    const std::vector<SentenceRow>& sentences() const { return sentences_; }
    const std::vector<TrimWordItem>& allWordItems() const { return allItems_; }

    void setSearchText(const QString& text);
    const QString& searchText() const { return searchText_; }
    std::vector<const SentenceRow*> filteredSentences() const;
    bool hasNoSearchMatches() const;
    // True when the query is set and the word's text contains it.
    bool matchesSearch(const TrimWordItem& word) const;

    void selectWord(const TrimWordItem& word, bool force);
    void moveSelection(int delta);
    void clearSelection();
    void setSelectionMode(SelectionMode mode);
    SelectionMode selectionMode() const { return mode_; }
    const std::optional<TrimWordItem>& startWord() const { return start_; }
    const std::optional<TrimWordItem>& endWord() const { return end_; }
    WordRole role(const TrimWordItem& word) const;
    bool isInsideSelection(const TrimWordItem& word) const;
    double selectionStartTime() const;
    double selectionEndTime() const;
    QString selectionSummary() const;
    bool usesAutomaticEnd() const { return start_.has_value() && !end_.has_value(); }
    bool canCreate() const { return start_.has_value() && !isCreating_; }
    bool isCreating() const { return isCreating_; }

    int fontSize() const { return fontSize_; }
    void increaseFont();
    void decreaseFont();

    const std::optional<QString>& statusMessage() const { return status_; }
    bool statusIsError() const { return statusIsError_; }
    void setStatus(const QString& text, bool isError, bool autoClear);

    // Creates the clip for the selection; none when nothing was created.
    std::optional<core::Clip> createClip();

signals:
    void changed();

private:
    void setFontSize(int size);
    void setDirectStatus(std::optional<QString> text, bool isError);

    core::Project project_;
    TranscriptLoader loader_;
    ClipCreator creator_;
    bool isLoading_ = false;
    std::optional<QString> loadError_;
    std::vector<core::WordTiming> allWords_;
    std::vector<TrimWordItem> allItems_;
    std::vector<SentenceRow> sentences_;
    QString searchText_;
    SelectionMode mode_ = SelectionMode::setStart;
    std::optional<TrimWordItem> start_;
    std::optional<TrimWordItem> end_;
    bool isCreating_ = false;
    int fontSize_ = kFontSizeDefault;
    std::optional<QString> status_;
    bool statusIsError_ = false;
    QTimer statusClear_;
    QString statusClearText_;
};

}  // namespace vantorel::transcript
