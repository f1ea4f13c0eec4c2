#pragma once

#include "brandkit/brand_kit.h"
#include "brandkit/caption_font_choice.h"
#include "captions/caption_gallery_look.h"
#include "captions/caption_style.h"
#include "captions/caption_template_store.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vantorel::ui {
class CompactColorWell;
}
namespace vantorel::transcription {
class TranscriptionLanguagePicker;
}

namespace vantorel::editor {

class ClipEditorViewModel;
class CaptionGalleryTile;
class CaptionStyleThumbnail;

enum class CaptionSettingsTab { presets, font, effects };
QString captionSettingsTabTitle(CaptionSettingsTab tab);

// The editor's Captions tab: the Presets, Font and Effects sub-tabs that edit
// the clip's caption style, the AI tools (filler words, profanity), the
// caption actions (style to all clips, templates) and the Advanced group
// (transcription language, re-transcription, translation, burn-in switch).
// Each sub-tab and the tools below them live in their own source file
// (captions_panel_presets, _font, _effects, _tools).
// Keeps no copy of the style: every control reads the model and writes
// through updateCaptionStyle, so the live preview redraws at once and the
// model's autosave stores the change.
class CaptionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit CaptionsPanel(ClipEditorViewModel& model, QWidget* parent = nullptr);

    // ---- selection state ----
    captions::CaptionPreset selectedPreset() const { return selectedPreset_; }
    const std::optional<QString>& selectedGalleryLookID() const { return selectedLookID_; }
    CaptionSettingsTab settingsTab() const { return tab_; }
    void setSettingsTab(CaptionSettingsTab tab);

    // ---- actions ----
    void applyCaptionPreset(captions::CaptionPreset preset);
    void applyGalleryLook(const captions::CaptionGalleryLook& look);
    void setCaptionsEnabled(bool on);
    // The preview's frame changed shape: the selected look is fitted again,
    // keeping what the user changed since choosing it.
    void previewAspectRatioChanged();
    void toggleFillerRemoval();
    void confirmApplyStyleToAllClips();
    void saveCaptionTemplate();
    void loadCaptionTemplate(const captions::CaptionTemplateStore::Template& t);
    void deleteCaptionTemplate(const QUuid& id);
    void reloadCaptionTemplates();
    // The brand kit whose custom fonts the Family menu lists.
    void setBrandKit(const brandkit::BrandKit& kit);

    const std::vector<captions::CaptionTemplateStore::Template>& templates() const {
        return templates_;
    }

    // ---- the edge colour as shown and its writer ----
    static QString edgeColorHex(const captions::CaptionStyle& style);
    // Stores `hex` as the edge colour when it is a complete "#RRGGBB" colour;
    // returns false (nothing stored) otherwise.
    bool applyEdgeColor(const QString& hex);

    QStackedWidget* subTabStack() const { return stack_; }
    QWidget* presetsPage() const { return presetsPage_; }
    QWidget* fontPage() const { return fontPage_; }
    QWidget* effectsPage() const { return effectsPage_; }

private:
    QWidget* buildSubTabBar();
    QWidget* buildPresets();
    QWidget* buildFont();
    QWidget* buildEffects();
    QWidget* buildAITools();
    QWidget* buildCaptionActions();
    // The confirmation before copying the style to every clip: true for "Apply to All".
    bool askApplyAll();
    QWidget* buildAdvanced();
    void updateStyle(const std::function<void(captions::CaptionStyle&)>& change);
    void sync();
    // Each sub-tab's controls from the style (while syncing_ holds).
    void syncPresets(const captions::CaptionStyle& s);
    void syncFont(const captions::CaptionStyle& s);
    void syncEffects(const captions::CaptionStyle& s);
    void syncTemplates();
    void syncTools();
    void rebuildFamilies();

    ClipEditorViewModel& model_;
    captions::CaptionPreset selectedPreset_ = captions::CaptionPreset::bold;
    std::optional<QString> selectedLookID_;
    // The look's style as applied, to tell the user's later edits from it.
    std::optional<captions::CaptionStyle> lookBase_;
    CaptionSettingsTab tab_ = CaptionSettingsTab::presets;
    std::vector<captions::CaptionTemplateStore::Template> templates_;
    brandkit::BrandKit brandKit_;
    bool syncing_ = false;
    bool showSaveTemplate_ = false;
    double lastAspect_ = 0;

    std::map<CaptionSettingsTab, QPushButton*> tabButtons_;
    QStackedWidget* stack_ = nullptr;
    QWidget* presetsPage_ = nullptr;
    QWidget* fontPage_ = nullptr;
    QWidget* effectsPage_ = nullptr;
    ui::CompactColorWell* styleColorWell_ = nullptr;
    std::vector<CaptionStyleThumbnail*> presetTiles_;
    std::vector<CaptionGalleryTile*> lookTiles_;

    QComboBox* family_ = nullptr;
    // What each row of the Family menu names, in the menu's order.
    std::vector<brandkit::CaptionFontChoice> families_;
    ui::CompactColorWell* fontColorWell_ = nullptr;
    QButtonGroup* sizeGroup_ = nullptr;
    QComboBox* weight_ = nullptr;
    QButtonGroup* caseGroup_ = nullptr;
    QPushButton* italic_ = nullptr;
    QPushButton* underline_ = nullptr;
    ui::CompactColorWell* inactiveWell_ = nullptr;
    QSlider* stroke_ = nullptr;
    QLabel* strokeValue_ = nullptr;

    QCheckBox* highlight_ = nullptr;
    QWidget* activeStyleRow_ = nullptr;
    QButtonGroup* activeStyleGroup_ = nullptr;
    QComboBox* edgeStyle_ = nullptr;
    QWidget* edgeColorRow_ = nullptr;
    QLineEdit* edgeColorField_ = nullptr;
    ui::CompactColorWell* edgeWell_ = nullptr;
    QButtonGroup* linesGroup_ = nullptr;
    QButtonGroup* wordsGroup_ = nullptr;
    QButtonGroup* positionGroup_ = nullptr;
    QLabel* fineTuneStatus_ = nullptr;
    QSlider* fineTune_ = nullptr;
    QCheckBox* backdrop_ = nullptr;
    QWidget* opacityRow_ = nullptr;
    QSlider* opacity_ = nullptr;
    QWidget* shapeRows_ = nullptr;
    std::vector<QPushButton*> shapeTiles_;
    QSlider* roundness_ = nullptr;
    QLabel* roundnessValue_ = nullptr;

    QPushButton* filler_ = nullptr;
    QLabel* fillerStatus_ = nullptr;
    QPushButton* censor_ = nullptr;
    QPushButton* applyAll_ = nullptr;
    QLabel* applyAllBadge_ = nullptr;
    QPushButton* saveTemplate_ = nullptr;
    QToolButton* loadTemplate_ = nullptr;
    QWidget* templateNameRow_ = nullptr;
    QLineEdit* templateName_ = nullptr;
    QPushButton* templateSave_ = nullptr;
    QWidget* chipsScroll_ = nullptr;
    QWidget* chips_ = nullptr;
    QLabel* templateError_ = nullptr;

    transcription::TranscriptionLanguagePicker* language_ = nullptr;
    QPushButton* retranscribe_ = nullptr;
    QLabel* transcribeStatus_ = nullptr;
    QCheckBox* burnIn_ = nullptr;
};

}  // namespace vantorel::editor
