/*
 * Builds the cards of a manager's view of one building as ready widgets, reading the store and the
 * options when a method runs. The card methods don't call one another, so they can run in any
 * order; each gathers its buttons and rows and passes them to a shared builder, detailSection or
 * detailRelatedList, together with the desktop flag. Nothing here listens for changes in the
 * store, so a card shows the data as it was when built and has to be built again after a load.
 * Control goes back to the screen through the functions in the actions struct, hooked to the
 * buttons or given to rows as their tap. Data that is not there yet turns into a spinner, a note
 * or an empty list, depending on the card.
 */
#include "screens/manager/building_detail_sections.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/detail_sections.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "screens/manager/building_detail_rules.h"
#include "services/details/building_detail_store.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/role_utils.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace BDR = BuildingDetailRules;

namespace {

// The same note as a card's note, optionally under a large icon.
DetailCard::Note bdNote(const QString& name = {}, bool italic = false, const QString& icon = {}, int iconSize = 0)
{
    // Icon and text share one grey. With the defaults, the note carries an empty icon name and
    // size 0, which is how the manager and technician cards use it; the history card passes an
    // icon at size 36.
    return {.name = name, .italic = italic, .color = Shades::grey500, .margin = 0, .icon = icon, .iconSize = iconSize,
            .iconColor = Shades::grey500};
}

// Converts the instant to the firm's zone before formatting, so the text does not depend on the
// time zone of the computer. The day can change on the way: with a zone three hours ahead of UTC,
// 31 January 21:30 UTC reads as 1 February 00:30. An invalid time gives an empty string.
QString bdDateTime(const QDateTime& t) { return t.toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

} // namespace

// The store and the actions are kept as references, so both must outlive this object; the options
// are copied. Handlers made with connect hold a copy of the action and use the context as
// receiver, not this object, so the sections object need not live as long as the cards. They are
// dropped when the context is destroyed.
BuildingDetailSections::BuildingDetailSections(const BuildingDetailStore& store, QObject* context,
                                               const BuildingDetailActions& actions, Options options)
    : m_store(store)
    , m_context(context)
    , m_actions(actions)
    , m_options(options)
{
}

QWidget* BuildingDetailSections::buildingInfoCard() const
{
    // Taking the building out of maintenance needs both the manager option and an active building,
    // while editing needs just the manager option. A manager therefore still gets the edit button
    // on an inactive building.
    const Building& b = m_store.building();
    const bool active = BDR::isActiveBuilding(b);
    QList<QWidget*> actions;
    if (m_options.manager) {
        if (active) {
            QPushButton* off = detailHeaderButton(QStringLiteral("Bakımdan Çıkar"), QStringLiteral("block"), Shades::red500);
            off->setObjectName(QStringLiteral("deactivateButton"));
            // This action returns a task instead of void, so it goes through startsRequest; the
            // plain void actions are connected to the click directly.
            startsRequest(off, m_actions.deactivate);
            actions.append(off);
        }
        QPushButton* edit = detailHeaderButton(QStringLiteral("Düzenle"), QStringLiteral("edit"), AppColors::primary);
        edit->setObjectName(QStringLiteral("editButton"));
        QObject::connect(edit, &QPushButton::clicked, m_context, m_actions.edit);
        actions.append(edit);
    }
    // A missing tax office and one made of blanks both become an empty string here, so the row's
    // condition below has one form of "nothing" to test.
    const QString office = b.taxOffice.value_or(QString()).trimmed();
    // Asks for the user's role directly instead of using the manager option, because technicians
    // may open the address as well. For other roles the address row gets an empty function as its
    // tap.
    const bool navigates = RoleUtils::hasRole(QStringLiteral("manager")) || RoleUtils::hasRole(QStringLiteral("technician"));
    // The block count reads 0 both for an empty list and for one that is not loaded. The last
    // value of the tax office row is false when the office is empty or merely repeats the row's
    // own label: "  " and "Vergi Dairesi" both give false, while a real office name gives true.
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
                   .tap = navigates ? m_actions.openAddress : std::function<void()>(),
                   .tapIcon = BDR::navigationIconColor(b),
                   .name = QStringLiteral("addressRow")},
                  {QStringLiteral("apartment"), QStringLiteral("Blok Sayısı"), QString::number(m_store.blocks() ? m_store.blocks()->size() : 0)},
                  {QStringLiteral("tag"), QStringLiteral("Bakım Numarası"), b.maintenanceNumber},
                  {QStringLiteral("receipt_long"), QStringLiteral("Vergi No"), BDR::taxNumberText(b)},
                  {QStringLiteral("account_balance"), QStringLiteral("Vergi Dairesi"), office, {},
                   !office.isEmpty() && office != QLatin1String("Vergi Dairesi")}},
         .stretch = true},
        m_options.desktop);
}

