#include "editor/clip_editor_view_model.h"

#include "language/clip_metadata_generator.h"
#include "language/llm_service.h"
#include "language/title_generation.h"
#include "language/title_scoring.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>

namespace vantorel::editor {

namespace {

const language::LLMService& offlineLanguageService() {
    // Kept for the life of the process: a title request may outlive its editor.
    static const auto* service =
        new language::LLMService(std::make_shared<platform::AbsentLanguageModel>());
    return *service;
}

QString captionText(const captions::CaptionLines& lines) {
    QStringList texts;
    for (const auto& line : lines) texts << line.text;
    return language::ClipMetadataGenerator::transcriptText(texts).trimmed();
}

}  // namespace

void ClipEditorViewModel::generateTitleSuggestions() {
    if (isGeneratingTitles_) return;
    // The captions' words; when they are few, the project transcript over the
    // clip's range if it says more; with no words at all, the hook text.
    QString text = captionText(captions_);
    if (text.size() <= 14) {
        QStringList spoken;
        for (const auto& segment : transcript_)
            if (segment.startTime < endTime_ && segment.endTime > startTime_)
                spoken << segment.text.trimmed();
        const QString range = spoken.join(' ').trimmed();
        if (range.size() > text.size()) text = range;
    }
    if (text.isEmpty()) text = hookText_.trimmed();

    seoTitles_.clear();
    titleOptions_.clear();
    const int variant = ++titleVariant_;
    if (text.isEmpty()) {
        emit titleSuggestionsChanged();
        return;
    }
    isGeneratingTitles_ = true;
    emit titleSuggestionsChanged();

    language::TitleRequest request;
    request.transcript = text;
    request.style = titleStyle_;
    // Every style but viral leads with the safe search titles.
    request.safeFirst = titleStyle_ != language::TitleGenerationStyle::viral;
    request.limit = 8;
    request.rotation = variant;

    auto generate = services_.generateTitles;
    if (!generate) {
        language::LLMService* llm = services_.llm;
        generate = [llm](const language::TitleRequest& r, const core::CancellationToken& token) {
            return language::generateTitles(r, llm ? *llm : offlineLanguageService(), token);
        };
    }
    const QString titleAtRequest = title_;
    const core::CancellationToken token = backgroundWork_;
    using Titles = QList<language::GeneratedTitle>;
    auto* watcher = new QFutureWatcher<Titles>(this);
    connect(watcher, &QFutureWatcher<Titles>::finished, this,
            [this, watcher, token, titleAtRequest] {
                Titles titles = watcher->result();
                watcher->deleteLater();
                isGeneratingTitles_ = false;
                if (token.isCancelled()) return;
                std::stable_sort(titles.begin(), titles.end(), [](const auto& a, const auto& b) {
                    return a.hookScore > b.hookScore;
                });
                if (!titles.isEmpty()) {
                    seoTitles_ = titles;
                    titleOptions_.clear();
                    for (const auto& title : titles) titleOptions_ << title.text;
                    if (title_ == titleAtRequest) {
                        selectedTitleIndex_ = 0;
                        if (title_ != titles.front().text) {
                            title_ = titles.front().text;
                            emit titleChanged();
                        }
                        markEdited();
                    } else {
                        // A title typed while the suggestions were made stays.
                        selectedTitleIndex_ = int(titleOptions_.indexOf(title_));
                    }
                }
                emit titleSuggestionsChanged();
            });
    watcher->setFuture(QtConcurrent::run([generate, request, token] {
        try {
            return generate(request, token);
        } catch (const std::exception& error) {
            qWarning().noquote() << "[ClipEditor] Title suggestions failed:" << error.what();
            return Titles{};
        }
    }));
}

void ClipEditorViewModel::selectTitleOption(int index) {
    if (index < 0 || index >= titleOptions_.size()) return;
    if (selectedTitleIndex_ != index) {
        selectedTitleIndex_ = index;
        emit titleSuggestionsChanged();
    }
    setTitle(titleOptions_.at(index));
}

void ClipEditorViewModel::setSelectedTitleStyle(language::TitleGenerationStyle style) {
    if (style == titleStyle_) return;
    titleStyle_ = style;
    emit selectedTitleStyleChanged();
}

language::GeneratedTitle ClipEditorViewModel::makeEditedTitleEntry(const QString& text) const {
    QString context = captionText(captions_);
    if (context.isEmpty()) context = hookText_;
    return language::makeEditedTitle(text, context);
}

}  // namespace vantorel::editor
