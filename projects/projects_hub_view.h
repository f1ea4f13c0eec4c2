#pragma once

#include "projects/project_list_view_model.h"

#include <QListWidget>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vantorel::projects {

// The projects hub: the saved projects in the list model's order, several
// selectable, renamed in place (double-click or F2), deleted after a
// confirmation, revealed in the file manager, or opened. A thin widget over
// ProjectListViewModel.
class ProjectsHubView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectsHubView(ProjectListViewModel& viewModel, QWidget* parent = nullptr);

    std::function<void(const core::Project&)> onOpenProject;
    std::function<void()> onNewProject;
    std::function<void(const QSet<QUuid>&)> onProjectsDeleted;
    // "Retry Analysis" on a failed or unfinished project: run it again.
    std::function<void(const core::Project&, const pipeline::ProcessingOptions&)> onRetryProject;
    // Asks before deleting; tests replace it. Default: a message box.
    std::function<bool(int count)> confirmDelete;

    QListWidget* list() const { return list_; }
    void deleteSelected();
    void openSelected();
    void retrySelected();
    QPushButton* retryButton() const { return retryButton_; }
    QPushButton* openButton() const { return openButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* revealButton() const { return revealButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void syncSelection();
    std::optional<core::Project> selectedRetryable() const;

    ProjectListViewModel& viewModel_;
    QListWidget* list_;
    QPushButton* openButton_;
    QPushButton* deleteButton_;
    QPushButton* revealButton_;
    QPushButton* retryButton_;
    QLabel* count_;
    QLabel* loadError_;
    QStackedWidget* content_;
    bool rebuilding_ = false;
};

}  // namespace vantorel::projects
