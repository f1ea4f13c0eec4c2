#pragma once

// Shared by the custom clip tests: a player that only records what it was
// told, and a store holding a copy of the analysed talk.

#include "clips/clip_grid_test_support.h"
#include "editor/player_backend.h"

#include <QMetaObject>

#include <vector>

namespace vantorel::customclip::testsupport {

// Plays nothing; seeks land at once and report back on the next event-loop turn.
class FakePlayer : public editor::PlayerBackend {
public:
    void setSource(const QString& path) override { source_ = path; }
    QString source() const override { return source_; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void seek(double seconds) override {
        position_ = seconds;
        seeks.push_back(seconds);
        QMetaObject::invokeMethod(
            this, [this, seconds] { emit seekFinished(seconds); }, Qt::QueuedConnection);
    }
    double position() const override { return position_; }
    bool isPlaying() const override { return playing; }
    void setVolume(double v) override { volume = v; }
    void setMuted(bool m) override { muted = m; }

    void advanceTo(double seconds) { position_ = seconds; }

    bool playing = false;
    bool muted = true;
    double volume = -1;
    std::vector<double> seeks;

private:
    QString source_;
    double position_ = 0;
};

}  // namespace vantorel::customclip::testsupport
