/*
 * Fills a page with cards for the general, technical and contract data of one elevator, followed
 * by its photos. Everything except the block name comes straight from the elevator passed in. The
 * constructor takes that name from the elevator or the cache if it can; otherwise loadBlockName()
 * requests it, and showBlockRow() writes the outcome into the row. The static functions decide the
 * maintenance rows from an elevator and a given day, without reading screen state.
 */
#include "screens/elevator/elevator_detail_screen.h"

#include "components/detail_card.h"
#include "enums/elevator_type.h"
#include "enums/label_color.h"
#include "screens/manager/elevator_detail_rules.h"
#include "screens/onsite/onsite_kit.h"
#include "services/block_service.h"
#include "theme/app_colors.h"
#include "theme/shades.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "widgets/elevator_photos_section.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace elevator {

namespace {

// Compares month and year in the firm's time zone, because the stored time may fall on another
// date there. In a zone three hours ahead of UTC, 31 March 22:30 UTC is 1 April 01:30 and counts
// for April. March 2024 does not count for March 2025, and a missing or invalid time never counts.
bool roInMonth(const std::optional<QDateTime>& t, const QDate& today)
{
    if (!t || !t->isValid())
        return false;
    const QDate d = t->toTimeZone(FirmTime::zone()).date();
    return d.month() == today.month() && d.year() == today.year();
}

} // namespace

ElevatorDetailScreen::ElevatorDetailScreen(Elevator elevator, BlockService& blocks, const ScreenContext& context,
                                           QWidget* parent)
    : Screen(context, parent), m_elevator(std::move(elevator)), m_blocks(blocks)
{
    setObjectName(QStringLiteral("elevator/ElevatorDetailScreen"));
    OnSiteKit::Page page = OnSiteKit::makePage(this, m_elevator.name, {});
    // Refers to the member because the constructor's parameter has already been moved from.
    const Elevator& e = m_elevator;
    // Taken once, so that the status row and the monthly row judge the same day even around
    // midnight.
    const QDate today = FirmTime::today();

    // Settled at once where no request is needed, so the first frame shows it.
    const QString fromLabel = e.blockName();
    if (!fromLabel.isEmpty()) {
        m_blockName = fromLabel;
        m_loading = false;
    } else if (e.blockId && !e.blockId->isEmpty()) {
        // On a cache miss m_loading keeps its initial true, which starts the request at the end of
        // the constructor.
        if (const std::optional<Block> cached = m_blocks.getCachedBlock(e.buildingId, *e.blockId)) {
            m_blockName = cached->name;
            m_loading = false;
        }
    } else {
        // Without a block id there is nothing to look up, so a fixed text ends the loading state.
        m_blockName = QStringLiteral("Blok Atanmamis");
        m_loading = false;
    }

    auto* general = new PlainCard;
    general->setObjectName(QStringLiteral("generalCard"));
    general->addHeader(QStringLiteral("info"), QStringLiteral("Genel Bilgiler"), AppColors::primary);
    general->addDivider();
    general->addRow(QStringLiteral("Bina"), e.buildingName);
    general->addRow(QStringLiteral("İl/İlçe"), e.province + QStringLiteral("/") + e.district);
    general->addRow(QStringLiteral("Adres"), e.address);
    general->addRow(QStringLiteral("Asansör Tipi"), displayName(e.type));
    general->addRow(QStringLiteral("Kimlik No"), DisplayUtils::getDisplayValue(e.serialNumber));
    // Added empty to keep its place among the rows; showBlockRow() fills the label now and again
    // after a request.
    m_blockValue = general->addRow(QStringLiteral("Blok"), QString());
    general->addRow(QStringLiteral("Etiket Rengi"), displayName(e.labelColor), ElevatorDetailRules::labelTextColor(e.labelColor));
    const ColouredText status = maintenanceStatus(e, today);
    general->addRow(QStringLiteral("Bakım Durumu"), status.text, status.color);
    page.content->addWidget(general);

    auto* technical = new PlainCard;
    technical->setObjectName(QStringLiteral("technicalCard"));
    technical->addHeader(QStringLiteral("settings"), QStringLiteral("Teknik Bilgiler"), AppColors::primary);
    technical->addDivider();
    technical->addRow(QStringLiteral("Marka"), DisplayUtils::getDisplayValue(e.brand));
    technical->addRow(QStringLiteral("Model"), DisplayUtils::getDisplayValue(e.model));
    technical->addRow(QStringLiteral("Kapasite"), DisplayUtils::getDisplayValueForCapacity(e.capacity));
    technical->addRow(QStringLiteral("Durak Sayısı"), DisplayUtils::getDisplayValueForStops(e.numberOfStops));
    technical->addRow(QStringLiteral("Hız"), DisplayUtils::getDisplayValueForSpeed(e.speed));
    technical->addRow(QStringLiteral("Dişli"), DisplayUtils::formatHasGearForDisplay(e.hasGear));
    technical->addRow(QStringLiteral("Mot"), DisplayUtils::formatHasMotorForDisplay(e.hasMotor));
    technical->addRow(QStringLiteral("Halat Ölçüsü"), e.ropeSize.isEmpty() ? QStringLiteral("Belirtilmemiş") : e.ropeSize);
    technical->addRow(QStringLiteral("Son Bakım"), formatDate(e.lastMaintenance));
    const bool done = currentMonthMaintenanceCompleted(e, today);
    technical->addRow(QStringLiteral("Bu Ay Periyodik Bakım"), done ? QStringLiteral("Tamamlandı") : QStringLiteral("Tamamlanmadı"),
                      done ? Shades::green500 : Shades::red500);
    page.content->addWidget(technical);

    auto* contract = new PlainCard;
    contract->setObjectName(QStringLiteral("contractCard"));
    contract->addHeader(QStringLiteral("description"), QStringLiteral("Sözleşme Bilgileri"), AppColors::primary);
    contract->addDivider();
    contract->addRow(QStringLiteral("Sözleşme Başlangıç"), formatDate(e.contractStart));
    contract->addRow(QStringLiteral("Sözleşme Bitiş"), formatDate(e.contractEnd));
    contract->addRow(QStringLiteral("Aylık Bakım Ücreti"), DisplayUtils::formatMonthlyFee(e.monthlyMaintenanceFee));
    contract->addRow(QStringLiteral("KDV Dahil Fiyat"), DisplayUtils::formatMonthlyFeeWithVAT(e.monthlyMaintenanceFee), Shades::red500);
    contract->addRow(QStringLiteral("Garanti Durumu"), e.warrantyStatus(), QColor::fromRgba(e.warrantyColor()));
    // The end date appears only for a warranty that has one: green while the warranty is active,
    // orange once it is not.
    if (e.hasWarranty && e.warrantyEnd) {
        QLabel* end = contract->addRow(QStringLiteral("Garanti Bitiş Tarihi"), formatDate(e.warrantyEnd),
                                       e.isWarrantyActive() ? Shades::green500 : Shades::orange500);
        // The weight is changed on a copy of the label's font, so family and size stay as the row
        // set them.
        QFont font = end->font();
        font.setWeight(QFont::Medium);
        end->setFont(font);
    }
    page.content->addWidget(contract);

    page.content->addWidget(new ElevatorPhotosSection(e.id, context));
    page.content->addStretch(1);
    showBlockRow();
    // Started after showBlockRow(), so the row reads "Yükleniyor..." while the request runs. The
    // callback is empty because loadBlockName() updates the row itself.
    if (m_loading)
        QCoro::connect(loadBlockName(), this, [] {});
}

