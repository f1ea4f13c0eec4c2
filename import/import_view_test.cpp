#include "import/import_view.h"

#include "brandkit/brand_kit_library.h"
#include "brandkit/brand_kit_store.h"
#include "brandkit/brand_kit_test_support.h"
#include "core/database_service.h"
#include "pipeline/new_clip_styles.h"
#include "testing/media_fixtures.h"
#include "transcription/speech_locale_catalog.h"
#include "ui/appearance.h"
#include "ui/design_tokens.h"
#include "ui/keyboard_conventions.h"
#include "ui/motion.h"
#include "ui/toggle_switch.h"
#include "ui/turning_indicator.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include "testing/event_loop.h"
#include "testing/test_pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vantorel::importer::ImportView;

TEST(ImportViewTest, ImportsAFileAndHandsTheProjectOn) {
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    const QString video =
        vantorel::testing::makeVideo(dir.filePath(QStringLiteral("talk.mp4")), {.seconds = 2.0});
    ImportView view;
    view.resize(760, 620);
    view.show();
    EXPECT_FALSE(view.startButton()->isEnabled());
    EXPECT_EQ(view.urlField()->placeholderText(), QStringLiteral("Paste any video URL…"));
    EXPECT_EQ(view.urlSitesLabel()->text(), QStringLiteral("YouTube · Vimeo · TikTok · Instagram"));
    EXPECT_TRUE(view.urlSitesLabel()->isVisible());

    view.urlField()->setText(QStringLiteral("ftp://example.com/v.mp4"));
    view.startURLImport();
    EXPECT_EQ(view.urlErrorLabel()->text(),
              QStringLiteral("Enter a valid URL starting with https://"));
    EXPECT_TRUE(vantorel::ui::isShownAnimated(view.urlErrorRow()));
    QTest::keyClick(view.urlField(), Qt::Key_A);
    // The error is gone at once; its row leaves the way it came.
    EXPECT_TRUE(view.viewModel().urlError().isEmpty());
    EXPECT_FALSE(vantorel::ui::isShownAnimated(view.urlErrorRow()));

    QSignalSpy imported(&view.viewModel(), &vantorel::importer::ImportViewModel::importFinished);
    view.viewModel().importFile(video);
    ASSERT_TRUE(imported.wait(30000));
    EXPECT_TRUE(view.startButton()->isEnabled());
    view.grab().save(vantorel::testing::picturePath("import_view.png"));

    // The project and its constant-frame-rate master are made off the
    // interface thread; the button says so meanwhile.
    QSignalSpy requested(&view, &ImportView::analysisRequested);
    view.startAnalysis(&store);
    EXPECT_FALSE(view.startButton()->isEnabled());
    EXPECT_EQ(view.startButton()->text(), QStringLiteral("Preparing…"));
    ASSERT_TRUE(requested.wait(60000));
    ASSERT_EQ(requested.size(), 1);
    const auto projects = store.fetchAllProjects();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].cfrMasterStatus, QStringLiteral("ready"));
    EXPECT_TRUE(view.startButton()->isEnabled());
}

// The upload card only takes drops; Browse opens the file chooser.
// While the master is made the button shows its percentage and a Cancel
// beside it stops the preparation; nothing is handed on.
TEST(ImportViewTest, PreparingShowsItsPercentageAndCancelStopsIt) {
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    const QString video = vantorel::testing::makeVideo(
        dir.filePath(QStringLiteral("talk.mp4")), {.seconds = 12.0, .width = 1280, .height = 720});
    ImportView view;
    view.resize(760, 620);
    view.show();
    view.viewModel().setDiskSpaceCheck([](qint64) {});
    QSignalSpy imported(&view.viewModel(), &vantorel::importer::ImportViewModel::importFinished);
    view.viewModel().importFile(video);
    ASSERT_TRUE(imported.wait(30000));
    EXPECT_FALSE(view.cancelPreparationButton()->isVisible());

    QSignalSpy requested(&view, &ImportView::analysisRequested);
    view.startAnalysis(&store);
    EXPECT_TRUE(view.cancelPreparationButton()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.startButton()->text().contains('%') || !requested.isEmpty(); }, 60000));
    ASSERT_TRUE(requested.isEmpty()) << "the master ended before its progress was shown";
    EXPECT_TRUE(view.startButton()->text().startsWith(QStringLiteral("Preparing… ")));
    // Cancel is scrolled into view under the button.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QRect shown(view.cancelPreparationButton()->mapTo(&view, QPoint(0, 0)),
                          view.cancelPreparationButton()->size());
        return view.rect().contains(shown);
    }));
    view.grab().save(vantorel::testing::picturePath("import_view_preparing.png"));
    QTest::mouseClick(view.cancelPreparationButton(), Qt::LeftButton);
    EXPECT_EQ(view.startButton()->text(), QStringLiteral("Start Analysis"));
    EXPECT_TRUE(view.startButton()->isEnabled());
    EXPECT_FALSE(view.cancelPreparationButton()->isVisible());
    vantorel::testing::processPendingEvents();
    EXPECT_TRUE(requested.isEmpty());
    EXPECT_TRUE(store.fetchAllProjects().empty());
}

