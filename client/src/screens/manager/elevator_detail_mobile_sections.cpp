/*
 * Builds the QR, basic data, location, maintenance and contract cards of the elevator detail as
 * new widgets from the present content of m_store. The methods are const: they read the store, the
 * options and the day in m_options.today, and leave the work behind the buttons to the callbacks
 * in m_actions. Building, block name and QR payload may be absent, and the cards then show a
 * placeholder or the elevator's own copy, so they can be built while loading is still under way.
 * Season, fee and code rules come from ElevatorDetailRules.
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

namespace DR = ElevatorDetailRules;

namespace {

// Returns the button without a parent; the layout it is added to hands it to the card's widget.
// The style needs its own :disabled rule, because the plain QPushButton rule also matches a
// disabled button and would leave a locked price button in the active colour.
QPushButton* edFilledButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 8px; "
                                         "padding: 6px 12px; font-weight: 600; }"
                                         "QPushButton:disabled { background: #BDBDBD; }")
                              .arg(AppColors::css(AppColors::primary)));
    return button;
}

} // namespace

QWidget* ElevatorDetailSections::mobileQrSection() const
{
    auto* section = new QFrame;
    // The style is bound to the object name because QLabel is itself a QFrame: a rule for the bare
    // type would draw the border around the labels inside as well.
    section->setObjectName(QStringLiteral("mobileQrSection"));
    section->setStyleSheet(QStringLiteral("#mobileQrSection { background: white; border: 1px solid %1; border-radius: 12px; }")
                               .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 40))));
    auto* l = Box::column(section, {16, 16, 16, 16});
    // The payload is tested first, so an existing one is drawn whatever qrDone() says. Without a
    // payload, qrDone() tells a finished load, shown by the error icon, from a running one, shown
    // by the spinner. The size 200 is used in all three cases, so the rows below keep their place
    // when one replaces another.
    if (m_store.qrData())
        l->addWidget(qrImage(*m_store.qrData(), 200), 0, Qt::AlignCenter);
    else if (m_store.qrDone()) {
        auto* box = new QWidget;
        box->setFixedSize(200, 200);
        auto* bl = new QVBoxLayout(box);
        bl->addWidget(new IconView(QStringLiteral("error"), Shades::red500, 48), 0, Qt::AlignCenter);
        l->addWidget(box, 0, Qt::AlignCenter);
    } else
        l->addWidget(spinnerBox(200), 0, Qt::AlignCenter);
    l->addWidget(AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(QStringLiteral("Asansör Kodu: ") +
                                                                                 DR::elevatorCode(m_store.elevator())),
                 0, Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    auto* show = edFilledButton(QStringLiteral("QR Kodu Göster"));
    show->setIcon(AppIcons::icon(QStringLiteral("qr_code"), Qt::white, 18));
    // The screen is the context object of the connection, so Qt drops it when the screen is
    // destroyed and the callback is not called after that.
    QObject::connect(show, &QPushButton::clicked, m_screen, m_actions.showQr);
    buttons->addWidget(show, 1);
    // two square buttons beside it, enabled and without an action
    buttons->addWidget(new IconButton(QStringLiteral("refresh"), AppColors::textSecondary, QString(), 22));
    buttons->addWidget(new IconButton(QStringLiteral("remove_circle"), Shades::red500, QString(), 22));
    l->addLayout(buttons);
    return section;
}

QWidget* ElevatorDetailSections::basicInfoCard() const
{
    // The status row follows this flag alone and ignores the season. An elevator under maintenance
    // but outside its months still reads "Bakım Kapsamında" here, where DR::maintenanceStatus
    // gives "Bakım Ayı Dışında".
    const bool included = m_store.elevator().includeInMaintenance;
    return detailSection({.title = QStringLiteral("Temel Bilgiler"),
                          .icon = QStringLiteral("info"),
                          .rows = identityRows() + QList<DetailRow>{{QStringLiteral("category"), QStringLiteral("Cinsi"), displayName(m_store.elevator().type)},
                                                                    capacityRow(),
                                                                    labelColorRow(),
                                                                    {QStringLiteral("build"), QStringLiteral("Bakım Durumu"),
                                                                     included ? QStringLiteral("Bakım Kapsamında") : QStringLiteral("Bakım Dışı"),
                                                                     {.valueColor = included ? Shades::green500 : Shades::red500, .valueBold = true}}}},
                         m_options.desktop);
}

QWidget* ElevatorDetailSections::locationInfoCard() const
{
    // A building record in the store wins over the address kept on the elevator. Building and
    // block name are looked at separately, so one row can already be final while the block row
    // still shows the loading text.
    return detailSection(
        {.title = QStringLiteral("Konum Bilgileri"),
         .icon = QStringLiteral("location_on"),
         .rows = {provinceRow(),
                  {QStringLiteral("home"), QStringLiteral("Açık Adres"), m_store.building() ? m_store.building()->address : m_store.elevator().address},
                  {QStringLiteral("apartment"), QStringLiteral("Apartman Bilgisi"), DR::buildingInfo(m_store.elevator(), m_store.building())},
                  {QStringLiteral("domain"), QStringLiteral("Blok"), m_store.blockName().value_or(QStringLiteral("Yükleniyor..."))}}},
        m_options.desktop);
}

QWidget* ElevatorDetailSections::maintenanceInfoCard() const
{
    const QString last = dayText(m_store.elevator().lastMaintenance);
    // The date row shows the last maintenance of whatever month, while this flag looks at the
    // month of m_options.today. A maintenance on 31 March therefore shows its date on 1 April
    // beside "Tamamlanmadı", unless lastPeriodicControl falls in April.
    const bool done = DR::periodicMaintenanceDoneThisMonth(m_store.elevator(), m_options.today);
    return detailSection(
        {.title = QStringLiteral("Bakım Bilgileri"),
         .icon = QStringLiteral("build"),
         .rows = {{QStringLiteral("event"), QStringLiteral("Son Bakım"), last.isEmpty() ? QStringLiteral("Henüz bakım yapılmadı") : last},
                  {QStringLiteral("event_repeat"), QStringLiteral("Bu Ay Periyodik Bakım"),
                   done ? QStringLiteral("Tamamlandı") : QStringLiteral("Tamamlanmadı"),
                   {.valueColor = done ? Shades::green500 : Shades::red500, .valueBold = true}}}},
        m_options.desktop);
}

QWidget* ElevatorDetailSections::mobileContractCard() const
{
    auto* card = new DetailCard(QStringLiteral("Sözleşme Bilgileri"), QStringLiteral("description"));
    auto* r = card->rows();
    if (m_options.manager) {
        auto* price = edFilledButton(QStringLiteral("₺ Fiyat Güncelle"));
        price->setObjectName(QStringLiteral("updatePriceButton"));
        // The button exists for managers and stays visible but locked once the elevator has been
        // deactivated.
        price->setEnabled(!m_options.deactivated);
        startsRequest(price, m_actions.updatePrice);
        r->addWidget(price);
    }
    addDetailRows(card, contractDateRows(QStringLiteral("Sözleşme Başlangıç"), QStringLiteral("Sözleşme Bitiş")));
    // the fee charged this month, by the one rule of the domain model
    const double fee = DR::effectiveMonthlyFee(m_store.elevator(), m_options.today);
    // Both rows start from the same number, so in a month with a reduced fee the price with VAT is
    // reduced too and the two cannot drift apart.
    addDetailRows(card, {{QStringLiteral("payments"), QStringLiteral("Aylık Bakım Ücreti"), DisplayUtils::formatMonthlyFee(fee)},
                   {QStringLiteral("receipt"), QStringLiteral("KDV Dahil Fiyat"), DisplayUtils::formatMonthlyFeeWithVAT(fee),
                    {.valueColor = AppColors::primary, .valueBold = true}}});
    addDetailRows(card, warrantyRows(true));
    return card;
}
