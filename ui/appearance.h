#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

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

    // Whether the desktop asks for a dark appearance (freedesktop settings
    // portal, then the platform palette).
    static bool systemPrefersDark();

    // The application style sheet for the appearance in effect.
    static QString styleSheet();

signals:
    void changed();

private:
    Theme() = default;
    void install();

    AppearancePreference preference_ = AppearancePreference::system;
    bool dark_ = false;
};

}  // namespace vantorel::ui
