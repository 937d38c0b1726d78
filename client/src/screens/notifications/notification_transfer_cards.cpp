/*
 * Builds the cards for building transfers between customers, coordinate changes and elevator price
 * updates. Values come from the notification's related data, with the creation time and the acting
 * user taken from the detail itself. Cards about a customer, a building or the list of transferred
 * buildings return null when their data is missing, while the information cards are built
 * regardless and leave out optional rows. The old and new customer cards share one builder, and
 * these two are the only cards here that can be tapped. No state is shared between the functions,
 * and each card is handed over without a parent.
 */
#include "screens/notifications/notification_cards.h"

#include "layouts/box_layouts.h"
#include "screens/notifications/notification_detail_rules.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>

namespace NotificationCards {

namespace {

namespace TransferRules = NotificationDetailRules;

// The creation time of the notification serves as the date of the operation. Day and month are
// padded and hours run to 23, so 5 March 2024 at 14:07 reads "05/03/2024 14:07".
QString transferDate(const NotificationCardContext& c)
{
    return c.detail.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Common builder for both sides of a transfer. The callers supply the key, title, icon and accent;
// `old` adds the count of remaining buildings, which concerns just the customer who gave buildings
// away.
QWidget* transferCustomerCard(const NotificationCardContext& c, const char* key, const QString& title,
                              const QString& icon, const QColor& accent, bool old)
{
    if (!c.isMap(key))
        return nullptr;
    const QJsonObject m = c.map(key);
    auto* card = new NotificationCard(title, icon, accent);
    card->addInfoRow(QStringLiteral("Ad"), notificationText(m, "name"));
    if (notificationHasText(m, "customer_code"))
        card->addInfoRow(QStringLiteral("Müşteri Kodu"), notificationText(m, "customer_code"));
    // Phone and email are judged by their resulting text, so an empty string leaves no row.
    if (!notificationText(m, "phone").isEmpty())
        card->addInfoRow(QStringLiteral("Telefon"), notificationText(m, "phone"));
    if (!notificationText(m, "email").isEmpty())
        card->addInfoRow(QStringLiteral("E-posta"), notificationText(m, "email"));
    if (old && notificationHasText(m, "remaining_buildings_count")) {
        const QJsonValue count = m.value(QStringLiteral("remaining_buildings_count"));
        const bool none = count.isDouble() && count.toDouble() == 0;
        card->addInfoRow(QStringLiteral("Kalan Yapı Sayısı"), TransferRules::plainText(count), true,
                         none ? AppColors::warning : AppColors::success);
    }
    // Without an id there is no record to open, so the card stays a plain display.
    if (notificationHasText(m, "id"))
        card->makeTappable(c, NotificationTarget::customer, notificationText(m, "id"));
    return card;
}

QLabel* transferSmallGrey(const QString& text)
{
    QLabel* label = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(text);
    return label;
}

// One figure of the summary band: a large number over its label.
QWidget* transferFigure(const QJsonObject& summary, const char* key, const QString& label)
{
    auto* box = new QWidget;
    auto* column = Box::column(box, {0, 0, 0, 0}, 2);
    const QJsonValue v = summary.value(QLatin1String(key));
    // A missing or null figure is shown as "0", so the band keeps its three columns even when the
    // summary is incomplete.
    QLabel* number = AppTypography::headlineSmall().withColor(AppColors::primary).withWeight(QFont::Bold)
                         .label(v.isUndefined() || v.isNull() ? QStringLiteral("0") : TransferRules::plainText(v));
    // The key makes the name distinct within the band, for example
    // "transferFigure_total_buildings", so one number can be looked up among its siblings.
    number->setObjectName(QStringLiteral("transferFigure_") + QString::fromLatin1(key));
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    QLabel* caption = transferSmallGrey(label);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return box;
}

// Lays out one transferred building as a numbered badge, a column of texts and, when known, an
// elevator count at the right. `position` counts from 0 and feeds both the badge and the fallback
// name.
QWidget* transferBuildingEntry(const QJsonObject& m, int position)
{
    auto* entry = new QFrame;
    entry->setObjectName(QStringLiteral("transferredBuildingEntry"));
    // Selecting by object name keeps this background from being applied to the labels inside the
    // frame.
    entry->setStyleSheet(QStringLiteral("#transferredBuildingEntry { background: %1; border-radius: 8px; }")
                             .arg(AppColors::css(AppColors::background)));
    auto* row = Box::row(entry, {10, 8, 10, 8}, 10);
    auto* badge = AppTypography::labelMedium().withColor(AppColors::white).withWeight(QFont::Bold)
                      .label(QString::number(position + 1));
    badge->setAlignment(Qt::AlignCenter);
    // The fixed square and the radius below belong together: 14 is half of 28, which makes the
    // badge a circle. Changing one without the other loses that shape.
    badge->setFixedSize(28, 28);
    // setStyleSheet replaces the whole sheet, so the existing text is put in front; otherwise any
    // style the label already carries there would be lost.
    badge->setStyleSheet(badge->styleSheet() +
                         QStringLiteral("background: %1; border-radius: 14px;").arg(AppColors::css(AppColors::primary)));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The third entry without a name becomes "Bina 3", the same number as on its badge.
    const QString name = notificationHasText(m, "name") ? notificationText(m, "name")
                                                        : QStringLiteral("Bina ") + QString::number(position + 1);
    QLabel* title = AppTypography::bodyMedium().withColor(AppColors::textPrimary).withWeight(QFont::DemiBold).label(name);
    title->setObjectName(QStringLiteral("transferredBuildingName"));
    texts->addWidget(title);
    const QString address = notificationText(m, "address");
    if (!address.isEmpty()) {
        // An address can be long, so it is cut to a single line. The label is created directly
        // here, which is why the typography is applied to it afterwards instead of producing the
        // label.
        auto* line = new ElidedLabel(address, 1);
        AppTypography::bodySmall().withColor(AppColors::textSecondary).applyTo(line);
        texts->addWidget(line);
    }
    // District and province are shown together or not at all, which avoids a lone comma.
    if (notificationHasText(m, "district") && notificationHasText(m, "province"))
        texts->addWidget(transferSmallGrey(notificationText(m, "district") + QStringLiteral(", ") +
                                           notificationText(m, "province")));
    // The stretch lets the texts take the free width and pushes the elevator count to the right
    // edge.
    row->addLayout(texts, 1);
    // An unknown count leaves out the whole pill, not just its number.
    if (notificationHasText(m, "elevator_count")) {
        auto* count = new QFrame;
        count->setObjectName(QStringLiteral("transferElevatorBadge"));
        count->setStyleSheet(QStringLiteral("#transferElevatorBadge { background: %1; border-radius: 10px; }")
                                 .arg(AppColors::css(AppColors::primary)));
        auto* inner = Box::row(count, {8, 2, 8, 2}, 4);
        inner->addWidget(new IconView(QStringLiteral("elevator"), AppColors::white, 14));
        inner->addWidget(AppTypography::labelSmall().withColor(AppColors::white).withWeight(QFont::Bold)
                             .label(notificationText(m, "elevator_count")));
        row->addWidget(count, 0, Qt::AlignVCenter);
    }
    return entry;
}

} // namespace

QWidget* transferInfoCard(const NotificationCardContext& c)
{
    const QJsonObject rd = c.related();
    auto* card = new NotificationCard(QStringLiteral("İşlem Bilgileri"), QStringLiteral("notifications"), AppColors::primary);
    card->addInfoRow(QStringLiteral("İşlem Tarihi"), transferDate(c));
    // Only the exact text "bulk" means a bulk transfer. Any other value, a missing one included,
    // is shown as the transfer of a single building.
    card->addInfoRow(QStringLiteral("İşlem Tipi"), rd.value(QStringLiteral("transfer_type")) == QJsonValue(QStringLiteral("bulk"))
                                                       ? QStringLiteral("Toplu Aktarım")
                                                       : QStringLiteral("Tekil Yapı Transferi"));
    const QJsonValue deactivated = rd.value(QStringLiteral("old_customer_deactivated"));
    // Three outcomes: no value gives no row, true says the old customer was deactivated, and any
    // other value says the customer stayed active. Testing for absence first keeps an unknown
    // state from being reported as "Aktif Kaldı".
    if (!deactivated.isUndefined() && !deactivated.isNull()) {
        const bool yes = deactivated == QJsonValue(true);
        card->addInfoRow(QStringLiteral("Eski Müşteri Durumu"),
                         yes ? QStringLiteral("Otomatik Deaktif Edildi") : QStringLiteral("Aktif Kaldı"), true,
                         yes ? AppColors::warning : AppColors::success);
    }
    const QString reason = notificationText(rd, "transfer_reason");
    if (!reason.isEmpty())
        card->addInfoRow(QStringLiteral("Sebep"), reason);
    // No isMap test is made here; whether the row appears rests on the name test alone.
    const QJsonObject manager = c.map("manager_info");
    if (notificationHasText(manager, "name"))
        card->addInfoRow(QStringLiteral("İşlemi Yapan"), notificationText(manager, "name"));
    return card;
}

QWidget* oldCustomerCard(const NotificationCardContext& c)
{
    return transferCustomerCard(c, "old_customer", QStringLiteral("Eski Müşteri"), QStringLiteral("person_off"),
                                AppColors::warning, true);
}

QWidget* newCustomerCard(const NotificationCardContext& c)
{
    return transferCustomerCard(c, "new_customer", QStringLiteral("Yeni Müşteri"), QStringLiteral("person_add"),
                                AppColors::success, false);
}

// Shows the "building" map like buildingInfoCard, but as part of a transfer: the name row is added
// without a test, the elevator count is set in the primary colour, and a tap opens nothing.
QWidget* transferredBuildingCard(const NotificationCardContext& c)
{
    if (!c.isMap("building"))
        return nullptr;
    const QJsonObject m = c.map("building");
    auto* card = new NotificationCard(QStringLiteral("Yapı Bilgileri"), QStringLiteral("business"), AppColors::primary);
    card->addInfoRow(QStringLiteral("Yapı Adı"), notificationText(m, "name"));
    if (!notificationText(m, "address").isEmpty())
        card->addInfoRow(QStringLiteral("Adres"), notificationText(m, "address"));
    if (notificationHasText(m, "district") && notificationHasText(m, "province"))
        card->addInfoRow(QStringLiteral("Konum"),
                         notificationText(m, "district") + QStringLiteral(", ") + notificationText(m, "province"));
    if (notificationHasText(m, "elevator_count"))
        card->addInfoRow(QStringLiteral("Asansör Sayısı"), notificationText(m, "elevator_count"), true, AppColors::primary);
    return card;
}

QWidget* transferredBuildingsCard(const NotificationCardContext& c)
{
    // A missing key or a value that is not an array ends up as an empty list, so the one test
    // below covers these cases too.
    const QJsonArray list = c.related().value(QStringLiteral("transferred_buildings")).toArray();
    if (list.isEmpty())
        return nullptr;
    // The number in the title is the length of the list, while the band shows "total_buildings"
    // from the summary. They are separate data and nothing here makes them agree.
    auto* card = new NotificationCard(QStringLiteral("Aktarılan Yapılar (%1)").arg(list.size()), QStringLiteral("apartment"),
                                      AppColors::primary);
    // The summary is optional: without it the card goes straight from its title to the entries.
    if (c.isMap("transfer_summary")) {
        const QJsonObject summary = c.map("transfer_summary");
        auto* band = new QFrame;
        band->setObjectName(QStringLiteral("transferSummaryBand"));
        band->setStyleSheet(QStringLiteral("#transferSummaryBand { background: %1; border-radius: 8px; }")
                                .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 5))));
        auto* row = Box::row(band, {8, 10, 8, 10});
        // Equal stretch divides the band into thirds, whatever the length of the numbers.
        row->addWidget(transferFigure(summary, "total_buildings", QStringLiteral("Yapı")), 1);
        row->addWidget(transferFigure(summary, "total_elevators", QStringLiteral("Asansör")), 1);
        row->addWidget(transferFigure(summary, "total_contracts", QStringLiteral("Sözleşme")), 1);
        card->rows()->addWidget(band);
    }
    // The index keeps the badges in the order of the array. An entry that is not an object is
    // passed on as an empty one and still takes its number.
    for (int i = 0; i < list.size(); ++i)
        card->rows()->addWidget(transferBuildingEntry(list[i].toObject(), i));
    return card;
}

