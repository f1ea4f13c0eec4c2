#pragma once

#include "social/clip_schedule_service.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QLocale>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;

namespace vantorel::social::views {

// One week of days for choosing the day of a post: pages to other weeks,
// marks days that hold scheduled posts and moves the chosen time to a tapped
// day, keeping its time of day. Days before today cannot be chosen. The week
// starts on the locale's first day and the letters name the days in that
// order.
class CalendarWeekView : public QWidget {
    Q_OBJECT
public:
    explicit CalendarWeekView(QWidget* parent = nullptr);

    void setSelectedDate(const QDateTime& date);
    QDateTime selectedDate() const { return selected_; }
    void setSchedules(std::vector<ClipScheduleService::Schedule> schedules);
    void setLocale(const QLocale& locale);
    // The clock (tests fix it).
    void setNow(std::function<QDateTime()> now);

    int weekOffset() const { return weekOffset_; }
    void showPreviousWeek();
    void showNextWeek();
    std::vector<QDate> days() const;
    QStringList dayLetters() const;
    QString rangeText() const;
    bool hasPosts(const QDate& day) const;
    bool isPast(const QDate& day) const;
    // Taps the day at `index` of the shown week; nothing for a past day.
    void selectDay(int index);
    QRect dayRect(int index) const;

    QSize sizeHint() const override { return {320, 90}; }
    QSize minimumSizeHint() const override { return {240, 90}; }

signals:
    void dateSelected(const QDateTime& date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QDate today() const;

    QDateTime selected_;
    std::vector<ClipScheduleService::Schedule> schedules_;
    int weekOffset_ = 0;
    QLocale locale_;
    std::function<QDateTime()> now_;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
};

// One scheduled post in the Social tab's queue: status dot, title, platform
// and time, status badge and a delete button. Whether a pending post is
// overdue is judged against `now` each time the row paints, so a post whose
// time passes while the queue shows turns "OVERDUE" without a reload.
class ScheduleQueueRow : public QFrame {
    Q_OBJECT
public:
    ScheduleQueueRow(const ClipScheduleService::Schedule& item, std::function<QDateTime()> now,
                     QWidget* parent = nullptr);

    static QString statusLabel(const ClipScheduleService::Schedule& item, const QDateTime& now);
    static QColor statusColor(const ClipScheduleService::Schedule& item, const QDateTime& now);
    static QString platformLabel(const QString& platform);
    static QString dateText(const QDateTime& when, const QLocale& locale = QLocale());

    QToolButton* deleteButton() const { return delete_; }

signals:
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showStatus(const QDateTime& now);

    ClipScheduleService::Schedule item_;
    std::function<QDateTime()> now_;
    QLabel* dot_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* badge_ = nullptr;
    QToolButton* delete_ = nullptr;
    QString shownStatus_;
};

}  // namespace vantorel::social::views
