/*
 * Builds the social side of an export sheet and the container that flips between it and a local
 * page. In the pane, user edits go from the widgets into the model, and the model's changed signal
 * runs sync, which writes the model's state back into the widgets. The form under the platform
 * chooser is thrown away and rebuilt when the platform differs from the one it was built for, so
 * pointers to its fields last only until the next rebuild. Posting goes through a confirmation box
 * first, while scheduling runs at once. Results of both appear in a box that may also close the
 * sheet through onDismiss.
 */
#include "social/views/export_social_pane.h"

#include "social/social_account_service.h"
#include "social/social_posting_service.h"
#include "social/views/account_cards.h"
#include "social/views/calendar_week_view.h"
#include "social/views/export_destination.h"
#include "social/views/social_symbols.h"
#include "social/views/social_widgets.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>

namespace vantorel::social::views {

namespace DS = ui::DS;

namespace {

// The returned box already has a QVBoxLayout installed. Callers rely on that when they cast
// layout() to QVBoxLayout to reach addLayout, which QLayout itself does not offer, so changing the
// layout type here would make those casts invalid.
QGroupBox* section(const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QStringLiteral("paneSection"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    return box;
}

// The colour is passed as a function rather than a value, so callers can hand over DS::danger or
// DS::textSecondary uncalled.
QLabel* caption(const QString& text, std::function<QColor()> colour, QWidget* parent) {
    return ui::makeLabel(text, DS::fontCaption(), std::move(colour), parent, true);
}

}  // namespace

// The order matters near the end: the model's signals are connected before appear() so that
// anything it emits is received, and sync() then runs regardless, which guarantees that the first
// form is built even if appear() emits nothing.
ExportSocialPane::ExportSocialPane(ExportSocialPaneInput input, SocialServices services,
                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("exportSocialPane"));
    model_ = new ExportSocialPaneModel(std::move(input), std::move(services), this);
    // Kept as a callable member so that the button's handler need not know how the path is
    // obtained. It must return an empty string for "no choice", as the file dialog does when it is
    // cancelled.
    thumbnailChooser = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Choose a custom thumbnail"),
                                            QString(),
                                            QStringLiteral("Images (*.jpg *.jpeg *.png)"));
    };
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    stack_ = new QStackedWidget(this);
    root->addWidget(stack_);

    editing_ = new QWidget(stack_);
    auto* column = new QVBoxLayout(editing_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* scroll = new QScrollArea(editing_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the fields inside, each scrolled into view as it comes to one.
    scroll->setFocusPolicy(Qt::NoFocus);
    // focusChanged reports every focus move in the application, so the handler acts only when the
    // newly focused widget lies inside this scroll area. With scroll as the context object the
    // connection ends when the scroll area is destroyed, although qApp lives on.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
        if (now && scroll->widget() && scroll->widget()->isAncestorOf(now))
            scroll->ensureWidgetVisible(now);
    });
    auto* body = new QWidget(scroll);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 12);
    bodyLayout->setSpacing(0);
    // The chooser sits beside form_ in the body, not inside it. Rebuilding the form after a
    // platform change therefore leaves the clicked tile and the chooser's own state alive.
    chooser_ = new ExportSocialPlatformChooser(body);
    auto* chooserBox = new QWidget(body);
    auto* cl = new QVBoxLayout(chooserBox);
    cl->setContentsMargins(28, 16, 28, 8);
    cl->addWidget(chooser_);
    bodyLayout->addWidget(chooserBox);
    connect(chooser_, &ExportSocialPlatformChooser::selectionChanged, this,
            [this](SocialPlatform p) { model_->setPlatform(p); });
    // Only the empty container is made here. Its sections are filled in by rebuildForm, which the
    // first sync() calls.
    form_ = new QWidget(body);
    formLayout_ = new QVBoxLayout(form_);
    formLayout_->setContentsMargins(16, 8, 16, 8);
    formLayout_->setSpacing(12);
    bodyLayout->addWidget(form_);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto* bar = new QWidget(editing_);
    bar->setObjectName(QStringLiteral("paneActionBar"));
    ui::bindStyleSheet(bar, [] {
        return QStringLiteral("#paneActionBar { background: %1; border-top: 1px solid %2; }")
            .arg(DS::controlBackground().name(), DS::separator().name());
    });
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 14, 20, 14);
    barRow->setSpacing(10);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), bar);
    cancel_->setObjectName(QStringLiteral("paneCancel"));
    // A shortcut works only while its button is visible, so Escape does not dismiss the sheet
    // through this button while the progress page covers the editing page.
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (onDismiss) onDismiss();
    });
    schedule_ = new QPushButton(bar);
    schedule_->setObjectName(QStringLiteral("paneSchedule"));
    connect(schedule_, &QPushButton::clicked, this, &ExportSocialPane::scheduleAll);
    post_ = new QPushButton(bar);
    post_->setObjectName(QStringLiteral("panePost"));
    post_->setDefault(true);
    connect(post_, &QPushButton::clicked, this, &ExportSocialPane::askToPost);
    barRow->addWidget(cancel_);
    barRow->addStretch(1);
    barRow->addWidget(schedule_);
    barRow->addWidget(post_);
    column->addWidget(bar);
    stack_->addWidget(editing_);

    progressPage_ = new QWidget(stack_);
    auto* pv = new QVBoxLayout(progressPage_);
    pv->setContentsMargins(24, 24, 24, 24);
    pv->setSpacing(16);
    pv->addStretch(1);
    progress_ = new QProgressBar(progressPage_);
    // A thousand steps give the bar a finer movement than whole percents; sync() scales the upload
    // fraction to match, so the two numbers must change together.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(280);
    QFont strong = DS::fontBody();
    strong.setWeight(QFont::DemiBold);
    progressTitle_ = ui::makeLabel({}, strong, DS::textPrimary, progressPage_);
    progressTitle_->setAlignment(Qt::AlignCenter);
    progressLine_ = ui::makeLabel({}, DS::fontCaption(), DS::textSecondary, progressPage_);
    progressLine_->setObjectName(QStringLiteral("paneProgressLine"));
    progressLine_->setAlignment(Qt::AlignCenter);
    pv->addWidget(progress_, 0, Qt::AlignHCenter);
    pv->addWidget(progressTitle_);
    pv->addWidget(progressLine_);
    pv->addStretch(1);
    stack_->addWidget(progressPage_);

    connect(model_, &ExportSocialPaneModel::changed, this, &ExportSocialPane::sync);
    // Success offers a link to the post and closes the sheet on Done. Failure does neither: the
    // user returns to the pane with the entries still there and can try again. An empty error text
    // is replaced by a general one so the box is not blank.
    connect(model_, &ExportSocialPaneModel::postsFinished, this,
            [this](bool success, const QString& error) {
                if (success) {
                    showResult(QStringLiteral("postedAlert"), QStringLiteral("Posted"),
                               model_->postedMessage(), true, true);
                } else {
                    showResult(
                        QStringLiteral("postFailedAlert"), QStringLiteral("Post Failed"),
                        error.isEmpty() ? QStringLiteral("Couldn\u2019t post. Try again.") : error,
                        false, false);
                }
            });
    model_->appear();
    sync();
}

