/*
 * Shows a clip's posting tab, from accounts and post copy to the schedule and its queue, for
 * YouTube or Instagram. Values live in a SocialTabModel: an edit calls a setter on it, and its
 * changed signal runs sync, which writes the model's values back into the controls while syncing_
 * stops such writes from counting as edits. Controls and model exist only between being shown and
 * being hidden by the program: showEvent builds them, hideEvent drops them. The sections must all
 * be built before the first sync, which uses their pointers unchecked.
 */
#include "social/views/social_tab_view.h"

#include "editor/clip_editor_view_model.h"
#include "social/clip_schedule_service.h"
#include "social/social_account_service.h"
#include "social/social_posting_service.h"
#include "social/views/account_cards.h"
#include "social/views/calendar_week_view.h"
#include "social/views/social_symbols.h"
#include "social/views/social_widgets.h"
#include "ui/design_tokens.h"
#include "ui/flow_layout.h"
#include "ui/theme_binding.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel::social::views {

namespace DS = ui::DS;

namespace {

// Takes the font by value, so the caller's font is left as it was.
QFont weighted(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    return font;
}

// The colour is passed as a function rather than a value, which is the form ui::makeLabel takes.
// Labels whose colour depends on the model are plain QLabels coloured by setColour instead.
QLabel* label(const QString& text, const QFont& font, std::function<QColor()> colour,
              QWidget* parent, bool wrap = false) {
    return ui::makeLabel(text, font, std::move(colour), parent, wrap);
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    return label(text, weighted(DS::fontCaption(), QFont::DemiBold), DS::textSecondary, parent);
}

// Replaces the label's whole style sheet, so it suits labels that carry no other styling. sync
// calls it again on each run, since the colour depends on the model's state.
void setColour(QLabel* l, const QColor& colour) {
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

}  // namespace

// Takes a snapshot of the editor for the model. Nothing in it follows later edits, so the context
// has to be fetched again whenever present values are needed.
SocialClipContext editorContext(editor::ClipEditorViewModel& editor) {
    // One look is read and used for both the built clip and the times, so the two agree with each
    // other.
    const model::ClipLook look = editor.look();
    SocialClipContext ctx;
    ctx.clip = editor.buildEditedClip(look);
    ctx.project = editor.project();
    ctx.title = editor.title();
    ctx.previewAspectRatio = editor.previewAspectRatio();
    ctx.startTime = look.startTime;
    ctx.endTime = look.endTime;
    ctx.cropRect = editor.framing().cropRect();
    ctx.hookCard = look.hookCard;
    ctx.effectiveHookText = editor.effectiveHookText();
    QStringList spoken;
    // Keeps each segment that overlaps the clip, whole and not cut at the edges. For a clip from
    // 10 to 20, a segment from 19 to 25 is included, while one from 5 to 10 is not, because merely
    // touching the start is no overlap.
    for (const core::TranscriptSegment& segment : editor.captionText().fullTranscriptSegments())
        if (segment.endTime > ctx.startTime && segment.startTime < ctx.endTime)
            spoken << segment.text.trimmed();
    ctx.spokenText = spoken.join(QLatin1Char(' ')).trimmed();
    return ctx;
}

// The lambda keeps a reference to the editor and builds a new context at each call, so the editor
// must outlive this view.
SocialTabView::SocialTabView(editor::ClipEditorViewModel& editor, SocialServices services,
                             QWidget* parent)
    : SocialTabView([&editor] { return editorContext(editor); }, std::move(services), parent) {
    // The suggested frames include the hook card while the clip opens with one.
    connect(&editor.brand(), &editor::EditorBrandModel::hookFrameChanged, this, [this] {
        // There is no model before the tab is first shown or while it is hidden; the next show
        // makes one with a new context, so nothing is lost by skipping.
        if (model_) model_->regenerateThumbnailCandidates();
    });
}

// Sets up nothing but the empty outer layout. The sections and the model wait for showEvent, so a
// tab that is never opened costs little.
SocialTabView::SocialTabView(std::function<SocialClipContext()> context, SocialServices services,
                             QWidget* parent)
    : QWidget(parent), context_(std::move(context)), services_(std::move(services)) {
    setObjectName(QStringLiteral("socialTab"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    // Held in a member so that another chooser can take the dialog's place. An empty string means
    // that the user cancelled, and the click handler then leaves the thumbnail alone.
    thumbnailChooser = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(
            parent, QStringLiteral("Choose a JPEG or PNG thumbnail (max 2 MB)."), QString(),
            QStringLiteral("Images (*.jpg *.jpeg *.png)"));
    };
}

SocialTabView::~SocialTabView() = default;

// Content that is already there is kept, so coming back from a minimised window does not rebuild
// the tab or lose what it shows.
void SocialTabView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!content_) buildContent();
}

// After a drop, the next showEvent makes a new model and loads the drafts again.
void SocialTabView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hidden because the editor went to another tab (not because the window
    // was minimised): the tab's state goes with it.
    if (!event->spontaneous()) dropContent();
}

// Takes the tab back to its state before the first show. The widgets go before the model, because
// many of their handlers use model_ without a check and must not be able to fire once it is gone.
void SocialTabView::dropContent() {
    if (dialog_) dialog_->deleteLater();
    if (model_) model_->cancelThumbnailCandidates();
    delete content_;
    // Null here is what tells showEvent to build again and sync to do nothing.
    content_ = nullptr;
    // Assigning a fresh base part resets all the control pointers at once, so none is left
    // pointing at a deleted widget. candidateTiles and hashtagChips rely on this when they test
    // for null.
    static_cast<SocialTabControls&>(*this) = SocialTabControls{};
    // model_ is a guarded pointer and becomes null when the model is deleted, which the checks on
    // model_ elsewhere depend on. Deleting null does nothing.
    delete model_.data();
    // The new rows will start empty. If an old key survived and the data had not changed, the sync
    // functions would take the rows as up to date and leave them blank.
    framesKey_.clear();
    chipsKey_.clear();
    queueKey_.clear();
}

// Finds the tiles by the object name that syncFrames gives them, so renaming it there empties this
// list. The result is also empty while the tab has no content. The pointers last until the frames
// are next rebuilt.
std::vector<QAbstractButton*> SocialTabView::candidateTiles() const {
    std::vector<QAbstractButton*> tiles;
    if (!framesRow_) return tiles;
    for (auto* b : framesRow_->findChildren<QAbstractButton*>(QStringLiteral("candidateTile")))
        tiles.push_back(b);
    return tiles;
}

// Works as candidateTiles does, with the name set in syncChips; the pointers last until the tags
// change or the tab is dropped.
std::vector<QAbstractButton*> SocialTabView::hashtagChips() const {
    std::vector<QAbstractButton*> chips;
    if (!chips_) return chips;
    for (auto* b : chips_->findChildren<QAbstractButton*>(QStringLiteral("hashtagChip")))
        chips.push_back(b);
    return chips;
}

