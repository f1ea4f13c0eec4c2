/*
 * Builds the clip editor's window around one view model and keeps the two in step: header, tab
 * rail, optional word-trim column, preview and a scrolling side panel. Model signals drive the
 * save line, the title field and the Export button, while shortcuts, tabs and fields act on the
 * model. selectTab is the single path for changing tabs; it updates rail, title, preview, column
 * and panel together, and panels are built on first need and then kept. Closing runs from
 * requestClose, which may ask about unsaved edits, to closeEditor, which shuts the model down once
 * and dismisses the window on a later turn of the event loop.
 */
#include "editor/views/clip_editor_window.h"

#include "brandkit/brand_kit_library.h"
#include "brandkit/brand_kit_store.h"
#include "core/notification_center.h"
#include "editor/views/brand/brand_panel.h"
#include "editor/views/captions_panel.h"
#include "editor/views/colour_tab.h"
#include "editor/views/editor_icons.h"
#include "editor/views/editor_section.h"
#include "editor/views/preview_stage.h"
#include "editor/views/reframe_tab.h"
#include "editor/views/titles/title_panel.h"
#include "editor/views/trim_tab.h"
#include "treatments/clip_audio_view_model.h"
#include "treatments/views/audio_panel_view.h"
#include "ui/app_error_handler.h"
#include "ui/design_tokens.h"
#include "ui/motion.h"
#include "ui/theme_binding.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace vantorel::editor {

namespace DS = ui::DS;

// One mutable instance for the whole process, created on the first call. The editor reads
// makeWordTrimColumn once, in its constructor, so a factory set later has no effect on an open
// window; makePanel is read each time a tab's panel is first needed.
ClipEditorExtensions& ClipEditorExtensions::shared() {
    static ClipEditorExtensions extensions;
    return extensions;
}

