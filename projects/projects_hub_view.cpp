#include "projects/projects_hub_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel::projects {

namespace {
constexpr int kIdRole = Qt::UserRole + 1;
}

ProjectsHubView::ProjectsHubView(ProjectListViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("vantorel.projectsHub"));
    auto* title = new QLabel(QStringLiteral("Projects"), this);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setBold(true);
    title->setFont(font);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    list_->setDragDropMode(QAbstractItemView::InternalMove);

    auto* newButton = new QPushButton(QStringLiteral("New Project"), this);
    openButton_ = new QPushButton(QStringLiteral("Open"), this);
    revealButton_ = new QPushButton(QStringLiteral("Show in Files"), this);
    deleteButton_ = new QPushButton(QStringLiteral("Delete"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(newButton);
    buttons->addStretch();
    buttons->addWidget(revealButton_);
    buttons->addWidget(deleteButton_);
    buttons->addWidget(openButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    confirmDelete = [this](int count) {
        const QString text = count == 1
                                 ? QStringLiteral("Delete this project and its clips?")
                                 : QStringLiteral("Delete %1 projects and their clips?").arg(count);
        return QMessageBox::question(this, QStringLiteral("Delete"), text) == QMessageBox::Yes;
    };

    connect(&viewModel_, &ProjectListViewModel::changed, this, &ProjectsHubView::rebuild);
    connect(list_, &QListWidget::itemSelectionChanged, this, &ProjectsHubView::syncSelection);
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (rebuilding_) return;
        if (!viewModel_.renameProject(item->data(kIdRole).toUuid(), item->text())) rebuild();
    });
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        QSet<QUuid> ids;
        // The dropped rows are the selected ones; place them where they landed.
        const auto selected = list_->selectedItems();
        if (selected.isEmpty()) return;
        int row = list_->row(selected.first());
        for (auto* item : selected) ids.insert(item->data(kIdRole).toUuid());
        viewModel_.moveProjects(ids, row);
    });
    connect(newButton, &QPushButton::clicked, this, [this] {
        if (onNewProject) onNewProject();
    });
    connect(openButton_, &QPushButton::clicked, this, &ProjectsHubView::openSelected);
    connect(list_, &QListWidget::itemActivated, this, [this] { openSelected(); });
    connect(deleteButton_, &QPushButton::clicked, this, &ProjectsHubView::deleteSelected);
    connect(revealButton_, &QPushButton::clicked, this, [this] {
        for (const QUuid& id : viewModel_.selectedIds()) viewModel_.revealSource(id);
    });
    rebuild();
}

void ProjectsHubView::rebuild() {
    rebuilding_ = true;
    list_->clear();
    for (const auto& project : viewModel_.projects()) {
        auto* item = new QListWidgetItem(project.title, list_);
        item->setData(kIdRole, project.id);
        item->setToolTip(project.sourceVideoURL);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setSelected(viewModel_.selectedIds().contains(project.id));
    }
    const bool any = !viewModel_.selectedIds().isEmpty();
    openButton_->setEnabled(viewModel_.selectedIds().size() == 1);
    deleteButton_->setEnabled(any);
    revealButton_->setEnabled(any);
    rebuilding_ = false;
}

void ProjectsHubView::syncSelection() {
    if (rebuilding_) return;
    QSet<QUuid> ids;
    for (auto* item : list_->selectedItems()) ids.insert(item->data(kIdRole).toUuid());
    if (ids == viewModel_.selectedIds()) return;
    viewModel_.clearSelection();
    for (const QUuid& id : ids) viewModel_.select(id, true);
}

void ProjectsHubView::deleteSelected() {
    const QSet<QUuid> ids = viewModel_.selectedIds();
    if (ids.isEmpty() || !confirmDelete || !confirmDelete(int(ids.size()))) return;
    const QSet<QUuid> deleted = viewModel_.deleteProjects(ids);
    if (onProjectsDeleted && !deleted.isEmpty()) onProjectsDeleted(deleted);
}

void ProjectsHubView::openSelected() {
    if (viewModel_.selectedIds().size() != 1) return;
    if (const auto project = viewModel_.project(*viewModel_.selectedIds().begin()))
        if (onOpenProject) onOpenProject(*project);
}

}  // namespace vantorel::projects
