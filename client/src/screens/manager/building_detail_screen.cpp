/*
 * Shows one building with its maintenance state, manager, technician, recent history and
 * elevators, and starts the actions on them. The loads write the building, its blocks, its
 * elevators and the groups derived from them into members, and redraw() then builds all cards anew
 * from those members. Two flags steer what is seen: m_loading replaces the content with a loading
 * indicator, m_refreshing leaves it in place under a small badge. Actions either push another page
 * through open(), which can reload on return, or call a service and reload afterwards. The static
 * functions hold the rules and take the day as an argument, while the card builders pass them
 * today().
 */
#include "screens/manager/building_detail_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/app_dialog.h"
#include "components/detail_card.h"
#include "components/detail_page.h"
#include "components/detail_sections.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "providers/lists/elevator_list_rules.h"
#include "services/building_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/maintenance_service.h"
#include "services/maps/map_utils.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/role_utils.h"
#include "components/app_bars.h"
#include "components/text_limit.h"
#include "utils/text_limits.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Index 0 is Ocak, so callers pass the month minus one. The list is built on the first call and
// kept, which makes the returned reference valid for the life of the program.
const QStringList& bdTurkishMonths()
{
    static const QStringList names{"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                   "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    return names;
}

// Used both to count the records and to look a calendar row up, so the two sides have to share one
// format. The month has no leading zero: March 2025 is "2025-3". Nothing sorts by this key, so
// "2025-10" standing before "2025-3" in the map does no harm.
QString bdMonthKey(int year, int month) { return QString::number(year) + QLatin1Char('-') + QString::number(month); }

// Wraps long text and centres it. No parent is given here, so the caller has to place the label in
// a layout, which then hands it to a widget.
QLabel* bdCentredNote(const QString& text, bool italic)
{
    QLabel* label = AppTypography::bodyMedium().withColor(Shades::grey500).withItalic(italic).label(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The same note as a card's note, optionally under a large icon.
DetailCard::Note bdNote(const QString& name = {}, bool italic = false, const QString& icon = {}, int iconSize = 0)
{
    return {.name = name, .italic = italic, .color = Shades::grey500, .margin = 0, .icon = icon, .iconSize = iconSize,
            .iconColor = Shades::grey500};
}

// The text of the raised error as the snack bars show it.
QString bdErrorText(const std::exception_ptr& error) { return SnackBar::messageOf(Logger::errorText(error), QString()); }

// Converts to the firm's zone first, so a record shows the same time whatever zone the device is
// set to. A result looks like "05.03.2025 14:07".
QString bdDateTime(const QDateTime& t) { return t.toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

} // namespace

// Builds the page frame and the badge before anything is loaded, because the first redraw() and
// each load write to both. The loads started at the end run on after the constructor has returned
// and redraw the page as their answers arrive.
BuildingDetailScreen::BuildingDetailScreen(Building building, BuildingDetailDeps deps, const ScreenContext& context,
                                           QWidget* parent)
    : Screen(context, parent)
    , m_building(std::move(building))
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("buildingDetailScreen"));
    // The loading indicator is given as a function, so the page can make a new one whenever it is
    // needed. The refresh button goes through loadBuilding(), which asks for data past the cache.
    m_page = new DetailPage({.name = QStringLiteral("buildingDetail"),
                             .desktop = isDesktop(),
                             .loading = [] { return new ElevatorLoadingIndicator(32); },
                             .appBar = detailAppBar(m_building.name,
                                                    {{QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("refresh"), {},
                                                      [this] { QCoro::connect(loadBuilding(), this, [] {}); }}})},
                            this);
    PullToRefresh::Options pull;
    // A load rebuilds the content under the finger, so it starts once the
    // release that ended the pull has been handled.
    pull.start = [this] { QTimer::singleShot(0, this, [this] { QCoro::connect(loadBuilding(), this, [] {}); }); };
    // Both flags count, so a pull does not start a second load while the first one or a background
    // refresh is still running.
    pull.busy = [this] { return m_loading || m_refreshing; };
    new PullToRefresh(m_page->scrollArea(), pull);
    // The badge floats over the page body and belongs to no layout. placeBusyBadge() gives it its
    // size, place and visibility, so it has to be called again when the page changes size or a
    // flag changes.
    m_busy = new QLabel(m_page->body());
    m_busy->setObjectName(QStringLiteral("refreshBadge"));
    m_busy->setText(QStringLiteral("Güncelleniyor..."));
    m_busy->setStyleSheet(QStringLiteral("#refreshBadge { background: white; color: %1; border-radius: 12px; "
                                         "padding: 4px 12px; border: 1px solid #E0E0E0; }")
                              .arg(AppColors::css(AppColors::primary)));
    m_busy->hide();

    // Passing `this` as the context ends the connection with the screen, so a provider that lives
    // longer does not call into a destroyed object.
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, [this] { redraw(); });
    // Needs m_page, which takes the saved scroll offset, and m_building, whose id the saved state
    // is matched against.
    restoreStateFromNavigation();
    // Draws from the record the opener handed over. Blocks, elevators and history are still absent
    // here, and the cards have to cope with that.
    redraw();
    // The empty callbacks are intended: the tasks store their results in members and redraw by
    // themselves, so nothing is left to do when they end.
    QCoro::connect(loadCachedDataIfAvailable(), this, [] {});
    QCoro::connect(startLoads(), this, [] {});
    QCoro::connect(loadRecentHistory(), this, [] {});
}

// The one source of the current day for the badge, the rows and the calendar. An injected clock
// wins; without one the firm's own time is used, so the month turns over at the firm's midnight
// and not at the device's.
QDate BuildingDetailScreen::today() const
{
    return (m_deps.clock ? m_deps.clock() : FirmTime::now()).date();
}

bool BuildingDetailScreen::isManager() const { return RoleUtils::hasRole(QStringLiteral("manager")); }

// Asks for the technician list when the provider does not hold one yet. The result callback is
// empty, as the page listens to the provider's changed signal instead.
void BuildingDetailScreen::onFirstFrame()
{
    if (m_deps.technicians && !m_deps.technicians->isLoaded())
        QCoro::connect(m_deps.technicians->loadTechnicians(true), this, [](bool) {});
}

// ----------------------------------------------------------------- rules

QList<BlockGroup> BuildingDetailScreen::buildBlocksAndElevatorsData(const QList<Block>& blocks,
                                                                    const QList<Elevator>& elevators)
{
    // Both load paths call this right after storing new blocks and elevators. m_groups is derived
    // data and would show the previous elevators if one path left it out.
    return BuildingViewRules::groupByBlock(blocks, elevators);
}

// The number of rows is a signal to periodicCard(): no value means still loading, one row is a
// plain sentence, more than one is the table. A new rule that returns a table of a single row
// would be drawn as a sentence.
std::optional<QList<BuildingInfoRow>> BuildingDetailScreen::maintenanceInfo(const std::optional<QList<Elevator>>& elevators,
                                                                    const QDate& today)
{
    if (!elevators)
        return std::nullopt;
    if (elevators->isEmpty())
        return QList<BuildingInfoRow>{{QStringLiteral("info"), QString(), QStringLiteral("Bu binada asansör bulunmuyor"), {}}};
    // An elevator counts when it is marked for maintenance and its label is neither red nor
    // yellow. Of 5 elevators with one red and one not marked, 3 are left, and the totals below
    // speak of those 3.
    QList<Elevator> inMaintenance;
    for (const Elevator& e : *elevators)
        if (e.includeInMaintenance && e.labelColor != LabelColor::red && e.labelColor != LabelColor::yellow)
            inMaintenance.append(e);
    if (inMaintenance.isEmpty())
        return QList<BuildingInfoRow>{
            {QStringLiteral("info"), QString(), QStringLiteral("Bakım kapsamında asansör bulunmuyor"), {}}};
    int done = 0;
    for (const Elevator& e : inMaintenance) {
        // An elevator without any maintenance stays in the total and so ends up among the
        // remaining ones.
        if (!e.lastMaintenance)
            continue;
        // The day is read in the firm's zone, because near the end of a month the stored moment
        // may belong to another month elsewhere: 31 March 22:30 UTC is 1 April in a zone three
        // hours ahead.
        const QDate d = e.lastMaintenance->toTimeZone(FirmTime::zone()).date();
        if (d.month() == today.month() && d.year() == today.year())
            ++done;
    }
    // `done` counts a subset of the same list, so `remaining` cannot fall below zero. With 3
    // elevators and 1 done it is 2, and the state reads "Devam Ediyor".
    const int total = static_cast<int>(inMaintenance.size());
    const int remaining = total - done;
    const bool all = remaining == 0;
    // `today` must be valid, since month 0 would index before the first name. An invalid QColor
    // leaves a value in the default colour, which is how a count of zero stays without emphasis.
    return QList<BuildingInfoRow>{
        {QStringLiteral("calendar_month"), QStringLiteral("Periyodik Bakım Ayı"),
         bdTurkishMonths()[today.month() - 1] + QLatin1Char(' ') + QString::number(today.year()), {}},
        {QStringLiteral("elevator"), QStringLiteral("Toplam Asansör Sayısı"), QString::number(total), {}},
        {QStringLiteral("check_circle"), QStringLiteral("Tamamlanan Bakımlar"), QString::number(done),
         done > 0 ? Shades::green500 : QColor()},
        {QStringLiteral("pending_actions"), QStringLiteral("Kalan Bakımlar"), QString::number(remaining),
         remaining > 0 ? Shades::orange500 : QColor()},
        {QStringLiteral("info"), QStringLiteral("Bakım Durumu"),
         all ? QStringLiteral("Tüm Bakımlar Tamamlandı") : QStringLiteral("Devam Ediyor"),
         all ? Shades::green500 : Shades::orange500}};
}

