#include "clips/virality_heatmap_view.h"

#include "clips/card_format.h"
#include "media/thumbnail_generator.h"
#include "ui/design_tokens.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace vantorel::clips {

namespace DS = ui::DS;

namespace {
constexpr double kSidePadding = 8;
constexpr double kTopPadding = 22;
constexpr double kAxisHeight = 16;
constexpr double kSwatch = 8;

// The score bands of scoreColor, best first, with the key's label.
struct Band {
    qint64 score;
    const char* label;
};
constexpr Band kBands[] = {{80, "80+"}, {60, "60+"}, {40, "40+"}, {0, "<40"}};
}  // namespace

ViralityHeatmapView::ViralityHeatmapView(std::vector<core::Clip> clips, double videoDuration,
                                         std::vector<double> heatmapScores, QString videoPath,
                                         std::function<void(double)> onSeekTo, QWidget* parent)
    : QWidget(parent),
      videoPath_(std::move(videoPath)),
      onSeekTo_(std::move(onSeekTo)),
      hoverFrames_(new media::ThumbnailGenerator(this)) {
    connect(hoverFrames_, &media::ThumbnailGenerator::imageChanged, this,
            qOverload<>(&QWidget::update));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("viralityHeatmap"));
    setToolTip(legendText());
    setVideoDuration(videoDuration);
    setClips(std::move(clips));
    setHeatmapScores(std::move(heatmapScores));
}

void ViralityHeatmapView::setClips(std::vector<core::Clip> clips) {
    clips_ = std::move(clips);
    // Low scores first, so the best peaks are drawn on top.
    std::stable_sort(clips_.begin(), clips_.end(), [](const auto& a, const auto& b) {
        return a.viralityScore < b.viralityScore;
    });
    update();
}

void ViralityHeatmapView::setVideoDuration(double seconds) {
    duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 1.0;
    update();
}

void ViralityHeatmapView::setHeatmapScores(std::vector<double> scores) {
    scores_.clear();
    for (double s : scores) scores_.push_back(std::isfinite(s) ? std::max(0.0, s) : 0.0);
    // Samples may come as fractions or as 0…100; keep them as 0…100.
    const bool fractions =
        !scores_.empty() && *std::max_element(scores_.begin(), scores_.end()) <= 1.0;
    if (fractions)
        for (double& s : scores_) s *= 100.0;
    for (double& s : scores_) s = std::min(s, 100.0);
    update();
}

QSize ViralityHeatmapView::sizeHint() const {
    return {640, 84};
}

QSize ViralityHeatmapView::minimumSizeHint() const {
    return {160, 84};
}

QRectF ViralityHeatmapView::graphRect() const {
    return QRectF(kSidePadding, kTopPadding, std::max(1.0, width() - 2 * kSidePadding),
                  std::max(1.0, height() - kTopPadding - kAxisHeight));
}

double ViralityHeatmapView::timeAtX(double x) const {
    const QRectF g = graphRect();
    const double fraction = std::clamp((x - g.left()) / g.width(), 0.0, 1.0);
    return fraction * duration_;
}

double ViralityHeatmapView::xAtTime(double seconds) const {
    const QRectF g = graphRect();
    return g.left() + std::clamp(seconds / duration_, 0.0, 1.0) * g.width();
}

std::optional<double> ViralityHeatmapView::sampledScoreAt(double seconds) const {
    if (scores_.empty()) return std::nullopt;
    if (scores_.size() == 1) return scores_.front();
    const double position = std::clamp(seconds / duration_, 0.0, 1.0) * (scores_.size() - 1);
    const auto i = static_cast<size_t>(std::floor(position));
    if (i + 1 >= scores_.size()) return scores_.back();
    const double f = position - i;
    return scores_[i] * (1 - f) + scores_[i + 1] * f;
}

std::optional<qint64> ViralityHeatmapView::scoreAt(double seconds) const {
    std::optional<qint64> best;
    for (const auto& clip : clips_)
        if (seconds >= clip.startTime && seconds <= clip.endTime)
            best = std::max(best.value_or(0), clip.viralityScore);
    if (best) return best;
    if (const auto sampled = sampledScoreAt(seconds))
        return static_cast<qint64>(std::lround(*sampled));
    return std::nullopt;
}