QWidget* BuildingDetailSections::periodicCard() const
{
    // The badge and the information rows further down are worked out from the same elevators and
    // the same day, so the two parts of the card describe one state. The day comes from the
    // options rather than from the system clock.
    const PeriodicBadge badge = BDR::periodicBadge(m_store.elevators(), m_options.today);
    QWidget* badgeWidget = nullptr;
    if (badge.loading) {
        // The spinner and the chip have different object names, so a lookup by name can tell a
        // loading badge from a finished one.
        badgeWidget = new CircularProgress(24, AppColors::primary);
        badgeWidget->setObjectName(QStringLiteral("periodicBadgeLoading"));
    } else {
        badgeWidget = detailChip(badge.icon, badge.text, badge.color);
        badgeWidget->setObjectName(QStringLiteral("periodicBadge"));
    }
    auto* calendar = new IconButton(QStringLiteral("calendar_view_month"), AppColors::primary,
                                    QStringLiteral("Periyodik Bakım Takvimi"), 22);
    calendar->setObjectName(QStringLiteral("calendarButton"));
    QObject::connect(calendar, &QToolButton::clicked, m_context, m_actions.showCalendar);
    // There are three outcomes to keep apart: no value means still loading and gives a spinner,
    // exactly one entry is a message, and several entries are real rows.
    const std::optional<QList<BuildingInfoRow>> info = BDR::maintenanceInfo(m_store.elevators(), m_options.today);
    QList<DetailRow> rows;
    // A single entry is left out of the rows because its value is printed as plain text further
    // down. With one entry the list stays empty and a label is added; with four entries, four rows
    // are added and no label.
    if (info && info->size() > 1)
        for (const BuildingInfoRow& row : *info)
            rows.append({row.icon, row.label, row.value, {.valueColor = row.valueColor}});
    DetailCard* card = detailSection({.title = QStringLiteral("Periyodik Bakım Bilgisi"),
                                      .icon = QStringLiteral("calendar_month"),
                                      .chips = {badgeWidget},
                                      .actions = {calendar},
                                      .actionsInHeader = true,
                                      .rows = rows},
                                     m_options.desktop);
    // The spinner or message goes into the finished card's own row layout, since neither fits the
    // icon, label and value form of a row.
    QVBoxLayout* r = card->rows();
    if (!info) {
        r->addWidget(new CircularProgress(20, AppColors::primary), 0, Qt::AlignCenter);
    } else if (info->size() == 1) {
        QLabel* text = AppTypography::bodyMedium().withColor(Shades::grey500).withItalic().label(info->first().value);
        text->setObjectName(QStringLiteral("maintenanceText"));
        r->addWidget(text);
    }
    // Takes up the spare height below the content, so rows stay at the top when the card is taller
    // than they need.
    r->addStretch(1);
    return card;
}

