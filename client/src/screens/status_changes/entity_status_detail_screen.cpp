/*
 * Shows one activation or deactivation of a building or other entity, read from a JSON row that
 * the screen keeps and does not change. The constructor stores the row, the activation flag and
 * the clock, then builds either the desktop or the small-screen content, once; the builders read
 * those members, so they must be set first. The flag decides the colour, the wording and which
 * optional fields appear. Both layouts share the date, the fee text, the reason and note, and the
 * elevators card, so a change there affects both. Fields missing from the row get a fallback text
 * or are left out.
 */
#include "screens/status_changes/entity_status_detail_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/page_scaffold.h"
#include "screens/status_changes/status_change_rules.h"
#include "screens/status_changes/status_change_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"
#include "components/app_bars.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

namespace Rules = StatusChangeRules;
namespace W = StatusChangeWidgets;

// An absent key reads as undefined and an explicit null as null; both count as missing. An empty
// string or a 0 counts as present.
bool detailMissing(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

// A number in its plain text form; a whole real without its fraction.
QString detailNumberText(const QJsonValue& value, const QString& missing)
{
    if (detailMissing(value))
        return missing;
    // JSON knows only one kind of number, so a count arrives as a double. The round trip through
    // qint64 finds the whole ones: 3.0 gives \"3\", while 2.5 differs from 2 and gives \"2.5\".
    // Values of another type fall through to Json::text.
    if (value.isDouble()) {
        const double n = value.toDouble();
        return n == double(qint64(n)) ? QString::number(qint64(n)) : QString::number(n);
    }
    return Json::text(value, missing);
}

// Everything that is not a JSON number counts as 0, a numeric string such as \"150\" included, so
// callers can calculate and format without a check.
double detailNumber(const QJsonValue& value) { return value.isDouble() ? value.toDouble() : 0.0; }

// "<manufacturer> <model>" when at least one is there.
std::optional<QString> detailManufacturerLine(const QJsonObject& elevator)
{
    const QJsonValue maker = elevator.value(QStringLiteral("manufacturer"));
    const QJsonValue model = elevator.value(QStringLiteral("model"));
    // The result is empty only when both fields are missing, which lets the caller leave the whole
    // line out instead of adding a blank label.
    if (detailMissing(maker) && detailMissing(model))
        return std::nullopt;
    return Json::text(maker, QString()) + QLatin1Char(' ') + Json::text(model, QString());
}

} // namespace

EntityStatusDetailScreen::EntityStatusDetailScreen(QJsonObject selectedEntityStatus, bool isEntityStatusActivation,
                                                   const ScreenContext& context, QWidget* parent, ClockFn clock)
    : Screen(context, parent)
    , m_row(std::move(selectedEntityStatus))
    , m_activation(isEntityStatusActivation)
    , m_clock(std::move(clock))
{
    // The members are already initialised at this point, as the builders called below depend on
    // them. The row was taken by value and moved in, so later changes to the caller's object do
    // not reach the screen.
    setObjectName(QStringLiteral("entityStatusDetailScreen"));
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    QWidget* content = isDesktop() ? buildDesktopContent() : buildMobileContent();
    content->setObjectName(QStringLiteral("entityStatusDetailContent"));
    // The selector names the content widget, so its background does not spread to the cards and
    // labels inside.
    content->setStyleSheet(QStringLiteral("#entityStatusDetailContent { background: %1; }").arg(AppColors::background.name()));
    QScrollArea* scroll = verticalScrollArea(content, this);
    // The desktop gets the scrolling content alone and leaves early; only the small screen adds
    // its own bar, coloured like the status.
    if (isDesktop()) {
        layout->addWidget(scroll);
        return;
    }
    auto* bar = new CustomAppBar({.title = m_activation ? QStringLiteral("Aktivasyon Detayları")
                                                        : QStringLiteral("Deaktivasyon Detayları"),
                                  .backgroundColor = statusColor()});
    layout->addWidget(new PageScaffold(bar, scroll));
}

// The single source of the status colour for both layouts; bands, icons, fees and tints derive
// from it, so they change together.
QColor EntityStatusDetailScreen::statusColor() const { return m_activation ? W::kActivation : W::kDeactivation; }

QString EntityStatusDetailScreen::shownDate() const
{
    // An empty clock stands for the firm's time, so it is tested before the call. The current time
    // goes in along with the row, and the text is made while the page is built; it does not follow
    // the clock afterwards.
    return Rules::shownTime(m_row, m_clock ? m_clock() : FirmTime::now());
}

