#pragma once

// For the editor models' tests: a player that only records what it is told,
// and a private copy of the analysed talk's store with editor services over it.

#include "clips/clip_grid_test_support.h"
#include "core/database_service.h"
#include "editor/clip_editor_view_model.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace vantorel::editor::testsupport {

class FakePlayer : public PlayerBackend {
public:
    void setSource(const QString& path) override { source_ = path; }
    QString source() const override { return source_; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void seek(double seconds) override {
        position_ = seconds;
        seeks.push_back(seconds);
    }
    double position() const override { return position_; }
    bool isPlaying() const override { return playing; }
    void setVolume(double v) override { volume = v; }
    void setMuted(bool m) override { muted = m; }

    void advanceTo(double seconds) { position_ = seconds; }

    bool playing = false;
    bool muted = false;
    double volume = -1;
    std::vector<double> seeks;

private:
    QString source_;
    double position_ = 0;
};

// A copy of the analysed talk's store, and editors opened on its clips.
struct EditorWorld {
    QTemporaryDir dir;
    core::DatabaseService store;
    core::Project project;
    std::vector<core::Clip> clips;
    QStringList errors;

    bool open() {
        const auto& talk = clips::testsupport::analysedTalk();
        if (!talk.error.isEmpty()) return false;
        QFile::copy(talk.dir.filePath("analysis.db"), dir.filePath("editor.db"));
        store.open(dir.filePath("editor.db"));
        project = *store.fetchProject(talk.project.id);
        clips = store.fetchClips(project.id);
        return !clips.empty();
    }

    ClipEditorServices services(int autoSaveMs = 20) {
        ClipEditorServices s;
        s.store = &store;
        s.showError = [this](const QString& message) { errors << message; };
        s.workFolder = dir.filePath("work");
        s.sourceAspectRatio = 160.0 / 120.0;
        s.autoSaveDelayMs = autoSaveMs;
        s.savedBadgeMs = 20;
        s.trackingResumeMs = 1;
        return s;
    }

    core::Clip stored(const QUuid& id) { return *store.fetchClip(id); }
};

inline bool waitForAutosave(ClipEditorViewModel& model) {
    return QTest::qWaitFor([&] { return !model.isAutoSavePending() && !model.hasUnsavedChanges(); },
                           5000);
}

}  // namespace vantorel::editor::testsupport