// In the room a maximised window has on small laptop screens (1366×768 and
// 1024×640 less the desktop's bars), the Cancel under "Preparing…" is inside
// the scroll area's view from the first turn of the loop on, not below its
// edge until the page is scrolled; and it stays there when the window shrinks.
TEST(ImportViewTest, PreparingKeepsItsCancelInViewOnSmallScreens) {
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    const QString video = vantorel::testing::makeVideo(
        dir.filePath(QStringLiteral("talk.mp4")), {.seconds = 12.0, .width = 1280, .height = 720});
    // On a real X desktop (scripts/desktop_session.sh) the window is maximised
    // by its window manager instead, in the room that desktop leaves it.
    const bool realDesktop = QGuiApplication::platformName() == QLatin1String("xcb");
    std::vector<QSize> rooms = {{1366, 728}, {1010, 600}};
    if (realDesktop) rooms = {QSize()};
    for (const QSize room : rooms) {
        ImportView view;
        if (realDesktop) {
            view.showMaximized();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.isMaximized(); }));
        } else {
            view.resize(room);
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        }
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(view.width()).arg(view.height()).toStdString());
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("vantorel.import.scroll"));
        ASSERT_NE(scroll, nullptr);
        view.viewModel().setDiskSpaceCheck([](qint64) {});
        QSignalSpy imported(&view.viewModel(),
                            &vantorel::importer::ImportViewModel::importFinished);
        view.viewModel().importFile(video);
        ASSERT_TRUE(imported.wait(30000));
        vantorel::ui::finishMotions(view.selectedFileCard());
        vantorel::testing::processPendingEvents();

        QPushButton* cancel = view.cancelPreparationButton();
        const auto cancelInView = [&] {
            const QRect shown(cancel->mapTo(scroll->viewport(), QPoint(0, 0)), cancel->size());
            return cancel->isVisible() && scroll->viewport()->rect().contains(shown);
        };
        QSignalSpy requested(&view, &ImportView::analysisRequested);
        view.startAnalysis(&store);
        vantorel::testing::processPendingEvents();
        EXPECT_TRUE(cancelInView()) << "Cancel is below the view as preparing starts";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view.startButton()->text().contains('%') || !requested.isEmpty(); },
            60000));
        ASSERT_TRUE(requested.isEmpty()) << "the master ended before its progress was shown";
        EXPECT_TRUE(cancelInView()) << "Cancel is below the view while the percentage shows";
        view.grab().save(
            vantorel::testing::picturePath(QStringLiteral("import_view_preparing_%1x%2.png")
                                               .arg(view.width())
                                               .arg(view.height())));

        // A window made smaller meanwhile still shows it.
        if (!realDesktop) {
            view.resize(room.width(), room.height() - 120);
            vantorel::testing::processPendingEvents();
            EXPECT_TRUE(cancelInView()) << "Cancel is below the view after the window shrank";
        }
        view.viewModel().cancelPreparation();
    }
}

