/*
 * Turns the state of one elevator, as a store holds it, into Qt cards for the manager's detail.
 * Each card method reads the store and the options when called and returns a new widget; nothing
 * here listens for changes, so fresh data shows only once the card is built again. Values still
 * being loaded appear as a spinner, a loading text or the elevator record's own field, depending
 * on the card. Buttons run the functions passed in as actions and change nothing themselves. Dates
 * are converted to the firm's time zone before formatting, while season and status rules use the
 * day given in the options.
 */
#include "screens/manager/elevator_detail_sections.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/detail_sections.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "documents/qr_label_pdf.h"
#include "screens/manager/elevator_detail_rules.h"
#include "services/details/elevator_detail_store.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include "layouts/screen.h"
#include "layouts/screen_host.h"
#include "providers/route_provider.h"
#include "utils/date_formatter.h"

#include <QGridLayout>

#include <algorithm>

namespace DR = ElevatorDetailRules;

namespace {

// Converts to the firm's zone first, so the history shows the same clock time whatever zone the
// computer is set to.
QString edMinuteText(const QDateTime& time) { return time.toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

// Draws the payload into a label of fixed size. The label has no parent here; the layout it is
// added to takes it over, so a caller that doesn't add it must delete it.
QWidget* edQrImage(const QString& payload, int size)
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("qrImage"));
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    // A payload that can't be drawn must not take the whole card down: a standard exception is
    // logged and the label goes back without a picture, still at its full size, so the layout
    // around it keeps its shape.
    try {
        // The image is made first and then fitted into the square. KeepAspectRatio stops the
        // modules from being stretched, and the default fast scaling doesn't blur their edges.
        label->setPixmap(QPixmap::fromImage(QrLabelPdf::image(payload, 6).scaled(size, size, Qt::KeepAspectRatio)));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error drawing QR code"), e);
    }
    return label;
}

// Centres a ring in a box of the given outer size. Given the same size as the QR label, it lets
// the picture replace the ring without moving the rest of the card; the ring's own size is set
// separately.
QWidget* edSpinnerBox(int size, int spinner = 32)
{
    auto* box = new QWidget;
    box->setFixedSize(size, size);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new CircularProgress(spinner, AppColors::primary), 0, Qt::AlignCenter);
    return box;
}

} // namespace

// The store and the actions are kept as references, so both must outlive this object; the options
// are copied. Callbacks that run after a card is built capture the screen, the store or an id, not
// this object, so the sections object itself need not live as long as its cards.
ElevatorDetailSections::ElevatorDetailSections(const ElevatorDetailStore& store, Screen* screen,
                                               const ElevatorDetailActions& actions, Options options)
    : m_store(store)
    , m_screen(screen)
    , m_actions(actions)
    , m_options(options)
{
}

