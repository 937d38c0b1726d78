/*
 * Builds the manager's dashboard from two fixed tables, one for the cards and one for the summary
 * lines, and then refreshes it in place. The constructor makes the whole widget tree once and
 * fills it from empty data, so the setters can rely on the labels, the stack and the model being
 * there. setStats keeps the figures and sends them through statText to the cards and the summary,
 * both of which are matched to their tables by position. setActivities fills the table model and
 * chooses between the table and the empty notice. Taps leave through the route provider, which is
 * held weakly and tested before use.
 */
#include "screens/home/manager_dashboard_view.h"

#include "layouts/box_layouts.h"
#include "components/dashboard_card.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "providers/route_provider.h"
#include "screens/home/activity_labels.h"
#include "services/manager_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_spacing.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// One card of the top row. A null `key` makes a card with an icon and no figure, while an empty
// `route` sends its tap to the module overview, so the two go together in the table.
struct DashboardCardSpec {
    // Titles carry Turkish letters and are read with fromUtf8; keys and icon names are plain ASCII
    // and are read with fromLatin1.
    const char* title;
    const char* key;
    const char* icon;
    std::optional<ManagerRoute> route; // none: all modules
};

const QList<DashboardCardSpec>& dashboardCardSpecs()
{
    // The order here is the order on screen, and also the index by which updateCardValues finds
    // the card that belongs to a key.
    static const QList<DashboardCardSpec> specs{
        {"Aktif Yapılar", "activeBuildings", "business", ManagerRoute::buildings},
        {"Müşteriler", "activeCustomers", "people", ManagerRoute::customers},
        {"Asansörler", "activeElevators", "elevator", ManagerRoute::elevators},
        {"Teknisyenler", "activeTechnicians", "engineering", ManagerRoute::technicians},
        {"Bekleyen Bakımlar", "periodicChecks", "build", ManagerRoute::maintenance},
        {"Arızalı Asansörler", "faultyElevators", "warning", ManagerRoute::issues},
        {"Tüm Modüller", nullptr, "apps", std::nullopt},
    };
    return specs;
}

// One line of the monthly summary; `key` names the figure in the statistics object.
struct SummaryLineSpec {
    const char* title;
    const char* key;
    const char* icon;
};

const QList<SummaryLineSpec>& summaryLineSpecs()
{
    // buildSummaryCard makes one value label per entry and rebuildSummary walks both lists by the
    // same index, so the list must not differ between the two calls. Titles have to stay unique,
    // because summaryValue looks a line up by its title. "periodicChecks" also feeds a card above,
    // so those two figures move together.
    static const QList<SummaryLineSpec> specs{
        {"Bu Ay Tamamlanan Bakımlar", "completedMaintenancesThisMonth", "check_circle"},
        {"Bu Ay Raporlanan Arızalar", "reportedIssuesThisMonth", "warning"},
        {"Bu Ay Çözülen Arızalar", "resolvedIssuesThisMonth", "build"},
        {"Garanti Süresi Yaklaşan", "warrantyExpiringSoon", "timer"},
        {"Bu Ay Yeni Binalar", "newBuildingsThisMonth", "add_business"},
        {"Ortalama Bakım Süresi", "avgMaintenanceHours", "schedule"},
        {"Bakıma Açılan", "openedMaintenance", "add_business"},
        {"Bakımdan Çıkan", "closedMaintenance", "business"},
        {"Yaklaşan Sözleşme", "upcomingContracts", "description"},
        {"Bekleyen Bakım", "scheduledMaintenance", "build"},
        {"Kalan Periyodik Bakım", "periodicChecks", "event"},
        {"T. Bakım Ücreti", "totalCollection", "payments"},
    };
    return specs;
}

QFrame* dashboardPanel(const QString& name, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    // The rule is bound to the object name, so the white background and the rounding stay on the
    // panel and do not spread to the labels inside it. The name therefore has to be usable as a
    // style sheet id.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: %2px; }")
                            .arg(name)
                            .arg(AppSpacing::borderRadiusM));
    AppTheme::applyShadow(card);
    return card;
}

