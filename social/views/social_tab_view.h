#pragma once

#include "social/social_posting_context.h"
#include "social/social_tab_model.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace vantorel::editor {
class ClipEditorViewModel;
}

namespace vantorel::social::views {

// The clip under edit in `editor` as the Social tab reads it.
SocialClipContext editorContext(editor::ClipEditorViewModel& editor);

class AccountCard;
class CalendarWeekView;
class ThumbnailDropZone;

// The controls of the Social tab's content. They all live in the content,
// which goes when the tab hides, so they are forgotten together with it: a
// pointer kept past that would reach a deleted control on the next build.
struct SocialTabControls {
    AccountCard* youtubeCard_ = nullptr;
    AccountCard* instagramCard_ = nullptr;
    QAbstractButton* destYouTube_ = nullptr;
    QAbstractButton* destInstagram_ = nullptr;
    QLabel* instagramNotice_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    QLabel* titleMessage_ = nullptr;
    QLabel* titleCounter_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLabel* descriptionCounter_ = nullptr;
    QPushButton* generate_ = nullptr;
    QProgressBar* generating_ = nullptr;
    QPushButton* copy_ = nullptr;
    QWidget* youtubeSettings_ = nullptr;
    QWidget* instagramSettings_ = nullptr;
    std::vector<QAbstractButton*> privacyButtons_;
    QComboBox* category_ = nullptr;
    QComboBox* playlist_ = nullptr;
    QProgressBar* playlistLoading_ = nullptr;
    QLabel* playlistNote_ = nullptr;
    QCheckBox* madeForKids_ = nullptr;
    std::vector<QAbstractButton*> feedButtons_;
    QLineEdit* collaborators_ = nullptr;
    QLineEdit* audioName_ = nullptr;
    QLabel* aspectIcon_ = nullptr;
    QLabel* aspectNote_ = nullptr;
    QProgressBar* framesSpinner_ = nullptr;
    QWidget* framesRow_ = nullptr;
    QLabel* framesEmpty_ = nullptr;
    QLabel* instagramCoverNote_ = nullptr;
    QWidget* customThumbnail_ = nullptr;
    ThumbnailDropZone* dropZone_ = nullptr;
    QPushButton* chooseImage_ = nullptr;
    QPushButton* removeImage_ = nullptr;
    QLabel* thumbMessage_ = nullptr;
    QLabel* thumbResolution_ = nullptr;
    QLabel* thumbAspect_ = nullptr;
    QWidget* chips_ = nullptr;
    QPushButton* copyAll_ = nullptr;
    CalendarWeekView* calendar_ = nullptr;
    QDateTimeEdit* dateTime_ = nullptr;
    QLabel* bestTimeIcon_ = nullptr;
    QLabel* bestTime_ = nullptr;
    QLabel* zoneNote_ = nullptr;
    QPushButton* schedule_ = nullptr;
    QLabel* scheduleMessage_ = nullptr;
    QWidget* progressBox_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QPushButton* postNow_ = nullptr;
    QWidget* postNoticeRow_ = nullptr;
    QLabel* postNoticeSymbol_ = nullptr;
    QLabel* postNotice_ = nullptr;
    QLabel* lockNotice_ = nullptr;
    QWidget* queueSection_ = nullptr;
    QVBoxLayout* queueRows_ = nullptr;
};

// The clip editor's Social tab: accounts, post copy, YouTube or Instagram
// settings, thumbnail, hashtags, schedule with the week strip, Post Now and
// the queue of scheduled posts. Its state starts afresh each time the tab is
// shown (the clip's schedule or drafts are restored) and is dropped when the
// editor shows another tab.
class SocialTabView : public QWidget, private SocialTabControls {
    Q_OBJECT
public:
    SocialTabView(editor::ClipEditorViewModel& editor, SocialServices services,
                  QWidget* parent = nullptr);
    // A tab over any source of the clip (tests).
    SocialTabView(std::function<SocialClipContext()> context, SocialServices services,
                  QWidget* parent = nullptr);
    ~SocialTabView() override;

