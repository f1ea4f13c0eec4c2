/*
 * Turns the saved light, dark or system choice into the style, palette, font and style sheet of
 * the whole application. apply() settles dark_, installs the look and then emits changed, on which
 * dimmed widgets rebuild their own colours. While the choice is system, Qt's colour scheme hint
 * (6.5 and later), the portal's signal and window theme events all lead to followSystem(), which
 * applies again only when the answer has flipped. The desktop's palette has to be captured before
 * install() replaces it, because the last fallback of systemPrefersDark() judges by it.
 */
#include "ui/appearance.h"

#include "ui/design_tokens.h"
#include "ui/icons.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEvent>
#include <QPalette>
#include <QSettings>
#include <QStyleFactory>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace vantorel::ui {

namespace {
// Saved choices are found under this key; after a rename they would read as system.
const QString kKey = QStringLiteral("appearancePreference");

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
// Group and key serve both the Read call and the filter on SettingChanged, so the two ask about
// the same setting.
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// The desktop's palette as the platform gave it, before ours replaced it.
std::optional<QPalette>& desktopPalette() {
    static std::optional<QPalette> palette;
    return palette;
}

// Captures once and only when an application object exists; later calls keep the first palette.
// Every path that may replace or judge the palette calls this first, so the order in which they
// run doesn't matter.
void rememberDesktopPalette() {
    if (!desktopPalette() && QCoreApplication::instance())
        desktopPalette() = QGuiApplication::palette();
}

// Opaque colours become #rrggbb, others #aarrggbb with alpha first, a form Qt style sheets accept.
// An alpha of 0.55 is written as 8c, since 0.55 * 255 rounds to 140.
QString css(const QColor& c) {
    return c.name(c.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb);
}
}  // namespace

QString rawValue(AppearancePreference preference) {
    switch (preference) {
        case AppearancePreference::system:
            return QStringLiteral("system");
        case AppearancePreference::light:
            return QStringLiteral("light");
        case AppearancePreference::dark:
            return QStringLiteral("dark");
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer.
    return QStringLiteral("system");
}

// Searches by way of rawValue(), so reading and writing share one spelling. A new enumerator must
// be added to rawValue() and to allAppearancePreferences(), or its stored text finds no match
// here.
std::optional<AppearancePreference> appearancePreferenceFromRaw(const QString& raw) {
    for (AppearancePreference p : allAppearancePreferences())
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

QList<AppearancePreference> allAppearancePreferences() {
    return {AppearancePreference::system, AppearancePreference::light, AppearancePreference::dark};
}

// Two defaults apply: a missing key gives the text "system", and text that matches nothing, such
// as "Dark" with a capital, falls to value_or.
AppearancePreference storedAppearancePreference() {
    const QString raw = QSettings().value(kKey, QStringLiteral("system")).toString();
    return appearancePreferenceFromRaw(raw).value_or(AppearancePreference::system);
}

// Only writes the setting; the look changes when applyStored() or apply() runs.
void storeAppearancePreference(AppearancePreference preference) {
    QSettings().setValue(kKey, rawValue(preference));
}

// Built on first use and never deleted, so connections to it stay valid while widgets are torn
// down. The first call belongs after the application object is created: the constructor runs once,
// and without an application it neither captures the palette nor installs the event filter.
Theme& Theme::shared() {
    static Theme* instance = new Theme();
    return *instance;
}

Theme::Theme() {
    rememberDesktopPalette();
    // Follow the desktop's colour scheme while "system" is chosen.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
            &Theme::followSystem);
#endif
    // The slot is connected by its text signature, which is checked only at run time, so a change
    // to its parameters in the header must be repeated in SLOT(). Without a session bus this
    // source is skipped.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("SettingChanged"),
                    this, SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    // The platform announces a new desktop theme with ThemeChange on its windows.
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

// Installed on the application, this sees the events of every object; isWindowType() keeps only
// those sent to a QWindow. The check is queued so that the style isn't replaced in the middle of
// event delivery. Several windows may each queue one, but once the first has applied the change
// the rest find dark_ up to date. The event itself is passed on.
bool Theme::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ThemeChange && watched->isWindowType())
        QTimer::singleShot(0, this, &Theme::followSystem);
    return QObject::eventFilter(watched, event);
}

