#include "export/export_service.h"

#include "core/error.h"

namespace vantorel::exporting {

ExportService& ExportService::shared() {
    static ExportService instance;
    return instance;
}

ExportService::ExportService() = default;

ExportService::ExportService(Services services) : services_(std::move(services)) {}

ClipExportResult ExportService::exportClip(const ClipExportRequest&, const ExportProgressCallback&,
                                           const core::CancellationToken&) const {
    throw core::Error(QStringLiteral("Export is not available yet."));
}

ExportOutcome ExportService::exportClips(const BatchExportRequest&, const ExportProgressCallback&,
                                         const core::CancellationToken&) const {
    ExportOutcome outcome;
    outcome.status = ExportStatus::failed;
    outcome.errorMessage = QStringLiteral("Export is not available yet.");
    return outcome;
}

QString ExportService::completionNoticeBody(const QString& projectTitle, int count) {
    return QStringLiteral("\u2702\uFE0F ") + projectTitle + QStringLiteral(" \u2014 ") +
           QString::number(count) + QStringLiteral(" clips exported successfully");
}

}  // namespace vantorel::exporting
