/*
 * Drives the settings tab, the account cards and the sign-in alert through a real
 * SocialAccountService with an in-memory secret store. Most checks follow one path: put accounts
 * in the store or start a sign-in, click as a user would, then read the tab's labels and button
 * visibility. The browser is replaced by a callback and Meta's server by a local HTTP server where
 * a sign-in is needed. Visibility checks need the tab to have been shown first.
 */
#include "social/views/social_settings_tab.h"
#include "platform/secret_store.h"
#include "social/social_account_service.h"
#include "social/social_settings_test_support.h"
#include "social/views/account_cards.h"
#include "social/views/social_symbols.h"
#include "social/views/social_widgets.h"
#include "testing/test_http_server.h"
#include "testing/test_pictures.h"
#include "ui/design_tokens.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace vantorel::social::views {
namespace {

// GoogleTest makes a new fixture for each test, so the store and settings never carry over. The
// service takes both, and tests must fill them before constructing it.
class SocialSettingsTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.googleClientId = "desktop-client";
        settings.metaAppId = "1";
        settings.metaConfigId = "2";
    }
    // Writes encoded accounts into the store under the service's own item keys, which stands for
    // earlier sign-ins. The expiry lies a day ahead, so the tokens do not run out during a test.
    void connectBoth(const QString& handle) {
        const QDateTime later = QDateTime::currentDateTimeUtc().addDays(1);
        store.items[SocialAccountService::kYouTubeItem] =
            encodeAccount(YouTubeAccount{"UC1", "Garden Talks", "", "a", "r", later});
        store.items[SocialAccountService::kInstagramItem] =
            encodeAccount(InstagramAccount{"IG1", handle, "P1", "Studio", "u", "p", later});
    }
    // Shows the widget and saves a picture of it. Besides the picture, this is what makes
    // isVisible meaningful afterwards, since a child of a window that was never shown reports
    // false. A failed ASSERT leaves this helper, not the calling test.
    void shoot(QWidget& w, const QString& name) {
        w.resize(640, 720);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        w.grab().save(vantorel::testing::picturePath(name));
    }

    platform::MemorySecretStore store;
    SocialSettings settings;
};

// The handle is stored as "studio.reels" and shown as "@studio.reels", so the sign is added on
// display.
TEST_F(SocialSettingsTabTest, ConnectedAccountsShowTheirNamesAndDisconnectAtOnce) {
    connectBoth("studio.reels");
    SocialAccountService accounts(store, settings);
    SocialSettingsTab tab(accounts);
    shoot(tab, "social_settings_connected.png");
    EXPECT_EQ(tab.youtube().status->text(), "Connected to YouTube");
    EXPECT_EQ(tab.youtube().account->text(), "Garden Talks");
    EXPECT_EQ(tab.instagram().account->text(), "@studio.reels");
    EXPECT_TRUE(tab.youtube().disconnect->isVisible());
    EXPECT_FALSE(tab.youtube().connect->isVisible());

    EXPECT_EQ(tab.youtube().status->font().weight(), QFont::Medium);
    // There is no wait after the click: the status is read at once, so disconnecting has to update
    // the tab within the click itself.
    QTest::mouseClick(tab.instagram().disconnect, Qt::LeftButton);
    EXPECT_EQ(tab.instagram().status->text(), "Not connected");
    // A filled circle with a cross in the warning colour, the words in the body font.
    EXPECT_EQ(tab.instagram().icon->pixmap().toImage(),
              symbols::pixmap("xmark.circle.fill", ui::DS::warning(), 18).toImage());
    EXPECT_EQ(tab.instagram().status->font().weight(), ui::DS::fontBody().weight());
    shoot(tab, "social_settings_not_connected.png");
    EXPECT_TRUE(tab.instagram().connect->isVisible());
    // Disconnecting must remove the stored item as well as change the tab, and must leave the
    // YouTube account alone.
    EXPECT_FALSE(store.items.contains(SocialAccountService::kInstagramItem));
    EXPECT_EQ(tab.youtube().status->text(), "Connected to YouTube");
}

// What Meta's server says of a failed sign-in reaches the settings tab and
// both account cards as written: its angle brackets are text, not markup.
TEST_F(SocialSettingsTabTest, TheServersWordsShowAsWritten) {
    using vantorel::testing::HttpRequest;
    using vantorel::testing::HttpResponse;
    const QString said = "<b>Object</b> with ID 'oauth' does not exist. <img src=\"x\">";
    // The token request is answered with 404 and an error object holding the text; any other path
    // gets 500, so a request that strays cannot pass for the expected failure.
    vantorel::testing::TestHttpServer server([&](const HttpRequest& r) -> HttpResponse {
        if (r.path != "/v22.0/oauth/access_token") return {500, ""};
        const QJsonObject error{{"message", said}, {"type", "GraphMethodException"}};
        return {404, QJsonDocument(QJsonObject{{"error", error}}).toJson()};
    });
    SocialAccountService accounts(store, testing::settingsFor(server));
    QUrl dialog;
    // The comma expression keeps the URL and then returns true, telling the service that a browser
    // was opened.
    accounts.setBrowserOpener([&](const QUrl& url) { return dialog = url, true; });
    // The tab and both cards exist before the sign-in starts, so the error has to reach them
    // through an update rather than at construction.
    SocialSettingsTab tab(accounts);
    AccountCard card(SocialPlatform::instagram, accounts, false);
    AccountCard compact(SocialPlatform::instagram, accounts, true);
    accounts.connectInstagram();
    // The state sent with the dialog URL is put into the callback URL, so the callback belongs to
    // the sign-in that is under way.
    const QString state = QUrlQuery(dialog).queryItemValue("state");
    accounts.completeInstagramSignIn(QUrl("vantorel://oauth/instagram?code=c1&state=" + state));
    // The token exchange goes over HTTP, so the event loop runs until the sign-in ends, for ten
    // seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !accounts.isConnectingInstagram(); }, 10000));
    ASSERT_TRUE(accounts.instagramConnectionError().contains(said))
        << accounts.instagramConnectionError().toStdString();
    // The three labels are checked alike; the name tells which one failed.
    const struct {
        const char* name;
        QLabel* label;
    } shown[] = {{"settings tab", tab.instagram().error},
                 {"account card", card.errorLabel()},
                 {"export pane's card", compact.errorLabel()}};
    for (const auto& s : shown) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.label->text().contains(said));
        EXPECT_EQ(s.label->textFormat(), Qt::PlainText);
    }
    // The names the platforms give their accounts are theirs too.
    for (QLabel* name :
         {tab.instagram().account, tab.youtube().account, card.nameLabel(), compact.nameLabel()})
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
    shoot(tab, "social_settings_server_words.png");
    EXPECT_TRUE(tab.instagram().error->isVisible());
}