// Gives an empty text for a missing or an invalid time, which lets technicalSpecs() test for "no
// date" with isEmpty(). The zone conversion can change the day: 22:30 UTC on 31 January, in a zone
// three hours ahead, reads as 01.02.
QString ElevatorDetailSections::dayText(const std::optional<QDateTime>& time)
{
    return time && time->isValid() ? time->toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QWidget* ElevatorDetailSections::qrImage(const QString& payload, int size)
{
    return edQrImage(payload, size);
}

QWidget* ElevatorDetailSections::spinnerBox(int size)
{
    return edSpinnerBox(size);
}

// Brand and model are each run through the display helper before they are joined, so one missing
// part is handled without affecting the other. Both share one row.
QList<DetailRow> ElevatorDetailSections::identityRows() const
{
    return {{QStringLiteral("badge"), QStringLiteral("Asansör Adı"), DR::elevatorName(m_store.elevator()), {.valueBold = true}},
            {QStringLiteral("numbers"), QStringLiteral("Kimlik No"), DisplayUtils::getDisplayValue(m_store.elevator().serialNumber)},
            {QStringLiteral("business"), QStringLiteral("Marka/Model"),
             DisplayUtils::getDisplayValue(m_store.elevator().brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(m_store.elevator().model)}};
}

DetailRow ElevatorDetailSections::capacityRow() const
{
    return {QStringLiteral("scale"), QStringLiteral("Kapasite"), DisplayUtils::getDisplayValueForCapacity(m_store.elevator().capacity)};
}

DetailRow ElevatorDetailSections::labelColorRow() const
{
    return {QStringLiteral("label"), QStringLiteral("Etiket Rengi"), displayName(m_store.elevator().labelColor),
            {.valueColor = DR::labelTextColor(m_store.elevator().labelColor), .valueBold = true}};
}

// Province and district come from the same source: both from the building once it is loaded, both
// from the elevator record until then. Choosing by the same test keeps a province of one from
// being paired with a district of the other.
DetailRow ElevatorDetailSections::provinceRow() const
{
    const QString province = m_store.building() ? m_store.building()->province : m_store.elevator().province;
    const QString district = m_store.building() ? m_store.building()->district : m_store.elevator().district;
    return {QStringLiteral("location_city"), QStringLiteral("İl/İlçe"), province + QLatin1Char('/') + district};
}

// Start and end fall back separately: an active contract with a start but no end shows its own
// start beside the end stored on the elevator. The fallback depends on whether the value is set,
// not on whether it is valid, so a set but invalid date gives an empty row value.
QList<DetailRow> ElevatorDetailSections::contractDateRows(const QString& startLabel, const QString& endLabel) const
{
    return {{QStringLiteral("event"), startLabel,
             dayText(m_store.activeContractStart() ? m_store.activeContractStart() : m_store.elevator().contractStart)},
            {QStringLiteral("event_busy"), endLabel,
             dayText(m_store.activeContractEnd() ? m_store.activeContractEnd() : m_store.elevator().contractEnd)}};
}

// Builds one row or two. The flag affects only the icon of the first row; its text and colour come
// from the elevator in both cases.
QList<DetailRow> ElevatorDetailSections::warrantyRows(bool iconByStatusText) const
{
    const QString warranty = m_store.elevator().warrantyStatus();
    // With the flag set, the icon depends on an exact match with the status text, so rewording
    // what warrantyStatus() returns would turn it to "cancel" without any error. Otherwise the
    // hasWarranty field decides, whatever the text says.
    const bool covered = iconByStatusText ? warranty == QLatin1String("Garantili") : m_store.elevator().hasWarranty;
    QList<DetailRow> rows{{covered ? QStringLiteral("verified") : QStringLiteral("cancel"), QStringLiteral("Garanti Durumu"),
                             warranty, {.valueColor = QColor::fromRgba(m_store.elevator().warrantyColor()), .valueBold = true}}};
    // The end date needs both the flag and a stored date, so an old date left on an elevator
    // without warranty isn't shown. Green means the warranty still runs; an elevator whose
    // warranty is no longer active keeps the row, in orange.
    if (m_store.elevator().hasWarranty && m_store.elevator().warrantyEnd)
        rows.append({QStringLiteral("event_available"), QStringLiteral("Garanti Bitiş"), dayText(m_store.elevator().warrantyEnd),
                     {.valueColor = m_store.elevator().isWarrantyActive() ? Shades::green500 : Shades::orange500}});
    return rows;
}

// Builds the two header buttons first, then hands them with the rows to detailSection(). Address
// and block don't wait for each other: the address falls back to the elevator's own field while
// the building is absent.
QWidget* ElevatorDetailSections::infoGrid() const
{
    auto* edit = detailHeaderButton(QStringLiteral("Düzenle"), QStringLiteral("edit"), AppColors::primary);
    edit->setObjectName(QStringLiteral("editElevatorButton"));
    // The screen is the context object, so the connection ends with it and a late click can't
    // reach a destroyed screen. The connection holds its own copy of the function.
    QObject::connect(edit, &QPushButton::clicked, m_screen, m_actions.edit);
    // Decides both text and icon of the toggle, so the button names the change it will make and
    // not the present state: an included elevator offers removal.
    const bool included = m_store.elevator().includeInMaintenance;
    auto* toggle = detailHeaderButton(included ? QStringLiteral("Bakımdan Çıkar") : QStringLiteral("Bakıma Ekle"),
                                      included ? QStringLiteral("remove_circle_outline") : QStringLiteral("add_circle_outline"),
                                      AppColors::primary);
    toggle->setObjectName(QStringLiteral("toggleMaintenanceButton"));
    // This action returns a task instead of finishing within the click, so it goes through
    // startsRequest() and not through a plain connection like the edit button.
    startsRequest(toggle, m_actions.toggleMaintenance);
    // Once the building is out of service both buttons stay visible but can't be pressed.
    edit->setEnabled(!m_options.deactivated);
    toggle->setEnabled(!m_options.deactivated);

    // Both statuses are worked out against the same given day, not the system clock, so they can't
    // disagree around midnight and a fixed day gives repeatable results.
    const QDate day = m_options.today;
    const auto status = DR::maintenanceStatus(m_store.elevator(), day);
    const auto periodic = DR::periodicMaintenanceStatus(m_store.elevator(), day);
    // The building and block row waits for the block name: until that is set the whole value is
    // the loading text, even if the building is already there. The building part alone is never
    // shown.
    return detailSection(
        {.title = QStringLiteral("Asansör Bilgileri"),
         .icon = QStringLiteral("elevator"),
         .actions = {edit, toggle},
         .actionsInHeader = true,
         .rows = identityRows() +
                 QList<DetailRow>{{QStringLiteral("category"), QStringLiteral("Tip"), displayName(m_store.elevator().type)},
                                  capacityRow(),
                                  provinceRow(),
                                  {QStringLiteral("build"), QStringLiteral("Bakım Durumu"), status.text,
                                   {.valueColor = status.color, .valueBold = true}},
                                  {QStringLiteral("event_repeat"), QStringLiteral("Aylık Periyodik Bakım"), periodic.text,
                                   {.valueColor = periodic.color, .valueBold = true}},
                                  {QStringLiteral("location_on"), QStringLiteral("Açık Adres"),
                                   m_store.building() ? m_store.building()->address : m_store.elevator().address},
                                  {QStringLiteral("apartment"), QStringLiteral("Bina + Blok"),
                                   m_store.blockName() ? DR::buildingInfo(m_store.elevator(), m_store.building()) + QStringLiteral(" + ") + *m_store.blockName()
                                               : QStringLiteral("Yükleniyor...")},
                                  labelColorRow()}},
        m_options.desktop);
}

// An elevator without a usable last maintenance date gets a sentence in red in place of the date;
// with a date, the row passes an unset colour.
QWidget* ElevatorDetailSections::technicalSpecs() const
{
    const bool desktop = m_options.desktop;
    // Formatted once, because the row below uses it for both its text and its colour; an empty
    // result stands for "never maintained".
    const QString last = dayText(m_store.elevator().lastMaintenance);
    return detailSection(
        {.title = QStringLiteral("Teknik Özellikler"),
         .icon = QStringLiteral("settings"),
         .rows = {{QStringLiteral("stairs"), QStringLiteral("Durak Sayısı"), DisplayUtils::getDisplayValueForStops(m_store.elevator().numberOfStops)},
                  {QStringLiteral("speed"), QStringLiteral("Hız"), DisplayUtils::getDisplayValueForSpeed(m_store.elevator().speed)},
                  {QStringLiteral("settings"), QStringLiteral("Dişli"), DisplayUtils::formatHasGearForDisplay(m_store.elevator().hasGear)},
                  {QStringLiteral("straighten"), QStringLiteral("Halat Ölçüsü"), m_store.elevator().ropeSize},
                  {QStringLiteral("electric_bolt"), QStringLiteral("Mot"), DisplayUtils::formatHasMotorForDisplay(m_store.elevator().hasMotor)},
                  {QStringLiteral("event"), QStringLiteral("Son Bakım"), last.isEmpty() ? QStringLiteral("Henüz bakım yapılmadı") : last,
                   {.valueColor = last.isEmpty() ? Shades::red500 : QColor()}, desktop}}},
        desktop);
}

// Builds two groups, maintenances and then issues, each with its own heading and clickable rows.
// While a history is not set, value_or() yields an empty list and its group simply has no rows;
// the loading flag is passed along separately.
QWidget* ElevatorDetailSections::historyCard() const
{
    // The caption is a function that dereferences the history when called, so it may run only when
    // that list is set. It captures the store's address, not this object, and therefore needs the
    // store alive at that moment.
    DetailRelatedGroup maintenances{.caption = [store = &m_store] {
        return AppTypography::titleSmall().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(
            QStringLiteral("Bakımlar (%1)").arg(store->maintenanceHistory()->size()));
    }};
    // value_or() returns a list of its own, which lives until the loop ends; the references taken
    // in the loop are not valid after it.
    for (const Maintenance& m : m_store.maintenanceHistory().value_or(QList<Maintenance>{})) {
        // The id is copied because the click comes long after the loop's list is gone; capturing
        // the record by reference would leave the handler with a dangling one.
        const QString id = m.id;
        maintenances.rows.append(
            {.icon = m.isPeriodic ? QStringLiteral("event_repeat") : QStringLiteral("build"),
             .iconColor = m.isPeriodic ? AppColors::primary : Shades::orange700,
             .title = m.isPeriodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım"),
             .lines = {edMinuteText(m.date), m.technicianName.value_or(QString())},
             .open = [screen = m_screen, id] {
                 // The target carries the id twice, once inside the route function and once as a
                 // page argument, so either way of opening the detail reaches the same record.
                 // Both must be changed together.
                 openDetailTarget(screen,
                                  {.route = [id](RouteProvider& r) { r.navigateToMaintenanceDetail(id); },
                                   .page = QStringLiteral("MaintenanceDetailScreen"),
                                   .args = {{QStringLiteral("maintenanceId"), id}}},
                                  ScreenHost::pageMaker());
             }});
    }
    // Follows the same rule as the maintenance caption: the issue history must be set when this
    // runs. It builds a new heading widget on each call.
    DetailRelatedGroup issues{.caption = [store = &m_store] {
                                  auto* heading = new QWidget;
                                  auto* line = Box::row(heading, {0, 0, 0, 0});
                                  line->addWidget(new IconView(QStringLiteral("warning"), Shades::red500, 18));
                                  line->addWidget(AppTypography::titleSmall().withColor(Shades::red500).withWeight(QFont::DemiBold).label(
                                                      QStringLiteral("Arızalar (%1)").arg(store->issueHistory()->size())),
                                                  1);
                                  return heading;
                              },
                              .spaceBefore = 16};
    for (const Issue& i : m_store.issueHistory().value_or(QList<Issue>{})) {
        // An issue may lack an id. The empty text marks that case for the click handler, which
        // then does nothing instead of opening a detail without a key.
        const QString id = i.id.value_or(QString());
        // The time shown is the end of the issue if it has one, else the time it was reported:
        // reported on 3 March and ended on 5 March, it is listed under 5 March. Urgency decides
        // icon, colour and badge together; a non-urgent issue passes an empty badge text.
        issues.rows.append({.icon = i.isUrgent ? QStringLiteral("priority_high") : QStringLiteral("build"),
                            .iconColor = i.isUrgent ? Shades::red500 : AppColors::primary,
                            .title = i.title,
                            .lines = {edMinuteText(i.endTime.value_or(i.reportTime)), i.technicianName.value_or(QString())},
                            .badge = i.isUrgent ? QStringLiteral("ACİL") : QString(),
                            .open = [screen = m_screen, id] {
                                if (!id.isEmpty())
                                    openDetailTarget(screen, {.route = [id](RouteProvider& r) { r.navigateToIssueDetail(id); }}, {});
                            }});
    }
    // The badge function in the look is called with the row's badge text and returns a new label
    // each time. Empty text and loading state are given here too, so the choice between spinner,
    // rows and placeholder is left to detailRelatedList().
    return detailRelatedList(
        {.title = QStringLiteral("Bakım ve Arıza Geçmişi"),
         .icon = QStringLiteral("history"),
         .loading = m_store.isLoadingHistory(),
         .spinnerSize = 28,
         .groups = {maintenances, issues},
         .empty = {QStringLiteral("Henüz kayıt bulunmuyor"), {.margin = 0, .icon = QStringLiteral("history")}},
         .look = {.rowStyle = QStringLiteral("#historyRow { border-bottom: 1px solid #EEEEEE; }"),
                  .margins = {4, 6, 4, 6},
                  .iconOnTop = false,
                  .elideTitle = false,
                  .lineSeparator = QStringLiteral(" • "),
                  .badge = [](const QString& text) {
                      QLabel* badge = AppTypography::labelSmall().withColor(Qt::white).withWeight(QFont::Bold).label(text);
                      badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; padding: 2px 6px;").arg(AppColors::css(Shades::red500)));
                      return badge;
                  },
                  .chevron = true}},
        m_options.desktop);
}

QWidget* ElevatorDetailSections::desktopQrSection() const
{
    auto* card = new DetailCard(QStringLiteral("QR Kod"), QStringLiteral("qr_code"));
    auto* view = detailHeaderButton(QStringLiteral("Görüntüle"), QStringLiteral("visibility"), AppColors::primary);
    view->setObjectName(QStringLiteral("showQrButton"));
    // Viewing changes nothing on the elevator, so this button, unlike edit and toggle, isn't
    // disabled for a deactivated one.
    QObject::connect(view, &QPushButton::clicked, m_screen, m_actions.showQr);
    card->addHeaderWidget(view);
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("qrPanel"));
    panel->setStyleSheet(QStringLiteral("#qrPanel { background: #FAFAFA; border-radius: 8px; }"));
    auto* pl = new QVBoxLayout(panel);
    // Picture and spinner are both given 220, so the panel has the same size before and after the
    // payload arrives.
    pl->addWidget(m_store.qrData() ? edQrImage(*m_store.qrData(), 220) : edSpinnerBox(220), 0, Qt::AlignCenter);
    card->rows()->addWidget(panel, 0, Qt::AlignCenter);
    card->rows()->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                                QStringLiteral("Asansör Kodu")),
                            0, Qt::AlignCenter);
    auto* code = AppTypography::bodyMedium().withWeight(QFont::Bold).label(DR::elevatorCode(m_store.elevator()));
    code->setObjectName(QStringLiteral("elevatorCode"));
    // Lets the code be marked and copied with the mouse, which a plain label doesn't allow.
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->rows()->addWidget(code, 0, Qt::AlignCenter);
    return card;
}

