/*
 * Builds the cards of the technician detail page for small screens as fresh widget trees, one per
 * call. Three cards take their figures from m_store; the building list instead matches the
 * technician's building ids against the optional provider in m_options. Values are written into
 * the widgets as text while building, so a later change of data shows only once the card is built
 * again. The click connections made directly here use m_screen as context, so Qt drops them when
 * the screen is destroyed, and their handlers hold copies instead of this sections object.
 */
#include "screens/technicians/technician_detail_sections.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/detail_page.h"
#include "components/detail_sections.h"
#include "layouts/icon_widgets.h"
#include "components/simple_views.h"
#include "layouts/screen.h"
#include "models/building.h"
#include "models/technician.h"
#include "navigation/navigation_record.h"
#include "providers/route_provider.h"
#include "screens/technicians/technician_detail_rules.h"
#include "services/details/technician_detail_store.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "providers/building_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The building count here is the size of the store's list, while mobileBuildingList works from
// t.primaryBuildingIds, so the two cards can show different numbers for the same technician. Only
// the certificate number passes through notGiven; phone and e-mail go in as they are.
QWidget* TechnicianDetailSections::mobileInfoCard(const Technician& t) const
{
    QList<QWidget*> chips;
    if (!t.isActive) {
        auto* chip = new QLabel;
        chip->setObjectName(QStringLiteral("passiveChip"));
        chip->setText(QStringLiteral("Pasif"));
        chip->setStyleSheet(QStringLiteral("QLabel { background: #EEEEEE; color: #616161; border-radius: 10px; padding: 2px 10px; }"));
        chips.append(chip);
    }
    return detailSection(
        {.title = t.name,
         .icon = QStringLiteral("person"),
         .name = QStringLiteral("infoCard"),
         .actions = chips,
         .actionsInHeader = true,
         .rows = {{QStringLiteral("phone"), QStringLiteral("Telefon"), t.phone},
                  {QStringLiteral("email"), QStringLiteral("E-posta"), t.email},
                  {QStringLiteral("badge"), QStringLiteral("Yeterlilik Belgesi No"), notGiven(t.certificateNumber)},
                  {QStringLiteral("business"), QStringLiteral("Atanan Bina Sayısı"), QString::number(m_store.technicianBuildings().size())}}},
        m_options.desktop);
}

// Reads the month's figures from m_store and takes the title from m_options. The last row joins
// two counts: 3 completed out of 8 reads "3/8".
QWidget* TechnicianDetailSections::mobileMonthlyCard() const
{
    const int activeBuildings = m_store.activeBuildingCount();
    auto* card = new DetailCard(m_options.monthTitle, QStringLiteral("calendar_month"));
    card->setObjectName(QStringLiteral("monthlyCard"));
    QToolButton* reload = iconButton(QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("reloadMonthly"));
    // The action is copied into the connection, so the button keeps working without a reference to
    // m_actions.
    QObject::connect(reload, &QToolButton::clicked, m_screen, m_actions.reloadMonthly);
    card->addHeaderWidget(reload);
    card->addRows({{QStringLiteral("add_business"), QStringLiteral("Yeni Sözleşme"), QString::number(m_store.newBuildingsThisMonth()),
                    {AppColors::success, true}},
                   {QStringLiteral("business"), QStringLiteral("Atanan Yapı"), QString::number(activeBuildings), {AppColors::primary, true}},
                   {QStringLiteral("domain_disabled"), QStringLiteral("Bakımdan Çıkan Yapılar"),
                    QString::number(m_store.removedBuildingsThisMonth()), {AppColors::error, true}},
                   {QStringLiteral("build"), QStringLiteral("Periyodik Bakım"),
                    QStringLiteral("%1/%2").arg(m_store.periodicMaintenanceCompleted()).arg(m_store.periodicMaintenanceTotal()), {Shades::blue700, true}}});
    return card;
}

// The average goes through smallScreenAverageText, which expects minutes: 90 becomes "1 saat 30
// dk", and zero becomes "Veri yok" instead of a duration.
QWidget* TechnicianDetailSections::mobileStatisticsCard() const
{
    auto* card = new DetailCard(QStringLiteral("Performans İstatistikleri"), QStringLiteral("bar_chart"));
    card->setObjectName(QStringLiteral("statisticsCard"));
    card->addRows({{QStringLiteral("task_alt"), QStringLiteral("Tamamlanan Bakım"), QString::number(m_store.completedMaintenances()),
                    {AppColors::success, true}},
                   {QStringLiteral("report_problem"), QStringLiteral("Çözülen Arıza"), QString::number(m_store.resolvedIssueCount()),
                    {Shades::orange700, true}},
                   {QStringLiteral("timer"), QStringLiteral("Ort. Bakım Süresi"), TechnicianDetailRules::smallScreenAverageText(m_store.averageMinutes()),
                    {Shades::blue700, true}}});
    return card;
}

