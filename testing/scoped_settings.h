#pragma once

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <map>

namespace vantorel::testing {

// Keeps the application's settings as they are at the start of a scope and
// puts them back at its end: keys the scope added are removed, keys it
// changed or removed get their old values. The tests of one binary share
// one settings file when they run in one process.
class ScopedSettings {
public:
    ScopedSettings() {
        const QSettings settings;
        for (const QString& key : settings.allKeys()) kept_[key] = settings.value(key);
    }
    ~ScopedSettings() {
        QSettings settings;
        for (const QString& key : settings.allKeys())
            if (!kept_.count(key)) settings.remove(key);
        for (const auto& [key, value] : kept_)
            if (settings.value(key) != value) settings.setValue(key, value);
        settings.sync();
    }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

private:
    std::map<QString, QVariant> kept_;
};

}  // namespace vantorel::testing