// The new value is ignored on purpose of consistency: systemPrefersDark() asks its sources again
// in their usual order.
void Theme::onPortalSettingChanged(const QString& group, const QString& key, const QDBusVariant&) {
    if (group == kAppearanceGroup && key == kColorSchemeKey) followSystem();
}

// An explicit light or dark choice ignores the desktop. Comparing with dark_ first matters because
// one desktop change can arrive by several routes, and each apply() restyles every widget.
void Theme::followSystem() {
    if (preference_ != AppearancePreference::system) return;
    if (systemPrefersDark() != dark_) apply(AppearancePreference::system);
}

bool Theme::systemPrefersDark() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
        case Qt::ColorScheme::Dark:
            return true;
        case Qt::ColorScheme::Light:
            return false;
        // Qt reports an unknown scheme here, so the portal is asked next.
        default:
            break;
    }
#endif
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kPortalService, kPortalPath, kPortalInterface, QStringLiteral("Read"));
        call << kAppearanceGroup << kColorSchemeKey;
        // Blocks the calling thread for at most 300 ms. A timeout, an error reply or an empty one
        // isn't reported; the palette decides instead.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 300);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            QVariant v = reply.arguments().first();
            // The value comes wrapped in one or two variants.
            while (v.canConvert<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
            const uint scheme = v.toUInt();  // 0: no preference, 1: dark, 2: light
            // Zero or an unlisted number is no answer and falls through to the palette.
            if (scheme == 1 || scheme == 2) return scheme == 1;
        }
    }
    rememberDesktopPalette();
    const QPalette desktop = desktopPalette().value_or(QGuiApplication::palette());
    // Lightness is the mean of the largest and smallest channel: a #202020 window gives about 0.13
    // and counts as dark, #f0f0f0 gives about 0.94 and counts as light.
    return desktop.color(QPalette::Window).lightnessF() < 0.5;
}

// The order matters. dark_ is settled before install(), so code that asks isDark() while colours
// are built gets the new answer, and changed comes last because its listeners read the application
// palette that install() has just set. The signal is sent even when the same preference is applied
// twice.
void Theme::apply(AppearancePreference preference) {
    preference_ = preference;
    switch (preference) {
        case AppearancePreference::light:
            dark_ = false;
            break;
        case AppearancePreference::dark:
            dark_ = true;
            break;
        case AppearancePreference::system:
            dark_ = systemPrefersDark();
            break;
    }
    install();
    emit changed();
}

void Theme::applyStored() {
    apply(storedAppearancePreference());
}

void Theme::install() {
    // Last chance to capture the desktop's palette before setPalette() below overwrites it.
    rememberDesktopPalette();
    Icons::logo(1);  // registers the application resources the style sheet uses
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Style sheets and widget styles need a QApplication; with none, apply() still updates its
    // state and emits changed.
    if (!app) return;
    // The application takes ownership of the style. If the factory returns null, the current style
    // stays.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app->setStyle(fusion);

    // Calls that name no group write the active, inactive and disabled colours together.
    QPalette p;
    p.setColor(QPalette::Window, DS::windowBackground());
    p.setColor(QPalette::WindowText, DS::textPrimary());
    p.setColor(QPalette::Base, DS::controlBackground());
    p.setColor(QPalette::AlternateBase, DS::controlHover());
    p.setColor(QPalette::Text, DS::textPrimary());
    p.setColor(QPalette::PlaceholderText, DS::textSecondary());
    p.setColor(QPalette::Button, DS::controlBackground());
    p.setColor(QPalette::ButtonText, DS::textPrimary());
    p.setColor(QPalette::BrightText, DS::white());
    p.setColor(QPalette::Highlight, DS::accent());
    p.setColor(QPalette::HighlightedText, DS::white());
    p.setColor(QPalette::Link, DS::accent());
    p.setColor(QPalette::ToolTipBase, DS::controlBackground());
    p.setColor(QPalette::ToolTipText, DS::textPrimary());
    p.setColor(QPalette::Mid, DS::separator());
    p.setColor(QPalette::Midlight, DS::separator());
    p.setColor(QPalette::Dark, DS::separator().darker(130));
    p.setColor(QPalette::Light, DS::controlBackground());
    // These three must follow the calls above, which also set the disabled group and would
    // otherwise undo them.
    QColor disabled = DS::textSecondary();
    disabled.setAlphaF(0.55);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    app->setPalette(p);

    QFont font = DS::fontBody();
    app->setFont(font);
    app->setStyleSheet(styleSheet());
    // Widgets that fetch their colours while painting need a repaint even where no palette or
    // sheet rule touches them.
    for (QWidget* w : QApplication::allWidgets()) w->update();
}