ExportSocialPane::~ExportSocialPane() = default;

// The card is looked up on each call instead of being stored, because rebuildForm deletes it and
// makes another. Don't keep the returned pointer across a platform change.
AccountCard* ExportSocialPane::accountCard() const {
    return form_->findChild<AccountCard*>();
}

bool ExportSocialPane::isShowingProgress() const {
    return stack_->currentWidget() == progressPage_;
}

// Empties form_ and fills it for the model's current platform. Values are read from the model as
// the widgets are made, so text typed before a platform switch survives only through the model.
// Live parts such as messages, playlists and the date are left blank here, and sync() must run
// afterwards to fill them.
void ExportSocialPane::rebuildForm() {
    ExportSocialPaneModel& m = *model_;
    const SocialServices& services = m.services();
    // takeAt hands over the layout item but not its widget, so both are deleted. Deletion is
    // immediate, and from here on the member pointers into the old form dangle until they are
    // assigned again below.
    while (QLayoutItem* item = formLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    titleFields_.clear();
    const bool instagram = m.platform() == SocialPlatform::instagram;
    // sync() compares this with the model's platform to decide on a rebuild. built_ covers the
    // first run, when no form exists and the comparison alone could not be relied on.
    builtFor_ = m.platform();
    built_ = true;

    auto* account =
        section(instagram ? QStringLiteral("Instagram") : QStringLiteral("YouTube"), form_);
    account->layout()->addWidget(new AccountCard(m.platform(), *services.accounts, true, account));
    formLayout_->addWidget(account);

    auto* copy =
        section(instagram ? QStringLiteral("Caption") : QStringLiteral("Post copy"), form_);
    auto* copyForm = new QFormLayout;
    copyForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // With one clip the field is labelled by its purpose, such as "Reel title". With two or more,
    // each row carries its clip's own title, since identical labels could not tell the rows apart.
    const bool single = m.clips().size() == 1;
    for (const core::Clip& clip : m.clips()) {
        auto* field = new QLineEdit(m.titleFor(clip), copy);
        field->setObjectName(QStringLiteral("paneTitle"));
        // The id is copied because the handler outlives this loop and the clip reference in it.
        const QUuid id = clip.id;
        // textEdited fires for typing but not for setText, so only the user's own edits reach the
        // model.
        connect(field, &QLineEdit::textEdited, this,
                [this, id](const QString& t) { model_->setTitle(id, t); });
        const QString name =
            single ? (instagram ? QStringLiteral("Reel title") : QStringLiteral("YouTube title"))
                   : clip.title;
        auto* nameLabel = new QLabel(name, copy);
        // A long clip title must not squeeze the field beside it, so the label's width is capped
        // and the full name stays available as a tooltip.
        nameLabel->setMaximumWidth(160);
        nameLabel->setToolTip(name);
        copyForm->addRow(nameLabel, field);
        titleFields_.push_back(field);
    }
    static_cast<QVBoxLayout*>(copy->layout())->addLayout(copyForm);
    textMessage_ = caption({}, DS::danger, copy);
    textMessage_->setObjectName(QStringLiteral("paneTextMessage"));
    auto* body = new QPlainTextEdit(instagram ? m.instagramBody() : m.youtubeDescription(), copy);
    body->setObjectName(QStringLiteral("paneBody"));
    body->setMinimumHeight(72);
    body->setMaximumHeight(110);
    body->setPlaceholderText(instagram ? QStringLiteral("Caption shared by every Reel")
                                       : QStringLiteral("Description shared by every clip"));
    // Connected after the initial text is set in the constructor call, so building the form does
    // not write the text back to the model. Unlike QLineEdit's textEdited, textChanged would also
    // fire for text set by code.
    connect(body, &QPlainTextEdit::textChanged, this, [this, body, instagram] {
        if (instagram)
            model_->setInstagramBody(body->toPlainText());
        else
            model_->setYouTubeDescription(body->toPlainText());
    });
    // The message's place differs by platform: under the caption for Instagram, and directly under
    // the titles for YouTube, ahead of the optional description.
    if (instagram) {
        copy->layout()->addWidget(body);
        copy->layout()->addWidget(textMessage_);
    } else {
        copy->layout()->addWidget(textMessage_);
        copy->layout()->addWidget(body);
        copy->layout()->addWidget(
            caption(QStringLiteral("Description is optional. Hashtags from the clip are added as "
                                   "tags."),
                    DS::textSecondary, copy));
    }
    formLayout_->addWidget(copy);

    if (instagram) {
        auto* reel = section(QStringLiteral("Reel settings"), form_);
        auto* share = new SegmentedControl(
            {QStringLiteral("Reels + Feed"), QStringLiteral("Reels only")}, reel);
        // Button 0 stands for sharing to the feed as well and button 1 for Reels only. The handler
        // below reads the same order, so reordering the labels means changing both.
        share->button(m.shareToFeed() ? 0 : 1)->setChecked(true);
        connect(share, &SegmentedControl::chosen, this,
                [this](int i) { model_->setShareToFeed(i == 0); });
        auto* shareRow = new QFormLayout;
        shareRow->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        shareRow->addRow(QStringLiteral("Share"), share);
        static_cast<QVBoxLayout*>(reel->layout())->addLayout(shareRow);
        reel->layout()->addWidget(
            ui::makeLabel(QStringLiteral("Cover frame"), DS::fontBody(), DS::textPrimary, reel));
        cover_ = new QSlider(Qt::Horizontal, reel);
        cover_->setObjectName(QStringLiteral("coverSlider"));
        // The slider holds whole tenths of a second because QSlider works in integers. A maximum
        // of 12.34 seconds gives 123 steps, and position 37 goes back to the model as 3.7 seconds.
        // Range comes before value, or the value would be clamped to the old range.
        cover_->setRange(0, static_cast<int>(std::round(m.coverMaximum() * 10)));
        cover_->setValue(static_cast<int>(std::round(m.coverSeconds() * 10)));
        coverText_ = caption({}, DS::textSecondary, reel);
        // Connected only once range and value are set, so the rounding to tenths is not written
        // back to the model merely by opening the form.
        connect(cover_, &QSlider::valueChanged, this,
                [this](int v) { model_->setCoverSeconds(v / 10.0); });
        reel->layout()->addWidget(cover_);
        reel->layout()->addWidget(coverText_);
        auto* collab = new QLineEdit(m.collaborators(), reel);
        collab->setPlaceholderText(QStringLiteral("@handle, @handle"));
        connect(collab, &QLineEdit::textEdited, this,
                [this](const QString& t) { model_->setCollaborators(t); });
        reel->layout()->addWidget(collab);
        reel->layout()->addWidget(
            caption(QStringLiteral("Public Professional usernames only. Up to 3."),
                    DS::textSecondary, reel));
        auto* audio = new QLineEdit(m.audioName(), reel);
        audio->setPlaceholderText(QStringLiteral("Audio name (optional)"));
        connect(audio, &QLineEdit::textEdited, this,
                [this](const QString& t) { model_->setAudioName(t); });
        reel->layout()->addWidget(audio);
        formLayout_->addWidget(reel);
        // These belong to the YouTube form and were deleted above. sync() tests them for null to
        // know whether they exist, so each branch must clear the pointers the other one sets.
        playlist_ = nullptr;
        thumbnailName_ = nullptr;
    } else {
        auto* video = section(QStringLiteral("Video settings"), form_);
        auto* vf = new QFormLayout;
        vf->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        QStringList privacyLabels;
        // The order of this list must match the numeric values of PrivacyStatus, counted from 0,
        // because the segment index is cast to the enum and back below. Inserting a status in one
        // place only would select the wrong privacy.
        for (auto p : {YouTubeAPIService::PrivacyStatus::publicVideo,
                       YouTubeAPIService::PrivacyStatus::unlisted,
                       YouTubeAPIService::PrivacyStatus::privateVideo})
            privacyLabels << privacyLabel(p);
        auto* privacy = new SegmentedControl(privacyLabels, video);
        privacy->button(static_cast<int>(m.privacy()))->setChecked(true);
        connect(privacy, &SegmentedControl::chosen, this, [this](int i) {
            model_->setPrivacy(static_cast<YouTubeAPIService::PrivacyStatus>(i));
        });
        vf->addRow(QStringLiteral("Privacy"), privacy);
        auto* category = new QComboBox(video);
        for (const auto& [name, id] : youtubeCategories()) category->addItem(name, id);
        // findData gives -1 for an id that is not in the list, and max turns that into the first
        // entry instead of an empty box.
        category->setCurrentIndex(std::max(0, category->findData(m.category())));
        connect(category, &QComboBox::activated, this,
                [this, category](int i) { model_->setCategory(category->itemData(i).toString()); });
        vf->addRow(QStringLiteral("Category"), category);
        playlist_ = new QComboBox(video);
        playlist_->setObjectName(QStringLiteral("panePlaylist"));
        // activated fires for a choice by the user and not for setCurrentIndex, so sync() can
        // refill the list and move its selection without changing the model's playlist.
        connect(playlist_, &QComboBox::activated, this, [this](int i) {
            model_->setSelectedPlaylistId(playlist_->itemData(i).toString());
        });
        vf->addRow(QStringLiteral("Playlist"), playlist_);
        auto* kids = new QCheckBox(QStringLiteral("Made for kids"), video);
        kids->setChecked(m.madeForKids());
        connect(kids, &QCheckBox::toggled, this, [this](bool on) { model_->setMadeForKids(on); });
        vf->addRow(QString(), kids);
        static_cast<QVBoxLayout*>(video->layout())->addLayout(vf);
        auto* thumbRow = new QHBoxLayout;
        thumbnailName_ = caption({}, DS::textSecondary, video);
        thumbnailName_->setWordWrap(false);
        auto* choose = new QPushButton(QStringLiteral("Choose\u2026"), video);
        choose->setObjectName(QStringLiteral("paneChooseThumbnail"));
        connect(choose, &QPushButton::clicked, this, [this] {
            const QString path = thumbnailChooser ? thumbnailChooser(this) : QString();
            // An empty path means nothing was chosen, and the thumbnail picked earlier is kept.
            if (!path.isEmpty()) model_->setThumbnailPath(path);
        });
        thumbRow->addWidget(thumbnailName_, 1);
        thumbRow->addWidget(choose);
        static_cast<QVBoxLayout*>(video->layout())->addLayout(thumbRow);
        formLayout_->addWidget(video);
        cover_ = nullptr;
        coverText_ = nullptr;
    }

    auto* sched = section(QStringLiteral("Schedule"), form_);
    calendar_ = new CalendarWeekView(sched);
    // The calendar gets a function instead of a fixed time, so it can ask the model's clock afresh
    // while the pane stays open.
    calendar_->setNow([this] { return model_->services().currentTime(); });
    connect(calendar_, &CalendarWeekView::dateSelected, this,
            [this](const QDateTime& d) { model_->setScheduledDate(d); });
    sched->layout()->addWidget(calendar_);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("Post time"), sched));
    dateTime_ = new QDateTimeEdit(sched);
    dateTime_->setObjectName(QStringLiteral("paneDateTime"));
    dateTime_->setCalendarPopup(true);
    dateTime_->setDisplayFormat(postTimeFormat());
    // dateTimeChanged also fires when sync() sets the field or raises its minimum. The flag keeps
    // those changes out of the model, which is the source of the date; without it a clamped value
    // could overwrite the scheduled time.
    connect(dateTime_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& d) {
        if (!syncing_) model_->setScheduledDate(d);
    });
    timeRow->addWidget(dateTime_, 1);
    static_cast<QVBoxLayout*>(sched->layout())->addLayout(timeRow);
    bestTime_ = caption({}, DS::textSecondary, sched);
    bestTime_->setObjectName(QStringLiteral("paneBestTime"));
    sched->layout()->addWidget(bestTime_);
    sched->layout()->addWidget(
        caption(timeZoneNote(m.services().currentTime(), QTimeZone::systemTimeZone(), true),
                DS::textSecondary, sched));
    if (const auto spacing = m.spacingNote())
        sched->layout()->addWidget(caption(*spacing, DS::textSecondary, sched));
    // Filled by scheduleAll alone, not by sync(), so a refusal stays visible through other model
    // changes until the next attempt or a rebuild.
    scheduleMessage_ = caption({}, DS::danger, sched);
    scheduleMessage_->setObjectName(QStringLiteral("paneScheduleMessage"));
    scheduleMessage_->hide();
    sched->layout()->addWidget(scheduleMessage_);
    formLayout_->addWidget(sched);

    footer_ = caption(m.footerText(), DS::textSecondary, form_);
    footer_->setObjectName(QStringLiteral("paneFooter"));
    footer_->setAlignment(Qt::AlignCenter);
    formLayout_->addWidget(footer_);
}