// Gives the Instagram button for any platform other than YouTube, and null while no content is
// built.
QAbstractButton* SocialTabView::destinationButton(SocialPlatform platform) const {
    return platform == SocialPlatform::youtube ? destYouTube_ : destInstagram_;
}

// The order matters: the model first, because handlers in the sections use it, then the sections,
// then the signals, and last the drafts and the first sync.
void SocialTabView::buildContent() {
    model_ = new SocialTabModel(context_, services_, this);
    SocialTabModel& m = *model_;
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("socialTabContent"));
    outer_->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildAccountsSection(column);
    buildPostCopySection(column);
    buildVideoSettingsSection(column);
    buildThumbnailSection(column);
    buildHashtagsSection(column);
    buildScheduleSection(column);
    buildActionBar(column);
    buildQueueSection(column);
    column->addSpacing(40);
    column->addStretch(1);

    // Connected after the sections are built, because sync reaches into all of them and would meet
    // null pointers any earlier.
    connect(&m, &SocialTabModel::changed, this, &SocialTabView::sync);
    connect(&m, &SocialTabModel::postSucceeded, this, [this] {
        showAlert(QStringLiteral("postedAlert"), QStringLiteral("Posted!"),
                  model_->postSuccessMessage(), true);
    });
    // An empty message would leave the alert with nothing but its title, so a general text takes
    // its place.
    connect(&m, &SocialTabModel::postFailed, this, [this](const QString& message) {
        showAlert(QStringLiteral("postFailedAlert"), QStringLiteral("Post Failed"),
                  message.isEmpty() ? QStringLiteral("Unknown error") : message, false);
    });
    // sync is called outright afterwards, so the controls are filled whether or not loading the
    // drafts reported a change.
    m.loadDrafts();
    sync();
}

// Adds a box to the column and returns the box's layout for the caller to fill. The top margin is
// zero because the box normally follows a heading; buildActionBar, which has none, sets its own
// margins.
QVBoxLayout* SocialTabView::addPaddedBox(QVBoxLayout* column, int spacing, int bottom) {
    auto* box = new QWidget(content_);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 0, 16, bottom);
    layout->setSpacing(spacing);
    column->addWidget(box);
    return layout;
}

// The first section passes false, having nothing above it to be separated from.
void SocialTabView::addHeading(QVBoxLayout* column, const QString& symbol, const QString& title,
                               bool separator) {
    if (separator) column->addWidget(makeSeparator(content_));
    column->addWidget(sectionHeading(symbol, title, content_));
}

void SocialTabView::buildAccountsSection(QVBoxLayout* column) {
    addHeading(column, QStringLiteral("person.badge.key.fill"),
               QStringLiteral("Connected Accounts"), false);
    auto* cards = addPaddedBox(column, 8, 12);
    // The account service is dereferenced without a check and so must be set, whereas
    // services_.posting may be null and is tested before each use. The cards get the service
    // directly, and sync does not touch them.
    youtubeCard_ = new AccountCard(SocialPlatform::youtube, *services_.accounts, false, content_);
    instagramCard_ =
        new AccountCard(SocialPlatform::instagram, *services_.accounts, false, content_);
    cards->addWidget(youtubeCard_);
    cards->addWidget(instagramCard_);
    auto* chooser = addPaddedBox(column, 8, 16);
    chooser->addWidget(fieldLabel(QStringLiteral("Post to"), content_));
    auto* segments = new SegmentedControl(
        {QStringLiteral("YouTube"), QStringLiteral("Instagram Reels")}, content_);
    segments->setObjectName(QStringLiteral("postToPicker"));
    // The buttons are kept so that sync can tick the one matching the model. Position 0 is YouTube
    // here, in the label list and in the handler, and the three must stay in step.
    destYouTube_ = segments->button(0);
    destInstagram_ = segments->button(1);
    connect(segments, &SegmentedControl::chosen, this, [this](int index) {
        model_->setDestination(index == 0 ? SocialPlatform::youtube : SocialPlatform::instagram);
    });
    chooser->addWidget(segments);
    instagramNotice_ = label(
        QStringLiteral("Testers only until Meta App Review. Reels stay on this computer until "
                       "Post. Instagram has no unlisted/private API \u2014 published Reels are "
                       "public."),
        DS::fontCaption(), DS::textSecondary, content_, true);
    chooser->addWidget(instagramNotice_);
}

void SocialTabView::buildPostCopySection(QVBoxLayout* column) {
    addHeading(column, QStringLiteral("text.bubble.fill"), QStringLiteral("Post Copy"), true);
    auto* titleBox = addPaddedBox(column, 8, 12);
    titleLabel_ = fieldLabel(QStringLiteral("Title"), content_);
    titleBox->addWidget(titleLabel_);
    titleField_ = new QLineEdit(content_);
    titleField_->setObjectName(QStringLiteral("socialTitleField"));
    titleField_->setFont(DS::fontBody());
    // textEdited comes from typing and not from setText, so sync can write to this field without
    // the change coming back as an edit. The description below has no such signal and needs the
    // syncing_ guard.
    connect(titleField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_->setTitle(text); });
    titleBox->addWidget(titleField_);
    auto* row = new QHBoxLayout;
    // A long message wraps beside the counter, which keeps its whole width.
    titleMessage_ = label({}, DS::fontCaption(), DS::danger, content_, true);
    // A plain label, as sync recolours it when the text goes over the limit.
    titleCounter_ = new QLabel(content_);
    titleCounter_->setFont(DS::fontCaption());
    row->addWidget(titleMessage_, 1);
    row->addWidget(titleCounter_, 0, Qt::AlignRight | Qt::AlignTop);
    titleBox->addLayout(row);

    auto* descBox = addPaddedBox(column, 10, 16);
    description_ = new QPlainTextEdit(content_);
    description_->setObjectName(QStringLiteral("socialDescription"));
    description_->setFont(DS::fontBody());
    description_->setMinimumHeight(90);
    description_->setMaximumHeight(140);
    // textChanged also fires when sync calls setPlainText. Without the guard, text coming from the
    // model would be sent back to it as though the user had typed it.
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        if (!syncing_ && model_) model_->setCaption(description_->toPlainText());
    });
    descBox->addWidget(description_);
    descriptionCounter_ = new QLabel(content_);
    descriptionCounter_->setFont(DS::fontCaption());
    descBox->addWidget(descriptionCounter_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    generate_ = new QPushButton(QStringLiteral("Generate with AI"), content_);
    generate_->setObjectName(QStringLiteral("generateCaption"));
    generate_->setIcon(symbols::icon(QStringLiteral("sparkles"), DS::accent(), 12));
    generate_->setFont(weighted(DS::fontCaption(), QFont::Medium));
    connect(generate_, &QPushButton::clicked, this, [this] { model_->generateCaption(); });
    // A busy bar that takes the button's place while a caption is being generated; sync shows one
    // or the other.
    generating_ = new QProgressBar(content_);
    generating_->setRange(0, 0);
    generating_->setTextVisible(false);
    generating_->setFixedSize(60, 6);
    copy_ = new QPushButton(QStringLiteral("Copy"), content_);
    copy_->setObjectName(QStringLiteral("copyCaption"));
    copy_->setIcon(symbols::icon(QStringLiteral("doc.on.doc"), DS::textSecondary(), 12));
    copy_->setFont(weighted(DS::fontCaption(), QFont::Medium));
    connect(copy_, &QPushButton::clicked, this, [this] { model_->copyCaption(); });
    buttons->addWidget(generate_);
    buttons->addWidget(generating_);
    buttons->addWidget(copy_);
    buttons->addStretch(1);
    descBox->addLayout(buttons);
}

