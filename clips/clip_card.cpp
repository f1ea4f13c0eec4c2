#include "clips/clip_card.h"

#include "clips/card_format.h"
#include "clips/clip_card_glyphs.h"
#include "clips/score_ring.h"
#include "media/preview_player.h"
#include "model/clip_look.h"
#include "players/video_frame_hook.h"
#include "ui/appearance.h"
#include "ui/category_pill.h"
#include "ui/design_tokens.h"

#include <QAbstractButton>
#include <QAudioOutput>
#include <QEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcClipCard, "vantorel.clips.card")

namespace vantorel::clips {

namespace DS = ui::DS;
using glyphs::Glyph;

namespace {

constexpr int kTextAreaHeight = 86;
constexpr int kActionSize = 30;
constexpr int kPlaySize = 54;

// `text` broken into at most `maxLines` lines of `width`, the last one elided.
QString elideLines(const QString& text, const QFont& font, int width, int maxLines) {
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight,
                                        width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

void drawPill(QPainter& p, const QRectF& box, const QColor& fill, const QColor& textColor,
              const QString& text, const QFont& font) {
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(path, fill);
    p.setFont(font);
    p.setPen(textColor);
    p.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

// A round translucent button with a glyph, for use over the thumbnail.
class CardActionButton : public QAbstractButton {
public:
    CardActionButton(Glyph glyph, int size, QWidget* parent)
        : QAbstractButton(parent), glyph_(glyph) {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }
    void setGlyph(Glyph glyph, const QColor& tint = {}) {
        glyph_ = glyph;
        tint_ = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool hot = underMouse() || isDown();
        p.setPen(Qt::NoPen);
        p.setBrush(hot ? QColor(255, 255, 255, 235) : QColor(20, 20, 24, 170));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        QColor color = hot ? QColor(20, 20, 24) : QColor(Qt::white);
        if (tint_.isValid()) color = tint_;
        const qreal inset = width() * (glyph_ == Glyph::play ? 0.26 : 0.22);
        glyphs::draw(p, glyph_, QRectF(rect()).adjusted(inset, inset, -inset, -inset), color);
    }

private:
    Glyph glyph_;
    QColor tint_;
};

// A thin seek line over the playing picture: a press or drag seeks to that
// share of the played range.
class CardSeekLine : public QWidget {
public:
    std::function<void(double)> onSeek;

    explicit CardSeekLine(QWidget* parent) : QWidget(parent) {
        setFixedHeight(18);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QObject::tr("Seek"));
    }
    void setFraction(double fraction) {
        fraction = std::clamp(fraction, 0.0, 1.0);
        if (std::abs(fraction - fraction_) < 0.001) return;
        fraction_ = fraction;
        update();
    }
    double fraction() const { return fraction_; }

protected:
    void mousePressEvent(QMouseEvent* event) override { seekAt(event); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) seekAt(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal knob = 5;
        const QRectF track(knob, height() / 2.0 - 1.5, width() - 2 * knob, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawRoundedRect(track, 1.5, 1.5);
        const qreal x = track.left() + track.width() * fraction_;
        p.setBrush(DS::accent());
        p.drawRoundedRect(QRectF(track.left(), track.top(), x - track.left(), track.height()), 1.5,
                          1.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x, track.center().y()), knob, knob);
    }

private:
    void seekAt(QMouseEvent* event) {
        event->accept();
        if (event->button() != Qt::LeftButton && !(event->buttons() & Qt::LeftButton)) return;
        const qreal knob = 5;
        const double share = (event->position().x() - knob) / std::max(1.0, width() - 2 * knob);
        setFraction(share);
        if (onSeek) onSeek(fraction_);
    }

    double fraction_ = 0;
};

// The 9:16 picture area: the thumbnail (aspect-filled) or a placeholder, the
// badges and the duration.
class CardThumbnail : public QWidget {
public:
    struct State {
        QImage image;
        QString category;
        QString duration;
        QString error;
        bool isNew = false;
        bool isCustom = false;
        bool isFavorite = false;
        bool isExported = false;
        bool hovered = false;
        bool playing = false;
        const players::VideoFrameHook* frames = nullptr;  // the inline player's picture
        double progress = -1;                             // share of the range played, when playing
        qint64 score = 0;
        bool focused = false;  // the card has the keyboard focus
        bool listRow = false;  // the card's texts are on the right, not below
    };

    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    State state;

    explicit CardThumbnail(QWidget* parent) : QWidget(parent) {
        setFixedSize(ClipCard::cardWidth, ClipCard::thumbnailHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onDoubleClick) onDoubleClick();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && onClick)
            onClick();
    }

    void paintEvent(QPaintEvent*) override {
        // Drawn straight onto the window: a picture kept per card costs more
        // to make and fill than the few shapes it would save redrawing.
        QPainter painter(this);
        compose(painter);
    }

private:
    void compose(QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r = rect();
        const qreal radius = DS::Radius::card;
        // Rounded at the top only; the card's text area continues below (or,
        // in a list row, on the right).
        QPainterPath clip;
        clip.addRoundedRect(
            state.listRow ? r.adjusted(0, 0, radius, 0) : r.adjusted(0, 0, 0, radius), radius,
            radius);
        QPainterPath box;
        box.addRect(r);
        p.setClipPath(clip.intersected(box));
        paintPicture(p, r);
        paintShades(p, r);
        paintBadges(p, r);
        p.setClipping(false);
        constexpr int ring = 38;
        ScoreRing::paint(p, QRectF(DS::Spacing::s, DS::Spacing::s, ring, ring), state.score, true);
        if (state.focused) {
            // The card's focus ring, continued over the picture, which
            // covers the card's own edge up here.
            QPainterPath outline;
            const QRectF ring = state.listRow ? QRectF(0, 0, width() + radius, height())
                                              : QRectF(0, 0, width(), height() + radius);
            outline.addRoundedRect(ring.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            p.strokePath(outline, QPen(DS::accent(), 2.5));
        }
    }

    void paintPicture(QPainter& p, const QRectF& r) {
        if (state.frames && state.frames->hasFrame()) {
            players::drawAspectFill(p, r, state.frames->currentFrame());
            return;
        }
        if (!state.image.isNull()) {
            const QSizeF size =
                QSizeF(state.image.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(r.center().x() - size.width() / 2,
                                r.center().y() - size.height() / 2, size.width(), size.height());
            p.drawImage(target, state.image);
            return;
        }
        QLinearGradient g(r.topLeft(), r.bottomRight());
        const QColor base = ui::CategoryPill::color(state.category);
        g.setColorAt(0, base.darker(260));
        g.setColorAt(1, QColor(18, 18, 22));
        p.fillRect(r, g);
        if (state.hovered) return;  // the play button takes the middle
        const QColor faint(255, 255, 255, 70);
        glyphs::draw(p, Glyph::film, QRectF(r.center().x() - 22, r.center().y() - 22, 44, 44),
                     faint);
    }

    void paintShades(QPainter& p, const QRectF& r) {
        QLinearGradient top(r.topLeft(), QPointF(r.left(), r.top() + 70));
        top.setColorAt(0, QColor(0, 0, 0, 110));
        top.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 70), top);
        QLinearGradient bottom(QPointF(r.left(), r.bottom() - 80), r.bottomLeft());
        bottom.setColorAt(0, QColor(0, 0, 0, 0));
        bottom.setColorAt(1, QColor(0, 0, 0, 150));
        p.fillRect(QRectF(r.left(), r.bottom() - 80, r.width(), 80), bottom);
        if (state.hovered && !state.playing) p.fillRect(r, QColor(0, 0, 0, 70));
        // The sentence itself is a label below the play button's place.
        if (!state.error.isEmpty()) p.fillRect(r, QColor(0, 0, 0, 120));
    }

    void paintBadges(QPainter& p, const QRectF& r) {
        const QFont small = DS::fontCaptionStrong();
        const QFontMetricsF fm(small);
        const qreal h = fm.height() + 6;
        const qreal pad = DS::Spacing::s;

        // Bottom left: category, then "New" and custom; the player's controls
        // take their place while it plays.
        if (state.playing) return;
        qreal x = r.left() + pad;
        const qreal y = r.bottom() - pad - h;
        auto pill = [&](const QString& text, const QColor& fill, const QColor& ink) {
            const qreal w = fm.horizontalAdvance(text) + 14;
            drawPill(p, QRectF(x, y, w, h), fill, ink, text, small);
            x += w + DS::Spacing::xs;
        };
        pill(ui::CategoryPill::title(state.category), ui::CategoryPill::color(state.category),
             Qt::white);
        if (state.isNew) pill(QObject::tr("New"), DS::success(), Qt::white);
        if (state.isCustom) pill(QObject::tr("Custom"), DS::purple(), Qt::white);

        // Bottom right: duration.
        const qreal dw = fm.horizontalAdvance(state.duration) + 12;
        drawPill(p, QRectF(r.right() - pad - dw, y, dw, h), QColor(0, 0, 0, 160), Qt::white,
                 state.duration, small);

        // Top right: favourite and exported marks, hidden under the hover actions.
        if (state.hovered) return;
        qreal tx = r.right() - pad - h;
        auto mark = [&](Glyph glyph, const QColor& ink) {
            const QRectF box(tx, r.top() + pad, h, h);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 150));
            p.drawEllipse(box);
            glyphs::draw(p, glyph, box.adjusted(4, 4, -4, -4), ink);
            tx -= h + DS::Spacing::xs;
        };
        if (state.isFavorite) mark(Glyph::starFilled, QColor("#FFCC00"));
        if (state.isExported) mark(Glyph::checkmark, DS::success());
    }
};