// The header's trailing widget, if any, is made under the row by `trailing`.
QWidget* dashboardPanelHeader(const QString& icon, const QString& title, QWidget* parent,
                              const std::function<QWidget*(QWidget* row)>& trailing = {})
{
    auto* row = new QWidget(parent);
    auto* line = Box::row(row, {0, 0, 0, 0}, 10);
    line->addWidget(new IconView(icon, AppColors::primary, 22, row));
    line->addWidget(AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary).label(title, row));
    // The stretch takes the free width and pushes a trailing widget to the right edge.
    line->addStretch(1);
    // An empty std::function throws when called, so a header without a trailing widget has to skip
    // the call.
    if (trailing)
        line->addWidget(trailing(row));
    return row;
}

} // namespace

// Two marks can turn a figure into a dash: kUnreadKey being present at all, which covers every
// figure, or the key standing in the kUnreadFiguresKey array, which covers just that one. With
// ["activeCustomers"] in the array, the customers read "—" and the other figures keep their
// values. `missing` comes into play only after both tests.
QString ManagerDashboardView::statText(const QJsonObject& stats, const QString& key, const QString& missing)
{
    // figures that could not be read are no zeros
    if (stats.contains(QLatin1String(ManagerService::kUnreadKey)) ||
        stats.value(QLatin1String(ManagerService::kUnreadFiguresKey)).toArray().contains(key))
        return QStringLiteral("—");
    return Json::text(stats.value(key), missing);
}

QString ManagerDashboardView::hoursText(const QJsonObject& stats)
{
    // The dash has to be caught before the conversion below, where value_or would turn an unread
    // average into a believable 0.0.
    if (statText(stats, QStringLiteral("avgMaintenanceHours")) == QStringLiteral("—"))
        return QStringLiteral("—");
    // One decimal with a point, whatever the system's locale: 2.46 reads "2.5 Saat", and no number
    // at all reads "0.0 Saat".
    const double hours = Json::real(stats.value(QStringLiteral("avgMaintenanceHours"))).value_or(0.0);
    return QString::number(hours, 'f', 1) + QStringLiteral(" Saat");
}