void SocialTabView::buildVideoSettingsSection(QVBoxLayout* column) {
    addHeading(column, QStringLiteral("slider.horizontal.3"), QStringLiteral("Video Settings"),
               true);
    auto* settings = addPaddedBox(column, 12, 16);
    // Both platforms' settings are built, and sync shows the set for the chosen destination, so
    // switching back and forth rebuilds nothing.
    settings->addWidget(buildYouTubeSettings());
    settings->addWidget(buildInstagramSettings());
    auto* aspectRow = new QHBoxLayout;
    aspectRow->setSpacing(6);
    aspectIcon_ = new QLabel(content_);
    aspectNote_ = label({}, DS::fontCaption(), DS::textSecondary, content_, true);
    aspectNote_->setObjectName(QStringLiteral("aspectNote"));
    aspectRow->addWidget(aspectIcon_, 0, Qt::AlignTop);
    aspectRow->addWidget(aspectNote_, 1);
    settings->addLayout(aspectRow);
}

QWidget* SocialTabView::buildYouTubeSettings() {
    youtubeSettings_ = new QWidget(content_);
    auto* yt = new QVBoxLayout(youtubeSettings_);
    yt->setContentsMargins(0, 0, 0, 0);
    yt->setSpacing(12);
    yt->addWidget(fieldLabel(QStringLiteral("Privacy"), youtubeSettings_));
    QStringList privacyLabels;
    // The order has to match the numeric values of PrivacyStatus, because the handler turns the
    // button's index straight into that type and sync compares the two as numbers. Index 1 must
    // therefore mean unlisted.
    for (auto p :
         {YouTubeAPIService::PrivacyStatus::publicVideo, YouTubeAPIService::PrivacyStatus::unlisted,
          YouTubeAPIService::PrivacyStatus::privateVideo})
        privacyLabels << privacyLabel(p);
    auto* privacy = new SegmentedControl(privacyLabels, youtubeSettings_);
    privacy->setObjectName(QStringLiteral("privacyPicker"));
    for (int i = 0; i < 3; ++i) privacyButtons_.push_back(privacy->button(i));
    connect(privacy, &SegmentedControl::chosen, this, [this](int index) {
        model_->setPrivacy(static_cast<YouTubeAPIService::PrivacyStatus>(index));
    });
    yt->addWidget(privacy);
    yt->addWidget(fieldLabel(QStringLiteral("Category"), youtubeSettings_));
    category_ = new QComboBox(youtubeSettings_);
    category_->setObjectName(QStringLiteral("categoryPicker"));
    category_->setFont(DS::fontCaption());
    category_->setMaximumWidth(220);
    // The name is what the user sees, and the id travels as item data. The handler sends the id to
    // the model, and sync looks it up with findData.
    for (const auto& [name, id] : youtubeCategories()) category_->addItem(name, id);
    // activated is sent for the user's own choice and not for setCurrentIndex, so sync can select
    // an entry without calling the model.
    connect(category_, &QComboBox::activated, this,
            [this](int index) { model_->setCategory(category_->itemData(index).toString()); });
    yt->addWidget(category_);
    yt->addWidget(fieldLabel(QStringLiteral("Playlist"), youtubeSettings_));
    auto* playlistRow = new QHBoxLayout;
    playlistRow->setSpacing(8);
    playlist_ = new QComboBox(youtubeSettings_);
    playlist_->setObjectName(QStringLiteral("playlistPicker"));
    playlist_->setFont(DS::fontCaption());
    playlist_->setMaximumWidth(260);
    playlist_->setMinimumWidth(160);
    // The "None" entry carries an empty id, so choosing it clears the selected playlist.
    connect(playlist_, &QComboBox::activated, this, [this](int index) {
        model_->setSelectedPlaylistId(playlist_->itemData(index).toString());
    });
    playlistLoading_ = new QProgressBar(youtubeSettings_);
    playlistLoading_->setRange(0, 0);
    playlistLoading_->setTextVisible(false);
    playlistLoading_->setFixedSize(40, 6);
    playlistRow->addWidget(playlist_);
    playlistRow->addWidget(playlistLoading_);
    playlistRow->addStretch(1);
    yt->addLayout(playlistRow);
    playlistNote_ = new QLabel(youtubeSettings_);
    playlistNote_->setFont(DS::fontCaption());
    playlistNote_->setWordWrap(true);
    yt->addWidget(playlistNote_);
    madeForKids_ = new QCheckBox(QStringLiteral("Made for kids"), youtubeSettings_);
    madeForKids_->setObjectName(QStringLiteral("madeForKids"));
    madeForKids_->setFont(DS::fontBody());
    // toggled also fires when sync changes the box, but then it carries the value the model
    // already holds.
    connect(madeForKids_, &QCheckBox::toggled, this,
            [this](bool on) { model_->setMadeForKids(on); });
    yt->addWidget(madeForKids_);
    yt->addWidget(label(QStringLiteral("YouTube requires this to be accurate. Most creators "
                                       "should leave this off."),
                        DS::fontCaption(), DS::textSecondary, youtubeSettings_, true));
    return youtubeSettings_;
}

