/*
 * Tests the settings model and dialog against real QSettings, driving the controls as a user would
 * and reading the stored keys back. Much of it checks when a value is written: at once for the
 * appearance, on leaving a tab or closing for the rest. Settings, theme, language model backend,
 * download service and tab registry are shared by the whole process, so tests clear the keys they
 * depend on and several put shared state back. Tests that leave General or close the window
 * install their own login writer first, because save() calls it each time.
 */
#include "app/settings_view.h"
#include "app/export_wiring.h"
#include "app/settings_view_model.h"
#include "app/social_wiring.h"
#include "app/url_router.h"
#include "brandkit/brand_kit_settings_view_model.h"
#include "brandkit/brand_kit_store.h"
#include "brandkit/views/brand_kit_settings_tab.h"
#include "transcription/model_download_service.h"
#include "ui/app_error_handler.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"

#include "testing/event_loop.h"
#include "testing/no_language_model.h"
#include "testing/scoped_env.h"
#include "testing/scoped_settings.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSlider>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>

using namespace vantorel::app;
using namespace vantorel::ui;

namespace {
// Removes the general keys, so the defaults apply. The "exportSettings" entry is among them
// because the open-folder switch is read from there. Language model and brand kit keys are not
// covered; tests that write those remove them on their own.
void clearSettings() {
    QSettings s;
    for (const char* key : {"launchAtLogin", "exportSettings", "speechRichnessWordThreshold",
                            "semanticCohesionThreshold", "appearancePreference"})
        s.remove(QString::fromLatin1(key));
}
}  // namespace

TEST(SettingsViewModel, DefaultsAndStoredValuesTable) {
    // An invalid QVariant means the key is not written at all, which differs from a stored 0.
    struct Case {
        QVariant words;
        QVariant cohesion;
        int wantWords;
        double wantCohesion;
    };
    // Missing, zero and negative values fall back to 30 and 0.45. The last row shows that 500
    // words is kept although the slider ends at 200.
    const Case cases[] = {
        {QVariant(), QVariant(), 30, 0.45},
        {0, 0.0, 30, 0.45},
        {-5, -0.2, 30, 0.45},
        {500, 0.6, 500, 0.6},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that no value from the row before is read.
        clearSettings();
        QSettings s;
        if (c.words.isValid()) s.setValue("speechRichnessWordThreshold", c.words);
        if (c.cohesion.isValid()) s.setValue("semanticCohesionThreshold", c.cohesion);
        // Made after the keys are written, since the model reads them only in its constructor.
        SettingsViewModel model;
        EXPECT_EQ(model.speechRichnessWordThreshold(), c.wantWords);
        EXPECT_DOUBLE_EQ(model.semanticCohesionThreshold(), c.wantCohesion);
        EXPECT_FALSE(model.launchAtLogin());
        EXPECT_TRUE(model.autoOpenExportFolder())
            << "the export settings open the folder by default";
    }
}

TEST(SettingsViewModel, SaveWritesKeysAndReportsLoginFailure) {
    // The keys written and the alert shown stay with this test.
    const vantorel::testing::ScopedSettings keepSettings;
    // Closes the alert from a destructor, so it also happens when an ASSERT ends the test early.
    // It handles pending events first, so that an alert still on its way is up before it is
    // acknowledged. Being declared after keepSettings, it runs before the settings are restored.
    struct CloseAlert {
        ~CloseAlert() {
            vantorel::testing::processPendingEvents();
            AppErrorHandler::shared().acknowledgeError();
        }
    } closeAlert;
    clearSettings();
    SettingsViewModel model;
    int loginCalls = 0;
    // Stands for a system that refuses the login entry: it counts the call, then throws.
    model.setLoginItemWriter([&](bool) {
        ++loginCalls;
        throw std::runtime_error("autostart folder is read-only");
    });
    model.setLaunchAtLogin(true);
    model.setSpeechRichnessWordThreshold(55);
    model.save();
    EXPECT_EQ(loginCalls, 1);
    QSettings s;
    EXPECT_TRUE(s.value("launchAtLogin").toBool());  // the keys stay written
    EXPECT_EQ(s.value("speechRichnessWordThreshold").toInt(), 55);
    // The alert may appear only once events are handled, so the test waits instead of checking
    // straight away.
    ASSERT_TRUE(QTest::qWaitFor([] { return AppErrorHandler::shared().isShowingError(); }));
    EXPECT_EQ(AppErrorHandler::shared().alertMessage(),
              QStringLiteral("autostart folder is read-only"));
}

