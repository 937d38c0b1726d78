#include "screens/manager/building_detail_screen.h"

#include "components/loading_indicators.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "services/building_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/maintenance_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kDetailGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kDetailOrange = QColor::fromRgba(0xFFFF9800);
const QColor kDetailRed = QColor::fromRgba(0xFFF44336);
const QColor kDetailValue = QColor::fromRgba(0xFF333333);

const QStringList& turkishMonths()
{
    static const QStringList names{"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                   "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    return names;
}

QFrame* detailCard(const QString& icon, const QString& title, QVBoxLayout*& column)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("detailCard"));
    frame->setStyleSheet(QStringLiteral("#detailCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(AppIcons::pixmap(icon, AppColors::primary, 22));
    head->addWidget(iconLabel);
    head->addWidget(AppTypography::titleMedium().withColor(AppColors::textPrimary).label(title), 1);
    column->addLayout(head);
    return frame;
}

// One information row: icon, grey label, value at the end.
QWidget* infoRowWidget(const BuildingInfoRow& row, const QColor& navigation = QColor(), std::function<void()> onTap = {})
{
    auto* w = new QFrame;
    auto* line = new QHBoxLayout(w);
    line->setContentsMargins(4, 4, 4, 4);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(row.icon, AppColors::primary, 24));
    line->addWidget(icon);
    line->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(row.label));
    line->addStretch(1);
    QLabel* value = AppTypography::bodyMedium()
                        .withWeight(500)
                        .withColor(row.valueColor.isValid() ? row.valueColor : kDetailValue)
                        .label(row.value);
    value->setObjectName(QStringLiteral("value_") + row.label);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setWordWrap(true);
    line->addWidget(value, 2);
    if (onTap) {
        auto* go = new QToolButton;
        go->setObjectName(QStringLiteral("navigationButton"));
        go->setAutoRaise(true);
        go->setCursor(Qt::PointingHandCursor);
        go->setIcon(AppIcons::icon(QStringLiteral("navigation"), navigation, 20));
        go->setIconSize(QSize(20, 20));
        QObject::connect(go, &QToolButton::clicked, w, [onTap] { onTap(); });
        line->addWidget(go);
    }
    return w;
}

} // namespace

BuildingDetailScreen::BuildingDetailScreen(Building building, BuildingDetailDeps deps, const ScreenContext& context,
                                           QWidget* parent)
    : Screen(context, parent)
    , m_building(std::move(building))
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("buildingDetailScreen"));
    auto* body = new QWidget;
    m_stack = new QStackedLayout(body);
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(new LoadingIndicator(36), 0, Qt::AlignCenter);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(loading);
    m_busy = new QLabel(body);
    m_busy->setObjectName(QStringLiteral("refreshBadge"));
    m_busy->setText(QStringLiteral("Güncelleniyor..."));
    m_busy->setStyleSheet(QStringLiteral("background: rgba(0,0,0,150); color: white; border-radius: 10px; padding: 4px 10px;"));
    m_busy->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (isDesktop()) {
        layout->addWidget(body);
    } else {
        QPointer<BuildingDetailScreen> self(this);
        QList<MenuEntry> menu{{QStringLiteral("edit"), QStringLiteral("Düzenle"), QStringLiteral("edit")},
                              {QStringLiteral("reassign"), QStringLiteral("Bina Yöneticisi Değiştir"),
                               QStringLiteral("manage_accounts")}};
        auto* bar = new AppBarWithActions({.title = m_building.name,
                                           .showBackButton = true,
                                           .menuItems = menu,
                                           .onMenuItemSelected = [self](const QString& key) {
                                               if (!self)
                                                   return;
                                               if (key == QLatin1String("edit"))
                                                   self->editBuilding();
                                               else if (key == QLatin1String("reassign"))
                                                   self->reassignManager();
                                           }});
        layout->addWidget(new PageScaffold(bar, body));
    }
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, [this] { redraw(); });
    restoreStateFromNavigation();
    redraw();
    QCoro::connect(loadCachedDataIfAvailable(), this, [] {});
    QCoro::connect(startLoads(), this, [] {});
    QCoro::connect(loadRecentHistory(), this, [] {});
}

