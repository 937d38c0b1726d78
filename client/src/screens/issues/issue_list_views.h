#pragma once

#include "components/list_model.h"
#include "models/issue.h"
#include "screens/issues/issue_list_rules.h"

#include <QColor>
#include <QDateTime>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AppDialog;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QToolButton;
class QVBoxLayout;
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

// The desktop lists' date-range dialog ("Tarih Aralığı Seçin"): the two date
// rows, "İptal", "Temizle" while a date is chosen, and "Uygula", which hands
// both dates to `apply`.
AppDialog* openIssueDateRangeDialog(QWidget* parent, const WorkingDates& dates,
                                    std::function<void(const WorkingDates&)> apply);
// The date part of a small-screen filter dialog: the heading's rows and
// "Tarih Filtresini Temizle" while a date is chosen, on working dates.
void addIssueDateSection(QWidget* dialog, QVBoxLayout* column, std::shared_ptr<WorkingDates> dates);

// The small-screen list header's tools: the view switch, the filter button
// with its red count badge, and the chip of the chosen dates with its close.
struct IssueMobileTools {
    QToolButton* viewButton = nullptr;
    QToolButton* filterButton = nullptr;
    QLabel* filterBadge = nullptr;
    QFrame* dateChip = nullptr;
    QLabel* dateChipText = nullptr;
    QToolButton* dateChipClose = nullptr;
};
IssueMobileTools issueMobileTools();
// The badge shows the count while it is above 0.
void issueShowFilterCount(QLabel* badge, int count);

// The declared values the issue lists share (their filters' fields have the
// same names), each saved under its key in this order. Only the search asks
// for a save at once; `reloads`: a change of the urgency, the technician or
// the category asks the screen to load again.
struct IssueListValues {
    ListValue<QString>* search = nullptr;
    ListValue<bool>* urgent = nullptr;
    ListValue<std::optional<QDateTime>>* startDate = nullptr;
    ListValue<std::optional<QDateTime>>* endDate = nullptr;
    ListValue<std::optional<QString>>* technician = nullptr;
    ListValue<std::optional<QString>>* category = nullptr;
    ListValue<QString>* sort = nullptr;
    ListValue<bool>* ascending = nullptr;
};
// The urgency drop-down's items ("Tümü", "Sadece Acil") and its codec.
QList<ListChoice> issueUrgencyChoices();
ListCodec<bool> issueUrgencyCodec();
QList<ListChoice> issueSortChoices();
QList<ListChoice> issueTechnicianChoices(const QList<Issue>& issues);

template <typename Filters>
IssueListValues declareIssueListValues(ListModel<Issue>* model, Filters& f, bool reloads)
{
    IssueListValues v;
    v.search = model->text({.key = QStringLiteral("searchText"), .resetsPage = true}, f.search);
    v.urgent = model->template value<bool>({.key = QStringLiteral("showUrgentOnly"), .name = QStringLiteral("urgency"),
                                            .icon = QStringLiteral("priority_high"), .caption = QStringLiteral("Aciliyet"),
                                            .saves = false, .reloads = reloads, .choices = issueUrgencyChoices},
                                           f.urgentOnly, issueUrgencyCodec());
    v.startDate = model->instant({.key = QStringLiteral("startDate"), .saves = false}, f.startDate);
    v.endDate = model->instant({.key = QStringLiteral("endDate"), .saves = false}, f.endDate);
    model->optionalText({.key = QStringLiteral("selectedElevator"), .saves = false}, f.elevatorId);
    // A chosen technician or category that no loaded issue carries stays in force, shown as no entry.
    v.technician = model->optionalText(
        {.key = QStringLiteral("selectedTechnician"), .name = QStringLiteral("technician"), .icon = QStringLiteral("engineering"),
         .caption = QStringLiteral("Teknisyen"), .saves = false, .reloads = reloads,
         .choices = [model] { return issueTechnicianChoices(model->rows()); }, .blankWhenUnknown = true},
        f.technicianId);
    v.category = model->optionalText(
        {.key = QStringLiteral("categoryFilter"), .name = QStringLiteral("category"), .icon = QStringLiteral("category"),
         .caption = QStringLiteral("Kategori"), .saves = false, .reloads = reloads,
         .choices = [model] { return ListChoices::texts(QStringLiteral("Tümü"), IssueListRules::categoryChoices(model->rows())); },
         .blankWhenUnknown = true},
        f.category);
    v.sort = model->text({.key = QStringLiteral("sortBy"), .name = QStringLiteral("sort"), .saves = false, .resetsPage = true,
                          .choices = issueSortChoices, .blankWhenUnknown = true},
                         f.sortBy);
    v.ascending = model->flag({.key = QStringLiteral("sortAscending"), .saves = false}, f.ascending);
    return v;
}

} // namespace IssueViews
