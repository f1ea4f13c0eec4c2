#pragma once

// What the montage benchmarks share: the services the montage sheet hands
// its session, with the export settings' defaults writing into one folder.
#include "brandkit/brand_kit.h"
#include "core/database_service.h"
#include "export/model/export_settings.h"
#include "montage/montage_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <functional>
#include <optional>

namespace vantorel::bench {

// Runs the event loop until `done` or `seconds` have passed; whether it is done.
inline bool waitFor(const std::function<bool()>& done, int seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

inline montage::MontageServices sheetMontageServices(core::DatabaseService& store,
                                                     const QString& folder) {
    montage::MontageServices services;
    services.store = &store;
    services.exportSettings = [folder] {
        exporting::ExportSettings settings;
        settings.outputFolder = folder;
        return settings;
    };
    services.activeKit = [] { return brandkit::BrandKit{}; };
    services.captionStyleJSON = [] { return std::optional<QString>{}; };
    services.borderStyleJSON = [] { return std::optional<QString>{}; };
    services.revealFile = [](const QString&) {};
    services.stepTickMs = 0;
    services.finishPauseMs = 0;
    return services;
}

}  // namespace vantorel::bench