// Focus rules trade padding for border so that a button keeps its size when focused: 1px border
// with 6px 14px padding becomes 2px with 5px 13px, 7 and 15 in both cases. The large, small and
// plain variants repeat this with their own numbers, so border and padding have to change
// together.
QString Theme::styleSheet(double opacity) {
    // The buttons of every question say what they do in words only: an X11
    // desktop theme adds its stock pictures to the standard ones, a green
    // mark that makes "Delete" look like OK and a red cross on "Cancel".
    const QString tpl = QStringLiteral(R"(
QToolTip { color: %2; background: %3; border: 1px solid %4; border-radius: 6px; padding: 4px 8px; }
QPushButton { color: %2; background: %3; border: 1px solid %4; border-radius: 8px;
  padding: 6px 14px; min-height: 18px; }
QPushButton:hover { background: %7; }
QPushButton:pressed { background: %8; }
QPushButton:disabled { color: %9; }
QPushButton[dsStyle="prominent"] { color: %11; background: %5; border: 1px solid %5; font-weight: 600; }
QPushButton[dsStyle="prominent"]:hover { background: %6; border-color: %6; }
QPushButton[dsStyle="prominent"]:disabled { background: %4; border-color: %4; color: %9; }
QPushButton[dsStyle="plain"] { background: transparent; border: none; padding: 4px; }
QPushButton[dsStyle="plain"]:hover { background: %7; }
QPushButton[dsSize="large"] { padding: 9px 20px; font-size: 15px; border-radius: 10px; }
QPushButton[dsSize="small"] { padding: 3px 10px; font-size: 12px; border-radius: 6px; min-height: 14px; }
QPushButton:focus { border: 2px solid %5; padding: 5px 13px; outline: none; }
QPushButton[dsStyle="prominent"]:focus { border-color: %2; }
QPushButton[dsStyle="plain"]:focus { padding: 2px; }
QPushButton[dsSize="large"]:focus { padding: 8px 19px; }
QPushButton[dsSize="small"]:focus { padding: 2px 9px; }
QToolButton:focus { border: 2px solid %5; border-radius: 6px; outline: none; }
QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox { color: %2; background: %3; border: 1px solid %4;
  border-radius: 7px; padding: 5px 8px; selection-background-color: %5; }
QLineEdit:focus, QComboBox:focus { border: 1px solid %5; }
QPlainTextEdit:focus, QTextEdit:focus { border: 1px solid %5; border-radius: 7px; }
QComboBox::drop-down { border: none; width: 22px; }
QComboBox::down-arrow { image: url(:/vantorel/chevron_down.svg); width: 10px; height: 10px; }
QComboBox QAbstractItemView { background: %3; border: 1px solid %4; selection-background-color: %5;
  selection-color: %11; outline: none; padding: 4px; }
QTabWidget::pane { border: none; }
QTabWidget::tab-bar { alignment: center; }
QTabBar::tab { color: %10; background: transparent; border: none; padding: 8px 14px;
  margin: 0 2px; border-radius: 8px; }
QTabBar::tab:selected { color: %2; background: %7; }
QTabBar::tab:hover:!selected { color: %2; }
QSlider::groove:horizontal { height: 4px; background: %4; border-radius: 2px; }
QSlider::sub-page:horizontal { background: %5; border-radius: 2px; }
QSlider::handle:horizontal { background: %11; border: 1px solid %4; width: 16px; height: 16px;
  margin: -7px 0; border-radius: 8px; }
QCheckBox { spacing: 8px; }
QProgressBar { background: %4; border: none; border-radius: 3px; max-height: 6px; text-align: center; }
QProgressBar::chunk { background: %5; border-radius: 3px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %4; border-radius: 4px; min-height: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QMenu { background: %3; border: 1px solid %4; border-radius: 8px; padding: 4px; }
QMenu::item { padding: 5px 24px 5px 12px; border-radius: 5px; color: %2; }
QMenu::item:selected { background: %5; color: %11; }
QMenu::item:disabled { color: %9; }
QMenu::separator { height: 1px; background: %4; margin: 4px 8px; }
QMenuBar { background: %1; color: %2; }
QMenuBar::item:selected { background: %7; border-radius: 5px; }
QMessageBox { background: %1; }
QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }
)");
    QColor hoverAccent = DS::accent().lighter(112);
    QColor disabled = DS::textSecondary();
    disabled.setAlphaF(0.55);
    // Scales the alpha a colour already has instead of replacing it: at opacity 0.5 the disabled
    // text goes from 0.55 to 0.275. At 1 or above colours pass unchanged.
    const auto c = [opacity](QColor colour) {
        if (opacity < 1) colour.setAlphaF(colour.alphaF() * std::clamp(opacity, 0.0, 1.0));
        return css(colour);
    };
    // A multi-argument arg() fills the lowest numbered markers present, in order. The first call
    // takes %1 to %9, the second the remaining %10 and %11. Each number must therefore stay in use
    // somewhere in the sheet: if the last %6 were removed, every later colour would move to the
    // wrong marker.
    return tpl
        .arg(c(DS::windowBackground()), c(DS::textPrimary()), c(DS::controlBackground()),
             c(DS::separator()), c(DS::accent()), c(hoverAccent), c(DS::controlHover()),
             c(DS::controlPressed()), c(disabled))
        .arg(c(DS::textSecondary()), c(QColor(Qt::white)));
}

