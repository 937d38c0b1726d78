#pragma once

#include <QColor>
#include <QDateTime>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPainter;
class QPushButton;
class QToolButton;
class QWidget;

// Drawing and small views shared by the issue lists and histories: card
// texts, icon lines, pills and icon squares, tool buttons, the loading view
// and the rows of the date dialogs.
namespace IssueViews {

QColor issueTint(const QColor& c, int alpha);
QToolButton* issueToolButton(const QString& name, const QString& tip);
// One line cut with an ellipsis, or two lines with the second cut.
void drawIssueText(QPainter* p, const QRect& rect, const QString& text, const QColor& color, int size, int weight = 400,
                   int lines = 1);
void drawIssueIconLine(QPainter* p, const QRect& rect, const QString& icon, const QColor& iconColor, const QString& text,
                       const QColor& color, int size);
// A rounded pill at the anchor's left or right; its width.
int drawIssuePill(QPainter* p, const QRect& anchor, const QString& text, const QColor& color, bool alignRight);
void drawIssueSquare(QPainter* p, const QRect& square, const QString& icon, const QColor& color, int alpha, bool round);
// A centred progress ring over an optional text.
QWidget* issueLoadingView(const QString& text);

using WorkingDates = std::pair<std::optional<QDateTime>, std::optional<QDateTime>>;
// A row of a date dialog: the caption, the chosen day or "Seçilmedi", a calendar icon.
QPushButton* issueDateRow(const QString& caption);
void issueShowDate(QPushButton* row, const std::optional<QDateTime>& date);
// The two date rows bound to a pair of working dates (picker from 1 January
// 2020 to today); `changed` after each pick.
void issueBindDateRows(QWidget* parent, QPushButton* startRow, QPushButton* endRow,
                       std::shared_ptr<WorkingDates> dates, std::function<void()> changed);

} // namespace IssueViews
