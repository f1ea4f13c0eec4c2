// Every screen and sheet opened the way the application opens it, in windows
// the size a maximised window gets on small laptop screens, light and dark:
// each control it offers must be inside the window or inside a scroll area
// that can bring it into view, be wide enough for its own text, and be
// reachable with the keyboard. Screenshots go among the test's pictures.

#include "app/chapters_wiring.h"
#include "app/customclip_wiring.h"
#include "app/editor_wiring.h"
#include "app/export_wiring.h"
#include "app/grid_overlay.h"
#include "app/montage_wiring.h"
#include "app/onboarding_view.h"
#include "app/settings_view.h"
#include "app/social_wiring.h"
#include "app/transcript_wiring.h"
#include "app/url_router.h"

#include "chapters/views/chapter_review_sheet.h"
#include "clips/clip_grid_view.h"
#include "clips/clip_grid_view_model.h"
#include "customclip/views/custom_clip_creator_view.h"
#include "customclip/views/segmented_picker.h"
#include "editor/views/clip_editor_window.h"
#include "export/export_view_model.h"
#include "export/views/export_sheet.h"
#include "import/import_view.h"
#include "platform/secret_store.h"
#include "social/social_account_service.h"
#include "social/social_accounts.h"
#include "social/social_posting_context.h"
#include "social/views/social_tab_view.h"
#include "testing/analysed_talk.h"
#include "testing/media_fixtures.h"
#include "testing/test_pictures.h"
#include "transcript/project_transcript_sheet.h"
#include "ui/appearance.h"
#include "ui/motion.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace vantorel::app {
namespace {

// The room a maximised window has: the screen less the desktop's top bar and
// the window's title bar (and the frame on the sides of a small screen).
struct ScreenRoom {
    const char* name;
    QSize room;
};
const ScreenRoom kScreens[] = {{"1366x768", {1366, 728}}, {"1024x640", {1010, 600}}};

// On a real desktop (the X session the build's desktop reach tests start,
// with a window manager) the screen is the one the session has, and the room
// a window has is what the desktop leaves it less the window manager's frame.
bool onRealDesktop() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

std::vector<ScreenRoom> screensToCheck(const QWidget* window) {
    if (!onRealDesktop()) return {std::begin(kScreens), std::end(kScreens)};
    static QByteArray name;
    const QScreen* screen = window->screen();
    name = QStringLiteral("%1x%2")
               .arg(screen->geometry().width())
               .arg(screen->geometry().height())
               .toLatin1();
    const QSize frame = window->frameGeometry().size() - window->size();
    return {{name.constData(), screen->availableGeometry().size() - frame}};
}

// Connected accounts whose names run long, over a store of their own.
social::SocialAccountService& longNamedAccounts() {
    static platform::MemorySecretStore store;
    static social::SocialAccountService* accounts = [] {
        const QDateTime later = QDateTime::currentDateTimeUtc().addYears(1);
        store.items[QString::fromLatin1(social::SocialAccountService::kYouTubeItem)] =
            social::encodeAccount(social::YouTubeAccount{
                QStringLiteral("UC1"),
                QStringLiteral("The Allotment Diaries with Margaret and the Tuesday Volunteers"),
                {},
                QStringLiteral("a"),
                QStringLiteral("r"),
                later});
        store.items[QString::fromLatin1(social::SocialAccountService::kInstagramItem)] =
            social::encodeAccount(social::InstagramAccount{
                QStringLiteral("IG1"), QStringLiteral("the.allotment.diaries.official.account"),
                QStringLiteral("P1"), QStringLiteral("The Allotment Diaries Community Page"),
                QStringLiteral("u"), QStringLiteral("p"), later});
        return new social::SocialAccountService(store, social::SocialSettings{});
    }();
    return *accounts;
}

// The card's hover buttons show under the pointer; the keyboard reaches the
// same actions through the focused card's menu keys.
bool isReachedThroughItsCard(const QWidget* w) {
    return w->objectName().startsWith(QLatin1String("clipCard."));
}

QString describe(const QWidget* w) {
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text().left(40);
    if (text.isEmpty()) text = w->accessibleName();
    if (text.isEmpty()) text = w->toolTip().left(40);
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), text, w->objectName());
}

// Parts of a compound control (a combo box's or spin box's own field, a tab
// bar's scroll arrows, a scroll area's bars) are checked through their owner.
bool isPartOfAnotherControl(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QTabBar*>(p))
            return true;
    }
    return false;
}

bool isControl(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w)) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QTabBar*>(w);
}

