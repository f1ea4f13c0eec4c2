#pragma once

#include "core/cancellation.h"
#include "language/llm_service.h"
#include "language/title_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Ranked title candidates for one clip: five model titles in five archetypes
// when the model answers, filtered hard against the transcript; otherwise
// formula and transcript titles composed offline. Never empty.
namespace vantorel::language {

struct TitleRequest {
    QString transcript;
    std::optional<QString> projectTitle;
    TitleGenerationStyle style = TitleGenerationStyle::professional;
    bool safeFirst = false;
    int limit = 5;
    int rotation = 0;
    QStringList siblingTitles;
};

QList<GeneratedTitle> generateTitles(const TitleRequest& request, const LLMService& service,
                                     const core::CancellationToken& token);

// Throws when the model fails.
QList<DraftTitle> requestModelTitleDrafts(const TitleRequest& request, const TitleSlots& sl,
                                          const LLMService& service,
                                          const core::CancellationToken& token);

// The title prompt as one text, with its chat-role lines.
QString buildTitlePrompt(const QString& transcript, const std::optional<QString>& projectTitle,
                         const TitleSlots& sl, TitleGenerationStyle style,
                         const QStringList& siblingTitles);
// The same prompt as the request sends it: the role lines become separate chat
// messages (system: the expert's rules; user: the task, titles and transcript).
ModelPrompt buildTitleRequestPrompt(const QString& transcript,
                                    const std::optional<QString>& projectTitle,
                                    const TitleSlots& sl, TitleGenerationStyle style,
                                    const QStringList& siblingTitles);

}  // namespace vantorel::language
