#include "app/chapters_wiring.h"

#include "chapters/chapter_export_service.h"
#include "chapters/chapters_error.h"
#include "chapters/views/chapter_review_sheet.h"
#include "core/database_service.h"

#include <QMessageBox>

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
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("chapters.outcome"));
    box->open();
}

// "Copy YouTube Chapters": the current chapter list to the clipboard; without
// one, the review sheet.
void copyChapters(clips::ClipGridView& grid) {
    const core::Project project = currentProject(grid);
    const auto list = chapters::ChapterExportService::currentCachedChapters(project);
    if (!list) {
        openChapterReview(grid);
        return;
    }
    try {
        chapters::ChapterExportService::copyToPasteboard(*list, project.duration);
        showOutcome(&grid, QStringLiteral("YouTube chapters copied to clipboard."));
    } catch (const chapters::ChaptersError& e) {
        showOutcome(&grid, e.userMessage());
    }
}

// "Save Chapters File…": the current chapter list as a text file in the export
// folder, beside the user's exported clips, without asking each time; without
// one, the review sheet.
void saveChaptersFile(clips::ClipGridView& grid) {
    const core::Project project = currentProject(grid);
    const auto list = chapters::ChapterExportService::currentCachedChapters(project);
    if (!list) {
        openChapterReview(grid);
        return;
    }
    try {
        const QString path = chapters::ChapterExportService::writeTextFile(
            *list, project.duration, project.title, chapters::ChapterExportService::exportFolder());
        showOutcome(&grid, QStringLiteral("Chapters saved to ") + path);
    } catch (const chapters::ChaptersError& e) {
        showOutcome(&grid, QStringLiteral("Export failed: ") + e.userMessage());
    }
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
    command.toolTip = QStringLiteral("Generate YouTube chapters for the source video");
    command.items.push_back({QString::fromLatin1(kReviewChaptersName),
                             QStringLiteral("Review Chapters\u2026"),
                             {},
                             {},
                             [](clips::ClipGridView& grid) { openChapterReview(grid); }});
    command.items.push_back({QString::fromLatin1(kCopyChaptersName),
                             QStringLiteral("Copy YouTube Chapters"),
                             {},
                             {},
                             &copyChapters});
    command.items.push_back({QString::fromLatin1(kSaveChaptersName),
                             QStringLiteral("Save Chapters File\u2026"),
                             {},
                             {},
                             &saveChaptersFile});
    actions.commands.push_back(std::move(command));
}

}  // namespace vantorel::app
