// The elevator list of the contract details screen: grouped by block, three
// items a row on the desktop, one below the other on small screens.
#include "screens/contracts/contract_details_screen.h"

#include "layouts/box_layouts.h"
#include "components/detail_card.h"
#include "components/flow_layout.h"
#include "layouts/loading_indicators.h"
#include "screens/contracts/contract_details_rules.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Rules = ContractDetailsRules;

namespace {

// Shared look of the item's chips: `ink` colours the text and the border, `tint` the background.
// The translucent colours are written as #AARRGGBB, because plain name() would drop their opacity.
// The font size goes in with a second arg() call, since the one that takes several strings accepts
// no int.
QLabel* contractElevatorChip(const QString& text, const QColor& ink, const QColor& tint, bool desktop)
{
    auto* chip = new QLabel(text);
    chip->setObjectName(QStringLiteral("elevatorChip"));
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 10px; "
                                       "padding: %4; font-size: %5px; }")
                            .arg(ink.name(), AppColors::withOpacity(tint, 10).name(QColor::HexArgb),
                                 AppColors::withOpacity(ink, 30).name(QColor::HexArgb),
                                 desktop ? QStringLiteral("3px 9px") : QStringLiteral("2px 7px"))
                            .arg(desktop ? 12 : 11));
    return chip;
}

QLabel* contractElevatorSpecChip(const QString& text, bool desktop)
{
    return contractElevatorChip(text, AppColors::primary, AppColors::primary, desktop);
}

// An elevator counts as without warranty when the flag is off or the end date is missing, and gets
// a grey chip. This test has to come before warrantyEnd is dereferenced. Otherwise the text and
// colour come from the rules, measured against the firm's present time.
QLabel* contractElevatorWarrantyChip(const Elevator& e, bool desktop)
{
    if (!e.hasWarranty || !e.warrantyEnd)
        return contractElevatorChip(QStringLiteral("Garantisiz"), QColor(0x61, 0x61, 0x61), QColor(0x9E, 0x9E, 0x9E), desktop);
    const Rules::Chip chip = Rules::warrantyChip(*e.warrantyEnd, FirmTime::now(), desktop);
    // The text is drawn darker than the chip's own colour so that it stands out on the pale
    // background: darker(115) divides the brightness by 1.15, so 230 becomes 200.
    QLabel* label = contractElevatorChip(chip.text, chip.color.darker(115), chip.color, desktop);
    // Keeps the rule's undarkened colour readable on the widget, as the style sheet holds it just
    // in altered forms.
    label->setProperty("chipColor", chip.color.name());
    return label;
}

QLabel* contractElevatorBadge(const QString& text, const QColor& color)
{
    auto* badge = new QLabel(text);
    badge->setObjectName(QStringLiteral("maintenanceBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; font-size: 11px; }")
                             .arg(color.name(), AppColors::withOpacity(color, 15).name(QColor::HexArgb)));
    return badge;
}

} // namespace