// Brings every live widget in line with the model. It runs on each changed signal, possibly while
// the user is typing, so fields that would be disturbed by a rewrite are touched only when their
// content differs.
void ExportSocialPane::sync() {
    ExportSocialPaneModel& m = *model_;
    // Raised before the possible rebuild and lowered on the last line, so that the date field's
    // signals in between are ignored. An early return added in the middle would leave it up and
    // cut the field off from the model.
    syncing_ = true;
    if (!built_ || builtFor_ != m.platform()) rebuildForm();
    chooser_->setSelection(m.platform());
    const bool posting = m.isRunning() || m.isPosting();
    // Switching pages only hides the editing page, so its fields keep their contents and reappear
    // once the model is neither running nor posting.
    stack_->setCurrentWidget(posting ? progressPage_ : editing_);
    if (posting) {
        const double p = m.services().posting ? m.services().posting->uploadProgress() : 0.0;
        // The cast drops the fraction: 0.4567 becomes step 456. Without a posting service the bar
        // stays at 0.
        progress_->setValue(static_cast<int>(p * 1000));
        progressTitle_->setText(m.progressTitle());
        progressLine_->setText(m.progressLine());
    }
    const auto message = m.textMessage();
    textMessage_->setText(message.value_or(QString()));
    textMessage_->setVisible(message.has_value());
    if (playlist_) {
        const QString chosen = m.selectedPlaylistId();
        QStringList entries{QStringLiteral("None")};
        if (m.services().posting)
            for (const auto& p : m.services().posting->playlists())
                entries << p.id + '\x1f' + p.title;
        // The list is refilled only when its contents changed, since clearing it on each sync
        // would disturb a box in use. The last contents are stored on the combo box itself, so a
        // newly built one has no such property, compares as different and gets filled the first
        // time.
        if (playlist_->property("entries").toStringList() != entries) {
            playlist_->clear();
            playlist_->addItem(QStringLiteral("None"), QString());
            if (m.services().posting)
                for (const auto& p : m.services().posting->playlists())
                    playlist_->addItem(p.title, p.id);
            playlist_->setProperty("entries", entries);
        }
        // If the chosen playlist is no longer in the list, findData returns -1 and the box falls
        // back to "None" at index 0.
        playlist_->setCurrentIndex(std::max(0, playlist_->findData(chosen)));
        const bool connected = m.services().accounts && m.services().accounts->youtubeAccount();
        playlist_->setEnabled(connected && !m.isLoadingPlaylists());
    }
    if (thumbnailName_)
        thumbnailName_->setText(m.thumbnailPath().isEmpty()
                                    ? QStringLiteral("No custom thumbnail")
                                    : QFileInfo(m.thumbnailPath()).fileName());
    if (coverText_)
        coverText_->setText(QString::asprintf("%.1f seconds from the start", m.coverSeconds()));
    calendar_->setSelectedDate(m.scheduledDate());
    calendar_->setSchedules(m.queue());
    // The minimum is normally the current time, but a scheduled date already past must still be
    // shown as it is. With now at 15:00 and a date of 14:50 the minimum becomes 14:50; a minimum
    // of 15:00 would clamp the field. It has to be set before the date for the same reason.
    dateTime_->setMinimumDateTime(std::min(m.services().currentTime(), m.scheduledDate()));
    // Skipped when equal, so an edit that has just reached the model is not written back over the
    // field the user is in.
    if (dateTime_->dateTime() != m.scheduledDate()) dateTime_->setDateTime(m.scheduledDate());
    const bool high = isHighEngagementTime(m.scheduledDate());
    bestTime_->setText((high ? QStringLiteral("\u26A1 ") : QStringLiteral("\U0001F552 ")) +
                       bestTimeHint(high));
    bestTime_->setStyleSheet(
        QStringLiteral("color: %1;").arg((high ? DS::warning() : DS::textSecondary()).name()));
    const bool ready = m.canPost();
    post_->setText(m.postButtonText());
    post_->setIcon(symbols::icon(QStringLiteral("paperplane.fill"), DS::textPrimary(), 14));
    post_->setEnabled(ready);
    schedule_->setText(m.scheduleButtonText());
    schedule_->setIcon(symbols::icon(m.scheduleSaved() ? QStringLiteral("checkmark.circle.fill")
                                                       : QStringLiteral("calendar.badge.plus"),
                                     DS::textPrimary(), 14));
    schedule_->setEnabled(ready);
    syncing_ = false;
}