TEST(ImportViewTest, BrowseChoosesAFileToImportAndTheUploadCardTakesNoClick) {
    QTemporaryDir dir;
    const QString video =
        vantorel::testing::makeVideo(dir.filePath(QStringLiteral("talk.mp4")), {.seconds = 2.0});
    ImportView view;
    view.resize(760, 620);
    view.show();
    ASSERT_TRUE(view.uploadArea());
    EXPECT_EQ(view.uploadArea()->accessibleName(), QStringLiteral("Upload Video or Audio"));
    QTest::mouseClick(view.uploadArea(), Qt::LeftButton);
    EXPECT_FALSE(view.fileChooser());

    QTest::mouseClick(view.browseButton(), Qt::LeftButton);
    ASSERT_TRUE(view.fileChooser());
    EXPECT_TRUE(view.fileChooser()->isVisible());
    EXPECT_EQ(view.fileChooser()->labelText(QFileDialog::Accept), QStringLiteral("Import Media"));
    EXPECT_EQ(
        view.fileChooser()->windowTitle(),
        QStringLiteral("Choose a video for clips, or an audio file for Captions Only (.srt)."));

    // The chosen file is imported as a dropped one would be.
    QSignalSpy imported(&view.viewModel(), &vantorel::importer::ImportViewModel::importFinished);
    emit view.fileChooser()->fileSelected(video);
    ASSERT_TRUE(imported.wait(30000));
    EXPECT_TRUE(view.startButton()->isEnabled());
    view.fileChooser()->reject();
}

// While the launch splash is up the header and the main column are hidden
// behind it; when it ends they fade in and the column slides up into place.
TEST(ImportViewTest, HeaderAndColumnFadeInWhenTheLaunchSplashEnds) {
    ImportView view;
    view.resize(1100, 820);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const int settledTop = view.mainColumn()->mapTo(&view, QPoint(0, 0)).y() +
                           view.mainColumn()->layout()->contentsMargins().top();
    EXPECT_EQ(view.launchOpacity(), 1.0);

    view.setLaunchActive(true);
    EXPECT_EQ(view.launchOpacity(), 0.0);
    // Faded through the motion helper, like every other view that moves.
    for (QWidget* part : {view.headerGroup(), view.mainColumn()}) {
        EXPECT_TRUE(vantorel::ui::isAwayFromRest(part));
        EXPECT_EQ(vantorel::ui::motionPose(part).opacity, 0.0);
    }
    view.layout()->activate();
    EXPECT_EQ(view.mainColumn()->layout()->contentsMargins().top(), 12);
    view.grab().save(vantorel::testing::picturePath("import_under_splash.png"));

    view.setLaunchActive(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.launchOpacity() >= 1.0; }, 5000));
    EXPECT_FALSE(view.headerGroup()->graphicsEffect());
    EXPECT_FALSE(view.mainColumn()->graphicsEffect());
    EXPECT_EQ(view.mainColumn()->layout()->contentsMargins().top(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return view.mainColumn()->mapTo(&view, QPoint(0, 0)).y() == settledTop;
    })) << "the column is back where it sits without the splash";
    view.grab().save(vantorel::testing::picturePath("import_after_splash.png"));
}

TEST(ImportViewTest, LanguageMenuSetsApartWhatThisComputerCannotTranscribe) {
    using namespace vantorel::transcription;
    auto& catalog = SpeechLocaleCatalog::shared();
    ImportView view;
    view.resize(760, 620);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return catalog.isLoaded(); }, 10000));
    QComboBox* menu = nullptr;
    for (QComboBox* box : view.findChildren<QComboBox*>())
        if (box->accessibleName() == QStringLiteral("Language")) menu = box;
    ASSERT_TRUE(menu);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return menu->findData(int(TranscriptionLanguage::english)) >= 0; }));
    // US English is what the built-in recogniser knows.
    EXPECT_TRUE(catalog.isAvailable(TranscriptionLanguage::english));

    const int header = menu->findText(QStringLiteral("Not available on this computer"));
    EXPECT_EQ(header >= 0, !catalog.unavailableLanguages().empty());
    for (int i = 0; i < menu->count(); ++i) {
        const QVariant data = menu->itemData(i);
        if (!data.isValid()) continue;
        const auto language = TranscriptionLanguage(data.toInt());
        SCOPED_TRACE(menu->itemText(i).toStdString());
        EXPECT_EQ(catalog.isAvailable(language), header < 0 || i < header);
    }

    // A choice reaches the analysis settings, whichever group it sits in.
    menu->setCurrentIndex(menu->findData(int(TranscriptionLanguage::english)));
    EXPECT_EQ(view.viewModel().selectedLanguage(), TranscriptionLanguage::english);
    if (!catalog.unavailableLanguages().empty()) {
        const auto missing = catalog.unavailableLanguages().front();
        menu->setCurrentIndex(menu->findData(int(missing)));
        EXPECT_EQ(view.viewModel().selectedLanguage(), missing);
    }
    QCoreApplication::sendPostedEvents();
    view.grab().save(vantorel::testing::picturePath("import_view_language.png"));
}

