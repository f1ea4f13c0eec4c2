#include "transcript/transcript_clip_creator.h"

#include "core/database_service.h"
#include "transcript/transcript_text.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace vantorel::transcript {

core::Clip createCustomClip(core::DatabaseService& store, const core::Project& project,
                            double start, double end) {
    if (!std::isfinite(start) || !std::isfinite(end) || start < 0.0 || end <= start)
        throw TranscriptClipError(QStringLiteral("Invalid time range."));
    if (end - start < 1.0)
        throw TranscriptClipError(QStringLiteral("Clip must be at least 1 second."));
    if (end > std::max(project.duration, 0.1) + 0.01)
        throw TranscriptClipError(QStringLiteral("End time exceeds video duration."));
    core::Clip clip;
    clip.id = QUuid::createUuid();
    clip.projectId = project.id;
    clip.title = QStringLiteral("Custom Clip %1").arg(core::formatMinutesSeconds(start));
    clip.viralityScore = 50;
    clip.category = core::ClipCategory::insight;
    clip.aiReason =
        QStringLiteral("Chosen from the transcript (%1).").arg(compactDurationText(end - start));
    clip.startTime = start;
    clip.endTime = end;
    clip.isCustom = true;
    clip.createdAt = QDateTime::currentDateTimeUtc();
    store.saveClip(clip);
    return clip;
}

}  // namespace vantorel::transcript