// Checks canPost again instead of relying on the button's enabled state. The box replaces any
// earlier one and opens without blocking, so this method returns before the user answers and the
// posting starts from the confirm button's handler.
void ExportSocialPane::askToPost() {
    if (!model_->canPost()) return;
    if (dialog_) dialog_->deleteLater();
    QMessageBox* box = makeAlert(QMessageBox::Question, model_->confirmationTitle(),
                                 model_->confirmationTitle(), model_->confirmationMessage(), this);
    box->setObjectName(QStringLiteral("paneConfirmation"));
    QPushButton* go = box->addButton(model_->postButtonText(), QMessageBox::AcceptRole);
    go->setObjectName(QStringLiteral("confirmPost"));
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    connect(go, &QPushButton::clicked, this, [this] { model_->postSelectedClips(); });
    dialog_ = box;
    box->open();
}

void ExportSocialPane::scheduleAll() {
    // The result is a reason for refusing, or nothing on success. Writing it in both cases also
    // clears and hides the message of an earlier failed attempt.
    const auto refusal = model_->scheduleSelectedClips();
    scheduleMessage_->setText(refusal.value_or(QString()));
    scheduleMessage_->setVisible(refusal.has_value());
    if (!refusal)
        showResult(QStringLiteral("scheduledAlert"), QStringLiteral("Scheduled"),
                   model_->scheduledMessage(), false, true);
}