QWidget* SocialTabView::buildInstagramSettings() {
    instagramSettings_ = new QWidget(content_);
    auto* ig = new QVBoxLayout(instagramSettings_);
    ig->setContentsMargins(0, 0, 0, 0);
    ig->setSpacing(6);
    ig->addWidget(fieldLabel(QStringLiteral("Share to Feed"), instagramSettings_));
    auto* feed = new SegmentedControl(
        {QStringLiteral("Reels + Feed"), QStringLiteral("Reels only")}, instagramSettings_);
    feed->setObjectName(QStringLiteral("shareToFeedPicker"));
    // The first button means that the reel also goes to the feed. The handler's index == 0 and the
    // two setChecked calls in sync depend on this order.
    feedButtons_ = {feed->button(0), feed->button(1)};
    connect(feed, &SegmentedControl::chosen, this,
            [this](int index) { model_->setShareToFeed(index == 0); });
    ig->addWidget(feed);
    ig->addWidget(label(QStringLiteral("Reels only keeps it off the main grid. Instagram may "
                                       "still choose not to surface it."),
                        DS::fontCaption(), DS::textSecondary, instagramSettings_, true));
    ig->addSpacing(6);
    ig->addWidget(
        fieldLabel(QStringLiteral("Collaborators (optional, up to 3)"), instagramSettings_));
    collaborators_ = new QLineEdit(instagramSettings_);
    collaborators_->setObjectName(QStringLiteral("collaborators"));
    collaborators_->setPlaceholderText(QStringLiteral("@handle, @handle"));
    collaborators_->setFont(DS::fontCaption());
    // The text goes to the model as typed, commas and signs included; nothing is split or counted
    // here.
    connect(collaborators_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_->setCollaborators(t); });
    ig->addWidget(collaborators_);
    ig->addWidget(label(QStringLiteral("Public Professional usernames only. Leave blank to skip."),
                        DS::fontCaption(), DS::textSecondary, instagramSettings_, true));
    ig->addSpacing(6);
    ig->addWidget(fieldLabel(QStringLiteral("Audio name (optional)"), instagramSettings_));
    audioName_ = new QLineEdit(instagramSettings_);
    audioName_->setObjectName(QStringLiteral("audioName"));
    audioName_->setPlaceholderText(QStringLiteral("Original audio"));
    audioName_->setFont(DS::fontCaption());
    connect(audioName_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_->setAudioName(t); });
    ig->addWidget(audioName_);
    return instagramSettings_;
}

void SocialTabView::buildThumbnailSection(QVBoxLayout* column) {
    addHeading(column, QStringLiteral("photo"), QStringLiteral("Thumbnail"), true);
    auto* thumb = addPaddedBox(column, 10, 16);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(fieldLabel(QStringLiteral("Suggested frames"), content_));
    framesSpinner_ = new QProgressBar(content_);
    framesSpinner_->setRange(0, 0);
    framesSpinner_->setTextVisible(false);
    framesSpinner_->setFixedSize(30, 5);
    header->addWidget(framesSpinner_);
    header->addStretch(1);
    thumb->addLayout(header);
    // Starts empty; syncFrames fills it through its layout and hides it when there are no frames.
    framesRow_ = new QWidget(content_);
    framesRow_->setObjectName(QStringLiteral("suggestedFrames"));
    // The frames wrap onto another row where the panel is too narrow for all.
    auto* frames = new ui::FlowLayout(framesRow_, 10);
    frames->setContentsMargins(0, 0, 0, 0);
    thumb->addWidget(framesRow_);
    // Its text depends on the destination and is set by syncFrames, which shows it when there are
    // no frames and none are being made.
    framesEmpty_ = label({}, DS::fontCaption(), DS::textSecondary, content_, true);
    thumb->addWidget(framesEmpty_);
    instagramCoverNote_ = label(
        QStringLiteral("Instagram uses a frame from the clip as the cover (not a custom JPEG). "
                       "Vantorel does not upload cover images to a public URL. Pick a "
                       "suggested frame, or the first frame is used."),
        DS::fontCaption(), DS::textSecondary, content_, true);
    thumb->addWidget(instagramCoverNote_);
    // One parent for the drop zone, the buttons and the three messages, so that sync hides them
    // together for Instagram, which takes a frame of the clip instead.
    customThumbnail_ = new QWidget(content_);
    auto* custom = new QVBoxLayout(customThumbnail_);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(10);
    custom->addWidget(fieldLabel(QStringLiteral("Or choose your own"), customThumbnail_));
    dropZone_ = new ThumbnailDropZone(customThumbnail_);
    // A dropped file and a chosen one take the same route into the model, so the same checks apply
    // and their messages appear in the labels below.
    connect(dropZone_, &ThumbnailDropZone::fileDropped, this,
            [this](const QString& path) { model_->chooseThumbnail(path); });
    custom->addWidget(dropZone_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    chooseImage_ = new QPushButton(QStringLiteral("Choose Image\u2026"), customThumbnail_);
    chooseImage_->setObjectName(QStringLiteral("chooseImage"));
    // The chooser can run its own event loop, during which the tab may be hidden and the model
    // dropped. That is why model_ is tested after the call and not before it.
    connect(chooseImage_, &QPushButton::clicked, this, [this] {
        const QString path = thumbnailChooser ? thumbnailChooser(this) : QString();
        if (!path.isEmpty() && model_) model_->chooseThumbnail(path);
    });
    removeImage_ = new QPushButton(QStringLiteral("Remove"), customThumbnail_);
    removeImage_->setObjectName(QStringLiteral("removeImage"));
    ui::bindStyleSheet(removeImage_,
                       [] { return QStringLiteral("color: %1;").arg(DS::danger().name()); });
    connect(removeImage_, &QPushButton::clicked, this, [this] { model_->removeThumbnail(); });
    buttons->addWidget(chooseImage_);
    buttons->addWidget(removeImage_);
    buttons->addStretch(1);
    custom->addLayout(buttons);
    thumbMessage_ = label({}, DS::fontCaption(), DS::danger, customThumbnail_, true);
    thumbResolution_ = label({}, DS::fontCaption(), DS::warning, customThumbnail_, true);
    thumbAspect_ = label({}, DS::fontCaption(), DS::warning, customThumbnail_, true);
    custom->addWidget(thumbMessage_);
    custom->addWidget(thumbResolution_);
    custom->addWidget(thumbAspect_);
    thumb->addWidget(customThumbnail_);
}

void SocialTabView::buildHashtagsSection(QVBoxLayout* column) {
    addHeading(column, QStringLiteral("number"), QStringLiteral("Hashtags"), true);
    auto* tags = addPaddedBox(column, 8, 16);
    chips_ = new QWidget(content_);
    chips_->setObjectName(QStringLiteral("hashtagChips"));
    // The layout installs itself on chips_, and syncChips gets it back with chips_->layout(), so
    // no pointer to it is kept.
    new ui::FlowLayout(chips_, 6);
    tags->addWidget(chips_);
    copyAll_ = new QPushButton(QStringLiteral("Copy All Tags"), content_);
    copyAll_->setObjectName(QStringLiteral("copyAllTags"));
    copyAll_->setFlat(true);
    copyAll_->setIcon(symbols::icon(QStringLiteral("doc.on.doc"), DS::textSecondary(), 12));
    copyAll_->setFont(weighted(DS::fontCaption(), QFont::Medium));
    copyAll_->setCursor(Qt::PointingHandCursor);
    connect(copyAll_, &QPushButton::clicked, this, [this] { model_->copyAllHashtags(); });
    tags->addWidget(copyAll_, 0, Qt::AlignLeft);
}

void SocialTabView::buildScheduleSection(QVBoxLayout* column) {
    addHeading(column, QStringLiteral("calendar.badge.clock"), QStringLiteral("Schedule"), true);
    auto* sched = addPaddedBox(column, 14, 16);
    calendar_ = new CalendarWeekView(content_);
    // The calendar gets a function and not a time, so it can ask again as time passes. It reads
    // the same clock that sync uses for the earliest date.
    calendar_->setNow([this] { return services_.currentTime(); });
    connect(calendar_, &CalendarWeekView::dateSelected, this,
            [this](const QDateTime& d) { model_->setScheduledDate(d); });
    sched->addWidget(calendar_);
    auto* pickRow = new QHBoxLayout;
    pickRow->setSpacing(10);
    auto* calIcon = new QLabel(content_);
    calIcon->setPixmap(symbols::pixmap(QStringLiteral("calendar"), DS::accent(), 14));
    dateTime_ = new QDateTimeEdit(content_);
    dateTime_->setObjectName(QStringLiteral("scheduleDateTime"));
    dateTime_->setCalendarPopup(true);
    dateTime_->setDisplayFormat(postTimeFormat());
    dateTime_->setFont(DS::fontBody());
    // This signal also fires when sync sets the date or moves the minimum, so the guard keeps
    // those from being taken as the user's choice.
    connect(dateTime_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& d) {
        if (!syncing_ && model_) model_->setScheduledDate(d);
    });
    pickRow->addWidget(calIcon);
    pickRow->addWidget(dateTime_);
    pickRow->addStretch(1);
    sched->addLayout(pickRow);
    auto* hintRow = new QHBoxLayout;
    hintRow->setSpacing(6);
    bestTimeIcon_ = new QLabel(content_);
    bestTime_ = new QLabel(content_);
    bestTime_->setObjectName(QStringLiteral("bestTimeHint"));
    bestTime_->setFont(DS::fontCaption());
    bestTime_->setWordWrap(true);
    hintRow->addWidget(bestTimeIcon_, 0, Qt::AlignTop);
    hintRow->addWidget(bestTime_, 1);
    sched->addLayout(hintRow);
    auto* zoneRow = new QHBoxLayout;
    zoneRow->setSpacing(5);
    auto* globe = new QLabel(content_);
    globe->setPixmap(symbols::pixmap(QStringLiteral("globe"), DS::textSecondary(), 12));
    zoneNote_ = label({}, DS::fontCaption(), DS::textSecondary, content_, true);
    zoneRow->addWidget(globe, 0, Qt::AlignTop);
    zoneRow->addWidget(zoneNote_, 1);
    sched->addLayout(zoneRow);
}

