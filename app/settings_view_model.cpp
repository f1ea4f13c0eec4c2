/*
 * Keeps the settings window's values in memory between reading them in the constructor and writing
 * them on request. The setters change only that memory and emit changed(). save() covers the
 * general values and saveLanguageModel() the server address and model, so each tab can be stored
 * alone.
 */
#include "app/settings_view_model.h"

#include "brandkit/brand_kit_settings_view_model.h"
#include "export/model/export_settings.h"
#include "platform/desktop.h"
#include "platform/language_model.h"
#include "platform/language_model_http.h"
#include "ui/app_error_handler.h"

#include <QCoreApplication>
#include <QSettings>

namespace vantorel::app {

namespace {
// These are the names in the user's settings; renaming one would leave values already stored
// unread.
const QString kLaunchAtLogin = QStringLiteral("launchAtLogin");
const QString kWords = QStringLiteral("speechRichnessWordThreshold");
const QString kCohesion = QStringLiteral("semanticCohesionThreshold");
}  // namespace

SettingsViewModel::SettingsViewModel(QObject* parent) : QObject(parent) {
    QSettings s;
    launchAtLogin_ = s.value(kLaunchAtLogin, false).toBool();
    // The switch is the export settings' own "open folder" choice: one value
    // that the export sheet and this window both show.
    autoOpenExportFolder_ = exporting::ExportSettings::load().openFolderAfterExport;
    // A missing or non-numeric entry reads as 0, so anything below 1 means "not set": -5 gives 30,
    // while 500 is kept without an upper limit.
    const int words = s.value(kWords, 0).toInt();
    wordThreshold_ = words < 1 ? kDefaultWordThreshold : words;
    const double cohesion = s.value(kCohesion, 0.0).toDouble();
    cohesion_ = cohesion <= 0.0 ? kDefaultCohesion : cohesion;
    lmBaseURL_ =
        s.value(QString::fromLatin1(platform::LanguageModelSettingsKeys::baseURL)).toString();
    lmModel_ = s.value(QString::fromLatin1(platform::LanguageModelSettingsKeys::model)).toString();
    brandKit_ = new brandkit::BrandKitSettingsViewModel(this);
    // Kept replaceable so that save() can run without touching the real login entry.
    loginWriter_ = [](bool enabled) {
        platform::desktop::setLaunchAtLogin(enabled, QCoreApplication::applicationFilePath());
    };
}

void SettingsViewModel::setLaunchAtLogin(bool v) {
    // An unchanged value emits nothing; the other setters do the same.
    if (launchAtLogin_ == v) return;
    launchAtLogin_ = v;
    emit changed();
}
void SettingsViewModel::setAutoOpenExportFolder(bool v) {
    if (autoOpenExportFolder_ == v) return;
    autoOpenExportFolder_ = v;
    emit changed();
}
void SettingsViewModel::setSpeechRichnessWordThreshold(int v) {
    if (wordThreshold_ == v) return;
    wordThreshold_ = v;
    emit changed();
}
void SettingsViewModel::setSemanticCohesionThreshold(double v) {
    if (cohesion_ == v) return;
    cohesion_ = v;
    emit changed();
}
void SettingsViewModel::setLanguageModelBaseURL(const QString& v) {
    if (lmBaseURL_ == v) return;
    lmBaseURL_ = v;
    emit changed();
}
void SettingsViewModel::setLanguageModelName(const QString& v) {
    if (lmModel_ == v) return;
    lmModel_ = v;
    emit changed();
}

void SettingsViewModel::save() {
    QSettings s;
    s.setValue(kLaunchAtLogin, launchAtLogin_);
    s.setValue(kWords, wordThreshold_);
    s.setValue(kCohesion, cohesion_);
    s.sync();
    // Loaded afresh so that export choices stored since this model was created survive; just the
    // one field is changed.
    exporting::ExportSettings exportSettings = exporting::ExportSettings::load();
    if (exportSettings.openFolderAfterExport != autoOpenExportFolder_) {
        exportSettings.openFolderAfterExport = autoOpenExportFolder_;
        exportSettings.save();
    }
    try {
        // Comes last, so a throwing writer cannot keep the values above from being stored.
        if (loginWriter_) loginWriter_(launchAtLogin_);
    } catch (const std::exception& e) {
        ui::AppErrorHandler::shared().showError(e);
    }
}

void SettingsViewModel::saveLanguageModel() {
    QSettings s;
    const QString base = lmBaseURL_.trimmed();
    const QString model = lmModel_.trimmed();
    const QString baseKey = QString::fromLatin1(platform::LanguageModelSettingsKeys::baseURL);
    const QString modelKey = QString::fromLatin1(platform::LanguageModelSettingsKeys::model);
    // Compares trimmed text, and a missing key equals an empty field. Leaving a field unedited
    // therefore neither replaces the backend nor emits the signal.
    if (s.value(baseKey).toString() == base && s.value(modelKey).toString() == model) return;
    // Written before configFromSettings() below reads them back.
    s.setValue(baseKey, base);
    s.setValue(modelKey, model);
    s.sync();
    // The backend reads its settings when made, so the new address needs a new one.
    platform::LanguageModelBackend::setShared(std::make_shared<platform::HttpLanguageModelBackend>(
        platform::HttpLanguageModelBackend::configFromSettings()));
    // Sent after the swap, so listeners that ask for the shared backend get the new one.
    emit languageModelSettingsSaved();
}

}  // namespace vantorel::app