QDate BuildingDetailScreen::today() const
{
    return (m_deps.clock ? m_deps.clock() : QDateTime::currentDateTime()).date();
}

void BuildingDetailScreen::onFirstFrame()
{
    if (m_deps.technicians && !m_deps.technicians->isLoaded())
        QCoro::connect(m_deps.technicians->loadTechnicians(true), this, [](bool) {});
    if (m_restoreScroll && *m_restoreScroll > 0) {
        QPointer<BuildingDetailScreen> self(this);
        const double offset = *m_restoreScroll;
        QTimer::singleShot(0, this, [self, offset] {
            if (self)
                self->m_scroll->verticalScrollBar()->setValue(static_cast<int>(offset));
        });
    }
}

// ----------------------------------------------------------------- rules

QList<BlockGroup> BuildingDetailScreen::buildBlocksAndElevatorsData(const QList<Block>& blocks,
                                                                    const QList<Elevator>& elevators)
{
    QList<BlockGroup> groups;
    QSet<QString> known;
    for (const Block& block : blocks) {
        known.insert(block.id);
        BlockGroup group{block, {}, false};
        for (const Elevator& e : elevators)
            if (e.blockId && *e.blockId == block.id)
                group.elevators.append(e);
        groups.append(group);
    }
    BlockGroup without{std::nullopt, {}, false};
    BlockGroup unknown{std::nullopt, {}, true};
    for (const Elevator& e : elevators) {
        if (!e.blockId || e.blockId->isEmpty())
            without.elevators.append(e);
        else if (!known.contains(*e.blockId))
            unknown.elevators.append(e); // a block the building no longer lists: still shown
    }
    if (!without.elevators.isEmpty())
        groups.append(without);
    if (!unknown.elevators.isEmpty())
        groups.append(unknown);
    return groups;
}

std::optional<QList<BuildingInfoRow>> BuildingDetailScreen::maintenanceInfo(const std::optional<QList<Elevator>>& elevators,
                                                                    const QDate& today)
{
    if (!elevators)
        return std::nullopt;
    if (elevators->isEmpty())
        return QList<BuildingInfoRow>{{QStringLiteral("info"), QString(), QStringLiteral("Bu binada asansör bulunmuyor"), {}}};
    QList<Elevator> inMaintenance;
    for (const Elevator& e : *elevators)
        if (e.includeInMaintenance && e.labelColor != LabelColor::red && e.labelColor != LabelColor::yellow)
            inMaintenance.append(e);
    if (inMaintenance.isEmpty())
        return QList<BuildingInfoRow>{
            {QStringLiteral("info"), QString(), QStringLiteral("Bakım kapsamında asansör bulunmuyor"), {}}};
    int done = 0;
    for (const Elevator& e : inMaintenance) {
        if (!e.lastMaintenance)
            continue;
        const QDate d = e.lastMaintenance->toLocalTime().date();
        if (d.month() == today.month() && d.year() == today.year())
            ++done;
    }
    const int total = static_cast<int>(inMaintenance.size());
    const int remaining = total - done;
    const bool all = remaining == 0;
    return QList<BuildingInfoRow>{
        {QStringLiteral("calendar_month"), QStringLiteral("Periyodik Bakım Ayı"),
         turkishMonths()[today.month() - 1] + QLatin1Char(' ') + QString::number(today.year()), {}},
        {QStringLiteral("elevator"), QStringLiteral("Toplam Asansör Sayısı"), QString::number(total), {}},
        {QStringLiteral("check_circle"), QStringLiteral("Tamamlanan Bakımlar"), QString::number(done),
         done > 0 ? kDetailGreen : QColor()},
        {QStringLiteral("pending_actions"), QStringLiteral("Kalan Bakımlar"), QString::number(remaining),
         remaining > 0 ? kDetailOrange : QColor()},
        {QStringLiteral("info"), QStringLiteral("Bakım Durumu"),
         all ? QStringLiteral("Tüm Bakımlar Tamamlandı") : QStringLiteral("Devam Ediyor"),
         all ? kDetailGreen : kDetailOrange}};
}