ClipCard::ClipCard(core::Clip clip, QString videoPath, bool isNew, bool isCustom,
                   ClipCardActions actions, QWidget* parent)
    : QWidget(parent),
      clip_(std::move(clip)),
      videoPath_(std::move(videoPath)),
      isNew_(isNew),
      isCustom_(isCustom),
      actions_(std::move(actions)) {
    setFixedSize(cardWidth, thumbnailHeight + kTextAreaHeight);
    setAttribute(Qt::WA_Hover);
    // Focusable for the keyboard; the grid keeps one card as its Tab stop
    // and moves between them with the arrows.
    setFocusPolicy(Qt::StrongFocus);
    buildUi();
    refreshTexts();
    updateActionVisibility();
    connect(&ui::Theme::shared(), &ui::Theme::changed, this, [this] {
        refreshTexts();
        update();
    });
}

ClipCard::~ClipCard() {
    stopPlayer();
}

const core::Clip& ClipCard::clip() const {
    return clip_;
}

void ClipCard::buildUi() {
    thumb_ = new CardThumbnail(this);
    thumb_->setObjectName(QStringLiteral("clipCard.picture"));
    thumb_->move(0, 0);
    thumb_->onClick = [this] {
        if (player_) {
            togglePause();
            return;
        }
        if (!playbackError_.isEmpty()) {
            retryPlayback();
            return;
        }
        if (actions_.onBeginInlinePlayback) actions_.onBeginInlinePlayback();
    };
    thumb_->onDoubleClick = [this] {
        if (actions_.onEdit) actions_.onEdit();
    };
}

