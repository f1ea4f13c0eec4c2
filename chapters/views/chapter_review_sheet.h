#pragma once

#include "chapters/chapter_review_view_model.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

// The one screen of the chapters: a sheet over the clip grid that generates,
// lists, retitles, reorders, copies and saves a project's chapters. A thin
// view over ChapterReviewViewModel.
namespace vantorel::chapters {

class ChapterReviewSheet : public QDialog {
    Q_OBJECT
public:
    // `onCached` gets the project after every store of the chapter cache.
    ChapterReviewSheet(const core::Project& project,
                       std::function<void(const core::Project&)> onCached,
                       ChapterReviewViewModel::Dependencies dependencies = {},
                       QWidget* parent = nullptr);

    ChapterReviewViewModel& viewModel() const { return *model_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildList();
    void sync();

    ChapterReviewViewModel* model_ = nullptr;
    bool loaded_ = false;

    QStackedWidget* stack_ = nullptr;
    QWidget* generatingPage_ = nullptr;
    QWidget* errorPage_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QWidget* listPage_ = nullptr;
    QLabel* phaseLabel_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    QPushButton* generateButton_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* regenerate_ = nullptr;
    QLabel* footerMessage_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
};

}  // namespace vantorel::chapters