namespace {

// The motions of the window's own parts.
constexpr const char* kPanelFade = "panelFade";
constexpr const char* kScrollToTop = "scrollToTop";
constexpr const char* kSaveLineFade = "saveLineFade";
constexpr const char* kTabHighlight = "tabHighlight";

// The word-trim column: full width where there is room, narrower on a small
// screen, where the words wrap onto more lines.
constexpr int kWordTrimMinimum = 200;
constexpr int kWordTrimMaximum = 268;
// How far the words come from the leading edge.
constexpr double kWordTrimShift = 24;

// A tab's panel comes in within the tab switch: 0.15 s, easing out.
ui::MotionCurve tabSwitchCurve() {
    return ui::MotionCurve::easeOutFor(0.15);
}

// Fades `label` between transparent and opaque along the default curve.
void fadeLabel(QLabel* label, double from, double to, std::function<void()> done = {}) {
    // When the label cannot take an opacity there is nothing to animate, so `done` runs at once.
    // Without that, the caller's clean-up, such as hiding the leaving text, would never happen.
    if (!ui::setMotionOpacity(label, from)) {
        if (done) done();
        return;
    }
    ui::animateValue(
        label, kSaveLineFade, from, to, ui::defaultCurve(),
        [label](const QVariant& v) { ui::setMotionOpacity(label, v.toDouble()); }, std::move(done));
}

// Reads the opacity the label has at this moment, which during a fade lies between 0 and 1.
// syncSaveState uses it to let a half-shown text leave from where it is.
double labelOpacity(QLabel* label) {
    return ui::motionPose(label).opacity;
}

QFrame* separatorLine(QWidget* parent, bool vertical) {
    auto* line = new QFrame(parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    // The colour is looked up inside the callback instead of being captured, so each run of it
    // uses the colour then in force.
    ui::bindStyleSheet(line, [] {
        return QStringLiteral("background: %1; border: none;").arg(DS::separator().name());
    });
    return line;
}

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(DS::fontCaption());
    ui::bindStyleSheet(label,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    return label;
}

}  // namespace

// The order of the steps matters. The model has to exist before the header, which reads the title
// and score from it, and the rail, the panel title, the preview and the scroll area have to exist
// before selectTab, which touches all of them.
ClipEditorWindow::ClipEditorWindow(const core::Clip& clip, const core::Project& project,
                                   ClipEditorServices services, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.clipEditor"));
    setAccessibleName(QStringLiteral("Clip editor"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground);
    ui::bindStyleSheet(this, [] {
        return QStringLiteral("#vantorel\\.clipEditor { background: %1; }")
            .arg(DS::windowBackground().name());
    });
    // The media player is borrowed from the backend, and has to be fetched here because `services`
    // is moved into the model further down. With no player, or with another kind of backend, the
    // cast gives null and the preview is built with a null media player.
    QMediaPlayer* mediaPlayer = nullptr;
    if (auto* qt = dynamic_cast<QtPlayerBackend*>(services.player.get()))
        mediaPlayer = qt->mediaPlayer();
    // Only callbacks the host left empty get a default, so a host that supplies its own banner or
    // model check keeps it.
    if (!services.showBanner)
        services.showBanner = [](const QString& message) {
            ui::AppErrorHandler::shared().showBanner(message);
        };
    if (!services.checkLanguageModel)
        services.checkLanguageModel = [] {
            ui::AppErrorHandler::shared().checkFoundationModelsAvailability();
        };
    // From here on `services` is moved from; anything needed out of it must be taken above this
    // line.
    model_ = std::make_unique<ClipEditorViewModel>(clip, project, std::move(services));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildHeader());
    saveFailure_ = new QLabel(this);
    saveFailure_->setObjectName(QStringLiteral("saveFailure"));
    // A failure text may contain characters that look like markup, such as a path or a name with
    // angle brackets. Plain text shows them literally.
    saveFailure_->setTextFormat(Qt::PlainText);
    saveFailure_->setWordWrap(true);
    saveFailure_->setContentsMargins(16, 6, 16, 6);
    saveFailure_->hide();
    root->addWidget(saveFailure_);
    root->addWidget(separatorLine(this, false));
    root->addWidget(buildTabRail());
    root->addWidget(separatorLine(this, false));

    auto* working = new QHBoxLayout;
    working->setSpacing(0);
    // The column is optional twice over: no factory may be set, or the factory may return null. In
    // both cases wordTrimColumn_ stays null and no divider is made, so code that touches the
    // divider has to check the column first.
    if (const auto& make = ClipEditorExtensions::shared().makeWordTrimColumn)
        wordTrimColumn_ = make(*model_, this);
    if (wordTrimColumn_) {
        wordTrimColumn_->setMinimumWidth(kWordTrimMinimum);
        wordTrimColumn_->setMaximumWidth(kWordTrimMaximum);
        working->addWidget(wordTrimColumn_);
        wordTrimDivider_ = separatorLine(this, true);
        working->addWidget(wordTrimDivider_);
    }
    preview_ = new PreviewStage(*model_, mediaPlayer, this);
    // Small enough that the trim tab's three columns fit a 1024-pixel screen.
    preview_->setMinimumWidth(360);
    // The stretch of 1 gives the preview whatever width the others leave. At their narrowest the
    // row needs 200 for the words, 1 for the divider, 360 for the preview, 1 for the second
    // divider and 320 for the panel, 882 in all, plus the scroll bar's extent.
    working->addWidget(preview_, 1);
    working->addWidget(separatorLine(this, true));

    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("sidePanel"));
    // The panel's content keeps its 320 points; the scroll bar, which takes
    // room here instead of floating over the content, comes on top.
    side->setFixedWidth(320 + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    panelTitle_ = new QLabel(side);
    panelTitle_->setObjectName(QStringLiteral("panelTitle"));
    QFont titleFont = DS::fontBody();
    titleFont.setWeight(QFont::DemiBold);
    panelTitle_->setFont(titleFont);
    panelTitle_->setContentsMargins(16, 16, 16, 10);
    sideLayout->addWidget(panelTitle_);
    panelScroll_ = new QScrollArea(side);
    panelScroll_->setObjectName(QStringLiteral("panelScroll"));
    // The content widget follows the width of the viewport. With the horizontal bar off, a panel
    // has to fit that width; only its height can scroll.
    panelScroll_->setWidgetResizable(true);
    panelScroll_->setFrameShape(QFrame::NoFrame);
    panelScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(panelScroll_);
    content->setObjectName(QStringLiteral("editorPanelTop"));
    panelLayout_ = new QVBoxLayout(content);
    panelLayout_->setContentsMargins(0, 0, 0, 0);
    panelLayout_->setSpacing(0);
    panelScroll_->setWidget(content);
    sideLayout->addWidget(panelScroll_, 1);
    working->addWidget(side);
    root->addLayout(working, 1);

    // Space plays or pauses wherever the focus is, except in a text field,
    // which keeps it for typing (a field takes the key before any shortcut).
    auto* playPause = new QShortcut(QKeySequence(Qt::Key_Space), this);
    // The key counts only while the focus is on the editor or one of its children. An editor
    // embedded in a larger window therefore does not take Space from the rest of it.
    playPause->setContext(Qt::WidgetWithChildrenShortcut);
    connect(playPause, &QShortcut::activated, this, [this] {
        if (model_->playback().isPlaying())
            model_->playback().pause();
        else
            model_->playback().play();
    });
    auto* renameKey = new QShortcut(QKeySequence(Qt::Key_F2), this);
    renameKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(renameKey, &QShortcut::activated, this, [this] {
        titleField_->setFocus(Qt::ShortcutFocusReason);
        titleField_->selectAll();
    });
    auto* exportKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    exportKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(exportKey, &QShortcut::activated, this, [this] {
        // The shortcut does not go through the button, so it has to check for itself that export
        // is allowed; while Auto-Reframe runs the button is disabled and the key does nothing.
        if (export_->isEnabled()) openExport();
    });

    connect(model_.get(), &ClipEditorViewModel::saveStateChanged, this,
            &ClipEditorWindow::syncSaveState);
    // A clip deleted meanwhile (alone or with its project) has nothing left to
    // save into: the editor closes without asking.
    connect(model_.get(), &ClipEditorViewModel::clipDeleted, this, [this] {
        // The member is cleared before the dialog closes, so whatever the closing sets off no
        // longer finds a question pending. closeEditor is called directly because requestClose
        // would ask about the edits again.
        if (QMessageBox* dialog = unsavedDialog_) {
            unsavedDialog_ = nullptr;
            dialog->close();
        }
        closeEditor();
    });
    connect(model_.get(), &ClipEditorViewModel::analysisChanged, this, [this] {
        const bool reframing = model_->framing().isReframing();
        export_->setEnabled(!reframing);
        export_->setToolTip(reframing ? QStringLiteral("Wait for Auto-Reframe to finish")
                                      : QStringLiteral("Export this clip"));
    });
    // Typing in the field calls setTitle, which can come back here as titleChanged. The comparison
    // then finds equal texts and leaves the field alone; setting the text again would move the
    // cursor to the end in the middle of typing.
    connect(model_.get(), &ClipEditorViewModel::titleChanged, this, [this] {
        if (titleField_->text() != model_->title()) titleField_->setText(model_->title());
    });
    core::NotificationCenter::shared().observe(
        core::Notice::brandKitDidChange, this,
        [this](const QVariantMap&, const QVariant&) { refreshBrandKit(); });
    // The connections above report only later changes, so the present state is fetched once by
    // hand. The window is not visible yet, which makes selectTab and syncSaveState apply their
    // results without motion.
    refreshBrandKit();
    syncSaveState();
    selectTab(EditorTab::captions);
    panelScrollToken_ = 0;
}

ClipEditorWindow::~ClipEditorWindow() {
    // A host that removed the editor without the close flow: stop playback
    // and timers once; a pending save is written.
    if (!isClosing_ && model_) model_->close();
}

// Called once from the constructor, after the model is made. It fills done_, titleField_,
// saveState_, saveLeaving_, score_ and export_, which the rest of the class uses without null
// checks.
QWidget* ClipEditorWindow::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("editorHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    ui::bindStyleSheet(header, [] {
        return QStringLiteral("#editorHeader { background: %1; }")
            .arg(DS::controlBackground().name());
    });
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);

    done_ = new QPushButton(QStringLiteral("Done"), header);
    icons::bindSymbol(done_, QStringLiteral("chevron.left"), DS::textPrimary);
    done_->setObjectName(QStringLiteral("done"));
    // Tab reaches Done, Export and the tabs; a click leaves the focus where
    // it was, so the playback keys keep working after it.
    done_->setFocusPolicy(Qt::TabFocus);
    connect(done_, &QPushButton::clicked, this, &ClipEditorWindow::requestClose);
    row->addWidget(done_);
    row->addStretch(1);

    auto* titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(2);
    titleField_ = new QLineEdit(model_->title(), header);
    titleField_->setObjectName(QStringLiteral("clipTitle"));
    titleField_->setPlaceholderText(QStringLiteral("Clip title"));
    titleField_->setAlignment(Qt::AlignCenter);
    QFont titleFont = DS::fontBody();
    titleFont.setWeight(QFont::DemiBold);
    titleField_->setFont(titleFont);
    titleField_->setMaximumWidth(340);
    // Tab passes the title by: a Tab stop there would select it whole and the
    // next Space, meant to play, would replace the title with a blank. A click
    // or F2 edits it.
    titleField_->setFocusPolicy(Qt::ClickFocus);
    titleField_->setToolTip(QStringLiteral("Clip title (F2)"));
    titleField_->setMinimumWidth(280);
    // textEdited fires for the user's typing but not for setText, so a title that comes from the
    // model is not sent back to it as an edit.
    connect(titleField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_->setTitle(text); });
    titleColumn->addWidget(titleField_, 0, Qt::AlignHCenter);
    // The save line: the text in effect, and over it the one it replaced
    // while that fades out.
    auto* saveLine = new QWidget(header);
    // The fixed height keeps the line's room while its text is empty, so the header does not jump
    // when "Unsaved changes" appears or goes.
    saveLine->setFixedHeight(16);
    saveLine->setMaximumWidth(340);
    auto* saveStack = new QStackedLayout(saveLine);
    // StackAll shows both labels in the same place at once, which the cross-fade needs; the
    // default mode would show only the current one.
    saveStack->setStackingMode(QStackedLayout::StackAll);
    saveState_ = new QLabel(saveLine);
    saveState_->setObjectName(QStringLiteral("saveState"));
    saveLeaving_ = new QLabel(saveLine);
    saveLeaving_->setObjectName(QStringLiteral("saveStateLeaving"));
    for (QLabel* label : {saveState_, saveLeaving_}) {
        label->setFixedHeight(16);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(DS::fontMono());
        saveStack->addWidget(label);
    }
    saveLeaving_->hide();
    titleColumn->addWidget(saveLine, 0, Qt::AlignHCenter);
    row->addLayout(titleColumn);
    row->addStretch(1);

    score_ = new QLabel(QStringLiteral("Score %1").arg(model_->clip().viralityScore), header);
    score_->setObjectName(QStringLiteral("score"));
    score_->setFont(DS::fontCaption());
    score_->setToolTip(
        QStringLiteral("On-device highlight score (1–100). Not a prediction of views or CTR."));
    ui::bindStyleSheet(score_,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    row->addWidget(score_);

    export_ = new QPushButton(icons::icon(QStringLiteral("square.and.arrow.up"), Qt::white),
                              QStringLiteral("Export"), header);
    export_->setObjectName(QStringLiteral("export"));
    export_->setMinimumSize(72, 22);
    export_->setFocusPolicy(Qt::TabFocus);
    export_->setToolTip(QStringLiteral("Export this clip"));
    ui::bindStyleSheet(export_, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                   " padding: 4px 12px; font-weight: 600; }")
            .arg(DS::accent().name());
    });
    connect(export_, &QPushButton::clicked, this, &ClipEditorWindow::openExport);
    row->addWidget(export_);
    return header;
}