// The score ring, title and hook are drawn by the card and its picture, not
// held in widgets of their own: a grid makes hundreds of cards at once, and
// only the few on screen ever need their texts laid out.
QRect ClipCard::titleRect() const {
    if (listRow_)
        return {cardWidth + DS::Spacing::l, DS::Spacing::l,
                std::max(1, width() - cardWidth - 2 * DS::Spacing::l), 40};
    return {DS::Spacing::s + 2, thumbnailHeight + DS::Spacing::s,
            cardWidth - 2 * (DS::Spacing::s + 2), 40};
}

QRect ClipCard::hookRect() const {
    const QRect title = titleRect();
    return {title.x(), title.y() + 42, title.width(), 34};
}

void ClipCard::setListRow(bool listRow) {
    if (listRow == listRow_) return;
    listRow_ = listRow;
    thumb_->state.listRow = listRow;
    if (listRow) {
        setMinimumSize(cardWidth, thumbnailHeight);
        setMaximumSize(QWIDGETSIZE_MAX, thumbnailHeight);
    } else {
        setFixedSize(cardWidth, thumbnailHeight + kTextAreaHeight);
    }
    textsLaidOut_ = false;
    update();
}

void ClipCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    textsLaidOut_ = false;  // the list row's texts take its width
}

const ClipCard::TextFonts& ClipCard::textFonts() {
    static const TextFonts fonts = [] {
        TextFonts made{DS::fontBody(), DS::fontCaption()};
        made.title.setWeight(QFont::DemiBold);
        return made;
    }();
    return fonts;
}