QColor BuildingDetailScreen::navigationIconColor(const Building& b)
{
    if (b.latitude && b.longitude && (!b.geocodingConfidence || *b.geocodingConfidence >= 0.5))
        return kDetailGreen;
    if (b.geocodingConfidence && *b.geocodingConfidence < 0.5)
        return kDetailRed;
    return AppColors::primary;
}

// --------------------------------------------------------------- loading

QCoro::Task<void> BuildingDetailScreen::loadCachedDataIfAvailable()
{
    if (!m_deps.buildings)
        co_return;
    QPointer<BuildingDetailScreen> self(this);
    try {
        const BuildingFullData data = co_await m_deps.buildings->loadBuildingFullData(m_building.id, true);
        if (!self || !data.fromCache)
            co_return;
        m_elevators = data.elevators;
        m_blocks = data.blocks;
        m_groups = buildBlocksAndElevatorsData(data.blocks, data.elevators);
        m_building = data.building;
        redraw();
    } catch (...) {
        // the regular load follows and reports its own failure
    }
}

QCoro::Task<void> BuildingDetailScreen::startLoads()
{
    QPointer<BuildingDetailScreen> self(this);
    const bool fromCache = co_await refreshBuildingData(true);
    if (self && fromCache)
        co_await refreshBuildingData(false);
}

QCoro::Task<bool> BuildingDetailScreen::refreshBuildingData(bool useCache)
{
    if (!m_deps.buildings)
        co_return false;
    QPointer<BuildingDetailScreen> self(this);
    if (!m_elevators || !m_blocks)
        m_loading = true;
    else
        m_refreshing = true;
    redraw();
    Logger::info(QStringLiteral("Bina yuklemesi baslatiliyor: ") + m_building.id);
    try {
        const BuildingFullData data = co_await m_deps.buildings->loadBuildingFullData(m_building.id, useCache);
        Logger::info(QStringLiteral("Bina bilgileri guncellendi: ") + data.building.name +
                     (data.fromCache ? QStringLiteral(" (cache)") : QStringLiteral(" (fresh)")));
        Logger::info(QStringLiteral("Bina bloklari yuklendi, blok sayisi: %1").arg(data.blocks.size()));
        if (!self)
            co_return data.fromCache;
        m_elevators = data.elevators;
        m_blocks = data.blocks;
        m_groups = buildBlocksAndElevatorsData(data.blocks, data.elevators);
        m_building = data.building;
        m_loading = false;
        m_refreshing = false;
        redraw();
        co_return data.fromCache;
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("Building detail refresh error"), error);
        if (!self)
            co_return false;
        m_loading = false;
        m_refreshing = false;
        redraw();
        SnackBar::show(this, QStringLiteral("Bina yuklenirken hata olustu: ") + error, SnackKind::error, 4000);
    }
    co_return false;
}

QCoro::Task<void> BuildingDetailScreen::loadRecentHistory()
{
    if (m_historyLoading || !m_deps.maintenances || !m_deps.issues)
        co_return;
    QPointer<BuildingDetailScreen> self(this);
    m_historyLoading = true;
    redraw();
    try {
        QCoro::Task<QList<Maintenance>> maintenanceRead = m_deps.maintenances->getMaintenancesByBuilding(m_building.id);
        QCoro::Task<QList<Issue>> issueRead = m_deps.issues->getIssuesByBuilding(m_building.id);
        QList<Maintenance> maintenances = co_await maintenanceRead;
        QList<Issue> issues = co_await issueRead;
        if (!self)
            co_return;
        maintenances.removeIf([](const Maintenance& m) { return m.status != MaintenanceStatus::COMPLETED; });
        std::stable_sort(maintenances.begin(), maintenances.end(),
                         [](const Maintenance& a, const Maintenance& b) { return a.date > b.date; });
        issues.removeIf([](const Issue& i) { return i.status != IssueStatus::resolved; });
        const auto when = [](const Issue& i) { return i.endTime.value_or(i.reportTime); };
        std::stable_sort(issues.begin(), issues.end(), [&when](const Issue& a, const Issue& b) { return when(a) > when(b); });
        m_recentMaintenances = maintenances.mid(0, 3);
        m_recentIssues = issues.mid(0, 3);
        m_historyLoading = false;
        redraw();
        Logger::info(QStringLiteral("BuildingDetailScreen - Recent history loaded: %1 maintenances, %2 issues")
                         .arg(m_recentMaintenances->size())
                         .arg(m_recentIssues->size()));
    } catch (...) {
        Logger::error(QStringLiteral("Error loading recent history"), std::current_exception());
        if (!self)
            co_return;
        m_historyLoading = false;
        redraw();
    }
}

