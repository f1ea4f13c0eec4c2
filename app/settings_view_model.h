#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace vantorel::brandkit {
class BrandKitSettingsViewModel;
}

namespace vantorel::app {

// The model behind the settings window: the general switches, the two
// analysis thresholds and the language-model address, read from the user
// settings when created and written by save().
class SettingsViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultWordThreshold = 30;
    static constexpr double kDefaultCohesion = 0.45;

    explicit SettingsViewModel(QObject* parent = nullptr);

    bool launchAtLogin() const { return launchAtLogin_; }
    bool autoOpenExportFolder() const { return autoOpenExportFolder_; }
    int speechRichnessWordThreshold() const { return wordThreshold_; }
    double semanticCohesionThreshold() const { return cohesion_; }
    QString languageModelBaseURL() const { return lmBaseURL_; }
    QString languageModelName() const { return lmModel_; }

    void setLaunchAtLogin(bool v);
    void setAutoOpenExportFolder(bool v);
    void setSpeechRichnessWordThreshold(int v);
    void setSemanticCohesionThreshold(double v);
    void setLanguageModelBaseURL(const QString& v);
    void setLanguageModelName(const QString& v);

    // Writes the three general keys and the export settings' "open folder"
    // choice, then registers or removes the login entry; a failure there goes
    // to the error alert and the keys stay written.
    void save();
    // Writes the language-model address and model and starts using them.
    void saveLanguageModel();

    // The brand kit tab's model: the library, the working copy of the active
    // kit and its file actions. Loaded (and its fonts registered) on creation.
    brandkit::BrandKitSettingsViewModel& brandKit() { return *brandKit_; }

    // Replaces the login-entry writer (tests).
    void setLoginItemWriter(std::function<void(bool)> writer) { loginWriter_ = std::move(writer); }

signals:
    void changed();
    void languageModelSettingsSaved();

private:
    bool launchAtLogin_ = false;
    bool autoOpenExportFolder_ = false;
    int wordThreshold_ = kDefaultWordThreshold;
    double cohesion_ = kDefaultCohesion;
    QString lmBaseURL_;
    QString lmModel_;
    std::function<void(bool)> loginWriter_;
    brandkit::BrandKitSettingsViewModel* brandKit_ = nullptr;
};

}  // namespace vantorel::app
