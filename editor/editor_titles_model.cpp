#include "editor/editor_titles_model.h"

#include "captions/caption_timing_checks.h"
#include "core/background_work.h"
#include "core/transcript_quality_filter.h"
#include "core/with_timeout.h"
#include "editor/clip_editor_view_model.h"
#include "editor/editor_logging.h"
#include "language/clip_metadata_generator.h"
#include "language/llm_service.h"
#include "language/title_quality_gate.h"
#include "language/title_scoring.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace vantorel::editor {

namespace {

const QString kFallbackHook = QStringLiteral("Watch until the end");
const QString kRuleHooksBanner = QStringLiteral("Hooks generated from your transcript.");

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

void EditorTitlesModel::load(const QString& title, const QString& hookText) {
    title_ = title;
    hookText_ = hookText;
}

void EditorTitlesModel::setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    emit titleChanged();
    draft_.markEdited();
}

void EditorTitlesModel::setHookText(const QString& hook) {
    if (hook == hookText_) return;
    hookText_ = hook;
    emit hookOptionsChanged();
    draft_.markEdited();
}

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
    QString context = captionText(draft_.captions());
    if (context.isEmpty()) context = hookText_.trimmed();
    if (context.isEmpty()) context = title_.trimmed();
    const QStringList rules = ruleBasedHooks(context);
    language::LLMService* llm = draft_.services().llm;
    const bool modelAvailable = llm && llm->isAvailable();

    // `source` is the list the options come from; it is compared with the
    // rule lines to tell the user when the model's lines were not used.
    const auto install = [this, rules, modelAvailable](const QStringList& source) {
        isGeneratingHook_ = false;
        const QStringList options = source.mid(0, 3);
        if (!options.isEmpty()) {
            hookOptions_ = options;
            hookText_ = options.front();
        }
        emit hookOptionsChanged();
        if (modelAvailable) {
            if (source == rules && draft_.services().showBanner)
                draft_.services().showBanner(kRuleHooksBanner);
        } else if (draft_.services().checkLanguageModel) {
            draft_.services().checkLanguageModel();
        }
        if (!options.isEmpty()) draft_.markEdited();
    };
    if (!modelAvailable || context.size() <= 10) {
        install(rules);
        return;
    }
    isGeneratingHook_ = true;
    emit hookOptionsChanged();
    const QString title = title_;
    const core::ClipCategory category = draft_.clip().category;
    const core::CancellationToken token = draft_.backgroundToken();
    const double limit = draft_.services().hookRequestTimeoutSeconds;
    // The model's lines, or none when the request failed or ran out of time.
    using Answer = std::optional<QStringList>;
    core::runInBackground(
        this,
        [llm, title, category, context, token, limit]() -> Answer {
            try {
                return core::withTimeout(
                    limit,
                    [&](const core::CancellationToken& request) {
                        return llm->generateHooks(title, category, context, request);
                    },
                    token);
            } catch (const std::exception& error) {
                qCWarning(lcEditor).noquote()
                    << "[ClipEditor] AI hook generation failed, using rule-based:" << error.what();
                return std::nullopt;
            }
        },
        [this, install, rules, context, token](const Answer& lines) {
            if (token.isCancelled()) {
                isGeneratingHook_ = false;
                return;
            }
            if (!lines || lines->isEmpty()) {
                install(rules);
                return;
            }
            // Lines that all fail the filter give no options: the rule lines
            // are for a model that gave nothing, not for one that gave junk.
            QStringList usable;
            for (const QString& line : *lines)
                if (isUsableHook(line, context)) usable << line;
            install(usable);
        });
}

// ---- title suggestions ---------------------------------------------------------------

void EditorTitlesModel::generateTitleSuggestions() {
    requestTitleSuggestions(true);
}