// Why `w` cannot be brought into view inside `window`, or empty when it can:
// every ancestor must show the widget's whole rectangle, except a scroll area,
// which can scroll to anything inside its content in the directions it scrolls.
QString whyOutOfReach(const QWidget* w, const QWidget* window) {
    QRect r = w->rect();
    const QWidget* child = w;
    while (child != window) {
        const QWidget* parent = child->parentWidget();
        if (!parent) return QStringLiteral("is not inside the window");
        r.translate(child->pos());
        auto* area = parent->parentWidget()
                         ? qobject_cast<const QScrollArea*>(parent->parentWidget())
                         : nullptr;
        if (area && area->viewport() == parent && area->widget() == child) {
            // In content coordinates: the content can be scrolled to it.
            const QRect inContent = r.translated(-child->pos());
            if (!child->rect().contains(inContent))
                return QStringLiteral("lies outside its scroll area's content");
            const QSize view = parent->size();
            const bool scrollsAcross = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            const bool scrollsDown = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            if (!scrollsAcross && (child->x() + inContent.right() >= view.width() ||
                                   child->x() + inContent.left() < 0))
                return QStringLiteral("is cut by a scroll area %1 wide that does not scroll across")
                    .arg(view.width());
            if (!scrollsDown && (child->y() + inContent.bottom() >= view.height() ||
                                 child->y() + inContent.top() < 0))
                return QStringLiteral("is cut by a scroll area %1 tall that does not scroll down")
                    .arg(view.height());
            if (inContent.height() > view.height() + 1 && scrollsDown &&
                qobject_cast<const QAbstractButton*>(w))
                return QStringLiteral("is taller than the scroll area showing it");
            // What is left to check is that the scroll area itself is in view.
            r = parent->rect();
            child = parent;
            continue;
        }
        if (!parent->rect().contains(r))
            return QStringLiteral("at %1,%2 %3x%4 is cut by %5 (%6x%7)")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .arg(describe(parent))
                .arg(parent->width())
                .arg(parent->height());
        child = parent;
    }
    return {};
}

// Why `w` is not wholly in view inside `window` as it is scrolled now, or
// empty when every ancestor shows all of it.
QString whyNotInView(const QWidget* w, const QWidget* window) {
    const QRect r(w->mapTo(window, QPoint()), w->size());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect shown(p->mapTo(window, QPoint()), p->size());
        if (!shown.contains(r))
            return QStringLiteral("%1 at %2,%3 %4x%5 is cut by %6 at %7,%8 %9x%10")
                .arg(describe(w))
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .arg(describe(p))
                .arg(shown.x())
                .arg(shown.y())
                .arg(shown.width())
                .arg(shown.height());
        if (p == window) break;
    }
    return {};
}

