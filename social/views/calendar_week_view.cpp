/*
 * Shows a pageable week of days and the rows of the post queue. The calendar stores only its
 * inputs: the chosen time, the week offset, the schedules, the locale and the clock. Days, labels
 * and hit areas are worked out from these whenever needed, so a setter just stores its value and
 * asks for a repaint. A press goes through dayRect() to selectDay(), which may emit dateSelected.
 * A queue row builds its widgets once, then rechecks its status against the clock on every paint.
 */
#include "social/views/calendar_week_view.h"

#include "social/posting_texts.h"
#include "social/views/social_symbols.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel::social::views {

namespace DS = ui::DS;

namespace {

// Takes a level from 0 to 1 for all three channels; 0.4 gives #666666.
QColor grey(double g) {
    return QColor::fromRgbF(g, g, g);
}

// Shared by dayRect(), resizeEvent() and paintEvent(), so the header, arrows and cells move
// together when these change.
constexpr int kPadding = 12;
constexpr int kHeaderHeight = 20;

}  // namespace

CalendarWeekView::CalendarWeekView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendarWeekView"));
    setFixedHeight(90);
    setMinimumWidth(240);
    // Starts from the system clock, because now_ is still empty here; a later setNow() leaves this
    // value alone.
    selected_ = QDateTime::currentDateTime();
    // The arrows belong to no layout: they are children of this widget and resizeEvent() places
    // them.
    const auto chevron = [this](const QString& name, const QString& object) {
        auto* b = new QToolButton(this);
        b->setObjectName(object);
        b->setAutoRaise(true);
        b->setIcon(symbols::icon(name, grey(0.5), 12));
        b->setIconSize(QSize(12, 12));
        b->setFixedSize(20, 20);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        return b;
    };
    previous_ = chevron(QStringLiteral("chevron.left"), QStringLiteral("previousWeek"));
    next_ = chevron(QStringLiteral("chevron.right"), QStringLiteral("nextWeek"));
    previous_->setAccessibleName(QStringLiteral("Previous week"));
    next_->setAccessibleName(QStringLiteral("Next week"));
    connect(previous_, &QToolButton::clicked, this, &CalendarWeekView::showPreviousWeek);
    connect(next_, &QToolButton::clicked, this, &CalendarWeekView::showNextWeek);
}

// Emits nothing and does not page: a date outside the shown week is stored, but its circle appears
// only once that week is on screen. Past dates are accepted here; only selectDay() refuses them.
void CalendarWeekView::setSelectedDate(const QDateTime& date) {
    selected_ = date;
    update();
}

void CalendarWeekView::setSchedules(std::vector<ClipScheduleService::Schedule> schedules) {
    schedules_ = std::move(schedules);
    update();
}

void CalendarWeekView::setLocale(const QLocale& locale) {
    locale_ = locale;
    update();
}

// An empty function is allowed and puts today() back on the system clock.
void CalendarWeekView::setNow(std::function<QDateTime()> now) {
    now_ = std::move(now);
    update();
}

// Converts to local time before taking the date, so a UTC clock gives the user's day: 23:30 UTC is
// already tomorrow at UTC+2.
QDate CalendarWeekView::today() const {
    return (now_ ? now_() : QDateTime::currentDateTime()).toLocalTime().date();
}

// The offset has no limit and past weeks can be viewed; only choosing one of their days is
// blocked.
void CalendarWeekView::showPreviousWeek() {
    --weekOffset_;
    update();
}

void CalendarWeekView::showNextWeek() {
    ++weekOffset_;
    update();
}

// Recomputed on each call from today(), so the offset is relative to the current week, not to the
// selected date.
std::vector<QDate> CalendarWeekView::days() const {
    return weekDates(today(), weekOffset_, locale_);
}

QStringList CalendarWeekView::dayLetters() const {
    return weekDayLetters(days(), locale_);
}

QString CalendarWeekView::rangeText() const {
    return weekRangeText(days(), locale_);
}