QWidget* ClipEditorWindow::buildTabRail() {
    auto* holder = new QWidget(this);
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(16, 8, 16, 8);
    auto* rail = new QFrame(holder);
    rail->setObjectName(QStringLiteral("editorTabs"));
    rail->setAccessibleName(QStringLiteral("Editor tabs"));
    ui::bindStyleSheet(rail, [] {
        // Both colours are partly transparent, so they go into the style sheet in the form with
        // alpha. The plain name() used for opaque colours elsewhere would drop it.
        QColor fill = DS::controlBackground();
        fill.setAlphaF(0.65);
        QColor edge = DS::separator();
        edge.setAlphaF(0.55);
        return QStringLiteral(
                   "#editorTabs { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(fill.name(QColor::HexArgb), edge.name(QColor::HexArgb));
    });
    auto* row = new QHBoxLayout(rail);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    // Makes one button for each tab in kAllEditorTabs, each with the same stretch so they share
    // the rail's width evenly. The `tab` value is copied into the click handler, since the loop
    // variable is gone by the time a click arrives.
    for (EditorTab tab : kAllEditorTabs) {
        auto* button = new QToolButton(rail);
        button->setObjectName(QStringLiteral("tab ") + editorTabTitle(tab));
        button->setText(editorTabTitle(tab));
        button->setToolTip(editorTabTitle(tab));
        button->setAccessibleName(editorTabTitle(tab));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(16, 16));
        connect(button, &QToolButton::clicked, this, [this, tab] { selectTab(tab); });
        tabButtons_[tab] = button;
        row->addWidget(button, 1);
    }
    outer->addWidget(rail);
    return holder;
}