// Everything wrong with the window as it is now laid out.
QStringList problemsOf(QWidget* window, QSize room) {
    QStringList problems;
    if (window->width() > room.width() || window->height() > room.height())
        problems
            << QStringLiteral("the window needs %1x%2").arg(window->width()).arg(window->height());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow()) continue;
        if (isPartOfAnotherControl(w, window)) continue;
        if (isReachedThroughItsCard(w) && !(w->focusPolicy() & Qt::TabFocus) &&
            whyOutOfReach(w, window).isEmpty())
            continue;
        const bool control = isControl(w);
        auto* label = qobject_cast<QLabel*>(w);
        if (!control && !label) continue;
        // A widget inside a collapsed area (zero size) is hidden in practice.
        bool collapsed = false;
        for (const QWidget* p = w; p && p != window; p = p->parentWidget())
            if (p->width() <= 0 || p->height() <= 0) collapsed = true;
        if (collapsed && !control) continue;
        if (label && !label->text().isEmpty() && QFontInfo(label->font()).pixelSize() < 9)
            problems << describe(w) + QStringLiteral(" is too small to read (%1 px)")
                                          .arg(QFontInfo(label->font()).pixelSize());
        if (label) {
            // A single-line text shorter than its own text is cut off.
            if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull() ||
                label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
                continue;
            if (label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) continue;
            if (label->width() + 1 < label->minimumSizeHint().width())
                problems << describe(w) + QStringLiteral(" is %1 wide for text needing %2")
                                              .arg(label->width())
                                              .arg(label->minimumSizeHint().width());
            const QString why = whyOutOfReach(w, window);
            if (!why.isEmpty()) problems << describe(w) + QLatin1Char(' ') + why;
            continue;
        }
        if (!w->isEnabled()) continue;
        if (collapsed) {
            problems << describe(w) + QStringLiteral(" is squeezed to nothing");
            continue;
        }
        const QString why = whyOutOfReach(w, window);
        if (!why.isEmpty()) problems << describe(w) + QLatin1Char(' ') + why;
        const QSize least = w->minimumSizeHint();
        // A button given its own fixed width or height draws itself to fit it.
        const bool fixedWidth = w->minimumWidth() == w->maximumWidth();
        const bool fixedHeight = w->minimumHeight() == w->maximumHeight();
        if (auto* button = qobject_cast<QAbstractButton*>(w);
            button && !button->text().isEmpty() && least.isValid() &&
            ((!fixedWidth && w->width() + 1 < least.width()) ||
             (!fixedHeight && w->height() + 1 < least.height())))
            problems << describe(w) + QStringLiteral(" is squashed to %1x%2 (needs %3x%4)")
                                          .arg(w->width())
                                          .arg(w->height())
                                          .arg(least.width())
                                          .arg(least.height());
        // A button drawn from its own layout (a logo over a name) needs that layout's room.
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->layout()) {
            const QSize inner = button->layout()->minimumSize();
            if (w->height() + 1 < inner.height() || w->width() + 1 < inner.width())
                problems << describe(w) +
                                QStringLiteral(" is squashed to %1x%2 (its content needs %3x%4)")
                                    .arg(w->width())
                                    .arg(w->height())
                                    .arg(inner.width())
                                    .arg(inner.height());
        }
        // A short value (a time, a count) must show whole; a long text may scroll.
        if (auto* field = qobject_cast<QLineEdit*>(w);
            field && !field->text().isEmpty() && field->text().size() <= 12) {
            const QMargins m = field->textMargins();
            const int room = field->width() - m.left() - m.right() - (field->hasFrame() ? 8 : 4);
            if (field->fontMetrics().horizontalAdvance(field->text()) > room)
                problems
                    << describe(w) +
                           QStringLiteral(" shows \"%1\" in %2 px").arg(field->text()).arg(room);
        }
        // Reached with a key of its own instead of Tab (the editor's tests press it).
        const bool ownKey = w->objectName() == QLatin1String("clipTitle");  // F2
        // An option of a one-choice row is reached with the arrows from the
        // chosen one, which Tab stops at.
        const auto tabReachesItsGroup = [](const QWidget* widget) {
            auto* button = qobject_cast<const QAbstractButton*>(widget);
            if (!button || !button->group() || !button->group()->exclusive()) return false;
            for (const QAbstractButton* other : button->group()->buttons())
                if (other->focusPolicy() & Qt::TabFocus) return true;
            return false;
        };
        if (!(w->focusPolicy() & Qt::TabFocus) && !ownKey && !tabReachesItsGroup(w))
            problems << describe(w) + QStringLiteral(" takes no keyboard focus");
        if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                if (!bar->rect().contains(bar->tabRect(i)))
                    problems << describe(w) + QStringLiteral(" shows tab \"%1\" only in part")
                                                  .arg(bar->tabText(i));
        }
    }
    return problems;
}

void waitForLayout(QWidget* window) {
    // Layouts settle through posted events; two rounds take nested layouts too.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    window->update();
}

// The Social tab's suggested frames are grabbed in the background and laid
// out when they arrive: on a busy machine that can be after the window has
// its size, with the frames caught in the middle of their layout.
void waitForSuggestedFrames(QWidget* window) {
    (void)QTest::qWaitFor(
        [&] {
            return !window->findChildren<QAbstractButton*>(QStringLiteral("candidateTile"))
                        .isEmpty();
        },
        20000);
    waitForLayout(window);
}

void placeIn(QWidget* window, QSize size) {
    window->resize(size);
    const QSize want = size.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    // A window held larger by its minimum size never gets there; the checks say so.
    (void)QTest::qWaitFor([&] { return window->size() == want; }, 2000);
    waitForLayout(window);
}

QString shotName(const QString& theme, const char* screen, const QString& name) {
    QString file = theme + QLatin1Char('-') + QString::fromLatin1(screen) + QLatin1Char('-') + name;
    file.replace(QLatin1Char(' '), QLatin1Char('_'));
    return vantorel::testing::picturePath(file + QStringLiteral(".png"));
}

