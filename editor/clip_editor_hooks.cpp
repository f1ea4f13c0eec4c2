#include "editor/clip_editor_view_model.h"

#include "core/transcript_quality_filter.h"
#include "language/clip_metadata_generator.h"
#include "language/llm_service.h"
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

}  // namespace vantorel::editor
