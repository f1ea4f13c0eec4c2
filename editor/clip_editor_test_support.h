#pragma once

// For the editor's tests, its models' and its screens' alike (and the screens
// above that open an editor): a player that only records what it is told, a
// private copy of the analysed talk's store with editor services over it, and
// a project of one generated video.

#include "core/database_service.h"
#include "editor/clip_editor_view_model.h"
#include "editor/player_backend.h"
#include "testing/analysed_talk.h"
#include "testing/media_fixtures.h"

#include <QFile>
#include <QMetaObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>
#include <vector>

namespace vantorel::editor::testsupport {

// Plays nothing and keeps what it is told: the sources, the seeks, play state,
// volume and mute. Its position moves only by a seek or advanceTo. One that
// reports its seeks lands each and says so through seekFinished on the next
// event-loop turn, as the Qt player does once the frame is there.
class FakePlayer : public PlayerBackend {
public:
    explicit FakePlayer(bool reportsSeeks = false) : reportsSeeks_(reportsSeeks) {}

    void setSource(const QString& path) override {
        source_ = path;
        sources << path;
    }
    QString source() const override { return source_; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void seek(double seconds) override {
        position_ = seconds;
        seeks.push_back(seconds);
        if (reportsSeeks_)
            QMetaObject::invokeMethod(
                this, [this, seconds] { emit seekFinished(seconds); }, Qt::QueuedConnection);
    }
    double position() const override { return position_; }
    bool isPlaying() const override { return playing; }
    void setVolume(double v) override { volume = v; }
    void setMuted(bool m) override { muted = m; }

    void advanceTo(double seconds) { position_ = seconds; }

    bool playing = false;
    bool muted = false;
    double volume = -1;
    QStringList sources;
    std::vector<double> seeks;

private:
    bool reportsSeeks_;
    QString source_;
    double position_ = 0;
};

// An autosave delay no test waits out: saves happen when the test says so.
inline constexpr int kSaveOnRequest = 60000;

// A copy of the analysed talk's store, and editors opened on its clips.
struct EditorWorld {
    QTemporaryDir dir;
    core::DatabaseService store;
    core::Project project;
    std::vector<core::Clip> clips;
    QStringList errors;

    // False when the talk could not be analysed or gave no clips;
    // vantorel::testing::analysedTalk().error says why.
    bool open() {
        const auto& talk = vantorel::testing::analysedTalk();
        if (!talk.error.isEmpty()) return false;
        QFile::copy(talk.storePath(), dir.filePath("editor.db"));
        store.open(dir.filePath("editor.db"));
        project = *store.fetchProject(talk.project.id);
        clips = store.fetchClips(project.id);
        return !clips.empty();
    }

    // Errors land in `errors`; badges and tracking pauses are short. Without
    // a player the editor plays nothing.
    ClipEditorServices services(int autoSaveMs = 20, std::shared_ptr<PlayerBackend> player = {}) {
        ClipEditorServices s;
        s.store = &store;
        s.player = std::move(player);
        s.showError = [this](const QString& message) { errors << message; };
        s.workFolder = dir.filePath("work");
        s.sourceAspectRatio = 160.0 / 120.0;
        s.autoSaveDelayMs = autoSaveMs;
        s.savedBadgeMs = 20;
        s.trackingResumeMs = 1;
        return s;
    }

    // For an editor window: a player that only records, saves on request.
    ClipEditorServices servicesWithPlayer(
        std::shared_ptr<PlayerBackend> player = std::make_shared<FakePlayer>()) {
        return services(kSaveOnRequest, std::move(player));
    }

    // For voice-overs: `recorder` records, counting down in 5 ms steps, over
    // a player that only records; saves on request.
    ClipEditorServices voiceOverServices(
        treatments::VoiceOverService& recorder,
        std::shared_ptr<PlayerBackend> player = std::make_shared<FakePlayer>()) {
        ClipEditorServices s = servicesWithPlayer(std::move(player));
        s.voiceOver = &recorder;
        s.voiceOverCountdownStepMs = 5;
        return s;
    }