// The analysed talk in the shared store, a grid over it wired as the
// application wires it, and the screens it opens.
class SmallScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        installExportSettingsTab();
        static UrlRouter router;
        installSocial(router);
    }

    void SetUp() override {
        QSettings().clear();
        QSettings().setValue(QStringLiteral("hasCompletedOnboarding"), true);
        const auto& talk = vantorel::testing::analysedTalk();
        ASSERT_TRUE(talk.error.isEmpty()) << talk.error.toStdString();
        QFile::copy(talk.storePath(), dir_.filePath(QStringLiteral("vantorel.db")));
        core::DatabaseService::shared().open(dir_.filePath(QStringLiteral("vantorel.db")));
        project_ = *core::DatabaseService::shared().fetchProject(talk.project.id);

        clips::ClipGridActions actions;
        actions.onStartNewProject = [] {};
        actions.onOpenProjects = [] {};
        wireExport(actions);
        wireClipEditor(actions);
        addChaptersCommand(actions);
        addCustomClipTools(actions);
        addTranscriptTools(actions);
        appendMontageCommands(actions);
        grid_ = new clips::ClipGridView(project_, std::move(actions));
        grid_->setAttribute(Qt::WA_DeleteOnClose);
        grid_->resize(1010, 600);
        grid_->show();
        grid_->viewModel().reloadClips();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid_->viewModel().clips().empty(); }));
    }

    void TearDown() override {
        closeAllBut(nullptr);
        (void)QTest::qWaitFor([] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) return false;
            return true;
        });
        // The closed grid goes now, with the thumbnails it may still be
        // reading, rather than at the process's exit after the data folder.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid_ = nullptr;
        core::DatabaseService::shared().close();
        ui::Theme::shared().apply(ui::AppearancePreference::light);
    }

    // Closes every window except `keep`, and whatever is laid over the grid;
    // an editor with edits answers its question by discarding them.
    void closeAllBut(QWidget* keep) {
        if (grid_) {
            for (auto* editor : grid_->findChildren<editor::ClipEditorWindow*>()) {
                editor->model().revertChanges();
                editor->requestClose();
            }
            for (auto* overlay : grid_->findChildren<GridOverlay*>())
                if (!qobject_cast<editor::ClipEditorWindow*>(overlay->content()))
                    overlay->dismiss();
            (void)QTest::qWaitFor([&] { return grid_->findChildren<GridOverlay*>().isEmpty(); });
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == keep || !w->isVisible()) continue;
            if (auto* editor = qobject_cast<editor::ClipEditorWindow*>(w)) {
                editor->model().revertChanges();
                editor->requestClose();
                continue;
            }
            w->close();
        }
        (void)QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != keep && w->isVisible()) return false;
            return true;
        });
    }

    void runCommand(const QString& name) {
        QAction* action = grid_->commandAction(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        action->trigger();
    }

    template <typename T>
    T* waitForVisible() {
        T* found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible()) continue;
                if (auto* t = qobject_cast<T*>(w)) found = t;
                for (auto* inside : w->findChildren<T*>())
                    if (inside->isVisible() && inside->isWindow()) found = inside;
            }
            return found != nullptr;
        });
        return found;
    }

    QDialog* waitForSheet(const QString& objectName) {
        QDialog* found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == objectName)
                    found = qobject_cast<QDialog*>(w);
            for (auto* d : grid_->window()->findChildren<QDialog*>(objectName))
                if (d->isVisible()) found = d;
            return found != nullptr;
        });
        return found;
    }

    const core::Clip& firstClip() const { return grid_->viewModel().clips().front(); }

    QTemporaryDir dir_;
    core::Project project_;
    clips::ClipGridView* grid_ = nullptr;
};

struct ScreenCase {
    QString name;
    // Opens the screen and returns its window; null fails the case.
    std::function<QWidget*()> open;
    // Optional: what the user does once the window has its size, and what
    // must then be in view without scrolling.
    std::function<QStringList(QWidget* window)> afterPlacing = {};
};