void SocialTabView::buildActionBar(QVBoxLayout* column) {
    column->addWidget(makeSeparator(content_));
    auto* bar = addPaddedBox(column, 10, 16);
    // Replaces the margins from addPaddedBox, because no heading above provides the space at the
    // top.
    bar->setContentsMargins(16, 16, 16, 16);
    // Made without text, icon or style: all three depend on whether the schedule was just saved,
    // and sync sets them.
    schedule_ = new QPushButton(content_);
    schedule_->setObjectName(QStringLiteral("schedulePost"));
    schedule_->setMinimumHeight(34);
    schedule_->setCursor(Qt::PointingHandCursor);
    connect(schedule_, &QPushButton::clicked, this, &SocialTabView::scheduleNow);
    bar->addWidget(schedule_);
    // Written by scheduleNow and not by sync, so a refusal stays readable through later updates
    // until the next click on the button.
    scheduleMessage_ = label({}, DS::fontCaption(), DS::danger, content_, true);
    scheduleMessage_->setObjectName(QStringLiteral("scheduleMessage"));
    scheduleMessage_->setAlignment(Qt::AlignCenter);
    bar->addWidget(scheduleMessage_);
    progressBox_ = new QWidget(content_);
    auto* pv = new QVBoxLayout(progressBox_);
    pv->setContentsMargins(0, 6, 0, 6);
    pv->setSpacing(6);
    progress_ = new QProgressBar(progressBox_);
    // The service reports progress as a fraction; a thousand steps let the bar move in tenths of a
    // percent.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    progressText_ = label({}, DS::fontCaption(), DS::textSecondary, progressBox_);
    progressText_->setAlignment(Qt::AlignCenter);
    pv->addWidget(progress_);
    pv->addWidget(progressText_);
    bar->addWidget(progressBox_);
    postNow_ = new QPushButton(QStringLiteral("Post Now"), content_);
    postNow_->setObjectName(QStringLiteral("postNow"));
    postNow_->setIcon(symbols::icon(QStringLiteral("arrow.up.circle.fill"), DS::textPrimary(), 14));
    postNow_->setFont(weighted(DS::fontBody(), QFont::DemiBold));
    postNow_->setMinimumHeight(38);
    postNow_->setCursor(Qt::PointingHandCursor);
    ui::bindStyleSheet(postNow_, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: 1px solid %3;"
                   " border-radius: 6px; padding: 10px; }"
                   "QPushButton:disabled { color: %4; }")
            .arg(DS::controlBackground().name(), DS::textPrimary().name(), DS::separator().name(),
                 DS::textSecondary().name());
    });
    // The click asks first. The post itself starts from the confirmation box in askToPost.
    connect(postNow_, &QPushButton::clicked, this, &SocialTabView::askToPost);
    bar->addWidget(postNow_);
    // The exclamation symbol, then what keeps Post Now disabled.
    postNoticeRow_ = new QWidget(content_);
    auto* noticeRow = new QHBoxLayout(postNoticeRow_);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(4);
    postNoticeSymbol_ = new QLabel(postNoticeRow_);
    postNoticeSymbol_->setObjectName(QStringLiteral("postNoticeSymbol"));
    postNoticeSymbol_->setPixmap(
        symbols::pixmap(QStringLiteral("exclamationmark.circle.fill"), DS::danger(), 12));
    postNotice_ = label({}, DS::fontCaption(), DS::danger, postNoticeRow_, true);
    postNotice_->setObjectName(QStringLiteral("postNotice"));
    noticeRow->addStretch(1);
    noticeRow->addWidget(postNoticeSymbol_, 0, Qt::AlignTop);
    noticeRow->addWidget(postNotice_, 0);
    noticeRow->addStretch(1);
    bar->addWidget(postNoticeRow_);
    // Sits outside the notice row, because sync shows it whenever the model gives a lock text,
    // even while Post Now is hidden.
    lockNotice_ = label({}, DS::fontCaption(), DS::textSecondary, content_, true);
    lockNotice_->setObjectName(QStringLiteral("lockNotice"));
    lockNotice_->setAlignment(Qt::AlignCenter);
    bar->addWidget(lockNotice_);
}