TEST(SettingsView, AppearanceSwitchesThePaletteAndPersists) {
    clearSettings();
    // Starts from a known light palette, whatever the system or an earlier test has set.
    Theme::shared().apply(AppearancePreference::light);
    SettingsView view;
    // Moving to other sections below leaves General, which saves; without this writer the real
    // login entry would be changed.
    view.model().setLoginItemWriter([](bool) {});
    view.show();
    EXPECT_EQ(view.appearancePicker()->currentIndex(), 0);  // System
    const QColor lightWindow = QApplication::palette().color(QPalette::Window);
    view.grab().save(vantorel::testing::picturePath("vantorel-settings-light.png"));

    // Setting the index from code does not emit activated, the signal the dialog listens to, so
    // the user's choice is completed by emitting it by hand.
    view.appearancePicker()->setCurrentIndex(2);
    emit view.appearancePicker()->activated(2);
    EXPECT_EQ(QSettings().value("appearancePreference").toString(), QStringLiteral("dark"));
    EXPECT_TRUE(Theme::shared().isDark());
    EXPECT_NE(QApplication::palette().color(QPalette::Window), lightWindow);
    // The window colour must be the dark token itself, not just differ from the light one.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), DS::windowBackground());
    // Lets the repaint and layout caused by the switch finish before the picture is taken.
    vantorel::testing::processPendingEvents();
    view.grab().save(vantorel::testing::picturePath("vantorel-settings-dark.png"));
    view.showSection(SettingsView::Section::languageModel);
    vantorel::testing::processPendingEvents();
    view.grab().save(vantorel::testing::picturePath("vantorel-settings-language-model.png"));
    view.showSection(SettingsView::Section::models);
    vantorel::testing::processPendingEvents();
    view.grab().save(vantorel::testing::picturePath("vantorel-settings-models.png"));
    // Ends on Light, which also leaves the shared theme light for tests that follow.
    view.appearancePicker()->setCurrentIndex(1);
    emit view.appearancePicker()->activated(1);
    EXPECT_FALSE(Theme::shared().isDark());
}

// The Models tab names the folder the model files are in, from the home
// folder when it is inside it.
TEST(SettingsView, TheModelsTabNamesTheFolderOfTheModelFiles) {
    // absolutePath() gives the folder that contains the data folder. With XDG_DATA_HOME at
    // /tmp/t/data, HOME becomes /tmp/t and the label must read ~/data/ followed by the model path.
    const QFileInfo dataHome(qEnvironmentVariable("XDG_DATA_HOME"));
    // Set before the view is made, because the Models page builds its text in the constructor.
    const vantorel::testing::ScopedEnv home("HOME", dataHome.absolutePath().toUtf8());
    SettingsView view;
    view.showSection(SettingsView::Section::models);
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>())
        if (label->text().startsWith("Models are stored in")) texts << label->text();
    // Comparing whole lists also proves that exactly one label names the folder.
    EXPECT_EQ(texts, QStringList{"Models are stored in ~/" + dataHome.fileName() +
                                 "/Vantorel.ai/models/whisper/"});
}

// A failed download's sentence shows whole under its model in the Models tab.
TEST(SettingsView, AFailedModelDownloadShowsItsSentenceInTheModelsTab) {
    using vantorel::transcription::ModelDownloadService;
    // Port 0 lets the system choose a free port. Once the server is closed nothing listens there,
    // so the download fails without any outside network.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // The address is stored while the server still listens, because serverPort() returns 0 after
    // close().
    QSettings().setValue(QLatin1String(ModelDownloadService::kBaseAddressKey),
                         QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort())));
    closed.close();
    SettingsView view;
    view.showSection(SettingsView::Section::models);
    view.show();
    auto& downloads = ModelDownloadService::shared();
    downloads.startDownload(ModelDownloadService::DownloadableModel::whisperLargeV3);
    // Waits up to 10 seconds for the download to end. The lambda reads the service directly, so
    // the label may not be up to date yet; the events handled next take care of that.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !downloads.isDownloading(
                ModelDownloadService::DownloadableModel::whisperLargeV3);
        },
        10000));
    vantorel::testing::processPendingEvents();
    const QString sentence =
        "The model repository could not be reached; check the internet connection and try again.";
    QLabel* shown = nullptr;
    // isVisible() is true only on the page being shown in a visible window, so a label with the
    // right text on a hidden page does not count.
    for (QLabel* label : view.findChildren<QLabel*>())
        if (label->text() == sentence && label->isVisible()) shown = label;
    ASSERT_NE(shown, nullptr);
    // Tall enough for its lines: nothing of it is cut off.
    EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));
    view.grab().save(vantorel::testing::picturePath("vantorel-settings-models-failed.png"));
    // The service and the stored address outlive this test, so both are cleaned up before it ends.
    downloads.cancelDownload(ModelDownloadService::DownloadableModel::whisperLargeV3);
    QSettings().remove(QLatin1String(ModelDownloadService::kBaseAddressKey));
}