QString ClipCard::fullTitle() const {
    const QString title = clip_.title.trimmed();
    return title.isEmpty() ? tr("Untitled clip") : title;
}

void ClipCard::layOutTexts() const {
    if (textsLaidOut_) return;
    const TextFonts& fonts = textFonts();
    // Titles and hooks are outside text: each shown line keeps its own
    // direction to itself.
    titleShown_ = isolatedText(elideLines(fullTitle(), fonts.title, titleRect().width(), 2));
    const QString hook = clip_.hookText.trimmed();
    hookShown_ = hook.isEmpty()
                     ? QString()
                     : isolatedText(elideLines(QStringLiteral("“%1”").arg(isolatedText(hook)),
                                               fonts.hook, hookRect().width(), 2));
    textsLaidOut_ = true;
}

QString ClipCard::shownTitle() const {
    layOutTexts();
    return titleShown_;
}

QString ClipCard::shownHook() const {
    layOutTexts();
    return hookShown_;
}

void ClipCard::ensureErrorLabel() {
    // Made on the first failure only: a style sheet is costly to apply, and a
    // grid builds hundreds of cards that never fail.
    if (errorLabel_) return;
    // A failed playback explains itself in the picture, below where the play
    // button sits, so the button never covers the sentence.
    errorLabel_ = new QLabel(thumb_);
    errorLabel_->setObjectName(QStringLiteral("clipCard.playbackError"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setFont(DS::fontCaption());
    errorLabel_->setStyleSheet(QStringLiteral(
        "QLabel { color: white; background: rgba(20, 20, 24, 210); border-radius: 8px;"
        " padding: 8px; }"));
}

void ClipCard::retryPlayback() {
    startPlayer();
    updateActionVisibility();
}

void ClipCard::ensureControls() {
    if (controls_) return;
    controls_ = new QWidget(thumb_);
    controls_->setObjectName(QStringLiteral("clipCard.controls"));
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DS::Spacing::xs + 2);
    pauseButton_ = new CardActionButton(Glyph::pause, 26, controls_);
    pauseButton_->setObjectName(QStringLiteral("clipCard.pause"));
    connect(pauseButton_, &QAbstractButton::clicked, this, &ClipCard::togglePause);
    seekLine_ = new CardSeekLine(controls_);
    seekLine_->setObjectName(QStringLiteral("clipCard.seek"));
    seekLine_->onSeek = [this](double fraction) { seekTo(fraction); };
    muteButton_ = new CardActionButton(Glyph::speaker, 26, controls_);
    muteButton_->setObjectName(QStringLiteral("clipCard.mute"));
    connect(muteButton_, &QAbstractButton::clicked, this, [this] { setMuted(!muted_); });
    row->addWidget(pauseButton_);
    row->addWidget(seekLine_, 1);
    row->addWidget(muteButton_);
    const int pad = DS::Spacing::s;
    controls_->setGeometry(pad, thumbnailHeight - pad - 26, cardWidth - 2 * pad, 26);
}

void ClipCard::refreshControls() {
    if (!controls_) return;
    const QString pauseTip = userPaused_ ? tr("Play") : tr("Pause");
    pauseButton_->setGlyph(userPaused_ ? Glyph::play : Glyph::pause);
    pauseButton_->setToolTip(pauseTip);
    pauseButton_->setAccessibleName(pauseTip);
    const QString muteTip = muted_ ? tr("Unmute") : tr("Mute");
    muteButton_->setGlyph(muted_ ? Glyph::speakerMuted : Glyph::speaker);
    muteButton_->setToolTip(muteTip);
    muteButton_->setAccessibleName(muteTip);
    controls_->setVisible(player_ != nullptr);
}

void ClipCard::togglePause() {
    if (!player_) return;
    userPaused_ = !userPaused_;
    if (userPaused_)
        player_->pause();
    else
        player_->play();
    refreshControls();
}

void ClipCard::setMuted(bool muted) {
    muted_ = muted;
    if (audio_) audio_->setMuted(muted);
    refreshControls();
}

void ClipCard::seekTo(double fraction) {
    if (!player_) return;
    const qint64 target = playbackRange().positionFor(fraction, player_->duration());
    player_->setPosition(target);
    if (seekLine_) seekLine_->setFraction(playbackRange().fractionAt(target, player_->duration()));
}

CardPlaybackRange ClipCard::playbackRange() const {
    CardPlaybackRange range;
    range.startMs = static_cast<qint64>(std::llround(playStart() * 1000));
    const double end = playEnd();
    range.endMs = end < 0 ? -1 : static_cast<qint64>(std::llround(end * 1000));
    return range;
}

void ClipCard::ensureActions() {
    if (actionBar_) return;
    playButton_ = new CardActionButton(Glyph::play, kPlaySize, thumb_);
    playButton_->setObjectName(QStringLiteral("clipCard.play"));
    playButton_->setToolTip(tr("Play"));
    playButton_->move((cardWidth - kPlaySize) / 2, (thumbnailHeight - kPlaySize) / 2);
    connect(playButton_, &QAbstractButton::clicked, this, [this] {
        if (!playbackError_.isEmpty())
            retryPlayback();
        else if (actions_.onBeginInlinePlayback)
            actions_.onBeginInlinePlayback();
    });

    actionBar_ = new QWidget(thumb_);
    auto* column = new QVBoxLayout(actionBar_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DS::Spacing::xs + 2);
    auto add = [&](Glyph glyph, const char* name, const QString& tip,
                   std::function<void()> ClipCardActions::*member) {
        auto* button = new CardActionButton(glyph, kActionSize, actionBar_);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        connect(button, &QAbstractButton::clicked, this, [this, member] {
            if (actions_.*member) (actions_.*member)();
        });
        column->addWidget(button);
        return button;
    };
    editButton_ = add(Glyph::edit, "clipCard.edit", tr("Edit"), &ClipCardActions::onEdit);
    exportButton_ =
        add(Glyph::exportShare, "clipCard.export", tr("Export"), &ClipCardActions::onExport);
    starButton_ = add(Glyph::star, "clipCard.star", tr("Favorite"), &ClipCardActions::onToggleStar);
    whyButton_ =
        add(Glyph::sparkles, "clipCard.why", tr("Why this clip?"), &ClipCardActions::onWhyThisClip);
    deleteButton_ = add(Glyph::trash, "clipCard.delete", tr("Delete"), &ClipCardActions::onDelete);

    refreshActionGlyphs();
}

void ClipCard::refreshTexts() {
    // Laid out again when next painted.
    textsLaidOut_ = false;
    const QString title = fullTitle();

    auto& s = thumb_->state;
    s.score = clip_.viralityScore;
    s.category = core::rawValue(clip_.category);
    s.duration = formatCardDuration(clip_.effectiveDuration());
    s.isNew = isNew_;
    s.isCustom = isCustom_;
    s.isFavorite = clip_.isFavorite;
    s.isExported = clip_.isExported;
    refreshActionGlyphs();
    setAccessibleName(title);
    setAccessibleDescription(clip_.hookText.trimmed());
    update();
    thumb_->update();
}

void ClipCard::refreshActionGlyphs() {
    if (!starButton_) return;
    starButton_->setGlyph(clip_.isFavorite ? Glyph::starFilled : Glyph::star,
                          clip_.isFavorite ? QColor("#FFCC00") : QColor());
    starButton_->setToolTip(clip_.isFavorite ? tr("Remove from Favorites")
                                             : tr("Add to Favorites"));
}

void ClipCard::setClip(const core::Clip& clip) {
    const bool rangeChanged = clip.startTime != clip_.startTime || clip.endTime != clip_.endTime;
    clip_ = clip;
    refreshTexts();
    if (rangeChanged && player_) player_->setPosition(playbackRange().startMs);
}

void ClipCard::setThumbnail(const QImage& image) {
    thumb_->state.image = image;
    thumb_->update();
}

void ClipCard::setInlinePlaying(bool playing) {
    // A failed start stays on screen until the card stops playing or the
    // user clicks the picture to try again; reloads of the grid don't retry.
    if (playing && (player_ || !playbackError_.isEmpty())) return;
    if (!playing && !player_ && playbackError_.isEmpty()) return;
    if (playing)
        startPlayer();
    else
        stopPlayer();
    updateActionVisibility();
}

void ClipCard::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void ClipCard::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void ClipCard::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    thumb_->state.hovered = hovered;
    updateActionVisibility();
    update();
    thumb_->update();
}