QWidget* coordinateNotificationInfoCard(const NotificationCardContext& c)
{
    const QJsonObject rd = c.related();
    auto* card = new NotificationCard(QStringLiteral("Bildirim Bilgileri"), QStringLiteral("notifications"), AppColors::primary);
    card->addInfoRow(QStringLiteral("İşlem Tarihi"), transferDate(c));
    // Captures `rd` by reference, which is fine as long as the lambda is used only inside this
    // function.
    const auto v = [&rd](const char* key) { return rd.value(QLatin1String(key)); };
    const bool previous = TransferRules::hasValue(rd, QStringLiteral("previous_status"));
    const bool next = TransferRules::hasValue(rd, QStringLiteral("new_status"));
    // A new status alone also brings up the previous one, so the change reads as a pair;
    // formatStatus then has to word a previous status that is undefined.
    if (previous || next)
        card->addInfoRow(QStringLiteral("Önceki Durum"), TransferRules::formatStatus(v("previous_status"), v("previous_is_active")));
    // The new row also appears for "new_is_active" alone. With just that key there is a "Yeni
    // Durum" row and no "Önceki Durum" row; with "new_status" there are both.
    if (next || TransferRules::hasValue(rd, QStringLiteral("new_is_active")))
        card->addInfoRow(QStringLiteral("Yeni Durum"), TransferRules::formatStatus(v("new_status"), v("new_is_active")));
    const QString oldText = TransferRules::coordinateText(v("old_coordinates"));
    // "Yok" is the text by which coordinateText is recognised as having no coordinates to show.
    // The literal here must match its wording exactly, or rows saying "Yok" would appear.
    if (oldText != u"Yok")
        card->addInfoRow(QStringLiteral("Eski Koordinatlar"), oldText);
    const QString newText = TransferRules::coordinateText(v("new_coordinates"));
    if (newText != u"Yok")
        card->addInfoRow(QStringLiteral("Yeni Koordinatlar"), newText);
    if (!notificationText(rd, "reason").isEmpty())
        card->addInfoRow(QStringLiteral("Değişiklik Sebebi"), notificationText(rd, "reason"));
    if (!notificationText(rd, "notes").isEmpty())
        card->addInfoRow(QStringLiteral("Açıklama"), notificationText(rd, "notes"));
    // The user is optional in the detail, so it is dereferenced only after this test.
    if (c.detail.userInfo)
        card->addInfoRow(QStringLiteral("İşlemi Yapan Kullanıcı"), TransferRules::userLineValue(*c.detail.userInfo));
    return card;
}

