#pragma once

#include "clips/clip_grid_test_support.h"
#include "core/database_service.h"
#include "platform/language_model.h"
#include "ui/app_error_handler.h"
#include "ui/appearance.h"

#include <QTemporaryDir>

#include <memory>

namespace vantorel::app::testsupport {

// What a test of the whole window runs on: no language model, the light
// appearance and a store of its own in a temporary folder, closed (with any
// error it left acknowledged) when the test ends.
class ShellWorld {
public:
    ShellWorld() {
        platform::LanguageModelBackend::setShared(
            std::make_shared<clips::testsupport::SilentModel>());
        ui::Theme::shared().apply(ui::AppearancePreference::light);
        if (dir_.isValid())
            core::DatabaseService::shared().open(dir_.filePath(QStringLiteral("vantorel.db")));
    }
    ~ShellWorld() {
        ui::AppErrorHandler::shared().acknowledgeError();
        core::DatabaseService::shared().close();
    }
    ShellWorld(const ShellWorld&) = delete;
    ShellWorld& operator=(const ShellWorld&) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    core::DatabaseService& store() const { return core::DatabaseService::shared(); }

private:
    QTemporaryDir dir_;
};

}  // namespace vantorel::app::testsupport