void BuildingDetailScreen::editBuilding()
{
    if (isDesktop() && routes()) {
        routes()->navigateToEditBuilding(m_building);
        return;
    }
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.editPage)
        return;
    QPointer<BuildingDetailScreen> self(this);
    navigator->push(m_deps.editPage(m_building), [self](const QVariant& result) {
        if (self && result.toBool())
            QCoro::connect(self->refreshBuildingData(false), self.data(), [](bool) {});
    });
}

void BuildingDetailScreen::reassignManager()
{
    if (isDesktop() && routes()) {
        routes()->navigateToReassignBuildingManager(m_building);
        return;
    }
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.reassignPage)
        return;
    QPointer<BuildingDetailScreen> self(this);
    navigator->push(m_deps.reassignPage(m_building), [self](const QVariant& result) {
        if (self && result.toBool())
            QCoro::connect(self->refreshBuildingData(false), self.data(), [](bool) {});
    });
}

// ----------------------------------------------------------- saved state

QVariantMap BuildingDetailScreen::viewState() const
{
    if (!isDesktop())
        return {};
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    return {{QStringLiteral("buildingId"), m_building.id},
            {QStringLiteral("scrollOffset"), bar ? double(bar->value()) : 0.0}};
}

void BuildingDetailScreen::restoreStateFromNavigation()
{
    if (!isDesktop() || !routes())
        return;
    const std::optional<QVariantMap> state = routes()->getCurrentNavigationState();
    if (!state || state->isEmpty())
        return;
    if (state->contains(QStringLiteral("buildingId")) &&
        state->value(QStringLiteral("buildingId")).toString() != m_building.id) {
        Logger::warning(QStringLiteral("BuildingDetailScreen: State building ID mismatch, ignoring state"));
        return;
    }
    bool ok = false;
    const double offset = state->value(QStringLiteral("scrollOffset")).toDouble(&ok);
    if (ok && offset > 0)
        m_restoreScroll = offset;
    Logger::info(QStringLiteral("BuildingDetailScreen: State restored from navigation"));
}

// ----------------------------------------------------------------- views