// Brings every button in line with activeTab_, so that member has to be set before the call. It
// can be repeated freely: a button already at its target and not moving is not animated again.
void ClipEditorWindow::syncTabRail() {
    // The highlight moves to the chosen tab within the switch's ease-out;
    // `selection` runs from 0 (a plain tab) to 1 (the chosen one).
    const bool animated = isVisible();
    for (auto& [tab, button] : tabButtons_) {
        const bool selected = tab == activeTab_;
        // A click flips a checkable button before `clicked` is sent, so clicking the current tab
        // unchecks it. Setting the state from activeTab_ on every call checks it again.
        button->setChecked(selected);
        QFont font = button->font();
        font.setPixelSize(11);
        font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
        button->setFont(font);
        // The painter outlives this pass of the loop when it is animated, so it works on its own
        // copies of the tab and the button pointer.
        const EditorTab shown = tab;
        QAbstractButton* target = button;
        const auto paint = [target, shown](const QVariant& value) {
            const double t = std::clamp(value.toDouble(), 0.0, 1.0);
            // The value painted last is kept on the button itself. It tells the next call where to
            // start from, and a button without it has not been painted yet.
            target->setProperty("selection", t);
            const QColor plain = DS::textSecondary();
            const QColor chosen = DS::accent();
            const QColor colour =
                QColor::fromRgbF(plain.redF() + (chosen.redF() - plain.redF()) * t,
                                 plain.greenF() + (chosen.greenF() - plain.greenF()) * t,
                                 plain.blueF() + (chosen.blueF() - plain.blueF()) * t);
            // The fill is the accent colour at up to 12 % opacity. Halfway through the switch t is
            // 0.5, so the alpha is 0.06 and the text colour lies midway between plain and chosen.
            QColor fill = chosen;
            fill.setAlphaF(0.12 * t);
            target->setIcon(icons::icon(editorTabSymbol(shown), colour, 16));
            target->setStyleSheet(
                QStringLiteral("QToolButton { color: %1; background: %2; border: none;"
                               " border-radius: 8px; padding: 8px 0; }")
                    .arg(colour.name(), fill.name(QColor::HexArgb)));
        };
        const double to = selected ? 1.0 : 0.0;
        const QVariant now = button->property("selection");
        // Off screen, or on a button's first painting, the result is applied directly. A motion
        // still under way is stopped first, so that it cannot paint over the final state.
        if (!animated || !now.isValid()) {
            ui::stopMotion(button, kTabHighlight);
            // A click on a second tab while the highlight is still moving turns it round from the
            // value it has. A button at 0.4 on its way to 1 goes from 0.4 back to 0 instead of
            // jumping.
            paint(to);
        } else if (now.toDouble() != to || ui::isMoving(button, kTabHighlight)) {
            // From where it is, also when it was on its way elsewhere.
            ui::animateValue(button, kTabHighlight, now.toDouble(), to, tabSwitchCurve(), paint);
        }
    }
}