// Shares dialog_ with the confirmation, so showing a result retires whichever box came before.
// closesSheet decides both the button's wording and its effect: "Done" calls onDismiss, while "OK"
// leaves the sheet open.
void ExportSocialPane::showResult(const QString& name, const QString& title, const QString& message,
                                  bool withLink, bool closesSheet) {
    if (dialog_) dialog_->deleteLater();
    // The title heads the box, as the question before the posts does.
    QMessageBox* box = makeAlert(QMessageBox::NoIcon, title, title, message, this);
    box->setObjectName(name);
    const SocialServices& services = model_->services();
    if (withLink && services.posting) {
        // The button appears only if the last posted address yields an openable link; otherwise
        // the box shows just the message.
        if (const auto link = openableLink(services.posting->lastPostedVideoURL())) {
            QPushButton* view = box->addButton(model_->platform() == SocialPlatform::instagram
                                                   ? QStringLiteral("View on Instagram")
                                                   : QStringLiteral("View on YouTube"),
                                               QMessageBox::ActionRole);
            view->setObjectName(QStringLiteral("viewPost"));
            // The callback and link are copied into the handler, so it opens the link this box was
            // made for even if another video is posted later.
            const auto open = services.openUrl;
            const QUrl url = *link;
            connect(view, &QPushButton::clicked, box, [open, url] {
                if (open) open(url);
            });
        }
    }
    QPushButton* done = box->addButton(closesSheet ? QStringLiteral("Done") : QStringLiteral("OK"),
                                       QMessageBox::RejectRole);
    done->setObjectName(QStringLiteral("doneButton"));
    if (closesSheet) {
        connect(done, &QPushButton::clicked, this, [this] {
            if (onDismiss) onDismiss();
        });
    }
    dialog_ = box;
    box->open();
}

