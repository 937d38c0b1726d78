#include "components/agenda_calendar.h"

#include "theme/app_colors.h"

#include <QPainter>
#include <QTextCharFormat>

AgendaCalendar::AgendaCalendar(QWidget* parent) : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("agendaCalendar"));
    setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    setFirstDayOfWeek(Qt::Monday);
    setDateRange(QDate(2020, 1, 1), QDate(2030, 12, 31));
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setMinimumHeight(300);
    QTextCharFormat weekend;
    weekend.setForeground(AppColors::error);
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
    setStyleSheet(QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: white; }"
                                 "QCalendarWidget QToolButton { color: %1; font-weight: 600; background: transparent; }"
                                 "QCalendarWidget QAbstractItemView { background: white; selection-background-color: "
                                 "transparent; selection-color: %1; }")
                      .arg(AppColors::textPrimary.name()));
}

void AgendaCalendar::setDayCounts(const QHash<QDate, int>& counts)
{
    m_counts = counts;
    updateCells();
}

int AgendaCalendar::dotsOn(const QDate& day) const
{
    return qMin(kMaxDots, m_counts.value(day));
}

void AgendaCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    painter->save();
    painter->fillRect(rect, AppColors::white);
    if (date.month() != monthShown() || date.year() != yearShown()) {
        painter->restore();
        return; // neighbouring months stay blank
    }
    painter->setRenderHint(QPainter::Antialiasing);
    const int side = qMin(rect.width(), rect.height()) - 6;
    const QRect circle(rect.center().x() - side / 2, rect.top() + 3, side, side);
    const bool selected = date == selectedDate();
    QColor ink = AppColors::textPrimary;
    if (date.dayOfWeek() >= Qt::Saturday)
        ink = AppColors::error;
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::primary);
        painter->drawEllipse(circle);
        ink = AppColors::white;
    } else if (date == QDate::currentDate()) {
        QColor tint = AppColors::primary;
        tint.setAlphaF(0.18);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawEllipse(circle);
    }
    painter->setPen(ink);
    painter->drawText(circle, Qt::AlignCenter, QString::number(date.day()));
    const int dots = dotsOn(date);
    if (dots > 0) {
        const int d = 5, gap = 2;
        const int width = dots * d + (dots - 1) * gap;
        int x = rect.center().x() - width / 2;
        const int y = qMin(rect.bottom() - d - 1, circle.bottom() - d - 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(selected ? AppColors::white : AppColors::textSecondary);
        for (int i = 0; i < dots; ++i, x += d + gap)
            painter->drawEllipse(QRect(x, y, d, d));
    }
    painter->restore();
}
