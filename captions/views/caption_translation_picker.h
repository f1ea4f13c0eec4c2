#pragma once

#include "captions/caption_translation_picker_view_model.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

// The clip editor's caption translation picker: "Translate captions" with a
// language menu (Off and the catalog's languages), a note for languages that
// can only be reached by translation, and the button that starts it.
namespace vantorel::captions {

class CaptionTranslationPicker : public QWidget {
    Q_OBJECT
public:
    CaptionTranslationPicker(CaptionTranslationCatalog& catalog, QString sourceLanguageCode,
                             CaptionTranslationPickerViewModel::TranslateAction onTranslate,
                             QWidget* parent = nullptr);

    CaptionTranslationPickerViewModel& viewModel() { return *viewModel_; }
    QComboBox* languageMenu() const { return menu_; }
    QLabel* noteLabel() const { return note_; }
    QPushButton* translateButton() const { return button_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildMenu();
    void updateFromState();

    CaptionTranslationPickerViewModel* viewModel_ = nullptr;
    QComboBox* menu_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* unavailable_ = nullptr;
    QPushButton* button_ = nullptr;
};

}  // namespace vantorel::captions
