#pragma once

#include "core/project.h"
#include "core/project_analysis_state.h"
#include "pipeline/analysis_run.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <vector>

namespace vantorel::core {
class DatabaseService;
}

namespace vantorel::projects {

// The observable list of saved projects for the projects hub: newest first or
// the user's own order (kept in the user settings), a selection by id, rename,
// delete with the project's files, and reveal of the source video. Lives on
// the GUI thread.
class ProjectListViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)

public:
    enum class SortOrder { newestFirst, userOrder };
    Q_ENUM(SortOrder)

    // Settings keys: the saved order (list of UUID texts) and the sort choice.
    static QString orderKey() { return QStringLiteral("projectsHub.order"); }
    static QString sortOrderKey() { return QStringLiteral("projectsHub.sortOrder"); }

    // `store` null: the shared store. Listens to its project changes.
    explicit ProjectListViewModel(core::DatabaseService* store = nullptr,
                                  QObject* parent = nullptr);
    ~ProjectListViewModel() override;

    const std::vector<core::Project>& projects() const { return projects_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }

    // Fetches every project on the next turn of the event loop and publishes
    // them in order; then emits loaded().
    void loadProjects();

    SortOrder sortOrder() const { return sortOrder_; }
    void setSortOrder(SortOrder order);
    // Moves the projects with these ids (in their current order) so they
    // start at `row` of the list without them; switches to the user's order
    // and saves it.
    void moveProjects(const QSet<QUuid>& ids, int row);

    // Selection, by id.
    const QSet<QUuid>& selectedIds() const { return selectedIds_; }
    void select(const QUuid& id, bool extend = false);
    void toggleSelection(const QUuid& id);
    void selectAll();
    void clearSelection();

    // Writes the new title (trimmed; blank or unchanged titles are ignored)
    // without touching the row's other columns. True when renamed; a store
    // that refuses the write (locked, read-only, full) leaves the row as it
    // was and reports actionFailed.
    bool renameProject(const QUuid& id, const QString& title);
    // Deletes the rows with their clips and the files the application made for
    // them (thumbnails, transcripts, masters, proxies, downloaded sources no
    // other project uses). A user's own source video is never deleted. Returns
    // the ids deleted. A store that refuses stops there: the projects not yet
    // deleted stay, and actionFailed says why.
    QSet<QUuid> deleteProjects(const QSet<QUuid>& ids);
    // Shows the source video in the file manager.
    void revealSource(const QUuid& id) const;
    std::optional<core::Project> project(const QUuid& id) const;

    // What a hub row shows besides the project's own fields: how many clips
    // it has and a picture for it (the project's thumbnail, else the preview
    // of its best clip; empty when there is none on disk).
    // How far a project's analysis got, as the hub shows it: a recorded
    // "running" with no run behind it in this application is a run that was
    // killed, and shows as unfinished.
    enum class Analysis { complete, analyzing, unfinished, failed };
    struct RowSummary {
        int clipCount = 0;
        QString previewImage;
        Analysis analysis = Analysis::complete;
        QString analysisError;  // the failed run's sentence
        bool canRetry() const {
            return analysis == Analysis::failed || analysis == Analysis::unfinished;
        }
    };
    RowSummary summary(const core::Project& project) const;
    // The row's status line: "Analysis failed — <sentence>", "Analysis did not
    // finish", "Analyzing…"; empty for a finished analysis.
    static QString analysisText(const RowSummary& row);
    // What a retry runs with: the project's own language, the usual clip
    // count and length, and never taking the project away when stopped.
    static pipeline::ProcessingOptions retryOptions(const core::Project& project);

    // The files of a project that deleting it removes. Exposed for tests.
    static QStringList ownedFiles(const core::Project& project,
                                  const std::vector<core::Project>& others,
                                  core::DatabaseService& store);
    // The projects in the saved order: ids not in it come first, the most
    // recently updated first (without a saved order, that is the whole order).
    static std::vector<core::Project> ordered(std::vector<core::Project> projects,
                                              const QStringList& savedOrder);

signals:
    void changed();
    void loaded();
    // A rename or delete the store refused, with the sentence to show.
    void actionFailed(const QString& message);

private:
    void publish(std::vector<core::Project> fetched);
    void saveOrder() const;
    core::DatabaseService& store() const;

    core::DatabaseService* store_;
    std::vector<core::Project> projects_;
    QHash<QUuid, core::ProjectAnalysisStatus> analysisStates_;
    QSet<QUuid> selectedIds_;
    SortOrder sortOrder_ = SortOrder::newestFirst;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    bool reloadQueued_ = false;
};

}  // namespace vantorel::projects
