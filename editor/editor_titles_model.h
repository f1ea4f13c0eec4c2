#pragma once

#include "language/title_generation.h"

#include <QObject>
#include <QStringList>

namespace vantorel::editor {

class ClipEditorViewModel;

// The Titles tab's suggestions for the open clip: hook lines and scored
// titles made from its words. The title and the hook text they fill in are
// the draft's (saved with the clip); the suggestions live for the session.
// Main thread only.
class EditorTitlesModel : public QObject {
    Q_OBJECT
public:
    explicit EditorTitlesModel(ClipEditorViewModel& draft);

    // ---- hook lines -------------------------------------------------------------------
    // Up to three hook lines from the clip's words (the language model's when
    // one answers, else the rules); the first becomes the hook. The draft's
    // hookOptionsChanged tells of new lines.
    void generateHookOptions();
    bool isGeneratingHook() const { return isGeneratingHook_; }
    const QStringList& hookOptions() const { return hookOptions_; }
    // The rule-based lines for a context text.
    static QStringList ruleBasedHooks(const QString& context);
    // The line passes the hook filter: 8–90 characters, not a fragment or a
    // recogniser artefact, taken from the transcript or at most eight words.
    static bool isUsableHook(const QString& line, const QString& transcript);

    // ---- title suggestions ------------------------------------------------------------
    // Eight titles for the clip's words in the chosen style, scored and ranked
    // best first. Both lists are emptied when a request starts; when titles
    // come, the best is selected and becomes the title, unless the user changed
    // the title meanwhile. A request that yields none keeps the title and the
    // selection. Runs in the background; closing the editor cancels it.
    void generateTitleSuggestions();
    bool isGeneratingTitles() const { return isGeneratingTitles_; }
    // The scored titles, best first, and their texts in the same order.
    const QList<language::GeneratedTitle>& seoGeneratedTitles() const { return seoTitles_; }
    const QStringList& titleOptions() const { return titleOptions_; }
    // The chosen option; −1 while none is.
    int selectedSEOTitleIndex() const { return selectedTitleIndex_; }
    // Selects an option and makes its text the title; an index outside the
    // options does nothing.
    void selectTitleOption(int index);
    // The style the next request asks for; viral when the editor opens, not
    // stored with the clip.
    language::TitleGenerationStyle selectedTitleStyle() const { return titleStyle_; }
    void setSelectedTitleStyle(language::TitleGenerationStyle style);
    // A typed title scored the way the suggestions are, against the captions'
    // text (the hook text when the captions have none). Nothing is stored.
    language::GeneratedTitle makeEditedTitleEntry(const QString& text) const;

signals:
    void titleSuggestionsChanged();
    void selectedTitleStyleChanged();

private:
    ClipEditorViewModel& draft_;
    bool isGeneratingHook_ = false;
    QStringList hookOptions_;
    bool isGeneratingTitles_ = false;
    QList<language::GeneratedTitle> seoTitles_;
    QStringList titleOptions_;
    int selectedTitleIndex_ = -1;
    language::TitleGenerationStyle titleStyle_ = language::TitleGenerationStyle::viral;
    int titleVariant_ = 0;
};

}  // namespace vantorel::editor