TEST(ImportViewTest, ADropImportsOnlyTheFirstFile) {
    QTemporaryDir dir;
    const QString first =
        vantorel::testing::makeVideo(dir.filePath(QStringLiteral("first.mp4")), {.seconds = 1.0});
    const QString second =
        vantorel::testing::makeVideo(dir.filePath(QStringLiteral("second.mp4")), {.seconds = 1.0});
    ImportView view;
    view.resize(1100, 820);
    view.show();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.isDragOver());
    view.grab().save(vantorel::testing::picturePath("import_view_drop.png"));

    QSignalSpy imported(&view.viewModel(), &vantorel::importer::ImportViewModel::importFinished);
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    EXPECT_FALSE(view.isDragOver());
    ASSERT_TRUE(imported.wait(30000));
    ASSERT_TRUE(view.viewModel().videoMetadata().has_value());
    EXPECT_EQ(view.viewModel().videoMetadata()->filename, QStringLiteral("first.mp4"));
    EXPECT_EQ(imported.size(), 1);
}

// A file no tool can read is refused with one sentence and no project is
// made; the banner holds the sentence and its close button, nothing more.
TEST(ImportViewTest, UnreadableFileShowsOneSentence) {
    QTemporaryDir dir;
    vantorel::core::DatabaseService store;
    store.open(dir.filePath(QStringLiteral("store.db")));
    const QString video =
        vantorel::testing::makeVideo(dir.filePath(QStringLiteral("whole.mp4")), {.seconds = 2.0});
    const QString cut =
        vantorel::testing::truncatedCopy(video, dir.filePath(QStringLiteral("cut off.mp4")), 0.3);
    ImportView view;
    view.resize(1100, 820);
    view.show();
    QSignalSpy imported(&view.viewModel(), &vantorel::importer::ImportViewModel::importFinished);
    view.viewModel().importFile(cut);
    ASSERT_TRUE(imported.wait(30000));
    const QString sentence = view.errorBannerLabel()->text();
    EXPECT_TRUE(sentence.startsWith(QStringLiteral("This file can't be read as a video")))
        << sentence.toStdString();
    EXPECT_FALSE(sentence.contains(QStringLiteral("moov")) ||
                 sentence.contains(QStringLiteral("0x")));
    QWidget* banner = view.errorBannerLabel()->parentWidget();
    QStringList buttons;
    for (const QPushButton* button : banner->findChildren<QPushButton*>())
        buttons << button->text();
    EXPECT_EQ(buttons, QStringList{QStringLiteral("✕")});
    view.grab().save(vantorel::testing::picturePath("import_unreadable.png"));
    EXPECT_FALSE(view.startButton()->isEnabled());
    EXPECT_TRUE(store.fetchAllProjects().empty());
}

TEST(ImportViewTest, BrowseStaysReadableAcrossAppearanceSwitches) {
    using vantorel::ui::AppearancePreference;
    namespace DS = vantorel::ui::DS;
    vantorel::ui::Theme::shared().apply(AppearancePreference::light);
    ImportView view;
    view.resize(1100, 820);
    view.show();
    auto* browse = view.findChild<QPushButton*>(QStringLiteral("browseButton"));
    ASSERT_NE(browse, nullptr);
    for (auto preference :
         {AppearancePreference::light, AppearancePreference::dark, AppearancePreference::system}) {
        SCOPED_TRACE(vantorel::ui::rawValue(preference).toStdString());
        vantorel::ui::Theme::shared().apply(preference);
        QCoreApplication::processEvents();
        // The label is drawn in the text colour on the button's own fill.
        const QImage shot = browse->grab().toImage();
        const QColor fill = shot.pixelColor(shot.width() - 4, shot.height() / 2);
        EXPECT_LT(std::abs(fill.lightnessF() - DS::windowBackground().lightnessF()), 0.05);
        int textPixels = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (std::abs(shot.pixelColor(x, y).lightnessF() - fill.lightnessF()) > 0.4)
                    ++textPixels;
        EXPECT_GT(textPixels, 20) << "the Browse label cannot be seen";
        // The instructions box takes the window colour of the appearance in effect.
        auto* instructions = view.findChild<QPlainTextEdit*>();
        ASSERT_NE(instructions, nullptr);
        const QImage box = instructions->grab().toImage();
        EXPECT_LT(std::abs(box.pixelColor(box.width() / 2, box.height() - 6).lightnessF() -
                           DS::windowBackground().lightnessF()),
                  0.05);
        if (preference == AppearancePreference::dark)
            view.grab().save(vantorel::testing::picturePath("import_view_switched_dark.png"));
    }
    vantorel::ui::Theme::shared().apply(AppearancePreference::light);
}

