#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QMediaPlayer;
class QAudioOutput;
class QVideoSink;

namespace vantorel::editor {

// The editor's preview player, in source seconds. Seeks complete
// asynchronously: `seekFinished` reports the position reached, so a caller
// can tell its own seek from a later one.
class PlayerBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setSource(const QString& path) = 0;
    virtual QString source() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(double seconds) = 0;
    virtual double position() const = 0;
    virtual bool isPlaying() const = 0;
    // 0...1.
    virtual void setVolume(double volume) = 0;
    virtual void setMuted(bool muted) = 0;

signals:
    void seekFinished(double seconds);
    // Decoding or opening the media failed; the text is the backend's own.
    void failed(const QString& message);
};

// Qt Multimedia: one QMediaPlayer with its audio output (heard only where the
// machine has a sound device). The video frames go to `videoSink()`, which the
// editor's preview surface paints. While it does not play it is held paused,
// so it shows the frame at its position once new media is open and after
// every seek.
class QtPlayerBackend : public PlayerBackend {
    Q_OBJECT
public:
    explicit QtPlayerBackend(QObject* parent = nullptr);
    ~QtPlayerBackend() override;

    void setSource(const QString& path) override;
    QString source() const override;
    void play() override;
    void pause() override;
    void seek(double seconds) override;
    double position() const override;
    bool isPlaying() const override;
    void setVolume(double volume) override;
    void setMuted(bool muted) override;

    void setVideoSink(QVideoSink* sink);
    QMediaPlayer* mediaPlayer() const { return player_; }

private:
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QString source_;
    // A seek asked for while the media was still opening, in milliseconds.
    std::optional<qint64> pendingSeekMs_;
};

}  // namespace vantorel::editor
