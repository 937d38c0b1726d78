#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QHash>

// The month calendar of the agendas: Monday first, weekend numbers red, only
// the shown month's days, today tinted, the selected day filled in the brand
// colour and up to four dots under each day that has items.
class AgendaCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    static constexpr int kMaxDots = 4;

    explicit AgendaCalendar(QWidget* parent = nullptr);

    // Items per day; the dots are drawn from it.
    void setDayCounts(const QHash<QDate, int>& counts);
    int dotsOn(const QDate& day) const;

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;

private:
    QHash<QDate, int> m_counts;
};
