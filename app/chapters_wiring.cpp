#include "app/chapters_wiring.h"

#include "chapters/chapter_export_service.h"
#include "chapters/chapter_review_sheet.h"
#include "chapters/chapters_error.h"
#include "core/database_service.h"

#include <QMessageBox>
#include <QPushButton>

namespace vantorel::app {
namespace {

// The stored row: it carries the chapter cache of the last review.
core::Project currentProject(const clips::ClipGridView& grid) {
    try {
        if (auto stored = core::DatabaseService::shared().fetchProject(grid.project().id))
            return *stored;
    } catch (const core::DatabaseError&) {
    }
    return grid.project();
}

void showOutcome(QWidget* parent, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Chapters"), text,
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("chapters.outcome"));
    box->open();
}

void offerCachedChapters(clips::ClipGridView& grid, const core::Project& project,
                         const std::vector<chapters::Chapter>& list) {
    auto* alert = new QMessageBox(&grid);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setObjectName(QStringLiteral("chapters.alert"));
    alert->setWindowTitle(QStringLiteral("Chapters"));
    alert->setText(QStringLiteral("%1 chapters are ready for \u201C%2\u201D.")
                       .arg(list.size())
                       .arg(project.title));
    alert->setInformativeText(
        QStringLiteral("Copy them for your video description, save them "
                       "as a text file, or review them."));
    auto* copy = alert->addButton(QStringLiteral("Copy YouTube Chapters"), QMessageBox::AcceptRole);
    auto* save =
        alert->addButton(QStringLiteral("Save Chapters File\u2026"), QMessageBox::ActionRole);
    auto* review =
        alert->addButton(QStringLiteral("Review Chapters\u2026"), QMessageBox::ActionRole);
    alert->addButton(QMessageBox::Cancel);
    copy->setObjectName(QStringLiteral("chapters.alert.copy"));
    save->setObjectName(QStringLiteral("chapters.alert.save"));
    review->setObjectName(QStringLiteral("chapters.alert.review"));
    QObject::connect(
        alert, &QMessageBox::buttonClicked, &grid,
        [&grid, project, list, copy, save, review](QAbstractButton* button) {
            if (button == copy) {
                try {
                    chapters::ChapterExportService::copyToPasteboard(list, project.duration);
                    showOutcome(&grid, QStringLiteral("YouTube chapters copied to clipboard."));
                } catch (const chapters::ChaptersError& e) {
                    showOutcome(&grid, e.userMessage());
                }
            } else if (button == save) {
                // Beside the user's exported clips, without asking each time.
                try {
                    const QString path = chapters::ChapterExportService::writeTextFile(
                        list, project.duration, project.title,
                        chapters::ChapterReviewSheet::defaultFolder());
                    showOutcome(&grid, QStringLiteral("Chapters saved to ") + path);
                } catch (const chapters::ChaptersError& e) {
                    showOutcome(&grid, QStringLiteral("Export failed: ") + e.userMessage());
                }
            } else if (button == review) {
                openChapterReview(grid);
            }
        });
    alert->open();
}

}  // namespace

void openChapterReview(clips::ClipGridView& grid) {
    auto* sheet = new chapters::ChapterReviewSheet(currentProject(grid), {}, {}, &grid);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void addChaptersCommand(clips::ClipGridActions& actions) {
    clips::ClipGridCommand command;
    command.objectName = QString::fromLatin1(kChaptersCommandName);
    command.title = QStringLiteral("Chapters");
    command.symbol = QStringLiteral("list.number");
    command.toolTip = QStringLiteral("YouTube chapters for the source video's description");
    command.run = [](clips::ClipGridView& grid) {
        const core::Project project = currentProject(grid);
        if (auto list = chapters::ChapterExportService::currentCachedChapters(project))
            offerCachedChapters(grid, project, *list);
        else
            openChapterReview(grid);
    };
    actions.commands.push_back(std::move(command));
}

}  // namespace vantorel::app
