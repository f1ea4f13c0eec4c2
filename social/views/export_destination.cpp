#include "social/views/export_destination.h"

#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel::social::views {

namespace DS = ui::DS;

QString rawValue(ExportSheetDestination destination) {
    return destination == ExportSheetDestination::local ? QStringLiteral("local")
                                                        : QStringLiteral("social");
}

std::optional<ExportSheetDestination> exportSheetDestinationFromRaw(const QString& raw) {
    if (raw == QLatin1String("local")) return ExportSheetDestination::local;
    if (raw == QLatin1String("social")) return ExportSheetDestination::social;
    return std::nullopt;
}

// ---- logo -----------------------------------------------------------------------------------

ExportBrandLogo::ExportBrandLogo(SocialPlatform platform, QWidget* parent)
    : QWidget(parent), platform_(platform) {
    setFixedSize(44, 44);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QImage ExportBrandLogo::image(SocialPlatform platform, int size) {
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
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
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(s * 0.67, s * 0.33), s * 0.04, s * 0.04);
    }
    return out;
}

void ExportBrandLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int side = std::min(width(), height());
    const qreal dpr = devicePixelRatioF();
    QImage img = image(platform_, static_cast<int>(side * dpr));
    img.setDevicePixelRatio(dpr);
    p.drawImage(QPointF((width() - side) / 2.0, (height() - side) / 2.0), img);
}

// ---- destination switch ------------------------------------------------------------------------

ExportSlidingSwitch::ExportSlidingSwitch(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.exportDestination"));
    setAccessibleName(QStringLiteral("Destination"));
    setFixedHeight(52);
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    const auto segment = [this, row](ExportSheetDestination d, const QString& label,
                                     const QString& hint) {
        auto* b = new QPushButton(label, this);
        b->setObjectName(QStringLiteral("destination.") + rawValue(d));
        b->setAccessibleName(label);
        b->setAccessibleDescription(hint);
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setFlat(true);
        QFont f = DS::fontBody();
        f.setWeight(QFont::DemiBold);
        b->setFont(f);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, d] { setSelection(d); });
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
        const QColor raised = DS::windowBackground().lightness() > 128 ? DS::controlBackground()
                                                                       : DS::surface().lighter(135);
        return QStringLiteral(
                   "#vantorel\\.exportDestination { background: %1; border: 1px solid %2;"
                   " border-radius: 12px; }"
                   "QPushButton { border: none; border-radius: 8px; padding: 11px 0;"
                   " color: %3; background: transparent; }"
                   "QPushButton:checked { background: %4; color: %5;"
                   " border-bottom: 1px solid rgba(0,0,0,0.12); }"
                   "QPushButton:focus { border: 2px solid %6; padding: 9px 0; outline: none; }")
            .arg(track.name(), DS::separator().name(), DS::textSecondary().name(), raised.name(),
                 DS::textPrimary().name(), DS::accent().name());
    });
    sync();
}

void ExportSlidingSwitch::setSelection(ExportSheetDestination destination) {
    const bool changed = destination != selection_;
    selection_ = destination;
    sync();
    if (changed) emit selectionChanged(destination);
}

QAbstractButton* ExportSlidingSwitch::segment(ExportSheetDestination destination) const {
    return destination == ExportSheetDestination::local ? local_ : social_;
}

void ExportSlidingSwitch::sync() {
    local_->setChecked(selection_ == ExportSheetDestination::local);
    social_->setChecked(selection_ == ExportSheetDestination::social);
}

// ---- platform chooser --------------------------------------------------------------------------

ExportSocialPlatformChooser::ExportSocialPlatformChooser(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.exportSocialPlatform"));
    setAccessibleName(QStringLiteral("Platform"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    const auto tile = [this, row](SocialPlatform platform) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("platform.") + rawValue(platform));
        b->setAccessibleName(displayName(platform));
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(44 + 10 + 20 + 36);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* column = new QVBoxLayout(b);
        column->setContentsMargins(0, 18, 0, 18);
        column->setSpacing(10);
        auto* logo = new ExportBrandLogo(platform, b);
        column->addWidget(logo, 0, Qt::AlignHCenter);
        QFont f = DS::fontBody();
        f.setWeight(QFont::DemiBold);
        auto* name = ui::makeLabel(displayName(platform), f, DS::textPrimary, b);
        name->setAlignment(Qt::AlignCenter);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(name);
        connect(b, &QPushButton::clicked, this, [this, platform] { setSelection(platform); });
        row->addWidget(b, 1);
        return b;
    };
    youtube_ = tile(SocialPlatform::youtube);
    instagram_ = tile(SocialPlatform::instagram);
    // The height is set in the style sheet too: the application's button
    // style gives every button a small minimum height, which would otherwise
    // replace this tile's and squash its logo and name to a sliver.
    ui::bindStyleSheet(this, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; border: 1px solid %2; border-radius: 12px;"
                   " padding: 0; min-height: %4px; }"
                   "QPushButton:checked { border: 2px solid %3; }"
                   "QPushButton:focus { border: 2px solid %5; outline: none; }")
            .arg(DS::controlBackground().name(), DS::separator().name(), DS::accent().name())
            .arg(44 + 10 + 20 + 36)
            .arg(DS::textPrimary().name());
    });
    sync();
}

void ExportSocialPlatformChooser::setSelection(SocialPlatform platform) {
    const bool changed = platform != selection_;
    selection_ = platform;
    sync();
    if (changed) emit selectionChanged(platform);
}

QAbstractButton* ExportSocialPlatformChooser::tile(SocialPlatform platform) const {
    return platform == SocialPlatform::youtube ? youtube_ : instagram_;
}

void ExportSocialPlatformChooser::sync() {
    youtube_->setChecked(selection_ == SocialPlatform::youtube);
    instagram_->setChecked(selection_ == SocialPlatform::instagram);
}

}  // namespace vantorel::social::views