void ClipCard::updateActionVisibility() {
    const bool playing = player_ != nullptr;
    thumb_->state.playing = playing;
    if (playing) ensureControls();
    refreshControls();
    if (!playbackError_.isEmpty()) ensureErrorLabel();
    if (errorLabel_) {
        errorLabel_->setText(playbackError_);
        errorLabel_->setVisible(!playbackError_.isEmpty());
    }
    if (!playbackError_.isEmpty()) {
        const int side = DS::Spacing::m;
        const int top = (thumbnailHeight + kPlaySize) / 2 + DS::Spacing::s;
        const int width = cardWidth - 2 * side;
        const int height =
            std::min(errorLabel_->heightForWidth(width), thumbnailHeight - top - DS::Spacing::s);
        errorLabel_->setGeometry(side, top, width, height);
    }
    if (hovered_) ensureActions();
    if (!actionBar_) return;
    playButton_->setVisible(hovered_ && !playing &&
                            static_cast<bool>(actions_.onBeginInlinePlayback));
    editButton_->setVisible(static_cast<bool>(actions_.onEdit));
    exportButton_->setVisible(static_cast<bool>(actions_.onExport));
    starButton_->setVisible(static_cast<bool>(actions_.onToggleStar));
    whyButton_->setVisible(static_cast<bool>(actions_.onWhyThisClip));
    deleteButton_->setVisible(static_cast<bool>(actions_.onDelete));
    actionBar_->adjustSize();
    actionBar_->move(cardWidth - DS::Spacing::s - actionBar_->width(), DS::Spacing::s);
    actionBar_->setVisible(hovered_);
    thumb_->state.playing = playing;
}

void ClipCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, DS::Radius::card, DS::Radius::card);
    p.fillPath(path, DS::controlBackground());
    p.setPen(
        QPen(hovered_ || player_ ? DS::accent() : DS::separator(), hovered_ || player_ ? 1.5 : 1));
    if (hasFocus()) p.setPen(QPen(DS::accent(), 2.5));  // the keyboard focus ring
    p.drawPath(path);

    layOutTexts();
    const TextFonts& fonts = textFonts();
    p.setFont(fonts.title);
    p.setPen(DS::textPrimary());
    p.drawText(titleRect(), Qt::AlignLeft | Qt::AlignTop, titleShown_);
    if (!hookShown_.isEmpty()) {
        p.setFont(fonts.hook);
        p.setPen(DS::textSecondary());
        p.drawText(hookRect(), Qt::AlignLeft | Qt::AlignTop, hookShown_);
    }
}

bool ClipCard::event(QEvent* event) {
    // The whole title and hook, over their elided lines.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString hook = clip_.hookText.trimmed();
        if (titleRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), fullTitle(), this, titleRect());
        else if (!hook.isEmpty() && hookRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), hook, this, hookRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ClipCard::showActionMenu(const QPoint& globalPos) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("clipCard.menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [&](const QString& text, std::function<void()> ClipCardActions::*member) {
        if (!(actions_.*member)) return;
        // Run after the menu has closed: an action may open a sheet or
        // remove this card.
        menu->addAction(
            text, this,
            [this, member] {
                if (actions_.*member) (actions_.*member)();
            },
            Qt::QueuedConnection);
    };
    add(tr("Edit"), &ClipCardActions::onEdit);
    add(tr("Export"), &ClipCardActions::onExport);
    add(clip_.isFavorite ? tr("Remove from Favorites") : tr("Add to Favorites"),
        &ClipCardActions::onToggleStar);
    add(tr("Why this clip?"), &ClipCardActions::onWhyThisClip);
    if (actions_.onDelete) menu->addSeparator();
    add(tr("Delete"), &ClipCardActions::onDelete);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(globalPos);
}