// Shows the year as twelve cells, or a single line when no months are chosen. Whether today is in
// season is asked of the shared rule once and then used for the tint, the subtitle and the closing
// note, so these agree.
QWidget* ElevatorDetailSections::monthsCard() const
{
    const QDate day = m_options.today;
    const bool inSeason = DR::isMaintenanceMonth(m_store.elevator(), day);
    auto* card = new DetailCard(QStringLiteral("Bakım Ayları"), QStringLiteral("calendar_month"));
    card->setIconTint(inSeason ? Shades::green500 : AppColors::primary);
    card->setSubtitle(inSeason ? QStringLiteral("Bakım sezonunda") : QStringLiteral("Bakım ayı dışında"),
                      inSeason ? Shades::green500 : AppColors::textSecondary);
    auto* edit = detailHeaderButton(QStringLiteral("Düzenle"), QStringLiteral("edit"), AppColors::primary);
    edit->setObjectName(QStringLiteral("editMonthsButton"));
    edit->setEnabled(!m_options.deactivated);
    QObject::connect(edit, &QPushButton::clicked, m_screen, m_actions.editMonths);
    card->addHeaderWidget(edit);
    const std::optional<QList<int>>& months = m_store.elevator().maintenanceMonths;
    // A missing list and an empty one mean the same: maintenance in every month. The early return
    // also skips the off-season note, which makes sense only with chosen months.
    if (!months || months->isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addWidget(new IconView(QStringLiteral("all_inclusive"), AppColors::primary, 20));
        row->addWidget(AppTypography::bodyMedium().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(
                           QStringLiteral("Tüm Aylarda Bakım Yapılır")),
                       1);
        // Until this call the icon and the text have no parent; adding the row to the card's
        // layout hands them over along with it.
        card->rows()->addLayout(row);
        return card;
    }
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            // Months count from 1, row by row: row 0, column 0 is January, and row 2, column 1
            // gives 2 * 4 + 1 + 1 = 10, October. Both QDate::month() and the stored list are
            // compared on that scale.
            const int month = r * 4 + c + 1;
            const bool chosen = months->contains(month);
            const bool current = month == day.month();
            auto* cell = new QLabel(DateFormatter::monthName(month));
            cell->setObjectName(QStringLiteral("monthCell%1").arg(month));
            cell->setAlignment(Qt::AlignCenter);
            cell->setMinimumHeight(32);
            // Four looks come from two flags. With April and May chosen and today in May, April is
            // filled in the primary colour, May in green and June is grey. If today were in June,
            // its grey cell would get the primary border and bold text.
            QString fill = chosen ? AppColors::css(current ? Shades::green500 : AppColors::primary) : QStringLiteral("#EEEEEE");
            QString border = !chosen && current ? QStringLiteral("2px solid %1").arg(AppColors::css(AppColors::primary))
                                                : QStringLiteral("none");
            cell->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: %3; border-radius: 6px; "
                                               "font-weight: %4; }")
                                    .arg(fill, chosen ? QStringLiteral("white") : QStringLiteral("#757575"), border,
                                         chosen || current ? QStringLiteral("bold") : QStringLiteral("normal")));
            // Keeps the choice readable on the widget itself, so it can be queried without taking
            // the style sheet apart.
            cell->setProperty("chosen", chosen);
            grid->addWidget(cell, r, c);
        }
    card->rows()->addLayout(grid);
    // Reached only with a list of chosen months. The note names the current month and the policy
    // that applies to the elevator outside its season.
    if (!inSeason) {
        auto* note = new QFrame;
        note->setObjectName(QStringLiteral("offSeasonNote"));
        note->setStyleSheet(QStringLiteral("#offSeasonNote { background: #F5F5F5; border-radius: 8px; }"));
        auto* nl = new QHBoxLayout(note);
        nl->addWidget(new IconView(QStringLiteral("info"), AppColors::textSecondary, 18));
        auto* text = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("Bu ay (") + DateFormatter::monthName(day.month()) + QStringLiteral(") bakım ayı değil. Politika: ") +
            DR::offSeasonPolicyText(m_store.elevator()));
        text->setObjectName(QStringLiteral("offSeasonNoteText"));
        text->setWordWrap(true);
        nl->addWidget(text, 1);
        card->rows()->addWidget(note);
    }
    return card;
}