// Safe to call before the window is shown and for the tab already chosen; the second case only
// returns the panel to its top. The comparisons with the old tab have to be made before activeTab_
// is overwritten.
void ClipEditorWindow::selectTab(EditorTab tab) {
    const bool trimChanged = (tab == EditorTab::trim) != (activeTab_ == EditorTab::trim);
    const bool sameTab = tab == activeTab_;
    // The window as it opens takes its first tab without moving.
    const bool onScreen = isVisible();
    activeTab_ = tab;
    ++panelScrollToken_;
    syncTabRail();
    panelTitle_->setText(editorTabTitle(tab));
    preview_->setTrimFace(tab == EditorTab::trim);
    // The captions panel is not built while the window is off screen, which covers the
    // constructor's own call; showEvent builds it when the window appears. With `shown` null, the
    // loop below hides every panel there is.
    QWidget* shown = onScreen || tab != EditorTab::captions ? ensurePanel(tab) : nullptr;
    for (auto& [key, widget] : panels_) {
        if (widget == shown) continue;
        // A panel left in the middle of its fade is stopped and put back to its resting pose
        // before it is hidden, so it is not still half transparent on the next visit.
        ui::stopMotion(widget, kPanelFade);
        ui::setMotionPose(widget, {});
        widget->hide();
    }
    if (shown) {
        // The panel fades in through an effect that comes off when it is in.
        // A panel shown for the first time is laid out before its fade
        // starts, so the fade is not spent on that.
        const bool fades =
            onScreen && !sameTab && shown->isHidden() && ui::setMotionOpacity(shown, 0);
        // The opacity was set to 0 just above, as the last part of the condition, so it is touched
        // only if the panel is really going to fade. Doing it before show() keeps the panel from
        // flashing up at full strength.
        shown->show();
        if (fades) {
            if (QLayout* layout = shown->layout()) layout->activate();
            ui::animateValue(
                shown, kPanelFade, 0.0, 1.0, tabSwitchCurve(),
                [shown](const QVariant& v) { ui::setMotionOpacity(shown, v.toDouble()); });
        }
    }
    // Off screen the column is always put in its proper state, even if the trim comparison saw no
    // change. In the constructor the column has just been built and has to be hidden for the
    // captions tab.
    if (wordTrimColumn_ && (trimChanged || !onScreen))
        showWordTrimColumn(tab == EditorTab::trim, onScreen);
    // Every choice, also of the tab already shown, starts the panel at its
    // top: easing out there once the window is on screen.
    QScrollBar* bar = panelScroll_->verticalScrollBar();
    // A panel scrolled down to 300 glides back to 0. Where there is nothing to travel, or the
    // window is not on screen, any scroll motion is stopped and the bar set straight to its
    // minimum.
    if (onScreen && bar->value() != bar->minimum()) {
        ui::animateValue(bar, kScrollToTop, bar->value(), bar->minimum(),
                         ui::MotionCurve::easeOutFor(0.2),
                         [bar](const QVariant& v) { bar->setValue(v.toInt()); });
    } else {
        ui::stopMotion(bar, kScrollToTop);
        bar->setValue(bar->minimum());
    }
}

// Shows or hides the word-trim column, either at once or by a spring that drives its width,
// opacity and offset together through one progress value, 0 for gone and 1 for fully in. Call it
// only when wordTrimColumn_ is set.
void ClipEditorWindow::showWordTrimColumn(bool show, bool animated) {
    QWidget* column = wordTrimColumn_;
    const auto place = [this, column](double progress) {
        wordTrimProgress_ = progress;
        // The working row's share for the column follows the spring; the
        // words move in from the leading edge as they fade in.
        const int room = std::max(0, qRound(kWordTrimMaximum * progress));
        // The minimum has to shrink with the room, or it would hold the column open at 200. At 0.5
        // both limits are 134; at 0.9 the room is 241 and the usual minimum of 200 applies again.
        column->setMinimumWidth(std::min(kWordTrimMinimum, room));
        column->setMaximumWidth(room);
        const double seen = std::clamp(progress, 0.0, 1.0);
        ui::setMotionPose(column, {seen, QPointF(-kWordTrimShift * (1 - seen), 0), 1});
    };
    const double target = show ? 1.0 : 0.0;
    if (!animated || !ui::canTakePose(column)) {
        // The running spring is stopped first, since its next step would overwrite what is set
        // here. The usual width limits are then restored even for a hidden column, because
        // place(0) has just set both to 0.
        ui::stopMotion(this, kWordTrimMotion);
        place(target);
        column->setMinimumWidth(kWordTrimMinimum);
        column->setMaximumWidth(kWordTrimMaximum);
        column->setVisible(show);
        wordTrimDivider_->setVisible(show);
        ui::setMotionPose(column, {});
        return;
    }
    // A hidden column starts from nothing, whatever progress was stored last. A visible one
    // continues from its present progress, so changing tabs halfway turns the motion round without
    // a jump.
    const double from = column->isHidden() ? 0.0 : wordTrimProgress_;
    // The starting pose is applied before the column is shown, so no frame appears with it at full
    // width.
    place(from);
    column->show();
    wordTrimDivider_->show();
    QPointer<QWidget> guard(column);
    ui::animateValue(
        this, kWordTrimMotion, from, target, ui::MotionCurve::spring(0.34, 0.86),
        [place](const QVariant& v) { place(v.toDouble()); },
        [this, guard, show] {
            if (!guard) return;
            // After coming in, the column gets its normal range back and can narrow on a small
            // screen. After going out, it and its divider are hidden only now, so both stay
            // visible for the whole motion.
            guard->setMinimumWidth(show ? kWordTrimMinimum : 0);
            guard->setMaximumWidth(show ? kWordTrimMaximum : 0);
            if (show) return;
            guard->hide();
            ui::setMotionPose(guard, {});
            wordTrimDivider_->hide();
        });
}

