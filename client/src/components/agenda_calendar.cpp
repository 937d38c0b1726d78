/*
 * Narrows Qt's month calendar to one or two weeks by hiding rows of its inner table, and paints
 * the day cells itself. In the week formats m_anchor decides what is visible; in month format the
 * widget's own page does. Changes of selection, page or format end in showRows, which hides rows
 * and sets the height, often by way of followAnchor, which may turn the page first. Turning the
 * page comes back through currentPageChanged, so that handler and followAnchor must use the same
 * rule for the month a week belongs to.
 */
#include "components/agenda_calendar.h"

#include "theme/app_colors.h"
#include "utils/firm_time.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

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
    // These are the object names Qt gives its inner widgets. A child that is not found stays null,
    // so later uses check for it: without the view no rows are hidden, without the arrows no
    // filter is set.
    m_view = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    m_previous = findChild<QWidget*>(QStringLiteral("qt_calendar_prevmonth"));
    m_next = findChild<QWidget*>(QStringLiteral("qt_calendar_nextmonth"));
    for (QWidget* arrow : {m_previous, m_next})
        if (arrow)
            arrow->installEventFilter(this);
    // the firm's today, not the machine's
    setSelectedDate(FirmTime::today());
    // Selection and anchor are set before the signals are connected, so the handlers below start
    // with a valid anchor.
    m_anchor = selectedDate();
    connect(this, &QCalendarWidget::selectionChanged, this, [this] {
        // a day outside the weeks shown brings its week into view
        const QDate day = selectedDate();
        // A day that is already visible leaves the anchor alone: choosing one in the second of two
        // weeks must not move the rows.
        if (m_format != Format::month && !isShown(day)) {
            m_anchor = day;
            followAnchor();
        }
    });
    connect(this, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        if (m_format != Format::month) {
            // The Thursday of the first shown week, as in followAnchor. A page turned by
            // followAnchor itself matches it and falls through to showRows; another page, such as
            // one picked in the title bar, needs a new anchor.
            const QDate week = firstShownDay().addDays(3);
            if (week.year() != year || week.month() != month) {
                const QDate day = selectedDate();
                m_anchor = day.year() == year && day.month() == month ? day : QDate(year, month, 1);
                followAnchor();
                return;
            }
        }
        showRows();
    });
}

QString AgendaCalendar::formatName(Format format)
{
    switch (format) {
    case Format::month:
        return QStringLiteral("Ay");
    case Format::twoWeeks:
        return QStringLiteral("2 Hafta");
    case Format::week:
        return QStringLiteral("Hafta");
    }
    return {};
}

void AgendaCalendar::setFormatButtonVisible(bool visible)
{
    // The button is made once, on the first call that shows it. If the title bar or its horizontal
    // layout is not found, there is no button and formatButton() stays null.
    if (!m_formatButton && visible) {
        auto* bar = findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        auto* row = bar ? qobject_cast<QHBoxLayout*>(bar->layout()) : nullptr;
        if (!row)
            return;
        m_formatButton = new QToolButton(bar);
        m_formatButton->setObjectName(QStringLiteral("agendaFormatButton"));
        m_formatButton->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 12px; "
                                                     "padding: 2px 10px; }")
                                          .arg(AppColors::textSecondary.name()));
        connect(m_formatButton, &QToolButton::clicked, this, [this] {
            setFormat(m_format == Format::month ? Format::twoWeeks : m_format == Format::twoWeeks ? Format::week
                                                                                                   : Format::month);
        });
        row->addWidget(m_formatButton);
        // Gives the new button its text, which showRows sets from the current format.
        showRows();
    }
    if (m_formatButton)
        m_formatButton->setVisible(visible);
}

void AgendaCalendar::setFormat(Format format)
{
    if (format == m_format)
        return;
    // the new format shows the selected day when it is in view, else what
    // was shown first (the page's 1st, or the first week shown)
    const QDate day = selectedDate();
    // Visibility and first day are read before m_format changes, because isShown, firstShownDay
    // and shownWeeks all depend on it.
    const bool dayShown = isShown(day);
    const QDate first = m_format == Format::month ? QDate(yearShown(), monthShown(), 1) : firstShownDay();
    m_format = format;
    // Back in month format the page follows the selected day if it was visible. The week of 29
    // April 2024 is shown on May's page, so with 30 April selected the page turns to April.
    if (format != Format::month)
        m_anchor = dayShown ? day : first;
    else if (dayShown)
        setCurrentPage(day.year(), day.month());
    followAnchor();
    emit formatChanged(format);
}

QDate AgendaCalendar::pageStart() const
{
    // the first row holds the 1st, unless the 1st is a Monday: then the week before
    const QDate first(yearShown(), monthShown(), 1);
    const int column = first.dayOfWeek() - 1; // Monday first
    // May 2024 starts on a Wednesday: column 2, so the page starts on 29 April. July 2024 starts
    // on a Monday: column 0, so it starts seven days earlier, on 24 June. showRows counts rows
    // from this day, so it must match Qt's own layout.
    return first.addDays(-column - (column == 0 ? 7 : 0));
}

QDate AgendaCalendar::firstShownDay() const
{
    if (m_format == Format::month)
        return pageStart();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Monday anchor stays and a Sunday
    // goes back six days.
    return m_anchor.addDays(-(m_anchor.dayOfWeek() - 1));
}