// Tells how far the map position can be relied on. Green needs both coordinates and a confidence
// that is absent or at least 0.5.
QColor BuildingDetailScreen::navigationIconColor(const Building& b)
{
    // Tests whether the values are present and not what they are, so a coordinate of 0 counts as
    // known. With coordinates, a confidence of 0.5 is green and 0.49 goes on to red.
    if (b.latitude && b.longitude && (!b.geocodingConfidence || *b.geocodingConfidence >= 0.5))
        return Shades::green500;
    if (b.geocodingConfidence && *b.geocodingConfidence < 0.5)
        return Shades::red500;
    // What is left has no complete coordinates and no low confidence, for example a building
    // without coordinates whose confidence is absent or 0.8.
    return AppColors::primary;
}

// Condenses the current month into one chip: loading, no elevators, none in maintenance, finished,
// or the number still open. The order of the tests matters, because with a total of 0 the
// comparison of `done` and `total` would report a finished month.
PeriodicBadge BuildingDetailScreen::periodicBadge(const std::optional<QList<Elevator>>& elevators, const QDate& today)
{
    // The other fields stay empty. periodicCard() looks at `loading` first and draws a spinner
    // instead of a chip.
    if (!elevators)
        return {.loading = true};
    if (elevators->isEmpty())
        return {false, QStringLiteral("info"), QStringLiteral("Asansör Yok"), Shades::grey500};
    int total = 0;
    int done = 0;
    for (const Elevator& e : *elevators) {
        // The opposite form of the condition in maintenanceInfo(). The two have to change
        // together, or the chip and the rows on the same card would disagree.
        if (!e.includeInMaintenance || e.labelColor == LabelColor::red || e.labelColor == LabelColor::yellow)
            continue;
        ++total;
        if (e.lastMaintenance) {
            const QDate d = e.lastMaintenance->toTimeZone(FirmTime::zone()).date();
            if (d.month() == today.month() && d.year() == today.year())
                ++done;
        }
    }
    if (total == 0)
        return {false, QStringLiteral("info"), QStringLiteral("Bakımda Asansör Yok"), Shades::grey500};
    if (done == total)
        return {false, QStringLiteral("check_circle"), QStringLiteral("Tamamlandı"), Shades::green500};
    // The text is the bare number of elevators still open: with 3 counted and 1 done the chip
    // reads "2".
    return {false, QStringLiteral("pending"), QString::number(total - done), Shades::orange500};
}