// Puts the season, contract dates, fees and warranty in one card. The price button exists only for
// a manager; for a deactivated elevator it is present but disabled.
QWidget* ElevatorDetailSections::desktopContractCard() const
{
    const QDate day = m_options.today;
    auto* card = new DetailCard(QStringLiteral("Sözleşme"), QStringLiteral("description"));
    if (m_options.manager) {
        auto* price = detailHeaderButton(QStringLiteral("₺ Fiyat Güncelle"), QString(), AppColors::primary);
        price->setObjectName(QStringLiteral("updatePriceButton"));
        price->setEnabled(!m_options.deactivated);
        startsRequest(price, m_actions.updatePrice);
        card->addHeaderWidget(price);
    }
    auto* r = card->rows();
    const bool inSeason = DR::isMaintenanceMonth(m_store.elevator(), day);
    // Without chosen months there is no season to speak of, so the row is left out. This is the
    // same test for null or empty that monthsCard() uses.
    if (m_store.elevator().maintenanceMonths && !m_store.elevator().maintenanceMonths->isEmpty())
        addDetailRows(card, {{QStringLiteral("wb_sunny"), QStringLiteral("Bakım Sezonu"),
                        inSeason ? QStringLiteral("Aktif (Sezon İçi)")
                                 : QStringLiteral("Sezon Dışı - ") + DR::offSeasonPolicyText(m_store.elevator()),
                        {.valueColor = inSeason ? Shades::green500 : AppColors::primary, .valueBold = true}}});
    addDetailRows(card, contractDateRows(QStringLiteral("Başlangıç"), QStringLiteral("Bitiş")));
    const double stored = m_store.elevator().monthlyMaintenanceFee;
    const double effective = DR::effectiveMonthlyFee(m_store.elevator(), day);
    // Decided by the rules and not by comparing the two fees, and read once so that both amount
    // rows take the same form.
    const bool season = DR::showsSeasonPricing(m_store.elevator(), day);
    // Returns a row with the full price alone, or with the full price struck through and the
    // current one beside it. It captures by reference and is used only within this method. The
    // brand flag matters just for the plain form; in the season form the current amount is always
    // in the primary colour.
    const auto amountRow = [&](const QString& icon, const QString& label, double full, double now, bool brand) {
        if (!season)
            return new InfoRow(icon, label, DR::amount(full),
                               {.valueColor = brand ? AppColors::primary : QColor(), .valueBold = brand});
        auto* row = new InfoRow(icon, label, DR::amount(full) + QStringLiteral(" (") + DR::amount(now) + QLatin1Char(')'));
        // The format is set before the markup, so the label reads it as rich text for certain and
        // doesn't have to guess. This replaces the plain text the row was constructed with.
        row->valueLabel()->setTextFormat(Qt::RichText);
        row->valueLabel()->setText(QStringLiteral("<s style='color:#BDBDBD'>%1</s> <b style='color:%2'>(%3)</b>")
                                       .arg(DR::amount(full), AppColors::css(AppColors::primary), DR::amount(now)));
        return row;
    };
    r->addWidget(amountRow(QStringLiteral("payments"), QStringLiteral("Aylık Ücret"), stored, effective, false));
    // VAT is added here as a factor of 1.2 on both amounts. A stored fee of 1000 with an effective
    // one of 600 gives 1000 (600) in the row above and 1200 (720) in this one. The stored fee is
    // therefore the net amount.
    r->addWidget(amountRow(QStringLiteral("receipt"), QStringLiteral("KDV Dahil Fiyat"), stored * 1.2, effective * 1.2, true));
    // Passing false takes the icon from the hasWarranty field and not from the status text.
    addDetailRows(card, warrantyRows(false));
    return card;
}