QString ManagerDashboardView::monthTitleFor(const QDate& date)
{
    static const QStringList months{"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                    "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    // Months count from 1 and the list from 0, so March 2025 takes index 2 and gives "Mart 2025".
    // value() returns an empty string for an index outside the list, so an invalid date, whose
    // month is 0, does not read past it.
    return months.value(date.month() - 1) + QLatin1Char(' ') + QString::number(date.year());
}

// An empty clock is replaced by the system clock, because rebuildSummary already calls it before
// this constructor ends.
ManagerDashboardView::ManagerDashboardView(RouteProvider* routes, ClockFn clock, QWidget* parent)
    : QWidget(parent), m_routes(routes), m_clock(clock ? std::move(clock) : systemClock())
{
    setObjectName(QStringLiteral("managerDashboard"));
    auto* outer = Box::column(this, {0, 0, 0, 0});

    // From the top down, each widget under the one it stays in (so that
    // none is restyled again when put in place).
    m_scroll = verticalScrollArea(this);
    QWidget* content = m_scroll->widget();
    content->setObjectName(QStringLiteral("dashboardContent"));
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, #dashboardContent { background: %1; }")
                                .arg(AppColors::css(AppColors::background)));
    outer->addWidget(m_scroll);
    auto* column = Box::column(content, {24, 20, 24, 24}, 20);

    // The notice about unread figures stays hidden, and takes no room in the column, until
    // setStats finds a message for it.
    m_unread = new QLabel(content);
    m_unread->setObjectName(QStringLiteral("dashboardUnread"));
    m_unread->setWordWrap(true);
    m_unread->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 10px 14px; }")
                                .arg(AppColors::css(QColor(0xFF, 0xEB, 0xEE)), AppColors::css(Shades::red700)));
    m_unread->hide();
    column->addWidget(m_unread);

    auto* cards = new QWidget(content);
    // rebuildCards takes the parent of new cards from this row's parentWidget(), so the row has to
    // be installed on its widget before the first call.
    m_cardRow = Box::row(cards, {0, 0, 0, 0}, 10);
    column->addWidget(cards);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(20);
    column->addLayout(lower);
    // The activities and the summary share the width 3 to 1 as far as their minimum sizes allow;
    // AlignTop keeps the shorter panel from being stretched to the height of the other.
    lower->addWidget(buildActivitiesCard(content), 3, Qt::AlignTop);
    lower->addWidget(buildSummaryCard(content), 1, Qt::AlignTop);
    column->addStretch(1);
    // Possible only now, since buildActivitiesCard makes the view.
    m_activityView->setScrollHost(m_scroll);

    // The badge is a child of the view itself and in no layout, so it floats over the scrolled
    // content; placeBadge has to position it by hand.
    m_badge = new QFrame(this);
    m_badge->setObjectName(QStringLiteral("updatingBadge"));
    m_badge->setStyleSheet(QStringLiteral("#updatingBadge { background: white; border-radius: 14px; border: 1px solid %1; }")
                               .arg(AppColors::css(AppColors::border)));
    auto* badgeRow = Box::row(m_badge, {10, 5, 12, 5}, 8);
    badgeRow->addWidget(new CircularProgress(14, AppColors::primary, m_badge));
    badgeRow->addWidget(
        AppTypography::labelMedium().withColor(AppColors::textPrimary).label(QStringLiteral("Veriler güncelleniyor..."), m_badge));
    m_badge->hide();

    // The first fill runs on an empty statistics object, so the figures start at their missing
    // values, such as "0", and the table starts on its empty notice.
    rebuildCards();
    rebuildSummary();
    setActivities({});
}

// Besides the panel, this sets m_activityStack, m_activityModel and m_activityView, which
// setActivities uses without a null test.
QWidget* ManagerDashboardView::buildActivitiesCard(QWidget* parent)
{
    QFrame* card = dashboardPanel(QStringLiteral("recentActivitiesCard"), parent);
    auto* column = Box::column(card, {20, 16, 20, 16}, 12);

    const auto showAll = [this](QWidget* row) {
        auto* all = new QPushButton(QStringLiteral("Tümünü Gör"), row);
        all->setObjectName(QStringLiteral("showAllActivities"));
        all->setProperty("variant", QStringLiteral("text"));
        all->setIcon(AppIcons::icon(QStringLiteral("arrow_forward"), AppColors::primary, 18));
        // Reversing the direction puts the arrow after the text instead of before it.
        all->setLayoutDirection(Qt::RightToLeft);
        all->setCursor(Qt::PointingHandCursor);
        connect(all, &QPushButton::clicked, this, [this] {
            if (m_routes)
                m_routes->navigateToRecentActivities();
        });
        return all;
    };
    column->addWidget(dashboardPanelHeader(QStringLiteral("history"), QStringLiteral("Son İşlemler"), card, showAll));

    auto* body = new QWidget(card);
    m_activityStack = new QStackedLayout(body);
    auto* empty = AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                      .label(QStringLiteral("Henüz bildirim bulunmamaktadır."), body);
    empty->setObjectName(QStringLiteral("noActivities"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setMinimumHeight(120);
    // The empty notice must go in first: setActivities and showsEmptyActivities take page 0 for
    // the notice and page 1 for the table.
    m_activityStack->addWidget(empty);

    m_activityModel = ActivityTable::makeModel(&ActivityLabels::homeNotificationTypeLabel, this);
    m_activityView = ActivityTable::makeView(m_activityModel, body);
    // The row number is checked against the model's present size before it is turned into a
    // notification id.
    connect(m_activityView, &DataTableView::rowClicked, this, [this](int row) {
        if (m_routes && row >= 0 && row < m_activityModel->rowCount())
            m_routes->navigateToNotificationDetail(m_activityModel->row(row).id);
    });
    m_activityStack->addWidget(m_activityView);
    column->addWidget(body);
    return card;
}

// Lays out the lines with empty value labels and records them in m_summaryValues; the texts come
// later from rebuildSummary, which needs this to have run first.
QWidget* ManagerDashboardView::buildSummaryCard(QWidget* parent)
{
    QFrame* card = dashboardPanel(QStringLiteral("monthlySummaryCard"), parent);
    auto* column = Box::column(card, {18, 16, 18, 16}, 10);
    column->addWidget(dashboardPanelHeader(QStringLiteral("analytics"), QStringLiteral("Aylık Özet"), card));
    m_monthLabel = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString(), card);
    m_monthLabel->setObjectName(QStringLiteral("summaryMonth"));
    column->addWidget(m_monthLabel);
    m_summaryRows = new QVBoxLayout;
    m_summaryRows->setSpacing(8);
    column->addLayout(m_summaryRows);

    for (const SummaryLineSpec& spec : summaryLineSpecs()) {
        auto* line = new QWidget(card);
        auto* row = Box::row(line, {0, 0, 0, 0}, 8);
        row->addWidget(new IconBox(QString::fromLatin1(spec.icon), AppColors::primary,
                                   AppColors::withOpacity(AppColors::primary, 10), 26, 15, 13, line));
        QLabel* title =
            AppTypography::bodySmall().withColor(AppColors::textPrimary).label(QString::fromUtf8(spec.title), line);
        // Together with the stretch on the next line, wrapping lets a long title grow downwards
        // while the value keeps its own width at the right.
        title->setWordWrap(true);
        row->addWidget(title, 1);
        QLabel* value = AppTypography::labelMedium().withWeight(700).withColor(AppColors::primary).label(QString(), line);
        value->setObjectName(QStringLiteral("summaryValue"));
        value->setAlignment(Qt::AlignCenter);
        value->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 3px 8px; }")
                                 .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 8))));
        row->addWidget(value);
        m_summaryRows->addWidget(line);
        m_summaryValues.append({QString::fromUtf8(spec.title), value});
    }
    return card;
}