// Counts schedules of any status, posted and failed ones included, and compares local days. It
// scans the whole list, and painting calls it once per shown day.
bool CalendarWeekView::hasPosts(const QDate& day) const {
    for (const auto& s : schedules_)
        if (s.scheduledAt.toLocalTime().date() == day) return true;
    return false;
}

bool CalendarWeekView::isPast(const QDate& day) const {
    return day < today();
}

// Ignores an index outside the shown week and any day before today. Today itself stays selectable
// even when the kept time of day has already passed.
void CalendarWeekView::selectDay(int index) {
    const auto shown = days();
    if (index < 0 || index >= static_cast<int>(shown.size())) return;
    const QDate day = shown[static_cast<size_t>(index)];
    if (isPast(day)) return;
    const QDateTime moved = moveToDay(selected_, day);
    // An invalid result keeps the old selection, and tapping the day already chosen changes
    // nothing; neither case emits the signal.
    if (!moved.isValid() || moved == selected_) {
        update();
        return;
    }
    // Stored before the signal, so a slot that reads selectedDate() gets the new time.
    selected_ = moved;
    update();
    emit dateSelected(moved);
}

// Used for both drawing and hit testing, so the two cannot drift apart. Seven cells share the
// width with six 4-pixel gaps, rounded down: at width 320, 296 remain inside the padding, each
// cell is (296 - 24) / 7 = 38 wide, cell 1 starts at 12 + 42 = 54, and 6 spare pixels stay at the
// right.
QRect CalendarWeekView::dayRect(int index) const {
    const int top = kPadding + kHeaderHeight + 6;
    const int width = this->width() - 2 * kPadding;
    const int cell = (width - 6 * 4) / 7;
    return {kPadding + index * (cell + 4), top, cell, height() - top - kPadding + 4};
}

// The left arrow's place is constant; the right one follows the width, so at 320 it sits at x =
// 320 - 12 - 4 - 20 = 284.
void CalendarWeekView::resizeEvent(QResizeEvent*) {
    previous_->move(kPadding + 4, kPadding);
    next_->move(width() - kPadding - 4 - next_->width(), kPadding);
}

void CalendarWeekView::mousePressEvent(QMouseEvent* event) {
    // Any mouse button selects. A press on a past day is still consumed here, although selectDay()
    // ignores it; presses in the gaps go on to the base class.
    for (int i = 0; i < 7; ++i)
        if (dayRect(i).contains(event->position().toPoint())) {
            selectDay(i);
            return;
        }
    QWidget::mousePressEvent(event);
}

void CalendarWeekView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp and
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 6, 6);
    p.fillPath(shape, DS::controlBackground());
    p.setPen(QPen(DS::separator(), 1));
    p.drawPath(shape);

    p.setFont(DS::fontCaption());
    p.setPen(DS::textSecondary());
    // Each side leaves 28 pixels beyond the padding: 4 before the arrow, 20 for it and 4 after, so
    // the range text never runs under an arrow.
    p.drawText(QRect(kPadding + 28, kPadding, width() - 2 * (kPadding + 28), kHeaderHeight),
               Qt::AlignCenter, rangeText());

    const auto shown = days();
    // Built from the same days as the numbers below, so letters and numbers belong to the same
    // week even if the clock crosses midnight during the paint.
    const QStringList letters = weekDayLetters(shown, locale_);
    const QDate selectedDay = selected_.toLocalTime().date();
    const QDate now = today();
    QColor faded = DS::textSecondary();
    faded.setAlphaF(0.45);
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        const QDate day = shown[static_cast<size_t>(i)];
        const QRect r = dayRect(i);
        const bool selected = day == selectedDay;
        const bool isToday = day == now;
        const bool past = day < now;
        p.setFont(DS::fontCaptionStrong());
        p.setPen(selected ? DS::textPrimary() : DS::textSecondary());
        p.drawText(QRect(r.x(), r.y(), r.width(), 14), Qt::AlignCenter, letters.value(i));
        // The circle's centre lies 32 below the cell top: 14 for the letter, a gap of 4 and the
        // radius of 14.
        const QPointF centre(r.center().x() + 0.5, r.y() + 14 + 4 + 14);
        const QRectF circle(centre.x() - 14, centre.y() - 14, 28, 28);
        // Selection wins over today: when both fall on one day, only the filled circle is drawn,
        // not the outline.
        if (selected) {
            p.setBrush(DS::accent());
            p.setPen(Qt::NoPen);
            p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        } else if (isToday) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(DS::textPrimary(), 1));
            p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        QFont number = DS::fontCaption();
        number.setBold(selected);
        p.setFont(number);
        // White is tested first, so a selected day in the past stays readable on the accent fill
        // instead of fading.
        p.setPen(selected ? QColor(Qt::white) : past ? faded : DS::textPrimary());
        p.drawText(circle, Qt::AlignCenter, QString::number(day.day()));
        p.setPen(Qt::NoPen);
        // With no pen and a transparent brush, a day without posts gets no visible dot.
        p.setBrush(hasPosts(day) ? DS::accent() : QColor(Qt::transparent));
        p.drawEllipse(QPointF(centre.x(), centre.y() + 14 + 4 + 2), 2, 2);
    }
}