void SocialTabView::buildQueueSection(QVBoxLayout* column) {
    // The separator and heading are children of this widget instead of coming from addHeading, so
    // that hiding it for an empty queue leaves no heading behind.
    queueSection_ = new QWidget(content_);
    queueSection_->setObjectName(QStringLiteral("scheduledQueue"));
    auto* q = new QVBoxLayout(queueSection_);
    q->setContentsMargins(0, 0, 0, 0);
    q->setSpacing(0);
    q->addWidget(makeSeparator(queueSection_));
    q->addWidget(sectionHeading(QStringLiteral("list.bullet.clipboard"),
                                QStringLiteral("Scheduled Queue"), queueSection_));
    auto* rows = new QWidget(queueSection_);
    // The rows have a layout of their own, which syncQueue can empty without touching the heading.
    queueRows_ = new QVBoxLayout(rows);
    queueRows_->setContentsMargins(16, 0, 16, 16);
    queueRows_->setSpacing(8);
    q->addWidget(rows);
    column->addWidget(queueSection_);
}

// Opens a box without blocking, so the method returns at once. One dialog is kept at a time, in
// dialog_, and a new one replaces it.
void SocialTabView::showAlert(const QString& objectName, const QString& title,
                              const QString& message, bool withLink) {
    // Deleted later rather than at once, so that a handler of the old box that is still running
    // can finish.
    if (dialog_) dialog_->deleteLater();
    // The title heads the box, as the question before the post does; the
    // window's caption is not shown by every desktop.
    QMessageBox* box = makeAlert(QMessageBox::NoIcon, title, title, message, this);
    box->setObjectName(objectName);
    if (withLink && services_.posting) {
        // The view button appears when the last post has a link that can be opened; otherwise the
        // box has just OK.
        if (const auto link = openableLink(services_.posting->lastPostedVideoURL())) {
            const bool instagram = model_ && model_->destination() == SocialPlatform::instagram;
            QPushButton* view = box->addButton(
                instagram ? QStringLiteral("View on Instagram") : QStringLiteral("View on YouTube"),
                QMessageBox::ActionRole);
            view->setObjectName(QStringLiteral("viewPost"));
            // The link and the opener are copied into the handler, so the button does not depend
            // on the model or on a later post changing the link.
            const QUrl url = *link;
            const auto open = services_.openUrl;
            connect(view, &QPushButton::clicked, box, [open, url] {
                if (open) open(url);
            });
        }
    }
    // The reject role lets Escape close the box in the same way as OK.
    box->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    dialog_ = box;
    box->open();
}

void SocialTabView::askToPost() {
    // Checked again here, because the button's enabled state dates from the last sync and the
    // model may have moved on since then.
    if (!model_ || !model_->canPost()) return;
    if (dialog_) dialog_->deleteLater();
    QMessageBox* box = makeAlert(QMessageBox::Question, model_->confirmationTitle(),
                                 model_->confirmationTitle(), model_->confirmationMessage(), this);
    box->setObjectName(QStringLiteral("postConfirmation"));
    QPushButton* post = box->addButton(QStringLiteral("Post Now"), QMessageBox::AcceptRole);
    post->setObjectName(QStringLiteral("confirmPost"));
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Dropping the tab deletes the box a little later than the model, so the handler holds a
    // guarded pointer and does nothing if the model is gone.
    QPointer<SocialTabModel> model = model_;
    connect(post, &QPushButton::clicked, this, [model] {
        if (model) model->confirmPost();
    });
    dialog_ = box;
    box->open();
}

// scheduleCurrentClip returns a reason when it refuses and nothing when it succeeds. Success thus
// clears and hides an earlier refusal, and an empty reason is not shown either.
void SocialTabView::scheduleNow() {
    if (!model_) return;
    const auto refusal = model_->scheduleCurrentClip();
    scheduleMessage_->setText(refusal.value_or(QString()));
    scheduleMessage_->setVisible(refusal.has_value() && !refusal->isEmpty());
}