TEST(ImportViewTest, KeyboardLeavesTheInstructionsAndPicksOptions) {
    vantorel::ui::installKeyboardConventions();
    QTemporaryDir dir;
    const QString video =
        vantorel::testing::makeVideo(dir.filePath(QStringLiteral("talk.mp4")), {.seconds = 2.0});
    ImportView view;
    view.resize(1024, 700);
    view.show();
    view.activateWindow();
    QSignalSpy imported(&view.viewModel(), &vantorel::importer::ImportViewModel::importFinished);
    view.viewModel().importFile(video);
    ASSERT_TRUE(imported.wait(30000));

    auto* instructions = view.findChild<QPlainTextEdit*>();
    ASSERT_NE(instructions, nullptr);
    instructions->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return instructions->hasFocus(); }));
    QTest::keyClicks(instructions, QStringLiteral("the funniest moments"));
    QTest::keyClick(instructions, Qt::Key_Tab);
    EXPECT_EQ(instructions->toPlainText(), QStringLiteral("the funniest moments"));
    EXPECT_FALSE(instructions->hasFocus());

    // The options are one choice each: Tab reaches the chosen one, which
    // arrows move along, and Enter picks.
    auto option = [&](const QString& text) -> QPushButton* {
        for (auto* button : view.findChildren<QPushButton*>())
            if (button->isCheckable() && button->text() == text) return button;
        return nullptr;
    };
    QPushButton* five = option(QStringLiteral("5"));
    QPushButton* ten = option(QStringLiteral("10"));
    ASSERT_NE(five, nullptr);
    ASSERT_NE(ten, nullptr);
    ASSERT_TRUE(five->isChecked());
    EXPECT_TRUE(five->focusPolicy() & Qt::TabFocus);
    five->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return five->hasFocus(); }));
    QTest::keyClick(five, Qt::Key_Right);
    ASSERT_TRUE(ten->hasFocus());
    QTest::keyClick(ten, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ten->isChecked() && !ten->isDown(); }));
    EXPECT_EQ(view.clipCount(), vantorel::importer::ClipCount::ten);
    view.grab().save(vantorel::testing::picturePath("import_keyboard.png"));
}

namespace {

// The glyphs `font` draws for `text`, as laid out on screen.
QList<quint32> drawnGlyphs(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) glyphs << run.glyphIndexes();
    return glyphs;
}

}  // namespace

