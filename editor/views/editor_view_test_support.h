#pragma once

// For the editor screens' tests: a player that only keeps its position, and a
// private copy of the analysed talk's store with editor services over it.

#include "clips/clip_grid_test_support.h"
#include "core/database_service.h"
#include "editor/clip_editor_services.h"
#include "editor/player_backend.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vantorel::editor::testsupport {

class StillPlayer : public PlayerBackend {
public:
    void setSource(const QString& path) override { source_ = path; }
    QString source() const override { return source_; }
    void play() override {}
    void pause() override {}
    void seek(double seconds) override { position_ = seconds; }
    double position() const override { return position_; }
    bool isPlaying() const override { return false; }
    void setVolume(double) override {}
    void setMuted(bool) override {}

private:
    QString source_;
    double position_ = 0;
};

struct AnalysedTalkStore {
    QTemporaryDir dir;
    core::DatabaseService store;
    core::Project project;
    std::vector<core::Clip> clips;

    // False when the talk could not be analysed or gave no clips.
    bool openStore() {
        const auto& talk = clips::testsupport::analysedTalk();
        if (!talk.error.isEmpty()) return false;
        QFile::copy(talk.dir.filePath("analysis.db"), dir.filePath("editor.db"));
        store.open(dir.filePath("editor.db"));
        project = *store.fetchProject(talk.project.id);
        clips = store.fetchClips(project.id);
        return !clips.empty();
    }

    // Saves happen when the test says so; badges and tracking pauses are short.
    ClipEditorServices services() {
        ClipEditorServices s;
        s.store = &store;
        s.player = std::make_shared<StillPlayer>();
        s.workFolder = dir.filePath("work");
        s.sourceAspectRatio = 160.0 / 120.0;
        s.autoSaveDelayMs = 60000;
        s.savedBadgeMs = 20;
        s.trackingResumeMs = 1;
        return s;
    }
};

}  // namespace vantorel::editor::testsupport