class SmallScreenCases : public SmallScreenTest {
protected:
    std::vector<ScreenCase> cases() {
        std::vector<ScreenCase> all;
        all.push_back({QStringLiteral("grid"), [this]() -> QWidget* { return grid_; }});
        for (editor::EditorTab tab : editor::kAllEditorTabs)
            all.push_back(
                {QStringLiteral("editor ") + editor::editorTabTitle(tab),
                 [this, tab]() -> QWidget* {
                     editor::ClipEditorWindow* editor = openClipEditor(*grid_, firstClip(), tab);
                     // Checked and pictured once it has faded in over the grid.
                     auto* layer = grid_->findChild<GridOverlay*>();
                     (void)QTest::qWaitFor([&] { return !layer || layer->shown() >= 1.0; });
                     if (tab == editor::EditorTab::social) waitForSuggestedFrames(editor);
                     return editor;
                 }});
        // The Social tab as a user fills it: a title past the limit, a long
        // caption, many and long hashtags, and accounts with long names.
        all.push_back(
            {QStringLiteral("editor Social filled"),
             [this]() -> QWidget* {
                 auto& extensions = editor::ClipEditorExtensions::shared();
                 const auto previous = extensions.makePanel;
                 extensions.makePanel = [previous](editor::EditorTab tab,
                                                   editor::ClipEditorViewModel& model,
                                                   QWidget* parent) -> QWidget* {
                     if (tab != editor::EditorTab::social)
                         return previous ? previous(tab, model, parent) : nullptr;
                     social::SocialServices services = social::SocialServices::shared();
                     services.accounts = &longNamedAccounts();
                     return new social::views::SocialTabView(model, services, parent);
                 };
                 core::Clip clip = firstClip();
                 clip.title = QStringLiteral(
                     "how we turned a forgotten corner of the allotment into the most "
                     "productive vegetable bed we have ever had in thirty years");
                 clip.suggestedHashtags =
                     QStringLiteral(R"(["#allotmentgardeningforbeginnersandexperts",)"
                                    R"("#vegetablegardenideas","#growyourownfood","#soilhealth",)"
                                    R"("#compostingathome","#organicgardeningtipsandtricks2026",)"
                                    R"("#gardentok","#raisedbeds","#nodigmethod","#homestead"])");
                 editor::ClipEditorWindow* window =
                     openClipEditor(*grid_, clip, editor::EditorTab::social);
                 extensions.makePanel = previous;
                 auto* layer = grid_->findChild<GridOverlay*>();
                 (void)QTest::qWaitFor([&] { return !layer || layer->shown() >= 1.0; });
                 waitForSuggestedFrames(window);
                 return window;
             },
             [](QWidget* window) -> QStringList {
                 auto* caption =
                     window->findChild<QPlainTextEdit*>(QStringLiteral("socialDescription"));
                 if (!caption) return {QStringLiteral("no caption field")};
                 QString words;
                 for (int i = 0; i < 30; ++i)
                     words += QStringLiteral(
                                  "we dug the whole bed over twice and "
                                  "https://example.org/allotment/notes/%1 ")
                                  .arg(i);
                 caption->setPlainText(words);
                 auto* title = window->findChild<QLineEdit*>(QStringLiteral("socialTitleField"));
                 if (!title) return {QStringLiteral("no title field")};
                 if (title->text().size() <= 100) {
                     title->selectAll();
                     QTest::keyClicks(title, QStringLiteral("what thirty years on one allotment "
                                                            "taught us about soil compost and "
                                                            "patience and why we will never dig "
                                                            "again"));
                 }
                 waitForLayout(window);
                 return {};
             }});
        all.push_back({QStringLiteral("export sheet"),
                       [this]() -> QWidget* { return openExportSheet(*grid_, {firstClip()}); }});
        all.push_back({QStringLiteral("export sheet social"), [this]() -> QWidget* {
                           auto* sheet = openExportSheet(*grid_, {firstClip()});
                           for (auto* b : sheet->findChildren<QAbstractButton*>())
                               if (b->text() == QLatin1String("Social") && b->isVisible()) {
                                   b->click();
                                   break;
                               }
                           return sheet;
                       }});
        const int settingsTabs = [] {
            SettingsView probe;
            return probe.tabs()->count();
        }();
        for (int i = 0; i < settingsTabs; ++i)
            all.push_back({QStringLiteral("settings %1").arg(i), [i]() -> QWidget* {
                               auto* view = new SettingsView;
                               view->setAttribute(Qt::WA_DeleteOnClose);
                               view->tabs()->setCurrentIndex(i);
                               view->show();
                               return view;
                           }});
        all.push_back({QStringLiteral("transcript"), [this]() -> QWidget* {
                           runCommand(QStringLiteral("clipGrid.transcript"));
                           return waitForVisible<transcript::ProjectTranscriptSheet>();
                       }});
        for (int page = 0; page < 2; ++page)
            all.push_back({QStringLiteral("custom clip %1").arg(page == 0 ? "timeline" : "trim"),
                           [this, page]() -> QWidget* {
                               runCommand(QStringLiteral("clipGrid.customClip"));
                               auto* sheet =
                                   waitForVisible<customclip::views::CustomClipCreatorView>();
                               if (sheet && page == 1) sheet->tabPicker()->segment(1)->click();
                               return sheet;
                           },
                           // Maximised, the window takes the room the screen gives it.
                           [](QWidget* window) -> QStringList {
                               if (window->maximumWidth() < QWIDGETSIZE_MAX)
                                   return {QStringLiteral("the window is held to %1 px wide")
                                               .arg(window->maximumWidth())};
                               return {};
                           }});
        all.push_back({QStringLiteral("chapters"), [this]() -> QWidget* {
                           openChapterReview(*grid_);
                           return waitForVisible<chapters::ChapterReviewSheet>();
                       }});
        for (const char* command : {"clipGrid.montage", "clipGrid.interviewClip"})
            all.push_back({QString::fromLatin1(command), [this, command]() -> QWidget* {
                               runCommand(QString::fromLatin1(command));
                               return waitForSheet(QStringLiteral("montageSheet"));
                           }});
        // Choosing a file adds its card above the settings: Start Analysis
        // must still be in view right after.
        all.push_back({QStringLiteral("import with a file chosen"),
                       []() -> QWidget* {
                           auto* view = new importer::ImportView;
                           view->setAttribute(Qt::WA_DeleteOnClose);
                           view->resize(1010, 600);  // as the grid opens
                           view->show();
                           return view;
                       },
                       [this](QWidget* window) -> QStringList {
                           auto* view = qobject_cast<importer::ImportView*>(window);
                           if (!view) return {QStringLiteral("not the import screen")};
                           // Checked where the file is chosen: at the first size.
                           if (view->viewModel().videoMetadata()) return {};
                           {
                               const QString video = vantorel::testing::makeVideo(
                                   dir_.filePath(QStringLiteral("talk.mp4")), {.seconds = 2.0});
                               QSignalSpy imported(&view->viewModel(),
                                                   &importer::ImportViewModel::importFinished);
                               view->viewModel().importFile(video);
                               if (!imported.wait(30000) || !view->viewModel().videoMetadata())
                                   return {QStringLiteral("the file was not imported")};
                           }
                           waitForLayout(window);
                           const QString why = whyNotInView(view->startButton(), window);
                           return why.isEmpty() ? QStringList() : QStringList{why};
                       }});
        all.push_back({QStringLiteral("onboarding"), []() -> QWidget* {
                           auto* view = new OnboardingView;
                           view->setAttribute(Qt::WA_DeleteOnClose);
                           view->show();
                           return view;
                       }});
        return all;
    }
};

}  // namespace

