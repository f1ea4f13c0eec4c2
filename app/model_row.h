#pragma once

#include "transcription/model_download_service.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vantorel::app {

// One speech model in the settings window: its name, whether its file is
// there, and one control: a check mark when a download finished, progress and
// Cancel while one runs, the failure and Try Again when it failed, Delete
// when the file exists, else Download.
class ModelRow : public QWidget {
    Q_OBJECT
public:
    enum class Control { finished, progress, failed, remove, download };

    ModelRow(transcription::ModelDownloadService::DownloadableModel model,
             transcription::ModelDownloadService& service, QWidget* parent = nullptr);

    Control control() const { return control_; }
    QString statusText() const;
    QString errorText() const;
    QPushButton* actionButton() const;

private:
    void refresh();

    transcription::ModelDownloadService::DownloadableModel model_;
    transcription::ModelDownloadService& service_;
    Control control_ = Control::download;
    QLabel* status_ = nullptr;
    QStackedWidget* controls_ = nullptr;
    QLabel* check_ = nullptr;
    QWidget* progressBlock_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* bytes_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QWidget* failedBlock_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* download_ = nullptr;
};

}  // namespace vantorel::app