QString ViralityHeatmapView::hoverText(double seconds) const {
    const QString time = formatTimecode(seconds);
    if (const auto score = scoreAt(seconds)) return tr("%1 · Score %2").arg(time).arg(*score);
    return time;
}

QString ViralityHeatmapView::legendText() {
    return tr(
        "Each peak is a clip, as high as its score. Green: 80 and above · indigo: 60–79 · "
        "orange: 40–59 · red: under 40.");
}

QRectF ViralityHeatmapView::legendRect() const {
    const QFontMetricsF metrics(DS::fontCaption());
    double w = 0;
    for (const Band& band : kBands)
        w += kSwatch + 4 + metrics.horizontalAdvance(QString::fromLatin1(band.label)) + 10;
    return QRectF((width() - w) / 2.0, 0, w, kTopPadding - 4);
}

QImage ViralityHeatmapView::hoverFrame() const {
    return hoverX_ && !videoRefused_ ? hoverFrames_->image() : QImage();
}

QRectF ViralityHeatmapView::hoverFrameRect() const {
    const QImage frame = hoverFrame();
    if (frame.isNull() || !hoverX_) return {};
    const QRectF graph = graphRect().adjusted(0, 2, 0, -2);
    const double height = graph.height();
    const double width =
        std::min(graph.width(), height * double(frame.width()) / std::max(1, frame.height()));
    const double left = std::clamp(*hoverX_ - width / 2, graph.left(), graph.right() - width);
    return QRectF(left, graph.top(), width, height);
}