// Puts the old and new coordinates side by side. Both rows are added without a test, so unlike in
// coordinateNotificationInfoCard a "Yok" is shown here and tells the reader that a side had no
// coordinates.
QWidget* coordinateInfoCard(const NotificationCardContext& c)
{
    const QJsonObject rd = c.related();
    auto* card = new NotificationCard(QStringLiteral("Koordinat Bilgileri"), QStringLiteral("my_location"), AppColors::primary);
    card->addInfoRow(QStringLiteral("Eski Koordinatlar"), TransferRules::coordinateText(rd.value(QStringLiteral("old_coordinates"))));
    card->addInfoRow(QStringLiteral("Yeni Koordinatlar"), TransferRules::coordinateText(rd.value(QStringLiteral("new_coordinates"))));
    return card;
}

// Collects the facts of a price change from the top level of the related data; there is no nested
// elevator map to read. Each price row is tested separately, so a notification with only a new
// price still gives a useful card.
QWidget* elevatorPriceUpdateCard(const NotificationCardContext& c)
{
    const QJsonObject rd = c.related();
    auto* card = new NotificationCard(QStringLiteral("Fiyat Güncelleme Bilgileri"), QStringLiteral("attach_money"),
                                      AppColors::primary);
    card->addInfoRow(QStringLiteral("İşlem Tarihi"), transferDate(c));
    if (!notificationText(rd, "serial_number").isEmpty())
        card->addInfoRow(QStringLiteral("Asansör Seri No"), notificationText(rd, "serial_number"));
    // hasValue takes a QString key, so the conversion is kept here and the tests below can use
    // plain literals.
    const auto has = [&rd](const char* key) { return TransferRules::hasValue(rd, QString::fromLatin1(key)); };
    const auto v = [&rd](const char* key) { return rd.value(QLatin1String(key)); };
    if (has("old_price"))
        card->addInfoRow(QStringLiteral("Eski Fiyat"), TransferRules::formatFee(v("old_price")) + QStringLiteral(" TL"));
    if (has("new_price"))
        card->addInfoRow(QStringLiteral("Yeni Fiyat"), TransferRules::formatFee(v("new_price")) + QStringLiteral(" TL"), true,
                         AppColors::primary);
    if (has("price_difference")) {
        // Text and colour come from one call, so they describe the same difference and cannot
        // drift apart.
        const TransferRules::PriceDifference d = TransferRules::priceDifference(v("price_difference"));
        card->addInfoRow(QStringLiteral("Fiyat Farkı"), d.text, true, d.color);
    }
    if (has("change_type"))
        card->addInfoRow(QStringLiteral("Değişiklik Tipi"), TransferRules::formatRelatedDataValue(v("change_type")));
    if (!notificationText(rd, "reason").isEmpty())
        card->addInfoRow(QStringLiteral("Sebep"), notificationText(rd, "reason"));
    // This is the time recorded with the change itself, separate from the creation time of the
    // notification in the first row; the two may differ.
    if (has("changed_at"))
        card->addInfoRow(QStringLiteral("Değişiklik Tarihi"), TransferRules::formatDateTime(v("changed_at")));
    if (c.detail.userInfo)
        card->addInfoRow(QStringLiteral("İşlemi Yapan"), TransferRules::userLineValue(*c.detail.userInfo));
    return card;
}

} // namespace NotificationCards