void ClipCard::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu opens over the card's picture.
    const bool byMouse = event->reason() == QContextMenuEvent::Mouse;
    showActionMenu(byMouse ? event->globalPos() : mapToGlobal(thumb_->geometry().center()));
    event->accept();
}

void ClipCard::keyPressEvent(QKeyEvent* event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // The Menu key and Shift+F10 open the actions (the key press is taken
    // here, so no second menu follows from it); Delete asks to delete the
    // clip as the card's Delete button does.
    if ((event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        showActionMenu(mapToGlobal(thumb_->geometry().center()));
        return;
    }
    if (event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier && actions_.onDelete) {
        actions_.onDelete();
        return;
    }
    // Space plays or pauses, as a click on the picture; Enter opens the clip
    // as a double click does, or plays it where there is nothing to open.
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
            case Qt::Key_Space:
                thumb_->onClick();
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (actions_.onEdit)
                    actions_.onEdit();
                else
                    thumb_->onClick();
                return;
            default:
                break;
        }
    }
    QWidget::keyPressEvent(event);
}

void ClipCard::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    thumb_->state.focused = true;
    thumb_->update();
    update();
}

void ClipCard::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    thumb_->state.focused = false;
    thumb_->update();
    update();
}

// Inline playback ------------------------------------------------------------

QString ClipCard::playSource() const {
    if (clip_.isMontage && clip_.renderedFileURL && !clip_.renderedFileURL->isEmpty())
        return *clip_.renderedFileURL;
    return videoPath_;
}

double ClipCard::playStart() const {
    return clip_.isMontage && clip_.renderedFileURL ? 0.0 : std::max(0.0, clip_.startTime);
}

double ClipCard::playEnd() const {
    if (clip_.isMontage && clip_.renderedFileURL) return -1;  // the whole rendered file
    return std::max(clip_.endTime, playStart() + 0.1);
}

