/*
 * Builds the cards of a technician's detail page as plain widgets, each filled once from what the
 * store holds at that moment. Nothing here listens for later changes in the store, so a new figure
 * shows only when the card is built again. The two list cards choose one state per build (loading,
 * failed, empty or table) and return early, so the order of those checks decides what the user
 * sees. Clicks go back through the screen's action functions or its routes. Widgets are mostly
 * made without a parent and pass to the layout they are added to.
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
#include "components/data_table.h"
#include "utils/display_utils.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The view gets a fixed height that fits its rows exactly, so it needs no scroll bar of its own.
// The row count is read once, here, so the model must have its rows before this call; rows set
// later would not enlarge the view. Five rows give the header plus five row heights plus 2 pixels,
// and an empty model still gets the room of one row.
DataTableView* detailTable(DataTableModel* model, const QString& name)
{
    auto* view = new DataTableView(model);
    view->setObjectName(name);
    view->setFixedHeight(DataTableView::headerHeight + std::max(1, model->rowCount()) * DataTableView::rowHeight + 2);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

} // namespace

// The store and the actions are kept as references, so both must outlive this object. The options
// are its own copy.
TechnicianDetailSections::TechnicianDetailSections(const TechnicianDetailStore& store, Screen* screen,
                                                   const TechnicianDetailActions& actions, Options options)
    : m_store(store)
    , m_screen(screen)
    , m_actions(actions)
    , m_options(std::move(options))
{
}

// Only an empty text is replaced; a text of blanks passes through unchanged.
QString TechnicianDetailSections::notGiven(const QString& text) { return text.isEmpty() ? QStringLiteral("Belirtilmemiş") : text; }


// The button comes back without a parent, so the caller must put it into a layout or card that
// takes it over.
QPushButton* TechnicianDetailSections::filledButton(const QString& text, const QString& icon, const QString& name)
{
    auto* b = new QPushButton(AppIcons::icon(icon, Qt::white, 18), text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                                    "padding: 6px 12px; font-weight: 600; }")
                         .arg(AppColors::primary.name()));
    return b;
}

QToolButton* TechnicianDetailSections::iconButton(const QString& icon, const QString& tip, const QString& name)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(AppIcons::icon(icon, AppColors::primary, 20));
    b->setIconSize(QSize(20, 20));
    return b;
}

// The name may be left out, as the loading texts do; the label then has an empty object name and
// cannot be found or styled by it.
QLabel* TechnicianDetailSections::centred(const QString& text, const QColor& color, const QString& name)
{
    QLabel* l = AppTypography::bodyMedium().withColor(color).label(text);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// A deactivated technician who still has active buildings: they stay his in
// the database until they are handed on, which the notice offers at once.
QWidget* TechnicianDetailSections::deactivatedNotice(const Technician& t) const
{
    const int active = m_store.activeBuildingCount();
    // Both conditions are needed: an inactive technician with 3 active buildings gets the notice,
    // one with 0 gets none, and an active one never does. The result can therefore be nullptr,
    // which the caller must check before adding it to a layout.
    if (t.isActive || active == 0)
        return nullptr;
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("deactivatedNotice"));
    // The selector with the object name keeps the border on this frame. A rule without it would
    // pass on to the children too, and the labels, being frames themselves, would each draw a
    // border.
    box->setStyleSheet(QStringLiteral("#deactivatedNotice { background: #FFF3E0; border: 1px solid #FFB74D; border-radius: 10px; }"));
    // on the phone's width the button stands under the text
    auto* column = Box::column(box, {14, 10, 14, 10}, 8);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(new IconView(QStringLiteral("warning"), Shades::orange700, 22, box), 0, Qt::AlignTop);
    QLabel* text = AppTypography::bodyMedium().withColor(Shades::orange700).label(
        QStringLiteral("%1 pasif durumda; %2 aktif bina hâlâ ona bağlı. Bu binaları başka bir teknisyene devredin.")
            .arg(t.name)
            .arg(active));
    text->setObjectName(QStringLiteral("deactivatedNoticeText"));
    text->setWordWrap(true);
    line->addWidget(text, 1);
    // The text line goes into the column before the button is placed, which is what puts the
    // button under it on the small screen; on the desktop the button joins this same line instead.
    column->addLayout(line);
    QPushButton* handOn = filledButton(QStringLiteral("Binaları Devret"), QStringLiteral("swap_horiz"),
                                             QStringLiteral("handOnButton"));
    startsRequest(handOn, m_actions.transferBuildings);
    if (m_options.desktop)
        line->addWidget(handOn, 0, Qt::AlignVCenter);
    else
        column->addWidget(handOn);
    return box;
}

// Certificate and identity number fall back to the "not given" text when empty, while name, phone
// and e-mail are passed on as they are. The status row takes its word and its colour from the same
// flag, so the two cannot disagree.
QWidget* TechnicianDetailSections::desktopInfoCard(const Technician& t) const
{
    QPushButton* edit = filledButton(QStringLiteral("Düzenle"), QStringLiteral("edit"), QStringLiteral("editButton"));
    // The connection keeps its own copy of the function and ends with the screen. The action must
    // be set, since calling an empty std::function throws.
    QObject::connect(edit, &QPushButton::clicked, m_screen, m_actions.edit);
    return detailSection(
        {.title = QStringLiteral("Teknisyen Bilgileri"),
         .icon = QStringLiteral("person"),
         .name = QStringLiteral("infoCard"),
         .actions = {edit},
         .actionsInHeader = true,
         .rows = {{QStringLiteral("person"), QStringLiteral("Ad Soyad"), t.name},
                  {QStringLiteral("phone"), QStringLiteral("Telefon"), t.phone},
                  {QStringLiteral("email"), QStringLiteral("E-posta"), t.email},
                  {QStringLiteral("badge"), QStringLiteral("Sertifika No"), notGiven(t.certificateNumber)},
                  {QStringLiteral("credit_card"), QStringLiteral("Kimlik No"), notGiven(t.identifyNumber)},
                  {QStringLiteral("toggle_on"), QStringLiteral("Durum"), t.isActive ? QStringLiteral("Aktif") : QStringLiteral("Pasif"),
                   {t.isActive ? AppColors::success : AppColors::error, true}}}},
        m_options.desktop);
}

// One outer frame holds two detail cards side by side, the month's figures on the left and the
// performance figures on the right.
QWidget* TechnicianDetailSections::desktopStatisticsCard() const
{
    const int activeBuildings = m_store.activeBuildingCount();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("statisticsCard"));
    card->setStyleSheet(QStringLiteral("#statisticsCard { background: white; border-radius: 12px; border: 1px solid #E0E0E0; }"));
    auto* line = Box::row(card, {0, 0, 0, 0});
    auto* left = new DetailCard(m_options.monthTitle, QStringLiteral("calendar_month"));
    left->setObjectName(QStringLiteral("monthlyHalf"));
    // The maintenance row joins two counts as text, completed before total: 7 of 12 reads "7/12".
    // Nothing is divided, so a month without planned work simply reads "0/0".
    left->addRows({{QStringLiteral("add_business"), QStringLiteral("Yeni Sözleşme"), QString::number(m_store.newBuildingsThisMonth()),
                    {AppColors::success, true}},
                   {QStringLiteral("business"), QStringLiteral("Atanan Yapı"), QString::number(activeBuildings), {AppColors::primary, true}},
                   {QStringLiteral("domain_disabled"), QStringLiteral("Bakımdan Çıkan Yapılar"),
                    QString::number(m_store.removedBuildingsThisMonth()), {AppColors::error, true}},
                   {QStringLiteral("build"), QStringLiteral("Periyodik Bakım"),
                    QStringLiteral("%1/%2").arg(m_store.periodicMaintenanceCompleted()).arg(m_store.periodicMaintenanceTotal()), {AppColors::primary, true}}});
    auto* right = new DetailCard(QStringLiteral("Performans İstatistikleri"), QStringLiteral("bar_chart"));
    right->setObjectName(QStringLiteral("performanceHalf"));
    right->addRows({{QStringLiteral("task_alt"), QStringLiteral("Tamamlanan Bakımlar"), QString::number(m_store.completedMaintenances()),
                     {Shades::blue700, true}},
                    {QStringLiteral("report_problem"), QStringLiteral("Çözülen Arızalar"), QString::number(m_store.resolvedIssueCount()),
                     {Shades::orange700, true}},
                    {QStringLiteral("timer"), QStringLiteral("Ortalama Bakım Süresi"), TechnicianDetailRules::desktopAverageText(m_store.averageHours()),
                     {Shades::blue700, true}}});
    // Each half loses its own border so that only the outer frame draws one. The rule is built
    // from the object name, which must be set before this loop, and setStyleSheet replaces any
    // sheet set earlier on that same widget.
    for (QFrame* half : {static_cast<QFrame*>(left), static_cast<QFrame*>(right)})
        half->setStyleSheet(QStringLiteral("QFrame#%1 { border: none; }").arg(half->objectName()));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    // Equal stretch on both halves and none on the divider shares the remaining width evenly
    // between them.
    line->addWidget(left, 1);
    line->addWidget(divider);
    line->addWidget(right, 1);
    return card;
}

// Loading and failure return before the header buttons are made, so "view all" and "transfer"
// appear only once the buildings are known, including when there are none to show.
QWidget* TechnicianDetailSections::assignedBuildingsColumn() const
{
    auto* card = new DetailCard(QStringLiteral("Sorumlu Olduğu Binalar"), QStringLiteral("business"));
    card->setObjectName(QStringLiteral("buildingsColumn"));
    // The loading text stands in only while there is nothing to show yet. If a reload runs while
    // the store still holds 3 buildings, this is false and the table stays visible. A failure also
    // skips it, so the error is not hidden behind a load still running.
    if (m_store.isLoadingFigures() && m_store.technicianBuildings().isEmpty() && !m_store.buildingsFailed()) {
        card->rows()->addWidget(centred(QStringLiteral("Yükleniyor..."), AppColors::textSecondary));
        return card;
    }
    if (m_store.buildingsFailed()) {
        card->rows()->addWidget(centred(QStringLiteral("Bina bilgileri yüklenirken hata oluştu"), AppColors::error,
                                              QStringLiteral("buildingsError")));
        return card;
    }
    QPushButton* all = filledButton(QStringLiteral("Tümünü Görüntüle"), QStringLiteral("visibility"), QStringLiteral("allBuildings"));
    // The lambda copies the screen, the id and the page maker instead of capturing this:
    // TechnicianDetailScreen::sections() returns this object by value, so it may be gone by the
    // time of the click. The screen as context ends the connection when it is destroyed, which
    // keeps the raw pointer valid.
    QObject::connect(all, &QPushButton::clicked, m_screen, [screen = m_screen, id = m_options.technicianId, page = m_options.page] {
        openDetailTarget(screen, {.route = [id](RouteProvider& r) { r.navigateToActiveBuildingsWithTechnician(id); }}, page);
    });
    QPushButton* swap = filledButton(QStringLiteral("Teknisyen Değiştir"), QStringLiteral("swap_horiz"),
                                           QStringLiteral("transferButton"));
    startsRequest(swap, m_actions.transferBuildings);
    card->addHeaderWidget(all);
    card->addHeaderWidget(swap);
    QList<Building> active;
    // Takes the first five active buildings in the store's order. With eight buildings of which
    // the second is inactive, the table shows numbers 1, 3, 4, 5 and 6.
    for (const Building& b : m_store.technicianBuildings())
        if (b.isActive && active.size() < 5)
            active.append(b);
    // Tests the filtered list, so a technician whose buildings are all inactive gets the empty
    // state as well.
    if (active.isEmpty()) {
        auto* empty = new EmptyState(QStringLiteral("Atanmış bina bulunamadı"), QStringLiteral("business"));
        empty->setObjectName(QStringLiteral("noBuildings"));
        card->rows()->addWidget(empty);
        return card;
    }
    using C = RowTableModel<Building>::Column;
    // A snapshot by building id that the column functions keep as their own copies. A building may
    // still lack an entry here, and both columns that use it have an answer for that case.
    const QHash<QString, TechnicianDetailStore::BuildingFigures> figures = m_store.buildingFigures();
    QList<C> columns{
        {TableColumn{QStringLiteral("name"), QStringLiteral("Yapı Adı"), 2},
         [](const Building& b) { return TableCell::plain(b.name.isEmpty() ? QStringLiteral("İsimsiz Bina") : b.name, QColor(), true); }},
        {TableColumn{QStringLiteral("district"), QStringLiteral("İlçe"), 1}, [](const Building& b) { return TableCell::plain(b.district); }},
        {TableColumn{QStringLiteral("elevators"), QStringLiteral("Asansör"), 1},
         [figures](const Building& b) {
             // Without a figure yet, the count falls back to the number of elevator ids in the
             // building's own record.
             return TableCell::plain(QString::number(figures.contains(b.id) ? figures.value(b.id).elevators : b.elevatorIds.size()));
         }},
        {TableColumn{QStringLiteral("fee"), QStringLiteral("Ücret"), 1}, [figures](const Building& b) {
             // A missing entry means the fee is not known yet, so a waiting text is shown; a fee
             // of zero would look like a real result.
             return TableCell::plain(figures.contains(b.id) ? DisplayUtils::formatMonthlyFee(figures.value(b.id).fee)
                                                            : QStringLiteral("Hesaplanıyor..."),
                                     QColor(), true);
         }}};
    // The card owns the model, so both go together when the card is deleted.
    auto* model = new RowTableModel<Building>(columns, card);
    model->setShowRowNumbers(true);
    // Must come before detailTable(), which takes its height from the row count.
    model->setRows(active);
    DataTableView* table = detailTable(model, QStringLiteral("buildingsTable"));
    QObject::connect(table, &DataTableView::rowClicked, m_screen, [screen = m_screen, page = m_options.page, model](int row) {
        // The building is copied out of the model, so the navigation function holds its own record
        // and does not depend on the model staying alive.
        const Building b = model->row(row);
        openDetailTarget(screen, {.route = [b](RouteProvider& r) { r.navigateToBuildingDetail(b); }}, page);
    });
    card->rows()->addWidget(table);
    return card;
}

// The reload button is added before any state is checked, so it stays in the header while loading,
// after an error and over an empty list.
QWidget* TechnicianDetailSections::recentActionsColumn() const
{
    auto* card = new DetailCard(QStringLiteral("Son İşlemler"), QStringLiteral("insights"));
    card->setObjectName(QStringLiteral("activitiesColumn"));
    card->setSubtitle(QStringLiteral("Son 5 işlem"), AppColors::textSecondary);
    QToolButton* reload = iconButton(QStringLiteral("refresh"), QStringLiteral("Listeyi yenile"), QStringLiteral("reloadActivities"));
    // Disabled during a load, so a click cannot start a second one; the button becomes usable when
    // the card is built again after the load.
    reload->setEnabled(!m_store.isLoadingActivities());
    startsRequest(reload, m_actions.reloadActivities);
    card->addHeaderWidget(reload);
    // Unlike the buildings card, a running load always replaces the list here, even if earlier
    // activities are still held.
    if (m_store.isLoadingActivities()) {
        card->rows()->addWidget(centred(QStringLiteral("Yükleniyor..."), AppColors::textSecondary));
        return card;
    }
    if (m_store.activitiesError()) {
        // The store supplies the message itself; the card adds only the retry button, which runs
        // the same action as the one in the header.
        card->rows()->addWidget(centred(*m_store.activitiesError(), AppColors::textSecondary, QStringLiteral("activitiesError")));
        auto* retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), AppColors::primary, 18), QStringLiteral("Tekrar dene"));
        retry->setObjectName(QStringLiteral("retryActivities"));
        retry->setFlat(true);
        startsRequest(retry, m_actions.reloadActivities);
        // The alignment keeps the button at its natural width in the middle; without it the button
        // would stretch across the column.
        card->rows()->addWidget(retry, 0, Qt::AlignCenter);
        return card;
    }
    if (m_store.recentActivities().isEmpty()) {
        card->rows()->addWidget(centred(QStringLiteral("Bu teknisyen için işlem kaydı bulunamadı."), AppColors::textSecondary,
                                              QStringLiteral("noActivities")));
        return card;
    }
    using C = RowTableModel<ManagerActivityItem>::Column;
    QList<C> columns{
        {TableColumn{QStringLiteral("icon"), QStringLiteral("İkon"), 0},
         [](const ManagerActivityItem& a) { return TableCell::withIcon(a.getIcon(), QString(), QColor::fromRgba(a.getColor())); }},
        {TableColumn{QStringLiteral("title"), QStringLiteral("Başlık"), 2},
         [](const ManagerActivityItem& a) { return TableCell::plain(a.title, QColor(), true); }},
        {TableColumn{QStringLiteral("message"), QStringLiteral("Mesaj"), 3},
         [](const ManagerActivityItem& a) { return TableCell::plain(a.message); }},
        {TableColumn{QStringLiteral("date"), QStringLiteral("Tarih"), 2}, [](const ManagerActivityItem& a) {
             // Day and month come first and the clock has 24 hours: 3 April 2024 at 9:05 reads
             // "03/04/2024 09:05". An invalid date gives an empty cell.
             return TableCell::plain(a.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
         }}};
    auto* model = new RowTableModel<ManagerActivityItem>(columns, card);
    model->setShowRowNumbers(true);
    // Cuts to the five entries that the subtitle announces, in the store's order; a shorter list
    // is taken whole.
    model->setRows(m_store.recentActivities().mid(0, 5));
    DataTableView* table = detailTable(model, QStringLiteral("activitiesTable"));
    QObject::connect(table, &DataTableView::rowClicked, m_screen, [screen = m_screen, model](int row) {
        // Without routes the click does nothing.
        if (screen->routes())
            screen->routes()->navigateToNotificationDetail(model->row(row).id);
    });
    card->rows()->addWidget(table);
    return card;
}
