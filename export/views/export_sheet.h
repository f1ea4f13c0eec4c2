#pragma once

#include "export/export_view_model.h"
#include "export/views/export_progress_widgets.h"

#include <QDialog>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace vantorel::exporting::views {

// What the opener hands the sheet.
using ExportSheetInput = ExportViewModel::Opening;

// The export sheet: the clip count, the output choices (file name for one
// clip, folder, frame, size, captions, the "Pro Settings" block), then while
// a run goes on its three steps and progress bar, then the completion or
// failure view. It draws its model's state and hands the user's choices to
// it; the model stores them when Export is pressed, Cancel drops them.
class ExportSheet : public QDialog {
    Q_OBJECT
public:
    using Page = ExportViewModel::Screen;

    ExportSheet(ExportSheetInput input, ExportViewModel::Services services,
                QWidget* parent = nullptr);
    ~ExportSheet() override;

    ExportViewModel& model() const { return *model_; }
    Page page() const;

    // The folder dialogs (export folder, editor library); tests answer them.
    // Return the chosen path or empty.
    void setFolderChooser(std::function<QString(QWidget*)> chooser) {
        folderChooser_ = chooser;
        libraryChooser_ = std::move(chooser);
    }

    // The settings page's other face, supplied further along the application:
    // given the sheet and its local settings page, returns the page shown in
    // its place (the local page with a switch to another destination). Unset
    // or null: the local page alone.
    using DestinationPages = std::function<QWidget*(ExportSheet& sheet, QWidget* localPage)>;
    static DestinationPages& destinationPages();
    const ExportSheetInput& input() const { return model_->opening(); }

    // Texts the sheet shows, as pure functions of the state.
    static QString headerText(int clipCount);
    static QString exportButtonText(int clipCount);
    static QString savedAsNote(const QString& editableTitle);
    // With warnings, the count without "successfully", then each warning.
    static QString completionText(int fileCount, const QStringList& warnings = {});
    static QString completionTitle(bool withWarnings);
    static QString counterText(int clipIndex, int totalClips, double fraction);
    // The bar's fraction: 1 when complete, else the progress capped at 0.97.
    static double displayedFraction(bool isComplete, double overallProgress);
    static int proSettingsActiveCount(const ExportSettings& settings);

    // ---- Controls, for tests ---------------------------------------------------
    QLabel* header() const { return header_; }
    QLineEdit* titleField() const { return titleField_; }
    QLabel* savedAsLabel() const { return savedAs_; }
    QLabel* folderLabel() const { return folderLabel_; }
    QPushButton* changeFolderButton() const { return changeFolder_; }
    QButtonGroup* aspectButtons() const { return aspectGroup_; }
    QButtonGroup* sizeButtons() const { return sizeGroup_; }
    QCheckBox* burnInToggle() const { return burnIn_; }
    QAbstractButton* proSettingsHeader() const { return proHeader_; }
    QLabel* proSettingsBadge() const { return proBadge_; }
    QWidget* proSettingsForm() const { return proForm_; }
    QComboBox* codecPicker() const { return codec_; }
    QComboBox* qualityPicker() const { return quality_; }
    QComboBox* frameRatePicker() const { return frameRate_; }
    QCheckBox* srtToggle() const { return srt_; }
    QCheckBox* txtToggle() const { return txt_; }
    QComboBox* handoffPicker() const { return handoff_; }
    QLabel* handoffNote() const { return handoffNote_; }
    QWidget* libraryBlock() const { return libraryBlock_; }
    QCheckBox* copyToLibraryToggle() const { return copyToLibrary_; }
    QCheckBox* openFolderToggle() const { return openFolder_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exportButton() const { return export_; }
    ExportStepRow* stepRow(int index) const;
    ExportProgressBar* progressBar() const { return bar_; }
    QLabel* counterLabel() const { return counter_; }
    QPushButton* cancelExportButton() const { return cancelExport_; }
    QLabel* completionLabel() const { return completionText_; }
    QLabel* completionTitleLabel() const { return completionTitle_; }
    QLabel* completionSymbol() const { return completionIcon_; }
    QPushButton* openFolderButton() const { return openFolderButton_; }
    QPushButton* doneButton() const { return done_; }
    QLabel* failureTitle() const { return failureTitle_; }
    QLabel* failureMessage() const { return failureMessage_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* tryAgainButton() const { return tryAgain_; }

    // The export button's action.
    void startExport() { model_->start(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* buildSettingsPage();
    QWidget* buildProSettings();
    QWidget* buildProgressPage();
    QWidget* buildCompletionPage();
    QWidget* buildFailurePage();
    void chooseExportFolder();
    void chooseLibraryFolder();
    void syncFromModel();
    void syncSettingsControls();

    ExportViewModel* model_ = nullptr;
    bool showAdvanced_ = false;
    bool syncing_ = false;
    std::function<QString(QWidget*)> folderChooser_;
    std::function<QString(QWidget*)> libraryChooser_;

    QLabel* header_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* settingsPage_ = nullptr;
    QWidget* progressPage_ = nullptr;
    QWidget* completionPage_ = nullptr;
    QWidget* failurePage_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    QLabel* savedAs_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QPushButton* changeFolder_ = nullptr;
    QButtonGroup* aspectGroup_ = nullptr;
    QButtonGroup* sizeGroup_ = nullptr;
    QCheckBox* burnIn_ = nullptr;
    QAbstractButton* proHeader_ = nullptr;
    QLabel* proBadge_ = nullptr;
    QLabel* proChevron_ = nullptr;
    QWidget* proForm_ = nullptr;
    QComboBox* codec_ = nullptr;
    QComboBox* quality_ = nullptr;
    QComboBox* frameRate_ = nullptr;
    QCheckBox* srt_ = nullptr;
    QCheckBox* txt_ = nullptr;
    QComboBox* handoff_ = nullptr;
    QWidget* handoffNoteBlock_ = nullptr;
    QLabel* handoffNote_ = nullptr;
    QWidget* libraryBlock_ = nullptr;
    QLabel* libraryName_ = nullptr;
    QCheckBox* copyToLibrary_ = nullptr;
    QCheckBox* openHandoff_ = nullptr;
    QCheckBox* openFolder_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* export_ = nullptr;
    ExportStepRow* steps_[3] = {nullptr, nullptr, nullptr};
    ExportProgressBar* bar_ = nullptr;
    QLabel* counter_ = nullptr;
    QPushButton* cancelExport_ = nullptr;
    QLabel* completionTitle_ = nullptr;
    QLabel* completionIcon_ = nullptr;
    QLabel* completionText_ = nullptr;
    QPushButton* openFolderButton_ = nullptr;
    QPushButton* done_ = nullptr;
    QLabel* failureTitle_ = nullptr;
    QLabel* failureMessage_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
};

}  // namespace vantorel::exporting::views
