#pragma once

#include "brandkit/brand_kit.h"
#include "import/import_choices.h"
#include "import/import_view_model.h"

#include <QFileDialog>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace vantorel::transcription {
class TranscriptionLanguagePicker;
}
namespace vantorel::ui {
class ToggleSwitch;
class TurningIndicator;
}  // namespace vantorel::ui

namespace vantorel::importer {

class SelectedFileCard;
class UploadCard;
class UrlFieldCard;

// The import screen: drop or browse a file, or paste a web video URL; the
// selected-file card, the error banner, the analysis settings and the start
// button. A thin widget over ImportViewModel; the run itself is handed on
// through analysisRequested.
class ImportView : public QWidget {
    Q_OBJECT
public:
    explicit ImportView(QWidget* parent = nullptr);
    ~ImportView() override;

    ImportViewModel& viewModel() { return viewModel_; }
    QLineEdit* urlField() const { return urlField_; }
    QLabel* urlSitesLabel() const { return urlSites_; }
    QLabel* urlErrorLabel() const { return urlError_; }
    QWidget* urlErrorRow() const { return urlErrorRow_; }
    QPushButton* urlImportButton() const { return urlButton_; }
    // The line under the field while a download runs: a turning indicator
    // and the download's last progress text.
    QWidget* urlProgressRow() const { return urlProgressRow_; }
    ui::TurningIndicator* urlProgressIndicator() const { return urlProgressIndicator_; }
    // The indicator before "Importing…" in the Import button.
    ui::TurningIndicator* urlImportIndicator() const;
    // The card of the chosen file and the drop overlay.
    QWidget* selectedFileCard() const;
    QWidget* dropOverlay() const { return dropOverlay_; }
    QWidget* logo() const { return logo_; }
    QLabel* tagLine() const { return tagLine_; }
    // The URL field card's border: red while an error shows, cyan while the
    // field has text, the separator otherwise.
    QColor urlFieldBorderColor() const;
    QPushButton* startButton() const { return startButton_; }
    QPushButton* cancelPreparationButton() const { return cancelPreparation_; }
    QPushButton* projectsButton() const { return projectsButton_; }
    QLabel* errorBannerLabel() const { return errorText_; }
    QPushButton* browseButton() const { return browse_; }
    bool isDragOver() const { return isDragOver_; }
    // The dashed "Upload Video or Audio" area; it takes drops, not clicks.
    QWidget* uploadArea() const;
    // The header (logo, title, tag line) and the main column.
    QWidget* headerGroup() const { return headerGroup_; }
    QWidget* mainColumn() const { return mainColumn_; }

    // While the launch splash is up the header and the main column are
    // invisible; when it ends they fade in over 0.55 s, the column sliding up
    // 12 points. launchOpacity() is their opacity (1 once shown).
    void setLaunchActive(bool active);
    double launchOpacity() const;
    // The open file chooser, if any.
    QFileDialog* fileChooser() const { return fileChooser_; }

    // The "Projects" button: shown when projects exist and an action is given.
    void setOpenProjects(int existingProjectCount, std::function<void()> onOpenProjects);
    // The body back at its top, where the logo is.
    void scrollToTop();
    void setClipCount(ClipCount count);
    void setClipLength(ClipLength length);
    ClipCount clipCount() const { return clipCount_; }
    ClipLength clipLength() const { return clipLength_; }
    QPlainTextEdit* instructionsField() const { return instructions_; }
    QComboBox* languageMenu() const { return language_; }
    ui::ToggleSwitch* captionsOnlySwitch() const { return captionsOnly_; }

    // The brand template row: the library's kits, the active one chosen as
    // the screen is built and whenever the library changes. Choosing one makes
    // it the library's active kit, which the clips of the next run take their
    // look from, as they do from a kit chosen in the settings or the editor.
    QComboBox* brandTemplateMenu() const { return brandTemplate_; }
    const QUuid& selectedBrandKitID() const { return selectedBrandKitID_; }
    const std::vector<brandkit::BrandKit>& brandKits() const { return brandKits_; }
    void setSelectedBrandKitID(const QUuid& id);

    // Gives every field the value it has on a screen just built (no file, an
    // empty address and instructions, five clips of Auto length, automatic
    // language, full pipeline, the library's active kit) and returns true.
    // While work the user started here is under way (a file being read, a
    // download, a project being prepared) it changes nothing and returns
    // false: the screen then shows that work with the choices it was started
    // with.
    bool startAfresh();

    // Opens the file chooser (window-modal, one at a time); the chosen file is
    // imported as if dropped.
    void chooseFile();
    // The URL field's import action: checks the address and starts the download.
    void startURLImport();
    // Creates the project and emits analysisRequested (store: the shared one).
    void startAnalysis(core::DatabaseService* store = nullptr);

signals:
    void analysisRequested(const core::Project& project,
                           const pipeline::ProcessingOptions& options);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildIntakeRow();
    QWidget* buildSettingsCard();
    void refresh();
    void setDragOver(bool over);
    void bringCancelIntoView();
    void applyLaunchReveal(double reveal);
    void reloadBrandKits();

    ImportViewModel viewModel_;
    bool isDragOver_ = false;
    ClipCount clipCount_ = ClipCount::five;
    ClipLength clipLength_ = ClipLength::auto_;
    std::function<void()> onOpenProjects_;

    QWidget* logo_ = nullptr;
    QLabel* tagLine_ = nullptr;
    UploadCard* upload_ = nullptr;
    SelectedFileCard* fileCard_ = nullptr;
    QWidget* errorBanner_ = nullptr;
    QLabel* errorText_ = nullptr;
    QPushButton* browse_ = nullptr;
    QWidget* headerGroup_ = nullptr;
    QWidget* mainColumn_ = nullptr;
    bool launchActive_ = false;
    double launchReveal_ = 1.0;
    UrlFieldCard* urlCard_ = nullptr;
    QLineEdit* urlField_ = nullptr;
    QLabel* urlSites_ = nullptr;
    QPushButton* urlButton_ = nullptr;
    QWidget* urlProgressRow_ = nullptr;
    ui::TurningIndicator* urlProgressIndicator_ = nullptr;
    QLabel* urlProgress_ = nullptr;
    QWidget* urlErrorRow_ = nullptr;
    QLabel* urlError_ = nullptr;
    QButtonGroup* clipCountGroup_ = nullptr;
    QButtonGroup* clipLengthGroup_ = nullptr;
    QComboBox* language_ = nullptr;
    transcription::TranscriptionLanguagePicker* languagePicker_ = nullptr;
    QComboBox* brandTemplate_ = nullptr;
    QUuid selectedBrandKitID_;
    std::vector<brandkit::BrandKit> brandKits_;
    ui::ToggleSwitch* captionsOnly_ = nullptr;
    QPlainTextEdit* instructions_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* cancelPreparation_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    bool showedFile_ = false;
    QPushButton* projectsButton_ = nullptr;
    QWidget* dropOverlay_ = nullptr;
    QPointer<QFileDialog> fileChooser_;
};

}  // namespace vantorel::importer