TEST(SettingsView, UnknownAppearanceShowsSystemAndStaysStored) {
    clearSettings();
    QSettings().setValue("appearancePreference", "Dark");  // case differs: no match
    SettingsView view;
    // Index 0 is System, the fallback for a value that matches no preference.
    EXPECT_EQ(view.appearancePicker()->currentIndex(), 0);
    EXPECT_EQ(storedAppearancePreference(), AppearancePreference::system);
    // Opening the window must not replace the unknown value with the one it shows.
    EXPECT_EQ(QSettings().value("appearancePreference").toString(), QStringLiteral("Dark"));
}

TEST(SettingsView, SlidersShowValuesAtOnceAndPersistOnClose) {
    clearSettings();
    SettingsView view;
    // close() below stores the General tab, which calls the login writer.
    view.model().setLoginItemWriter([](bool) {});
    view.show();
    EXPECT_EQ(view.wordThresholdLabel()->text(), QStringLiteral("Semantic Threshold: 30 words"));
    EXPECT_EQ(view.cohesionLabel()->text(), QStringLiteral("Semantic Cohesion: 0.45"));
    // 85 and 60 both lie on the sliders' steps, so the values arrive without rounding.
    view.wordThresholdSlider()->setValue(85);
    view.cohesionSlider()->setValue(60);
    EXPECT_EQ(view.wordThresholdLabel()->text(), QStringLiteral("Semantic Threshold: 85 words"));
    EXPECT_EQ(view.cohesionLabel()->text(), QStringLiteral("Semantic Cohesion: 0.60"));
    EXPECT_FALSE(QSettings().contains("speechRichnessWordThreshold"));  // not before leaving
    // Closing hides the dialog, and its hideEvent() saves the current tab.
    view.close();
    EXPECT_EQ(QSettings().value("speechRichnessWordThreshold").toInt(), 85);
    EXPECT_DOUBLE_EQ(QSettings().value("semanticCohesionThreshold").toDouble(), 0.6);
    // A second model reads the stored value back, which shows that the key written is the key
    // read.
    SettingsViewModel reread;
    EXPECT_EQ(reread.speechRichnessWordThreshold(), 85);
}

// The tabs in their order, with the ones the export and social areas add;
// General holds the app and AI choices only.
TEST(SettingsView, TabsComeInTheirOrder) {
    // The tabs must be registered before the view exists, as its constructor walks the registry
    // once.
    UrlRouter router;
    installExportSettingsTab();
    installSocial(router);
    SettingsView view;
    QStringList titles;
    for (int i = 0; i < view.tabs()->count(); ++i) titles << view.tabs()->tabText(i);
    // Export follows General, and Social follows Brand Kit, each pushing the dialog's own later
    // tabs one place on.
    EXPECT_EQ(titles, (QStringList{"General", "Export", "Models", "Brand Kit", "Social",
                                   "Language Model"}));
    QStringList sections;
    // Looks for the labels of an update section, which General must not have; any found are named
    // in the failure message.
    for (const QLabel* label : view.tabs()->widget(0)->findChildren<QLabel*>())
        if (label->text() == "Updates" || label->text() == "Update feed address")
            sections << label->text();
    EXPECT_TRUE(sections.isEmpty()) << sections.join(", ").toStdString();
    EXPECT_TRUE(view.tabs()->widget(0)->findChildren<QLineEdit*>().isEmpty());
    // Brand Kit is at index 3 here because Export precedes it, so this fails if showSection() uses
    // a fixed position rather than the recorded one.
    view.showSection(SettingsView::Section::brandKit);
    EXPECT_EQ(view.tabs()->tabText(view.tabs()->currentIndex()), QStringLiteral("Brand Kit"));
}