void ManagerDashboardView::setStats(const QJsonObject& stats)
{
    // The home redraws at every change of what it follows; the cards are made
    // once and take other figures in place, so a new figure restyles nothing.
    const bool changed = stats != m_stats;
    m_stats = stats;
    if (m_cards.isEmpty())
        rebuildCards();
    else if (changed)
        updateCardValues();
    // Run even when the figures are the same, because the month title follows the clock and can
    // change without them.
    rebuildSummary();
    // The message for wholly unread figures goes before the one for partly unread ones. Only a
    // string counts as a message; with anything else the notice is emptied and hidden.
    QJsonValue unread = m_stats.value(QLatin1String(ManagerService::kUnreadKey));
    if (!unread.isString())
        unread = m_stats.value(QLatin1String(ManagerService::kPartlyUnreadKey));
    m_unread->setText(unread.toString());
    m_unread->setVisible(unread.isString());
}

void ManagerDashboardView::rebuildCards()
{
    // deleteLater keeps an old card alive until control is back in the event loop, so a rebuild
    // set off by a card's own tap would not destroy the handler that is still running.
    for (DesktopDashboardCard* card : m_cards)
        card->deleteLater();
    m_cards.clear();
    for (const DashboardCardSpec& spec : dashboardCardSpecs()) {
        DesktopDashboardCard::Options options;
        // The icon-only card gets no title to draw; its real one is still kept in the "cardTitle"
        // property below.
        options.title = spec.key ? QString::fromUtf8(spec.title) : QString();
        options.value = spec.key ? statText(m_stats, QString::fromLatin1(spec.key)) : QString();
        options.icon = QString::fromLatin1(spec.icon);
        options.iconOnly = !spec.key;
        const std::optional<ManagerRoute> route = spec.route;
        // The provider is looked up at the time of the tap, not when the card is made, so a tap
        // after it has gone does nothing.
        options.onTap = [this, route] {
            if (!m_routes)
                return;
            if (route)
                m_routes->navigateTo(*route);
            else
                m_routes->navigateToAllModules();
        };
        auto* card = new DesktopDashboardCard(options, m_cardRow->parentWidget());
        card->setProperty("cardTitle", QString::fromUtf8(spec.title));
        // Equal stretch gives the cards equal shares of the row.
        m_cardRow->addWidget(card, 1);
        m_cards.append(card);
    }
}