TEST_F(SmallScreenCases, EveryControlOfEveryScreenIsReachableOnSmallScreens) {
    // SMALL_SCREEN_ONLY=<part of a name> narrows the run while working on one screen.
    const QString filter = qEnvironmentVariable("SMALL_SCREEN_ONLY");
    for (const char* theme : {"light", "dark"}) {
        ui::Theme::shared().apply(theme == QLatin1String("dark") ? ui::AppearancePreference::dark
                                                                 : ui::AppearancePreference::light);
        for (const ScreenCase& c : cases()) {
            if (!filter.isEmpty() && !c.name.contains(filter)) continue;
            SCOPED_TRACE(c.name.toStdString() + " " + theme);
            QWidget* shown = c.open();
            ASSERT_NE(shown, nullptr);
            QPointer<QWidget> guard(shown);
            // A view laid over the grid (the editor) is checked in the grid's window.
            QWidget* window = shown->window();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            const QSize natural = window->size();
            if (onRealDesktop()) {
                // As the application opens it, placed by the window manager.
                const QRect frame = window->frameGeometry();
                const QRect screen = window->screen()->availableGeometry();
                EXPECT_TRUE(screen.contains(frame))
                    << "opens at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                    << frame.height() << " on a screen of " << screen.width() << "x"
                    << screen.height();
            }
            for (const ScreenRoom& screen : screensToCheck(window)) {
                SCOPED_TRACE(screen.name);
                // Opened at its own size (as far as the screen allows) and maximised.
                const QSize opened = natural.boundedTo(screen.room);
                for (QSize size : {opened, screen.room}) {
                    placeIn(window, size);
                    QStringList problems;
                    if (c.afterPlacing) problems << c.afterPlacing(window);
                    problems << problemsOf(window, screen.room);
                    EXPECT_TRUE(problems.isEmpty())
                        << window->width() << "x" << window->height() << ":\n  "
                        << problems.join(QStringLiteral("\n  ")).toStdString();
                }
                window->grab().save(shotName(QString::fromLatin1(theme), screen.name, c.name));
            }
            if (guard && guard != grid_) closeAllBut(grid_);
        }
    }
}

}  // namespace vantorel::app

