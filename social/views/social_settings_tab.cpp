/*
 * Builds a settings page with a YouTube section, an Instagram section and fields for the sign-in
 * identifiers. Clicks go to the SocialAccountService, and its changed signal runs refresh, which
 * reads the accounts back and picks the controls each section shows; the tab keeps no connection
 * state of its own. Identifiers go the other way: when an edit is finished, saveIdentifiers stores
 * them and hands them to the service. The service is held by reference, so it must outlive the
 * tab.
 */
#include "social/views/social_settings_tab.h"

#include "social/social_account_service.h"
#include "social/views/social_symbols.h"
#include "ui/design_tokens.h"
#include "ui/icons.h"
#include "ui/settings_form.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel::social::views {

namespace {

// Marks a connected account: refresh gives the status line this weight when connected and the
// plain body font when not.
QFont mediumBody() {
    QFont f = ui::DS::fontBody();
    f.setWeight(QFont::Medium);
    return f;
}

}  // namespace

QString SocialSettingsTab::cancelledText() {
    return SocialAccountService::instagramSignInCancelledText();
}

// The sections come before the connections, because buildSection creates the buttons that the
// connect calls use.
SocialSettingsTab::SocialSettingsTab(SocialAccountService& accounts, QWidget* parent)
    : QWidget(parent), accounts_(accounts) {
    setObjectName(QStringLiteral("socialSettingsTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // makeSettingsPage hands back the page's inner layout through this pointer, and what follows
    // is added to that layout.
    QVBoxLayout* column = nullptr;
    outer->addWidget(ui::makeSettingsPage(this, &column));

    auto* ytSection = new ui::SettingsSection(QStringLiteral("YouTube"), this);
    ytSection->addWidget(buildSection(youtube_, QStringLiteral("youtube")));
    column->addWidget(ytSection);
    column->addWidget(ui::makeHelpText(
        QStringLiteral("Connect your YouTube channel to schedule and upload clips. Only your "
                       "account\u2019s access tokens are stored, in your desktop\u2019s keyring."),
        this));

    auto* igSection = new ui::SettingsSection(QStringLiteral("Instagram"), this);
    igSection->addWidget(buildSection(instagram_, QStringLiteral("instagram")));
    column->addWidget(igSection);
    column->addWidget(ui::makeHelpText(
        QStringLiteral("Professional Instagram (Creator or Business) linked to a Facebook Page. "
                       "Until Meta App Review, only tester accounts can Connect. Tokens stay in "
                       "your desktop\u2019s keyring."),
        this));

    auto* setup = new ui::SettingsSection(QStringLiteral("Sign-in setup"), this);
    // Takes the member pointer by reference, so the new field lands in the member that
    // saveIdentifiers reads. editingFinished comes on Return or when focus leaves, so nothing is
    // saved at each keystroke.
    const auto field = [&](QLineEdit*& edit, const QString& name, const QString& value) {
        edit = new QLineEdit(value, this);
        edit->setObjectName(name);
        edit->setMinimumWidth(280);
        connect(edit, &QLineEdit::editingFinished, this, &SocialSettingsTab::saveIdentifiers);
    };
    const SocialSettings& settings = accounts_.settings();
    field(googleClientId_, QStringLiteral("googleClientIdField"), settings.googleClientId);
    field(metaAppId_, QStringLiteral("metaAppIdField"), settings.metaAppId);
    field(metaConfigId_, QStringLiteral("metaConfigIdField"), settings.metaConfigId);
    setup->addRow(QStringLiteral("Google OAuth client ID"), googleClientId_);
    setup->addRow(QStringLiteral("Meta app ID"), metaAppId_);
    setup->addRow(QStringLiteral("Facebook Login configuration ID"), metaConfigId_);
    column->addWidget(setup);
    column->addWidget(ui::makeHelpText(
        QStringLiteral("Public identifiers of the sign-in clients; no secret goes here."), this));
    column->addStretch(1);

    connect(youtube_.connect, &QPushButton::clicked, &accounts_,
            &SocialAccountService::connectYouTube);
    connect(youtube_.cancel, &QPushButton::clicked, &accounts_,
            &SocialAccountService::cancelYouTubeSignIn);
    connect(youtube_.disconnect, &QPushButton::clicked, &accounts_,
            &SocialAccountService::disconnectYouTube);
    connect(instagram_.connect, &QPushButton::clicked, &accounts_,
            &SocialAccountService::connectInstagram);
    // Cancelling the Instagram sign-in takes an error as its reason, which refresh then shows
    // under the row. The YouTube call above takes none.
    connect(instagram_.cancel, &QPushButton::clicked, this,
            [this] { accounts_.cancelInstagramSignIn(SocialError::authFailed(cancelledText())); });
    connect(instagram_.disconnect, &QPushButton::clicked, &accounts_,
            &SocialAccountService::disconnectInstagram);
    connect(&accounts_, &SocialAccountService::changed, this, &SocialSettingsTab::refresh);
    // No changed signal has arrived yet, so the first state is read here; until then the labels
    // are empty and the four action widgets are all unhidden.
    refresh();
}

// Fills the pointers in s and returns the box that holds the widgets. The name is a prefix for
// object names: "youtube" gives "youtubeConnectButton".
QWidget* SocialSettingsTab::buildSection(Section& s, const QString& name) {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, ui::DS::Spacing::m, 0, ui::DS::Spacing::m);
    column->setSpacing(ui::DS::Spacing::xs);
    auto* row = new QHBoxLayout;
    row->setSpacing(ui::DS::Spacing::s);
    s.icon = new QLabel(box);
    s.icon->setFixedSize(18, 18);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(ui::DS::Spacing::xxs);
    s.status = ui::makeLabel({}, mediumBody(), ui::DS::textPrimary, box);
    s.account = ui::makeLabel({}, ui::DS::fontCaption(), ui::DS::textSecondary, box);
    texts->addWidget(s.status);
    texts->addWidget(s.account);
    row->addWidget(s.icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    s.progress = new QProgressBar(box);
    // Equal minimum and maximum turn the bar into a busy indicator, as a sign-in has no measurable
    // progress.
    s.progress->setRange(0, 0);
    s.progress->setFixedWidth(80);
    s.progress->setTextVisible(false);
    s.connect = new QPushButton(QStringLiteral("Connect"), box);
    s.cancel = new QPushButton(QStringLiteral("Cancel"), box);
    s.disconnect = new QPushButton(QStringLiteral("Disconnect"), box);
    ui::bindStyleSheet(s.disconnect, [] {
        return QStringLiteral("QPushButton { color: %1; }").arg(ui::DS::danger().name());
    });
    // The list type is spelled out because the pointers are of two different classes and a plain
    // braced list would not compile. All four share the row, and refresh hides those that do not
    // apply.
    for (QWidget* w :
         std::initializer_list<QWidget*>{s.progress, s.connect, s.cancel, s.disconnect})
        row->addWidget(w, 0, Qt::AlignVCenter);
    column->addLayout(row);
    s.error = ui::makeLabel({}, ui::DS::fontCaption(), ui::DS::danger, box, true);
    // The account's name and the error may carry the platform's own words:
    // shown as written, never read as markup.
    s.account->setTextFormat(Qt::PlainText);
    s.error->setTextFormat(Qt::PlainText);
    column->addWidget(s.error);
    s.connect->setObjectName(name + QStringLiteral("ConnectButton"));
    s.cancel->setObjectName(name + QStringLiteral("CancelButton"));
    s.disconnect->setObjectName(name + QStringLiteral("DisconnectButton"));
    return box;
}

// Runs on each changed signal and may be repeated freely, since it sets every property from the
// service's present answers.
void SocialSettingsTab::refresh() {
    // Connected wins over connecting. Connected shows Disconnect and the account name; connecting
    // shows the busy bar and Cancel; neither shows Connect. With connected and connecting both
    // true, Disconnect alone is offered.
    const auto show = [](Section& s, bool connected, bool connecting, const QString& title,
                         const QString& account, const QString& error) {
        s.icon->setPixmap(
            connected
                ? ui::Icons::pixmap(QStringLiteral("checkmark.circle.fill"), ui::DS::success(), 18)
                : symbols::pixmap(QStringLiteral("xmark.circle.fill"), ui::DS::warning(), 18));
        s.status->setText(connected ? title : QStringLiteral("Not connected"));
        s.status->setFont(connected ? mediumBody() : ui::DS::fontBody());
        s.account->setText(account);
        s.account->setVisible(connected);
        s.disconnect->setVisible(connected);
        s.connect->setVisible(!connected && !connecting);
        s.progress->setVisible(!connected && connecting);
        s.cancel->setVisible(!connected && connecting);
        // The text is set even while hidden, so an old message is replaced. It appears just for an
        // account that is not connected and has something to say.
        s.error->setText(error);
        s.error->setVisible(!connected && !error.isEmpty());
    };
    const auto yt = accounts_.youtubeAccount();
    // isConnecting is the YouTube flag; Instagram has its own, so both sections can be signing in
    // at once.
    show(youtube_, yt.has_value(), accounts_.isConnecting(), QStringLiteral("Connected to YouTube"),
         yt ? yt->channelTitle : QString(), accounts_.connectionError());
    const auto ig = accounts_.instagramAccount();
    show(instagram_, ig.has_value(), accounts_.isConnectingInstagram(),
         QStringLiteral("Connected to Instagram"), ig ? ig->displayHandle() : QString(),
         accounts_.instagramConnectionError());
}

// Starts from a copy of the present settings so that fields not shown here keep their values. All
// three identifiers are written whichever one was edited, without surrounding spaces: " 123 " is
// stored as "123".
void SocialSettingsTab::saveIdentifiers() {
    SocialSettings settings = accounts_.settings();
    settings.googleClientId = googleClientId_->text().trimmed();
    settings.metaAppId = metaAppId_->text().trimmed();
    settings.metaConfigId = metaConfigId_->text().trimmed();
    settings.save();
    accounts_.setSettings(settings);
}

}  // namespace vantorel::social::views
