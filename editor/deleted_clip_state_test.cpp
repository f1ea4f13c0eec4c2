#include "editor/deleted_clip_state.h"

#include "core/app_paths.h"
#include "core/database_service.h"
#include "editor/clip_editor_view_model.h"
#include "editor/voice_over_take_files.h"
#include "treatments/model/voice_over_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace vantorel::editor {
namespace {

QString write(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("take");
    return path;
}

QString stored(const QString& absolute) {
    return treatments::VoiceOverPaths::storedPath(absolute);
}

// A deleted clip's hook card choice and take (with its captions) go; other
// clips keep theirs, and a stored path that leads out of the voice-overs
// folder (by "..", an absolute path or a link) never deletes anything.
TEST(DeletedClipState, ForgetsOnlyTheDeletedClipsOwnState) {
    const QDir takes(core::AppPaths::voiceoversDir());
    QTemporaryDir outside;
    const QString precious = write(outside.filePath("precious.m4a"));
    const QString nearby = write(QDir(core::AppPaths::dataDir()).filePath("vantorel.db.m4a"));
    QFile::link(precious, takes.filePath("vo_link.m4a"));

    struct Case {
        const char* name;
        std::optional<QString> storedTake;
        QString fileThatMustStay;  // empty: the clip's own take goes
    };
    const QString own = write(takes.filePath("vo_own.m4a"));
    write(voiceOverCaptionsFile(own));
    const Case cases[] = {
        {"own take", stored(own), {}},
        {"no take", std::nullopt, {}},
        {"climbs out", QStringLiteral("Vantorel.ai/voiceovers/../vantorel.db.m4a"), nearby},
        {"absolute", precious, precious},
        {"link out of the folder", stored(takes.filePath("vo_link.m4a")), precious},
    };

    const QUuid kept = QUuid::createUuid();
    const QString keptTake = write(takes.filePath("vo_kept.m4a"));
    QSettings().setValue(EditorBrandModel::hookFrameSettingsKey(kept), "{\"enabled\":true}");

    core::DatabaseService store;
    QObject context;
    observeDeletedClips(store, &context);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const core::DeletedClip clip{QUuid::createUuid(), QUuid::createUuid(), c.storedTake};
        const QString key = EditorBrandModel::hookFrameSettingsKey(clip.id);
        QSettings().setValue(key, "{\"enabled\":true,\"duration\":1.5}");
        emit store.clipsDeleted({clip});
        EXPECT_FALSE(QSettings().contains(key));
        if (c.fileThatMustStay.isEmpty() && c.storedTake) {
            EXPECT_FALSE(QFile::exists(own));
            EXPECT_FALSE(QFile::exists(voiceOverCaptionsFile(own)));
        } else if (!c.fileThatMustStay.isEmpty()) {
            EXPECT_TRUE(QFile::exists(c.fileThatMustStay));
        }
    }
    EXPECT_TRUE(QSettings().contains(EditorBrandModel::hookFrameSettingsKey(kept)));
    EXPECT_TRUE(QFile::exists(keptTake));
    EXPECT_TRUE(QFile::exists(precious));
}

}  // namespace
}  // namespace vantorel::editor