// ---- queue rows -----------------------------------------------------------------------------

QString ScheduleQueueRow::statusLabel(const ClipScheduleService::Schedule& item,
                                      const QDateTime& now) {
    using S = ClipScheduleService::PostStatus;
    // The comparison is strict: a pending post due at 10:00 is still SCHEDULED at exactly 10:00
    // and becomes OVERDUE just after. Only pending posts depend on the clock.
    switch (item.status) {
        case S::pending:
            return item.scheduledAt < now ? QStringLiteral("OVERDUE") : QStringLiteral("SCHEDULED");
        case S::posted:
            return QStringLiteral("POSTED");
        case S::failed:
            return QStringLiteral("FAILED");
        case S::skipped:
            return QStringLiteral("SKIPPED");
    }
    return {};
}

QColor ScheduleQueueRow::statusColor(const ClipScheduleService::Schedule& item,
                                     const QDateTime& now) {
    using S = ClipScheduleService::PostStatus;
    // Must split the cases just as statusLabel() does, since showStatus() recolours only when the
    // label changes.
    switch (item.status) {
        case S::pending:
            return item.scheduledAt < now ? QColor::fromRgbF(1, 0.5, 0.3)
                                          : QColor::fromRgbF(0, 0.8, 1);
        case S::posted:
            return QColor::fromRgbF(0, 0.85, 0.5);
        case S::failed:
            return QColor::fromRgbF(1, 0.35, 0.35);
        case S::skipped:
            return grey(0.4);
    }
    return grey(0.4);
}

QString ScheduleQueueRow::platformLabel(const QString& platform) {
    // The match is exact and case-sensitive; any other name is shown unchanged.
    if (platform == QLatin1String("YouTube")) return QStringLiteral("\u25B6\uFE0F YouTube");
    if (platform == QLatin1String("Instagram")) return QStringLiteral("\U0001F4F8 Instagram");
    return platform;
}

QString ScheduleQueueRow::dateText(const QDateTime& when, const QLocale& locale) {
    // The quoted word is literal and stays English in every locale, while day and month names
    // follow the locale: Tue, Mar 4 at 3:05 PM.
    return locale.toString(when.toLocalTime(), QStringLiteral("ddd, MMM d 'at' h:mm AP"));
}