// Card i belongs to entry i of the table, as rebuildCards appended them in that order. The card
// without a key has no figure and is passed over.
void ManagerDashboardView::updateCardValues()
{
    const QList<DashboardCardSpec>& specs = dashboardCardSpecs();
    for (int i = 0; i < specs.size() && i < m_cards.size(); ++i)
        if (specs[i].key)
            m_cards[i]->setValue(statText(m_stats, QString::fromLatin1(specs[i].key)));
}

void ManagerDashboardView::rebuildSummary()
{
    // The month is taken from the clock at each call, so a view left open over a month's end shows
    // the new month at its next redraw.
    m_monthLabel->setText(monthTitleFor(FirmTime::dateOf(m_clock())));
    const QList<SummaryLineSpec>& specs = summaryLineSpecs();
    for (int i = 0; i < specs.size(); ++i) {
        const QString key = QString::fromLatin1(specs[i].key);
        QString text;
        // Two figures need a unit: the average goes through hoursText, and the collected total
        // falls back to "0 TL" instead of a bare "0". A total that is present is shown as it
        // comes.
        if (key == QLatin1String("avgMaintenanceHours"))
            text = hoursText(m_stats);
        else if (key == QLatin1String("totalCollection"))
            text = statText(m_stats, key, QStringLiteral("0 TL"));
        else
            text = statText(m_stats, key);
        m_summaryValues[i].second->setText(text);
    }
}

void ManagerDashboardView::setActivities(const QList<ManagerActivityItem>& activities)
{
    m_activityModel->setRows(activities);
    m_activityStack->setCurrentIndex(activities.isEmpty() ? 0 : 1);
}

void ManagerDashboardView::setUpdating(bool updating)
{
    m_badge->setVisible(updating);
    if (updating) {
        // No layout sizes the badge, and placeBadge needs its final width, so the size is settled
        // first. raise() then puts it above the scroll area.
        m_badge->adjustSize();
        placeBadge();
        m_badge->raise();
    }
}

void ManagerDashboardView::placeBadge()
{
    // Keeps 16 pixels free at the right: in a view 1200 wide, a badge of 180 starts at x = 1004.
    m_badge->move(width() - m_badge->width() - 16, 12);
}

void ManagerDashboardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The badge hangs on the right edge, so it has to be moved whenever the width changes.
    placeBadge();
}

QString ManagerDashboardView::cardValue(int index) const
{
    if (index < 0 || index >= m_cards.size())
        return {};
    // Reads the text from the label named "cardValue" inside the card, so it tells what is really
    // drawn; an index out of range or a card without such a label gives an empty string.
    auto* value = m_cards[index]->findChild<QLabel*>(QStringLiteral("cardValue"));
    return value ? value->text() : QString();
}

QString ManagerDashboardView::summaryValue(const QString& title) const
{
    for (const auto& [name, label] : m_summaryValues)
        if (name == title)
            return label->text();
    return {};
}

QStringList ManagerDashboardView::summaryTitles() const
{
    QStringList titles;
    for (const auto& line : m_summaryValues)
        titles.append(line.first);
    return titles;
}

QString ManagerDashboardView::monthTitle() const { return m_monthLabel->text(); }

// isHidden() looks at the badge's own state, whereas isVisible() would also be false while the
// window around it has not been shown.
bool ManagerDashboardView::isUpdatingBadgeShown() const { return !m_badge->isHidden(); }

bool ManagerDashboardView::showsEmptyActivities() const { return m_activityStack->currentIndex() == 0; }
