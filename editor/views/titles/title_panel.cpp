#include "editor/views/titles/title_panel.h"

#include "editor/clip_editor_view_model.h"
#include "editor/views/titles/hook_frame_editor.h"
#include "language/views/seo_title_suggestions_view.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace vantorel::editor {

namespace DS = ui::DS;

TitlePanel::TitlePanel(ClipEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("titlePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 32);
    column->setSpacing(24);

    auto* intro = new QLabel(
        tr("Titles for discovery and the opening hook frame — separate from on-video captions."),
        this);
    intro->setWordWrap(true);
    intro->setFont(DS::fontCaption());
    ui::bindStyleSheet(intro,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    column->addWidget(intro);

    language::SEOTitleSuggestionsView::Inputs inputs;
    inputs.headerTitle = tr("SEO Title Options");
    inputs.generateButtonLabel = tr("Generate AI Titles");
    inputs.loadingButtonLabel = tr("Generating…");
    inputs.multiline = false;
    inputs.placeholder = tr("SEO title for TikTok, Reels & Shorts…");
    suggestions_ = new language::SEOTitleSuggestionsView(inputs, this);
    suggestions_->setObjectName(QStringLiteral("titleSuggestions"));
    applyLook();
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, &TitlePanel::applyLook);
    suggestions_->setRescore(
        [this](const QString& text) { return model_.titles().makeEditedTitleEntry(text); });
    column->addWidget(suggestions_);
    connect(suggestions_, &language::SEOTitleSuggestionsView::regenerateRequested, &model_.titles(),
            &EditorTitlesModel::generateTitleSuggestions);
    connect(suggestions_, &language::SEOTitleSuggestionsView::selectedIndexChanged,
            &model_.titles(), &EditorTitlesModel::selectTitleOption);
    connect(suggestions_, &language::SEOTitleSuggestionsView::customTitleChanged, &model_,
            &ClipEditorViewModel::setTitle);
    connect(suggestions_, &language::SEOTitleSuggestionsView::selectedStyleChanged,
            &model_.titles(), &EditorTitlesModel::setSelectedTitleStyle);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    ui::bindStyleSheet(divider, [] {
        return QStringLiteral("background: %1; border: none;").arg(DS::separator().name());
    });
    column->addWidget(divider);

    hook_ = new HookFrameEditor(model_, this);
    column->addWidget(hook_);
    column->addStretch(1);

    connect(&model_, &ClipEditorViewModel::titleChanged, this, &TitlePanel::syncTitle);
    connect(&model_.titles(), &EditorTitlesModel::titleSuggestionsChanged, this,
            &TitlePanel::syncSuggestions);
    connect(&model_.titles(), &EditorTitlesModel::selectedTitleStyleChanged, this,
            [this] { suggestions_->setSelectedStyle(model_.titles().selectedTitleStyle()); });
    suggestions_->setSelectedStyle(model_.titles().selectedTitleStyle());
    syncSuggestions();
    syncTitle();
}

void TitlePanel::applyLook() {
    language::SEOTitleSuggestionsView::Look look;
    look.windowBackground = DS::windowBackground();
    look.controlBackground = DS::controlBackground();
    look.separator = DS::separator();
    look.textPrimary = DS::textPrimary();
    look.textSecondary = DS::textSecondary();
    look.accent = DS::accent();
    look.orange = DS::warning();
    look.green = DS::success();
    suggestions_->setLook(look);
}

void TitlePanel::syncSuggestions() {
    suggestions_->setLoading(model_.titles().isGeneratingTitles());
    suggestions_->setGeneratedTitles(model_.titles().seoGeneratedTitles());
    suggestions_->setOptions(model_.titles().titleOptions());
    if (suggestions_->selectedIndex() != model_.titles().selectedSEOTitleIndex())
        suggestions_->setSelectedIndex(model_.titles().selectedSEOTitleIndex());
}

void TitlePanel::syncTitle() {
    suggestions_->setCustomTitle(model_.title());
}

}  // namespace vantorel::editor