// Returns the tab's panel, building it the first time. An extension is asked first and may return
// null for tabs it does not handle, which then get the editor's own panel. A panel stays in
// panels_ afterwards, so the widget and its state survive a change of tab.
QWidget* ClipEditorWindow::ensurePanel(EditorTab tab) {
    if (auto it = panels_.find(tab); it != panels_.end()) return it->second;
    QWidget* panel = nullptr;
    if (const auto& make = ClipEditorExtensions::shared().makePanel)
        panel = make(tab, *model_, this);
    if (!panel) panel = makeOwnPanel(tab);
    // Changing the parent leaves the panel hidden. selectTab relies on that to recognise a panel
    // that is coming in, and it or showEvent makes the panel visible.
    panel->setParent(panelScroll_->widget());
    // The panel scrolls instead of squeezing its rows.
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    panelLayout_->addWidget(panel);
    panels_[tab] = panel;
    return panel;
}

// Creates the built-in panel for a tab, with the window as its first parent; ensurePanel then
// moves it into the scroll area. Call it through ensurePanel, or a second panel for the same tab
// would be made.
QWidget* ClipEditorWindow::makeOwnPanel(EditorTab tab) {
    switch (tab) {
        case EditorTab::trim:
            return new TrimTab(*model_, this);
        case EditorTab::adjust:
            return new ColourTab(*model_, this);
        case EditorTab::reframe: {
            auto* reframe = new ReframeTab(*model_, this);
            // The speaker the crop tools edit is chosen on the tab or on the preview.
            connect(reframe, &ReframeTab::speakerSelectionChanged, preview_,
                    &PreviewStage::showSpeakerSelection);
            // The two connections run in opposite directions, so a choice made on either side
            // reaches the other. preview_ exists by now, since the constructor makes it before any
            // panel.
            connect(preview_, &PreviewStage::speakerSelectionChanged, reframe,
                    &ReframeTab::showSpeakerSelection);
            return reframe;
        }
        case EditorTab::audio:
            return new treatments::AudioPanelView(model_->audioModel(), this);
        case EditorTab::title:
            return new TitlePanel(*model_, this);
        case EditorTab::brand:
            return new BrandPanel(*model_, this);
        case EditorTab::captions:
            return new CaptionsPanel(*model_, this);
        default:
            break;
    }
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panel ") + editorTabTitle(tab));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 8, 16, 20);
    layout->setSpacing(12);
    if (tab == EditorTab::captions) {
        layout->addWidget(sectionHeader(QStringLiteral("text.bubble"), QStringLiteral("Captions")));
        auto* toggle = new QCheckBox(QStringLiteral("Burn captions into the clip"), panel);
        toggle->setObjectName(QStringLiteral("captionsEnabled"));
        toggle->setChecked(model_->isCaptionsEnabled());
        connect(toggle, &QCheckBox::toggled, &model_->captionLook(),
                &EditorCaptionsModel::setCaptionsEnabled);
        layout->addWidget(toggle);
        auto* lines = note(QString(), panel);
        lines->setObjectName(QStringLiteral("captionLines"));
        lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto fill = [this, lines] {
            QStringList texts;
            for (const auto& line : model_->captions()) texts << line.text;
            lines->setText(texts.isEmpty() ? QStringLiteral("This clip has no caption lines.")
                                           : texts.join(QStringLiteral("\n\n")));
        };
        connect(model_.get(), &ClipEditorViewModel::captionsChanged, lines, fill);
        fill();
        layout->addWidget(lines);
    } else if (tab == EditorTab::title) {
        layout->addWidget(sectionHeader(QStringLiteral("textformat.size"), QStringLiteral("Hook")));
        auto* hook = new QLineEdit(model_->hookText(), panel);
        hook->setObjectName(QStringLiteral("hookText"));
        hook->setPlaceholderText(QStringLiteral("Hook line shown at the start"));
        connect(hook, &QLineEdit::textEdited, model_.get(), &ClipEditorViewModel::setHookText);
        layout->addWidget(hook);
        layout->addWidget(
            note(QStringLiteral("The clip's title is edited in the header above."), panel));
    } else {
        layout->addWidget(
            note(QStringLiteral("%1 settings for this clip are not available in this version.")
                     .arg(editorTabTitle(tab)),
                 panel));
    }
    layout->addStretch(1);
    return panel;
}

// Only looks the panel up and never builds it: null means the tab has not been needed so far. The
// typed accessors below also give null when an extension supplied a widget of another type.
QWidget* ClipEditorWindow::panel(EditorTab tab) const {
    const auto it = panels_.find(tab);
    return it == panels_.end() ? nullptr : it->second;
}
TrimTab* ClipEditorWindow::trimTab() const {
    return qobject_cast<TrimTab*>(panel(EditorTab::trim));
}
ColourTab* ClipEditorWindow::colourTab() const {
    return qobject_cast<ColourTab*>(panel(EditorTab::adjust));
}
ReframeTab* ClipEditorWindow::reframeTab() const {
    return qobject_cast<ReframeTab*>(panel(EditorTab::reframe));
}
QAbstractButton* ClipEditorWindow::tabButton(EditorTab tab) const {
    // at() throws for a tab that has no button, so this is meant for the tabs in kAllEditorTabs.
    return tabButtons_.at(tab);
}

