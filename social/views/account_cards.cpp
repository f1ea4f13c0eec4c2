#include "social/views/account_cards.h"

#include "social/social_account_service.h"
#include "social/social_error.h"
#include "social/social_posting_context.h"
#include "social/views/social_symbols.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel::social::views {

namespace DS = ui::DS;

namespace {

// An account's name: on one line it ends in "…" where the card is too narrow
// for it, the whole name then in its tooltip; wrapped, it shows whole.
class NameLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setFullText(const QString& text) {
        full_ = text;
        fit();
    }
    void fit() {
        const QString shown =
            wordWrap() ? full_
                       : fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width()));
        QLabel::setText(shown);
        setToolTip(shown == full_ ? QString() : full_);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        fit();
    }
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) fit();
    }

private:
    QString full_;
};

QFont weighted(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    return font;
}

QPixmap tintedCircle(const QString& symbol, const QColor& tint, const QColor& colour) {
    const qreal dpr = 2.0;
    QPixmap pm(QSize(44, 44) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = tint;
    fill.setAlphaF(0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(0, 0, 44, 44));
    p.drawPixmap(QPointF(12, 12), symbols::pixmap(symbol, colour, 20));
    return pm;
}

QPixmap circularAvatar(const QPixmap& source) {
    const qreal dpr = 2.0;
    QPixmap pm(QSize(44, 44) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, 44, 44));
    p.setClipPath(clip);
    const QPixmap filled =
        source.scaled(QSize(88, 88), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap(QRectF(0, 0, 44, 44), filled,
                 QRectF((filled.width() - 88) / 2.0, (filled.height() - 88) / 2.0, 88, 88));
    p.setClipping(false);
    QColor ring = DS::danger();
    ring.setAlphaF(0.4);
    p.setPen(QPen(ring, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(0.75, 0.75, 42.5, 42.5));
    return pm;
}

}  // namespace

QString AccountCard::cancelledText() {
    return SocialAccountService::instagramSignInCancelledText();
}

AccountCard::AccountCard(SocialPlatform platform, SocialAccountService& accounts, bool compact,
                         QWidget* parent)
    : QFrame(parent), platform_(platform), accounts_(accounts), compact_(compact) {
    setObjectName(QStringLiteral("accountCard.") + rawValue(platform));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(compact ? 0 : 14, compact ? 0 : 14, compact ? 0 : 14,
                               compact ? 0 : 14);
    column->setSpacing(compact ? 6 : 14);
    auto* row = new QHBoxLayout;
    row->setSpacing(compact ? 10 : 14);
    icon_ = new QLabel(this);
    icon_->setFixedSize(compact ? QSize(18, 18) : QSize(44, 44));
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(compact ? 2 : 3);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("accountStatus"));
    name_ = new NameLabel(this);
    name_->setObjectName(QStringLiteral("accountName"));
    name_->setWordWrap(compact);
    if (!compact) name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A narrow card wraps "✓ Instagram Connected" beside its button.
    status_->setWordWrap(!compact);
    texts->addWidget(status_);
    texts->addWidget(name_);
    row->addLayout(texts, 1);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(compact ? 50 : 40);
    progress_->setFixedHeight(6);
    row->addWidget(progress_, 0, Qt::AlignVCenter);
    connect_ = new QPushButton(QStringLiteral("Connect"), this);
    connect_->setObjectName(QStringLiteral("connectButton"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    disconnect_ = new QPushButton(QStringLiteral("Disconnect"), this);
    disconnect_->setObjectName(QStringLiteral("disconnectButton"));
    for (QPushButton* b : {connect_, cancel_, disconnect_}) {
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    if (!compact) {
        connect_->setDefault(false);
        ui::bindStyleSheet(connect_, [] {
            return QStringLiteral(
                       "QPushButton { background: %1; color: white; border: none;"
                       " border-radius: 6px; padding: 4px 12px; }")
                .arg(DS::accent().name());
        });
        cancel_->setFlat(true);
        cancel_->setFont(weighted(DS::fontCaption(), QFont::Medium));
        disconnect_->setFont(weighted(DS::fontCaption(), QFont::Medium));
        ui::bindStyleSheet(disconnect_, [] {
            QColor fill = DS::danger();
            fill.setAlphaF(0.12);
            return QStringLiteral(
                       "QPushButton { color: %1; background: rgba(%2,%3,%4,0.12);"
                       " border: none; border-radius: 6px; padding: 5px 10px; }")
                .arg(DS::danger().name())
                .arg(fill.red())
                .arg(fill.green())
                .arg(fill.blue());
        });
    }
    column->addLayout(row);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("accountError"));
    // The account's name and the error may carry the platform's own words:
    // shown as written, never read as markup.
    name_->setTextFormat(Qt::PlainText);
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setFont(DS::fontCaption());
    column->addWidget(error_);
    if (compact && platform == SocialPlatform::instagram) {
        note_ = ui::makeLabel(
            QStringLiteral("Professional Instagram linked to a Facebook Page. Until Meta App "
                           "Review, only tester accounts can Connect."),
            DS::fontCaption(), DS::textSecondary, this, true);
        column->addWidget(note_);
    }

    const bool youtube = platform == SocialPlatform::youtube;
    QObject::connect(
        connect_, &QPushButton::clicked, &accounts_,
        youtube ? &SocialAccountService::connectYouTube : &SocialAccountService::connectInstagram);
    QObject::connect(cancel_, &QPushButton::clicked, this, [this, youtube] {
        if (youtube)
            accounts_.cancelYouTubeSignIn();
        else
            accounts_.cancelInstagramSignIn(SocialError::authFailed(cancelledText()));
    });
    QObject::connect(disconnect_, &QPushButton::clicked, &accounts_,
                     youtube ? &SocialAccountService::disconnectYouTube
                             : &SocialAccountService::disconnectInstagram);
    QObject::connect(&accounts_, &SocialAccountService::changed, this, &AccountCard::refresh);
    refresh();
}

void AccountCard::loadAvatar(const QString& address) {
    if (address == avatarAddress_) return;
    avatarAddress_ = address;
    avatar_ = QPixmap();
    // Pictures from the sign-in answer are fetched only over https.
    const auto url = openableLink(address);
    if (!url) return;
    if (!network_) network_ = new QNetworkAccessManager(this);
    QNetworkReply* reply = network_->get(QNetworkRequest(*url));
    QPointer<AccountCard> self(this);
    QObject::connect(reply, &QNetworkReply::finished, this, [self, reply, address] {
        reply->deleteLater();
        if (!self || reply->error() != QNetworkReply::NoError || self->avatarAddress_ != address)
            return;
        QPixmap pm;
        if (pm.loadFromData(reply->readAll())) {
            self->avatar_ = pm;
            self->refresh();
        }
    });
}

void AccountCard::refresh() {
    const bool youtube = platform_ == SocialPlatform::youtube;
    const auto yt = accounts_.youtubeAccount();
    const auto ig = accounts_.instagramAccount();
    const bool connected = youtube ? yt.has_value() : ig.has_value();
    const bool signingIn =
        !connected && (youtube ? accounts_.isConnecting() : accounts_.isConnectingInstagram());
    const QString errorText =
        youtube ? accounts_.connectionError() : accounts_.instagramConnectionError();
    const QString name =
        youtube ? (yt ? yt->channelTitle : QString()) : (ig ? ig->displayHandle() : QString());

    if (compact_) {
        icon_->setPixmap(
            connected ? symbols::pixmap(QStringLiteral("checkmark.circle.fill"), DS::success(), 18)
                      : symbols::pixmap(QStringLiteral("xmark.circle.fill"), DS::warning(), 18));
        status_->setText(connected ? QStringLiteral("Connected") : QStringLiteral("Not connected"));
        status_->setFont(connected ? weighted(DS::fontBody(), QFont::Medium) : DS::fontBody());
        status_->setStyleSheet(QStringLiteral("color: %1;").arg(DS::textPrimary().name()));
        static_cast<NameLabel*>(name_)->setFullText(name);
        name_->setFont(DS::fontCaption());
        name_->setStyleSheet(QStringLiteral("color: %1;").arg(DS::textSecondary().name()));
        name_->setVisible(connected);
        progress_->setVisible(youtube && signingIn);
        connect_->setVisible(!connected && !signingIn);
        cancel_->setVisible(!youtube && signingIn);
        disconnect_->setVisible(false);
        error_->setText(errorText);
        error_->setStyleSheet(QStringLiteral("color: %1;").arg(DS::danger().name()));
        error_->setVisible(!connected && !errorText.isEmpty());
        if (note_) note_->setVisible(!connected);
        return;
    }

    if (connected && youtube) {
        loadAvatar(yt->thumbnailURL);
        icon_->setPixmap(!avatar_.isNull() ? circularAvatar(avatar_)
                                           : tintedCircle(QStringLiteral("person.circle.fill"),
                                                          QColor(Qt::transparent), DS::danger()));
    } else if (youtube) {
        icon_->setPixmap(
            tintedCircle(QStringLiteral("play.rectangle.fill"), DS::danger(), DS::danger()));
    } else {
        icon_->setPixmap(tintedCircle(QStringLiteral("camera.fill"),
                                      connected ? DS::success() : DS::warning(),
                                      DS::textPrimary()));
    }
    if (connected) {
        status_->setText(QStringLiteral("\u2713 ") + displayName(platform_) +
                         QStringLiteral(" Connected"));
        status_->setFont(weighted(DS::fontCaption(), QFont::DemiBold));
        status_->setStyleSheet(QStringLiteral("color: %1;").arg(DS::success().name()));
        static_cast<NameLabel*>(name_)->setFullText(name);
        name_->setFont(weighted(DS::fontBody(), QFont::Bold));
        name_->setStyleSheet(QStringLiteral("color: %1;").arg(DS::textPrimary().name()));
    } else {
        status_->setText(displayName(platform_));
        status_->setFont(weighted(DS::fontBody(), QFont::Bold));
        status_->setStyleSheet(QStringLiteral("color: %1;").arg(DS::textPrimary().name()));
        static_cast<NameLabel*>(name_)->setFullText(
            youtube ? QStringLiteral("Not connected")
                    : QStringLiteral("Testing \u2014 Professional accounts only"));
        name_->setFont(DS::fontCaption());
        name_->setStyleSheet(QStringLiteral("color: %1;").arg(DS::textSecondary().name()));
    }
    // The name keeps to one line; the not-connected wording may wrap.
    name_->setWordWrap(!connected);
    static_cast<NameLabel*>(name_)->fit();
    name_->setVisible(true);
    progress_->setVisible(signingIn);
    connect_->setVisible(!connected && !signingIn);
    cancel_->setVisible(signingIn && !youtube);
    disconnect_->setVisible(connected);
    error_->setText(errorText.isEmpty() ? QString() : QStringLiteral("\u26A0 ") + errorText);
    error_->setStyleSheet(QStringLiteral("color: %1; padding: 0 4px;").arg(DS::warning().name()));
    error_->setVisible(!connected && !errorText.isEmpty());
    QColor border = connected ? DS::success() : DS::separator();
    if (connected) border.setAlphaF(0.3);
    setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid rgba(%3,%4,%5,%6);"
                                 " border-radius: 8px; }")
                      .arg(objectName().replace(QLatin1Char('.'), QStringLiteral("\\.")),
                           DS::controlBackground().name())
                      .arg(border.red())
                      .arg(border.green())
                      .arg(border.blue())
                      .arg(border.alphaF()));
}

}  // namespace vantorel::social::views
