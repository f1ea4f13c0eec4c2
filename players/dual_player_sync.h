#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

#include <QMediaPlayer>

namespace vantorel::players {

// Keeps a follower player in step with a primary one: same source, same
// play/pause state and rate, and its position pulled back to the primary's
// whenever the two drift apart by more than a small tolerance (tighter while
// paused, so scrubbing shows the same frame in both).
class DualPlayerSync : public QObject {
    Q_OBJECT
public:
    explicit DualPlayerSync(QObject* parent = nullptr);
    ~DualPlayerSync() override;

    static constexpr qint64 playingToleranceMs = 120;
    static constexpr qint64 pausedToleranceMs = 20;

    // Starts following; either nullptr stops. The follower is muted by the caller.
    void attach(QMediaPlayer* primary, QMediaPlayer* follower);
    void detach();
    QMediaPlayer* primary() const { return primary_; }
    QMediaPlayer* follower() const { return follower_; }

    // Brings the follower to the primary's source, state, rate and position now.
    void syncNow();

    // The position to seek the follower to, or nothing when it is close enough.
    static std::optional<qint64> correction(qint64 primaryMs, qint64 followerMs, bool playing);

private:
    void syncSource();
    void syncState();
    void syncPosition();

    QPointer<QMediaPlayer> primary_;
    QPointer<QMediaPlayer> follower_;
    QTimer timer_;
    QElapsedTimer lastSeek_;
    QList<QMetaObject::Connection> connections_;
};

}  // namespace vantorel::players