// Runs for each showing. Spontaneous events, such as the window being restored by the system, skip
// the focus and size steps, so the user's own focus and window size are kept.
void ClipEditorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The editor opens with the focus on itself, not in the title field,
    // so the playback keys work at once and Space does not type a blank.
    if (!event->spontaneous() && (!focusWidget() || focusWidget() == titleField_))
        setFocus(Qt::OtherFocusReason);
    // A window the host did not size opens as large as is comfortable, within
    // the screen (it can be made as small as a 1024×640 screen allows).
    if (!event->spontaneous() && isWindow() && !testAttribute(Qt::WA_Resized)) {
        if (const QScreen* display = screen()) {
            const QSize room = display->availableGeometry().size() - QSize(16, 48);
            // The comfortable size is cut to the screen first and raised to the layout's minimum
            // last, so the minimum wins on a tiny screen. With 1366 × 768 available the room is
            // 1350 × 720 and the window opens at 1280 × 720, provided the minimum is no larger.
            resize(QSize(1280, 800).boundedTo(room).expandedTo(minimumSizeHint()));
        }
    }
    // Builds the panel the constructor put off. It is made visible directly, without a fade,
    // because it arrives together with the window.
    if (!panel(activeTab_)) {
        QWidget* shown = ensurePanel(activeTab_);
        for (auto& [key, widget] : panels_) widget->setVisible(widget == shown);
    }
}

// Applies the model's save state to the header line and the failure strip. The confirmation takes
// precedence over unsaved changes, and with neither the line is empty.
void ClipEditorWindow::syncSaveState() {
    QString text;
    QColor colour;
    if (model_->showSavedConfirmation()) {
        text = QStringLiteral("Saved");
        colour = DS::success();
    } else if (model_->hasUnsavedChanges()) {
        text = QStringLiteral("Unsaved changes");
        colour = DS::textSecondary();
    }
    // Signals that leave the wording the same stop here, so a fade under way is not started
    // afresh. The failure strip below is brought up to date on every call.
    if (text != saveState_->text()) {
        // The text that goes fades out where it stood; the new one fades in.
        const double shown = labelOpacity(saveState_);
        // Nothing leaves if the old text was empty or fully transparent. A text that had reached
        // only 0.4 on its way in fades out from 0.4, so it does not brighten first.
        if (isVisible() && !saveState_->text().isEmpty() && shown > 0) {
            saveLeaving_->setText(saveState_->text());
            saveLeaving_->setStyleSheet(saveState_->styleSheet());
            saveLeaving_->show();
            // The fade's end may come after the label is gone, so the callback holds a guarded
            // pointer and checks it.
            QPointer<QLabel> leaving(saveLeaving_);
            fadeLabel(saveLeaving_, shown, 0.0, [leaving] {
                if (leaving) leaving->hide();
            });
        }
        saveState_->setText(text);
        if (!text.isEmpty())
            saveState_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        if (isVisible() && !text.isEmpty())
            fadeLabel(saveState_, 0.0, 1.0);
        else {
            // An empty text, or a window off screen, gets no fade. An earlier one is stopped and
            // the label returned to its resting pose, so the next text does not inherit a partial
            // opacity.
            ui::stopMotion(saveState_, kSaveLineFade);
            ui::setMotionPose(saveState_, {});
        }
    }
    const auto& failure = model_->saveFailure();
    saveFailure_->setVisible(failure.has_value());
    if (failure) {
        saveFailure_->setText(*failure);
        QColor fill = DS::danger();
        fill.setAlphaF(0.12F);
        saveFailure_->setStyleSheet(QStringLiteral("color: %1; background: %2;")
                                        .arg(DS::danger().name(), fill.name(QColor::HexArgb)));
    }
}

// Hands the active brand kit to the preview and, once it exists, to the captions panel. It runs
// from the constructor and on every change notice; an error while reading is logged and does not
// keep the editor from opening.
void ClipEditorWindow::refreshBrandKit() {
    try {
        const brandkit::BrandKit kit = brandkit::BrandKitStore::shared().load().activeKit();
        preview_->setBrandKit(kit);
        // The captions' Family menu offers the kit's own fonts.
        QWidget* captions = panel(EditorTab::captions);
        auto* captionsPanel = qobject_cast<CaptionsPanel*>(captions);
        // An extension may have wrapped the captions panel in a widget of its own, so if the tab's
        // widget is not the panel itself, its descendants are searched.
        if (!captionsPanel && captions) captionsPanel = captions->findChild<CaptionsPanel*>();
        if (captionsPanel) captionsPanel->setBrandKit(kit);
    } catch (const std::exception& error) {
        qWarning().noquote() << "[ClipEditor] The brand kit could not be read:" << error.what();
    }
}

