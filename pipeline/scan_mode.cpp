/*
 * Picks how a source is scanned from the settings switch and the state of the machine. The profile
 * comes from sysconf, sysinfo and the thermal zones under sysfs, and readings that fail leave a
 * modest default instead of an error. The choice itself is a pure function of the switch and the
 * profile; the overload taking an optional profile adds the measuring and the logging around it.
 */
#include "pipeline/scan_mode.h"

#include "pipeline/pipeline_logging.h"

#include <QDir>
#include <QFile>

#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>

namespace vantorel::pipeline {

namespace {

// A file that cannot be opened and text that is not a whole number both give nullopt, so a caller
// handles them alike.
std::optional<std::int64_t> readNumber(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const qint64 v = f.readAll().trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(v) : std::nullopt;
}

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

int measureThermalState() {
    int state = 0;
    const QDir root(QStringLiteral("/sys/class/thermal"));
    for (const QString& zone : root.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs)) {
        const QDir dir(root.filePath(zone));
        const auto temperature = readNumber(dir.filePath(QStringLiteral("temp")));
        // A zone without a readable temperature is passed over and the others still count.
        if (!temperature) continue;
        std::vector<ThermalTrip> trips;
        for (int i = 0; i < 32; ++i) {
            const QString base = QStringLiteral("trip_point_%1_").arg(i);
            const QString type = readText(dir.filePath(base + QStringLiteral("type")));
            const auto at = readNumber(dir.filePath(base + QStringLiteral("temp")));
            // Trip points are read from 0 upwards and the first incomplete one ends the list, with
            // 32 as the upper bound.
            if (type.isEmpty() || !at) break;
            trips.push_back({type, *at});
        }
        state = std::max(state, thermalStateOf(*temperature, trips));
    }
    return state;
}

}  // namespace

// Takes the highest state reached, so the order of the trips does not matter, and types not named
// here, such as "active", leave it unchanged.
int thermalStateOf(std::int64_t temperature, const std::vector<ThermalTrip>& trips) {
    int state = 0;
    for (const auto& trip : trips) {
        // Trip points at or below 0 are placeholders some firmware reports.
        if (trip.temperature <= 0 || temperature < trip.temperature) continue;
        if (trip.type == QLatin1String("critical"))
            state = std::max(state, 3);
        else if (trip.type == QLatin1String("hot"))
            state = std::max(state, 2);
        else if (trip.type == QLatin1String("passive"))
            state = std::max(state, 1);
    }
    return state;
}

HardwareProfile HardwareProfile::measure() {
    HardwareProfile p;
    // sysconf returns -1 on failure, which becomes one core.
    p.cores = std::max(1, int(sysconf(_SC_NPROCESSORS_ONLN)));
    struct sysinfo info {};
    // totalram counts units of mem_unit bytes; both are widened before multiplying so that a
    // 32-bit long cannot overflow. On failure the memory stays 0.
    if (sysinfo(&info) == 0)
        p.memoryBytes = std::uint64_t(info.totalram) * std::uint64_t(info.mem_unit);
    p.thermalState = measureThermalState();
    return p;
}

bool HardwareProfile::isCapable() const {
    return cores >= 14 || memoryBytes > 31999999999ULL;
}

ScanMode chooseScanMode(bool fastPipelineEnabled, const HardwareProfile& hardware) {
    if (!fastPipelineEnabled) return ScanMode::overlapped;
    return hardware.isCapable() && hardware.thermalState == 0 ? ScanMode::fastParallel
                                                              : ScanMode::fastSerial;
}

ScanMode chooseScanMode(bool fastPipelineEnabled, const std::optional<HardwareProfile>& hardware) {
    if (!fastPipelineEnabled) return ScanMode::overlapped;
    const HardwareProfile p = hardware ? *hardware : HardwareProfile::measure();
    qCInfo(lcPipeline).noquote()
        << QStringLiteral("[TIMER] Hardware Check - Cores: %1, RAM: %2GB, Thermal: %3")
               .arg(p.cores)
               .arg(p.memoryBytes / 1000000000ULL)
               .arg(p.thermalState);
    // The switch is known to be on here, and a plain profile selects the other overload, so this
    // does not recurse.
    const ScanMode mode = chooseScanMode(true, p);
    qCInfo(lcPipeline).noquote() << "[TIMER] Fast Pipeline V2 Path Chosen: " +
                                        QString(mode == ScanMode::fastParallel
                                                    ? QStringLiteral("PARALLEL")
                                                    : QStringLiteral("SERIAL"));
    return mode;
}

int coresHeldForPictureScan(int cores) {
    return cores > 2 ? 1 : 0;
}

}  // namespace vantorel::pipeline