// Settles on one of five outcomes, and the order of the tests matters: no ids, provider still
// loading, no id matched, matches but none active, and finally the tiles. Each early return hands
// back a finished widget, so the code further down can rely on at least one active building.
QWidget* TechnicianDetailSections::mobileBuildingList(const Technician& t) const
{
    const QStringList& ids = t.primaryBuildingIds;
    if (ids.isEmpty()) {
        auto* empty = new EmptyState(QStringLiteral("Bu teknisyene henüz bina atanmamış."), QStringLiteral("business"));
        empty->setObjectName(QStringLiteral("noBuildings"));
        return empty;
    }
    auto* card = new DetailCard(QStringLiteral("Sorumlu Olduğu Binalar"), QStringLiteral("business"));
    card->setObjectName(QStringLiteral("buildingList"));
    // Must come before the lookup: during loading the provider may not hold the buildings yet, and
    // the card would claim they could not be found. The number shown is that of the assigned ids,
    // as no building has been matched at this point.
    if (m_options.buildingList && m_options.buildingList->isLoading()) {
        card->rows()->addWidget(centred(QStringLiteral("%1 bina yükleniyor...").arg(ids.size()), AppColors::textSecondary));
        return card;
    }
    // Walks the provider's list rather than the ids, so the tiles follow the provider's order and
    // an id without a building is simply skipped. Without a provider the list stays empty and the
    // warning below is shown.
    QList<Building> known;
    if (m_options.buildingList)
        for (const Building& b : m_options.buildingList->buildings())
            if (ids.contains(b.id))
                known.append(b);
    QList<Building> active;
    for (const Building& b : known)
        if (b.isActive)
            active.append(b);
    // Tests known, not active: buildings that were found but are all inactive are no reason to
    // reload and get their own note further down.
    if (known.isEmpty()) {
        QToolButton* reload = iconButton(QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("reloadBuildings"));
        startsRequest(reload, m_actions.reloadData);
        card->addHeaderWidget(reload);
        QLabel* warning = AppTypography::bodySmall().withColor(Shades::orange700).label(
            QStringLiteral("Teknisyene %1 bina atanmış fakat binalar bulunamadı. Veri yenileme gerekiyor olabilir.").arg(ids.size()));
        warning->setObjectName(QStringLiteral("missingBuildings"));
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("QLabel { background: #FFF3E0; border: 1px solid #FFB74D; border-radius: 8px; padding: 10px; }"));
        card->rows()->addWidget(warning);
        return card;
    }
    // The total counts matched buildings, not assigned ids. With 6 ids, 5 of them found and 4 of
    // those active, the text is "4 Aktif / 5 Toplam".
    QLabel* count = AppTypography::bodySmall().withColor(Shades::grey500).label(
        QStringLiteral("%1 Aktif / %2 Toplam").arg(active.size()).arg(known.size()));
    count->setObjectName(QStringLiteral("buildingCount"));
    card->addHeaderWidget(count);
    if (active.isEmpty()) {
        QLabel* note = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("Bu teknisyenin sorumlu olduğu aktif bina bulunmamaktadır."));
        note->setObjectName(QStringLiteral("noActiveBuildings"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("QLabel { background: #F5F5F5; border-radius: 8px; padding: 10px; }"));
        card->rows()->addWidget(note);
        return card;
    }
    // Shows at most the first five active buildings; with 12 active the header still says 12. The
    // template argument is needed because 5 is an int and size() returns qsizetype, which std::min
    // cannot deduce as one type.
    for (int i = 0; i < std::min<qsizetype>(5, active.size()); ++i) {
        const Building b = active[i];
        auto* tile = new QPushButton;
        tile->setObjectName(QStringLiteral("buildingTile"));
        tile->setFlat(true);
        tile->setCursor(Qt::PointingHandCursor);
        // A QPushButton takes its size hint from its own text and icon, not from a layout placed
        // inside it, so without this height the three text lines could be squeezed.
        tile->setMinimumHeight(64);
        // The selectors match the object name set above; renaming the tile without changing them
        // would lose the styling.
        tile->setStyleSheet(QStringLiteral("QPushButton#buildingTile { background: white; text-align: left; border: none; "
                                           "border-bottom: 1px solid #EEEEEE; border-radius: 0; padding: 6px; }"
                                           "QPushButton#buildingTile:hover { background: #FBF2F4; }"));
        auto* line = new QHBoxLayout(tile);
        auto* badge = new QLabel;
        badge->setPixmap(AppIcons::pixmap(QStringLiteral("business"), AppColors::primary, 22));
        line->addWidget(badge);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(b.name));
        texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(b.province + QStringLiteral("/") + b.district));
        texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("%1 Asansör   %2 Blok").arg(b.elevatorIds.size()).arg(b.numberOfBlocks)));
        line->addLayout(texts, 1);
        auto* chevron = new QLabel;
        chevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), Shades::grey500, 20));
        line->addWidget(chevron);
        // Captures the building by value because the active list is local and gone by the time of
        // a click. Screen and page are copied too, so the handler does not depend on this object
        // still existing.
        QObject::connect(tile, &QPushButton::clicked, m_screen, [screen = m_screen, page = m_options.page, b] {
            openDetailTarget(screen,
                             {.page = QStringLiteral("BuildingDetailScreen"),
                              .args = {{QStringLiteral("building"), NavigationRecords::wrap(b)}, {QStringLiteral("isDesktop"), false}}},
                             page);
        });
        card->rows()->addWidget(tile);
    }
    auto* all = new QPushButton(AppIcons::icon(QStringLiteral("visibility"), AppColors::primary, 18), QStringLiteral("Tüm Binaları Görüntüle"));
    all->setObjectName(QStringLiteral("allBuildings"));
    // The single arg() call fills both %1 places, so text and border share the primary colour.
    all->setStyleSheet(QStringLiteral("QPushButton#allBuildings { background: white; color: %1; border: 1px solid %1; }")
                           .arg(AppColors::primary.name()));
    // Passes only the technician's id, not the buildings matched here. The button follows the
    // tiles even when there are five or fewer, but is absent from the early-return cards.
    QObject::connect(all, &QPushButton::clicked, m_screen, [screen = m_screen, page = m_options.page, id = m_options.technicianId] {
        openDetailTarget(screen, {.page = QStringLiteral("ActiveBuildingsScreen"), .args = {{QStringLiteral("technicianId"), id}}}, page);
    });
    card->rows()->addWidget(all, 0, Qt::AlignCenter);
    return card;
}
