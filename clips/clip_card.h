#pragma once

#include "clips/clip_card_playback.h"
#include "core/clip.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAudioOutput;
class QLabel;
class QMediaPlayer;

namespace vantorel::players {
class VideoFrameHook;
}

namespace vantorel::clips {

class CardActionButton;
class CardSeekLine;
class CardThumbnail;

struct ClipCardActions {  // an empty action hides its button
    std::function<void()> onBeginInlinePlayback, onEdit, onExport, onToggleStar, onDelete,
        onWhyThisClip;
};

// A fixed-width card for the clip grid: a 9:16 thumbnail with the score ring,
// badges and duration, the title and hook below, and actions shown on hover.
// Building one is cheap (no player, no file access); a media player exists
// only while the card plays inline; it loops the clip's range, drawn into the
// picture area under the badges with the clip's colour grade applied, with a
// pause button, a seek line and a mute button along the picture's foot.
class ClipCard : public QWidget {
    Q_OBJECT
public:
    ClipCard(core::Clip clip, QString videoPath, bool isNew, bool isCustom, ClipCardActions actions,
             QWidget* parent = nullptr);
    ~ClipCard() override;

    void setClip(const core::Clip& clip);    // title, score, favourite changed
    void setThumbnail(const QImage& image);  // the grid loads thumbnails off the GUI thread
    void setInlinePlaying(bool playing);     // only the active card owns a media player
    // As a row of the list: as wide as it is given, the title and hook beside
    // the picture instead of below it.
    void setListRow(bool listRow);
    bool isListRow() const { return listRow_; }
    const core::Clip& clip() const;

    bool isInlinePlaying() const { return player_ != nullptr; }
    QMediaPlayer* mediaPlayer() const { return player_; }
    bool isHovered() const { return hovered_; }
    // The title and hook as shown: broken into lines and elided to fit.
    QString shownTitle() const;
    QString shownHook() const;
    // The text shown when inline playback failed; empty otherwise.
    QString playbackError() const { return playbackError_; }
    // Asked each time before the card plays its video, since the file may be
    // written over while the card is shown: the sentence saying why it is
    // not to be played, which playing then shows instead; nothing when it
    // may be played. A montage's own file is not asked about.
    void setVideoCheck(std::function<std::optional<QString>()> refusal) {
        videoCheck_ = std::move(refusal);
    }

    // Inline player controls; they do nothing while no player exists.
    void togglePause();
    bool isPaused() const { return userPaused_; }
    void setMuted(bool muted);
    bool isMuted() const { return muted_; }
    void seekTo(double fraction);  // share of the played range, 0…1
    CardPlaybackRange playbackRange() const;

    // The card's actions as a menu, for the keyboard's context-menu keys
    // and a right click; it opens at `globalPos` and deletes itself on close.
    void showActionMenu(const QPoint& globalPos);

    static constexpr int cardWidth = 200;
    static constexpr int thumbnailHeight = cardWidth * 16 / 9;

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TextFonts {
        QFont title;
        QFont hook;
    };
    static const TextFonts& textFonts();
    QRect titleRect() const;
    QRect hookRect() const;
    QString fullTitle() const;
    void layOutTexts() const;  // on first paint: most cards of a grid start off screen

    void buildUi();
    void refreshTexts();
    void ensureActions();  // the hover controls, made on first hover
    void refreshActionGlyphs();
    void setHovered(bool hovered);
    void updateActionVisibility();
    void startPlayer();
    void stopPlayer();
    void failPlayback(const QString& message);
    void onPlayerPosition(qint64 positionMs);
    void ensureControls();
    void ensureErrorLabel();
    void refreshControls();
    void retryPlayback();
    double playStart() const;
    double playEnd() const;
    QString playSource() const;

    core::Clip clip_;
    QString videoPath_;
    std::function<std::optional<QString>()> videoCheck_;
    bool isNew_;
    bool isCustom_;
    ClipCardActions actions_;
    bool hovered_ = false;
    QString playbackError_;
    bool userPaused_ = false;
    bool muted_ = false;

    CardThumbnail* thumb_ = nullptr;
    mutable QString titleShown_;
    mutable QString hookShown_;
    mutable bool textsLaidOut_ = false;
    bool listRow_ = false;
    QWidget* actionBar_ = nullptr;
    CardActionButton* playButton_ = nullptr;
    CardActionButton* editButton_ = nullptr;
    CardActionButton* exportButton_ = nullptr;
    CardActionButton* starButton_ = nullptr;
    CardActionButton* deleteButton_ = nullptr;
    CardActionButton* whyButton_ = nullptr;
    QWidget* controls_ = nullptr;  // made when the card first plays
    CardActionButton* pauseButton_ = nullptr;
    CardActionButton* muteButton_ = nullptr;
    CardSeekLine* seekLine_ = nullptr;
    QLabel* errorLabel_ = nullptr;  // made when a playback first fails

    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    players::VideoFrameHook* frames_ = nullptr;
};

}  // namespace vantorel::clips