// A file name with an x between digits is shown as it is written: the card's
// font draws the letter x there, not the multiplication sign.
TEST(ImportViewTest, TheChosenFilesNameIsDrawnAsWritten) {
    QTemporaryDir dir;
    const QString video = vantorel::testing::makeVideo(
        dir.filePath(QStringLiteral("vertical_1080x1920.mp4")), {.seconds = 1.0});
    ImportView view;
    view.resize(760, 620);
    view.show();
    QSignalSpy imported(&view.viewModel(), &vantorel::importer::ImportViewModel::importFinished);
    view.viewModel().importFile(video);
    ASSERT_TRUE(imported.wait(30000));
    auto* name = view.findChild<QLabel*>(QStringLiteral("vantorel.import.fileName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->toolTip(), QStringLiteral("vertical_1080x1920.mp4"));
    const QString digits = QStringLiteral("1080x1920");
    const QList<quint32> shown = drawnGlyphs(name->font(), digits);
    const QList<quint32> letter = drawnGlyphs(name->font(), QStringLiteral("x"));
    ASSERT_EQ(shown.size(), digits.size());
    ASSERT_EQ(letter.size(), 1);
    EXPECT_EQ(shown[4], letter[0]) << "the x between the digits is drawn as another glyph";
}

namespace {
// The chips of the selected-file card, left to right: (symbol, title).
QList<QPair<QString, QString>> fileChips(const ImportView& view) {
    QList<QWidget*> chips;
    for (QWidget* chip : view.findChildren<QWidget*>(QStringLiteral("vantorel.import.chip")))
        if (chip->isVisibleTo(&view)) chips << chip;
    std::sort(chips.begin(), chips.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    QList<QPair<QString, QString>> out;
    for (const QWidget* chip : chips)
        out.append({chip->property("symbol").toString(), chip->property("title").toString()});
    return out;
}
}  // namespace

// Each chip of the card is a symbol with its title: the duration, then the
// picture size of a video or the codec of a sound, then the file size.
TEST(ImportViewTest, TheFileCardShowsEachChipWithItsSymbol) {
    QTemporaryDir dir;
    const QString video =
        vantorel::testing::makeVideo(dir.filePath(QStringLiteral("talk.mp4")), {.seconds = 2.0});
    const QString sound =
        vantorel::testing::makeToneWav(dir.filePath(QStringLiteral("interview.wav")), 2.0);
    ImportView view;
    view.resize(1100, 820);
    view.show();
    QSignalSpy imported(&view.viewModel(), &vantorel::importer::ImportViewModel::importFinished);
    struct Case {
        QString path;
        QStringList symbols;
    };
    for (const Case& c : {Case{video, {"clock", "rectangle.on.rectangle", "doc"}},
                          Case{sound, {"clock", "waveform", "doc"}}}) {
        view.viewModel().importFile(c.path);
        ASSERT_TRUE(imported.wait(30000));
        // The card comes in from the top with a fade.
        EXPECT_TRUE(vantorel::ui::isShownAnimated(view.selectedFileCard()));
        vantorel::ui::finishMotions(&view);
        const auto& m = *view.viewModel().videoMetadata();
        QCoreApplication::sendPostedEvents();
        const auto chips = fileChips(view);
        ASSERT_EQ(chips.size(), 3) << c.path.toStdString();
        QStringList symbols;
        for (const auto& chip : chips) symbols << chip.first;
        EXPECT_EQ(symbols, c.symbols);
        EXPECT_EQ(chips[0].second,
                  vantorel::importer::ImportViewModel::formattedDuration(m.duration));
        EXPECT_EQ(chips[1].second, m.isAudioOnly ? m.codec : m.resolution);
        EXPECT_EQ(chips[2].second, m.fileSize);
    }
    view.grab().save(vantorel::testing::picturePath("import_view_chips.png"));
    // The card leaves the way it came, moving up as it fades.
    QWidget* card = view.selectedFileCard();
    view.viewModel().clearSelection();
    EXPECT_FALSE(vantorel::ui::isShownAnimated(card));
    vantorel::ui::finishMotions(&view);
    EXPECT_TRUE(card->isHidden());
}

// The URL card's border: red while an error shows, cyan while the field has
// text, the separator otherwise; the header's items stand 12 apart.
TEST(ImportViewTest, TheUrlCardsBorderFollowsTheFieldAndItsError) {
    namespace DS = vantorel::ui::DS;
    ImportView view;
    view.resize(1100, 820);
    view.show();
    EXPECT_EQ(view.headerGroup()->layout()->spacing(), 12);
    QColor danger = DS::danger();
    danger.setAlphaF(0.5);
    const QColor cyan = QColor::fromRgbF(0.0F, 0.75F, 1.0F, 0.45F);
    EXPECT_EQ(view.urlFieldBorderColor(), DS::separator());
    QTest::keyClicks(view.urlField(), QStringLiteral("example.com/v"));
    EXPECT_EQ(view.urlFieldBorderColor(), cyan);
    view.startURLImport();
    ASSERT_FALSE(view.urlErrorLabel()->text().isEmpty());
    EXPECT_EQ(view.urlFieldBorderColor(), danger);
    view.grab().save(vantorel::testing::picturePath("import_view_url_error.png"));
    QTest::keyClick(view.urlField(), Qt::Key_Backspace);  // editing clears the error
    EXPECT_EQ(view.urlFieldBorderColor(), cyan);
    view.urlField()->clear();
    EXPECT_EQ(view.urlFieldBorderColor(), DS::separator());
}

// While files hover, the overlay fades in, its symbol pulses and its dashes
// march, the logo grows to 1.02 and the tag line's swap fades; when they
// leave, all of it goes back and nothing keeps moving.
TEST(ImportViewTest, TheDropOverlayMovesWhileFilesHover) {
    using namespace vantorel::ui;
    ImportView view;
    view.resize(1100, 820);
    view.show();
    QWidget* overlay = view.dropOverlay();
    const auto logoScale = [&] { return motionPose(view.logo()).scale; };
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/talk.mp4"))});
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(isShownAnimated(overlay));
    EXPECT_TRUE(isMoving(overlay, "symbolPulse"));
    EXPECT_TRUE(isMoving(overlay, "dashPhase"));
    EXPECT_TRUE(isMoving(view.tagLine(), "swap"));
    EXPECT_EQ(view.tagLine()->text(), QStringLiteral("Drop your media now"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isMoving(view.logo(), "dragScale"); }));
    EXPECT_DOUBLE_EQ(logoScale(), 1.02);
    view.grab().save(vantorel::testing::picturePath("import_view_drop_overlay.png"));

    QDragLeaveEvent leave;
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(isShownAnimated(overlay));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isHidden(); }));
    EXPECT_FALSE(isMoving(overlay, "symbolPulse"));
    EXPECT_FALSE(isMoving(overlay, "dashPhase"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isMoving(view.logo(), "dragScale"); }));
    EXPECT_DOUBLE_EQ(logoScale(), 1.0);

    // In and out again on the way: it ends out.
    QApplication::sendEvent(&view, &enter);
    QApplication::sendEvent(&view, &leave);
    finishMotions(&view);
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_DOUBLE_EQ(logoScale(), 1.0);
}

