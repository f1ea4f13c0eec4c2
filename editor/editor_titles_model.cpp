#include "editor/editor_titles_model.h"

#include "core/background_work.h"
#include "core/transcript_quality_filter.h"
#include "editor/clip_editor_view_model.h"
#include "language/clip_metadata_generator.h"
#include "language/llm_service.h"
#include "language/title_quality_gate.h"
#include "language/title_scoring.h"

#include <QRegularExpression>

#include <algorithm>

namespace vantorel::editor {

namespace {

const QString kFallbackHook = QStringLiteral("Watch until the end");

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

EditorTitlesModel::EditorTitlesModel(ClipEditorViewModel& draft) : draft_(draft) {}

// ---- hook lines --------------------------------------------------------------------

bool EditorTitlesModel::isUsableHook(const QString& line, const QString& transcript) {
    const QString text = line.trimmed();
    if (text.size() < 8 || text.size() > 90) return false;
    if (core::TranscriptQualityFilter::isHallucinationPhrase(text)) return false;
    if (language::isDanglingFragment(text)) return false;
    const int words = int(text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).size());
    return language::isGroundedInTranscript(text, transcript) || words <= 8;
}

QStringList EditorTitlesModel::ruleBasedHooks(const QString& context) {
    const QString text = context.trimmed();
    if (text.size() < 9 || core::TranscriptQualityFilter::isHallucinationPhrase(text))
        return {kFallbackHook};
    QStringList hooks;
    for (const QString& sentence : language::ClipMetadataGenerator::candidateSentences(text, 3))
        if (isUsableHook(sentence, text)) hooks << sentence.trimmed();
    return hooks.isEmpty() ? QStringList{kFallbackHook} : hooks;
}

void EditorTitlesModel::generateHookOptions() {
    if (isGeneratingHook_) return;
    QString context = captionText(draft_.captions_);
    if (context.isEmpty()) context = draft_.hookText_.trimmed();
    if (context.isEmpty()) context = draft_.title_.trimmed();
    const QStringList rules = ruleBasedHooks(context);

    const auto install = [this](QStringList options) {
        isGeneratingHook_ = false;
        if (options.size() > 3) options = options.mid(0, 3);
        hookOptions_ = options;
        if (!options.isEmpty()) {
            draft_.hookText_ = options.front();
            draft_.markEdited();
        }
        emit draft_.hookOptionsChanged();
    };
    language::LLMService* llm = draft_.services_.llm;
    if (!llm || context.size() <= 10 || !llm->isAvailable()) {
        install(rules);
        return;
    }
    isGeneratingHook_ = true;
    emit draft_.hookOptionsChanged();
    const QString title = draft_.title_;
    const core::ClipCategory category = draft_.clip_.category;
    const core::CancellationToken token = draft_.backgroundWork_;
    core::runInBackground(
        this,
        [llm, title, category, context, token] {
            try {
                return llm->generateHooks(title, category, context, token);
            } catch (const std::exception& error) {
                qWarning().noquote()
                    << "[ClipEditor] AI hook generation failed, using rule-based:" << error.what();
                return QStringList{};
            }
        },
        [install, rules, context, token](const QStringList& lines) {
            if (token.isCancelled()) return;
            QStringList usable;
            for (const QString& line : lines)
                if (isUsableHook(line, context)) usable << line.trimmed();
            install(usable.isEmpty() ? rules : usable);
        });
}

// ---- title suggestions ---------------------------------------------------------------

void EditorTitlesModel::generateTitleSuggestions() {
    if (isGeneratingTitles_) return;
    // The captions' words; when they are few, the project transcript over the
    // clip's range if it says more; with no words at all, the hook text.
    QString text = captionText(draft_.captions_);
    if (text.size() <= 14) {
        QStringList spoken;
        for (const auto& segment : draft_.transcript_)
            if (segment.startTime < draft_.endTime_ && segment.endTime > draft_.startTime_)
                spoken << segment.text.trimmed();
        const QString range = spoken.join(' ').trimmed();
        if (range.size() > text.size()) text = range;
    }
    if (text.isEmpty()) text = draft_.hookText_.trimmed();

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

    auto generate = draft_.services_.generateTitles;
    if (!generate) {
        language::LLMService* llm = draft_.services_.llm;
        generate = [llm](const language::TitleRequest& r, const core::CancellationToken& token) {
            return language::generateTitles(r, llm ? *llm : offlineLanguageService(), token);
        };
    }
    const QString titleAtRequest = draft_.title_;
    const core::CancellationToken token = draft_.backgroundWork_;
    using Titles = QList<language::GeneratedTitle>;
    core::runInBackground(
        this,
        [generate, request, token] {
            try {
                return generate(request, token);
            } catch (const std::exception& error) {
                qWarning().noquote() << "[ClipEditor] Title suggestions failed:" << error.what();
                return Titles{};
            }
        },
        [this, token, titleAtRequest](Titles titles) {
            isGeneratingTitles_ = false;
            if (token.isCancelled()) return;
            std::stable_sort(titles.begin(), titles.end(), [](const auto& a, const auto& b) {
                return a.hookScore > b.hookScore;
            });
            if (!titles.isEmpty()) {
                seoTitles_ = titles;
                titleOptions_.clear();
                for (const auto& title : titles) titleOptions_ << title.text;
                if (draft_.title_ == titleAtRequest) {
                    selectedTitleIndex_ = 0;
                    if (draft_.title_ != titles.front().text) {
                        draft_.title_ = titles.front().text;
                        emit draft_.titleChanged();
                    }
                    draft_.markEdited();
                } else {
                    // A title typed while the suggestions were made stays.
                    selectedTitleIndex_ = int(titleOptions_.indexOf(draft_.title_));
                }
            }
            emit titleSuggestionsChanged();
        });
}

void EditorTitlesModel::selectTitleOption(int index) {
    if (index < 0 || index >= titleOptions_.size()) return;
    if (selectedTitleIndex_ != index) {
        selectedTitleIndex_ = index;
        emit titleSuggestionsChanged();
    }
    draft_.setTitle(titleOptions_.at(index));
}

void EditorTitlesModel::setSelectedTitleStyle(language::TitleGenerationStyle style) {
    if (style == titleStyle_) return;
    titleStyle_ = style;
    emit selectedTitleStyleChanged();
}

language::GeneratedTitle EditorTitlesModel::makeEditedTitleEntry(const QString& text) const {
    QString context = captionText(draft_.captions_);
    if (context.isEmpty()) context = draft_.hookText_;
    return language::makeEditedTitle(text, context);
}

}  // namespace vantorel::editor