// The first matching rule wins, so the order carries meaning. An elevator with a red label in one
// of its maintenance months gets the label text and not "Bakım Kapsamında"; one taken out of
// maintenance shows that whatever its label or month.
ColouredText ElevatorDetailScreen::maintenanceStatus(const Elevator& e, const QDate& today)
{
    if (!e.includeInMaintenance)
        return {QStringLiteral("Bakım Dışı"), Shades::red500};
    if (e.labelColor == LabelColor::red || e.labelColor == LabelColor::yellow)
        return {QStringLiteral("Etiket Nedeniyle Bakım Dışı"), Shades::red500};
    if (e.isMaintenanceMonth(today.month()))
        return {QStringLiteral("Bakım Kapsamında"), Shades::green500};
    return {QStringLiteral("Bakım Ayı Dışında"), Shades::orange500};
}

// Either date is enough: with the last maintenance in February and a periodic control on 3 March,
// March counts as completed.
bool ElevatorDetailScreen::currentMonthMaintenanceCompleted(const Elevator& e, const QDate& today)
{
    return roInMonth(e.lastMaintenance, today) || roInMonth(e.lastPeriodicControl, today);
}

QString ElevatorDetailScreen::formatDate(const std::optional<QDateTime>& date)
{
    // An invalid date is treated like a missing one.
    if (!date || !date->isValid())
        return QStringLiteral("Belirtilmemiş");
    const QDate d = date->date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

// Loading takes precedence over any name. Once it is over, a missing name and an empty one give
// the same replacement text.
void ElevatorDetailScreen::showBlockRow()
{
    if (m_loading)
        m_blockValue->setText(QStringLiteral("Yükleniyor..."));
    else
        m_blockValue->setText(m_blockName && !m_blockName->isEmpty() ? *m_blockName : QStringLiteral("Blok Bilgisi Yok"));
}

// Runs only when the elevator has a block id but neither its own label nor the cache gave a name.
// It looks for that id among the blocks of the building.
OwnedTask<void> ElevatorDetailScreen::loadBlockName()
{
    std::optional<QString> name;
    try {
        const QList<Block> blocks = co_await m_blocks.getBuildingBlocks(m_elevator.buildingId, true);
        for (const Block& b : blocks)
            if (b.id == m_elevator.blockId.value_or(QString())) {
                name = b.name;
                break;
            }
        // Throwing sends an unknown id down the same path as a failed request: it is logged and
        // the row gets the failure text.
        if (!name)
            throw std::runtime_error("Block not found");
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Block name loading error: ") + Logger::errorText(e));
        name = QStringLiteral("Blok Bilgisi Alinamadi");
    }
    // Success and a caught failure both arrive here with a name set, so the row leaves its loading
    // state in either case.
    m_blockName = name;
    m_loading = false;
    showBlockRow();
}

} // namespace elevator
