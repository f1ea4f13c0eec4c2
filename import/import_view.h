#pragma once

#include "import/import_choices.h"
#include "import/import_view_model.h"

#include <QWidget>

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantorel::import {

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
    QLabel* urlErrorLabel() const { return urlError_; }
    QPushButton* startButton() const { return startButton_; }

    // The URL field's import action: checks the address and starts the download.
    void startURLImport();
    // Creates the project and emits analysisRequested (store: the shared one).
    void startAnalysis(core::DatabaseService* store = nullptr);

signals:
    void analysisRequested(const core::Project& project,
                           const pipeline::ProcessingOptions& options);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    void browse();

    ImportViewModel viewModel_;
    core::CancellationToken downloadToken_;
    bool isDownloadingURL_ = false;
    QLabel* fileCard_;
    QLabel* errorBanner_;
    QLineEdit* urlField_;
    QPushButton* urlButton_;
    QLabel* urlProgress_;
    QLabel* urlError_;
    QComboBox* clipCount_;
    QComboBox* clipLength_;
    QComboBox* language_;
    QCheckBox* captionsOnly_;
    QPlainTextEdit* instructions_;
    QPushButton* startButton_;
};

}  // namespace vantorel::import
