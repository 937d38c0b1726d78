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
template <typename Row>
class ListPresenter;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Small views shared by the issue lists and histories (their cards draw with
// components/card_painting.h): the loading view, the rows of the date
// dialogs, the small screen's header tools and the declared values they share.
namespace IssueViews {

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
// `textButton`: "Tarih Filtresini Temizle" in the sheet's text-button look (else flat).
void addIssueDateSection(QWidget* dialog, QVBoxLayout* column, std::shared_ptr<WorkingDates> dates, bool textButton = false);

// The small-screen filter dialog of the open issues and the history
// ("Filtreleme Seçenekleri"): "Sadece Acil Arızalar", the technicians of the
// loaded issues (when there are any), the dates; "Uygula" hands the working
// values to `apply`, "İptal" drops them.
struct IssueFilterChoice {
    bool urgentOnly = false;
    std::optional<QString> technicianId;
    WorkingDates dates;
};
struct IssueFilterDialog {
    QString objectName;
    IssueFilterChoice current;
    // (id, name) of the technicians to offer.
    QList<std::pair<QString, QString>> technicians;
    // The technician drop-down shows its hint as a placeholder too.
    bool technicianPlaceholder = true;
    // The content scrolls (a long dialog on a short screen).
    bool scrolls = true;
    bool textButton = false;
    std::function<void(const IssueFilterChoice&)> apply;
};
AppDialog* openIssueFilterDialog(QWidget* parent, IssueFilterDialog spec);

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
// "Tarih seçin" without dates, else "01.02.2025 - Bitiş" with "Başlangıç" or "Bitiş" for the missing one.
QString issueDateRangeText(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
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

// The results panel's tools of the issue lists: the grouping by building (an
// open or a closed folder) and the column choice.
void addIssueListTools(ListPresenter<Issue>* views);

// What a change asks the screen to load again: `filters`, the urgency, the
// technician and the category; `searchAndSort`, the search, the sort and its
// direction too (the backend searches and sorts).
struct IssueListReloads {
    bool filters = false;
    bool searchAndSort = false;
};

// `choiceRows`: the issues the technician and category choices are drawn from.
template <typename Filters>
IssueListValues declareIssueListValues(ListModel<Issue>* model, Filters& f, IssueListReloads reloads,
                                       std::function<const QList<Issue>&()> choiceRows)
{
    const bool served = reloads.searchAndSort;
    IssueListValues v;
    v.search = model->text({.key = QStringLiteral("searchText"), .resetsPage = true, .reloads = served, .skipsSame = served},
                           f.search);
    v.urgent = model->template value<bool>({.key = QStringLiteral("showUrgentOnly"), .name = QStringLiteral("urgency"),
                                            .icon = QStringLiteral("priority_high"), .caption = QStringLiteral("Aciliyet"),
                                            .saves = false, .reloads = reloads.filters, .choices = issueUrgencyChoices},
                                           f.urgentOnly, issueUrgencyCodec());
    v.startDate = model->instant({.key = QStringLiteral("startDate"), .saves = false}, f.startDate);
    v.endDate = model->instant({.key = QStringLiteral("endDate"), .saves = false}, f.endDate);
    model->optionalText({.key = QStringLiteral("selectedElevator"), .saves = false}, f.elevatorId);
    // A chosen technician or category that no loaded issue carries stays in force, shown as no entry.
    v.technician = model->optionalText(
        {.key = QStringLiteral("selectedTechnician"), .name = QStringLiteral("technician"), .icon = QStringLiteral("engineering"),
         .caption = QStringLiteral("Teknisyen"), .saves = false, .reloads = reloads.filters,
         .choices = [choiceRows] { return issueTechnicianChoices(choiceRows()); }, .blankWhenUnknown = true},
        f.technicianId);
    v.category = model->optionalText(
        {.key = QStringLiteral("categoryFilter"), .name = QStringLiteral("category"), .icon = QStringLiteral("category"),
         .caption = QStringLiteral("Kategori"), .saves = false, .reloads = reloads.filters,
         .choices = [choiceRows] {
             return ListChoices::texts(QStringLiteral("Tümü"), IssueListRules::categoryChoices(choiceRows()));
         },
         .blankWhenUnknown = true},
        f.category);
    v.sort = model->text({.key = QStringLiteral("sortBy"), .name = QStringLiteral("sort"), .saves = false, .resetsPage = true,
                          .reloads = served, .choices = issueSortChoices, .blankWhenUnknown = true},
                         f.sortBy);
    v.ascending =
        model->flag({.key = QStringLiteral("sortAscending"), .saves = false, .resetsPage = served, .reloads = served}, f.ascending);
    return v;
}

} // namespace IssueViews
