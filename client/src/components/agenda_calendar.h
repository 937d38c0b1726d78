#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QHash>

class QTableView;
class QToolButton;

// The calendar of the agendas: Monday first, weekend numbers red, only the
// shown month's days, today tinted, the selected day filled in the brand
// colour and up to four dots under each day that has items. It shows a
// month, two weeks or one week; with the format button the user moves
// between them (the button names the next format), and the arrows then page
// by the weeks shown.
class AgendaCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    static constexpr int kMaxDots = 4;
    enum class Format { month, twoWeeks, week };

    explicit AgendaCalendar(QWidget* parent = nullptr);

    // Items per day; the dots are drawn from it.
    void setDayCounts(const QHash<QDate, int>& counts);
    int dotsOn(const QDate& day) const;

    void setFormat(Format format);
    Format format() const { return m_format; }
    // The first day of the weeks shown (a Monday; the month's first row in month format).
    QDate firstShownDay() const;
    int shownWeeks() const;
    // The button at the end of the title bar, absent until shown.
    void setFormatButtonVisible(bool visible);
    QToolButton* formatButton() const { return m_formatButton; }
    // The formats' names on a Turkish screen: "Ay", "2 Hafta", "Hafta".
    static QString formatName(Format format);
    // Pages by the weeks shown (a month in month format), as the arrows do.
    void showNextPage();
    void showPreviousPage();

signals:
    void formatChanged(AgendaCalendar::Format format);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The first day of the month page's first row, as the widget lays it out.
    QDate pageStart() const;
    // The day is drawn: on the month shown, or in the weeks shown.
    bool isShown(const QDate& day) const;
    void showRows();
    void followAnchor();
    void movePage(int direction);

    QHash<QDate, int> m_counts;
    Format m_format = Format::month;
    QDate m_anchor; // a day of the first week shown in the week formats
    QTableView* m_view = nullptr;
    QToolButton* m_formatButton = nullptr;
    QWidget* m_previous = nullptr;
    QWidget* m_next = nullptr;
};
