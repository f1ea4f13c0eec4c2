#include "app/home_view.h"

#include "app/app_state.h"
#include "app/brand_logo_mark.h"
#include "app/design_tokens.h"
#include "app/solid_card.h"
#include "app/theme_binding.h"

#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vantorel::app {

namespace {
// A shortcut drawn as a key cap.
class KeyCap : public QLabel {
public:
    KeyCap(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setFont(DS::fontCaptionStrong());
        setContentsMargins(8, 3, 8, 3);
        bindForeground(this, DS::textSecondary);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(DS::separator(), 1));
            p.setBrush(DS::windowBackground());
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
        QLabel::paintEvent(event);
    }
};

// One row of the command card: a title and its shortcut in a key cap.
void addCommandRow(QGridLayout* grid, int row, const QString& title, const QString& detail,
                   const QKeySequence& keys, QWidget* parent) {
    auto* text = new QVBoxLayout();
    text->setSpacing(2);
    QFont strong = DS::fontBody();
    strong.setWeight(QFont::DemiBold);
    text->addWidget(makeLabel(title, strong, DS::textPrimary, parent));
    text->addWidget(makeLabel(detail, DS::fontCaption(), DS::textSecondary, parent));
    grid->addLayout(text, row, 0);
    auto* cap = new KeyCap(keys.toString(QKeySequence::NativeText), parent);
    grid->addWidget(cap, row, 1, Qt::AlignRight | Qt::AlignVCenter);
}
}  // namespace

HomeView::HomeView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vantorel.import"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(DS::Spacing::xxxl, DS::Spacing::xxxl, DS::Spacing::xxxl,
                               DS::Spacing::xxxl);
    column->setSpacing(0);
    column->addStretch(3);
    column->addWidget(new BrandLogoMark(138, std::nullopt, true, 1.0, this), 0, Qt::AlignHCenter);
    column->addSpacing(DS::Spacing::l);
    auto* title = makeLabel(tr("Vantorel"), DS::fontLargeTitle(), DS::textPrimary, this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(DS::Spacing::s);
    auto* subtitle =
        makeLabel(tr("Turn long videos into short vertical clips, scored and captioned."),
                  DS::fontBody(), DS::textSecondary, this);
    subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle);
    column->addSpacing(DS::Spacing::xxl);

    auto* card = new SolidCard(DS::Radius::card, this);
    card->setFixedWidth(460);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(DS::Spacing::xl, DS::Spacing::l, DS::Spacing::xl, DS::Spacing::l);
    grid->setVerticalSpacing(DS::Spacing::l);
    addCommandRow(grid, 0, tr("Import Video…"), tr("Start a new project from a video file"),
                  QKeySequence(Qt::CTRL | Qt::Key_I), card);
    addCommandRow(grid, 1, tr("Open Projects…"), tr("Pick up where you left off"),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), card);
    addCommandRow(grid, 2, tr("Batch Queue…"), tr("Analyse several videos one after another"),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), card);
    column->addWidget(card, 0, Qt::AlignHCenter);
    column->addSpacing(DS::Spacing::l);

    storeNotice_ = makeLabel({}, DS::fontCaption(), DS::danger, this, true);
    storeNotice_->setAlignment(Qt::AlignCenter);
    column->addWidget(storeNotice_);
    column->addStretch(4);

    connect(&AppState::shared(), &AppState::storeAvailableChanged, this,
            &HomeView::refreshStoreNotice);
    refreshStoreNotice();
}

void HomeView::refreshStoreNotice() {
    const bool available = AppState::shared().isStoreAvailable();
    storeNotice_->setText(available ? QString()
                                    : tr("The project store could not be opened, so analyses are "
                                         "off until Vantorel restarts with a working store."));
    storeNotice_->setVisible(!available);
}

void HomeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DS::windowBackground());
}

}  // namespace vantorel::app
