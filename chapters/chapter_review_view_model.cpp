/*
 * Holds the state behind the chapter review view: the list, its loading, generation, editing,
 * saving and export. loadOnAppear() must run first, because generate() refuses to start until it
 * has cleared the loading flag. Generation works on copies of the project and the dependencies and
 * comes back through finishGeneration(), which replaces the list and stores it at once. Edits
 * change the list immediately and are stored after a delay that each further edit restarts. The
 * view follows through changed(), with chaptersReset() added when rows are replaced or reordered.
 */
#include "chapters/chapter_review_view_model.h"

#include "chapters/chapters_error.h"
#include "chapters/chapters_logging.h"

#include <QFileInfo>
#include <QPointer>

namespace vantorel::chapters {

namespace {

QString couldNotSave(const QString& detail) {
    return QStringLiteral("Could not save chapters: ") + detail;
}

}  // namespace

ChapterReviewViewModel::ChapterReviewViewModel(core::Project project, Dependencies dependencies,
                                               QObject* parent)
    : QObject(parent), project_(std::move(project)), dependencies_(std::move(dependencies)) {
    // Set until loadOnAppear() has looked for a transcript and a cached list; generate() returns
    // early while it holds.
    isLoading_ = true;
    storeTimer_.setSingleShot(true);
    storeTimer_.setInterval(kStoreDelayMs);
    connect(&storeTimer_, &QTimer::timeout, this, &ChapterReviewViewModel::storeChapters);
}

// An edit still waiting for its delay is written now; otherwise changes made just before closing
// would be lost.
ChapterReviewViewModel::~ChapterReviewViewModel() {
    if (storeTimer_.isActive()) {
        storeTimer_.stop();
        storeChapters();
    }
}

// The order of the tests is the rule: a running generation hides everything else, and an error
// takes the view only when there is no list to show. A failed regeneration therefore leaves the
// old chapters visible.
ChapterReviewViewModel::Content ChapterReviewViewModel::content() const {
    if (isGenerating_) return Content::generating;
    if (errorMessage_ && chapters_.empty()) return Content::error;
    if (!chapters_.empty()) return Content::list;
    return Content::empty;
}

QString ChapterReviewViewModel::phaseText() const {
    return phase_ ? ChapterGenerationService::phaseText(*phase_)
                  : QStringLiteral("Generating chapters\u2026");
}

// Checks the current list on each call, so the message follows edits without any stored state. No
// value means that no rule is broken.
std::optional<QString> ChapterReviewViewModel::validationMessage() const {
    if (const auto rule = ChapterExportService::validate(chapters_, project_.duration))
        return rule->message();
    return std::nullopt;
}

QString ChapterReviewViewModel::sourceLabel(ChapterSource source) {
    switch (source) {
        case ChapterSource::opener:
            return QStringLiteral("Start");
        case ChapterSource::overlay:
            return QStringLiteral("On-screen");
        case ChapterSource::speech:
            return QStringLiteral("Spoken");
        case ChapterSource::semantic:
            return QStringLiteral("Topic");
        case ChapterSource::merged:
            // Merged chapters have no single source to name, so the label is empty.
            return {};
    }
    return {};
}

void ChapterReviewViewModel::setStatus(const std::optional<QString>& text) {
    statusMessage_ = text;
    emit changed();
}

void ChapterReviewViewModel::loadOnAppear() {
    auto& database = dependencies_.generation.database ? *dependencies_.generation.database
                                                       : core::DatabaseService::shared();
    core::TranscriptSegments segments;
    try {
        segments = database.loadLatestTranscript(project_.id).value_or(core::TranscriptSegments{});
    } catch (const core::DatabaseError& e) {
        qCInfo(lcChapters).noquote() << "[Chapters] transcript lookup failed:" << e.userMessage();
    }
    hasTranscript_ = !segments.empty();
    // Must be cleared before generate() is called below, which would otherwise return at once.
    isLoading_ = false;

    const auto cached = ChapterExportService::cachedForTheVideo(project_);
    // A cached list that is empty does not count as a result, so generation still starts when
    // there is a transcript.
    if (cached && !cached->chapters.empty()) {
        chapters_ = cached->chapters;
        emit chaptersReset();
        emit changed();
        return;
    }
    emit changed();
    if (hasTranscript_) generate(false);
}

void ChapterReviewViewModel::generate(bool force) {
    if (isGenerating_ || isLoading_) return;
    isGenerating_ = true;
    // The old messages go, but chapters_ stays until a new list arrives, so a failure or a
    // cancellation loses nothing.
    errorMessage_.reset();
    statusMessage_.reset();
    phase_ = ChapterGenerationService::Phase::readingOverlays;
    emit changed();

    QPointer<ChapterReviewViewModel> guard(this);
    // The callback may be called from another thread. The queued call makes phase_ change on this
    // object's thread, and the guard is tested again on delivery because the object may be gone by
    // then.
    const auto onPhase = [guard](ChapterGenerationService::Phase phase) {
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, phase] {
                if (!guard) return;
                guard->phase_ = phase;
                emit guard->changed();
            },
            Qt::QueuedConnection);
    };
    // Carries failures back as data, so that finishGeneration() handles success, error and
    // cancellation in one place. On failure, chapters stays without a value.
    struct Outcome {
        std::optional<std::vector<Chapter>> chapters;
        QString error;
        bool cancelled = false;
    };
    // Copies, because project_ can be replaced by a store while the work is still running.
    const auto custom = dependencies_.generate;
    const auto context = dependencies_.generation;
    const core::Project project = project_;
    // Closing the sheet cancels the generation and waits for it to stop.
    generations_.run(
        [custom, context, project, force, onPhase](const core::CancellationToken& token) {
            Outcome outcome;
            try {
                outcome.chapters = custom ? custom(project, force, onPhase)
                                          : ChapterGenerationService::generate(
                                                project, force, onPhase, context, token);
            } catch (const ChaptersError& e) {
                outcome.error = e.userMessage();
                // Cancellation arrives as an error of its own kind; it is marked so that no
                // failure message appears under an existing list.
                outcome.cancelled = e.kind() == ChaptersError::Kind::cancelled;
            } catch (const std::exception& e) {
                outcome.error = core::userMessage(e);
            }
            return outcome;
        },
        [this](Outcome outcome) {
            finishGeneration(std::move(outcome.chapters), outcome.error, outcome.cancelled);
        });
}