// Counts completed periodic records per month, then walks back twelve months from `today`. It
// counts records and not elevators, so two completed records for one elevator in a month add 2.
// The caller decides how many elevators a finished month needs.
QList<PeriodicCalendarMonth> BuildingDetailScreen::periodicCalendar(const QList<Maintenance>& records,
                                                                    int countedElevators, const QDate& today)
{
    QMap<QString, int> completed;
    bool anyPeriodic = false;
    for (const Maintenance& m : records) {
        if (!m.isPeriodic)
            continue;
        // Set before the status is looked at, so a building whose periodic records are all
        // unfinished still gets twelve rows, and not the empty list that stands for no record at
        // all.
        anyPeriodic = true;
        int year = 0;
        int month = 0;
        // The year and month named on the record take precedence over its date, so maintenance for
        // March carried out on 2 April counts for March. Both must be there; a year without a
        // month falls back to the date.
        if (m.maintenanceYear && m.maintenanceMonth) {
            year = *m.maintenanceYear;
            month = *m.maintenanceMonth;
        } else {
            // the date as the record holds it
            year = m.date.date().year();
            month = m.date.date().month();
        }
        const QString key = bdMonthKey(year, month);
        // An unfinished record adds 0, which merely creates the map entry. The lookup below
        // returns 0 for a missing key too, so both cases read alike.
        completed[key] += m.status == MaintenanceStatus::COMPLETED ? 1 : 0;
    }
    QList<PeriodicCalendarMonth> months;
    if (!anyPeriodic)
        return months;
    int year = today.year();
    int month = today.month();
    for (int i = 0; i < 12; ++i) {
        PeriodicCalendarMonth row;
        // With `month` running from 1 to 12 the index stays inside the list. The wrap at the end
        // of the loop keeps it there.
        row.label = bdTurkishMonths()[month - 1] + QLatin1Char(' ') + QString::number(year);
        row.completed = completed.value(bdMonthKey(year, month));
        row.counted = countedElevators;
        // More completed records than counted elevators is still a finished month.
        if (countedElevators > 0 && row.completed >= countedElevators) {
            row.status = QStringLiteral("Tamamlandı");
            row.color = Shades::green500;
        } else if (row.completed >= 1 && row.completed < countedElevators) {
            // With 4 counted elevators, 1 to 3 completed records end here, while 4 or 5 make a
            // finished month.
            row.status = QStringLiteral("Kısmen");
            row.color = Shades::orange500;
        } else {
            // Reached with no completed record, and also whenever the counted number is 0, because
            // neither condition above can hold then.
            row.status = QStringLiteral("Yapılmadı");
            row.color = Shades::red500;
        }
        months.append(row);
        // The decrement comes first: from January the month becomes 0 and is set to December of
        // the year before. Starting in February 2025, the third row is Aralık 2024 and the twelfth
        // is Mart 2024.
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    return months;
}

// Both the status text and the flag have to agree, and the text is compared with regard to case.
// Most of the page's editing buttons hang on this answer.
bool BuildingDetailScreen::isActiveBuilding(const Building& b)
{
    return b.status == QLatin1String("active") && b.isActive;
}

// Returns the stored technician object when it may be shown as the building's technician. Without
// a primary technician id the object is ignored, even if one is present.
std::optional<QJsonObject> BuildingDetailScreen::assignedTechnician(const Building& b)
{
    if (!b.technician || b.primaryTechnicianId.isEmpty())
        return std::nullopt;
    // A missing or non-text role gives an empty string, which fails the comparison below and is
    // logged with an empty role.
    const QString role = b.technician->value(QStringLiteral("role")).toString();
    if (role != QLatin1String("technician")) {
        Logger::warning(QStringLiteral("Building %1 has non-technician user assigned (role: %2), treating as unassigned")
                            .arg(b.id, role));
        return std::nullopt;
    }
    return b.technician;
}

// Blanks around the number are cut off before the test, so a field of spaces counts as empty. The
// value "9123" is treated like an empty field and shows "Bilinmiyor" as well.
QString BuildingDetailScreen::taxNumberText(const Building& b)
{
    const QString tax = b.taxNumber.value_or(QString()).trimmed();
    if (tax.isEmpty() || tax == QLatin1String("9123"))
        return QStringLiteral("Bilinmiyor");
    return tax;
}

// The name is used as it stands, even if it is made up of blanks. Without one, an id starting
// "3f2a9c1e-77" gives "Asansör 3f2a9c1e".
QString BuildingDetailScreen::elevatorDisplayName(const Elevator& e)
{
    if (!e.name.isEmpty())
        return e.name;
    return QStringLiteral("Asansör ") + e.id.left(8);
}

// --------------------------------------------------------------- loading

OwnedTask<void> BuildingDetailScreen::loadCachedDataIfAvailable()
{
    // Without a building service there is nothing to read, and the page keeps the record it was
    // opened with.
    if (!m_deps.buildings)
        co_return;
    try {
        const BuildingFullData data = co_await m_deps.buildings->loadBuildingFullData(m_building.id, true);
        // An answer that did not come from the cache is dropped here, since startLoads() fetches
        // and stores the data on its own path.
        if (!data.fromCache)
            co_return;
        // The members are replaced together with no co_await in between. No other code on this
        // thread can then draw new elevators under old groups.
        m_elevators = data.elevators;
        m_blocks = data.blocks;
        m_groups = buildBlocksAndElevatorsData(data.blocks, data.elevators);
        m_building = data.building;
        redraw();
    } catch (...) {
        // the regular load follows and reports its own failure
    }
}

// Loads in up to two steps. If the first answer came from the cache, a second load past the cache
// replaces it; if it was fresh already, or failed, one load is enough. In the second step blocks
// and elevators are present, so the content stays visible under the badge.
OwnedTask<void> BuildingDetailScreen::startLoads()
{
    const bool fromCache = co_await refreshBuildingData(true);
    if (fromCache)
        co_await refreshBuildingData(false);
}

// The common load behind the opening, the refresh button, the pull and the reload after an action.
// It returns true when the data came from the cache and false for fresh data, a failure or no
// service. Errors are caught and shown here, so callers can await it without expecting an
// exception.
OwnedTask<bool> BuildingDetailScreen::refreshBuildingData(bool useCache)
{
    if (!m_deps.buildings)
        co_return false;
    // The whole page gives way to the loading indicator while blocks or elevators are absent. Once
    // both are there, a reload leaves the content readable and shows the badge.
    if (!m_elevators || !m_blocks)
        m_loading = true;
    else
        m_refreshing = true;
    // Needed before the wait, or the flag just set would not become visible until the answer is
    // in.
    redraw();
    Logger::info(QStringLiteral("Bina yuklemesi baslatiliyor: ") + m_building.id);
    try {
        const BuildingFullData data = co_await m_deps.buildings->loadBuildingFullData(m_building.id, useCache);
        Logger::info(QStringLiteral("Bina bilgileri guncellendi: ") + data.building.name +
                     (data.fromCache ? QStringLiteral(" (cache)") : QStringLiteral(" (fresh)")));
        Logger::info(QStringLiteral("Bina bloklari yuklendi, blok sayisi: %1").arg(data.blocks.size()));
        m_elevators = data.elevators;
        m_blocks = data.blocks;
        m_groups = buildBlocksAndElevatorsData(data.blocks, data.elevators);
        m_building = data.building;
        // Both flags are cleared, as this function does not remember which of them it set. This
        // must come before redraw(), which would otherwise show the indicator or the badge again.
        m_loading = false;
        m_refreshing = false;
        redraw();
        co_return data.fromCache;
    } catch (...) {
        // The exception has to be picked up inside the catch block, where it is still current. The
        // members are left alone, so data from an earlier load stays on the page after a failure.
        const QString error = bdErrorText(std::current_exception());
        Logger::error(QStringLiteral("Building detail refresh error"), error);
        m_loading = false;
        m_refreshing = false;
        redraw();
        SnackBar::show(this, QStringLiteral("Bina yuklenirken hata olustu: ") + error, SnackKind::error, 4000);
    }
    co_return false;
}

// Fills the two history cards with up to three finished entries of each kind. It needs both
// services and skips the load if either is absent or a history load is already running.
// loadBuilding() does not come through here, so a refresh leaves these cards as they are.
OwnedTask<void> BuildingDetailScreen::loadRecentHistory()
{
    if (m_historyLoading || !m_deps.maintenances || !m_deps.issues)
        co_return;
    m_historyLoading = true;
    redraw();
    try {
        // Both reads are created before the first is awaited. QCoro tasks start when they are
        // created, so the two requests overlap, and the wait is about as long as the slower one
        // and not the sum of both.
        QCoro::Task<QList<Maintenance>> maintenanceRead = m_deps.maintenances->getMaintenancesByBuilding(m_building.id);
        QCoro::Task<QList<Issue>> issueRead = m_deps.issues->getIssuesByBuilding(m_building.id);
        QList<Maintenance> maintenances = co_await maintenanceRead;
        QList<Issue> issues = co_await issueRead;
        // Filtering has to come before the cut to three entries; otherwise open records could take
        // up places and the card would show fewer finished ones than exist.
        maintenances.removeIf([](const Maintenance& m) { return m.status != MaintenanceStatus::COMPLETED; });
        // Newest first. The stable sort leaves records with the same date in the order the service
        // gave them, so they do not change places between loads.
        std::stable_sort(maintenances.begin(), maintenances.end(),
                         [](const Maintenance& a, const Maintenance& b) { return a.date > b.date; });
        issues.removeIf([](const Issue& i) { return i.status != IssueStatus::resolved; });
        // An issue is placed by its end, or by its report time when no end is stored: one reported
        // on 3 March and ended on 5 March sorts as 5 March. historyCard() prints the same moment,
        // so the order matches the dates shown.
        const auto when = [](const Issue& i) { return i.endTime.value_or(i.reportTime); };
        std::stable_sort(issues.begin(), issues.end(), [&when](const Issue& a, const Issue& b) { return when(a) > when(b); });
        // A shorter list is taken as it is, and an empty one gives an empty list. That differs
        // from an absent value, which means that no history has been loaded.
        m_recentMaintenances = maintenances.mid(0, 3);
        m_recentIssues = issues.mid(0, 3);
        m_historyLoading = false;
        redraw();
        Logger::info(QStringLiteral("BuildingDetailScreen - Recent history loaded: %1 maintenances, %2 issues")
                         .arg(m_recentMaintenances->size())
                         .arg(m_recentIssues->size()));
    } catch (...) {
        // A failure here is logged and not announced, since the rest of the page works without the
        // history. The lists keep their earlier values.
        Logger::error(QStringLiteral("Error loading recent history"), std::current_exception());
        m_historyLoading = false;
        redraw();
    }
}

// Reloads past the cache. It is used after changes, where a cached copy could still show the state
// before them.
OwnedTask<void> BuildingDetailScreen::loadBuilding()
{
    co_await refreshBuildingData(false);
}

// ---------------------------------------------------------------- actions

void BuildingDetailScreen::open(DetailTarget target, bool reloads, bool onlyOnTrue)
{
    // The lambda captures `this` and is copied into the target, because it runs when the pushed
    // page returns, long after open() has ended.
    const auto reload = [this] { QCoro::connect(loadBuilding(), this, [] {}); };
    // With `onlyOnTrue` the reload is wrapped by whenSaved(); otherwise whatever the page returns
    // leads to a reload. If `reloads` is false, `onlyOnTrue` has no effect.
    if (reloads)
        target.returned = onlyOnTrue ? whenSaved(reload) : [reload](const QVariant&) { reload(); };
    openDetailTarget(this, target, m_deps.page);
}

// Packs the current building for a page opened by name. With `withForm`, "isDesktop" is added as
// false even on a desktop, because the pushed page is to use its page form.
QVariantMap BuildingDetailScreen::buildingArgs(bool withForm) const
{
    QVariantMap args{{QStringLiteral("building"), NavigationRecords::wrap(m_building)}};
    if (withForm)
        args.insert(QStringLiteral("isDesktop"), false);
    return args;
}

// The target describes one destination twice, as a route call and as a page name with arguments,
// so both have to be kept in step. The building may come back changed, hence the reload, bound to
// the result through `onlyOnTrue`.
void BuildingDetailScreen::editBuilding()
{
    open({.route = [this](RouteProvider& r) { r.navigateToEditBuilding(m_building); },
          .page = QStringLiteral("EditBuildingScreen"),
          .args = buildingArgs(false)},
         true, true);
}

// Follows the pattern of editBuilding(), with a reload tied to the page's result, since the
// manager card is drawn from m_building.
void BuildingDetailScreen::reassignManager()
{
    open({.route = [this](RouteProvider& r) { r.navigateToReassignBuildingManager(m_building); },
          .page = QStringLiteral("ReassignBuildingManagerScreen"),
          .args = buildingArgs(false)},
         true, true);
}

// Opens the manager's own page without a reload on return. managerCard() offers the tap when a
// manager is present, and the test below covers calls made without one.
void BuildingDetailScreen::navigateToCustomerDetail()
{
    if (!m_building.manager)
        return;
    // Without an auth provider or a signed-in user the id is an empty string, and the page is
    // opened all the same.
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    const QString userId = user ? user->id : QString();
    // A copy, because the route lambda may run later, when a reload has replaced m_building and
    // with it the manager.
    const Customer manager = *m_building.manager;
    open({.route = [manager, userId](RouteProvider& r) { r.navigateToCustomerDetail(manager, userId); },
          .page = QStringLiteral("CustomerDetailScreen"),
          .args = {{QStringLiteral("customer"), NavigationRecords::wrap(manager)},
                   {QStringLiteral("technicianId"), userId},
                   {QStringLiteral("isDesktop"), false}}});
}

// Serves both the first assignment and a change: primaryTechnicianId is empty for a building
// without a technician. The page reloads on any return, with no regard to the result.
void BuildingDetailScreen::navigateToBuildingAssignment()
{
    open({.route = [this](RouteProvider& r) { r.navigateToBuildingAssignment(m_building.primaryTechnicianId, m_building.id); },
          .page = QStringLiteral("BuildingAssignmentScreen"),
          .args = {{QStringLiteral("technicianId"), m_building.primaryTechnicianId},
                   {QStringLiteral("buildingId"), m_building.id},
                   {QStringLiteral("isDesktop"), false}}},
         true);
}

// Any return reloads the elevators, whatever the page hands back, so a new elevator appears in its
// group without a manual refresh.
void BuildingDetailScreen::addElevator()
{
    open({.route = [this](RouteProvider& r) { r.navigateToAddOutsideElevator(m_building); },
          .page = QStringLiteral("AddOutsideElevatorScreen"),
          .args = buildingArgs(true)},
         true);
}

void BuildingDetailScreen::openElevator(const Elevator& elevator)
{
    // The pushed page has its own bar: the elevator detail's page form.
    open({.route = [elevator](RouteProvider& r) { r.navigateToElevatorDetail(elevator); },
          .page = QStringLiteral("ElevatorDetailScreen"),
          .args = {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator)}, {QStringLiteral("isDesktop"), false}}});
}

