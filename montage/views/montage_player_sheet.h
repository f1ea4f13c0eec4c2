#pragma once

#include "core/clip.h"

#include <QWidget>

#include <functional>

class QMediaPlayer;
class QPushButton;

namespace vantorel::players {
class PlayerLayerView;
}

// The panel that plays a rendered montage clip: badge, title and length,
// "Show in Files", the picture (or a note that the file is gone) and the
// clip's score, category and summary. Escape or the close button dismiss it.
namespace vantorel::montage {

class MontagePlayerSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 720;

    explicit MontagePlayerSheet(core::Clip clip, QWidget* parent = nullptr);
    ~MontagePlayerSheet() override;

    bool fileFound() const { return fileFound_; }
    QMediaPlayer* player() const { return player_; }
    // The picture; none when the file is gone.
    players::PlayerLayerView* picture() const { return picture_; }
    // Where "Show in Files" goes; the default opens the file manager.
    void setRevealer(std::function<void(const QString&)> reveal) { reveal_ = std::move(reveal); }

signals:
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void close();

    core::Clip clip_;
    bool fileFound_ = true;
    QMediaPlayer* player_ = nullptr;
    players::PlayerLayerView* picture_ = nullptr;
    std::function<void(const QString&)> reveal_;
};

}  // namespace vantorel::montage