// Playback pauses at once, even if the host has set no export handler. The handler itself runs on
// a later turn of the event loop, after the click or key has been dealt with.
void ClipEditorWindow::openExport() {
    model_->playback().pause();
    if (!onExport) return;
    QTimer::singleShot(0, this, [this] {
        // Both conditions are tested again because the editor may have begun to close, or the
        // handler been removed, since the timer was set. With `this` as its context, the timer is
        // dropped if the window is destroyed.
        if (onExport && !isClosing_) onExport(*this);
    });
}

// Entry point for the Done button, Escape and the window's close button. A repeated request while
// the question is open, or once closing has begun, does nothing.
void ClipEditorWindow::requestClose() {
    if (isClosing_ || unsavedDialog_) return;
    // A voice-over take still being written is one of the edits asked about.
    model_->voiceOver().finishVoiceOverTake();
    if (!model_->hasUnsavedChanges()) {
        closeEditor();
        return;
    }
    auto* dialog = new QMessageBox(QMessageBox::Question, QStringLiteral("Unsaved changes"),
                                   QStringLiteral("You have unsaved changes. Save before closing?"),
                                   QMessageBox::NoButton, this);
    dialog->setObjectName(QStringLiteral("unsavedChangesDialog"));
    QPushButton* save = dialog->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* discard =
        dialog->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("save"));
    discard->setObjectName(QStringLiteral("discard"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Enter saves and Escape cancels, so neither key can discard the edits by accident.
    dialog->setDefaultButton(save);
    dialog->setEscapeButton(cancel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    unsavedDialog_ = dialog;
    // The edits the dialog asks about stay unsaved until the user answers,
    // however long that takes.
    model_->holdAutoSave();
    connect(dialog, &QMessageBox::buttonClicked, this,
            [this, save, discard](QAbstractButton* button) {
                // Cleared before the answer is handled, so that after Cancel or a failed save a
                // new request to close can ask again.
                unsavedDialog_ = nullptr;
                if (button == save) {
                    // Only a save that reached the store closes the editor; a failed
                    // one has been reported and the edits stay open for another try.
                    if (model_->saveNow()) {
                        closeEditor();
                        return;
                    }
                } else if (button == discard) {
                    // The edits are undone before the editor closes, so that closing the model
                    // finds no discarded change left to write.
                    model_->revertChanges();
                    closeEditor();
                    return;
                }
                // Reached after Cancel and after a save that failed. The editor stays open in both
                // cases, so the hold on auto-save has to be lifted; the paths that close return
                // earlier.
                model_->releaseAutoSave();
            });
    // Covers a dialog destroyed without a button click; a leftover pointer would make requestClose
    // ignore every later request. The comparison matters because deletion is deferred: an old
    // dialog may go after a new one has opened, and must not clear the new one's pointer.
    connect(dialog, &QObject::destroyed, this, [this, dialog] {
        if (unsavedDialog_ == dialog) unsavedDialog_ = nullptr;
    });
    // open() returns at once instead of waiting in an event loop of its own, so the answer arrives
    // through buttonClicked and the clip can still be deleted while the question is up.
    dialog->open();
}

// Closes without asking, so callers must have settled unsaved edits. The flag is set before the
// model closes: a clipDeleted signal arriving meanwhile returns at the top, and the destructor
// does not close the model a second time.
void ClipEditorWindow::closeEditor() {
    if (isClosing_) return;
    isClosing_ = true;
    model_->close();
    // Dismissal waits for the event loop because onDismiss may delete this window, which must not
    // happen while a signal or event handler of it is still running. Without a host handler,
    // close() comes back through closeEvent, which now accepts it.
    QTimer::singleShot(0, this, [this] {
        if (dismissed_) return;
        dismissed_ = true;
        if (onDismiss)
            onDismiss();
        else
            close();
    });
}

// The first attempt to close is refused and turned into a request, which may ask the user. Only
// the close made after closeEditor has set the flag goes through.
void ClipEditorWindow::closeEvent(QCloseEvent* event) {
    if (isClosing_) {
        event->accept();
        return;
    }
    event->ignore();
    requestClose();
}

void ClipEditorWindow::keyPressEvent(QKeyEvent* event) {
    // Only Control, Shift and Alt are compared. Other modifier bits, such as the one for the
    // numeric keypad, are masked out so that they do not spoil the match.
    const auto mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    ClipEditorViewModel& m = *model_;
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        const bool shift = mods & Qt::ShiftModifier;
        // Undo and redo work only on the Trim tab, with Shift choosing redo. The key counts as
        // handled there even when the stack has nothing to offer; on other tabs it goes to the
        // base class.
        if (event->key() == Qt::Key_Z && activeTab_ == EditorTab::trim) {
            QUndoStack* stack = m.undoStack();
            if (shift && stack->canRedo()) stack->redo();
            if (!shift && stack->canUndo()) stack->undo();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    // Shift or Alt combinations are not playback keys, so Shift+Space does not start the clip from
    // here.
    if (mods != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    EditorPlaybackModel& playback = m.playback();
    switch (event->key()) {
        case Qt::Key_Escape:
            requestClose();
            return;
        case Qt::Key_Space:
            if (playback.isPlaying())
                playback.pause();
            else
                playback.play();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace vantorel::editor