namespace {
// The opacity lives on the widget as a dynamic property, so it disappears with the widget and
// needs no separate table.
constexpr const char* kDimProperty = "vantorel.dimming";

void applyDimming(QWidget* widget) {
    const double opacity = dimming(widget);
    // At full opacity the widget's own sheet and palette are emptied, and it inherits the
    // application's again. Dimming owns both: whatever a caller had set on the widget is replaced.
    if (opacity >= 1) {
        widget->setStyleSheet(QString());
        widget->setPalette(QPalette());
        return;
    }
    // Starts from the application's palette, not the widget's faded one, so repeated calls and
    // theme changes don't fade it further each time.
    QPalette palette = QApplication::palette();
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            QColor colour = palette.color(g, r);
            colour.setAlphaF(colour.alphaF() * opacity);
            palette.setColor(g, r, colour);
        }
    }
    widget->setPalette(palette);
    // Under a style sheet, text takes its colour from the sheet, not from
    // the palette: plain text gets its faded colours here too.
    const auto faded = [opacity](QColor colour) {
        colour.setAlphaF(colour.alphaF() * opacity);
        return colour.name(QColor::HexArgb);
    };
    // A sheet set on a widget also covers its children and wins over the application's, which
    // would otherwise draw them at full strength.
    widget->setStyleSheet(
        Theme::styleSheet(opacity) +
        QStringLiteral("QLabel, QToolButton, QCheckBox, QRadioButton { color: %1; }\n"
                       "QLabel:disabled, QToolButton:disabled, QCheckBox:disabled, "
                       "QRadioButton:disabled { color: %2; }\n")
            .arg(faded(palette.color(QPalette::Active, QPalette::WindowText)),
                 faded(palette.color(QPalette::Disabled, QPalette::WindowText))));
}
}  // namespace

void setDimmed(QWidget* widget, double opacity) {
    if (!widget) return;
    opacity = std::clamp(opacity, 0.0, 1.0);
    // A valid property also means that the connection below exists. It stays set after a return to
    // 1, so dimming the widget again doesn't connect a second time.
    const bool following = widget->property(kDimProperty).isValid();
    // A widget that was never dimmed keeps its own sheet and palette untouched.
    if (!following && opacity >= 1) return;
    if (following && dimming(widget) == opacity) return;
    // Must come before applyDimming(), which reads the opacity back from the property.
    widget->setProperty(kDimProperty, opacity);
    // With the widget as context object, Qt drops the connection when the widget is destroyed, so
    // the captured pointer is never used afterwards.
    if (!following)
        QObject::connect(&Theme::shared(), &Theme::changed, widget,
                         [widget] { applyDimming(widget); });
    applyDimming(widget);
}

// A null widget or one without the property counts as fully opaque.
double dimming(const QWidget* widget) {
    const QVariant v = widget ? widget->property(kDimProperty) : QVariant();
    return v.isValid() ? v.toDouble() : 1.0;
}

}  // namespace vantorel::ui
