#include "transcript/project_transcript_view_model.h"

#include "core/database_service.h"
#include "core/error.h"
#include "transcript/clip_range.h"
#include "transcript/transcript_text.h"
#include "transcription/word_timing_helpers.h"
#include "ui/app_error_handler.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QStringList>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTranscriptClip, "vantorel.transcript.TranscriptClip")

namespace vantorel::transcript {

namespace {

const QString kFontKey = QStringLiteral("transcriptPanelFontSize");
constexpr double kRowTolerance = 0.02;

std::optional<TrimWordItem> itemFor(const core::WordTiming& word) {
    const QString text = word.word.trimmed();
    if (text.isEmpty()) return std::nullopt;
    return TrimWordItem{word.id, text, word.start, word.end, word.speakerID};
}

}  // namespace

ProjectTranscriptViewModel::ProjectTranscriptViewModel(core::Project project,
                                                       TranscriptLoader loader, ClipCreator creator,
                                                       QObject* parent)
    : QObject(parent),
      project_(std::move(project)),
      loader_(std::move(loader)),
      creator_(std::move(creator)) {
    const int stored = QSettings().value(kFontKey, kFontSizeDefault).toInt();
    if (stored >= kFontSizeMin && stored <= kFontSizeMax) fontSize_ = stored;
    statusClear_.setSingleShot(true);
    connect(&statusClear_, &QTimer::timeout, this, [this] {
        if (status_ == statusClearText_) setDirectStatus(std::nullopt, false);
    });
}

ProjectTranscriptViewModel::ProjectTranscriptViewModel(core::Project project,
                                                       core::DatabaseService& store,
                                                       QObject* parent)
    : ProjectTranscriptViewModel(
          std::move(project), [&store](const QUuid& id) { return store.loadLatestTranscript(id); },
          [&store](const core::Project& p, double start, double end) {
              const StoreClipCreator& create = storeClipCreator();
              if (!create) throw core::Error(QStringLiteral("Clips cannot be created from here."));
              return create(store, p, start, end);
          },
          parent) {}

ProjectTranscriptViewModel::StoreClipCreator& ProjectTranscriptViewModel::storeClipCreator() {
    static StoreClipCreator creator;
    return creator;
}

void ProjectTranscriptViewModel::loadTranscript() {
    isLoading_ = true;
    loadError_.reset();
    qCInfo(lcTranscriptClip, "[TranscriptClip] transcript_sheet_opened project=%s",
           qPrintable(project_.id.toString(QUuid::WithoutBraces)));
    std::optional<core::TranscriptSegments> segments;
    try {
        if (loader_) segments = loader_(project_.id);
    } catch (const std::exception& error) {
        qCWarning(lcTranscriptClip).noquote()
            << "[TranscriptClip] transcript_load_failed" << error.what();
        segments.reset();
    }
    allWords_.clear();
    if (segments)
        for (const auto& segment : *segments)
            allWords_.insert(allWords_.end(), segment.wordTimings.begin(),
                             segment.wordTimings.end());
    std::stable_sort(allWords_.begin(), allWords_.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    allItems_.clear();
    sentences_.clear();
    if (allWords_.empty()) {
        loadError_ = QStringLiteral(
            "No transcript for this project yet. Run Analyze on the video first, then open "
            "Transcript again.");
        qCInfo(lcTranscriptClip, "[TranscriptClip] transcript_empty project=%s",
               qPrintable(project_.id.toString(QUuid::WithoutBraces)));
        isLoading_ = false;
        emit changed();
        return;
    }
    const auto spans = transcription::WordTimingHelpers::splitIntoSentences(allWords_);
    std::size_t first = 0;  // words before this one ended before the previous span
    for (const auto& span : spans) {
        SentenceRow row{QUuid::createUuid(), span.startTime, span.endTime, span.text, {}};
        while (first < allWords_.size() && allWords_[first].start < span.startTime - 1.0) ++first;
        for (std::size_t i = first; i < allWords_.size(); ++i) {
            const auto& word = allWords_[i];
            if (word.start > span.endTime + kRowTolerance) break;
            if (word.start >= span.startTime - kRowTolerance &&
                word.end <= span.endTime + kRowTolerance)
                if (auto item = itemFor(word)) row.words.push_back(*item);
        }
        if (!row.words.empty()) sentences_.push_back(std::move(row));
    }
    if (spans.empty()) {
        SentenceRow row{QUuid::createUuid(), allWords_.front().start, allWords_.back().end, {}, {}};
        QStringList texts;
        for (const auto& word : allWords_)
            if (auto item = itemFor(word)) {
                texts << item->text;
                row.words.push_back(*item);
            }
        row.text = texts.join(QLatin1Char(' '));
        sentences_.push_back(std::move(row));
    } else {
        qCInfo(lcTranscriptClip, "[TranscriptClip] transcript_loaded words=%d sentences=%d",
               int(allWords_.size()), int(sentences_.size()));
    }
    // The arrow keys step through the words the rows show, row by row: a
    // word that falls outside every sentence is not reachable by pointer
    // either.
    for (const auto& row : sentences_)
        allItems_.insert(allItems_.end(), row.words.begin(), row.words.end());
    isLoading_ = false;
    emit changed();
}

void ProjectTranscriptViewModel::setSearchText(const QString& text) {
    if (text == searchText_) return;
    searchText_ = text;
    emit changed();
}

std::vector<const SentenceRow*> ProjectTranscriptViewModel::filteredSentences() const {
    const QString query = searchText_.trimmed();
    std::vector<const SentenceRow*> out;
    for (const auto& row : sentences_)
        if (query.isEmpty() || row.text.contains(query, Qt::CaseInsensitive)) out.push_back(&row);
    return out;
}

bool ProjectTranscriptViewModel::hasNoSearchMatches() const {
    return !searchText_.trimmed().isEmpty() && !sentences_.empty() && filteredSentences().empty();
}

bool ProjectTranscriptViewModel::matchesSearch(const TrimWordItem& word) const {
    const QString query = searchText_.trimmed();
    return !query.isEmpty() && word.text.contains(query, Qt::CaseInsensitive);
}

void ProjectTranscriptViewModel::selectWord(const TrimWordItem& word, bool force) {
    if (isCreating_) return;
    if (!force && isFillerWord(word.text)) {
        setStatus(QStringLiteral("“") + word.text +
                      QStringLiteral("” looks like a filler — press and hold to use it, or pick "
                                     "another word."),
                  false, true);
        return;
    }
    status_.reset();
    statusIsError_ = false;
    if (mode_ == SelectionMode::setStart || !start_) {
        if (mode_ == SelectionMode::setStart && end_ && end_->absoluteEnd <= word.absoluteStart)
            end_.reset();
        start_ = word;
    } else if (word.absoluteEnd <= start_->absoluteStart) {
        start_ = word;
        end_.reset();
    } else {
        end_ = word;
    }
    mode_ = SelectionMode::setEnd;
    emit changed();
}

void ProjectTranscriptViewModel::moveSelection(int delta) {
    if (isCreating_ || delta == 0 || allItems_.empty()) return;
    const std::optional<TrimWordItem>& anchor =
        mode_ == SelectionMode::setEnd && end_ ? end_ : start_;
    auto it = anchor ? std::find_if(allItems_.begin(), allItems_.end(),
                                    [&anchor](const auto& i) { return i.id == anchor->id; })
                     : allItems_.end();
    if (it == allItems_.end()) {
        selectWord(allItems_.front(), true);
        return;
    }
    const long index =
        std::clamp<long>(long(it - allItems_.begin()) + delta, 0, long(allItems_.size()) - 1);
    selectWord(allItems_[std::size_t(index)], true);
}

void ProjectTranscriptViewModel::clearSelection() {
    start_.reset();
    end_.reset();
    mode_ = SelectionMode::setStart;
    status_.reset();
    statusIsError_ = false;
    emit changed();
}

void ProjectTranscriptViewModel::setSelectionMode(SelectionMode mode) {
    mode_ = mode;
    emit changed();
}

bool ProjectTranscriptViewModel::isInsideSelection(const TrimWordItem& word) const {
    if (!start_) return false;
    const double a = start_->absoluteStart;
    const double b = end_ ? end_->absoluteEnd : start_->absoluteEnd;
    return word.absoluteEnd > std::min(a, b) && word.absoluteStart < std::max(a, b);
}

WordRole ProjectTranscriptViewModel::role(const TrimWordItem& word) const {
    if (start_ && word.id == start_->id) return WordRole::start;
    if (end_ && word.id == end_->id) return WordRole::end;
    return isInsideSelection(word) ? WordRole::selected : WordRole::none;
}

double ProjectTranscriptViewModel::selectionStartTime() const {
    if (!start_) return 0.0;
    return end_ ? std::min(start_->absoluteStart, end_->absoluteStart) : start_->absoluteStart;
}

double ProjectTranscriptViewModel::selectionEndTime() const {
    if (!start_) return 0.0;
    return end_ ? std::max(start_->absoluteEnd, end_->absoluteEnd) : start_->absoluteEnd;
}

QString ProjectTranscriptViewModel::selectionSummary() const {
    if (!start_) return QStringLiteral("Choose a start word, then press Create Clip.");
    const QString start = core::formatMinutesSeconds(start_->absoluteStart);
    if (!end_)
        return QStringLiteral("Start ") + start +
               QStringLiteral(" · End will be chosen automatically (~12–35s). You can trim later.");
    return QStringLiteral("Start ") + start + QStringLiteral(" → End ") +
           core::formatMinutesSeconds(end_->absoluteEnd) + QStringLiteral(" · ") +
           compactDurationText(std::max(selectionEndTime() - selectionStartTime(), 0.0));
}

void ProjectTranscriptViewModel::setFontSize(int size) {
    const int clamped = std::clamp(size, kFontSizeMin, kFontSizeMax);
    if (clamped == fontSize_) return;
    fontSize_ = clamped;
    QSettings().setValue(kFontKey, fontSize_);
    emit changed();
}

void ProjectTranscriptViewModel::increaseFont() {
    setFontSize(fontSize_ + 2);
}
void ProjectTranscriptViewModel::decreaseFont() {
    setFontSize(fontSize_ - 2);
}

void ProjectTranscriptViewModel::setDirectStatus(std::optional<QString> text, bool isError) {
    status_ = std::move(text);
    statusIsError_ = isError;
    emit changed();
}

void ProjectTranscriptViewModel::setStatus(const QString& text, bool isError, bool autoClear) {
    statusClear_.stop();
    setDirectStatus(text, isError);
    if (autoClear) {
        statusClearText_ = text;
        statusClear_.start(isError ? kErrorClearMs : kStatusClearMs);
    }
}

std::optional<core::Clip> ProjectTranscriptViewModel::createClip() {
    if (!start_ || isCreating_) return std::nullopt;
    isCreating_ = true;
    const bool aiEnd = !end_;
    statusClear_.stop();
    setDirectStatus(QStringLiteral("Creating clip…"), false);
    const double L = std::max(project_.duration, 0.1);
    double start = 0.0;
    double end = 0.0;
    if (aiEnd) {
        core::WordTiming seed;
        seed.id = QUuid::createUuid();
        seed.start = start_->absoluteStart;
        seed.end = std::max(start_->absoluteEnd, start_->absoluteStart + 0.01);
        std::tie(start, end) = ClipRange::clipWindowForStartWord(seed, allWords_, L, 1.0);
    } else {
        const double lo = std::min(start_->absoluteStart, end_->absoluteStart);
        double hi = std::max(start_->absoluteEnd, end_->absoluteEnd);
        if (hi - lo < 1.0) hi = std::min(lo + 1.0, L);
        start = std::max(lo, 0.0);
        end = std::min(hi, L);
    }
    qCInfo(lcTranscriptClip, "[TranscriptClip] transcript_create start=%.2f end=%.2f aiEnd=%s",
           start, end, aiEnd ? "true" : "false");
    std::optional<core::Clip> clip;
    try {
        clip = creator_(project_, start, end);
        qCInfo(lcTranscriptClip, "[TranscriptClip] transcript_create_ok dur=%.1fs", end - start);
        // "Creating clip…" stays: the sheet shows its success card and closes.
    } catch (const std::exception& error) {
        const auto* own = dynamic_cast<const core::Error*>(&error);
        const QString text = own ? own->userMessage() : QString::fromUtf8(error.what());
        ui::AppErrorHandler::shared().showError(error);
        setStatus(text, true, true);
        qCCritical(lcTranscriptClip, "[TranscriptClip] transcript_create_fail error=%s",
                   qPrintable(text));
    }
    isCreating_ = false;
    emit changed();
    return clip;
}

}  // namespace vantorel::transcript