// ---- the sheet's two faces
// -------------------------------------------------------------------------

ExportDestinationPages::ExportDestinationPages(QWidget* localPage,
                                               std::function<ExportSocialPane*(QWidget*)> makePane,
                                               QWidget* parent)
    : QWidget(parent), local_(localPage), makePane_(std::move(makePane)) {
    setObjectName(QStringLiteral("exportDestinationPages"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* switchBox = new QWidget(this);
    auto* sl = new QVBoxLayout(switchBox);
    sl->setContentsMargins(20, 12, 20, 4);
    switch_ = new ExportSlidingSwitch(switchBox);
    sl->addWidget(switch_);
    column->addWidget(switchBox);
    stack_ = new QStackedWidget(this);
    local_->setParent(stack_);
    stack_->addWidget(local_);
    column->addWidget(stack_, 1);
    connect(switch_, &ExportSlidingSwitch::selectionChanged, this,
            [this](ExportSheetDestination d) {
                if (d == ExportSheetDestination::social) {
                    // A fresh pane each time the sheet turns to Social.
                    pane_ = makePane_ ? makePane_(stack_) : nullptr;
                    if (pane_) {
                        stack_->addWidget(pane_);
                        stack_->setCurrentWidget(pane_);
                    }
                } else {
                    // The local page is brought up first, so the pane is already out of view when
                    // it is destroyed. deleteLater puts that off until control is back in the
                    // event loop, and the stack drops the page by itself when the widget goes.
                    stack_->setCurrentWidget(local_);
                    if (pane_) pane_->deleteLater();
                }
            });
}

}  // namespace vantorel::social::views
