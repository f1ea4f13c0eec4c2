/*
 * Lets the user pick where an export goes: a Local or Social switch, and tiles for YouTube or
 * Instagram. Both choosers work alike: a click calls setSelection(), which stores the choice,
 * passes it to the buttons through sync() and emits a signal only if it changed. Each button turns
 * being chosen into a level that a spring moves between 0 and 1, and its paint code mixes colours,
 * opacity and border width from that level. The logos are drawn in code, at the screen's pixel
 * density.
 */
#include "social/views/export_destination.h"

#include "ui/design_tokens.h"
#include "ui/motion.h"
#include "ui/theme_binding.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace vantorel::social::views {

namespace DS = ui::DS;

// Must stay the inverse of exportSheetDestinationFromRaw(). The switch also builds its segments'
// object names from these words, so changing one renames a widget too.
QString rawValue(ExportSheetDestination destination) {
    return destination == ExportSheetDestination::local ? QStringLiteral("local")
                                                        : QStringLiteral("social");
}

// Matches exactly, so an empty string or different capitals give no value and the caller must
// choose a fallback.
std::optional<ExportSheetDestination> exportSheetDestinationFromRaw(const QString& raw) {
    if (raw == QLatin1String("local")) return ExportSheetDestination::local;
    if (raw == QLatin1String("social")) return ExportSheetDestination::social;
    return std::nullopt;
}

// ---- logo -----------------------------------------------------------------------------------

ExportBrandLogo::ExportBrandLogo(SocialPlatform platform, QWidget* parent)
    : QWidget(parent), platform_(platform) {
    setFixedSize(44, 44);
    // Lets presses pass through to the tile underneath, which is the actual button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Every measure is a fraction of the size, so the mark keeps its proportions at any resolution.
// Any platform other than YouTube gets the gradient mark.
QImage ExportBrandLogo::image(SocialPlatform platform, int size) {
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the area outside the rounded shape is never
    // painted, so it has to be cleared first.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    if (platform == SocialPlatform::youtube) {
        // A red rounded play plate, 10:7, centred.
        const QRectF plate(0, s * 0.15, s, s * 0.7);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x00, 0x00));
        p.drawRoundedRect(plate, s * 0.18, s * 0.18);
        QPainterPath play;
        play.moveTo(s * 0.40, s * 0.33);
        play.lineTo(s * 0.68, s * 0.50);
        play.lineTo(s * 0.40, s * 0.67);
        play.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(play);
    } else {
        // The gradient runs from the bottom left corner to the top right, as y grows downwards.
        QLinearGradient g(QPointF(0, s), QPointF(s, 0));
        g.setColorAt(0.0, QColor(0xFE, 0xDA, 0x75));
        g.setColorAt(0.35, QColor(0xFA, 0x7E, 0x1E));
        g.setColorAt(0.6, QColor(0xD6, 0x29, 0x76));
        g.setColorAt(1.0, QColor(0x4F, 0x5B, 0xD5));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.26, s * 0.26);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, s * 0.08));
        p.drawRoundedRect(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6), s * 0.17, s * 0.17);
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.14, s * 0.14);
        // The outline pen must go before the small dot: at size 100 its 8-wide stroke would double
        // the dot's radius from 4 to 8.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(s * 0.67, s * 0.33), s * 0.04, s * 0.04);
    }
    return out;
}

// Draws the mark at device resolution and then tags the image with the ratio, so a side of 44 at
// 1.5 is rendered as 66 pixels and still covers 44 logical units. Without the tag it would appear
// too large.
void ExportBrandLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int side = std::min(width(), height());
    const qreal dpr = devicePixelRatioF();
    QImage img = image(platform_, static_cast<int>(side * dpr));
    img.setDevicePixelRatio(dpr);
    p.drawImage(QPointF((width() - side) / 2.0, (height() - side) / 2.0), img);
}

// ---- choices ----------------------------------------------------------------------------------

namespace {

// Starting and stopping must use the same key, or setChosen() could not stop the motion it started
// earlier.
constexpr const char* kChosenMotion = "chosen";

// The chosen segment is raised on the switch's track.
QColor raisedSegmentColor() {
    // A window lightness above 128 counts as a light theme. In a dark one the switch's track
    // already uses controlBackground, so the segment needs a lightened surface to stand out; 135
    // means 35 percent brighter.
    return DS::windowBackground().lightness() > 128 ? DS::controlBackground()
                                                    : DS::surface().lighter(135);
}

QColor mixed(const QColor& from, const QColor& to, double t) {
    return ui::interpolate(from, to, t).value<QColor>();
}

}  // namespace