void ChapterReviewViewModel::finishGeneration(std::optional<std::vector<Chapter>> chapters,
                                              const QString& error, bool wasCancelled) {
    isGenerating_ = false;
    if (chapters) {
        // The new list is kept in memory even if storing it fails, so it can still be edited,
        // copied or exported.
        chapters_ = std::move(*chapters);
        emit chaptersReset();
        // The ready text first: a store that fails replaces it, so a list that
        // was not saved never reads as ready.
        statusMessage_ = QStringLiteral("%1 chapters ready").arg(chapters_.size());
        storeChapters();
        emit changed();
        return;
    }
    errorMessage_ = error;
    // With chapters listed the error view is not shown: say it in the footer.
    if (!chapters_.empty() && !wasCancelled)
        statusMessage_ = QStringLiteral("Could not regenerate chapters: ") + error;
    emit changed();
}

void ChapterReviewViewModel::setTitle(int row, const QString& title) {
    if (row < 0 || row >= int(chapters_.size())) return;
    // Only the text of one row changes, so the rows are not reset. An empty title is accepted as
    // it is.
    chapters_[std::size_t(row)].title = title;
    emit changed();
    scheduleStore();
}

// The target is the row's index in the finished list. Moving 0 to 2 in A B C D first leaves B C D,
// then inserts at 2 and gives B C A D. The chapter moves whole; none of its fields are adjusted to
// the new position.
void ChapterReviewViewModel::moveChapter(int from, int to) {
    const int n = int(chapters_.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    // A copy, since erasing would invalidate a reference to the element.
    const Chapter moved = chapters_[std::size_t(from)];
    chapters_.erase(chapters_.begin() + from);
    chapters_.insert(chapters_.begin() + to, moved);
    emit chaptersReset();
    emit changed();
    scheduleStore();
}

void ChapterReviewViewModel::scheduleStore() {
    storeTimer_.start();  // restarts a pending delay
}

// Also called directly after a generation and from the destructor. When it fails, chapters_ is
// untouched, the status tells why and cached() is not emitted.
void ChapterReviewViewModel::storeChapters() {
    auto& database = dependencies_.generation.database ? *dependencies_.generation.database
                                                       : core::DatabaseService::shared();
    core::Project base = project_;
    try {
        // Starts from the project as it is stored now, so that fields changed elsewhere are not
        // taken from the older copy held here. If the row no longer exists, that copy is used.
        if (auto stored = database.fetchProject(project_.id)) base = std::move(*stored);
    } catch (const core::DatabaseError& e) {
        setStatus(couldNotSave(e.userMessage()));
        return;
    }
    try {
        // Keeps the saved project, so later stores and exports work from the same state that
        // cached() announces.
        project_ = ChapterExportService::saveCached(chapters_, base, database);
    } catch (const ChaptersError& e) {
        qCWarning(lcChapters).noquote() << "[Chapters] cache not stored:" << e.userMessage();
        setStatus(couldNotSave(e.userMessage()));
        return;
    }
    emit cached(project_);
}

void ChapterReviewViewModel::copyChapters() {
    try {
        ChapterExportService::copyToPasteboard(chapters_, project_.duration);
        setStatus(QStringLiteral("Copied to clipboard"));
    } catch (const ChaptersError& e) {
        setStatus(e.userMessage());
    }
}

QString ChapterReviewViewModel::chaptersFileName(const QString& title) {
    return ChapterExportService::chaptersFileName(title);
}

// Writes the list in memory, so edits whose delayed store is still pending are included. The
// caller gets the full path, the status only the file name; on failure there is no path and the
// status holds the reason.
std::optional<QString> ChapterReviewViewModel::saveFile() {
    try {
        const QString folder = dependencies_.exportFolder ? dependencies_.exportFolder()
                                                          : ChapterExportService::exportFolder();
        const QString path = ChapterExportService::writeTextFile(chapters_, project_.duration,
                                                                 project_.title, folder);
        setStatus(QStringLiteral("Saved to ") + QFileInfo(path).fileName());
        return path;
    } catch (const ChaptersError& e) {
        setStatus(e.userMessage());
        return std::nullopt;
    }
}

}  // namespace vantorel::chapters
