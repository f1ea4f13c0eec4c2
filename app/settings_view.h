#pragma once

#include "core/background_work.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTabWidget;

namespace vantorel::brandkit::views {
class BrandKitSettingsTab;
}

namespace vantorel::app {

class SettingsViewModel;

// A tab that another area adds to the settings window (export, social),
// made with the window's model, in the window's own order.
struct SettingsTab {
    // Where the window lists it: right after General, or after Brand Kit.
    enum class Place { afterGeneral, afterBrandKit };

    QString title;
    QString symbol;
    std::function<QWidget*(SettingsViewModel& model, QWidget* parent)> make;
    Place place = Place::afterBrandKit;

    static std::vector<SettingsTab>& registry();
};

// The settings window: General, the tabs registered after it (Export),
// Models, Brand Kit, the tabs registered after that (Social), then Language
// Model, where the local model is set up (the desktop has no system setting
// for it). Each tab writes its values when it is left or the window closes;
// the appearance choice is written and applied at once.
class SettingsView : public QDialog {
    Q_OBJECT
public:
    enum class Section { general, models, languageModel, brandKit };

    explicit SettingsView(QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsViewModel& model() { return *model_; }
    void showSection(Section section);
    Section currentSection() const;
    QTabWidget* tabs() const { return tabs_; }

    // Controls, for tests.
    QComboBox* appearancePicker() const { return appearance_; }
    QCheckBox* launchAtLoginToggle() const { return launchAtLogin_; }
    QSlider* wordThresholdSlider() const { return wordSlider_; }
    QLabel* wordThresholdLabel() const { return wordLabel_; }
    QSlider* cohesionSlider() const { return cohesionSlider_; }
    QLabel* cohesionLabel() const { return cohesionLabel_; }
    QLineEdit* languageModelAddressField() const { return lmAddress_; }
    QLineEdit* languageModelNameField() const { return lmModel_; }
    QLabel* languageModelStatus() const { return lmStatus_; }
    brandkit::views::BrandKitSettingsTab* brandKitTab() const { return brandKitTab_; }

    // Asks the language model whether it answers and shows the result.
    void refreshLanguageModelStatus();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildGeneralTab();
    QWidget* buildModelsTab();
    QWidget* buildLanguageModelTab();
    void leaveTab(int index);
    void syncFromModel();

    SettingsViewModel* model_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    int generalIndex_ = 0, modelsIndex_ = 1, languageIndex_ = 2, brandKitIndex_ = 3;
    brandkit::views::BrandKitSettingsTab* brandKitTab_ = nullptr;
    int lastIndex_ = 0;
    QComboBox* appearance_ = nullptr;
    QCheckBox* launchAtLogin_ = nullptr;
    QCheckBox* autoOpen_ = nullptr;
    QSlider* wordSlider_ = nullptr;
    QLabel* wordLabel_ = nullptr;
    QSlider* cohesionSlider_ = nullptr;
    QLabel* cohesionLabel_ = nullptr;
    QLineEdit* lmAddress_ = nullptr;
    QLineEdit* lmModel_ = nullptr;
    QLabel* lmStatus_ = nullptr;
    QLabel* lmStatusDot_ = nullptr;
    // Last: its work ends before the labels it reports to go.
    core::BackgroundRequests statusRequests_{this};
};

}  // namespace vantorel::app