// Has three forms, tested in this order: counters not yet set, no faults, and totals with the
// leading items. The first check must come first, since the code after it dereferences the
// counters.
QWidget* ElevatorDetailSections::faultCountersCard() const
{
    const bool desktop = m_options.desktop;
    auto* card = new DetailCard(QStringLiteral("Arızalı Maddeler"), QStringLiteral("warning"));
    const QColor accent = desktop ? AppColors::primary : Shades::orange500;
    if (!desktop) {
        card->setTitleColor(Shades::orange500);
        card->setIconTint(Shades::orange500);
    }
    auto* r = card->rows();
    // Not set means still loading, which is different from a loaded total of zero; the two get
    // different texts so that a wait doesn't look like a good result.
    if (!m_store.faultCounters()) {
        auto* row = new QHBoxLayout;
        row->addWidget(new CircularProgress(18, AppColors::primary));
        row->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                           QStringLiteral("Arızalı maddeler yükleniyor...")),
                       1);
        r->addLayout(row);
        return card;
    }
    // A reference into the store, valid for this method only; the widgets below take texts and
    // numbers from it and keep no link to it.
    const FaultCounters& f = *m_store.faultCounters();
    if (f.totalFaults == 0) {
        r->addWidget(new IconView(QStringLiteral("check_circle"), Shades::green500, 48), 0, Qt::AlignCenter);
        r->addWidget(AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(QStringLiteral("Arızalı madde bulunamadı")),
                     0, Qt::AlignCenter);
        r->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                         QStringLiteral("Bu asansörde henüz arızalı madde tespit edilmemiş")),
                     0, Qt::AlignCenter);
        return card;
    }
    addDetailRows(card, {{QStringLiteral("error_outline"), QStringLiteral("Toplam Arızalı Madde"), QString::number(f.totalFaults),
                    {.valueColor = f.totalFaults < 1 ? Shades::green500 : Shades::red500, .valueBold = true}},
                   {QStringLiteral("search"), QStringLiteral("Toplam Tespit Sayısı"), QString::number(f.totalDetections),
                    {.valueColor = f.totalDetections < 1 ? Shades::green500 : Shades::orange500, .valueBold = true}}});
    if (!f.persistentIssues.isEmpty()) {
        r->addWidget(AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(QStringLiteral("En Sık Arızalı Maddeler")));
        // At most three items: five give three rows, two give two. The explicit qsizetype is
        // needed because 3 is an int and std::min can't deduce one type from both. Nothing is
        // sorted here, so the heading holds only if the list already comes with the most frequent
        // first.
        for (int i = 0; i < std::min<qsizetype>(3, f.persistentIssues.size()); ++i) {
            const ElevatorPersistentIssue& issue = f.persistentIssues.at(i);
            auto* row = new QHBoxLayout;
            auto* dot = new QLabel;
            dot->setFixedSize(8, 8);
            // A radius of 4 on an 8 by 8 label makes a full circle.
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppColors::css(accent)));
            row->addWidget(dot);
            auto* title = AppTypography::bodySmall().label(issue.checklistItemTitle);
            title->setObjectName(QStringLiteral("faultTitle"));
            title->setWordWrap(true);
            // Caps a wrapped title at two lines plus 2 pixels of slack, so a long checklist text
            // can't stretch the card: with a line spacing of 16 the limit is 34. Text beyond it is
            // cut off.
            title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
            row->addWidget(title, 1);
            auto* badge = AppTypography::labelSmall().withColor(Qt::white).withWeight(QFont::Bold).label(
                QString::number(issue.detectionCount) + QLatin1Char('x'));
            badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 6px;").arg(AppColors::css(Shades::red500)));
            row->addWidget(badge);
            r->addLayout(row);
        }
    }
    return card;
}