// The history pages are opened without a reload on return, so coming back leaves this page as it
// was. The same holds for openIssueHistory().
void BuildingDetailScreen::openMaintenanceHistory()
{
    open({.route = [this](RouteProvider& r) { r.navigateToBuildingMaintenanceHistory(m_building); },
          .page = QStringLiteral("BuildingMaintenanceHistoryScreen"),
          .args = {{QStringLiteral("buildingId"), m_building.id}, {QStringLiteral("isDesktop"), false}}});
}

void BuildingDetailScreen::openIssueHistory()
{
    open({.route = [this](RouteProvider& r) { r.navigateToBuildingIssueHistory(m_building); },
          .page = QStringLiteral("BuildingIssueHistoryScreen"),
          .args = {{QStringLiteral("buildingId"), m_building.id}, {QStringLiteral("isDesktop"), false}}});
}

// Asks for a reason and hands it to deactivate() once the dialog is confirmed. Cancelling, an
// empty reason or the loss of the screen ends the task without a change to the building.
OwnedTask<void> BuildingDetailScreen::showDeactivateDialog()
{
    // The wait for the dialog can outlast the screen. The guarded pointer turns null in that case,
    // which a plain `this` would not show.
    QPointer<BuildingDetailScreen> self(this);
    auto* dialog = new AppDialog({.title = QStringLiteral("Binayı Deaktif Et"), .titleColor = AppColors::primary,
                                  .width = 440},
                                 this);
    dialog->setObjectName(QStringLiteral("deactivateDialog"));
    QVBoxLayout* column = dialog->contentColumn();
    QLabel* text = AppTypography::bodyMedium().label(
        QStringLiteral("Bu bina ve içindeki tüm asansörleri deaktif hale getirmek istediğinize emin misiniz?"));
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(8);
    column->addWidget(AppTypography::bodyMedium().withWeight(600).label(QStringLiteral("Deaktivasyon Sebebi:")));
    auto* reasonField = new QPlainTextEdit;
    TextLimit::apply(reasonField, TextLimits::deactivationReason, QStringLiteral("Deaktivasyon sebebi"));
    reasonField->setObjectName(QStringLiteral("deactivationReason"));
    reasonField->setPlaceholderText(QStringLiteral("Deaktivasyon sebebini giriniz"));
    // Room for two lines of text plus 20 pixels: with a line spacing of 17 the field is 54 high.
    reasonField->setFixedHeight(reasonField->fontMetrics().lineSpacing() * 2 + 20);
    column->addWidget(reasonField);
    // Shared between the button's handler and this coroutine, so the text survives on its own.
    // After runDialog() it is read from here, and the text field is not touched again.
    auto reason = std::make_shared<QString>();
    QPushButton* cancel = dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Deaktif Et"), AppDialog::ActionStyle::danger,
                      [self, dialog, reasonField, reason, cancel] {
                          const QString typed = reasonField->toPlainText().trimmed();
                          // Blanks alone do not count as a reason. The dialog stays open with both
                          // buttons active, so the user can type one and press again.
                          if (typed.isEmpty()) {
                              if (self)
                                  SnackBar::error(self, QStringLiteral("Lütfen deaktivasyon sebebi giriniz"), 4000);
                              return;
                          }
                          // submitting: neither button takes another press
                          *reason = typed;
                          cancel->setEnabled(false);
                          // The button is looked up by its caption, so this text has to match the
                          // one passed to addAction() above. The null test covers a caption that
                          // is not found.
                          if (QPushButton* confirm = dialog->action(QStringLiteral("Deaktif Et")))
                              confirm->setEnabled(false);
                          dialog->accept();
                      });
    const int result = co_await runDialog(dialog);
    // `self` is tested first, because the following steps use the screen. The other two conditions
    // make sure that the dialog was confirmed and that the handler stored a text.
    if (!self || result != QDialog::Accepted || reason->isEmpty())
        co_return;
    co_await deactivate(*reason);
}

// Takes the reason by value, so the coroutine owns it across its waits and does not depend on the
// caller's string.
OwnedTask<void> BuildingDetailScreen::deactivate(QString reason)
{
    if (!m_deps.buildings)
        co_return;
    // Hides the cards and their buttons behind the loading indicator for the whole request, so no
    // other action can be started from them meanwhile.
    m_loading = true;
    redraw();
    try {
        co_await m_deps.buildings->deactivateBuilding(m_building.id, reason.trimmed());
        SnackBar::success(this, QStringLiteral("Bina başarıyla deaktif edildi"), 4000);
        // The reload handles its own errors, so a failure in it does not reach the catch below and
        // the deactivation is not reported as failed.
        co_await loadBuilding();
    } catch (...) {
        const QString error = bdErrorText(std::current_exception());
        SnackBar::error(this, QStringLiteral("Bina deaktif edilirken hata oluştu: ") + error, 4000);
    }
    // Needed for the failed request, where no reload has cleared the flag; without it the page
    // would stay on the loading indicator. After a reload it is false already.
    m_loading = false;
    redraw();
}

// Takes the primary technician off the building and then reads the building again, because the
// section is drawn from m_building and not from the provider. Without an id there is nobody to
// remove.
OwnedTask<void> BuildingDetailScreen::removeTechnician()
{
    if (!m_deps.technicians || m_building.primaryTechnicianId.isEmpty())
        co_return;
    TechnicianProvider* provider = m_deps.technicians;
    try {
        co_await provider->removeFromBuilding(m_building.primaryTechnicianId, m_building.id);
        // Awaited before the message, so the section is redrawn by the time success is announced.
        // A failed reload shows its own message and does not lead into the catch below.
        co_await loadBuilding();
        SnackBar::success(this, QStringLiteral("Teknisyen başarıyla kaldırıldı"), 4000);
    } catch (...) {
        const QString error = bdErrorText(std::current_exception());
        SnackBar::error(this, QStringLiteral("Hata: ") + error, 4000);
    }
}

OwnedTask<void> BuildingDetailScreen::openAddressNavigation()
{
    // A copy keeps the name, address and coordinates consistent: a reload may replace m_building
    // while the map is being opened, and the messages after the wait still need the same building.
    const Building b = m_building;
    // One coordinate alone is of no use. Without both, the address and province are used, and the
    // success text says which of the two was opened.
    const bool coordinates = b.latitude && b.longitude;
    Logger::info(QStringLiteral("BuildingDetail: Navigasyon başlatılıyor - ") + b.name);
    try {
        if (coordinates)
            co_await MapUtils::openGoogleMapsNavigationWithCoordinates(*b.latitude, *b.longitude);
        else
            co_await MapUtils::openGoogleMapsNavigation(b.address, b.province);
        Logger::info(QStringLiteral("BuildingDetail: Harita açıldı - ") + b.name);
        SnackBar::success(this,
                          b.name + QLatin1Char(' ') +
                              (coordinates ? QStringLiteral("koordinatları") : QStringLiteral("adresi")) +
                              QStringLiteral(" Google Maps'te açıldı"),
                          2000);
    } catch (...) {
        const QString error = bdErrorText(std::current_exception());
        Logger::error(QStringLiteral("BuildingDetail: Navigasyon hatası"), error);
        SnackBar::error(this, QStringLiteral("Navigasyon başlatılırken hata oluştu: ") + error, 3000);
    }
}