ExportChoiceButton::ExportChoiceButton(QWidget* parent) : QAbstractButton(parent) {
    // A checkable button flips its own checked state on a click, before clicked is emitted. The
    // owner must therefore set the state again through setChosen() after each click.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

// The checked state changes at once, for accessibility and logic, while the drawn level may lag
// behind it on the spring.
void ExportChoiceButton::setChosen(bool chosen, double response, double damping, bool animated) {
    setChecked(chosen);
    const double target = chosen ? 1.0 : 0.0;
    if (!animated) {
        // A running motion has to stop first, otherwise its next step would overwrite the level
        // set here.
        ui::stopMotion(this, kChosenMotion);
        target_ = level_ = target;
        update();
        return;
    }
    // Compares targets rather than the current level, so repeated calls do not restart a spring in
    // flight. The exact comparison is fine because targets are only ever set to 0.0 or 1.0 here.
    if (target_ == target) return;  // already there, or on its way
    target_ = target;
    // Starts from the current level, so a change of mind halfway does not jump: a segment
    // deselected at 0.6 glides from 0.6 back to 0.
    ui::animateValue(this, kChosenMotion, level_, target,
                     ui::MotionCurve::spring(response, damping), [this](const QVariant& v) {
                         level_ = v.toDouble();
                         update();
                     });
}

double ExportChoiceButton::shownLevel() const {
    // A spring damped below 1 can overshoot, say to 1.03; the clamp keeps opacities and colour
    // mixes in their valid range.
    return std::clamp(level_, 0.0, 1.0);
}

void ExportChoiceButton::focusInEvent(QFocusEvent* event) {
    // Set anew each time focus arrives, so focus from a mouse click clears a flag left by earlier
    // keyboard use.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason ||
                     event->reason() == Qt::BacktabFocusReason ||
                     event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

ExportSwitchSegment::ExportSwitchSegment(const QString& label, QWidget* parent)
    : ExportChoiceButton(parent) {
    setText(label);
    QFont f = DS::fontBody();
    f.setWeight(QFont::DemiBold);
    // Stored on the widget so that sizeHint() measures the same font that paintEvent() draws with.
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize ExportSwitchSegment::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 22};
}

QColor ExportSwitchSegment::textColor() const {
    return mixed(DS::textSecondary(), DS::textPrimary(), shownLevel());
}

void ExportSwitchSegment::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = shownLevel();
    // The extra pixel at the bottom leaves room for the shadow, which is the same shape moved down
    // by one.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    // At level 0 nothing is filled and the track shows through. Shadow and fill fade in together:
    // at 0.5 the shadow's opacity is 0.06 and the fill's 0.5.
    if (t > 0) {
        p.setPen(Qt::NoPen);
        QColor shadow(Qt::black);
        shadow.setAlphaF(0.12 * t);
        p.setBrush(shadow);
        p.drawRoundedRect(r.translated(0, 1), 8, 8);
        QColor fill = raisedSegmentColor();
        fill.setAlphaF(t);
        p.setBrush(fill);
        p.drawRoundedRect(r, 8, 8);
    }
    // Drawn over the fill but under the text, and also on a segment that is not chosen, since
    // focus and choice are separate.
    if (showsFocusRing()) {
        p.setPen(QPen(DS::accent(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 7, 7);
    }
    p.setPen(textColor());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

ExportPlatformTile::ExportPlatformTile(SocialPlatform platform, QWidget* parent)
    : ExportChoiceButton(parent) {
    setObjectName(QStringLiteral("platform.") + rawValue(platform));
    setAccessibleName(displayName(platform));
    // Adds up the column below: 44 for the logo, 10 spacing, 20 for the name and two margins of
    // 18, 110 in all. Change it together with the layout.
    setMinimumHeight(44 + 10 + 20 + 36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 18, 0, 18);
    column->setSpacing(10);
    auto* logo = new ExportBrandLogo(platform, this);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    QFont f = DS::fontBody();
    f.setWeight(QFont::DemiBold);
    auto* name = ui::makeLabel(displayName(platform), f, DS::textPrimary, this);
    name->setAlignment(Qt::AlignCenter);
    // Like the logo, the name leaves mouse events to the tile, so the whole surface acts as one
    // button.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(name);
}

QColor ExportPlatformTile::borderColor() const {
    return mixed(DS::separator(), DS::accent(), shownLevel());
}

double ExportPlatformTile::borderWidth() const {
    // Grows from 1 pixel when not chosen to 2 when chosen, in step with the colour.
    return 1.0 + shownLevel();
}

void ExportPlatformTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool ring = showsFocusRing();
    // The focus ring replaces the normal border instead of adding a second one; its text colour
    // tells it apart from the accent border of a chosen tile.
    const double width = ring ? 2.0 : borderWidth();
    // A stroke is centred on its path, so insetting by half its width keeps it inside the widget.
    // The radius shrinks by the same half, so the outer corner stays at 12 while the border
    // thickens: 11 + 1 for a width of 2.
    const QRectF r = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    p.setPen(QPen(ring ? DS::textPrimary() : borderColor(), width));
    p.setBrush(DS::controlBackground());
    p.drawRoundedRect(r, 12 - width / 2, 12 - width / 2);
}

// ---- destination switch ------------------------------------------------------------------------

ExportSlidingSwitch::ExportSlidingSwitch(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.exportDestination"));
    setAccessibleName(QStringLiteral("Destination"));
    setFixedHeight(52);
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // the track and its border appear.
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    const auto segment = [this, row](ExportSheetDestination d, const QString& label,
                                     const QString& hint) {
        auto* b = new ExportSwitchSegment(label, this);
        b->setObjectName(QStringLiteral("destination.") + rawValue(d));
        b->setAccessibleName(label);
        b->setAccessibleDescription(hint);
        b->setToolTip(hint);
        // Captures the destination by value, because the lambda outlives this call. Clicks and
        // callers in code thus share one path.
        connect(b, &QAbstractButton::clicked, this, [this, d] { setSelection(d); });
        row->addWidget(b, 1);
        return b;
    };
    local_ = segment(ExportSheetDestination::local, QStringLiteral("Local"),
                     QStringLiteral("Save videos to this computer"));
    social_ = segment(ExportSheetDestination::social, QStringLiteral("Social"),
                      QStringLiteral("Post to YouTube or Instagram"));
    ui::bindStyleSheet(this, [] {
        // The track sits a shade off the window; the chosen segment is raised on it.
        const QColor track = DS::windowBackground().lightness() > 128
                                 ? DS::windowBackground().darker(106)
                                 : DS::controlBackground();
        // The object name contains a dot, which a style sheet would read as the start of a class
        // selector, so it is escaped.
        return QStringLiteral(
                   "#vantorel\\.exportDestination { background: %1; border: 1px solid %2;"
                   " border-radius: 12px; }")
            .arg(track.name(), DS::separator().name());
    });
    // Runs last because sync() uses both segment pointers, and without animation so the switch
    // opens in its settled state.
    sync(false);
}

void ExportSlidingSwitch::setSelection(ExportSheetDestination destination) {
    const bool changed = destination != selection_;
    selection_ = destination;
    // Runs even when the choice is the same: clicking the chosen segment has just unchecked it,
    // and this checks it again.
    sync(true);
    // Emitted last, when selection and buttons already agree. A call from code emits it as well,
    // not only a click.
    if (changed) emit selectionChanged(destination);
}

ExportSwitchSegment* ExportSlidingSwitch::segment(ExportSheetDestination destination) const {
    return destination == ExportSheetDestination::local ? local_ : social_;
}

void ExportSlidingSwitch::sync(bool animated) {
    // Both segments are updated from one value, so exactly one is chosen, and they share a spring
    // so the highlight leaves one as it reaches the other.
    local_->setChosen(selection_ == ExportSheetDestination::local, 0.22, 0.85, animated);
    social_->setChosen(selection_ == ExportSheetDestination::social, 0.22, 0.85, animated);
}

// ---- platform chooser --------------------------------------------------------------------------

ExportSocialPlatformChooser::ExportSocialPlatformChooser(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.exportSocialPlatform"));
    setAccessibleName(QStringLiteral("Platform"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    const auto tile = [this, row](SocialPlatform platform) {
        auto* b = new ExportPlatformTile(platform, this);
        // The tile only reports the click; which tile counts as chosen is decided in
        // setSelection().
        connect(b, &QAbstractButton::clicked, this, [this, platform] { setSelection(platform); });
        row->addWidget(b, 1);
        return b;
    };
    youtube_ = tile(SocialPlatform::youtube);
    instagram_ = tile(SocialPlatform::instagram);
    // Needs both tiles in place, and settles them without a motion on first show.
    sync(false);
}

void ExportSocialPlatformChooser::setSelection(SocialPlatform platform) {
    const bool changed = platform != selection_;
    selection_ = platform;
    // Needed for an unchanged platform too, as the click itself toggled the tile's checked state.
    sync(true);
    if (changed) emit selectionChanged(platform);
}

ExportPlatformTile* ExportSocialPlatformChooser::tile(SocialPlatform platform) const {
    return platform == SocialPlatform::youtube ? youtube_ : instagram_;
}

// Sets both tiles each time, so the old one lets go of its border while the new one gains it.
void ExportSocialPlatformChooser::sync(bool animated) {
    youtube_->setChosen(selection_ == SocialPlatform::youtube, 0.2, 0.85, animated);
    instagram_->setChosen(selection_ == SocialPlatform::instagram, 0.2, 0.85, animated);
}

}  // namespace vantorel::social::views