void ClipCard::startPlayer() {
    stopPlayer();
    const QString source = playSource();
    if (source == videoPath_ && videoCheck_) {
        if (const std::optional<QString> refused = videoCheck_()) {
            failPlayback(*refused);
            return;
        }
    }
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        failPlayback(tr("The source video can't be found. It may have been moved or deleted."));
        return;
    }
    const media::PreviewPlayer made = media::makePreviewPlayer(this);
    player_ = made.player;
    audio_ = made.audio;
    audio_->setMuted(muted_);
    userPaused_ = false;
    // Frames are drawn by the picture area itself, so the score, badges and
    // actions stay on top of the playing video.
    frames_ = new players::VideoFrameHook(this);
    frames_->setAdjustments(model::ClipLook::of(clip_).colour);
    frames_->attach(player_);
    connect(frames_, &players::VideoFrameHook::frameChanged, thumb_, qOverload<>(&QWidget::update));
    thumb_->state.frames = frames_;

    connect(player_, &QMediaPlayer::positionChanged, this, &ClipCard::onPlayerPosition);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (!player_) return;
                if (status == QMediaPlayer::LoadedMedia) {
                    player_->setPosition(playbackRange().startMs);
                    if (!userPaused_) player_->play();
                } else if (status == QMediaPlayer::EndOfMedia) {
                    player_->setPosition(playbackRange().startMs);
                    if (!userPaused_) player_->play();
                } else if (status == QMediaPlayer::InvalidMedia) {
                    failPlayback(
                        tr("This video can't be played. Its file may be damaged or in a "
                           "format this computer can't decode."));
                }
            });
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                if (error == QMediaPlayer::NoError) return;
                qCWarning(lcClipCard) << "[ClipCard] inline playback failed:" << text;
                if (error == QMediaPlayer::AccessDeniedError)
                    failPlayback(
                        tr("This video can't be played. Vantorel isn't allowed to read "
                           "its file."));
                else
                    failPlayback(
                        tr("This video can't be played. Its file may be damaged or in a "
                           "format this computer can't decode."));
            });
    qCInfo(lcClipCard) << "[ClipCard] inline playback" << clip_.id.toString(QUuid::WithoutBraces);
    player_->setSource(QUrl::fromLocalFile(source));
}

void ClipCard::onPlayerPosition(qint64 positionMs) {
    if (!player_) return;
    const CardPlaybackRange range = playbackRange();
    const qint64 duration = player_->duration();
    thumb_->state.progress = range.fractionAt(positionMs, duration);
    if (seekLine_) seekLine_->setFraction(thumb_->state.progress);
    // Loop the clip's range while the card stays the playing one.
    if (range.isPastEnd(positionMs, duration)) player_->setPosition(range.startMs);
    thumb_->update();
}

void ClipCard::stopPlayer() {
    playbackError_.clear();
    userPaused_ = false;
    thumb_->state.error.clear();
    if (player_) {
        player_->disconnect(this);
        player_->stop();
        player_->setVideoOutput(static_cast<QObject*>(nullptr));
        delete player_;
        player_ = nullptr;
    }
    delete audio_;
    audio_ = nullptr;
    thumb_->state.frames = nullptr;
    thumb_->state.progress = -1;
    delete frames_;
    frames_ = nullptr;
    thumb_->update();
}

void ClipCard::failPlayback(const QString& message) {
    // Leave the slot handlers first; the player is torn down on the next turn.
    QMediaPlayer* player = player_;
    players::VideoFrameHook* frames = frames_;
    QAudioOutput* audio = audio_;
    if (player) player->disconnect(this);
    player_ = nullptr;
    frames_ = nullptr;
    audio_ = nullptr;
    thumb_->state.frames = nullptr;
    thumb_->state.progress = -1;
    if (player) player->deleteLater();
    if (frames) frames->deleteLater();
    if (audio) audio->deleteLater();
    playbackError_ = message;
    thumb_->state.error = message;
    updateActionVisibility();
    thumb_->update();
}

}  // namespace vantorel::clips