QWidget* BuildingDetailSections::managerCard() const
{
    const std::optional<Customer>& manager = m_store.building().manager;
    QList<QWidget*> actions;
    // The button depends on the building being active, not on the manager option. Its text and
    // icon change with whether someone is assigned, but the object name and the action stay the
    // same.
    if (BDR::isActiveBuilding(m_store.building())) {
        QPushButton* change = manager ? detailHeaderButton(QStringLiteral("Değiştir"), QStringLiteral("swap_horiz"),
                                                           AppColors::primary)
                                      : detailHeaderButton(QStringLiteral("Yönetici Ata"), QStringLiteral("person_add"),
                                                           AppColors::primary);
        change->setObjectName(QStringLiteral("reassignButton"));
        QObject::connect(change, &QPushButton::clicked, m_context, m_actions.reassignManager);
        actions.append(change);
    }
    DetailSection section{.title = QStringLiteral("Yönetici Bilgileri"), .icon = QStringLiteral("person"), .actions = actions, .stretch = true};
    // Must return before the rows are built, because they read through the optional, which holds
    // nothing here. An assign button made above is still part of the card.
    if (!manager) {
        section.note = DetailNote{QStringLiteral("Bu binaya henüz bir yönetici atanmamış"), bdNote(QStringLiteral("noManager"))};
        return detailSection(section, m_options.desktop);
    }
    // The e-mail row ends with a flag that is false for an empty address, the same position that
    // the tax office row uses for its condition.
    section.rows = {{.icon = QStringLiteral("person"),
                     .label = QStringLiteral("Ad Soyad"),
                     .value = manager->fullName,
                     .options = {.valueColor = AppColors::primary, .valueBold = true},
                     .tap = m_actions.openManager,
                     .name = QStringLiteral("managerNameRow")},
                    {QStringLiteral("phone"), QStringLiteral("Telefon"), manager->phone},
                    {QStringLiteral("email"), QStringLiteral("E-posta"), manager->email, {}, !manager->email.isEmpty()},
                    {QStringLiteral("badge"), QStringLiteral("TC Kimlik No"), DisplayUtils::getDisplayValue(manager->identityNumber)},
                    {QStringLiteral("qr_code"), QStringLiteral("Müşteri Kodu"), manager->customerCode}};
    return detailSection(section, m_options.desktop);
}

QWidget* BuildingDetailSections::technicianSection() const
{
    const std::optional<QJsonObject> technician = BDR::assignedTechnician(m_store.building());
    DetailSection section{.title = QStringLiteral("Teknisyen Bilgileri"), .icon = QStringLiteral("engineering"), .stretch = true};
    // The assign button is tied to an active building, whereas the remove button below is tied to
    // there being a technician. An inactive building with a technician therefore offers removal
    // but no change.
    if (BDR::isActiveBuilding(m_store.building())) {
        QPushButton* assign = technician ? detailHeaderButton(QStringLiteral("Değiştir"), QStringLiteral("swap_horiz"),
                                                              AppColors::primary)
                                         : detailHeaderButton(QStringLiteral("Teknisyen Ata"),
                                                              QStringLiteral("person_add"), AppColors::primary);
        assign->setObjectName(QStringLiteral("assignTechnicianButton"));
        QObject::connect(assign, &QPushButton::clicked, m_context, m_actions.assignTechnician);
        section.actions = {assign};
    }
    // From here on the technician is read through the optional, so the case without one has to
    // leave first.
    if (!technician) {
        section.note = DetailNote{QStringLiteral("Bu binaya henüz teknisyen atanmamış"), bdNote(QStringLiteral("noTechnician"), true)};
        return detailSection(section, m_options.desktop);
    }
    auto* tile = new QFrame;
    tile->setObjectName(QStringLiteral("technicianTile"));
    // The selector names the tile, so the background and the rounding do not spread to the labels
    // and the button inside it.
    tile->setStyleSheet(QStringLiteral("#technicianTile { background: #FAFAFA; border-radius: 8px; }"));
    auto* line = Box::row(tile, {12, 10, 8, 10});
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.1);
    line->addWidget(new IconBox(QStringLiteral("engineering"), AppColors::primary, tint, 40, 22, 20));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    // A missing key, or a value that is not a string, comes back as an empty string, and the
    // labels below replace that with their own fallback text.
    const QString name = technician->value(QStringLiteral("name")).toString();
    const QString phone = technician->value(QStringLiteral("phone")).toString();
    // still the building's technician after his deactivation, shown as such
    const bool deactivated = technician->value(QStringLiteral("is_active")) == QJsonValue(false);
    // The "(Pasif)" suffix needs an explicit false: a record where is_active is missing or null
    // does not equal false and shows the bare name. The suffix is also added to the fallback name.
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
    startsRequest(remove, m_actions.removeTechnician);
    line->addWidget(remove);
    section.content = {tile};
    return detailSection(section, m_options.desktop);
}