void BuildingDetailScreen::redraw()
{
    m_stack->setCurrentIndex(m_loading ? 1 : 0);
    m_busy->setVisible(m_refreshing);
    m_busy->adjustSize();
    m_busy->move(std::max(0, m_stack->geometry().width() - m_busy->width() - 12), 12);
    m_busy->raise();
    const int scroll = m_scroll->verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("buildingDetailContent"));
    content->setStyleSheet(QStringLiteral("#buildingDetailContent { background: #F5F5F5; }"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(isDesktop() ? 24 : 12, 16, isDesktop() ? 24 : 12, 24);
    grid->setSpacing(16);
    if (isDesktop()) {
        auto* head = new QHBoxLayout;
        head->addWidget(AppTypography::headlineSmall().withColor(AppColors::textPrimary).label(m_building.name), 1);
        auto* edit = new QPushButton(AppIcons::icon(QStringLiteral("edit"), AppColors::primary, 18), QStringLiteral("Düzenle"));
        edit->setObjectName(QStringLiteral("editButton"));
        edit->setProperty("variant", QStringLiteral("outlined"));
        connect(edit, &QPushButton::clicked, this, &BuildingDetailScreen::editBuilding);
        auto* reassign = new QPushButton(AppIcons::icon(QStringLiteral("manage_accounts"), AppColors::primary, 18),
                                         QStringLiteral("Bina Yöneticisi Değiştir"));
        reassign->setObjectName(QStringLiteral("reassignButton"));
        reassign->setProperty("variant", QStringLiteral("outlined"));
        connect(reassign, &QPushButton::clicked, this, &BuildingDetailScreen::reassignManager);
        head->addWidget(edit);
        head->addWidget(reassign);
        grid->addLayout(head, 0, 0, 1, 2);
        grid->addWidget(infoCard(), 1, 0);
        grid->addWidget(maintenanceCard(), 1, 1);
        grid->addWidget(blocksCard(), 2, 0, 1, 2);
        grid->addWidget(historyCard(true), 3, 0);
        grid->addWidget(historyCard(false), 3, 1);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(4, 1);
    } else {
        int row = 0;
        for (QWidget* w : {infoCard(), maintenanceCard(), blocksCard(), historyCard(true), historyCard(false)})
            grid->addWidget(w, row++, 0);
        grid->setRowStretch(row, 1);
    }
    m_scroll->setWidget(content);
    m_content = content;
    m_scroll->verticalScrollBar()->setValue(scroll);
}

QWidget* BuildingDetailScreen::infoCard()
{
    QVBoxLayout* column = nullptr;
    QFrame* frame = detailCard(QStringLiteral("business"), QStringLiteral("Bina Bilgileri"), column);
    const Building& b = m_building;
    QString technician = QStringLiteral("Atanmamış");
    if (!b.primaryTechnicianId.isEmpty() && m_deps.technicians)
        for (const Technician& t : m_deps.technicians->technicians())
            if (t.id == b.primaryTechnicianId)
                technician = t.name;
    if (technician == QLatin1String("Atanmamış") && b.technician)
        technician = b.technician->value(QStringLiteral("name")).toString(technician);
    column->addWidget(infoRowWidget({QStringLiteral("badge"), QStringLiteral("Bina Adı"), b.name, {}}));
    column->addWidget(infoRowWidget({QStringLiteral("category"), QStringLiteral("Bina Tipi"), displayName(b.type), {}}));
    column->addWidget(infoRowWidget({QStringLiteral("location_on"), QStringLiteral("Adres"),
                                     b.address + (b.district.isEmpty() ? QString() : QStringLiteral(", ") + b.district) +
                                         (b.province.isEmpty() ? QString() : QStringLiteral(" / ") + b.province),
                                     {}},
                                    navigationIconColor(b), [this] {
                                        if (routes())
                                            routes()->navigateTo(ManagerRoute::elevatorMap);
                                    }));
    column->addWidget(infoRowWidget({QStringLiteral("tag"), QStringLiteral("Bakım Numarası"), b.maintenanceNumber, {}}));
    column->addWidget(infoRowWidget({QStringLiteral("receipt_long"), QStringLiteral("Vergi Numarası"),
                                     b.taxNumber.value_or(QStringLiteral("-")), {}}));
    column->addWidget(infoRowWidget({QStringLiteral("engineering"), QStringLiteral("Teknisyen"), technician, {}}));
    column->addWidget(infoRowWidget({QStringLiteral("person"), QStringLiteral("Bina Yöneticisi"),
                                     b.manager && !b.manager->fullName.isEmpty() ? b.manager->fullName
                                                                                 : QStringLiteral("Yönetici Atanmamış"),
                                     {}}));
    if (b.manager && !b.manager->phone.isEmpty())
        column->addWidget(infoRowWidget({QStringLiteral("phone"), QStringLiteral("Telefon"), b.manager->phone, {}}));
    const bool active = b.status == QLatin1String("active");
    column->addWidget(infoRowWidget({QStringLiteral("toggle_on"), QStringLiteral("Durum"),
                                     active ? QStringLiteral("Aktif") : QStringLiteral("Pasif"),
                                     active ? kDetailGreen : kDetailRed}));
    return frame;
}

QWidget* BuildingDetailScreen::maintenanceCard()
{
    QVBoxLayout* column = nullptr;
    QFrame* frame = detailCard(QStringLiteral("build"), QStringLiteral("Periyodik Bakım Bilgisi"), column);
    const std::optional<QList<BuildingInfoRow>> rows = maintenanceInfo(m_elevators, today());
    if (!rows) {
        column->addWidget(new LoadingIndicator(20), 0, Qt::AlignCenter);
    } else if (rows->size() == 1) {
        QLabel* text = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(rows->first().value);
        text->setObjectName(QStringLiteral("maintenanceText"));
        column->addWidget(text);
    } else {
        for (const BuildingInfoRow& row : *rows)
            column->addWidget(infoRowWidget(row));
    }
    column->addStretch(1);
    return frame;
}

QWidget* BuildingDetailScreen::blocksCard()
{
    QVBoxLayout* column = nullptr;
    QFrame* frame = detailCard(QStringLiteral("apartment"), QStringLiteral("Bloklar ve Asansörler"), column);
    if (!m_elevators || !m_blocks) {
        column->addWidget(new LoadingIndicator(20), 0, Qt::AlignCenter);
        return frame;
    }
    if (m_groups.isEmpty())
        column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
            QStringLiteral("Bu binada asansör bulunmuyor")));
    for (const BlockGroup& g : m_groups) {
        auto* group = new QFrame;
        group->setObjectName(QStringLiteral("blockGroup"));
        group->setStyleSheet(QStringLiteral("#blockGroup { background: #FAFAFA; border: 1px solid #EEEEEE; border-radius: 8px; }"));
        auto* groupColumn = new QVBoxLayout(group);
        const QString title = g.block ? g.block->name
                              : g.unknownBlock ? QStringLiteral("Diğer Asansörler")
                                               : QStringLiteral("Bloksuz Asansörler");
        groupColumn->addWidget(AppTypography::titleSmall().withColor(AppColors::primary).label(
            title + QStringLiteral(" (%1)").arg(g.elevators.size())));
        if (g.elevators.isEmpty())
            groupColumn->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                QStringLiteral("Bu blokta asansör bulunmuyor")));
        for (const Elevator& e : g.elevators) {
            auto* row = new QPushButton(AppIcons::icon(QStringLiteral("elevator"), AppColors::primary, 18),
                                        e.name + (e.serialNumber.isEmpty() ? QString() : QStringLiteral(" • ") + e.serialNumber));
            row->setProperty("variant", QStringLiteral("text"));
            row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 8px; color: #333333; }"));
            row->setCursor(Qt::PointingHandCursor);
            connect(row, &QPushButton::clicked, this, [this, e] {
                if (isDesktop() && routes())
                    routes()->navigateToElevatorDetail(e);
                else if (PageNavigator* navigator = pages(); navigator && m_deps.elevatorPage)
                    navigator->push(m_deps.elevatorPage(e), [](const QVariant&) {});
            });
            groupColumn->addWidget(row);
        }
        column->addWidget(group);
    }
    return frame;
}

