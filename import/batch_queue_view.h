#pragma once

#include "import/batch_queue_view_model.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <QPointer>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vantorel::importer {

// The batch queue sheet: collect several videos (picker or drop), run them one
// after another and follow the run. Each sheet gets a new, empty queue. A run
// still going when the sheet closes goes on to its end.
class BatchQueueView : public QDialog {
    Q_OBJECT
public:
    // `services` go to the queue's runs (tests use their own store).
    explicit BatchQueueView(pipeline::ProcessingServices services = {}, QWidget* parent = nullptr);
    ~BatchQueueView() override;

    BatchQueueViewModel& viewModel() { return *viewModel_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* stopButton() const { return stop_; }
    QListWidget* list() const { return list_; }
    QLabel* footerCount() const { return count_; }
    QWidget* progressSection() const { return progressSection_; }
    // Removes the selected rows' videos (the list's Delete key), but not the
    // one a run is working on.
    void removeSelectedRows();

    // How a row's first column shows a status: a symbol in a colour, or a
    // spinning indicator while the video is worked on.
    struct StatusMark {
        QString symbol;  // empty while spinning
        QColor color;
        bool spinning = false;
    };
    static StatusMark statusMark(BatchQueueViewModel::BatchStatus status);
    // What a row's first column shows now: its symbol, or "spinner"; empty
    // when the row is not shown.
    QString statusMarkShown(const QUuid& id) const;
    // The symbol the empty queue's drop zone shows.
    static QString dropZoneSymbol();
    // A symbol of the sheet drawn `size` pixels square (transparent when unknown).
    static QPixmap symbol(const QString& name, const QColor& color, int size);

    // Files with an accepted extension (mp4, mov, m4v, mkv, avi, webm, any case), in order.
    static QStringList acceptedFiles(const QStringList& paths);
    // The window-modal chooser of videos to queue.
    void openFilePicker();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void syncRows();

    BatchQueueViewModel* viewModel_;
    bool isDragOver_ = false;
    QStackedWidget* content_ = nullptr;
    QWidget* dropZone_ = nullptr;
    QListWidget* list_ = nullptr;
    QList<QUuid> shownIds_;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QWidget* progressSection_ = nullptr;
    QLabel* stepLabel_ = nullptr;
    QLabel* timeLeft_ = nullptr;
    QLabel* percent_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* count_ = nullptr;
};

}  // namespace vantorel::importer