    // The model of the tab while it is shown; null while hidden.
    SocialTabModel* model() const { return model_; }

    // Asks for a thumbnail file (tests answer it). Returns the path or empty.
    std::function<QString(QWidget*)> thumbnailChooser;

    // ---- Controls, for tests ---------------------------------------------------
    AccountCard* youtubeCard() const { return youtubeCard_; }
    AccountCard* instagramCard() const { return instagramCard_; }
    QAbstractButton* destinationButton(SocialPlatform platform) const;
    QLineEdit* titleField() const { return titleField_; }
    QLabel* titleMessage() const { return titleMessage_; }
    QLabel* titleCounter() const { return titleCounter_; }
    QPlainTextEdit* descriptionEditor() const { return description_; }
    QLabel* descriptionCounter() const { return descriptionCounter_; }
    QPushButton* generateButton() const { return generate_; }
    QPushButton* copyButton() const { return copy_; }
    QComboBox* categoryPicker() const { return category_; }
    QComboBox* playlistPicker() const { return playlist_; }
    QCheckBox* madeForKidsToggle() const { return madeForKids_; }
    QLineEdit* collaboratorsField() const { return collaborators_; }
    QLineEdit* audioNameField() const { return audioName_; }
    QLabel* aspectNote() const { return aspectNote_; }
    QWidget* suggestedFrames() const { return framesRow_; }
    std::vector<QAbstractButton*> candidateTiles() const;
    QPushButton* chooseImageButton() const { return chooseImage_; }
    QPushButton* removeImageButton() const { return removeImage_; }
    QLabel* thumbnailMessage() const { return thumbMessage_; }
    QLabel* thumbnailResolutionWarning() const { return thumbResolution_; }
    QLabel* thumbnailAspectWarning() const { return thumbAspect_; }
    std::vector<QAbstractButton*> hashtagChips() const;
    QPushButton* copyAllTagsButton() const { return copyAll_; }
    CalendarWeekView* calendar() const { return calendar_; }
    QDateTimeEdit* dateTimePicker() const { return dateTime_; }
    QLabel* bestTimeHint() const { return bestTime_; }
    QPushButton* scheduleButton() const { return schedule_; }
    QLabel* scheduleMessage() const { return scheduleMessage_; }
    QPushButton* postNowButton() const { return postNow_; }
    QLabel* postNotice() const { return postNotice_; }
    QLabel* postNoticeSymbol() const { return postNoticeSymbol_; }
    QLabel* lockNotice() const { return lockNotice_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* progressText() const { return progressText_; }
    QWidget* queueSection() const { return queueSection_; }
    QMessageBox* openDialog() const { return dialog_; }

    // Actions of the buttons.
    void askToPost();
    void scheduleNow();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildContent();
    // The sections of the tab, top to bottom; each adds itself to `column`.
    QVBoxLayout* addPaddedBox(QVBoxLayout* column, int spacing, int bottom);
    void addHeading(QVBoxLayout* column, const QString& symbol, const QString& title,
                    bool separator);
    void buildAccountsSection(QVBoxLayout* column);
    void buildPostCopySection(QVBoxLayout* column);
    void buildVideoSettingsSection(QVBoxLayout* column);
    QWidget* buildYouTubeSettings();
    QWidget* buildInstagramSettings();
    void buildThumbnailSection(QVBoxLayout* column);
    void buildHashtagsSection(QVBoxLayout* column);
    void buildScheduleSection(QVBoxLayout* column);
    void buildActionBar(QVBoxLayout* column);
    void buildQueueSection(QVBoxLayout* column);
    void dropContent();
    void sync();
    void syncFrames();
    void syncChips();
    void syncQueue();
    void showAlert(const QString& objectName, const QString& title, const QString& message,
                   bool withLink);

    std::function<SocialClipContext()> context_;
    SocialServices services_;
    QPointer<SocialTabModel> model_;
    QWidget* content_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
    bool syncing_ = false;
    QString framesKey_;
    QString chipsKey_;
    QString queueKey_;
    QPointer<QMessageBox> dialog_;
};

}  // namespace vantorel::social::views