QWidget* BuildingDetailScreen::historyCard(bool maintenances)
{
    QVBoxLayout* column = nullptr;
    QFrame* frame = detailCard(maintenances ? QStringLiteral("build_circle") : QStringLiteral("report_problem"),
                               maintenances ? QStringLiteral("Son Bakımlar") : QStringLiteral("Son Arızalar"), column);
    if (m_historyLoading) {
        column->addWidget(new LoadingIndicator(20), 0, Qt::AlignCenter);
        return frame;
    }
    const auto time = [](const QDateTime& t) { return t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")); };
    if (maintenances) {
        const QList<Maintenance> list = m_recentMaintenances.value_or(QList<Maintenance>{});
        if (list.isEmpty())
            column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
                QStringLiteral("Henüz tamamlanmış bakım yok")));
        for (const Maintenance& m : list)
            column->addWidget(infoRowWidget({QStringLiteral("check_circle"), m.elevatorName.value_or(QStringLiteral("Asansör")),
                                             time(m.date), kDetailGreen}));
    } else {
        const QList<Issue> list = m_recentIssues.value_or(QList<Issue>{});
        if (list.isEmpty())
            column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
                QStringLiteral("Henüz çözülmüş arıza yok")));
        for (const Issue& i : list)
            column->addWidget(infoRowWidget({QStringLiteral("task_alt"), i.title, time(i.endTime.value_or(i.reportTime)),
                                             kDetailGreen}));
    }
    column->addStretch(1);
    return frame;
}