// A missing or non-numeric fee becomes 0 and is shown as a zero amount, not as a dash.
QString EntityStatusDetailScreen::feeText() const { return Rules::currency(detailNumber(m_row.value("fee"))); }

bool EntityStatusDetailScreen::showsElevators() const
{
    // All three conditions are needed: the row is about a building, the field is an array, and it
    // has entries. An elevator list on another entity type is ignored. Both layouts ask here
    // before they add the card.
    const QJsonValue list = m_row.value(QStringLiteral("elevators"));
    return Rules::entityType(m_row) == QLatin1String("building") && list.isArray() && !list.toArray().isEmpty();
}

// ------------------------------------------------------------------ desktop

QWidget* EntityStatusDetailScreen::buildDesktopContent()
{
    auto* page = new QWidget;
    auto* column = Box::column(page, {24, 24, 24, 24}, 20);
    column->addWidget(buildMainCard());
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    // With elevators, the customer and building cards are stacked on the left and the elevators
    // take a third of the width, as the stretch is 2 to 1. Without them, the two cards share the
    // row equally and no empty column remains.
    if (showsElevators()) {
        auto* left = new QVBoxLayout;
        left->setSpacing(20);
        left->addWidget(buildCustomerInfoCard());
        left->addWidget(buildBuildingDetailsCard());
        left->addStretch(1);
        row->addLayout(left, 2);
        row->addWidget(buildElevatorsCard(), 1);
    } else {
        row->addWidget(buildCustomerInfoCard(), 1);
        row->addWidget(buildBuildingDetailsCard(), 1);
    }
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

QWidget* EntityStatusDetailScreen::buildMainCard()
{
    // The card function hands back its inner column through the pointer, which must not be used
    // before that call has set it. The padding of 0 lets the coloured band reach the card's edges;
    // the lower part brings its own margins.
    QVBoxLayout* column = nullptr;
    QFrame* card = W::card(QStringLiteral("statusDetailMainCard"), 16, 0, &column);
    column->setSpacing(0);
    auto* band = new QFrame;
    band->setObjectName(QStringLiteral("statusDetailBand"));
    // The band covers the card's upper corners, so it repeats their radius of 16; square corners
    // would stick out of the rounded card.
    band->setStyleSheet(QStringLiteral("QFrame#statusDetailBand { background: %1; border-top-left-radius: 16px;"
                                       " border-top-right-radius: 16px; }")
                            .arg(AppColors::css(AppColors::withOpacity(statusColor(), 10))));
    auto* bandRow = Box::row(band, {24, 20, 24, 20}, 16);
    bandRow->addWidget(new IconBox(m_activation ? QStringLiteral("check_circle") : QStringLiteral("cancel"), statusColor(),
                                   AppColors::withOpacity(statusColor(), 18), 52, 30, 26));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(AppTypography::headlineSmall().withColor(statusColor())
                          .label(m_activation ? QStringLiteral("Aktivasyon İşlemi") : QStringLiteral("Deaktivasyon İşlemi")));
    QLabel* date = AppTypography::bodyMedium().withColor(W::kGrey).label(shownDate());
    date->setObjectName(QStringLiteral("statusDetailDate"));
    titles->addWidget(date);
    // The stretch goes to the titles, which pushes the type chip to the right end of the band.
    bandRow->addLayout(titles, 1);
    QLabel* type = W::chip(Rules::entityLabel(Rules::entityType(m_row)), statusColor(), {}, 12);
    type->setObjectName(QStringLiteral("statusDetailType"));
    bandRow->addWidget(type);
    column->addWidget(band);

    auto* lower = new QVBoxLayout;
    lower->setContentsMargins(24, 16, 24, 20);
    lower->setSpacing(4);
    QLabel* name = AppTypography::headlineMedium().withColor(W::kDark).label(Rules::text(m_row, "building_name", "-"));
    name->setObjectName(QStringLiteral("statusDetailTitle"));
    // A long building name wraps onto further lines instead of forcing the card wider.
    name->setWordWrap(true);
    lower->addWidget(name);
    auto* place = new QHBoxLayout;
    place->setSpacing(6);
    place->addWidget(new IconView(QStringLiteral("location_on"), W::kGrey, 18));
    QLabel* location = AppTypography::bodyMedium().withColor(W::kGrey).label(Rules::location(m_row));
    location->setObjectName(QStringLiteral("statusDetailLocation"));
    place->addWidget(location, 1);
    lower->addLayout(place);
    column->addLayout(lower);
    return card;
}

QWidget* EntityStatusDetailScreen::buildCustomerInfoCard()
{
    QVBoxLayout* column = nullptr;
    QFrame* card = W::card(QStringLiteral("statusDetailCustomerCard"), 16, 20, &column);
    column->addWidget(W::titleLine(QStringLiteral("person_outline"), QStringLiteral("Müşteri Bilgileri"), W::kDark));
    // The table ties each icon and label to the key of its field, so a further line needs only a
    // further entry. The labels hold Turkish letters and are read as UTF-8; the icon names are
    // plain ASCII, for which Latin-1 is enough.
    const struct {
        const char* icon;
        const char* label;
        const char* key;
    } lines[] = {{"person", "Müşteri", "customer_name"},
                 {"phone", "Telefon", "customer_phone"},
                 {"email", "E-posta", "customer_email"},
                 {"engineering", "Teknisyen", "technician_name"}};
    for (const auto& line : lines)
        column->addWidget(W::labelledValue(QString::fromLatin1(line.icon), QString::fromUtf8(line.label),
                                           Rules::text(m_row, line.key, QStringLiteral("-")), statusColor()));
    // The row gives neighbouring cards the same height; the stretch keeps the lines at the top
    // when this one is the shorter.
    column->addStretch(1);
    return card;
}

QWidget* EntityStatusDetailScreen::buildBuildingDetailsCard()
{
    QVBoxLayout* column = nullptr;
    QFrame* card = W::card(QStringLiteral("statusDetailBuildingCard"), 16, 20, &column);
    column->addWidget(W::titleLine(QStringLiteral("business"), QStringLiteral("Bina Detayları"), W::kDark));
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    // A missing block count is shown as \"0\", so this figure is present in every row.
    figures->addWidget(W::labelledValue(QStringLiteral("domain"), QStringLiteral("Blok Sayısı"),
                                        detailNumberText(m_row.value("block_count"), QStringLiteral("0")), statusColor()),
                       1);
    // The elevator count belongs to activations only and is left out when missing. A count of 0 is
    // present and shown as \"0\". The empty fallback passed below never shows, because this test
    // has already ruled out a missing value.
    if (m_activation && !detailMissing(m_row.value("activated_elevator_count")))
        figures->addWidget(W::labelledValue(QStringLiteral("elevator"), QStringLiteral("Aktif Asansör"),
                                            detailNumberText(m_row.value("activated_elevator_count"), QString()),
                                            statusColor()),
                           1);
    column->addLayout(figures);

    auto* feeBox = new QFrame;
    feeBox->setObjectName(QStringLiteral("statusDetailFeeBox"));
    feeBox->setStyleSheet(QStringLiteral("QFrame#statusDetailFeeBox { background: %1; border-radius: 10px; }")
                              .arg(AppColors::css(AppColors::withOpacity(statusColor(), 8))));
    auto* feeRow = Box::row(feeBox, {14, 12, 14, 12});
    feeRow->addWidget(new IconView(QStringLiteral("payments"), statusColor(), 22));
    feeRow->addWidget(AppTypography::bodyMedium().withColor(W::kDark).label(QStringLiteral("Toplam Ücret")), 1);
    QLabel* fee = AppTypography::titleMedium().withSize(16).withWeight(700).withColor(statusColor()).label(feeText());
    fee->setObjectName(QStringLiteral("statusDetailFee"));
    feeRow->addWidget(fee);
    column->addWidget(feeBox);

    // The fee box above already sets this part apart, so the desktop passes false for the
    // dividers; the small screen passes true.
    addReasonAndNote(column, false);
    column->addStretch(1);
    return card;
}

// Appends to the end of the caller's column, so it has to be called after the figures. A row with
// neither reason nor note adds nothing, not even a divider.
void EntityStatusDetailScreen::addReasonAndNote(QVBoxLayout* column, bool dividers) const
{
    // The reason is tied to deactivations: an activation row that carries one does not show it.
    // Its box can use the deactivation colour directly, because the status colour is the same in
    // this branch.
    if (!m_activation && !detailMissing(m_row.value("deactivation_reason"))) {
        if (dividers)
            column->addWidget(W::divider());
        column->addWidget(AppTypography::titleSmall().withColor(W::kDark).label(QStringLiteral("Deaktivasyon Sebebi")));
        column->addWidget(W::tintedBox(QStringLiteral("statusDetailReason"), Rules::text(m_row, "deactivation_reason"),
                                       W::kDeactivation));
    }
    // The note may appear for both kinds of change. Its text is tested and not the field, so an
    // empty string hides the heading and the box too.
    const QString note = Rules::text(m_row, "additional_note");
    if (!note.isEmpty()) {
        if (dividers)
            column->addWidget(W::divider());
        column->addWidget(AppTypography::titleSmall().withColor(W::kDark).label(QStringLiteral("Ek Not")));
        column->addWidget(W::tintedBox(QStringLiteral("statusDetailNote"), note, statusColor()));
    }
}

QWidget* EntityStatusDetailScreen::buildElevatorsCard()
{
    // An empty widget is returned instead of null, so the result can always be added to a layout.
    // Both callers ask the same question first and do not get this far without elevators.
    if (!showsElevators())
        return new QWidget;
    const bool desktop = isDesktop();
    QVBoxLayout* column = nullptr;
    QFrame* card = W::card(QStringLiteral("statusDetailElevatorCard"), desktop ? 16 : 12, desktop ? 20 : 16, &column);
    column->addWidget(W::titleLine(desktop ? QStringLiteral("elevator") : QString(),
                                   m_activation ? QStringLiteral("Aktive Edilen Asansörler")
                                                : QStringLiteral("Deaktive Edilen Asansörler"),
                                   W::kDark));
    const QJsonArray elevators = m_row.value(QStringLiteral("elevators")).toArray();
    for (int i = 0; i < elevators.size(); ++i) {
        // Dividers stand between the entries and not around them: three elevators get two.
        if (i > 0)
            column->addWidget(W::divider());
        const QJsonObject e = elevators[i].toObject();
        auto* tile = new QFrame;
        tile->setObjectName(QStringLiteral("statusDetailElevator"));
        // Only the desktop tile has a tinted background, which is why it needs the wider inner
        // margins below; the small-screen tile has no edge to keep away from and aligns with the
        // card's title.
        if (desktop)
            tile->setStyleSheet(QStringLiteral("QFrame#statusDetailElevator { background: %1; border-radius: 8px; }")
                                    .arg(AppColors::css(AppColors::withOpacity(statusColor(), 6))));
        auto* row = Box::row(tile, {desktop ? 10 : 0, desktop ? 8 : 4, desktop ? 10 : 0, desktop ? 8 : 4}, 10);
        // Both results are written as Qt::Alignment because the conditional operator needs one
        // type. The default value leaves the icon vertically centred beside the short tile; on the
        // desktop four lines of text may stand next to it, so it goes to the top.
        row->addWidget(new IconView(QStringLiteral("elevator"), statusColor(), 22), 0, desktop ? Qt::Alignment(Qt::AlignTop) : Qt::Alignment());
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(AppTypography::bodyMedium().withWeight(600).withColor(W::kDark)
                             .label(Rules::text(e, "serial_number", QStringLiteral("Bilinmeyen Asansör"))));
        if (const auto maker = detailManufacturerLine(e))
            texts->addWidget(AppTypography::bodySmall().withColor(W::kGrey).label(*maker));
        // An elevator without a numeric monthly fee counts as 0, so both amounts below are still
        // written.
        const double monthly = detailNumber(e.value(QStringLiteral("monthly_maintenance_fee")));
        // the desktop writes locale currency, the small screen "Ücretsiz" for a zero fee
        const QString fee = desktop ? Rules::currency(monthly) : DisplayUtils::formatMonthlyFee(monthly);
        // The desktop adds the tax here with the factor 1.2, so a monthly 1000 is shown as 1200.
        // The small screen passes the plain amount on to the formatter, so it must not be
        // multiplied beforehand.
        const QString vat = QStringLiteral("KDV Dahil: ") +
                            (desktop ? Rules::currency(monthly * 1.2) : DisplayUtils::formatMonthlyFeeWithVAT(monthly));
        QLabel* feeLabel = AppTypography::bodyMedium().withWeight(600).withColor(statusColor()).label(fee);
        QLabel* vatLabel = AppTypography::bodySmall().withColor(W::kGrey).label(vat);
        // The text column is already in the row and may still be filled: the desktop appends the
        // two fee labels under the name, while the small screen puts them into a column of their
        // own at the right end. Each label must end up in exactly one of the two, or it would have
        // no parent.
        row->addLayout(texts, 1);
        if (desktop) {
            texts->addWidget(feeLabel);
            texts->addWidget(vatLabel);
        } else {
            auto* fees = new QVBoxLayout;
            fees->setSpacing(2);
            feeLabel->setAlignment(Qt::AlignRight);
            vatLabel->setAlignment(Qt::AlignRight);
            fees->addWidget(feeLabel);
            fees->addWidget(vatLabel);
            row->addLayout(fees);
        }
        column->addWidget(tile);
    }
    // The stretch is for the desktop, where the card stands beside the taller left column; on the
    // small screen the page ends with its own.
    if (desktop)
        column->addStretch(1);
    return card;
}

// ------------------------------------------------------------- small screen

QWidget* EntityStatusDetailScreen::buildMobileContent()
{
    auto* page = new QWidget;
    auto* column = Box::column(page, {16, 16, 16, 24}, 16);

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("statusDetailHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#statusDetailHeader { background: %1; border-radius: 12px; }")
                              .arg(AppColors::css(statusColor())));
    auto* headerColumn = Box::column(header, {16, 16, 16, 16}, 8);
    QLabel* name = AppTypography::headlineSmall().withColor(Qt::white).label(Rules::text(m_row, "building_name", "-"));
    name->setObjectName(QStringLiteral("statusDetailTitle"));
    name->setWordWrap(true);
    headerColumn->addWidget(name);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(10);
    // The header is filled with the status colour, so the chip cannot use that colour as on the
    // desktop. It is white on a translucent white, with an alpha of 56 out of 255, about 22
    // percent, which lets the header show through.
    QLabel* type = W::chip(Rules::entityLabel(Rules::entityType(m_row)), Qt::white, QColor(255, 255, 255, 56), 12);
    type->setObjectName(QStringLiteral("statusDetailType"));
    chips->addWidget(type);
    QLabel* date = AppTypography::bodyMedium().withColor(Qt::white).label(shownDate());
    date->setObjectName(QStringLiteral("statusDetailDate"));
    chips->addWidget(date, 1);
    headerColumn->addLayout(chips);
    column->addWidget(header);

    // The card is added to the page in the same call that sets the pointer; its lines are filled
    // in afterwards.
    QVBoxLayout* customer = nullptr;
    column->addWidget(W::card(QStringLiteral("statusDetailCustomerCard"), 12, 16, &customer));
    customer->addWidget(W::titleLine({}, QStringLiteral("Müşteri Bilgileri"), W::kDark));
    // The entries hold finished values instead of keys, unlike the desktop table, because the
    // location is put together by its own function and has no single key. It stands here since the
    // small header shows only name, type and date.
    const struct {
        const char* icon;
        const char* label;
        QString value;
    } lines[] = {{"person", "Müşteri", Rules::text(m_row, "customer_name", QStringLiteral("-"))},
                 {"phone", "Telefon", Rules::text(m_row, "customer_phone", QStringLiteral("-"))},
                 {"email", "E-posta", Rules::text(m_row, "customer_email", QStringLiteral("-"))},
                 {"engineering", "Teknisyen", Rules::text(m_row, "technician_name", QStringLiteral("-"))},
                 {"location_on", "Konum", Rules::location(m_row)}};
    // The flag leaves out the divider before the first line, so the five lines get four dividers.
    bool firstLine = true;
    for (const auto& line : lines) {
        if (!firstLine)
            customer->addWidget(W::divider());
        firstLine = false;
        customer->addWidget(W::labelledValue(QString::fromLatin1(line.icon), QString::fromUtf8(line.label), line.value,
                                             statusColor()));
    }

    QVBoxLayout* building = nullptr;
    column->addWidget(W::card(QStringLiteral("statusDetailBuildingCard"), 12, 16, &building));
    building->addWidget(W::titleLine({}, QStringLiteral("Bina Detayları"), W::kDark));
    auto* figures = new QHBoxLayout;
    figures->addWidget(W::labelledValue(QStringLiteral("domain"), QStringLiteral("Blok Sayısı"),
                                        detailNumberText(m_row.value("block_count"), QStringLiteral("0")), W::kGrey,
                                        W::kDark, true),
                       1);
    // The same condition as in the desktop's building card, kept here a second time; a change to
    // when the count appears has to be made in both.
    if (m_activation && !detailMissing(m_row.value("activated_elevator_count")))
        figures->addWidget(W::labelledValue(QStringLiteral("elevator"), QStringLiteral("Aktif Edilen Asansör"),
                                            detailNumberText(m_row.value("activated_elevator_count"), QString()), W::kGrey,
                                            W::kDark, true),
                           1);
    // The fee stands in the row of figures instead of a box of its own. With equal stretch, the
    // row is split into two parts, or into three when the elevator count is there.
    figures->addWidget(W::labelledValue(QStringLiteral("payments"), QStringLiteral("Ücret"), feeText(), statusColor(),
                                        statusColor(), true),
                       1);
    building->addLayout(figures);
    addReasonAndNote(building, true);

    if (showsElevators())
        column->addWidget(buildElevatorsCard());
    // On a page shorter than the screen the stretch takes the remaining height, so the cards are
    // not pulled apart.
    column->addStretch(1);
    return page;
}
