/*
 * Builds the cards and tiles that show the records attached to a notification, such as its
 * customer, elevator or contract. The card functions read a key of the related data and return
 * null when the map or a non-empty list is not there, so a caller must test the result before
 * placing it. Optional fields become rows only when notificationHasText accepts them, and a
 * finished card or tile is tied to its record through makeTappable. The list cards share one path:
 * entityTilesCard turns array entries into tiles with the function it is given, then
 * entityListCard lays them out in a grid. Nothing is kept between calls, and the widgets are
 * created without a parent, so whoever receives them has to place them.
 */
#include "screens/notifications/notification_cards.h"

#include "layouts/box_layouts.h"
#include "screens/notifications/notification_detail_rules.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>

namespace NotificationCards {

namespace {

namespace EntityRules = NotificationDetailRules;

// The same key serves as test and source, so a field that is not given leaves no row at all rather
// than a label with nothing beside it.
void entityLine(NotificationCard* card, const QJsonObject& map, const char* key, const QString& label)
{
    if (notificationHasText(map, key))
        card->addInfoRow(label, notificationText(map, key));
}

// "district, province" when both are given.
void entityPlaceLine(NotificationCard* card, const QJsonObject& map)
{
    // Both parts are required, because one alone would leave a dangling comma. A map with only a
    // district gets no place row here.
    if (notificationHasText(map, "province") && notificationHasText(map, "district"))
        card->addInfoRow(QStringLiteral("Konum"),
                         notificationText(map, "district") + QStringLiteral(", ") + notificationText(map, "province"));
}

QJsonArray entityList(const NotificationCardContext& c, const char* key)
{
    // toArray() gives an empty array for a missing key and for a value of another type, so callers
    // need only test isEmpty().
    return c.related().value(QLatin1String(key)).toArray();
}

// A listed record's title: its first text of the two, else its kind and place ("Asansör 2").
QString tileTitle(const QJsonObject& m, const char* first, const char* second, const QString& kind, int position)
{
    // The test is on the resulting text, so a first field that is present but empty also gives way
    // to the second.
    QString title = notificationText(m, first);
    if (title.isEmpty())
        title = notificationText(m, second);
    // The position counts from 0 and is shown from 1. No space is inserted, so `kind` must end
    // with its own: "Asansör " at position 1 gives "Asansör 2".
    return title.isEmpty() ? kind + QString::number(position + 1) : title;
}

// Two entries a row, each half the card's inner width.
QWidget* entityListCard(const QString& title, const QString& icon, const QList<NotificationListTile*>& tiles)
{
    auto* card = new NotificationCard(title, icon, AppColors::primary);
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(12);
    // Fills row by row: tile 0 goes to row 0, column 0, tile 1 to row 0, column 1, and tile 2
    // starts row 1. Top alignment keeps a short tile at its own height beside a taller neighbour
    // instead of stretching it.
    for (int i = 0; i < tiles.size(); ++i)
        layout->addWidget(tiles[i], i / 2, i % 2, Qt::AlignTop);
    // Both columns need the stretch. With a single tile, column 1 holds no widget but still claims
    // its half, so the tile does not spread over the whole card.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    card->rows()->addWidget(grid);
    return card;
}

} // namespace

QWidget* customerCard(const NotificationCardContext& c)
{
    if (!c.isMap("customer"))
        return nullptr;
    const QJsonObject m = c.map("customer");
    auto* card = new NotificationCard(QStringLiteral("Müşteri Bilgileri"), QStringLiteral("person"), AppColors::primary);
    // Decides both rows below. With a name and a company there are two rows; with a company alone,
    // its name moves up under "Ad".
    const bool named = notificationHasText(m, "name");
    card->addInfoRow(QStringLiteral("Ad"), named ? notificationText(m, "name") : notificationText(m, "company_name"));
    // The test on `named` keeps a company that already stands in for the missing name from being
    // listed a second time.
    if (named && notificationHasText(m, "company_name"))
        card->addInfoRow(QStringLiteral("Şirket"), notificationText(m, "company_name"));
    entityLine(card, m, "customer_code", QStringLiteral("Müşteri Kodu"));
    entityLine(card, m, "email", QStringLiteral("E-posta"));
    entityLine(card, m, "phone", QStringLiteral("Telefon"));
    card->makeTappable(c, NotificationTarget::customer, notificationText(m, "id"));
    return card;
}

// Shows the single "building" map as a card of its own. elevatorCard reads the same map for its
// opening rows, so a change to that map's keys affects both.
QWidget* buildingInfoCard(const NotificationCardContext& c)
{
    if (!c.isMap("building"))
        return nullptr;
    const QJsonObject m = c.map("building");
    auto* card = new NotificationCard(QStringLiteral("Yapı Bilgileri"), QStringLiteral("business"), AppColors::primary);
    entityLine(card, m, "name", QStringLiteral("Yapı Adı"));
    entityLine(card, m, "address", QStringLiteral("Adres"));
    entityPlaceLine(card, m);
    entityLine(card, m, "elevator_count", QStringLiteral("Asansör Sayısı"));
    card->makeTappable(c, NotificationTarget::building, notificationText(m, "id"));
    return card;
}

QWidget* elevatorCard(const NotificationCardContext& c)
{
    if (!c.isMap("elevator"))
        return nullptr;
    const QJsonObject m = c.map("elevator");
    auto* card = new NotificationCard(QStringLiteral("Asansör Bilgileri"), QStringLiteral("elevator"), AppColors::primary);
    // The place of the elevator comes from the separate "building" map, not from the elevator
    // record. Without that map the card simply starts at the elevator code.
    if (c.isMap("building")) {
        const QJsonObject b = c.map("building");
        entityLine(card, b, "name", QStringLiteral("Bina Adı"));
        entityLine(card, b, "address", QStringLiteral("Adres"));
        entityPlaceLine(card, b);
    }
    // This row does not depend on a test: an elevator without a code is identified by its id
    // instead, so the card has at least one row.
    card->addInfoRow(QStringLiteral("Asansör Kodu"), notificationHasText(m, "elevator_code") ? notificationText(m, "elevator_code")
                                                                                            : notificationText(m, "id"));
    entityLine(card, m, "serial_number", QStringLiteral("Seri No"));
    entityLine(card, m, "model", QStringLiteral("Model"));
    entityLine(card, m, "manufacturer", QStringLiteral("Üretici"));
    // The formatter takes the raw JSON value rather than its text, which is why entityLine cannot
    // be used for this field.
    if (notificationHasText(m, "elevator_type"))
        card->addInfoRow(QStringLiteral("Tip"), EntityRules::formatRelatedDataValue(m.value(QStringLiteral("elevator_type"))));
    // A tap opens the elevator even when the upper rows describe the building.
    card->makeTappable(c, NotificationTarget::elevator, notificationText(m, "id"));
    return card;
}

QWidget* technicianCard(const NotificationCardContext& c)
{
    if (!c.isMap("technician"))
        return nullptr;
    const QJsonObject m = c.map("technician");
    auto* card = new NotificationCard(QStringLiteral("Teknisyen Bilgileri"), QStringLiteral("engineering"), AppColors::primary);
    // The name row is added without a test, so it appears even when the record has no name; the
    // contact rows below are optional.
    card->addInfoRow(QStringLiteral("Ad"), notificationText(m, "name"));
    entityLine(card, m, "email", QStringLiteral("E-posta"));
    entityLine(card, m, "phone", QStringLiteral("Telefon"));
    card->makeTappable(c, NotificationTarget::technician, notificationText(m, "id"));
    return card;
}

QWidget* contractCard(const NotificationCardContext& c)
{
    if (!c.isMap("contract"))
        return nullptr;
    const QJsonObject m = c.map("contract");
    auto* card = new NotificationCard(QStringLiteral("Sözleşme Bilgileri"), QStringLiteral("description"), AppColors::primary);
    entityLine(card, m, "document_number", QStringLiteral("Doküman No"));
    // Testing before formatting keeps a missing date from reaching formatDate, and leaves out the
    // row and its label together.
    if (notificationHasText(m, "contract_start_date"))
        card->addInfoRow(QStringLiteral("Başlangıç Tarihi"), EntityRules::formatDate(m.value(QStringLiteral("contract_start_date"))));
    if (notificationHasText(m, "contract_end_date"))
        card->addInfoRow(QStringLiteral("Bitiş Tarihi"), EntityRules::formatDate(m.value(QStringLiteral("contract_end_date"))));
    if (notificationHasText(m, "status"))
        card->addInfoRow(QStringLiteral("Durum"), EntityRules::formatRelatedDataValue(m.value(QStringLiteral("status"))));
    if (notificationHasText(m, "monthly_maintenance_fee"))
        card->addInfoRow(QStringLiteral("Aylık Bakım Ücreti"),
                         EntityRules::formatFee(m.value(QStringLiteral("monthly_maintenance_fee"))) + QStringLiteral(" TL"));
    // The notice depends on the whole related data, not on the contract map `m`, so two
    // notifications with the same contract can differ here.
    if (EntityRules::isNonContractChange(c.detail.relatedData)) {
        auto* notice = new QFrame;
        notice->setObjectName(QStringLiteral("contractChangeNotice"));
        // The selector ties the style to this frame by its object name. Bare declarations would
        // also apply to the child widgets, and the text label would get a border of its own. The
        // name here and in setObjectName must stay the same.
        notice->setStyleSheet(QStringLiteral("#contractChangeNotice { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                  .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 5)),
                                       AppColors::css(AppColors::withOpacity(AppColors::primary, 30))));
        auto* row = Box::row(notice, {10, 8, 10, 8});
        row->addWidget(new IconView(QStringLiteral("info"), AppColors::primary, 18));
        QLabel* text = AppTypography::bodySmall().withColor(AppColors::primary).withWeight(QFont::Medium)
                           .label(QStringLiteral("Sözleşme Değişiklik: Bilgi eklendi"));
        text->setWordWrap(true);
        // The stretch gives the text all the width the icon leaves, which the word wrap needs to
        // break lines sensibly.
        row->addWidget(text, 1);
        card->rows()->addWidget(notice);
    }
    card->makeTappable(c, NotificationTarget::contract, notificationText(m, "id"));
    return card;
}

// Makes the tile of one contract. Its parameters must match the function pointer that
// entityTilesCard takes, and `position` matters only for the fallback title. Unlike elevatorTile
// it stands outside the unnamed namespace, so it has external linkage.
NotificationListTile* contractTile(const NotificationCardContext& c, const QJsonObject& m, int position)
{
    // The title tries "title", then "document_number", then the numbered kind. A contract without
    // a title therefore shows its document number both as heading and in the line below.
    auto* tile = new NotificationListTile(tileTitle(m, "title", "document_number", QStringLiteral("Sözleşme "), position));
    if (notificationHasText(m, "document_number"))
        tile->addLine(QStringLiteral("Doküman No:"), notificationText(m, "document_number"));
    if (notificationHasText(m, "status"))
        tile->addLine(QStringLiteral("Durum:"), EntityRules::formatRelatedDataValue(m.value(QStringLiteral("status"))));
    if (notificationHasText(m, "monthly_maintenance_fee"))
        tile->addLine(QStringLiteral("Aylık Ücret:"),
                      EntityRules::formatFee(m.value(QStringLiteral("monthly_maintenance_fee"))) + QStringLiteral(" TL"));
    tile->makeTappable(c, NotificationTarget::contract, notificationText(m, "id"));
    return tile;
}

NotificationListTile* buildingTile(const NotificationCardContext& c, const QJsonObject& m, int position)
{
    const QString name = notificationText(m, "name");
    // The numbered name needs both an empty text and a field that notificationHasText rejects: the
    // second building without a name becomes "Yapı 2". This differs from tileTitle, which looks at
    // the text alone.
    auto* tile = new NotificationListTile(name.isEmpty() && !notificationHasText(m, "name")
                                              ? QStringLiteral("Yapı ") + QString::number(position + 1)
                                              : name);
    if (notificationHasText(m, "address"))
        tile->addLine(QStringLiteral("Adres:"), notificationText(m, "address"), 2);
    if (notificationHasText(m, "district"))
        tile->addLine(QStringLiteral("İlçe:"), notificationText(m, "district"), 2);
    if (notificationHasText(m, "is_active")) {
        // Only the JSON boolean true counts as active; a number 1 or the text "true" would give
        // the "Pasif" mark. A field rejected by the test above gets neither mark.
        if (m.value(QStringLiteral("is_active")) == QJsonValue(true))
            tile->addMark(QStringLiteral("check_circle"), QStringLiteral("Aktif"), AppColors::success);
        else
            tile->addMark(QStringLiteral("cancel"), QStringLiteral("Pasif"), AppColors::error);
    }
    tile->makeTappable(c, NotificationTarget::building, notificationText(m, "id"));
    return tile;
}

namespace {

NotificationListTile* elevatorTile(const NotificationCardContext& c, const QJsonObject& m, int position)
{
    auto* tile = new NotificationListTile(tileTitle(m, "custom_label", "serial_number", QStringLiteral("Asansör "), position));
    if (notificationHasText(m, "elevator_code"))
        tile->addLine(QStringLiteral("Kod:"), notificationText(m, "elevator_code"), 2);
    if (notificationHasText(m, "serial_number"))
        tile->addLine(QStringLiteral("Seri:"), notificationText(m, "serial_number"), 2);
    if (notificationHasText(m, "block_name"))
        tile->addLine(QStringLiteral("Blok:"), notificationText(m, "block_name"), 2);
    // The flag is accepted under either spelling of its key, and only as the JSON boolean true. A
    // missing key yields an undefined value, which does not equal true, so there is no mark for an
    // elevator without warranty.
    if (m.value(QStringLiteral("has_warranty")) == QJsonValue(true) || m.value(QStringLiteral("hasWarranty")) == QJsonValue(true))
        tile->addMark(QStringLiteral("verified"), QStringLiteral("Garantili"), AppColors::success);
    tile->makeTappable(c, NotificationTarget::elevator, notificationText(m, "id"));
    return tile;
}

// The records listed under `key`, a tile each, under a title with their count; no card without them.
QWidget* entityTilesCard(const NotificationCardContext& c, const char* key, const QString& title, const QString& icon,
                         NotificationListTile* (*tileOf)(const NotificationCardContext&, const QJsonObject&, int))
{
    const QJsonArray list = entityList(c, key);
    if (list.isEmpty())
        return nullptr;
    QList<NotificationListTile*> tiles;
    // An entry that is not an object becomes an empty one through toObject() and still gets a
    // tile, so the number of tiles agrees with the count in the title.
    for (int i = 0; i < list.size(); ++i)
        tiles.append(tileOf(c, list[i].toObject(), i));
    // `title` must contain %1, which takes the number of entries: "Yapılar (%1)" with three
    // buildings reads "Yapılar (3)".
    return entityListCard(title.arg(list.size()), icon, tiles);
}

} // namespace

// The key and the tile function have to belong together, since entityTilesCard passes each entry
// on without checking what kind of record it is.
QWidget* buildingsCard(const NotificationCardContext& c)
{
    return entityTilesCard(c, "buildings", QStringLiteral("Yapılar (%1)"), QStringLiteral("business"), buildingTile);
}

QWidget* contractsCard(const NotificationCardContext& c)
{
    return entityTilesCard(c, "contracts", QStringLiteral("Sözleşmeler (%1)"), QStringLiteral("description"), contractTile);
}

QWidget* elevatorsCard(const NotificationCardContext& c)
{
    return entityTilesCard(c, "elevators", QStringLiteral("Asansörler (%1)"), QStringLiteral("elevator"), elevatorTile);
}

} // namespace NotificationCards