// Reads the records on every call, so maintenance completed while the page is open shows up in the
// calendar. The dialog is built after the records have arrived, and a failed read ends with a
// message and no dialog.
OwnedTask<void> BuildingDetailScreen::showPeriodicMaintenanceCalendar()
{
    if (!m_deps.maintenances)
        co_return;
    QList<PeriodicCalendarMonth> months;
    int counted = 0;
    try {
        const QList<Maintenance> records = co_await m_deps.maintenances->getMaintenancesByBuilding(m_building.id);
        // Counts the elevators marked includeInMaintenance, whatever the colour of their label.
        // This is the number a month's completed records are compared with.
        for (const Elevator& e : m_elevators.value_or(QList<Elevator>{}))
            counted += e.includeInMaintenance ? 1 : 0;
        months = periodicCalendar(records, counted, today());
    } catch (...) {
        const QString error = bdErrorText(std::current_exception());
        Logger::error(QStringLiteral("Periyodik bakım takvimi yüklenirken hata"), error);
        SnackBar::error(this, QStringLiteral("Takvim yüklenirken hata oluştu: ") + error, 4000);
        co_return;
    }
    const bool desktop = isDesktop();
    auto* dialog = new AppDialog({.title = QStringLiteral("Periyodik Bakım Takvimi"),
                                  .icon = QStringLiteral("calendar_view_month"),
                                  .iconColor = AppColors::primary,
                                  .dismissible = true,
                                  .width = desktop ? 560 : 0},
                                 this);
    dialog->setObjectName(QStringLiteral("periodicCalendarDialog"));
    const int textSize = desktop ? 13 : 14;
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("periodicCalendarTable"));
    auto* tableColumn = Box::column(table, {0, 0, 0, 0}, 0);
    if (desktop)
        table->setFixedWidth(500);
    // periodicCalendar() gives either no month at all or twelve, so this branch stands for a
    // building without any periodic record.
    if (months.isEmpty()) {
        tableColumn->addWidget(new IconView(QStringLiteral("calendar_today"), Shades::grey500, 48), 0, Qt::AlignCenter);
        QLabel* empty = bdCentredNote(QStringLiteral("Henüz periyodik bakım kaydı bulunmuyor"), false);
        empty->setObjectName(QStringLiteral("calendarEmpty"));
        tableColumn->addWidget(empty);
    } else {
        auto* head = new QFrame;
        head->setObjectName(QStringLiteral("calendarHead"));
        // A copy of the colour, because the alpha is changed. HexArgb puts the alpha into the
        // text; the plain colour name would drop it and paint the header solid.
        QColor tint = AppColors::primary;
        tint.setAlphaF(0.1);
        head->setStyleSheet(QStringLiteral("#calendarHead { background: %1; border-top-left-radius: 8px; "
                                           "border-top-right-radius: 8px; }")
                                .arg(tint.name(QColor::HexArgb)));
        auto* headRow = Box::row(head, {12, 8, 12, 8});
        const auto headText = [textSize](const QString& text) {
            return AppTypography::bodyMedium().withSize(textSize).withWeight(600).withColor(AppColors::primary).label(text);
        };
        // The header shares its width 2 : 1 : 1 and has side margins of 12. The rows below repeat
        // these values, which is what keeps the columns in line without a grid.
        headRow->addWidget(headText(QStringLiteral("Ay/Yıl")), 2);
        QLabel* statusHead = headText(QStringLiteral("Durum"));
        statusHead->setAlignment(Qt::AlignCenter);
        headRow->addWidget(statusHead, 1);
        QLabel* countHead = headText(QStringLiteral("Tamamlanan"));
        countHead->setAlignment(Qt::AlignCenter);
        headRow->addWidget(countHead, 1);
        tableColumn->addWidget(head);
        auto* rows = new QWidget;
        auto* rowsColumn = Box::column(rows, {0, 0, 0, 0}, 0);
        for (const PeriodicCalendarMonth& m : months) {
            auto* line = new QFrame;
            line->setObjectName(QStringLiteral("calendarRow"));
            line->setStyleSheet(QStringLiteral("#calendarRow { border-bottom: 1px solid #E0E0E0; }"));
            auto* row = Box::row(line, {12, 6, 12, 6});
            row->addWidget(AppTypography::bodyMedium().withSize(textSize).label(m.label), 2);
            // The chip gets a host of its own: the host takes the column's share of the width,
            // while the chip keeps its natural size in the middle of it.
            auto* chipHost = new QWidget;
            auto* chipRow = Box::row(chipHost, {0, 0, 0, 0});
            chipRow->addWidget(detailChip(QString(), m.status, m.color, desktop ? 11 : 12), 0, Qt::AlignCenter);
            row->addWidget(chipHost, 1);
            // The colour is chosen by comparing the status text, so the literal has to stay equal
            // to the one set in periodicCalendar(). The text gives completed over counted and may
            // read "5/4" when there are more records than elevators.
            QLabel* count = AppTypography::bodyMedium()
                                .withSize(textSize)
                                .withColor(m.status == QStringLiteral("Tamamlandı") ? Shades::green500 : QColor(0x33, 0x33, 0x33))
                                .label(QStringLiteral("%1/%2").arg(m.completed).arg(m.counted));
            count->setAlignment(Qt::AlignCenter);
            row->addWidget(count, 1);
            rowsColumn->addWidget(line);
        }
        // Takes up spare height below the last row, so the rows stay together at the top when the
        // dialog is taller than they need.
        rowsColumn->addStretch(1);
        QScrollArea* scroll = verticalScrollArea(rows, table);
        // Twelve rows at 40 make 480, which the cap lowers to 420, and the rest is reached by
        // scrolling.
        scroll->setMinimumHeight(std::min(12 * 40, 420));
        tableColumn->addWidget(scroll, 1);
    }
    dialog->setContent(table);
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    co_await runDialog(dialog);
}

// ----------------------------------------------------------- saved state

QVariantMap BuildingDetailScreen::viewState() const
{
    // The scroll position is saved in the desktop layout alone, and restoreStateFromNavigation()
    // makes the same distinction. An empty map means there is nothing to save.
    if (!isDesktop())
        return {};
    // The building's id is stored with the offset, so the position can be tied to this building
    // when it is read back.
    return detailScrollState(QStringLiteral("buildingId"), m_building.id, m_page->scrollOffset());
}

void BuildingDetailScreen::restoreStateFromNavigation()
{
    // The navigation state is read through the route provider, so without one there is nothing to
    // restore. A saved position that does not fit the id and screen given below yields no offset,
    // and the page starts at the top.
    if (!isDesktop() || !routes())
        return;
    if (const std::optional<double> offset = savedDetailScroll(StateReader(routes()->getCurrentNavigationState().value_or(QVariantMap())),
                                                                {.idKey = QStringLiteral("buildingId"), .id = m_building.id,
                                                                 .screen = QStringLiteral("BuildingDetailScreen")}))
        m_page->restoreScroll(*offset);
}

// ----------------------------------------------------------------- views

void BuildingDetailScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // The badge is placed by coordinates, so no layout moves it when the page gets wider or
    // narrower.
    placeBusyBadge();
    // The elevator grid: 4 tiles a row only above 1200 of room for it.
    const int room = m_page->scrollArea()->viewport()->width() - 2 * 24 - 2 * 16;
    // The comparison is strict: a viewport of 1280 leaves 1200 after the 80 taken off above and
    // stays at 3 columns, while 1281 gives 4.
    const int columns = room > 1200 ? 4 : 3;
    // Redraws when the count changes and not on every resize event, since redraw() builds all the
    // cards anew. The member is set first, because elevatorGroup() reads it during that redraw.
    if (isDesktop() && columns != m_gridColumns) {
        m_gridColumns = columns;
        redraw();
    }
}

void BuildingDetailScreen::placeBusyBadge()
{
    // While the large indicator is shown, the badge would say the same thing twice, so m_loading
    // overrides it.
    m_busy->setVisible(m_refreshing && !m_loading);
    // The size must be settled before the move, because the position is worked out from the
    // badge's width.
    m_busy->adjustSize();
    QWidget* host = m_busy->parentWidget();
    // Places the badge 8 pixels from the right edge and the top: in a host 1000 wide, a badge of
    // 120 starts at 872. The lower limit of 0 keeps its start visible in a host narrower than the
    // badge.
    m_busy->move(std::max(0, host->width() - m_busy->width() - 8), 8);
    // The content is rebuilt again and again, and new widgets may lie above the badge, so it is
    // brought to the front each time.
    m_busy->raise();
}

// The single way from the members to the screen: whoever changes a member that a card shows has to
// call it. All cards are created anew, so a pointer to a widget inside them must not be kept
// beyond the next call.
void BuildingDetailScreen::redraw()
{
    placeBusyBadge();
    // Returns before any card is built. The data stays in the members, and the next call with the
    // flag cleared draws it.
    if (m_loading) {
        m_page->showLoading();
        return;
    }
    // Each entry gives the widget, its row, its first column and its span. The spans in a row add
    // up to six: 4 and 2, 3 and 3, or 6 alone.
    if (isDesktop()) {
        // Six equal columns: two thirds and a third, or halves, line up row under row.
        m_page->showGrid({{buildingInfoCard(), 0, 0, 4},
                          {periodicCard(), 0, 4, 2},
                          {managerCard(), 1, 0, 4},
                          {technicianSection(), 1, 4, 2},
                          {historyCard(true), 2, 0, 3},
                          {historyCard(false), 2, 3, 3},
                          {elevatorSection(), 3, 0, 6}},
                         6, {.margins = {24, 24, 24, 24}, .spacing = 24});
        return;
    }
    // The narrow layout stacks the same cards in one column, in the order the grid has from left
    // to right and top to bottom.
    m_page->showColumns({{{buildingInfoCard(), periodicCard(), managerCard(), technicianSection(), historyCard(true),
                           historyCard(false), elevatorSection()}}},
                        {.margins = {16, 16, 16, 32}});
}