bool AgendaCalendar::isShown(const QDate& day) const
{
    if (m_format == Format::month)
        return day.year() == yearShown() && day.month() == monthShown();
    return day >= firstShownDay() && day < firstShownDay().addDays(7 * shownWeeks());
}

int AgendaCalendar::shownWeeks() const
{
    return m_format == Format::month ? 6 : m_format == Format::twoWeeks ? 2 : 1;
}

void AgendaCalendar::followAnchor()
{
    // a week is shown on the page of the month that holds its Thursday, so
    // it is whole there (and the second week of two fits below it)
    const QDate thursday = firstShownDay().addDays(3);
    // When the page is already right no page signal comes, so the rows are set directly.
    if (m_format != Format::month && (thursday.year() != yearShown() || thursday.month() != monthShown()))
        setCurrentPage(thursday.year(), thursday.month()); // shows the rows through currentPageChanged
    else
        showRows();
}

void AgendaCalendar::showRows()
{
    if (m_formatButton) {
        const Format next = m_format == Format::month ? Format::twoWeeks : m_format == Format::twoWeeks ? Format::week
                                                                                                         : Format::month;
        m_formatButton->setText(formatName(next));
    }
    if (!m_view)
        return;
    // With weekday names shown, the table's row 0 holds them and the weeks start at row 1.
    const int header = horizontalHeaderFormat() == NoHorizontalHeader ? 0 : 1;
    // For 10 July 2024 the page starts on 24 June and the week on 8 July: 14 days, so row 2. In
    // month format both days are the same and this is 0.
    const int firstRow = int(pageStart().daysTo(firstShownDay()) / 7);
    for (int week = 0; week < 6; ++week)
        m_view->setRowHidden(week + header,
                             m_format != Format::month && (week < firstRow || week >= firstRow + shownWeeks()));
    // One week gives 150 and two give 190. The maximum then takes the same value, so the height is
    // fixed; month format lifts that limit again.
    setMinimumHeight(m_format == Format::month ? 300 : 110 + 40 * shownWeeks());
    setMaximumHeight(m_format == Format::month ? QWIDGETSIZE_MAX : minimumHeight());
    updateCells();
}

void AgendaCalendar::movePage(int direction)
{
    if (m_format == Format::month) {
        direction > 0 ? showNextMonth() : showPreviousMonth();
        return;
    }
    const QDate next = firstShownDay().addDays(direction * 7 * shownWeeks());
    // Stops when the new first week would lie wholly outside the date range; a week that overlaps
    // it in part is still shown. The selected day does not change with paging.
    if (next.addDays(6) < minimumDate() || next > maximumDate())
        return;
    m_anchor = next;
    followAnchor();
}

void AgendaCalendar::showNextPage() { movePage(1); }
void AgendaCalendar::showPreviousPage() { movePage(-1); }

bool AgendaCalendar::eventFilter(QObject* watched, QEvent* event)
{
    // in the week formats the arrows page by the weeks shown, not by months
    if (m_format != Format::month && (watched == m_previous || watched == m_next) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The page moves on release, but press and double click are swallowed too, so that the
            // arrow never sees a click and turns a month as well. A quick double click sends two
            // releases and moves two pages.
            if (event->type() == QEvent::MouseButtonRelease)
                movePage(watched == m_next ? 1 : -1);
            return true;
        }
    }
    return QCalendarWidget::eventFilter(watched, event);
}

void AgendaCalendar::setDayCounts(const QHash<QDate, int>& counts)
{
    m_counts = counts;
    updateCells();
}

int AgendaCalendar::dotsOn(const QDate& day) const
{
    // A day without an entry counts as 0, and seven items still give four dots.
    return qMin(kMaxDots, m_counts.value(day));
}

void AgendaCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    // The painter is handed in by the caller, so its state is restored on both ways out.
    painter->save();
    painter->fillRect(rect, AppColors::white);
    // neighbouring months stay blank on a month page; the weeks shown are whole
    if (m_format == Format::month && (date.month() != monthShown() || date.year() != yearShown())) {
        painter->restore();
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    const int side = qMin(rect.width(), rect.height()) - 6;
    const QRect circle(rect.center().x() - side / 2, rect.top() + 3, side, side);
    const bool selected = date == selectedDate();
    QColor ink = AppColors::textPrimary;
    if (date.dayOfWeek() >= Qt::Saturday)
        ink = AppColors::error;
    // Selection is tested before today, so a selected today gets the full circle, and white ink
    // replaces the weekend red.
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::primary);
        painter->drawEllipse(circle);
        ink = AppColors::white;
    } else if (date == FirmTime::today()) {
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
        // Three dots take 3 * 5 + 2 * 2 = 19 pixels.
        const int width = dots * d + (dots - 1) * gap;
        int x = rect.center().x() - width / 2;
        // In a cell 50 wide and 40 high the circle spans 3 to 36 and the dots start at 29, inside
        // it, which is why they turn white on a selected day. The first term keeps them within the
        // cell.
        const int y = qMin(rect.bottom() - d - 1, circle.bottom() - d - 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(selected ? AppColors::white : AppColors::textSecondary);
        for (int i = 0; i < dots; ++i, x += d + gap)
            painter->drawEllipse(QRect(x, y, d, d));
    }
    painter->restore();
}