// Builds the card for the state the screen is in at the moment of the call: loading, failed, empty
// or filled, tested in that order. The card doesn't follow later changes by itself; a new state
// needs a new call.
QWidget* ContractDetailsScreen::buildElevatorCard(bool desktop)
{
    // The count is held apart from the list, so the title can show it while the items are still
    // loading. An unknown count and zero both appear as "...", while 12 gives "(12 Adet)".
    const int count = m_elevatorCount.value_or(0);
    const QString title = QStringLiteral("Asansör Listesi (%1 Adet)")
                              .arg(count >= 1 ? QString::number(count) : QStringLiteral("..."));
    auto* card = new DetailCard(title, QStringLiteral("list"));
    nameContractDetailsCard(card, QStringLiteral("elevatorListCard"));
    QVBoxLayout* rows = card->rows();
    // This comes before the failure test, so a failed load shows its message once
    // m_elevatorsLoaded is set as well; until then the card keeps the loading indicator.
    if (!m_elevatorsLoaded) {
        rows->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
        return card;
    }
    if (m_elevatorListFailed) {
        QLabel* failed = AppTypography::bodyMedium().withColor(AppColors::error).label(
            QStringLiteral("Asansör listesi yüklenirken hata oluştu"));
        failed->setObjectName(QStringLiteral("elevatorListMessage"));
        rows->addWidget(failed);
        return card;
    }
    // An empty list is a normal result and not an error, so it gets a quiet italic line. It shares
    // its object name with the failure message, as one card holds at most one of them.
    if (m_elevators.isEmpty()) {
        QLabel* none = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
            QStringLiteral("Bu sözleşmede kayıtlı asansör bulunamadı"));
        none->setObjectName(QStringLiteral("elevatorListMessage"));
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        rows->addWidget(none);
        return card;
    }
    const QList<Rules::ElevatorGroup> groups = Rules::groupElevators(m_elevators);
    for (int g = 0; g < groups.size(); ++g) {
        const Rules::ElevatorGroup& group = groups[g];
        // A single group needs no heading, since the card's title already covers it. From two
        // groups on, each gets its name and its own number of elevators, with a gap above all but
        // the first.
        if (groups.size() >= 2) {
            if (g > 0)
                rows->addSpacing(12);
            auto* header = new QWidget;
            header->setObjectName(QStringLiteral("elevatorGroupHeader"));
            auto* line = Box::row(header, {0, 0, 0, 0});
            auto* icon = new QLabel;
            icon->setPixmap(AppIcons::pixmap(QStringLiteral("business"), AppColors::primary, 18));
            line->addWidget(icon);
            QLabel* name = AppTypography::bodyMedium().withColor(AppColors::textPrimary).withWeight(QFont::Bold).label(group.key);
            name->setObjectName(QStringLiteral("elevatorGroupName"));
            line->addWidget(name, 1);
            QLabel* n = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                QStringLiteral("%1 Asansör").arg(group.elevators.size()));
            n->setObjectName(QStringLiteral("elevatorGroupCount"));
            line->addWidget(n);
            rows->addWidget(header);
        }
        if (desktop) {
            auto* grid = new QGridLayout;
            grid->setHorizontalSpacing(12);
            grid->setVerticalSpacing(12);
            // Equal stretch shares spare width evenly among the three columns.
            for (int c = 0; c < 3; ++c)
                grid->setColumnStretch(c, 1);
            const int items = int(group.elevators.size());
            // Rounds the number of items up to a full row of three by integer division: 7 items
            // give 9 / 3 * 3 = 9 cells, 6 give 8 / 3 * 3 = 6. The cells beyond the items are
            // filled with empty widgets.
            const int cells = (items + 2) / 3 * 3;
            for (int i = 0; i < cells; ++i) {
                QWidget* cell = i < items ? buildElevatorItem(group.elevators[i], true) : new QWidget;
                if (i >= items)
                    cell->setObjectName(QStringLiteral("elevatorEmptyCell"));
                // Cells fill row by row: index 4 lands in row 1, column 1. Top alignment lets an
                // item keep its own height beside a taller neighbour.
                grid->addWidget(cell, i / 3, i % 3, Qt::AlignTop);
            }
            rows->addLayout(grid);
        } else {
            for (const Elevator& e : group.elevators)
                rows->addWidget(buildElevatorItem(e, false));
        }
    }
    return card;
}