// Keeps its own copy of the schedule, so later changes to the caller's item do not reach the row.
ScheduleQueueRow::ScheduleQueueRow(const ClipScheduleService::Schedule& item,
                                   std::function<QDateTime()> now, QWidget* parent)
    : QFrame(parent), item_(item), now_(std::move(now)) {
    setObjectName(QStringLiteral("scheduleQueueRow"));
    // The selector names this object because QLabel is also a QFrame; a rule on the type would put
    // borders around the labels inside.
    ui::bindStyleSheet(this, [] {
        return QStringLiteral(
                   "#scheduleQueueRow { background: %1; border: 1px solid %2;"
                   " border-radius: 6px; }")
            .arg(DS::controlBackground().name(), DS::separator().name());
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    dot_ = new QLabel(this);
    dot_->setFixedSize(8, 8);
    row->addWidget(dot_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = ui::makeLabel(item.title, DS::fontCaptionStrong(), DS::textPrimary, this);
    title->setObjectName(QStringLiteral("queueTitle"));
    title->setMinimumWidth(40);
    // An ignored width hint stops a long title from widening the row; the title takes whatever
    // room is left, but at least 40 pixels.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* platform = new QLabel(platformLabel(item.platform), this);
    platform->setFont(DS::fontCaption());
    platform->setStyleSheet(QStringLiteral("color: %1;").arg(DS::textSecondary().name()));
    auto* dotSep = new QLabel(QStringLiteral("\u00B7"), this);
    dotSep->setStyleSheet(QStringLiteral("color: %1;").arg(grey(0.3).name()));
    date_ = new QLabel(dateText(item.scheduledAt), this);
    date_->setObjectName(QStringLiteral("queueDate"));
    date_->setFont(DS::fontCaption());
    line->addWidget(platform);
    line->addWidget(dotSep);
    line->addWidget(date_);
    line->addStretch(1);
    texts->addLayout(line);
    row->addLayout(texts, 1);
    badge_ = new QLabel(this);
    badge_->setObjectName(QStringLiteral("queueStatus"));
    badge_->setFont(DS::fontCaptionStrong());
    row->addWidget(badge_);
    delete_ = new QToolButton(this);
    delete_->setObjectName(QStringLiteral("queueDelete"));
    delete_->setAccessibleName(QStringLiteral("Delete scheduled post"));
    delete_->setAutoRaise(true);
    delete_->setIcon(symbols::icon(QStringLiteral("xmark"), grey(0.4), 12));
    delete_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; }"));
    delete_->setCursor(Qt::PointingHandCursor);
    // The row only reports the click; removing the schedule and the row is up to the receiver.
    connect(delete_, &QToolButton::clicked, this, &ScheduleQueueRow::deleteRequested);
    row->addWidget(delete_);
    // Uses the member, as the parameter was moved from in the initialiser list. Running it here
    // gives the badge its text before the first layout.
    showStatus(now_ ? now_() : QDateTime::currentDateTime());
}

void ScheduleQueueRow::paintEvent(QPaintEvent* event) {
    // The row's children paint after it in the same pass, with what this sets.
    showStatus(now_ ? now_() : QDateTime::currentDateTime());
    QFrame::paintEvent(event);
}

void ScheduleQueueRow::showStatus(const QDateTime& now) {
    const QString label = statusLabel(item_, now);
    // Besides saving work, this ends the repaint cycle: the setters below schedule another paint,
    // which comes back here and finds the label unchanged.
    if (label == shownStatus_) return;
    shownStatus_ = label;
    const QColor status = statusColor(item_, now);
    const bool overdue =
        item_.status == ClipScheduleService::PostStatus::pending && item_.scheduledAt < now;
    // Sixteen pixels at ratio 2 make an 8 by 8 dot in logical units, the fixed size of dot_, and
    // the painter below draws in those units.
    QPixmap pm(16, 16);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(status);
        p.drawEllipse(QRectF(0, 0, 8, 8));
    }
    dot_->setPixmap(pm);
    date_->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(overdue ? QColor::fromRgbF(1, 0.5, 0.3).name() : DS::textSecondary().name()));
    badge_->setText(label);
    QColor fill = status;
    fill.setAlphaF(0.12);
    // Each arg() fills the lowest-numbered marker left, so the calls must stay in the order
    // colour, red, green, blue, alpha.
    badge_->setStyleSheet(
        QStringLiteral("color: %1; background: rgba(%2,%3,%4,%5); padding: 3px 7px;"
                       " border-radius: 9px;")
            .arg(status.name())
            .arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue())
            .arg(fill.alphaF()));
}

}  // namespace vantorel::social::views
