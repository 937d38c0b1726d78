#pragma once

#include "components/card_painting.h"
#include "components/list_model.h"
#include "components/list_screen.h"
#include "components/list_screen_handles.h"
#include "layouts/screen.h"
#include "models/issue.h"
#include "providers/lists/issue_list_rules.h"
#include "theme/app_colors.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AppDialog;
class CardGridView;
class DataTableView;
class GroupedTableView;
template <typename Row>
class ListPresenter;
class ListScreenView;
template <typename Row>
class RowCardModel;
template <typename Row>
class RowTableModel;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Small views shared by the issue lists and histories (their cards draw with
// components/card_painting.h): the loading view, the rows of the date
// dialogs, the small screen's header tools, the declared values they share,
// their dialogs, cells and error page, and the parts every list screen holds
// around its model (IssueListParts).
namespace IssueViews {

// A centred progress ring over an optional text.
QWidget* issueLoadingView(const QString& text);

using WorkingDates = std::pair<std::optional<QDateTime>, std::optional<QDateTime>>;
// A row of a date dialog: the caption, the chosen day or "Seçilmedi", a calendar icon.
QPushButton* issueDateRow(const QString& caption);
void issueShowDate(QPushButton* row, const std::optional<QDateTime>& date);
// "Başlangıç Tarihi" and "Bitiş Tarihi" (startDateRow, endDateRow), added to `column`.
std::pair<QPushButton*, QPushButton*> addIssueDateRows(QVBoxLayout* column);
// The two date rows bound to a pair of working dates (picker from 1 January
// 2020 to today); `changed` after each pick.
void issueBindDateRows(QWidget* parent, QPushButton* startRow, QPushButton* endRow,
                       std::shared_ptr<WorkingDates> dates, std::function<void()> changed);

// How a date-range dialog reads: its title, "Temizle" while a date is chosen
// (`clearable`), and 10 px between its rows (`spaced`; else the style's).
struct IssueDateRangeLook {
    QString title = QStringLiteral("Tarih Aralığı Seçin");
    bool clearable = true;
    bool spaced = true;
};
// The desktop lists' date-range dialog: the two date rows, "İptal", "Temizle"
// as `look` says, and "Uygula", which hands both dates to `apply`.
AppDialog* openIssueDateRangeDialog(QWidget* parent, const WorkingDates& dates,
                                    std::function<void(const WorkingDates&)> apply, const IssueDateRangeLook& look = {});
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
AppDialog* openIssueFilterDialog(QWidget* parent, IssueFilterDialog dialogLook);
// That dialog over a screen's filters and the technicians of `choiceRows`:
// "Uygula" takes the urgency and the technician and hands the dates to the
// screen's setDates.
template <typename S>
AppDialog* openIssueFilterDialogOf(S* screen, IssueListRules::ListFilters& filters, const QList<Issue>& choiceRows,
                                   IssueFilterDialog dialogLook)
{
    QPointer<S> self(screen);
    dialogLook.current = {filters.urgentOnly, filters.technicianId, {filters.startDate, filters.endDate}};
    dialogLook.technicians = IssueListRules::technicianChoices(choiceRows, false);
    // The filters are the screen's: they live while it does.
    dialogLook.apply = [self, f = &filters](const IssueFilterChoice& chosen) {
        if (!self)
            return;
        f->urgentOnly = chosen.urgentOnly;
        f->technicianId = chosen.technicianId;
        self->setDates(chosen.dates.first, chosen.dates.second);
    };
    return openIssueFilterDialog(screen, std::move(dialogLook));
}
// The date-range dialog over a screen's dates: "Uygula" hands them to its setDates.
template <typename S>
AppDialog* openIssueDateRangeDialogOf(S* screen, const IssueDateRangeLook& look = {})
{
    QPointer<S> self(screen);
    return openIssueDateRangeDialog(
        screen, {screen->filters().startDate, screen->filters().endDate},
        [self](const WorkingDates& dates) {
            if (self)
                self->setDates(dates.first, dates.second);
        },
        look);
}

// The scaffold's options the issue lists share: the search at once, "3 / 10
// arıza yüklendi" and "Arıza Ara..." on the small screen.
ListScreenView::Options issueListOptions(bool desktop);

// The table cells the issue lists share: the technician's name or
// "Bilinmeyen"; "Acil" in red, else "Normal" in `normal` (bold as
// `normalBold`); the category or "-".
TableCell issueTechnicianCell(const Issue& issue);
TableCell issueUrgencyCell(const Issue& issue, const QColor& normal, bool normalBold = true);
TableCell issueCategoryCell(const Issue& issue);

// How a small-screen list's numbered item reads: its pill, and the weight
// of the building's name and of "Acil".
struct IssueListItemLook {
    QString pill;
    QColor pillColor;
    QFont::Weight weight = QFont::DemiBold;
    // The building's box; "Asansör: " and the elevator under it (the history's).
    int nameHeight = 24;
    bool elevatorLine = false;
    // How far apart the icon rows start.
    int advance = 22;
    // The time shown; none: the report time.
    std::optional<QDateTime> when;
    // "3 fotoğraf" under the technician.
    bool photos = false;
};
// The numbered item of a small-screen list: the number, the building and the
// pill; the title; the time and "Acil"; the technician.
void paintIssueListItem(QPainter* p, const QRect& card, const Issue& issue, int number, const IssueListItemLook& look);

// A row of an issue card (CardPaint::rows): a grey 16 px icon before the
// text, left out without a text; the histories' size unless told.
CardPaint::Row issueCardRow(const QString& icon, const QString& text, const QColor& color = AppColors::textSecondary,
                            int pixelSize = 12, int height = 18, int advance = 19);
// The texts of an issue card's rows, empty where the issue has none:
// "Arıza: " and the title (else the description), "Teknisyen: " (an id and a
// name), "Tür: " the shown category, "Süre: " (both times), "3 fotoğraf".
struct IssueCardTexts {
    QString fault;
    QString technician;
    QString category;
    QString duration;
    QString photos;
};
IssueCardTexts issueCardTexts(const Issue& issue);

// An error page: the icon, the error's text and "Yeniden Dene", centred in a column.
struct IssueErrorPage {
    // The page's object name; empty: none.
    QString name;
    QColor iconColor;
    int iconSize = 64;
    // The text in bodyLarge, else bodyMedium.
    bool largeText = true;
    QString textName;
    QString retryName;
    // The refresh icon before "Yeniden Dene"; a filled button.
    bool retryIcon = false;
    bool retryFilled = true;
};
// `text`: the error's label; `retry` runs on "Yeniden Dene" while `owner` lives.
QWidget* issueErrorPage(const IssueErrorPage& errorLook, QLabel*& text, QObject* owner, std::function<void()> retry);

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

// What every issue list screen holds around its model: the values they
// share, the pages around the list and the small screen's tools, with their
// accessors (tests) and the handlers that only set a value. A screen derives
// from it beside Screen and builds these parts with the helpers below.
class IssueListParts : public ListScreenHandles<Issue> {
public:
    // State.
    const std::optional<QString>& errorMessage() const;
    bool groupByBuilding() const;

    // The controls.
    void setSearch(const QString& text);
    void chooseCategory(const std::optional<QString>& category);
    void chooseSort(const QString& sortBy);
    void toggleSortDirection();
    void toggleGroupByBuilding();

    // Views (tests).
    QWidget* shownBody() const;
    QWidget* loadingView() const { return m_loadingView; }
    QWidget* errorView() const { return m_errorView; }
    QLabel* errorText() const { return m_errorText; }
    QToolButton* groupButton() const;

protected:
    IssueListParts() = default;
    ~IssueListParts() = default;

    // The view state `screen` keeps: its model's on the desktop, none on the small screen.
    QVariantMap keptViewState(const Screen& screen) const;
    // Tells the navigation entry of `screen` that its view state changed: on
    // the desktop with a route, neither while the model restores nor after
    // leaving; a failure is logged as `failure`.
    void reportViewState(Screen& screen, const QString& failure) const;
    // The scaffold's state the screen decides: loading only on the small
    // screen (the desktop shows its own loading page).
    void adjustListState(ListScreenView::State& state, bool desktop) const;
    // The shared values of declareIssueListValues (the urgency stays the screen's).
    void takeValues(const IssueListValues& values);
    // The view mode, the grouping by building (groups in plain code-unit
    // order of the stored name), the column choice (`restore`), the paging
    // and the scroll, saved under their keys in this order; `saves`: a change
    // of the view mode, the grouping or the columns asks for a save at once.
    void declareViews(bool saves, ColumnRestore restore);
    // The desktop body of `screen`: a stack of the loading page, the error
    // page `buildError` makes and the list; and the date-range box, which
    // opens `openDates`.
    void buildDesktopBody(QWidget* screen, const std::function<QWidget*()>& buildError, std::function<void()> openDates);
    // The small screen's tools beside the search: the view switch and the
    // filter button opening `openFilters` with its `count` badge; and the
    // date chip under them, whose close calls `clearDates` (none: no chip).
    void addMobileTools(QObject* owner, std::function<int()> count, std::function<void()> openFilters,
                        std::function<void()> clearDates);
    // The small screen's page under `appBar`: a stack of the list and
    // `errorView` (`errorFirst`: the error page first), at most `maxWidth`
    // wide (0: any).
    void buildMobileBody(QWidget* screen, QWidget* appBar, QWidget* errorView, bool errorFirst, int maxWidth = 0);
    // The small screen's error page or list, the error's text, and the date chip.
    void showMobileBody(bool chipShown, const QString& chipText);
    // Which page the desktop shows: the error page (its text `errorPrefix`
    // and the error) or the loading page (while the model loads;
    // `loadingOnlyWhenEmpty`: and has no rows), whichever comes first
    // (`errorFirst`: the error), else the list.
    struct DesktopPages {
        bool errorFirst = false;
        bool loadingOnlyWhenEmpty = false;
        QString errorPrefix;
    };
    void showDesktopBody(const DesktopPages& pages);
    // The desktop filter card: a drop-down of each value of `filters`, the
    // date-range box at `dateAt`, the sort with its direction last; `hands`:
    // a hand cursor on the drop-downs (`handOnDates`: on the box too);
    // `tools`: the grouping and the column choice in the results panel.
    struct DesktopFilters {
        QList<ListAspect*> filters;
        int dateAt = 0;
        bool hands = true;
        bool handOnDates = true;
        bool tools = true;
    };
    void setDesktopFilters(const DesktopFilters& card);
    // The desktop's date-range box: "Tarih seçin" or the dates, and its arrow.
    void showDateButton(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);

    // The list's declared values. No technician value: the list has no
    // technician filter.
    ListValue<QString>* m_search = nullptr;
    ListValue<std::optional<QString>>* m_technician = nullptr;
    ListValue<std::optional<QString>>* m_category = nullptr;
    ListValue<QString>* m_sort = nullptr;
    ListValue<bool>* m_ascending = nullptr;

    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QLabel* m_errorText = nullptr;
    ListScreenView* m_list = nullptr;
    QPushButton* m_dateButton = nullptr;
    // The small screen's chip of the chosen dates; none without one.
    QFrame* m_dateChip = nullptr;
    QLabel* m_dateChipText = nullptr;
};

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
