#pragma once

#include "transcription/model_download_service.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantorel::app {

// One downloadable speech model in the Models settings: its name, whether its
// file is here, and the one action that fits its state (a check mark once
// downloaded in this run, the progress with Cancel while it downloads, Delete
// when the file is here, else Download). A download that failed offers
// Download (or Delete) again and shows why, in one sentence under the state.
class ModelDownloadRow : public QWidget {
    Q_OBJECT
public:
    using Model = transcription::ModelDownloadService::DownloadableModel;

    enum class Control { finished, progress, remove, download };

    ModelDownloadRow(Model model, transcription::ModelDownloadService& service,
                     QWidget* parent = nullptr);

    Control control() const { return control_; }
    QString statusText() const;
    QString bytesText() const;
    // Why the last download in this run failed; empty when it did not.
    QString errorText() const;

    // "x MB / y MB" of a download entry.
    static QString bytesText(qint64 downloaded, qint64 total);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    Model model_;
    transcription::ModelDownloadService& service_;
    Control control_ = Control::download;
    QLabel* status_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* check_ = nullptr;
    QWidget* progressBlock_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* bytes_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* download_ = nullptr;
};

}  // namespace vantorel::app