// While a download runs, a turning indicator stands before "Importing…" and
// before the progress line; a failure's row comes in from the top.
TEST(ImportViewTest, ADownloadShowsTurningIndicatorsAndItsFailureRowMovesIn) {
    using namespace vantorel::ui;
    QTemporaryDir dir;
    const QString tool = dir.filePath(QStringLiteral("yt-dlp"));
    {
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 60\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    ImportView view;
    view.viewModel().setDownloaderSettings({.executable = tool, .outputFolder = dir.path()});
    view.resize(1100, 820);
    view.show();
    EXPECT_FALSE(view.urlImportIndicator()->isRunning());
    view.urlField()->setText(QStringLiteral("https://videos.example.org/watch?v=1"));
    view.startURLImport();
    ASSERT_TRUE(view.viewModel().isDownloadingURL());
    EXPECT_EQ(view.urlImportButton()->text(), QStringLiteral("Importing…"));
    EXPECT_TRUE(view.urlImportIndicator()->isVisibleTo(&view));
    EXPECT_TRUE(view.urlImportIndicator()->isTurning());
    EXPECT_TRUE(isShownAnimated(view.urlProgressRow()));
    EXPECT_TRUE(view.urlProgressIndicator()->isTurning());
    finishMotions(&view);
    // The indicator stands before the text, inside the button.
    QCoreApplication::sendPostedEvents();
    const QRect button = view.urlImportButton()->rect();
    EXPECT_TRUE(button.contains(view.urlImportIndicator()->geometry()))
        << view.urlImportIndicator()->x() << "," << view.urlImportIndicator()->y() << " in "
        << button.width() << "x" << button.height();
    EXPECT_TRUE(button.contains(view.urlImportIndicator()->geometry()));
    EXPECT_LT(view.urlImportIndicator()->geometry().right(), button.center().x());
    view.grab().save(vantorel::testing::picturePath("import_view_downloading.png"));

    view.viewModel().cancelDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.viewModel().isDownloadingURL(); }, 20000));
    EXPECT_FALSE(view.urlImportIndicator()->isRunning());
    EXPECT_FALSE(view.urlProgressIndicator()->isRunning());
    EXPECT_EQ(view.urlImportButton()->text(), QStringLiteral("Import"));
    ASSERT_FALSE(view.viewModel().urlError().isEmpty());
    QWidget* row = view.urlErrorRow();
    EXPECT_TRUE(isShownAnimated(row));
    ASSERT_TRUE(isAwayFromRest(row));
    EXPECT_LT(motionPose(row).offset.y(), 0.0);  // coming down from above
    EXPECT_LT(motionPose(row).opacity, 1.0);
    finishMotions(&view);
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(row->graphicsEffect(), nullptr);  // at rest, through no effect
    EXPECT_FALSE(view.urlProgressRow()->isVisible());
}