namespace vantorel::app {

// Escape closes every sheet, wherever the focus is in it; Return does the
// sheet's default action where it has one. The export sheet also closes with
// Escape once its export is complete.
TEST_F(SmallScreenCases, EverySheetClosesWithEscapeAndAcceptsWithReturn) {
    int exportsRun = 0;
    exporting::ExportViewModel::Services exportServices;
    exportServices.openFolder = [](const QString&) {};
    exportServices.run = [&exportsRun](const exporting::BatchExportRequest&,
                                       const exporting::ExportViewModel::ProgressSink&,
                                       const core::CancellationToken&) {
        ++exportsRun;
        exporting::ExportOutcome outcome;
        outcome.status = exporting::ExportStatus::completed;
        return outcome;
    };
    struct Case {
        QString name;
        std::function<QWidget*()> open;
        // Presses Return and says whether the default action ran; empty: the
        // sheet has no default action.
        std::function<bool(QWidget* sheet)> returnRuns;
    };
    const auto pressReturn = [](QWidget* sheet) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet,
                        Qt::Key_Return);
    };
    std::vector<Case> cases;
    for (const ScreenCase& c : this->cases()) {
        if (c.name == QLatin1String("grid") || c.name == QLatin1String("onboarding") ||
            c.name.startsWith(QLatin1String("import ")) ||
            c.name.startsWith(QLatin1String("settings ")) ||
            (c.name.startsWith(QLatin1String("editor ")) &&
             c.name != QLatin1String("editor Captions")))
            continue;
        if (c.name == QLatin1String("export sheet")) continue;  // below, with its own services
        cases.push_back({c.name, c.open, {}});
    }
    cases.push_back({QStringLiteral("settings"),
                     [] {
                         auto* view = new SettingsView;
                         view->setAttribute(Qt::WA_DeleteOnClose);
                         view->show();
                         return static_cast<QWidget*>(view);
                     },
                     {}});
    cases.push_back(
        {QStringLiteral("export sheet"),
         [&, this]() -> QWidget* { return openExportSheet(*grid_, {firstClip()}, exportServices); },
         [&](QWidget* sheet) {
             pressReturn(sheet);
             // The sheet reads the clip's caption lines (transcribing any gap) before the run.
             return QTest::qWaitFor([&] { return exportsRun == 1; }, 60000);
         }});
    cases.push_back({QStringLiteral("export complete"),
                     [&, this]() -> QWidget* {
                         auto* sheet = openExportSheet(*grid_, {firstClip()}, exportServices);
                         sheet->startExport();
                         if (!QTest::qWaitFor(
                                 [&] {
                                     return sheet->page() ==
                                            exporting::views::ExportSheet::Page::completion;
                                 },
                                 60000))
                             return nullptr;
                         return sheet;
                     },
                     {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QWidget* sheet = c.open();
        ASSERT_NE(sheet, nullptr);
        QPointer<QWidget> guard(sheet);
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        if (c.returnRuns) {
            EXPECT_TRUE(c.returnRuns(sheet)) << "Return runs the default action";
            closeAllBut(grid_);
            sheet = c.open();
            ASSERT_NE(sheet, nullptr);
            guard = sheet;
            sheet->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        }
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QWidget* f = QApplication::focusWidget();
            return f && (f == sheet || sheet->isAncestorOf(f));
        })) << "the sheet takes the focus when it opens";
        // A Tab first: Escape must not depend on where the focus is.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet,
                        Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet,
                        Qt::Key_Escape);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }))
            << "Escape closes it (the focus was on "
            << (focus ? focus->metaObject()->className() : "nothing") << ")";
        closeAllBut(grid_);
    }
}

// The editor opens with the focus on itself: Space plays instead of typing
// into the title.
TEST_F(SmallScreenCases, TheEditorOpensReadyForThePlaybackKeys) {
    editor::ClipEditorWindow* window = openClipEditor(*grid_, firstClip());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_NE(QApplication::focusWidget(), window->titleField());
    EXPECT_TRUE(window->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == window);
    const QString title = window->titleField()->text();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(window->titleField()->text(), title);
    window->model().playback().pause();
}

namespace {

// The part of `w` in view inside `window` (every ancestor clips it), in the
// window's coordinates, with a few pixels around it for a ring drawn outside.
QRect shownPart(const QWidget* w, const QWidget* window) {
    QRect r(w->mapTo(window, QPoint()), w->size());
    r.adjust(-4, -4, 4, 4);
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        r &= QRect(p->mapTo(window, QPoint()), p->size()).adjusted(-4, -4, 4, 4);
        if (p == window) break;
    }
    return r & window->rect();
}

// Pixels that differ plainly between two pictures of the same place: by at
// least a quarter of the scale in one channel, which a ring in the accent
// or the text colour does over any of the window's backgrounds.
int plainlyDifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (d >= 64) ++count;
        }
    return count;
}

