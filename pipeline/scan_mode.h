#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace vantorel::pipeline {

// How the picture, the sound and the speech of a source are scanned.
enum class ScanMode {
    overlapped,    // transcription beside the heuristic, scene and audio-feature scans
    fastParallel,  // transcription beside the unified visual scan
    fastSerial,    // transcription first, then the unified visual scan
};

// The machine's capacity as the mode choice sees it.
struct HardwareProfile {
    int cores = 1;
    std::uint64_t memoryBytes = 0;
    // 0 nominal, 1 fair, 2 serious, 3 critical.
    int thermalState = 0;

    // Online processors, physical memory, and the hottest thermal zone measured
    // against its own trip points (no readable zone: nominal).
    static HardwareProfile measure();
    // 14 or more cores, or more than 31,999,999,999 bytes of memory.
    bool isCapable() const;
};

// The thermal state of one zone: its temperature against its trip points
// ("passive" → fair, "hot" → serious, "critical" → critical), in millidegrees.
struct ThermalTrip {
    QString type;
    std::int64_t temperature = 0;
};
int thermalStateOf(std::int64_t temperature, const std::vector<ThermalTrip>& trips);

// The settings switch that allows the fast modes.
inline const QString kFastPipelineSetting = QStringLiteral("enable_fast_pipeline_v2");

// Overlapped unless the switch is on; then parallel on a capable machine at a
// nominal thermal state, else serial.
ScanMode chooseScanMode(bool fastPipelineEnabled, const HardwareProfile& hardware);

// Only when the switch is on measures the machine (or takes `hardware`); logs
// the check and the choice.
ScanMode chooseScanMode(bool fastPipelineEnabled, const std::optional<HardwareProfile>& hardware);

// The transcription workers the overlapped road's content scan holds back
// while it reads the picture, on a process that may run on `cores`: one where
// the speech keeps two or more, so the picture gets a core and the speech
// loads one decoder fewer; none on two cores or fewer, where the speech would
// run on one core for its whole length and the other stand idle long after
// the scan is done.
int coresHeldForPictureScan(int cores);

}  // namespace vantorel::pipeline