// One method serves both lists; the flag picks the records, texts, icons and target of the button
// together, so a new difference between the lists has to be chosen by the same flag.
QWidget* BuildingDetailSections::historyCard(bool maintenances) const
{
    auto* all = new QPushButton(QStringLiteral("Tümünü Gör"));
    all->setObjectName(QStringLiteral("seeAllButton"));
    // Right-to-left direction puts the arrow after the text, as a push button otherwise draws its
    // icon in front.
    all->setLayoutDirection(Qt::RightToLeft);
    all->setIcon(AppIcons::icon(QStringLiteral("arrow_forward"), AppColors::primary, 16));
    all->setCursor(Qt::PointingHandCursor);
    all->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 4px; }")
                           .arg(AppColors::css(AppColors::primary)));
    QObject::connect(all, &QPushButton::clicked, m_context,
                     maintenances ? m_actions.openMaintenanceHistory : m_actions.openIssueHistory);
    // A list that is not loaded is treated as empty and adds no rows. The store's loading flag is
    // passed on separately, so the builder can tell waiting from having no records.
    DetailRelatedGroup records;
    if (maintenances) {
        for (const Maintenance& m : m_store.recentMaintenances().value_or(QList<Maintenance>{}))
            records.rows.append({.icon = m.isPeriodic ? QStringLiteral("repeat") : QStringLiteral("build"),
                                 .iconColor = m.isPeriodic ? AppColors::primary : Shades::orange700,
                                 .title = m.isPeriodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım"),
                                 .lines = {bdDateTime(m.date), m.technicianName.value_or(QString())}});
    } else {
        // An issue is dated by its end time, or by its report time when no end is recorded: one
        // reported at 09:00 and ended at 11:30 shows 11:30. A missing technician name leaves an
        // empty second line, and an issue that is not urgent gets an empty badge text.
        for (const Issue& i : m_store.recentIssues().value_or(QList<Issue>{}))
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
         .loading = m_store.isLoadingHistory(),
         .groups = {records},
         .empty = {maintenances ? QStringLiteral("Henüz tamamlanmış bakım yok") : QStringLiteral("Henüz çözülmüş arıza yok"),
                   bdNote({}, false, maintenances ? QStringLiteral("history") : QStringLiteral("check_circle"), 36)},
         .look = {.rowStyle = QStringLiteral("#historyRow { background: #F5F5F5; border-radius: 8px; }"),
                  .textSpacing = 2,
                  .titleWeight = maintenances ? 500 : 600,
                  .titleColor = AppColors::textPrimary,
                  .badge = [](const QString& text) {
                      // Turns a badge text into its label. The lambda captures nothing, so the
                      // builder may keep it without depending on this object. The style applies
                      // through the object name, so the name and the selector must change
                      // together.
                      auto* badge = new QLabel(text);
                      badge->setObjectName(QStringLiteral("urgentBadge"));
                      badge->setStyleSheet(QStringLiteral("#urgentBadge { background: %1; color: white; border-radius: 6px; "
                                                          "padding: 2px 6px; font-weight: 600; }")
                                               .arg(Shades::red500.name()));
                      return badge;
                  },
                  .badgeAlignment = Qt::AlignTop},
         .stretch = true},
        m_options.desktop);
}
