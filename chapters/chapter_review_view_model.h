#pragma once

#include "chapters/chapter_export_service.h"
#include "chapters/chapter_generation_service.h"
#include "core/background_work.h"
#include "core/project.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

// The state of the chapter review sheet: finds out on opening whether the
// project has a transcript, shows the current cached list or generates one,
// takes title edits and reorders, stores the list 0.4 s after the last change,
// copies the description text and writes it as a text file into the export
// folder.
namespace vantorel::chapters {

class ChapterReviewViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kStoreDelayMs = 400;

    // What the sheet shows below its header.
    enum class Content { generating, error, list, empty };

    struct Dependencies {
        ChapterGenerationService::GenerationContext generation;  // database, model, recogniser
        // Runs a generation; the real pipeline when empty (tests hand in their own).
        std::function<std::vector<Chapter>(
            const core::Project&, bool,
            const std::function<void(ChapterGenerationService::Phase)>&)>
            generate;
        // The folder "Save File…" writes into; the user's export folder when empty.
        std::function<QString()> exportFolder;
    };

    ChapterReviewViewModel(core::Project project, Dependencies dependencies = {},
                           QObject* parent = nullptr);
    // Stores a pending edit at once, so closing the sheet never loses one.
    ~ChapterReviewViewModel() override;

    const core::Project& project() const { return project_; }
    const std::vector<Chapter>& chapters() const { return chapters_; }
    std::optional<ChapterGenerationService::Phase> phase() const { return phase_; }
    bool isGenerating() const { return isGenerating_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QString>& statusMessage() const { return statusMessage_; }
    bool hasTranscript() const { return hasTranscript_; }
    bool hasPendingStore() const { return storeTimer_.isActive(); }

    Content content() const;
    // The phase's text, or "Generating chapters…" before the first phase.
    QString phaseText() const;
    // The first broken rule of the list as shown, or nothing.
    std::optional<QString> validationMessage() const;
    bool canExport() const { return !validationMessage(); }
    bool canRegenerate() const { return !isGenerating_ && !isLoading_ && hasTranscript_; }
    // "Start", "On-screen", "Spoken", "Topic"; empty for merged boundaries.
    static QString sourceLabel(ChapterSource source);

    // Looks up the transcript and the cache, then shows the cached list or
    // starts a generation (with a transcript). Call once when the sheet opens.
    void loadOnAppear();
    // Starts a generation in the background; ignored while one runs or while
    // the sheet is still loading.
    void generate(bool force);
    void setTitle(int row, const QString& title);
    // Moves the chapter at `from` so that it ends up at row `to`.
    void moveChapter(int from, int to);
    void copyChapters();
    // Writes the description text into the export folder (made when missing)
    // as "<title>_chapters.txt", without asking where. Returns the written
    // path, or nothing (the status message says why).
    std::optional<QString> saveFile();
    // The file name for a project title: "/" and ":" as "-", control
    // characters dropped, at most 60 characters, then "_chapters.txt".
    static QString chaptersFileName(const QString& title);
    // Stores the list now (the delayed store's work).
    void storeChapters();

signals:
    // The list was replaced or reordered (not for title edits).
    void chaptersReset();
    // Any other state changed (phase, messages, flags, titles).
    void changed();
    // The cache was stored; the project carries the new chaptersJSON.
    void cached(const core::Project& project);

private:
    void scheduleStore();
    void finishGeneration(std::optional<std::vector<Chapter>> chapters, const QString& error,
                          bool wasCancelled);
    void setStatus(const std::optional<QString>& text);

    core::Project project_;
    Dependencies dependencies_;
    std::vector<Chapter> chapters_;
    std::optional<ChapterGenerationService::Phase> phase_;
    bool isGenerating_ = false;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> statusMessage_;
    bool hasTranscript_ = true;
    QTimer storeTimer_;

    // Last: it cancels and waits for a generation before the state its result
    // lands in goes.
    core::BackgroundRequests generations_{this};
};

}  // namespace vantorel::chapters
