#include "editor/clip_editor_view_model.h"

#include "core/transcript_quality_filter.h"
#include "language/clip_metadata_generator.h"
#include "language/llm_service.h"
#include "language/title_generation.h"
#include "language/title_quality_gate.h"

#include <QFutureWatcher>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrent>

namespace vantorel::editor {

namespace {
const QString kFallbackHook = QStringLiteral("Watch until the end");
}

bool ClipEditorViewModel::isUsableHook(const QString& line, const QString& transcript) {
    const QString text = line.trimmed();
    if (text.size() < 8 || text.size() > 90) return false;
    if (core::TranscriptQualityFilter::isHallucinationPhrase(text)) return false;
    if (language::isDanglingFragment(text)) return false;
    const int words = int(text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).size());
    return language::isGroundedInTranscript(text, transcript) || words <= 8;
}

QStringList ClipEditorViewModel::ruleBasedHooks(const QString& context) {
    const QString text = context.trimmed();
    if (text.size() < 9 || core::TranscriptQualityFilter::isHallucinationPhrase(text))
        return {kFallbackHook};
    QStringList hooks;
    for (const QString& sentence : language::ClipMetadataGenerator::candidateSentences(text, 3))
        if (isUsableHook(sentence, text)) hooks << sentence.trimmed();
    return hooks.isEmpty() ? QStringList{kFallbackHook} : hooks;
}

void ClipEditorViewModel::generateHookOptions() {
    if (isGeneratingHook_) return;
    QStringList texts;
    for (const auto& line : captions_) texts << line.text;
    QString context = language::ClipMetadataGenerator::transcriptText(texts).trimmed();
    if (context.isEmpty()) context = hookText_.trimmed();
    if (context.isEmpty()) context = title_.trimmed();
    const QStringList rules = ruleBasedHooks(context);

    const auto install = [this](QStringList options) {
        isGeneratingHook_ = false;
        if (options.size() > 3) options = options.mid(0, 3);
        hookOptions_ = options;
        if (!options.isEmpty()) {
            hookText_ = options.front();
            markEdited();
        }
        emit hookOptionsChanged();
    };
    language::LLMService* llm = services_.llm;
    if (!llm || context.size() <= 10 || !llm->isAvailable()) {
        install(rules);
        return;
    }
    isGeneratingHook_ = true;
    emit hookOptionsChanged();
    const QString title = title_;
    const core::ClipCategory category = clip_.category;
    const core::CancellationToken token = backgroundWork_;
    auto* watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcher<QStringList>::finished, this,
            [watcher, install, rules, context, token] {
                QStringList lines = watcher->result();
                watcher->deleteLater();
                if (token.isCancelled()) return;
                QStringList usable;
                for (const QString& line : lines)
                    if (isUsableHook(line, context)) usable << line.trimmed();
                install(usable.isEmpty() ? rules : usable);
            });
    watcher->setFuture(QtConcurrent::run([llm, title, category, context, token] {
        try {
            return llm->generateHooks(title, category, context, token);
        } catch (const std::exception& error) {
            qWarning().noquote() << "[ClipEditor] AI hook generation failed, using rule-based:"
                                 << error.what();
            return QStringList{};
        }
    }));
}

void ClipEditorViewModel::generateTitleSuggestions() {
    if (isGeneratingTitles_) return;
    QStringList texts;
    for (const auto& line : captions_) texts << line.text;
    QString text = language::ClipMetadataGenerator::transcriptText(texts).trimmed();
    if (text.size() <= 14) {
        QStringList spoken;
        for (const auto& segment : transcript_)
            if (segment.startTime < endTime_ && segment.endTime > startTime_)
                spoken << segment.text.trimmed();
        const QString range = spoken.join(' ').trimmed();
        if (range.size() > text.size()) text = range;
    }
    if (text.isEmpty()) text = hookText_.trimmed();
    titleOptions_.clear();
    emit hookOptionsChanged();
    if (text.isEmpty()) return;

    const QString titleAtRequest = title_;
    if (!services_.llm) {
        if (const auto offline = language::ClipMetadataGenerator::offlineTitle(text)) {
            titleOptions_ = {*offline};
            selectTitleOption(0);
        }
        return;
    }
    isGeneratingTitles_ = true;
    emit hookOptionsChanged();
    language::TitleRequest request;
    request.transcript = text;
    request.projectTitle = project_.title;
    request.limit = 8;
    request.rotation = ++titleVariant_;
    language::LLMService* llm = services_.llm;
    const core::CancellationToken token = backgroundWork_;
    auto* watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcher<QStringList>::finished, this,
            [this, watcher, token, titleAtRequest] {
                const QStringList titles = watcher->result();
                watcher->deleteLater();
                if (token.isCancelled()) return;
                isGeneratingTitles_ = false;
                titleOptions_ = titles;
                // A title typed while the suggestions were made stays.
                if (!titles.isEmpty() && title_ == titleAtRequest) selectTitleOption(0);
                emit hookOptionsChanged();
            });
    watcher->setFuture(QtConcurrent::run([request, llm, token] {
        QStringList texts;
        try {
            auto titles = language::generateTitles(request, *llm, token);
            std::stable_sort(titles.begin(), titles.end(), [](const auto& a, const auto& b) {
                return a.hookScore > b.hookScore;
            });
            for (const auto& title : titles) texts << title.text;
        } catch (const std::exception& error) {
            qWarning().noquote() << "[ClipEditor] Title suggestions failed:" << error.what();
        }
        return texts;
    }));
}

void ClipEditorViewModel::selectTitleOption(int index) {
    if (index < 0 || index >= titleOptions_.size()) return;
    setTitle(titleOptions_.at(index));
}

}  // namespace vantorel::editor