// Builds the main card. Managers get the edit button for any building, but the deactivation button
// for an active one alone.
QWidget* BuildingDetailScreen::buildingInfoCard()
{
    const Building& b = m_building;
    const bool active = isActiveBuilding(b);
    QList<QWidget*> actions;
    if (isManager()) {
        if (active) {
            QPushButton* off = detailHeaderButton(QStringLiteral("Bakımdan Çıkar"), QStringLiteral("block"), Shades::red500);
            off->setObjectName(QStringLiteral("deactivateButton"));
            startsRequest(off, [this] { return showDeactivateDialog(); });
            actions.append(off);
        }
        QPushButton* edit = detailHeaderButton(QStringLiteral("Düzenle"), QStringLiteral("edit"), AppColors::primary);
        edit->setObjectName(QStringLiteral("editButton"));
        connect(edit, &QPushButton::clicked, this, &BuildingDetailScreen::editBuilding);
        actions.append(edit);
    }
    // Trimmed, so an office made up of blanks counts as absent. The condition at the end of its
    // row fails for an empty text and also for a value that merely repeats the caption "Vergi
    // Dairesi".
    const QString office = b.taxOffice.value_or(QString()).trimmed();
    // Navigation from the address is meant for managers and technicians. Other roles get an empty
    // function as the row's tap.
    const bool navigates = RoleUtils::hasRole(QStringLiteral("manager")) || RoleUtils::hasRole(QStringLiteral("technician"));
    return detailSection(
        {.title = b.name,
         .icon = QStringLiteral("business"),
         .actions = actions,
         .rows = {{QStringLiteral("toggle_on"), QStringLiteral("Bina Durumu"), active ? QStringLiteral("Aktif") : QStringLiteral("Pasif"),
                   {.valueColor = active ? Shades::green500 : Shades::red500}},
                  {QStringLiteral("category"), QStringLiteral("Bina Tipi"), displayName(b.type)},
                  {QStringLiteral("location_city"), QStringLiteral("İl/İlçe"), b.province + QLatin1Char('/') + b.district},
                  {.icon = QStringLiteral("location_on"),
                   .label = QStringLiteral("Adres"),
                   .value = b.address,
                   .tap = navigates ? std::function<void()>([this] { QCoro::connect(openAddressNavigation(), this, [] {}); })
                                    : std::function<void()>(),
                   .tapIcon = navigationIconColor(b),
                   .name = QStringLiteral("addressRow")},
                  {QStringLiteral("apartment"), QStringLiteral("Blok Sayısı"), QString::number(m_blocks ? m_blocks->size() : 0)},
                  {QStringLiteral("tag"), QStringLiteral("Bakım Numarası"), b.maintenanceNumber},
                  {QStringLiteral("receipt_long"), QStringLiteral("Vergi No"), taxNumberText(b)},
                  {QStringLiteral("account_balance"), QStringLiteral("Vergi Dairesi"), office, {},
                   !office.isEmpty() && office != QLatin1String("Vergi Dairesi")}},
         .stretch = true},
        isDesktop());
}

// Shows the month twice, as a chip in the header and as rows below. Both come from the same
// m_elevators and the same day, so they go from loading to a result together.
QWidget* BuildingDetailScreen::periodicCard()
{
    const PeriodicBadge badge = periodicBadge(m_elevators, today());
    QWidget* badgeWidget = nullptr;
    if (badge.loading) {
        badgeWidget = new CircularProgress(24, AppColors::primary);
        badgeWidget->setObjectName(QStringLiteral("periodicBadgeLoading"));
    } else {
        badgeWidget = detailChip(badge.icon, badge.text, badge.color);
        badgeWidget->setObjectName(QStringLiteral("periodicBadge"));
    }
    auto* calendar = new IconButton(QStringLiteral("calendar_view_month"), AppColors::primary,
                                    QStringLiteral("Periyodik Bakım Takvimi"), 22);
    calendar->setObjectName(QStringLiteral("calendarButton"));
    connect(calendar, &QToolButton::clicked, this,
            [this] { QCoro::connect(showPeriodicMaintenanceCalendar(), this, [] {}); });
    const std::optional<QList<BuildingInfoRow>> info = maintenanceInfo(m_elevators, today());
    QList<DetailRow> rows;
    // Exactly one row is a sentence and not a pair of caption and value, so it is left out here
    // and drawn as text further down.
    if (info && info->size() > 1)
        for (const BuildingInfoRow& row : *info)
            rows.append({row.icon, row.label, row.value, {.valueColor = row.valueColor}});
    DetailCard* card = detailSection({.title = QStringLiteral("Periyodik Bakım Bilgisi"),
                                      .icon = QStringLiteral("calendar_month"),
                                      .chips = {badgeWidget},
                                      .actions = {calendar},
                                      .actionsInHeader = true,
                                      .rows = rows},
                                     isDesktop());
    // Taken after the card has been built with its rows, so the widgets added now follow them.
    QVBoxLayout* r = card->rows();
    if (!info) {
        r->addWidget(new CircularProgress(20, AppColors::primary), 0, Qt::AlignCenter);
    } else if (info->size() == 1) {
        QLabel* text = AppTypography::bodyMedium().withColor(Shades::grey500).withItalic().label(info->first().value);
        text->setObjectName(QStringLiteral("maintenanceText"));
        r->addWidget(text);
    }
    // The neighbouring card can make this one taller than its content. The stretch takes the extra
    // height and keeps the rows at the top.
    r->addStretch(1);
    return card;
}

// Draws the manager's data, or a note when none is assigned. An active building gets a button in
// both cases: "Değiştir" with a manager and "Yönetici Ata" without.
QWidget* BuildingDetailScreen::managerCard()
{
    const std::optional<Customer>& manager = m_building.manager;
    QList<QWidget*> actions;
    if (isActiveBuilding(m_building)) {
        QPushButton* change = manager ? detailHeaderButton(QStringLiteral("Değiştir"), QStringLiteral("swap_horiz"),
                                                           AppColors::primary)
                                      : detailHeaderButton(QStringLiteral("Yönetici Ata"), QStringLiteral("person_add"),
                                                           AppColors::primary);
        // Both forms of the button carry one object name, so it can be found regardless of its
        // caption.
        change->setObjectName(QStringLiteral("reassignButton"));
        connect(change, &QPushButton::clicked, this, &BuildingDetailScreen::reassignManager);
        actions.append(change);
    }
    DetailSection section{.title = QStringLiteral("Yönetici Bilgileri"), .icon = QStringLiteral("person"), .actions = actions, .stretch = true};
    if (!manager) {
        section.note = DetailNote{QStringLiteral("Bu binaya henüz bir yönetici atanmamış"), bdNote(QStringLiteral("noManager"))};
        return detailSection(section, isDesktop());
    }
    // The name row leads to the manager's page. Its handler captures `this` and not the manager,
    // so it reads m_building at the time of the tap.
    section.rows = {{.icon = QStringLiteral("person"),
                     .label = QStringLiteral("Ad Soyad"),
                     .value = manager->fullName,
                     .options = {.valueColor = AppColors::primary, .valueBold = true},
                     .tap = [this] { navigateToCustomerDetail(); },
                     .name = QStringLiteral("managerNameRow")},
                    {QStringLiteral("phone"), QStringLiteral("Telefon"), manager->phone},
                    {QStringLiteral("email"), QStringLiteral("E-posta"), manager->email, {}, !manager->email.isEmpty()},
                    {QStringLiteral("badge"), QStringLiteral("TC Kimlik No"), DisplayUtils::getDisplayValue(manager->identityNumber)},
                    {QStringLiteral("qr_code"), QStringLiteral("Müşteri Kodu"), manager->customerCode}};
    return detailSection(section, isDesktop());
}