// Tabs through `window` from where its focus is, once round, and says of
// every stop that shows too little of the focus: each must change at least
// as many pixels plainly as a one-pixel line along two of its sides.
QStringList stopsWithoutVisibleFocus(QWidget* window, const QString& shots) {
    QStringList problems;
    QWidget* start = QApplication::focusWidget();
    if (!start || !(start == window || window->isAncestorOf(start))) {
        window->setFocus(Qt::TabFocusReason);
        start = window;
    }
    QList<QWidget*> seen;
    QWidget* at = start;
    for (int step = 0; step < 200; ++step) {
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (next == at && at != window) {  // a text field keeps Tab: Ctrl+Tab leaves it
            QTest::keyClick(at, Qt::Key_Tab, Qt::ControlModifier);
            next = QApplication::focusWidget();
        }
        if (!next || !(next == window || window->isAncestorOf(next))) {
            problems << QStringLiteral("Tab leaves the window after ") + describe(at);
            break;
        }
        if (seen.contains(next) || next == window) break;
        seen << next;
        at = next;
        waitForLayout(window);
        const QRect part = shownPart(next, window);
        if (part.isEmpty()) {
            problems << describe(next) + QStringLiteral(" is out of view when it has the focus");
            continue;
        }
        const QImage focused = window->grab(part).toImage();
        next->clearFocus();
        waitForLayout(window);
        const QImage unfocused = window->grab(part).toImage();
        next->setFocus(Qt::TabFocusReason);
        waitForLayout(window);
        const int changed = plainlyDifferentPixels(focused, unfocused);
        const int least =
            std::min(next->width(), part.width()) + std::min(next->height(), part.height());
        if (changed < least) {
            problems << describe(next) + QStringLiteral(" shows its focus in %1 pixels (least %2)")
                                             .arg(changed)
                                             .arg(least);
            const QString name = QStringLiteral("%1-%2").arg(shots).arg(seen.size());
            focused.save(vantorel::testing::picturePath("focus-" + name + "-on.png"));
            unfocused.save(vantorel::testing::picturePath("focus-" + name + "-off.png"));
        }
    }
    if (seen.isEmpty()) problems << QStringLiteral("Tab reaches nothing");
    return problems;
}

}  // namespace

// Tab shows where it is on every stop of the grid and of the export sheet,
// light and dark.
TEST_F(SmallScreenCases, TheFocusIsVisibleOnEveryTabStop) {
    struct Case {
        QString name;
        std::function<QWidget*()> open;
    };
    const Case cases[] = {
        {QStringLiteral("grid"), [this]() -> QWidget* { return grid_; }},
        {QStringLiteral("export"),
         [this]() -> QWidget* { return openExportSheet(*grid_, {firstClip()}); }},
        {QStringLiteral("export pro"),
         [this]() -> QWidget* {
             auto* sheet = openExportSheet(*grid_, {firstClip()});
             sheet->proSettingsHeader()->click();
             ui::finishMotions(sheet);  // the form springs open; look at it at rest
             return sheet;
         }},
        {QStringLiteral("export social"),
         [this]() -> QWidget* {
             auto* sheet = openExportSheet(*grid_, {firstClip()});
             if (auto* social =
                     sheet->findChild<QAbstractButton*>(QStringLiteral("destination.social")))
                 social->click();
             return sheet;
         }},
    };
    for (const char* theme : {"light", "dark"}) {
        ui::Theme::shared().apply(theme == QLatin1String("dark") ? ui::AppearancePreference::dark
                                                                 : ui::AppearancePreference::light);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name.toStdString() + " " + theme);
            QWidget* window = c.open();
            ASSERT_NE(window, nullptr);
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            waitForLayout(window);
            const QStringList problems =
                stopsWithoutVisibleFocus(window, c.name + QLatin1Char('-') + theme);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n  ")).toStdString();
            if (window != grid_) closeAllBut(grid_);
        }
    }
}

namespace {

// How light a button's symbol is drawn (0 black .. 1 white), over its opaque pixels.
double symbolLightness(const QAbstractButton* button) {
    const QImage image =
        button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    double sum = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            sum += c.alphaF() * c.lightnessF();
            weight += c.alphaF();
        }
    return weight > 0 ? sum / weight : -1;
}

}  // namespace

// A symbol drawn for one appearance must be redrawn for the other, or it
// vanishes into the window's background.
TEST(SmallScreenSymbols, ButtonSymbolsFollowTheAppearance) {
    struct Case {
        const char* name;
        std::function<QAbstractButton*(QWidget*& owner)> make;
    };
    const Case cases[] = {
        {"import screen's Projects",
         [](QWidget*& owner) -> QAbstractButton* {
             auto* view = new importer::ImportView;
             view->setOpenProjects(2, [] {});
             owner = view;
             return view->projectsButton();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* owner = nullptr;
        ui::Theme::shared().apply(ui::AppearancePreference::light);
        QAbstractButton* button = c.make(owner);
        std::unique_ptr<QWidget> keep(owner);
        ASSERT_NE(button, nullptr);
        EXPECT_LT(symbolLightness(button), 0.5) << "dark symbol on the light window";
        ui::Theme::shared().apply(ui::AppearancePreference::dark);
        EXPECT_GT(symbolLightness(button), 0.5) << "light symbol on the dark window";
        ui::Theme::shared().apply(ui::AppearancePreference::light);
    }
}

}  // namespace vantorel::app
