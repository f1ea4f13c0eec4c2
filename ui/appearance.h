#pragma once

#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace vantorel::ui {

// The user's choice of appearance, stored as its raw value under
// "appearancePreference".
enum class AppearancePreference { system, light, dark };

QString rawValue(AppearancePreference preference);
// Exact, case-sensitive match; no value for any other text.
std::optional<AppearancePreference> appearancePreferenceFromRaw(const QString& raw);
QList<AppearancePreference> allAppearancePreferences();
// The stored setting; an unknown value reads as system.
AppearancePreference storedAppearancePreference();
void storeAppearancePreference(AppearancePreference preference);

// The appearance in effect. Applying a preference installs the Fusion style
// with a palette and a small style sheet built from the design tokens; custom
// painted widgets repaint on `changed`.
class Theme : public QObject {
    Q_OBJECT
public:
    static Theme& shared();

    bool isDark() const { return dark_; }
    AppearancePreference preference() const { return preference_; }

    // Applies the preference to the whole application.
    void apply(AppearancePreference preference);
    // Re-reads the stored setting and applies it.
    void applyStored();

    // Whether the desktop asks for a dark appearance: Qt's colour scheme hint
    // where Qt has one (6.5 and later), else the freedesktop settings portal,
    // else the lightness of the desktop's own window colour (read before this
    // application installs its palette, so an earlier choice never feeds back).
    static bool systemPrefersDark();

    // The application style sheet for the appearance in effect; with an
    // opacity below 1, the same sheet with every colour that much fainter.
    static QString styleSheet(double opacity = 1.0);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The portal's notice that a desktop setting changed.
    void onPortalSettingChanged(const QString& group, const QString& key,
                                const QDBusVariant& value);

private:
    Theme();
    void install();
    // Re-applies "system" after the desktop's colour scheme changed.
    void followSystem();

    AppearancePreference preference_ = AppearancePreference::system;
    bool dark_ = false;
};

// Draws `widget` and its children at `opacity` (1 draws them as the theme
// does) through their own colours: the theme's palette and style sheet with
// every colour that much fainter, kept through appearance changes. A dimmed
// control is drawn by its own painting, not through a graphics effect, so a
// motion around it still draws.
void setDimmed(QWidget* widget, double opacity);
// The opacity `widget` is dimmed to (1 when it is not).
double dimming(const QWidget* widget);

}  // namespace vantorel::ui