QWidget* BuildingDetailScreen::technicianSection()
{
    // Goes by the checked technician and not by the id alone, so a person with another role leads
    // to the note and to the "Teknisyen Ata" button.
    const std::optional<QJsonObject> technician = assignedTechnician(m_building);
    DetailSection section{.title = QStringLiteral("Teknisyen Bilgileri"), .icon = QStringLiteral("engineering"), .stretch = true};
    if (isActiveBuilding(m_building)) {
        QPushButton* assign = technician ? detailHeaderButton(QStringLiteral("Değiştir"), QStringLiteral("swap_horiz"),
                                                              AppColors::primary)
                                         : detailHeaderButton(QStringLiteral("Teknisyen Ata"),
                                                              QStringLiteral("person_add"), AppColors::primary);
        assign->setObjectName(QStringLiteral("assignTechnicianButton"));
        connect(assign, &QPushButton::clicked, this, &BuildingDetailScreen::navigateToBuildingAssignment);
        section.actions = {assign};
    }
    if (!technician) {
        section.note = DetailNote{QStringLiteral("Bu binaya henüz teknisyen atanmamış"), bdNote(QStringLiteral("noTechnician"), true)};
        return detailSection(section, isDesktop());
    }
    auto* tile = new QFrame;
    tile->setObjectName(QStringLiteral("technicianTile"));
    tile->setStyleSheet(QStringLiteral("#technicianTile { background: #FAFAFA; border-radius: 8px; }"));
    auto* line = Box::row(tile, {12, 10, 8, 10});
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.1);
    line->addWidget(new IconBox(QStringLiteral("engineering"), AppColors::primary, tint, 40, 22, 20));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    // A missing key reads as an empty string, which the labels below replace with a fallback text.
    const QString name = technician->value(QStringLiteral("name")).toString();
    const QString phone = technician->value(QStringLiteral("phone")).toString();
    // still the building's technician after his deactivation, shown as such
    const bool deactivated = technician->value(QStringLiteral("is_active")) == QJsonValue(false);
    // The mark needs an explicit false: a missing "is_active" key is undefined and does not equal
    // false, so such a technician is shown without "(Pasif)".
    QLabel* nameLabel = AppTypography::titleSmall()
                            .withColor(AppColors::textPrimary)
                            .label((name.isEmpty() ? QStringLiteral("Bilinmeyen Teknisyen") : name) +
                                   (deactivated ? QStringLiteral(" (Pasif)") : QString()));
    nameLabel->setObjectName(QStringLiteral("technicianName"));
    text->addWidget(nameLabel);
    text->addWidget(AppTypography::bodySmall().withColor(AppColors::primary).label(QStringLiteral("Birincil Teknisyen")));
    text->addWidget(AppTypography::bodySmall()
                        .withColor(AppColors::textSecondary)
                        .label(phone.isEmpty() ? QStringLiteral("Telefon bilgisi yok") : phone));
    line->addLayout(text, 1);
    auto* remove = new IconButton(QStringLiteral("person_remove"), Shades::red500, QStringLiteral("Kaldır"), 22);
    remove->setObjectName(QStringLiteral("removeTechnicianButton"));
    startsRequest(remove, [this] { return removeTechnician(); });
    line->addWidget(remove);
    section.content = {tile};
    return detailSection(section, isDesktop());
}

// One builder for both history cards, with `maintenances` choosing the records, texts, icons and
// target page. Sharing it keeps the two cards, which stand side by side on the desktop, in the
// same shape.
QWidget* BuildingDetailScreen::historyCard(bool maintenances)
{
    auto* all = new QPushButton(QStringLiteral("Tümünü Gör"));
    all->setObjectName(QStringLiteral("seeAllButton"));
    // Reverses the button's own layout, so the arrow stands to the right of the text instead of
    // before it.
    all->setLayoutDirection(Qt::RightToLeft);
    all->setIcon(AppIcons::icon(QStringLiteral("arrow_forward"), AppColors::primary, 16));
    all->setCursor(Qt::PointingHandCursor);
    all->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 4px; }")
                           .arg(AppColors::css(AppColors::primary)));
    connect(all, &QPushButton::clicked, this,
            maintenances ? &BuildingDetailScreen::openMaintenanceHistory : &BuildingDetailScreen::openIssueHistory);
    DetailRelatedGroup records;
    if (maintenances) {
        // An absent list is treated as an empty one. Whether the card shows its loading state or
        // the empty note then depends on m_historyLoading, passed below.
        for (const Maintenance& m : m_recentMaintenances.value_or(QList<Maintenance>{}))
            records.rows.append({.icon = m.isPeriodic ? QStringLiteral("repeat") : QStringLiteral("build"),
                                 .iconColor = m.isPeriodic ? AppColors::primary : Shades::orange700,
                                 .title = m.isPeriodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım"),
                                 .lines = {bdDateTime(m.date), m.technicianName.value_or(QString())}});
    } else {
        for (const Issue& i : m_recentIssues.value_or(QList<Issue>{}))
            records.rows.append({.icon = i.isUrgent ? QStringLiteral("priority_high") : QStringLiteral("build"),
                                 .iconColor = i.isUrgent ? Shades::red500 : AppColors::primary,
                                 .title = i.title,
                                 .lines = {bdDateTime(i.endTime.value_or(i.reportTime)), i.technicianName.value_or(QString())},
                                 .badge = i.isUrgent ? QStringLiteral("ACİL") : QString()});
    }
    return detailRelatedList(
        {.title = maintenances ? QStringLiteral("Son Bakımlar") : QStringLiteral("Son Arızalar"),
         .icon = maintenances ? QStringLiteral("home_repair_service") : QStringLiteral("warning"),
         .actions = {all},
         .actionsInHeader = true,
         .loading = m_historyLoading,
         .groups = {records},
         .empty = {maintenances ? QStringLiteral("Henüz tamamlanmış bakım yok") : QStringLiteral("Henüz çözülmüş arıza yok"),
                   bdNote({}, false, maintenances ? QStringLiteral("history") : QStringLiteral("check_circle"), 36)},
         .look = {.rowStyle = QStringLiteral("#historyRow { background: #F5F5F5; border-radius: 8px; }"),
                  .textSpacing = 2,
                  .titleWeight = maintenances ? 500 : 600,
                  .titleColor = AppColors::textPrimary,
                  .badge = [](const QString& text) {
                      // Called for a badge text and creates a new label on every call, since a
                      // widget can sit in one row only.
                      auto* badge = new QLabel(text);
                      badge->setObjectName(QStringLiteral("urgentBadge"));
                      badge->setStyleSheet(QStringLiteral("#urgentBadge { background: %1; color: white; border-radius: 6px; "
                                                          "padding: 2px 6px; font-weight: 600; }")
                                               .arg(Shades::red500.name()));
                      return badge;
                  },
                  .badgeAlignment = Qt::AlignTop},
         .stretch = true},
        isDesktop());
}

// Shows the elevators by block. While m_elevators is absent or empty the section ends after a
// note, and m_groups is not looked at.
QWidget* BuildingDetailScreen::elevatorSection()
{
    auto* card = new DetailCard(QStringLiteral("Asansörler"), QStringLiteral("elevator"));
    if (isManager() && isActiveBuilding(m_building)) {
        QPushButton* add = detailHeaderButton(QStringLiteral("Ekle"), QStringLiteral("add"), AppColors::primary);
        add->setObjectName(QStringLiteral("addElevatorButton"));
        connect(add, &QPushButton::clicked, this, &BuildingDetailScreen::addElevator);
        card->addActions({add}, isDesktop());
    }
    QVBoxLayout* r = card->rows();
    if (!m_elevators || m_elevators->isEmpty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("elevatorsEmpty"));
        auto* column = new QVBoxLayout(empty);
        column->addWidget(new IconView(QStringLiteral("elevator"), Shades::grey500, 56), 0, Qt::AlignCenter);
        column->addWidget(AppTypography::titleSmall().withColor(AppColors::textSecondary).label(
                              QStringLiteral("Asansör Bulunamadı")),
                          0, Qt::AlignCenter);
        column->addWidget(bdCentredNote(QStringLiteral("Bu binada henüz asansör bulunmuyor."), false));
        r->addWidget(empty);
        return card;
    }
    r->setSpacing(16);
    // as_const makes the loop read the shared list directly. Looping over the non-const member
    // could make the Qt container detach and copy itself.
    for (const BlockGroup& g : std::as_const(m_groups))
        r->addWidget(elevatorGroup(g));
    r->addSpacing(16);
    return card;
}