// Builds one elevator's box for both layouts. They differ mainly in where the fees go: beside the
// title on small screens, below the chips on the desktop.
QWidget* ContractDetailsScreen::buildElevatorItem(const Elevator& e, bool desktop)
{
    // The number passed is that of all loaded elevators in the contract, not of the group being
    // drawn, so grouping has no effect on the fee.
    const double fee = Rules::historicalFee(m_contract, e, int(m_elevators.size()));
    const QColor tint = Rules::labelTint(e.labelColor);
    auto* item = new QFrame;
    item->setObjectName(QStringLiteral("contractElevatorItem"));
    item->setProperty("elevatorId", e.id);
    // The id in the selector matters: QLabel derives from QFrame, so a bare QFrame rule would draw
    // this border and background around the labels inside too.
    item->setStyleSheet(QStringLiteral("QFrame#contractElevatorItem { background: #FAFAFA; border: 1px solid #EEEEEE; "
                                       "border-radius: 10px; }"));
    auto* column = Box::column(item, {12, 10, 12, 10}, 8);

    // Trimming removes the joining space when the brand or the model comes back empty.
    const QString title = (DisplayUtils::getDisplayValue(e.brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(e.model)).trimmed();
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("elevatorIcon"));
    icon->setProperty("tint", tint.name());
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("elevator"), tint, desktop ? 30 : 26));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* titleLabel = AppTypography::bodyLarge().withColor(AppColors::textPrimary).withWeight(QFont::DemiBold).label(title);
    titleLabel->setObjectName(QStringLiteral("elevatorTitle"));
    QLabel* serial = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        QStringLiteral("Kimlik: ") + DisplayUtils::getDisplayValue(e.serialNumber));
    serial->setObjectName(QStringLiteral("elevatorSerial"));
    if (desktop) {
        // one line each, cut at the item's width
        for (QLabel* l : {titleLabel, serial}) {
            l->setWordWrap(false);
            l->setMinimumWidth(1);
            // Ignored makes the layout disregard the text's own width, and the minimum of 1 lets
            // the label shrink below it. Without them a long title would widen its column at the
            // cost of the other two.
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
    } else {
        titleLabel->setWordWrap(true);
        serial->setWordWrap(true);
    }
    names->addWidget(titleLabel);
    names->addWidget(serial);
    top->addLayout(names, 1);

    // Both fee labels are made here without a parent and get one when their layout joins the
    // item's column, so each layout branch below has to add them.
    QLabel* feeLabel = AppTypography::bodyLarge().withColor(tint).withWeight(QFont::Bold).label(DisplayUtils::formatMonthlyFee(fee));
    feeLabel->setObjectName(QStringLiteral("elevatorFee"));
    QLabel* vatLabel = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        QStringLiteral("KDV Dahil: ") + DisplayUtils::formatMonthlyFeeWithVAT(fee));
    vatLabel->setObjectName(QStringLiteral("elevatorFeeWithVat"));
    if (!desktop) {
        auto* fees = new QVBoxLayout;
        fees->setSpacing(2);
        feeLabel->setAlignment(Qt::AlignRight);
        vatLabel->setAlignment(Qt::AlignRight);
        fees->addWidget(feeLabel);
        fees->addWidget(vatLabel);
        top->addLayout(fees);
    }
    column->addLayout(top);

    // The chips sit in a holder of their own, where the flow layout can move them to a new line
    // when the item is narrow.
    auto* chipsHolder = new QWidget;
    auto* chips = new FlowLayout(chipsHolder, 6, 6);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->addWidget(contractElevatorSpecChip(Rules::translateElevatorType(displayName(e.type)), desktop));
    chips->addWidget(contractElevatorSpecChip(DisplayUtils::getDisplayValueForCapacity(e.capacity), desktop));
    chips->addWidget(contractElevatorSpecChip(DisplayUtils::getDisplayValueForSpeed(e.speed), desktop));
    chips->addWidget(contractElevatorSpecChip(DisplayUtils::getDisplayValueForStops(e.numberOfStops), desktop));
    chips->addWidget(contractElevatorWarrantyChip(e, desktop));
    column->addWidget(chipsHolder);

    if (desktop) {
        auto* bottom = new QHBoxLayout;
        auto* fees = new QVBoxLayout;
        fees->setSpacing(2);
        fees->addWidget(feeLabel);
        fees->addWidget(vatLabel);
        bottom->addLayout(fees, 1);
        // The badge marks the exception: elevators included in maintenance show none. The desktop
        // wording is shorter because it shares its row with the fees.
        if (!e.includeInMaintenance)
            bottom->addWidget(contractElevatorBadge(QStringLiteral("Bakım dışı"), QColor(0x75, 0x75, 0x75)), 0, Qt::AlignBottom);
        column->addLayout(bottom);
    } else if (!e.includeInMaintenance) {
        auto* line = new QHBoxLayout;
        line->addWidget(contractElevatorBadge(QStringLiteral("Bakım kapsamında değil"), AppColors::warning));
        // The stretch takes up the rest of the row, so the badge stays at the left at its own
        // width.
        line->addStretch(1);
        column->addLayout(line);
    }
    // The item reacts to clicks for managers alone; other users see the same box without
    // navigation.
    if (isManager()) {
        // The handler keeps its own copy of the elevator, because `e` can refer to an entry in the
        // local group list of buildElevatorCard(), which is gone by the time of a click.
        const Elevator elevator = e;
        onContractDetailsClick(item, [this, elevator] { navigateToElevatorDetail(elevator); });
    }
    return item;
}
