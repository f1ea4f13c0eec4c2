#pragma once

// Shared by the transcript tests: the application makes the sheet's clips with
// its custom clip service; here a range that service accepts is saved as it is.

#include "core/database_service.h"
#include "transcript/project_transcript_view_model.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>

namespace vantorel::transcript::testsupport {

inline void installPlainClipCreator() {
    ProjectTranscriptViewModel::storeClipCreator() =
        [](core::DatabaseService& store, const core::Project& project, double start, double end) {
            core::Clip clip;
            clip.id = QUuid::createUuid();
            clip.projectId = project.id;
            clip.title = QStringLiteral("Chosen Words");
            clip.startTime = start;
            clip.endTime = end;
            clip.isCustom = true;
            clip.createdAt = QDateTime::currentDateTimeUtc();
            // The service's range rules that these tests lean on.
            if (end - start < 1.0)
                throw core::Error(QStringLiteral("Clip must be at least 1 second."));
            if (end > std::max(project.duration, 0.1) + 0.01)
                throw core::Error(QStringLiteral("End time exceeds video duration."));
            store.saveClip(clip);
            return clip;
        };
}

}  // namespace vantorel::transcript::testsupport