// Writes the whole state of the model into the controls, so it does not matter which value
// changed. It has to reach the last line: a return in between would leave syncing_ set, and edits
// to the description and the date would then be ignored.
void SocialTabView::sync() {
    if (!model_ || !content_) return;
    const SocialTabModel& m = *model_;
    syncing_ = true;
    const bool instagram = m.destination() == SocialPlatform::instagram;
    destYouTube_->setChecked(!instagram);
    destInstagram_->setChecked(instagram);
    instagramNotice_->setVisible(instagram);

    // Post copy.
    titleLabel_->setText(instagram ? QStringLiteral("First line (optional)")
                                   : QStringLiteral("Title"));
    titleField_->setPlaceholderText(instagram
                                        ? QStringLiteral("Hook line at the top of the caption")
                                        : QStringLiteral("YouTube title"));
    // setText moves the cursor to the end, so the field is written just when it differs. While the
    // user types, the model normally holds the same text already and the cursor stays where it is.
    if (titleField_->text() != m.title()) titleField_->setText(m.title());
    // For Instagram this field is an optional first line, so an invalid title is marked for
    // YouTube alone; the message below follows the same rule.
    const bool redBorder = !instagram && !m.isTitleValid();
    titleField_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 6px;"
                       " padding: 10px; color: %3; }")
            .arg(DS::controlBackground().name(),
                 redBorder ? QStringLiteral("rgba(%1,%2,%3,0.7)")
                                 .arg(DS::danger().red())
                                 .arg(DS::danger().green())
                                 .arg(DS::danger().blue())
                           : DS::separator().name(),
                 DS::textPrimary().name()));
    const auto titleMessage = instagram ? std::nullopt : m.titleValidationMessage();
    titleMessage_->setText(titleMessage.value_or(QString()));
    titleMessage_->setVisible(titleMessage.has_value());
    titleCounter_->setText(m.titleCounterText());
    setColour(titleCounter_, m.titleCounterOverLimit() ? DS::danger() : DS::textSecondary());
    // The same care as for the title: setPlainText would also discard the undo history.
    if (description_->toPlainText() != m.caption()) description_->setPlainText(m.caption());
    description_->setPlaceholderText(
        instagram ? QStringLiteral("Write the Instagram caption\u2026")
                  : QStringLiteral("Write or generate your YouTube description\u2026"));
    description_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 6px;"
                       " padding: 4px; color: %3; }")
            .arg(DS::controlBackground().name(), DS::separator().name(), DS::textPrimary().name()));
    descriptionCounter_->setText(m.descriptionCounterText());
    setColour(descriptionCounter_,
              m.descriptionCounterOverLimit() ? DS::danger() : DS::textSecondary());
    generate_->setVisible(!m.isGeneratingCaption());
    generating_->setVisible(m.isGeneratingCaption());
    copy_->setVisible(!m.caption().isEmpty());

    // Settings.
    youtubeSettings_->setVisible(!instagram);
    instagramSettings_->setVisible(instagram);
    // Ticks the button whose position equals the privacy value; the value 1 gives off, on, off.
    for (size_t i = 0; i < privacyButtons_.size(); ++i)
        privacyButtons_[i]->setChecked(static_cast<int>(m.privacy()) == static_cast<int>(i));
    // findData returns -1 for an unknown id, and the maximum turns that into the first category,
    // so the box never goes blank.
    category_->setCurrentIndex(std::max(0, category_->findData(m.category())));
    // The list is rebuilt only when the channel's playlists change (an open
    // menu would close otherwise).
    QStringList entries{QStringLiteral("None")};
    // The separator character keeps id and title apart: without it, "ab" with "c" and "a" with
    // "bc" would look like the same playlist.
    if (services_.posting)
        for (const auto& p : services_.posting->playlists()) entries << p.id + '\x1f' + p.title;
    // The property is unset on a new box and reads as an empty list, while entries holds at least
    // "None", so the first sync fills the box. Kept on the box itself, the record disappears
    // together with it.
    if (playlist_->property("entries").toStringList() != entries) {
        playlist_->clear();
        playlist_->addItem(QStringLiteral("None"), QString());
        if (services_.posting)
            for (const auto& p : services_.posting->playlists()) playlist_->addItem(p.title, p.id);
        playlist_->setProperty("entries", entries);
    }
    // An empty id finds the "None" entry, and so does a chosen playlist that is no longer in the
    // list, by way of the -1.
    playlist_->setCurrentIndex(std::max(0, playlist_->findData(m.selectedPlaylistId())));
    playlist_->setEnabled(m.isYouTubeConnected() && !m.isLoadingPlaylists());
    playlistLoading_->setVisible(m.isLoadingPlaylists());
    const auto note = m.playlistNote();
    playlistNote_->setText(note.value_or(QString()));
    // The note is a warning for a connected channel and just a quiet remark otherwise.
    setColour(playlistNote_, m.isYouTubeConnected() ? DS::warning() : DS::textSecondary());
    playlistNote_->setVisible(note.has_value());
    madeForKids_->setChecked(m.madeForKids());
    feedButtons_[0]->setChecked(m.shareToFeed());
    feedButtons_[1]->setChecked(!m.shareToFeed());
    if (collaborators_->text() != m.collaborators()) collaborators_->setText(m.collaborators());
    if (audioName_->text() != m.audioName()) audioName_->setText(m.audioName());
    const bool vertical = m.isClipVertical();
    aspectIcon_->setPixmap(
        vertical ? symbols::pixmap(QStringLiteral("checkmark.circle.fill"), DS::success(), 12)
                 : symbols::pixmap(QStringLiteral("info.circle.fill"), DS::textSecondary(), 12));
    aspectNote_->setText(m.aspectNote());

    // Thumbnail.
    syncFrames();
    instagramCoverNote_->setVisible(instagram);
    customThumbnail_->setVisible(!instagram);
    dropZone_->setImage(m.thumbnailImage());
    dropZone_->setRecommendedText(QStringLiteral("Max 2 MB \u00B7 Recommended ") +
                                  m.recommendedSizeText());
    removeImage_->setVisible(!m.thumbnailImage().isNull());
    // No value hides the line, so it takes up no space in the layout.
    const auto showLine = [](QLabel* l, const std::optional<QString>& text) {
        l->setText(text.value_or(QString()));
        l->setVisible(text.has_value());
    };
    showLine(thumbMessage_, m.thumbnailValidationMessage());
    showLine(thumbResolution_, m.thumbnailResolutionWarning());
    showLine(thumbAspect_, m.thumbnailAspectWarning());

    // Hashtags.
    syncChips();

    // Schedule.
    calendar_->setSelectedDate(m.scheduledDate());
    calendar_->setSchedules(m.queue());
    // The editor would push a date below its minimum forward, so the minimum gives way to a
    // scheduled time that has already passed: at 10:05 with a post set for 10:00, it is 10:00. It
    // is set before the date so that the date is accepted unchanged.
    dateTime_->setMinimumDateTime(std::min(services_.currentTime(), m.scheduledDate()));
    if (dateTime_->dateTime() != m.scheduledDate()) dateTime_->setDateTime(m.scheduledDate());
    const bool high = isHighEngagementTime(m.scheduledDate());
    bestTimeIcon_->setPixmap(
        high ? symbols::pixmap(QStringLiteral("bolt.fill"), DS::warning(), 12)
             : symbols::pixmap(QStringLiteral("clock"), DS::textSecondary(), 12));
    bestTime_->setText(social::bestTimeHint(high));
    setColour(bestTime_, high ? DS::warning() : DS::textSecondary());
    zoneNote_->setText(timeZoneNote(services_.currentTime(), QTimeZone::systemTimeZone(), false));

    // Action bar.
    const bool ready = m.canPost();
    const bool posting = services_.posting && services_.posting->isPosting();
    schedule_->setText(m.scheduleSaved() ? QStringLiteral("Schedule Saved!")
                                         : QStringLiteral("Schedule Post"));
    schedule_->setIcon(symbols::icon(m.scheduleSaved() ? QStringLiteral("checkmark.circle.fill")
                                                       : QStringLiteral("calendar.badge.plus"),
                                     Qt::white, 14));
    schedule_->setEnabled(ready);
    const QColor tint = m.scheduleSaved() ? DS::success() : DS::accent();
    // The disabled state uses the same tint at lower opacity, which is why the colour is passed
    // once by name and once as three numbers.
    schedule_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                       " border-radius: 6px; padding: 8px; }"
                       "QPushButton:disabled { background: rgba(%2,%3,%4,0.45);"
                       " color: rgba(255,255,255,0.6); }")
            .arg(tint.name())
            .arg(tint.red())
            .arg(tint.green())
            .arg(tint.blue()));
    // Looks at the account of the chosen destination, so a connected YouTube channel does not
    // bring up Post Now for Instagram.
    const bool connected = instagram ? m.isInstagramConnected() : m.isYouTubeConnected();
    progressBox_->setVisible(posting);
    if (posting) {
        // The bar runs from 0 to 1000, so a progress of 0.25 becomes 250.
        progress_->setValue(static_cast<int>(services_.posting->uploadProgress() * 1000));
        progressText_->setText(m.progressText());
    }
    postNow_->setVisible(!posting && connected);
    postNow_->setEnabled(ready);
    const auto notice = m.postNotice();
    postNotice_->setText(notice.value_or(QString()));
    // The notice explains a disabled Post Now, so it is hidden whenever that button is.
    postNoticeRow_->setVisible(!posting && connected && notice.has_value());
    const auto lock = m.lockNotice();
    lockNotice_->setText(lock ? QStringLiteral("\U0001F512 ") + *lock : QString());
    lockNotice_->setVisible(lock.has_value());

    // Queue.
    syncQueue();
    syncing_ = false;
}