// The notes under the two sections, worded for where the tokens live here.
TEST_F(SocialSettingsTabTest, SectionNotesSayWhatConnectingMeans) {
    SocialAccountService accounts(store, settings);
    SocialSettingsTab tab(accounts);
    // The page holds many labels, so the notes are picked by their first words. Comparing whole
    // lists also checks that YouTube comes first and that neither note appears twice.
    QStringList notes;
    for (const QLabel* label : tab.findChildren<QLabel*>())
        if (label->text().startsWith("Connect your YouTube") ||
            label->text().startsWith("Professional Instagram"))
            notes << label->text();
    EXPECT_EQ(notes,
              (QStringList{"Connect your YouTube channel to schedule and upload clips. Only your "
                           "account\u2019s access tokens are stored, in your desktop\u2019s "
                           "keyring.",
                           "Professional Instagram (Creator or Business) linked to a Facebook "
                           "Page. Until Meta App Review, only tester accounts can Connect. Tokens "
                           "stay in your desktop\u2019s keyring."}));
}

// The confirmation after a sign-in: the title as its message, the sentence
// under it, both plain text, and one OK.
TEST(SocialAlerts, TheConnectedAlertHeadsItsSentenceWithTheTitle) {
    // The window owns the box, which is never opened here, and so frees it at the end.
    QWidget window;
    QMessageBox* box =
        makeConnectedAlert("Connected to Instagram", "Signed in as <b>@studio</b>.", &window);
    EXPECT_EQ(box->text(), "Connected to Instagram");
    EXPECT_EQ(box->informativeText(), "Signed in as <b>@studio</b>.");
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->standardButton(box->buttons()[0]), QMessageBox::Ok);
    // These are the object names Qt gives to a message box's two text labels; a missing label ends
    // the test before it is dereferenced.
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto* label = box->findChild<QLabel*>(name);
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
    EXPECT_TRUE(box->testAttribute(Qt::WA_DeleteOnClose));
}

// Covers three turns of the same buttons: both sign-ins pending, both cancelled, and a YouTube
// connection that fails.
TEST_F(SocialSettingsTabTest, ConnectingShowsProgressAndCancelReturnsToConnectWithTheReason) {
    SocialAccountService accounts(store, settings);
    // The opener reports success and nothing ever answers, so both sign-ins stay pending until
    // they are cancelled.
    accounts.setBrowserOpener([](const QUrl&) { return true; });
    SocialSettingsTab tab(accounts);
    tab.resize(640, 720);
    tab.show();
    QTest::mouseClick(tab.youtube().connect, Qt::LeftButton);
    QTest::mouseClick(tab.instagram().connect, Qt::LeftButton);
    shoot(tab, "social_settings_connecting.png");
    for (const auto* s : {&tab.youtube(), &tab.instagram()}) {
        EXPECT_TRUE(s->progress->isVisible());
        EXPECT_TRUE(s->cancel->isVisible());
        EXPECT_FALSE(s->connect->isVisible());
    }
    QTest::mouseClick(tab.instagram().cancel, Qt::LeftButton);
    QTest::mouseClick(tab.youtube().cancel, Qt::LeftButton);
    EXPECT_TRUE(tab.instagram().connect->isVisible());
    EXPECT_EQ(tab.instagram().error->text(), SocialSettingsTab::cancelledText());
    // The settings tab and the account cards tell the same cancellation.
    EXPECT_EQ(SocialSettingsTab::cancelledText(),
              "Sign-in was cancelled. Tap Connect again after Facebook shows Vantorel.ai as "
              "available.");
    EXPECT_EQ(AccountCard::cancelledText(), SocialSettingsTab::cancelledText());
    EXPECT_TRUE(tab.youtube().connect->isVisible());
    EXPECT_FALSE(tab.youtube().error->isVisible());  // closing a sign-in is no error

    // With the secret store unavailable, connecting has to fail with the text about the missing
    // service, and the error line shows again.
    store.available = false;
    QTest::mouseClick(tab.youtube().connect, Qt::LeftButton);
    shoot(tab, "social_settings_failed.png");
    EXPECT_EQ(tab.youtube().error->text(), SocialAccountService::noSecretServiceText());
    EXPECT_TRUE(tab.youtube().error->isVisible());
}

}  // namespace
}  // namespace vantorel::social::views