void EditorTitlesModel::requestTitleSuggestions(bool adoptBest) {
    // A request made while the automatic one runs replaces it; any other
    // request waits for the one under way.
    if (isGeneratingTitles_ && !automaticTitlesRunning_) return;
    automaticTitlesRunning_ = !adoptBest;
    // The captions' words; when they are few, the project transcript over the
    // clip's range if it says more; with no words at all, the hook text.
    QString text = captionText(draft_.captions());
    if (text.size() <= 14) {
        QStringList spoken;
        for (const auto& segment : draft_.captionText().fullTranscriptSegments())
            if (segment.startTime < draft_.endTime() && segment.endTime > draft_.startTime())
                spoken << segment.text.trimmed();
        const QString range = spoken.join(' ').trimmed();
        if (range.size() > text.size()) text = range;
    }
    if (text.isEmpty()) text = hookText_.trimmed();

    seoTitles_.clear();
    titleOptions_.clear();
    const int variant = ++titleVariant_;
    if (text.isEmpty()) {
        isGeneratingTitles_ = false;
        automaticTitlesRunning_ = false;
        emit titleSuggestionsChanged();
        return;
    }
    isGeneratingTitles_ = true;
    emit titleSuggestionsChanged();

    language::TitleRequest request;
    request.transcript = text;
    // Viral asks for viral titles; every other pick asks for professional ones,
    // led by the safe search titles.
    const bool viral = titleStyle_ == language::TitleGenerationStyle::viral;
    request.style = viral ? language::TitleGenerationStyle::viral
                          : language::TitleGenerationStyle::professional;
    request.safeFirst = !viral;
    request.limit = 8;
    request.rotation = variant;

    auto generate = draft_.services().generateTitles;
    if (!generate) {
        language::LLMService* llm = draft_.services().llm;
        generate = [llm](const language::TitleRequest& r, const core::CancellationToken& token) {
            return language::generateTitles(r, llm ? *llm : offlineLanguageService(), token);
        };
    }
    const QString titleAtRequest = title_;
    const core::CancellationToken token = draft_.backgroundToken();
    using Titles = QList<language::GeneratedTitle>;
    core::runInBackground(
        this,
        [generate, request, token] {
            try {
                return generate(request, token);
            } catch (const std::exception& error) {
                qCWarning(lcEditor).noquote()
                    << "[ClipEditor] Title suggestions failed:" << error.what();
                return Titles{};
            }
        },
        [this, token, titleAtRequest, variant, adoptBest](Titles titles) {
            if (variant != titleVariant_) return;  // a newer request replaced this one
            isGeneratingTitles_ = false;
            automaticTitlesRunning_ = false;
            if (token.isCancelled()) return;
            std::stable_sort(titles.begin(), titles.end(), [](const auto& a, const auto& b) {
                return a.hookScore > b.hookScore;
            });
            if (!titles.isEmpty()) {
                seoTitles_ = titles;
                titleOptions_.clear();
                for (const auto& title : titles) titleOptions_ << title.text;
                if (!adoptBest) {
                    // Suggestions made on opening only offer: the title
                    // stays the one the clip has.
                    selectedTitleIndex_ = int(titleOptions_.indexOf(title_));
                } else if (title_ == titleAtRequest) {
                    selectedTitleIndex_ = 0;
                    if (title_ != titles.front().text) {
                        title_ = titles.front().text;
                        emit titleChanged();
                    }
                    draft_.markEdited();
                } else {
                    // A title typed while the suggestions were made stays.
                    selectedTitleIndex_ = int(titleOptions_.indexOf(title_));
                }
            }
            emit titleSuggestionsChanged();
        });
}

// ---- suggestions on opening -----------------------------------------------------------

namespace {

// Word timings a suggestion can trust: enough words over enough of the clip,
// none held implausibly long.
bool timingsUsable(const std::vector<core::WordTiming>& words, double duration) {
    if (!captions::CaptionTimingRepair::timingsCoverDuration(words, duration)) {
        qCInfo(lcEditor).noquote()
            << "[ClipEditor] No suggestions on opening: the captions' timings "
               "do not cover the clip.";
        return false;
    }
    double first = std::numeric_limits<double>::max();
    double last = std::numeric_limits<double>::lowest();
    for (const auto& word : words) {
        if (word.end - word.start > 4.0) {
            qCInfo(lcEditor).noquote()
                << "[ClipEditor] No suggestions on opening: a caption word lasts "
                   "longer than 4 s.";
            return false;
        }
        first = std::min(first, word.start);
        last = std::max(last, word.end);
    }
    return !words.empty() && last - first >= 0.6 * duration;
}

}  // namespace

void EditorTitlesModel::autoGenerateMetadata() {
    if (hasAutoGeneratedMetadata_) return;
    const QString text = captionText(draft_.captions());
    if (text.size() < 9 || core::TranscriptQualityFilter::isHallucinationPhrase(text)) return;
    std::vector<core::WordTiming> words;
    for (const auto& line : draft_.captions())
        words.insert(words.end(), line.wordTimings.begin(), line.wordTimings.end());
    if (!timingsUsable(words, std::max(draft_.endTime() - draft_.startTime(), 0.1))) return;
    hasAutoGeneratedMetadata_ = true;
    requestTitleSuggestions(false);

    QStringList hooks;
    for (const QString& sentence : language::ClipMetadataGenerator::candidateSentences(text, 3))
        if (isUsableHook(sentence, text)) hooks << sentence.trimmed();
    if (hooks.isEmpty()) return;
    hookOptions_ = hooks;
    // Only an empty or stock hook is replaced; it is saved with the next save.
    const QString hook = hookText_.trimmed();
    if (hook.isEmpty() || hook == kFallbackHook) hookText_ = hooks.front();
    emit hookOptionsChanged();
}

void EditorTitlesModel::regenerateMetadataForNewWords() {
    hasAutoGeneratedMetadata_ = false;
    autoGenerateMetadata();
}

void EditorTitlesModel::selectTitleOption(int index) {
    if (index < 0 || index >= titleOptions_.size()) return;
    if (selectedTitleIndex_ != index) {
        selectedTitleIndex_ = index;
        emit titleSuggestionsChanged();
    }
    setTitle(titleOptions_.at(index));
}

void EditorTitlesModel::setSelectedTitleStyle(language::TitleGenerationStyle style) {
    if (style == titleStyle_) return;
    titleStyle_ = style;
    emit selectedTitleStyleChanged();
}

language::GeneratedTitle EditorTitlesModel::makeEditedTitleEntry(const QString& text) const {
    QString context = captionText(draft_.captions());
    if (context.isEmpty()) context = hookText_;
    return language::makeEditedTitle(text, context);
}

}  // namespace vantorel::editor