// Rebuilds the tiles when the key differs from the last one. The key joins the busy state, the
// visible ids and the selected id; the selection is part of it because a tile gets its selected
// look when it is made.
void SocialTabView::syncFrames() {
    const SocialTabModel& m = *model_;
    const auto visible = m.visibleThumbnailCandidates();
    QString key = m.isGeneratingCandidates() ? QStringLiteral("busy") : QString();
    for (const auto& c : visible) key += c.id.toString();
    key += m.selectedCandidateId() ? m.selectedCandidateId()->toString() : QString();
    // These updates stand before the early return, so the spinner and the texts follow the model
    // even when the tiles are kept. The empty text, for instance, changes with the destination
    // while the key stays the same.
    framesSpinner_->setVisible(m.isGeneratingCandidates());
    const bool instagram = m.destination() == SocialPlatform::instagram;
    framesEmpty_->setText(
        instagram ? QStringLiteral("No frame suggestions yet \u2014 Instagram will use the first "
                                   "frame as the cover.")
                  : QStringLiteral("No frame suggestions yet \u2014 you can still choose an image "
                                   "below."));
    framesEmpty_->setVisible(visible.empty() && !m.isGeneratingCandidates());
    framesRow_->setVisible(!visible.empty());
    if (key == framesKey_) return;
    framesKey_ = key;
    QLayout* layout = framesRow_->layout();
    // takeAt hands over the layout item but not its widget, so both are deleted; deleting the item
    // alone would leave the old tile on screen.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Written as a negation so that an undefined ratio counts as tall. A 9:16 clip at 0.5625 gives
    // tiles of 72 by 96, while square and wide clips give 72 by 48.
    const bool tall = !(context_().previewAspectRatio >= 1.0);
    for (const auto& c : visible) {
        auto* tile = new CandidateTile(c.previewImage, c.label, QSize(72, tall ? 96 : 48),
                                       m.selectedCandidateId() == c.id, framesRow_);
        tile->setObjectName(QStringLiteral("candidateTile"));
        tile->setToolTip(c.label);
        // The id is copied for the handler, because the list of candidates is local and gone by
        // the time of a click.
        const QUuid id = c.id;
        connect(tile, &QAbstractButton::clicked, this, [this, id] { model_->selectCandidate(id); });
        layout->addWidget(tile);
    }
}

void SocialTabView::syncChips() {
    const QStringList tags = model_->hashtags();
    copyAll_->setVisible(!tags.isEmpty());
    // A control character joins the tags, so that "ab", "c" and "a", "bc" give different keys.
    const QString key = tags.join(QChar(0x1F));
    // The key alone is not enough: an empty list and a list with one empty tag both give an empty
    // key. The second test compares having chips with having tags, so chips are still built in
    // that case.
    if (key == chipsKey_ && !chips_->findChildren<QAbstractButton*>().isEmpty() == !tags.isEmpty())
        return;
    chipsKey_ = key;
    QLayout* layout = chips_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& tag : tags) {
        auto* chip = new QPushButton(QStringLiteral("#") + tag, chips_);
        chip->setObjectName(QStringLiteral("hashtagChip"));
        chip->setToolTip(QStringLiteral("Tap to copy & add to description"));
        chip->setFont(weighted(DS::fontCaption(), QFont::Medium));
        chip->setCursor(Qt::PointingHandCursor);
        const QColor a = DS::accent();
        chip->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: rgba(%2,%3,%4,0.10);"
                           " border: 1px solid rgba(%2,%3,%4,0.25);"
                           " border-radius: 11px; padding: 5px 10px; }")
                .arg(a.name())
                .arg(a.red())
                .arg(a.green())
                .arg(a.blue()));
        // The handler holds its own copy of the tag, without the # sign that is shown on the chip.
        connect(chip, &QPushButton::clicked, this, [this, tag] { model_->tapHashtag(tag); });
        layout->addWidget(chip);
    }
}

// Rebuilds the rows when an entry's clip, platform, time or title has changed. The time enters the
// key in ISO form, which leaves out milliseconds. Visibility is set before the early return, so an
// empty queue always hides the section.
void SocialTabView::syncQueue() {
    const auto& queue = model_->queue();
    queueSection_->setVisible(!queue.empty());
    QString key;
    for (const auto& s : queue)
        key += s.clipId.toString() + s.platform + s.scheduledAt.toString(Qt::ISODate) + s.title;
    if (key == queueKey_) return;
    queueKey_ = key;
    while (QLayoutItem* item = queueRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // At most five rows are shown, in the model's order, and the rest are counted: seven entries
    // give five rows and "+ 2 more scheduled posts".
    for (size_t i = 0; i < queue.size() && i < 5; ++i) {
        // Each row gets the clock as a function, so it can ask for the time again after it has
        // been built.
        auto* row = new ScheduleQueueRow(
            queue[i], [this] { return services_.currentTime(); }, queueSection_);
        // Copied, because queue refers to the model's own list, which may have changed by the time
        // a deletion is handled.
        const ClipScheduleService::Schedule item = queue[i];
        connect(row, &ScheduleQueueRow::deleteRequested, this, [this, item] {
            // Removing the entry can lead back here and delete the very row that is sending the
            // signal, so the call is put off until the event loop runs again. The tab may be
            // dropped in the meantime, hence the test of model_.
            QMetaObject::invokeMethod(
                this,
                [this, item] {
                    if (model_) model_->removeQueued(item);
                },
                Qt::QueuedConnection);
        });
        queueRows_->addWidget(row);
    }
    // The line goes into the same layout as the rows, so the next rebuild removes it with them.
    if (queue.size() > 5) {
        auto* more = label(QStringLiteral("+ %1 more scheduled posts").arg(queue.size() - 5),
                           DS::fontCaption(), DS::textSecondary, queueSection_);
        more->setObjectName(QStringLiteral("moreScheduled"));
        more->setContentsMargins(0, 4, 0, 0);
        queueRows_->addWidget(more);
    }
}

}  // namespace vantorel::social::views