namespace {

// The brand kit library of a private data folder, with clean settings keys;
// put back as it was when the case ends.
class ImportBrandTemplateTest : public vantorel::brandkit::testing::BrandScreenTest {};

vantorel::brandkit::BrandKit namedKit(const QString& name, const QString& client) {
    vantorel::brandkit::BrandKit kit = vantorel::brandkit::BrandKit::makeDefault();
    kit.id = QUuid::createUuid();
    kit.name = name;
    kit.clientName = client;
    return kit;
}

}  // namespace

// The settings card's fifth row lists the library's kits with the active one
// chosen; choosing another makes it the active kit, which is the look the
// run's saved clips take; a kit made or chosen elsewhere shows at once.
TEST_F(ImportBrandTemplateTest, TheBrandTemplateRowChoosesTheKitTheRunsClipsTake) {
    using namespace vantorel;
    auto& store = brandkit::BrandKitStore::shared();
    brandkit::BrandKitLibrary library = brandkit::BrandKitLibrary::makeDefault();
    const QUuid first = library.kits.front().id;
    brandkit::BrandKit studio = namedKit(QStringLiteral("Studio"), QStringLiteral("Acme"));
    studio.applyToAllNewClips = true;
    studio.defaultBorderStyle.isEnabled = true;
    studio.defaultBorderStyle.colorHex = QStringLiteral("#FF00AA");
    library.kits.push_back(studio);
    library.kits.push_back(namedKit(QStringLiteral("  "), QString()));
    library.activeKitID = first;
    ASSERT_TRUE(store.saveLibrary(library));
    QCoreApplication::sendPostedEvents();

    ImportView view;
    view.resize(1100, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    vantorel::testing::processPendingEvents();
    QComboBox* menu = view.brandTemplateMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(view.brandKits().size(), 3u);
    EXPECT_EQ(view.selectedBrandKitID(), first);
    QStringList labels;
    for (int i = 0; i < menu->count(); ++i) labels << menu->itemText(i);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Default"), QStringLiteral("Studio — Acme"),
                                   QStringLiteral("Untitled Kit")}));
    EXPECT_EQ(menu->currentText(), QStringLiteral("Default"));
    // The fifth row of the settings card, under "Captions only".
    EXPECT_EQ(menu->parentWidget(), view.captionsOnlySwitch()->parentWidget());
    EXPECT_GT(menu->mapTo(&view, QPoint(0, 0)).y(),
              view.captionsOnlySwitch()->mapTo(&view, QPoint(0, 0)).y());
    EXPECT_EQ(pipeline::NewClipStyles::forSavedClips(QUuid::createUuid()).borderStyleJSON,
              std::nullopt);
    const QString shot = QStringLiteral(QT_TESTCASE_BUILDDIR "/import_brand_template_row.png");
    EXPECT_TRUE(view.grab().save(shot)) << shot.toStdString();

    // The user picks the next kit with the keyboard.
    menu->setFocus();
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(view.selectedBrandKitID(), studio.id);
    EXPECT_EQ(menu->currentText(), QStringLiteral("Studio — Acme"));
    EXPECT_EQ(store.load().activeKitID, studio.id);
    const auto styles = pipeline::NewClipStyles::forSavedClips(QUuid::createUuid());
    ASSERT_TRUE(styles.borderStyleJSON.has_value());
    EXPECT_TRUE(styles.borderStyleJSON->contains(QStringLiteral("#FF00AA"), Qt::CaseInsensitive))
        << styles.borderStyleJSON->toStdString();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.selectedBrandKitID(), studio.id);

    // A kit made and made active in the settings window is offered and chosen.
    brandkit::BrandKit client = namedKit(QStringLiteral("Client Kit 4"), QStringLiteral("Bolt"));
    library = store.load();
    library.upsertKit(client);
    library.activeKitID = client.id;
    ASSERT_TRUE(store.saveLibrary(library));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.brandKits().size() == 4u; }));
    EXPECT_EQ(view.selectedBrandKitID(), client.id);
    EXPECT_EQ(menu->currentText(), QStringLiteral("Client Kit 4 — Bolt"));
    // A kit the library does not hold is not taken.
    view.setSelectedBrandKitID(QUuid::createUuid());
    EXPECT_EQ(view.selectedBrandKitID(), client.id);
    EXPECT_EQ(store.load().activeKitID, client.id);
}