    core::Clip stored(const QUuid& id) { return *store.fetchClip(id); }
};

// Editor services over `store` with work in `work`: no error hook, the
// source taken as 16:9, saves on request.
inline ClipEditorServices servicesFor(core::DatabaseService& store, const QString& work,
                                      std::shared_ptr<PlayerBackend> player = {}) {
    ClipEditorServices s;
    s.store = &store;
    s.player = std::move(player);
    s.workFolder = work;
    s.sourceAspectRatio = 16.0 / 9.0;
    s.autoSaveDelayMs = kSaveOnRequest;
    return s;
}

// The colour at the middle of the last frame a sink was given.
class ShownColour : public QObject {
public:
    explicit ShownColour(QVideoSink& sink) {
        connect(&sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            const QImage image = frame.toImage();
            if (!image.isNull()) colour = image.pixelColor(image.width() / 2, image.height() / 2);
        });
    }
    bool is(Qt::GlobalColor expected) const {
        const QColor want(expected);
        return colour.isValid() && std::abs(colour.red() - want.red()) < 60 &&
               std::abs(colour.green() - want.green()) < 60 &&
               std::abs(colour.blue() - want.blue()) < 60;
    }
    QColor colour;
};

// A project of one generated video in the application's shared store, and a
// clip of it.
struct VideoWorld {
    QTemporaryDir dir;
    core::Project project;
    core::Clip clip;

    bool open(const QString& video, double start, double end) {
        if (video.isEmpty()) return false;
        core::DatabaseService::shared().open(dir.filePath("store.db"));
        project = core::Project::create(QStringLiteral("Generated"), video,
                                        vantorel::testing::probeDuration(video));
        core::DatabaseService::shared().saveProject(project);
        clip.id = QUuid::createUuid();
        clip.projectId = project.id;
        clip.title = QStringLiteral("Generated clip");
        clip.startTime = start;
        clip.endTime = end;
        clip.createdAt = QDateTime::currentDateTimeUtc();
        core::DatabaseService::shared().saveClips({clip});
        return true;
    }
    ClipEditorServices services(std::shared_ptr<PlayerBackend> player = {}) {
        return servicesFor(core::DatabaseService::shared(), dir.filePath("work"),
                           std::move(player));
    }
    ~VideoWorld() { core::DatabaseService::shared().close(); }
};

// The texts of caption lines.
inline QStringList lineTexts(const captions::CaptionLines& lines) {
    QStringList texts;
    for (const auto& line : lines) texts << line.text;
    return texts;
}

// A word of the transcript well inside the clip's range (0.3 s from either
// end), after skipping `skip` such words; null when there is none.
inline const TrimWordItem* wordInside(const ClipEditorViewModel& model, int skip = 0) {
    for (const auto& word : model.captionText().wordTrimWords())
        if (word.absoluteStart > model.startTime() + 0.3 &&
            word.absoluteEnd < model.endTime() - 0.3 && skip-- <= 0)
            return &word;
    return nullptr;
}

// What a speech engine gives for the cut audio (file time, first word at
// `firstWord`): measured words vary in length and gap, spread words are
// evenly timed.
inline core::TranscriptSegments engineWords(const QStringList& said, bool measured,
                                            double firstWord = 2.1) {
    std::vector<core::WordTiming> words;
    double t = firstWord;
    for (const QString& word : said) {
        const double length = measured ? 0.18 + 0.03 * word.size() : 0.4;
        words.push_back(core::WordTiming::make(word, t, t + length));
        t += length + (measured ? 0.07 + 0.02 * (word.size() % 3) : 0.1);
    }
    return {core::TranscriptSegment::make(firstWord, t, said.join(' '), 1.0F, words)};
}

inline bool waitForAutosave(ClipEditorViewModel& model) {
    return QTest::qWaitFor([&] { return !model.isAutoSavePending() && !model.hasUnsavedChanges(); },
                           5000);
}

}  // namespace vantorel::editor::testsupport