TEST(SettingsView, OpensAtTheLanguageModelSection) {
    SettingsView view;
    view.showSection(SettingsView::Section::languageModel);
    EXPECT_EQ(view.currentSection(), SettingsView::Section::languageModel);
    EXPECT_EQ(view.tabs()->tabText(view.tabs()->currentIndex()), QStringLiteral("Language Model"));
    // setText() does not emit editingFinished, so the end of the edit is signalled by hand. That
    // alone must store the address, without leaving the tab.
    view.languageModelAddressField()->setText(QStringLiteral("http://127.0.0.1:1"));
    emit view.languageModelAddressField()->editingFinished();
    EXPECT_EQ(QSettings().value("languageModel/baseURL").toString(),
              QStringLiteral("http://127.0.0.1:1"));
    // clearSettings() does not cover this key, so later tests would otherwise see the address.
    QSettings().remove("languageModel/baseURL");
}

// The status under the address field sends the user to that field, not to
// the Settings window they are already in.
TEST(SettingsView, MissingServerStatusPointsToTheAddressField) {
    // Kept so that the shared backend can be put back at the end.
    const auto previous = vantorel::platform::LanguageModelBackend::shared();
    vantorel::platform::LanguageModelBackend::setShared(
        std::make_shared<vantorel::testing::NoLanguageModel>());
    {
        // The inner block destroys the view, and with it the status request, before the backend is
        // swapped back.
        SettingsView view;
        view.show();
        // No explicit check is needed: entering the tab starts one, and the wait below lets its
        // answer arrive.
        view.showSection(SettingsView::Section::languageModel);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return view.languageModelStatus()->text().startsWith(
                QStringLiteral("No language model server answered"));
        }));
        EXPECT_TRUE(view.languageModelStatus()->text().endsWith(
            QStringLiteral("or enter its address above.")));
        // The general description sends the user to Settings, so finding that word would mean it
        // was shown instead of the tab's own sentence.
        EXPECT_FALSE(view.languageModelStatus()->text().contains(QStringLiteral("Settings")));
    }
    vantorel::platform::LanguageModelBackend::setShared(previous);
}

// The Brand Kit tab edits a working copy and stores it when the user moves to
// another tab or closes the window.
TEST(SettingsView, BrandKitTabStoresItsWorkingCopyWhenLeft) {
    clearSettings();
    // The kit is stored under its own key, so it is removed separately to start with an empty
    // client name.
    QSettings().remove(vantorel::brandkit::BrandKitStore::settingsKey());
    SettingsView view;
    view.model().setLoginItemWriter([](bool) {});
    view.show();
    // The tab stores its copy when it is hidden, so it has to be truly on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.showSection(SettingsView::Section::brandKit);
    EXPECT_EQ(view.tabs()->tabText(view.tabs()->currentIndex()), QStringLiteral("Brand Kit"));
    ASSERT_TRUE(view.brandKitTab());
    auto* client = view.brandKitTab()->findChild<QLineEdit*>(QStringLiteral("clientName"));
    ASSERT_TRUE(client);
    // Typed as key presses, so the field reports an edit as it would for a user.
    QTest::keyClicks(client, QStringLiteral("Acme Inc"));
    // The store must still be empty: so far the name is only in the working copy.
    EXPECT_TRUE(
        vantorel::brandkit::BrandKitStore::shared().load().activeKit().clientName.isEmpty());
    QCoreApplication::sendPostedEvents();
    view.grab().save(vantorel::testing::picturePath("settings_brand_kit_tab.png"));
    // Going to another tab hides the Brand Kit page, which makes it store.
    view.showSection(SettingsView::Section::general);
    EXPECT_EQ(vantorel::brandkit::BrandKitStore::shared().load().activeKit().clientName,
              QStringLiteral("Acme Inc"));

    view.showSection(SettingsView::Section::brandKit);
    // The second round edits through the model rather than the field, and checks the other way
    // out: closing the window while the tab is shown.
    view.model().brandKit().editKit(
        [](vantorel::brandkit::BrandKit& kit) { kit.clientName = "Bloom"; });
    view.close();
    EXPECT_EQ(vantorel::brandkit::BrandKitStore::shared().load().activeKit().clientName,
              QStringLiteral("Bloom"));
    // Removes the stored kit, so that later tests do not find "Bloom".
    QSettings().remove(vantorel::brandkit::BrandKitStore::settingsKey());
}