void ViralityHeatmapView::paintHoverFrame(QPainter& p) {
    const QRectF area = hoverFrameRect();
    if (area.isEmpty()) return;
    QPainterPath frame;
    frame.addRoundedRect(area, 4, 4);
    p.save();
    p.setClipPath(frame);
    p.drawImage(area, hoverFrame());
    p.restore();
    p.setPen(QPen(DS::textPrimary(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
}

void ViralityHeatmapView::paintLegend(QPainter& p) {
    const QRectF area = legendRect();
    const QFontMetricsF metrics(DS::fontCaption());
    p.setFont(DS::fontCaption());
    double x = area.left();
    for (const Band& band : kBands) {
        const QString label = QString::fromLatin1(band.label);
        p.setPen(Qt::NoPen);
        p.setBrush(scoreColor(band.score));
        p.drawRoundedRect(QRectF(x, area.center().y() - kSwatch / 2, kSwatch, kSwatch), 2, 2);
        x += kSwatch + 4;
        p.setPen(DS::textSecondary());
        const double w = metrics.horizontalAdvance(label);
        p.drawText(QRectF(x, area.top(), w + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   label);
        x += w + 10;
    }
}

void ViralityHeatmapView::setClickHint(const QString& hint) {
    clickHint_ = hint;
    update();
}

QString ViralityHeatmapView::headerText() const {
    const QString count = clips_.size() == 1 ? tr("1 clip") : tr("%1 clips").arg(clips_.size());
    if (!onSeekTo_) return count;
    return tr("%1 · %2").arg(count,
                             clickHint_.isEmpty() ? tr("click to play a moment") : clickHint_);
}

void ViralityHeatmapView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF graph = graphRect();

    p.setFont(DS::fontCaptionStrong());
    p.setPen(DS::textSecondary());
    p.drawText(QRectF(kSidePadding, 0, width() / 2.0, kTopPadding - 4),
               Qt::AlignLeft | Qt::AlignVCenter, tr("Highlights"));
    p.setFont(DS::fontCaption());
    p.drawText(QRectF(width() / 2.0, 0, width() / 2.0 - kSidePadding, kTopPadding - 4),
               Qt::AlignRight | Qt::AlignVCenter, headerText());
    if (!clips_.empty()) paintLegend(p);

    QPainterPath track;
    track.addRoundedRect(graph, 6, 6);
    p.fillPath(track, DS::windowBackground());
    p.save();
    p.setClipPath(track);
    paintSamples(p, graph);
    paintClips(p, graph);
    p.restore();
    paintAxis(p, graph);

    if (hoverX_) {
        const double x = std::clamp(*hoverX_, graph.left(), graph.right());
        p.setPen(QPen(DS::textPrimary(), 1));
        p.drawLine(QPointF(x, graph.top()), QPointF(x, graph.bottom()));
        paintHoverFrame(p);
    }
}

void ViralityHeatmapView::paintSamples(QPainter& p, const QRectF& graph) {
    if (scores_.size() < 2) return;
    QPainterPath curve;
    curve.moveTo(graph.bottomLeft());
    const int steps = std::max(2, static_cast<int>(graph.width() / 3));
    for (int i = 0; i <= steps; ++i) {
        const double t = duration_ * i / steps;
        const double s = sampledScoreAt(t).value_or(0);
        curve.lineTo(xAtTime(t), graph.bottom() - graph.height() * s / 100.0);
    }
    curve.lineTo(graph.bottomRight());
    curve.closeSubpath();
    QColor fill = DS::accent();
    fill.setAlphaF(0.18);
    p.fillPath(curve, fill);
}

void ViralityHeatmapView::paintClips(QPainter& p, const QRectF& graph) {
    for (const auto& clip : clips_) {
        const double x0 = xAtTime(clip.startTime);
        const double x1 = std::max(xAtTime(clip.endTime), x0 + 2);
        const double top = graph.bottom() -
                           graph.height() * std::clamp<qint64>(clip.viralityScore, 4, 100) / 100.0;
        const double ramp = std::min((x1 - x0) / 2, std::max(3.0, (x1 - x0) * 0.2));
        QPainterPath peak;
        peak.moveTo(x0 - ramp, graph.bottom());
        peak.cubicTo(x0, graph.bottom(), x0, top, x0 + ramp, top);
        peak.lineTo(x1 - ramp, top);
        peak.cubicTo(x1, top, x1, graph.bottom(), x1 + ramp, graph.bottom());
        peak.closeSubpath();
        const QColor color = scoreColor(clip.viralityScore);
        QLinearGradient g(QPointF(0, top), QPointF(0, graph.bottom()));
        QColor strong = color;
        strong.setAlphaF(0.85);
        QColor faint = color;
        faint.setAlphaF(0.25);
        g.setColorAt(0, strong);
        g.setColorAt(1, faint);
        p.fillPath(peak, g);
        p.setPen(QPen(color, 1.5));
        p.drawLine(QPointF(x0 + ramp, top), QPointF(x1 - ramp, top));
    }
}

void ViralityHeatmapView::paintAxis(QPainter& p, const QRectF& graph) {
    p.setFont(DS::fontCaption());
    p.setPen(DS::textSecondary());
    const double y = graph.bottom() + 2;
    const QRectF row(graph.left(), y, graph.width(), kAxisHeight - 2);
    p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, formatTimecode(0));
    p.drawText(row, Qt::AlignHCenter | Qt::AlignVCenter, formatTimecode(duration_ / 2));
    p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, formatTimecode(duration_));
}

void ViralityHeatmapView::mouseMoveEvent(QMouseEvent* event) {
    hoverX_ = event->position().x();
    const double t = timeAtX(*hoverX_);
    const QString tip = hoverText(t) + QLatin1Char('\n') + legendText();
    QToolTip::showText(event->globalPosition().toPoint(), tip, this);
    setToolTip(tip);
    if (!videoRefused_ && videoCheck_ && !videoCheck_()) {
        // Another video's picture under this one's clips.
        videoRefused_ = true;
        hoverFrames_->cancel();
    }
    if (!videoRefused_ && !videoPath_.isEmpty())
        hoverFrames_->generate(videoPath_, std::nullopt, t);
    update();
}

void ViralityHeatmapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (onSeekTo_) onSeekTo_(timeAtX(event->position().x()));
}

void ViralityHeatmapView::leaveEvent(QEvent*) {
    hoverX_.reset();
    hoverFrames_->cancel();
    QToolTip::hideText();
    setToolTip(legendText());
    update();
}

}  // namespace vantorel::clips
