#pragma once

#include "editor/player_backend.h"

namespace vantorel::editor::testsupport {

// A player that keeps what it is told, so the mix reaching it can be read.
class MixPlayer : public PlayerBackend {
public:
    void setSource(const QString&) override {}
    QString source() const override { return {}; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void seek(double s) override { position_ = s; }
    double position() const override { return position_; }
    bool isPlaying() const override { return playing; }
    void setVolume(double v) override { volume = v; }
    void setMuted(bool m) override { muted = m; }
    bool playing = false;
    double volume = -1;
    bool muted = false;

private:
    double position_ = 0;
};

}  // namespace vantorel::editor::testsupport