// Draws a block's header and its elevators, as a grid on the desktop and as a list on small
// screens. A block without elevators keeps its header and gets a note, so it does not vanish from
// the page.
QWidget* BuildingDetailScreen::elevatorGroup(const BlockGroup& g)
{
    const QString title = BuildingViewRules::groupTitle(g);
    auto* group = new QFrame;
    group->setObjectName(QStringLiteral("blockGroup"));
    group->setStyleSheet(QStringLiteral("#blockGroup { background: #FAFAFA; border-radius: 10px; }"));
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, isDesktop() ? 12 : 0);
    column->setSpacing(8);
    auto* head = new QLabel(title);
    head->setObjectName(QStringLiteral("blockHeader"));
    // The desktop value for the radius carries further declarations in the same placeholder: it
    // first sets all corners to 0 and then rounds the upper two. The order counts, as the later
    // declarations override the first.
    head->setStyleSheet(QStringLiteral("#blockHeader { background: %1; color: white; font-weight: 600; padding: 8px 12px; "
                                       "border-radius: %2; }")
                            .arg(AppColors::css(AppColors::primary),
                                 isDesktop() ? QStringLiteral("0px; border-top-left-radius: 10px; "
                                                              "border-top-right-radius: 10px")
                                             : QStringLiteral("8px")));
    column->addWidget(head);
    if (g.elevators.isEmpty()) {
        QLabel* none = bdCentredNote(QStringLiteral("Bu blokta asansör bulunmuyor"), true);
        none->setObjectName(QStringLiteral("emptyBlock"));
        none->setContentsMargins(8, 12, 8, 12);
        column->addWidget(none);
        return group;
    }
    if (isDesktop()) {
        auto* gridHost = new QWidget;
        auto* grid = new QGridLayout(gridHost);
        grid->setContentsMargins(12, 4, 12, 0);
        grid->setSpacing(12);
        // Fills the grid row by row: with 3 columns, index 5 lands in row 1, column 2.
        // m_gridColumns must be above zero here; resizeEvent() sets it to 3 or 4.
        for (int i = 0; i < g.elevators.size(); ++i)
            grid->addWidget(desktopElevatorCard(g.elevators[i]), i / m_gridColumns, i % m_gridColumns);
        // Gives every column the same share, including those without a tile. A single elevator
        // then takes one column's width and does not spread over the whole row.
        for (int c = 0; c < m_gridColumns; ++c)
            grid->setColumnStretch(c, 1);
        column->addWidget(gridHost);
    } else {
        for (const Elevator& e : g.elevators)
            column->addWidget(mobileElevatorCard(e));
    }
    return group;
}

QWidget* BuildingDetailScreen::desktopElevatorCard(const Elevator& e)
{
    auto* tile = new ClickableFrame;
    tile->setObjectName(QStringLiteral("elevatorTile"));
    // A fixed height keeps the tiles of a row level, although their texts differ in length.
    tile->setFixedHeight(200);
    QColor border = AppColors::primary;
    border.setAlphaF(0.2);
    tile->setStyleSheet(QStringLiteral("#elevatorTile { background: white; border: 1px solid %1; border-radius: 10px; }")
                            .arg(border.name(QColor::HexArgb)));
    auto* column = Box::column(tile, {12, 10, 12, 10}, 6);
    auto* top = new QHBoxLayout;
    // The icon and the dot overlap, which a layout would not allow, so both are placed by hand in
    // a box of 34 by 30. The dot is 10 wide and starts at 24, so it ends at the box's right edge.
    auto* iconHost = new QWidget;
    iconHost->setFixedSize(34, 30);
    auto* icon = new IconView(QStringLiteral("elevator"), AppColors::primary, 28, iconHost);
    icon->move(0, 2);
    auto* dot = new QLabel(iconHost);
    dot->setFixedSize(10, 10);
    // A radius of 5 is half the dot's size and makes it a circle. Its colour is the one the label
    // line below uses, so the two agree.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(ElevatorListRules::labelColor(e.labelColor).name()));
    dot->move(24, 0);
    top->addWidget(iconHost);
    top->addStretch(1);
    top->addWidget(e.includeInMaintenance ? detailChip(QString(), QStringLiteral("Bakımda"), Shades::green500, 11)
                                          : detailChip(QString(), QStringLiteral("Bakım Dışında"), Shades::red500, 11));
    column->addLayout(top);
    // Limited to one line, so a long name cannot push the other lines out of the fixed height.
    auto* name = new ElidedLabel(elevatorDisplayName(e), 1);
    name->setObjectName(QStringLiteral("elevatorName"));
    AppTypography::titleSmall().withColor(AppColors::textPrimary).applyTo(name);
    column->addWidget(name);
    // Adds a line with an icon to the tile. An invalid colour stands for the secondary text
    // colour, and the object name lets a line be found again. `column` is a captured pointer, so
    // the lines appear in the order of the calls.
    const auto line = [column](const QString& icon, const QString& text, const QColor& color, const QString& object) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new IconView(icon, color.isValid() ? color : AppColors::textSecondary, 16));
        QLabel* label = AppTypography::bodySmall().withColor(color.isValid() ? color : AppColors::textSecondary).label(text);
        label->setObjectName(object);
        row->addWidget(label, 1);
        column->addLayout(row);
    };
    line(QStringLiteral("precision_manufacturing"),
         (DisplayUtils::getDisplayValue(e.brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(e.model)).trimmed(),
         QColor(), QStringLiteral("brandModel"));
    line(QStringLiteral("fingerprint"), QStringLiteral("Kimlik No: ") + DisplayUtils::getDisplayValue(e.serialNumber),
         QColor(), QStringLiteral("serialLine"));
    line(QStringLiteral("label"), QStringLiteral("Etiket: ") + displayName(e.labelColor), ElevatorListRules::labelColor(e.labelColor),
         QStringLiteral("labelLine"));
    // The date is given in the firm's zone, as in the badge and the rows, so the day shown is the
    // one that decided the month. Both branches use the same object name.
    if (e.lastMaintenance)
        line(QStringLiteral("home_repair_service"), e.lastMaintenance->toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy")),
             Shades::green500, QStringLiteral("lastMaintenance"));
    else
        line(QStringLiteral("home_repair_service"), QStringLiteral("Henüz bakım yapılmadı"), Shades::red500,
             QStringLiteral("lastMaintenance"));
    column->addStretch(1);
    // The handler holds a copy of the elevator. A reference could point into a list that a reload
    // has replaced by the time of the click.
    connect(tile, &ClickableFrame::clicked, this, [this, e] { openElevator(e); });
    return tile;
}

// The small-screen form of desktopElevatorCard(). It has no fixed height, as the cards stand below
// each other and may differ.
QWidget* BuildingDetailScreen::mobileElevatorCard(const Elevator& e)
{
    auto* card = new ClickableFrame;
    card->setObjectName(QStringLiteral("elevatorCard"));
    card->setStyleSheet(QStringLiteral("#elevatorCard { background: white; border: 1px solid #EEEEEE; border-radius: 10px; }"));
    auto* row = Box::row(card, {10, 10, 6, 10});
    auto* iconHost = new QWidget;
    // The letter is 16 wide and starts at 24, so it ends at the right edge of the 40 wide box.
    // Changing either number without the other would cut it off.
    iconHost->setFixedSize(40, 36);
    auto* icon = new IconView(QStringLiteral("elevator"), AppColors::primary, 30, iconHost);
    icon->move(0, 4);
    // Shows the label as a letter on its colour, so it can be told apart without seeing the
    // colour. The desktop tile spells the label out in a line of its own.
    auto* letter = new QLabel(BuildingViewRules::labelLetter(e.labelColor), iconHost);
    letter->setAlignment(Qt::AlignCenter);
    letter->setFixedSize(16, 16);
    letter->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; font-size: 9px; font-weight: 700;")
                              .arg(ElevatorListRules::labelColor(e.labelColor).name()));
    letter->move(24, 0);
    row->addWidget(iconHost, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* name = AppTypography::titleSmall().withColor(AppColors::textPrimary).label(elevatorDisplayName(e));
    name->setObjectName(QStringLiteral("elevatorName"));
    column->addWidget(name);
    const QString brandModel =
        (DisplayUtils::getDisplayValue(e.brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(e.model)).trimmed();
    // Leaves the line out when nothing remains after trimming, so the card has no blank gap.
    if (!brandModel.isEmpty())
        column->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(brandModel));
    auto* last = new QHBoxLayout;
    last->setSpacing(4);
    last->addWidget(new IconView(QStringLiteral("calendar_today"), Shades::red500, 14));
    QLabel* lastText = AppTypography::bodySmall().withColor(Shades::red500).label(
        QStringLiteral("Son Bakım: ") +
        (e.lastMaintenance ? e.lastMaintenance->toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy"))
                           : QStringLiteral("Yapılmadı")));
    lastText->setObjectName(QStringLiteral("lastMaintenance"));
    last->addWidget(lastText, 1);
    column->addLayout(last);
    column->addWidget(AppTypography::bodySmall()
                          .withColor(e.includeInMaintenance ? Shades::green500 : Shades::red500)
                          .label(e.includeInMaintenance ? QStringLiteral("Bakım Kapsamında") : QStringLiteral("Bakım Dışında")));
    // Without a serial number the line is dropped here, whereas the desktop tile prints it in any
    // case.
    if (!e.serialNumber.isEmpty()) {
        QLabel* serial = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("Kimlik No: ") + DisplayUtils::getDisplayValue(e.serialNumber));
        serial->setObjectName(QStringLiteral("serialLine"));
        column->addWidget(serial);
    }
    row->addLayout(column, 1);
    row->addWidget(new IconView(QStringLiteral("chevron_right"), Shades::grey500, 22), 0, Qt::AlignVCenter);
    // Captures the elevator by value, as the card can outlive the list it was drawn from.
    connect(card, &ClickableFrame::clicked, this, [this, e] { openElevator(e); });
    return card;
}
