// The cards of the notification detail built from related data as the
// backend sends it: their lines in order, colours, the text blocks, the list
// entries, the chevrons and taps of managers, and the placing of the cards
// in columns by the notification's kind.
#include "home/home_world.h" // readable texts in failures
#include "screens/notifications/notification_cards.h"
#include "screens/notifications/notification_detail_layout.h"
#include "theme/app_colors.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

// Runs the row through NotificationDetail::fromJson, so the cards are tested on what the parser
// makes of backend data. A null related or userInfo leaves its key out of the row, which is a
// different input from an empty object. created_at is 09:30 UTC and the cards are expected to show
// 12:30, three hours ahead.
NotificationDetail cardsDetail(const QString& type, const char* related, const char* userInfo = nullptr,
                               const QString& title = QStringLiteral("Başlık"))
{
    QJsonObject row{{"id", "n1"}, {"title", title}, {"message", "Mesaj"}, {"notification_type", type},
                    {"created_at", "2025-03-05T09:30:00Z"}};
    // QJsonDocument::fromJson reports no failure here: a literal with a JSON syntax error becomes
    // an empty object, so a typo in a case shows up as missing rows rather than as a parse error.
    if (related)
        row.insert("related_data", QJsonDocument::fromJson(related).object());
    if (userInfo)
        row.insert("user_info", QJsonDocument::fromJson(userInfo).object());
    return NotificationDetail::fromJson(row);
}

// Opens recorded by the cards' taps.
struct CardsOpens {
    // One "kind:id" entry per opening, in the order of the taps; a record without an id leaves
    // nothing after the colon, as in "customer:".
    QStringList opened;
    // The returned context captures this object by pointer, so a CardsOpens must outlive the cards
    // built from its context. The tests declare it before the card's unique_ptr, and locals are
    // destroyed in reverse order.
    NotificationCardContext context(const NotificationDetail& d, bool manager = true)
    {
        return {d, manager, [this](NotificationTarget t, QString id) {
                    // Indexed by the numeric value of NotificationTarget, so the names must keep
                    // the enum's order and cover its values. A new enumerator without a name here
                    // would read past the end of the array.
                    static const char* names[] = {"elevator", "customer", "building", "contract", "technician"};
                    opened.append(QString::fromLatin1(names[int(t)]) + ":" + id);
                }};
    }
};

// "label=value" of every info row, in order.
QStringList cardsRows(QWidget* card)
{
    // findChildren walks the children in the order they were added to their parents, so the list
    // follows the order in which the card was built, not measured positions. That is why the tests
    // can compare rows without showing the card.
    QStringList out;
    // Builders return null when there is no record to show. The marker turns that into an ordinary
    // mismatch with a readable text instead of a crash in findChildren.
    if (!card)
        return {"<no card>"};
    for (InfoRow* row : card->findChildren<InfoRow*>())
        out.append(row->label() + "=" + row->value());
    return out;
}

// Reads the colour from the value label's palette, so nothing has to be painted. The first row
// with the label wins; when there is none the result is an invalid QColor, which equals no valid
// colour, so a missing row fails the comparison too.
QColor cardsValueColor(QWidget* card, const QString& label)
{
    for (InfoRow* row : card->findChildren<InfoRow*>())
        if (row->label() == label)
            return row->valueLabel()->palette().color(QPalette::WindowText);
    return {};
}

// Gives "heading|text" for each block, taking the block's first two labels in child order. A block
// therefore needs at least two labels, and the card must not be null, since unlike cardsRows there
// is no marker for that case. A card without blocks gives an empty list.
QStringList cardsBlocks(QWidget* card)
{
    QStringList out;
    for (QWidget* block : card->findChildren<QWidget*>("notificationTextBlock")) {
        const QList<QLabel*> labels = block->findChildren<QLabel*>();
        out.append(labels.at(0)->text() + "|" + labels.at(1)->text());
    }
    return out;
}

// The author used where a name should appear in the last row. Cases that test the fallbacks write
// their own user_info instead, or pass null.
const char* kUser = R"({"id": "u1", "name": "Ayşe Yönetici", "email": "ayse@firma.test"})";

// Compares the complete list of rows for each work card, so an extra, missing or moved row fails
// just as a wrong value does. When a card gains a row, every case of that builder whose data
// triggers it has to be extended at the right position.
TEST(NotificationWorkCards, LinesInOrder)
{
    // The builder is a plain function pointer, so one loop can run cards of different kinds. The
    // type goes into the parsed detail, while the builder is chosen by the case and not by the
    // type.
    struct Case {
        QWidget* (*build)(const NotificationCardContext&);
        QString type;
        const char* related;
        const char* user;
        // The author row shows the fallbacks for user_info: a name is used as it is, an empty name
        // with an empty email gives "Sistem", an email without a name gives "Bilinmeyen
        // Kullanıcı", and without user_info the row is left out.
        QStringList rows;
        // Long texts are expected as blocks and not as rows. An empty text, such as the
        // "description": "" of the second reported case, must produce neither.
        QStringList blocks;
    };
    // Edge values in the data: severity "HIGH" is still translated, so case does not matter.
    // is_periodic counts only as a JSON boolean, so the string "true" gives "Ek Bakım". Without
    // scheduled_date the planned date falls back to date, and 2025-06-01 fills both rows. Times
    // are shifted to UTC+3, 08:00Z becoming 11:00, while 09:30+03:00 stays 09:30. An empty photos
    // list gives no count row, and a missing maintenance object drops the type row as well.
    const Case cases[] = {
        {&NotificationCards::issueAssignedCard, "newIssueAssigned",
         R"({"issue": {"status": "inProgress", "severity": "HIGH", "fault_category": "Kapı", "description": "Kapı kapanmıyor"}})",
         kUser,
         {"İşlem Tarihi=05/03/2025 12:30", "Arıza Durumu=Devam Ediyor", "Önem Seviyesi=Yüksek", "Arıza Kategorisi=Kapı",
          "Atamayı Yapan=Ayşe Yönetici"},
         {"Açıklama|Kapı kapanmıyor"}},
        {&NotificationCards::issueAssignedCard, "newIssueAssigned", R"({"elevator": {}})", nullptr,
         {"İşlem Tarihi=05/03/2025 12:30"}, {}},
        {&NotificationCards::issueReportedCard, "issueReported",
         R"({"report_source": "technician", "report_source_description": "Teknisyen bildirdi", "issue": {"description": ""}})",
         R"({"name": "", "email": ""})",
         {"İşlem Tarihi=05/03/2025 12:30", "Bildirim Kaynağı=Teknisyen bildirdi", "Bildirimi Yapan=Sistem"}, {}},
        {&NotificationCards::issueReportedCard, "issueReported", R"({"report_source": "manager", "report_source_description": ""})",
         nullptr, {"İşlem Tarihi=05/03/2025 12:30"}, {}},
        {&NotificationCards::issueResolvedCard, "issueResolved",
         R"({"issue": {"resolved_at": "2025-03-05T09:30:00+03:00", "status": "resolved", "resolution_notes": "Kart değişti"}})",
         R"({"email": "x@y"})",
         {"İşlem Tarihi=05/03/2025 12:30", "Çözülme Tarihi=05/03/2025 09:30", "Arıza Durumu=Çözüldü",
          "Çözen=Bilinmeyen Kullanıcı"},
         {"Çözüm Notları|Kart değişti"}},
        {&NotificationCards::maintenanceScheduledCard, "maintenanceScheduled",
         R"({"maintenance": {"date": "2025-06-01", "status": "pending", "is_periodic": "true", "description": "Yıllık"}})",
         kUser,
         {"İşlem Tarihi=05/03/2025 12:30", "Bakım Tipi=Ek Bakım", "Planlanan Tarih=01/06/2025", "Bakım Tarihi=01/06/2025",
          "Durum=Beklemede", "Planlamayı Yapan=Ayşe Yönetici"},
         {"Açıklama|Yıllık"}},
        {&NotificationCards::maintenanceStartedCard, "maintenanceStarted",
         R"({"maintenance": {"is_periodic": true, "scheduled_date": "2025-06-02", "date": "2025-06-01"}})", nullptr,
         {"İşlem Tarihi=05/03/2025 12:30", "Bakım Tipi=Periyodik Bakım", "Planlanan Tarih=02/06/2025",
          "Bakım Tarihi=01/06/2025"},
         {}},
        {&NotificationCards::maintenanceStartedCard, "maintenanceStarted", R"({})", kUser,
         {"İşlem Tarihi=05/03/2025 12:30", "Başlatan=Ayşe Yönetici"}, {}},
        {&NotificationCards::maintenanceCompletedCard, "maintenanceCompleted",
         R"({"maintenance": {"date": "2025-06-01", "start_time": "2025-06-01T08:00:00Z", "end_time": "2025-06-01T09:15:00Z",
             "photos": ["a", "b", "c"], "notes": "Halat yağlandı"}})",
         kUser,
         {"İşlem Tarihi=05/03/2025 12:30", "Bakım Tipi=Ek Bakım", "Bakım Tarihi=01/06/2025", "Başlangıç Zamanı=01/06/2025 11:00",
          "Bitiş Zamanı=01/06/2025 12:15", "Fotoğraf Sayısı=3 fotoğraf", "Tamamlayan=Ayşe Yönetici"},
         {"Bakım Notları|Halat yağlandı"}},
        {&NotificationCards::maintenanceCompletedCard, "maintenanceCompleted", R"({"maintenance": {"photos": []}})", nullptr,
         {"İşlem Tarihi=05/03/2025 12:30", "Bakım Tipi=Ek Bakım"}, {}},
    };
    for (const Case& c : cases) {
        CardsOpens opens;
        const NotificationDetail d = cardsDetail(c.type, c.related, c.user);
        // The builder hands back a widget that the caller owns, so the unique_ptr deletes it at
        // the end of each turn, before the opens object its tap callback points to.
        std::unique_ptr<QWidget> card(c.build(opens.context(d)));
        EXPECT_EQ(cardsRows(card.get()), c.rows) << c.related;
        EXPECT_EQ(cardsBlocks(card.get()), c.blocks) << c.related;
    }
}

// Checks that the colour of a value depends on what the value means, for known values, and falls
// back to the normal text colour for an unknown one.
TEST(NotificationWorkCards, Colours)
{
    CardsOpens opens;
    // "urgent" is not a severity the card can translate: it has to appear unchanged and in the
    // plain text colour. The source "maintenance" has a warning colour of its own, although the
    // text shown comes from report_source_description.
    const NotificationDetail d = cardsDetail("issueReported",
                                             R"({"report_source": "maintenance", "report_source_description": "Bakımda",
                                                 "issue": {"severity": "urgent"}})");
    std::unique_ptr<QWidget> reported(NotificationCards::issueReportedCard(opens.context(d)));
    EXPECT_EQ(cardsValueColor(reported.get(), "Bildirim Kaynağı"), AppColors::warning);
    EXPECT_EQ(cardsValueColor(reported.get(), "Önem Seviyesi"), AppColors::textPrimary);
    // Index 2 because the date row and the source row come first; the data has no status that
    // would add a row in between.
    EXPECT_EQ(cardsRows(reported.get()).at(2), "Önem Seviyesi=urgent");

    // A second detail on the resolved card covers two coloured rows at once: the status in the
    // success colour and "critical" in a purple written out here as alpha, red, green and blue.
    const NotificationDetail r = cardsDetail("issueResolved", R"({"issue": {"status": "resolved", "severity": "critical"}})");
    std::unique_ptr<QWidget> resolved(NotificationCards::issueResolvedCard(opens.context(r)));
    EXPECT_EQ(cardsValueColor(resolved.get(), "Arıza Durumu"), AppColors::success);
    EXPECT_EQ(cardsValueColor(resolved.get(), "Önem Seviyesi"), QColor::fromRgba(0xFF9C27B0));
}

// Each case builds its card twice from one detail, for a manager and for another user. The rows
// must be equal both times; the tap is the difference, opening the record for the manager and
// doing nothing for the other.
TEST(NotificationEntityCards, LinesAndTaps)
{
    struct Case {
        QWidget* (*build)(const NotificationCardContext&);
        const char* related;
        QStringList rows;
        QString opened; // a manager's tap; empty: the card is not tappable
    };
    // Fallbacks to keep in mind: company_name stands in for a missing name and then gets no
    // "Şirket" row of its own. "Konum" needs both district and province, so "Kadıköy" alone gives
    // no row. The elevator code falls back to the id, "e1", until elevator_code is present. A
    // technician without a name keeps an empty "Ad=" row. The fee may arrive as a string, "1250"
    // becoming "1250.00 TL". A record without an id still opens, with an empty id.
    const Case cases[] = {
        {&NotificationCards::customerCard, R"({"customer": {"id": "c1", "company_name": "Moda AŞ", "phone": "555"}})",
         {"Ad=Moda AŞ", "Telefon=555"}, "customer:c1"},
        {&NotificationCards::customerCard,
         R"({"customer": {"id": "c1", "name": "Ali", "company_name": "Moda AŞ", "customer_code": "M-1", "email": "a@m"}})",
         {"Ad=Ali", "Şirket=Moda AŞ", "Müşteri Kodu=M-1", "E-posta=a@m"}, "customer:c1"},
        {&NotificationCards::customerCard, R"({"customer": {"name": "Ali"}})", {"Ad=Ali"}, "customer:"},
        {&NotificationCards::buildingInfoCard,
         R"({"building": {"id": "b1", "name": "Moda Apt", "address": "Moda Cd. 1", "province": "İstanbul", "district": "Kadıköy", "elevator_count": 3}})",
         {"Yapı Adı=Moda Apt", "Adres=Moda Cd. 1", "Konum=Kadıköy, İstanbul", "Asansör Sayısı=3"}, "building:b1"},
        {&NotificationCards::buildingInfoCard, R"({"building": {"name": "X", "district": "Kadıköy"}})", {"Yapı Adı=X"},
         "building:"},
        {&NotificationCards::elevatorCard,
         R"({"elevator": {"id": "e1", "serial_number": "S-9", "elevator_type": "hydraulic", "manufacturer": "Kone"},
             "building": {"name": "Moda Apt", "district": "Kadıköy", "province": "İstanbul"}})",
         {"Bina Adı=Moda Apt", "Konum=Kadıköy, İstanbul", "Asansör Kodu=e1", "Seri No=S-9", "Üretici=Kone", "Tip=Hidrolik"},
         "elevator:e1"},
        {&NotificationCards::elevatorCard, R"({"elevator": {"id": "e1", "elevator_code": "ASN-1", "model": "M"}})",
         {"Asansör Kodu=ASN-1", "Model=M"}, "elevator:e1"},
        {&NotificationCards::technicianCard, R"({"technician": {"id": "t1", "phone": "532"}})", {"Ad=", "Telefon=532"},
         "technician:t1"},
        {&NotificationCards::contractCard,
         R"({"contract": {"id": "k1", "document_number": "D-1", "contract_start_date": "2025-01-01", "contract_end_date": "2025-12-31",
             "status": "expired", "monthly_maintenance_fee": "1250"}})",
         {"Doküman No=D-1", "Başlangıç Tarihi=01/01/2025", "Bitiş Tarihi=31/12/2025", "Durum=Süresi Dolmuş",
          "Aylık Bakım Ücreti=1250.00 TL"},
         "contract:k1"},
    };
    for (const Case& c : cases) {
        CardsOpens opens;
        const NotificationDetail d = cardsDetail("x", c.related);
        std::unique_ptr<QWidget> card(c.build(opens.context(d)));
        // Fatal, because the lines below dereference the card; the macro returns from the test and
        // the remaining cases are skipped.
        ASSERT_TRUE(card) << c.related;
        EXPECT_EQ(cardsRows(card.get()), c.rows) << c.related;
        // The builders are declared to return QWidget, so the cast back to NotificationCard also
        // proves that the card is of the type that carries the tap.
        auto* frame = qobject_cast<NotificationCard*>(card.get());
        ASSERT_TRUE(frame);
        // tap() is called directly, which needs neither a shown widget nor a mouse event.
        frame->tap();
        // The list must hold exactly one entry, so a tap that opened the record twice would fail
        // as well.
        EXPECT_EQ(opens.opened, QStringList{c.opened}) << c.related;

        // A separate recorder, so that the manager's opening above cannot hide one made by this
        // card.
        CardsOpens other;
        std::unique_ptr<QWidget> plain(c.build(other.context(d, false)));
        EXPECT_EQ(cardsRows(plain.get()), c.rows);
        auto* otherFrame = qobject_cast<NotificationCard*>(plain.get());
        EXPECT_FALSE(otherFrame->isTappable());
        // isTappable() being false is not enough: the tap itself has to be without effect, since
        // callers may invoke it whatever the flag says.
        otherFrame->tap();
        EXPECT_TRUE(other.opened.isEmpty());
    }
}

// A null return is how a builder says there is nothing to show. An empty frame in its place would
// still take a slot and spacing in the layout.
TEST(NotificationEntityCards, MissingRecordsTakeNoSpace)
{
    // Four ways for a record to be absent: an id beside it but no record, an empty list, an object
    // where a list belongs, and null or a string where an object belongs. None of them may be
    // taken for a record, whereas an empty object is one, as the layout cases further down rely
    // on.
    const char* cases[] = {R"({"building_id": "b1"})", R"({"buildings": []})", R"({"buildings": {"a": 1}})",
                           R"({"customer": null, "elevator": "e1"})"};
    for (const char* related : cases) {
        CardsOpens opens;
        const NotificationDetail d = cardsDetail("x", related);
        const NotificationCardContext c = opens.context(d);
        // Type deduction for the braced list needs all the builders to share one signature. Every
        // builder runs against every input, including keys it does not read, so one card's data
        // cannot trigger another card.
        for (auto build : {&NotificationCards::customerCard, &NotificationCards::buildingInfoCard, &NotificationCards::elevatorCard,
                           &NotificationCards::buildingsCard, &NotificationCards::contractsCard, &NotificationCards::elevatorsCard,
                           &NotificationCards::relatedContractsAndBuildingsCard, &NotificationCards::transferredBuildingsCard,
                           &NotificationCards::oldCustomerCard})
            EXPECT_EQ(build(c), nullptr) << related;
    }
}

// The notice is a child of the contract card found by its object name, so its presence can be
// tested apart from the card's rows.
TEST(NotificationEntityCards, ContractChangeNotice)
{
    // new_status is the same in all three inputs, so it does not decide here. The notice needs
    // changed_fields, and a contract_creation key in it suppresses the notice, because a new
    // contract is not a change to an existing one.
    const std::pair<const char*, bool> cases[] = {
        {R"({"contract": {}, "changed_fields": {"fee": 1}, "new_status": "active"})", true},
        {R"({"contract": {}, "changed_fields": {"contract_creation": true}, "new_status": "active"})", false},
        {R"({"contract": {}, "new_status": "active"})", false},
    };
    for (const auto& [related, shown] : cases) {
        CardsOpens opens;
        const NotificationDetail d = cardsDetail("x", related);
        std::unique_ptr<QWidget> card(NotificationCards::contractCard(opens.context(d)));
        // The comparison with nullptr yields a bool, which lets one expectation cover both the
        // shown and the hidden cases.
        EXPECT_EQ(card->findChild<QWidget*>("contractChangeNotice") != nullptr, shown) << related;
    }
}

struct CardsTileView {
    // The tile's heading, which for an entry without any name is built from its position in the
    // list.
    QString title;
    // First the value labels, then the marks such as the active or warranty badge.
    QStringList lines;
    bool chevron;
};

// Flattens each tile into plain data, so that a test can compare a whole entry at once. The tiles
// come in child order, which is the order of the backend's list.
QList<CardsTileView> cardsTiles(QWidget* card)
{
    QList<CardsTileView> out;
    for (NotificationListTile* tile : card->findChildren<NotificationListTile*>()) {
        CardsTileView view{tile->title(), {}, tile->hasChevron()};
        // Values are collected before marks in two separate passes, so the order inside lines is
        // fixed by this helper and says nothing about where a mark sits on the tile.
        for (ElidedLabel* value : tile->findChildren<ElidedLabel*>("notificationTileValue"))
            view.lines.append(value->text());
        for (QLabel* mark : tile->findChildren<QLabel*>("notificationTileMark"))
            view.lines.append(mark->text());
        out.append(view);
    }
    return out;
}

// The three list cards share one detail, so each builder must pick its own list from the same
// related data. The entries go from complete to empty to walk through the title fallbacks.
TEST(NotificationEntityCards, ListCards)
{
    const char* related = R"({
        "buildings": [{"id": "b1", "name": "Moda", "address": "Cd. 1", "is_active": true}, {"district": "Kadıköy", "is_active": "true"}],
        "contracts": [{"id": "k1", "title": "Bakım", "status": "active", "monthly_maintenance_fee": 1500}, {"document_number": "D-2"}, {}],
        "elevators": [{"id": "e1", "custom_label": "A Blok", "block_name": "A", "hasWarranty": true}, {"serial_number": "S-2"}, {}]})";
    CardsOpens opens;
    const NotificationDetail d = cardsDetail("x", related);
    const NotificationCardContext c = opens.context(d);

    std::unique_ptr<QWidget> buildings(NotificationCards::buildingsCard(c));
    // The number in the title is the count of entries, including entries that carry hardly any
    // data.
    EXPECT_EQ(qobject_cast<DetailCard*>(buildings.get())->title(), "Yapılar (2)");
    QList<CardsTileView> tiles = cardsTiles(buildings.get());
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0].title, "Moda");
    EXPECT_EQ(tiles[0].lines, (QStringList{"Cd. 1", "Aktif"}));
    // The second entry has no name, so the title uses its position counted from one: index 1 gives
    // "Yapı 2".
    EXPECT_EQ(tiles[1].title, "Yapı 2");
    // The district stands in for the missing address. is_active is the string "true" and not a
    // JSON boolean, and it is read as not active.
    EXPECT_EQ(tiles[1].lines, (QStringList{"Kadıköy", "Pasif"}));
    EXPECT_TRUE(tiles[1].chevron);

    std::unique_ptr<QWidget> contracts(NotificationCards::contractsCard(c));
    tiles = cardsTiles(contracts.get());
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles[0].title, "Bakım");
    EXPECT_EQ(tiles[0].lines, (QStringList{"Aktif", "1500.00 TL"}));
    // document_number takes the place of the missing title; the empty third entry has neither and
    // gets its number instead.
    EXPECT_EQ(tiles[1].title, "D-2");
    EXPECT_EQ(tiles[2].title, "Sözleşme 3");

    std::unique_ptr<QWidget> elevators(NotificationCards::elevatorsCard(c));
    EXPECT_EQ(qobject_cast<DetailCard*>(elevators.get())->title(), "Asansörler (3)");
    tiles = cardsTiles(elevators.get());
    EXPECT_EQ(tiles[0].lines, (QStringList{"A", "Garantili"}));
    EXPECT_EQ(tiles[1].title, "S-2");
    // The serial number serves as the title and is still listed as a value, so it appears twice on
    // this tile.
    EXPECT_EQ(tiles[1].lines, QStringList{"S-2"});
    EXPECT_EQ(tiles[2].title, "Asansör 3");

    // taps open the entry's record, an empty id where it has none
    QList<NotificationListTile*> entries = elevators->findChildren<NotificationListTile*>();
    // Emitting the signal stands for a click without needing geometry. Entry 0 has the id "e1";
    // entry 2 is an empty object, so the opened entry ends at the colon.
    emit entries[0]->clicked();
    emit entries[2]->clicked();
    EXPECT_EQ(opens.opened, (QStringList{"elevator:e1", "elevator:"}));

    // The same detail for a user who is not a manager: the tiles stay, without chevrons, and an
    // emitted click must reach no opener.
    CardsOpens other;
    std::unique_ptr<QWidget> plain(NotificationCards::buildingsCard(other.context(d, false)));
    for (NotificationListTile* tile : plain->findChildren<NotificationListTile*>()) {
        EXPECT_FALSE(tile->hasChevron());
        emit tile->clicked();
    }
    EXPECT_TRUE(other.opened.isEmpty());
}

// One card holds both lists under separate headings. The first detail has contracts only, the
// second has both.
TEST(NotificationEntityCards, RelatedContractsAndBuildings)
{
    CardsOpens opens;
    const NotificationDetail two = cardsDetail("x", R"({"contracts": [{"id": "k1"}, {"title": "İkinci"}]})");
    std::unique_ptr<QWidget> card(NotificationCards::relatedContractsAndBuildingsCard(opens.context(two)));
    QStringList headings;
    for (QLabel* l : card->findChildren<QLabel*>("relatedListHeading"))
        headings.append(l->text());
    // No heading for buildings: a missing list leaves out its heading altogether instead of
    // showing a count of zero.
    EXPECT_EQ(headings, QStringList{"Sözleşmeler (2)"});
    QList<CardsTileView> tiles = cardsTiles(card.get());
    ASSERT_EQ(tiles.size(), 2);
    // The first contract has an id but no title, so it is numbered, while the id is still what the
    // tap opens.
    EXPECT_EQ(tiles[0].title, "Sözleşme 1");
    emit card->findChildren<NotificationListTile*>()[0]->clicked();
    EXPECT_EQ(opens.opened, QStringList{"contract:k1"});

    const NotificationDetail both = cardsDetail("x", R"({"contracts": [{}], "buildings": [{}, {}, {"id": "b3"}]})");
    std::unique_ptr<QWidget> mixed(NotificationCards::relatedContractsAndBuildingsCard(opens.context(both)));
    headings.clear();
    for (QLabel* l : mixed->findChildren<QLabel*>("relatedListHeading"))
        headings.append(l->text());
    EXPECT_EQ(headings, (QStringList{"Sözleşmeler (1)", "Yapılar (3)"}));
    // Numbering restarts with each list. Tile 0 is the single contract and tiles 1 to 3 are the
    // buildings, so index 3 is the third building, "Yapı 3", and not a fourth entry. Its id does
    // not serve as a name.
    EXPECT_EQ(cardsTiles(mixed.get()).at(3).title, "Yapı 3");
}

// Covers the transfer, coordinate and price cards with whole row lists, then, in a separate part,
// the colour and the taps that the table has no columns for.
TEST(NotificationTransferCards, Lines)
{
    struct Case {
        QWidget* (*build)(const NotificationCardContext&);
        QString type;
        const char* related;
        QStringList rows;
    };
    // Zero is a value: remaining_buildings_count 0 keeps its row, while the empty phone and the
    // null old_price lose theirs. Coordinates print with six decimals, 38.4237 as 38.423700. In
    // the info card a pair with only a latitude gives no row; in the coordinate card an absent
    // pair reads "Yok" and the unreadable latitude "x" reads 0.000000. The number 12 in notes is
    // shown as text. "bulk_transfer" under building_transferred reads as a single transfer, "bulk"
    // under customer_transfer_bulk as a bulk one.
    const Case cases[] = {
        {&NotificationCards::transferInfoCard, "building_transferred",
         R"({"transfer_type": "bulk_transfer", "old_customer_deactivated": true, "transfer_reason": "Satış", "manager_info": {"name": "Ayşe"}})",
         {"İşlem Tarihi=05/03/2025 12:30", "İşlem Tipi=Tekil Yapı Transferi", "Eski Müşteri Durumu=Otomatik Deaktif Edildi",
          "Sebep=Satış", "İşlemi Yapan=Ayşe"}},
        {&NotificationCards::transferInfoCard, "customer_transfer_bulk", R"({"transfer_type": "bulk", "old_customer_deactivated": false})",
         {"İşlem Tarihi=05/03/2025 12:30", "İşlem Tipi=Toplu Aktarım", "Eski Müşteri Durumu=Aktif Kaldı"}},
        {&NotificationCards::oldCustomerCard, "building_transferred",
         R"({"old_customer": {"id": "c1", "name": "Eski", "phone": "", "email": "e@x", "remaining_buildings_count": 0}})",
         {"Ad=Eski", "E-posta=e@x", "Kalan Yapı Sayısı=0"}},
        {&NotificationCards::newCustomerCard, "building_transferred", R"({"new_customer": {"customer_code": "Y-1"}})",
         {"Ad=", "Müşteri Kodu=Y-1"}},
        {&NotificationCards::transferredBuildingCard, "building_transferred",
         R"({"building": {"name": "Moda", "address": "", "district": "Kadıköy", "province": "İstanbul", "elevator_count": "2"}})",
         {"Yapı Adı=Moda", "Konum=Kadıköy, İstanbul", "Asansör Sayısı=2"}},
        {&NotificationCards::coordinateNotificationInfoCard, "coordinate_updated",
         R"({"new_status": "active", "old_coordinates": {"latitude": 38.4}, "new_coordinates": {"latitude": 38.4237, "longitude": 27.1428},
             "reason": "GPS", "notes": 12})",
         {"İşlem Tarihi=05/03/2025 12:30", "Önceki Durum=Bilinmiyor", "Yeni Durum=active",
          "Yeni Koordinatlar=38.423700, 27.142800", "Değişiklik Sebebi=GPS", "Açıklama=12"}},
        {&NotificationCards::coordinateNotificationInfoCard, "coordinate_updated",
         R"({"previous_is_active": true, "new_is_active": false})",
         {"İşlem Tarihi=05/03/2025 12:30", "Yeni Durum=Pasif"}},
        {&NotificationCards::coordinateInfoCard, "coordinate_updated", R"({"new_coordinates": {"latitude": "x", "longitude": 27}})",
         {"Eski Koordinatlar=Yok", "Yeni Koordinatlar=0.000000, 27.000000"}},
        {&NotificationCards::elevatorPriceUpdateCard, "x",
         R"({"old_price": null, "new_price": 1500, "price_difference": -150, "change_type": "fee_updated", "serial_number": "S-1",
             "reason": "", "changed_at": "2025-03-05T09:30:00Z"})",
         {"İşlem Tarihi=05/03/2025 12:30", "Asansör Seri No=S-1", "Yeni Fiyat=1500.00 TL", "Fiyat Farkı=-150.00 TL",
          "Değişiklik Tipi=Ücret Güncellendi", "Değişiklik Tarihi=05/03/2025 12:30"}},
    };
    for (const Case& c : cases) {
        CardsOpens opens;
        const NotificationDetail d = cardsDetail(c.type, c.related, nullptr);
        std::unique_ptr<QWidget> card(c.build(opens.context(d)));
        EXPECT_EQ(cardsRows(card.get()), c.rows) << c.related;
    }

    // the count's colour; only an id makes the customer cards tappable
    CardsOpens opens;
    // The count is the string "0" this time, and it has to be coloured as the number zero would
    // be. The two customers differ in having an id, which decides the taps below.
    const NotificationDetail d = cardsDetail(
        "building_transferred",
        R"({"old_customer": {"id": "c1", "remaining_buildings_count": "0"}, "new_customer": {"name": "Yeni"}})");
    std::unique_ptr<QWidget> old(NotificationCards::oldCustomerCard(opens.context(d)));
    EXPECT_EQ(cardsValueColor(old.get(), "Kalan Yapı Sayısı"), AppColors::success);
    std::unique_ptr<QWidget> fresh(NotificationCards::newCustomerCard(opens.context(d)));
    // Here a missing id takes the tap away, even for a manager. The general customer card behaves
    // differently: it stays tappable and opens with an empty id.
    EXPECT_FALSE(qobject_cast<NotificationCard*>(fresh.get())->isTappable());
    qobject_cast<NotificationCard*>(old.get())->tap();
    EXPECT_EQ(opens.opened, QStringList{"customer:c1"});
}

// Checks the list of moved buildings and the summary band above it, which read two different keys
// of the related data.
TEST(NotificationTransferCards, TransferredBuildings)
{
    CardsOpens opens;
    // The summary leaves out total_elevators and the second building is empty, so both the figures
    // and the names have to fall back.
    const NotificationDetail d = cardsDetail(
        "customer_transfer_bulk",
        R"({"transferred_buildings": [{"name": "Moda", "elevator_count": 2}, {}, {"address": "Cd."}],
            "transfer_summary": {"total_buildings": 3, "total_contracts": 1}})");
    std::unique_ptr<QWidget> card(NotificationCards::transferredBuildingsCard(opens.context(d)));
    EXPECT_EQ(qobject_cast<DetailCard*>(card.get())->title(), "Aktarılan Yapılar (3)");
    QStringList names;
    for (QLabel* l : card->findChildren<QLabel*>("transferredBuildingName"))
        names.append(l->text());
    // An address is no substitute for a name: the third entry has one and is still called "Bina
    // 3", by its position from one.
    EXPECT_EQ(names, (QStringList{"Moda", "Bina 2", "Bina 3"}));
    EXPECT_EQ(card->findChild<QLabel*>("transferFigure_total_buildings")->text(), "3");
    // The figure's label exists though its key is missing, and shows zero; its object name is made
    // from the summary's key.
    EXPECT_EQ(card->findChild<QLabel*>("transferFigure_total_elevators")->text(), "0");
    // One badge for three buildings, since only the first entry carries an elevator_count.
    EXPECT_EQ(card->findChildren<QWidget*>("transferElevatorBadge").size(), 1);

    const NotificationDetail plain = cardsDetail("customer_transfer_bulk", R"({"transferred_buildings": [{"name": "Moda"}]})");
    std::unique_ptr<QWidget> noBand(NotificationCards::transferredBuildingsCard(opens.context(plain)));
    // Without transfer_summary the band is not built at all, so it cannot show a row of zeros.
    EXPECT_EQ(noBand->findChild<QWidget*>("transferSummaryBand"), nullptr);
}

// Covers the cards that are not tied to one kind of notification. One detail feeds both the
// related data card and the info card, which read the same keys and present them differently.
TEST(NotificationGeneralCards, RelatedDataEntityAndInfo)
{
    CardsOpens opens;
    const NotificationDetail d = cardsDetail(
        "x", R"({"new_status": "active", "previous_status": "inactive", "building_id": "b", "changed_fields": {"fee": 100},
                 "new_is_active": false, "notes": "Borç"})",
        kUser);
    std::unique_ptr<QWidget> data(NotificationCards::relatedDataCard(opens.context(d)));
    QStringList rows;
    for (QWidget* row : data->findChildren<QWidget*>("relatedDataRow"))
        rows.append(row->findChild<QLabel*>("relatedDataLabel")->text() + "=" + row->findChild<QLabel*>("relatedDataValue")->text());
    // The card sets this order itself: it is neither that of the literal nor the alphabetical one
    // in which QJsonObject keeps its keys. building_id and notes get no row here, the field name
    // fee is shown capitalised, and the boolean becomes "Hayır".
    EXPECT_EQ(rows, (QStringList{"Yeni Durum=Aktif", "Yeni Aktiflik=Hayır", "Değişen Alanlar=Fee: 100", "Önceki Durum=Deaktif"}));

    std::unique_ptr<QWidget> info(NotificationCards::notificationInfoCard(opens.context(d)));
    // The two statuses are joined into one row with an arrow, old before new, and notes supplies
    // the reason when the data has no separate one.
    EXPECT_EQ(cardsRows(info.get()), (QStringList{"İşlem Tarihi=05/03/2025 12:30", "Durum=Deaktif → Aktif", "Sebep=Borç",
                                                 "İşlemi Yapan Kullanıcı=Ayşe Yönetici"}));

    // Keys are matched with their case, so NEW_STATUS is unknown, and building_id alone is not
    // worth a card. With no row left the builder returns null.
    const NotificationDetail none = cardsDetail("x", R"({"NEW_STATUS": "active", "building_id": "b"})");
    EXPECT_EQ(NotificationCards::relatedDataCard(opens.context(none)), nullptr);

    // Written out by hand because cardsDetail has no parameters for the entity fields. "Elevator"
    // with a capital letter must still be translated.
    QJsonObject row{{"id", "n1"}, {"created_at", "2025-03-05T09:30:00Z"}, {"entity_type", "Elevator"}, {"entity_id", "e1"},
                    {"entity_name", "A Blok"}};
    const NotificationDetail entity = NotificationDetail::fromJson(row);
    std::unique_ptr<QWidget> card(NotificationCards::relatedEntityCard(opens.context(entity)));
    EXPECT_EQ(card->findChild<QLabel*>("relatedEntityKind")->text(), "Asansör");
    EXPECT_EQ(card->findChild<QLabel*>("relatedEntityId")->text(), "ID: e1");
    EXPECT_EQ(card->findChild<QLabel*>("relatedEntityName")->text(), "Ad: A Blok");
    // Without a type the kind reads "unknown". Without a name the label is not created at all,
    // which is why the last check looks for null and not for an empty text.
    row.remove("entity_type");
    row.remove("entity_name");
    std::unique_ptr<QWidget> unknown(NotificationCards::relatedEntityCard(opens.context(NotificationDetail::fromJson(row))));
    EXPECT_EQ(unknown->findChild<QLabel*>("relatedEntityKind")->text(), "unknown");
    EXPECT_EQ(unknown->findChild<QLabel*>("relatedEntityName"), nullptr);
}

// The cards of the content: left column, right column, full-width rows, by
// their place on a wide screen.
struct CardsPlaced {
    // Card titles from top to bottom, each card in one of the three lists.
    QStringList left, right, wide;
};

// Finds the columns from real geometry instead of asking the layout, so a card that is built but
// put in the wrong column is noticed. The content is 1200 wide, which makes 600 the border between
// the columns.
CardsPlaced cardsPlace(const NotificationDetail& d)
{
    CardsOpens opens;
    std::unique_ptr<QWidget> content(NotificationDetailLayout::buildContent(opens.context(d), "n1", true));
    content->resize(1200, 3000);
    // Layouts are applied when a widget is shown and its events are handled. Without these two
    // calls the positions and widths read below would still be the initial ones.
    content->show();
    QApplication::processEvents();
    QList<DetailCard*> cards = content->findChildren<DetailCard*>();
    // mapTo gives positions relative to the content, so cards in nested column widgets can be
    // compared. Cards at equal height, such as the tops of both columns, come in no certain order,
    // which does not matter because they land in different lists.
    std::sort(cards.begin(), cards.end(), [&](DetailCard* a, DetailCard* b) {
        return a->mapTo(content.get(), QPoint()).y() < b->mapTo(content.get(), QPoint()).y();
    });
    CardsPlaced placed;
    for (DetailCard* card : cards) {
        // Accepts a card whose parent is the content itself or has the same object name as the
        // content. Giving a column widget a different name would make its cards vanish from the
        // result.
        if (card->parentWidget() != content.get() && card->parentWidget()->objectName() != content->objectName())
            continue; // a card inside a card (none today)
        const int x = card->mapTo(content.get(), QPoint()).x();
        // The width is tested before the position: a full-width card also starts at the left edge
        // and would otherwise count as left. No column of a two-column page 1200 wide reaches 800.
        if (card->width() > 800)
            placed.wide.append(card->title());
        else if (x < 600)
            placed.left.append(card->title());
        else
            placed.right.append(card->title());
    }
    return placed;
}

// Each case lists all three areas, so a card that shows up unexpectedly fails as well as one that
// is missing or misplaced.
TEST(NotificationLayout, CardsByKind)
{
    struct Case {
        QString type;
        const char* related;
        QStringList left, right, wide;
    };
    // Empty objects are enough to make a card appear, which keeps the data short. Some records are
    // present and yet not shown: the three price keys select the price layout, which leaves out
    // the technician, and a single elevator gives way to the elevators list. Lists take the full
    // width, except that for an active customer with contracts the lists become one card in the
    // right column. An unknown type such as "somethingNew" gets the general info card.
    const Case cases[] = {
        {"building_transferred", R"({"building": {"name": "Moda"}, "old_customer": {}, "new_customer": {}, "technician": {}})",
         {"İşlem Bilgileri", "Eski Müşteri"}, {"Yeni Müşteri", "Yapı Bilgileri", "Teknisyen Bilgileri"}, {}},
        {"customer_transfer_bulk", R"({"transferred_buildings": [{}], "contract": {}})",
         {"İşlem Bilgileri"}, {"Aktarılan Yapılar (1)", "Sözleşme Bilgileri"}, {}},
        {"newIssueAssigned", R"({"elevator": {}, "customer": {}, "building": {}, "technician": {}})",
         {"Bildirim Bilgileri", "Müşteri Bilgileri"}, {"Asansör Bilgileri", "Yapı Bilgileri", "Teknisyen Bilgileri"}, {}},
        {"maintenanceCompleted", R"({"maintenance": {}})", {"Bildirim Bilgileri"}, {}, {}},
        {"elevatorLabelChanged", R"({"elevator": {}, "contract": {}})", {"Bildirim Bilgileri", "Sözleşme Bilgileri"},
         {"Asansör Bilgileri"}, {}},
        {"x", R"({"old_price": 1, "new_price": 2, "price_difference": 1, "elevator": {}, "building": {}, "technician": {}})",
         {"Fiyat Güncelleme Bilgileri"}, {"Asansör Bilgileri", "Yapı Bilgileri"}, {}},
        {"coordinate_updated", R"({"new_coordinates": {}, "building": {}})", {"Bildirim Bilgileri"},
         {"Koordinat Bilgileri", "Yapı Bilgileri"}, {}},
        {"somethingNew", R"({"building": {}})", {"Bildirim Bilgileri"}, {"Yapı Bilgileri"}, {}},
        {"x", R"({"elevators": [{}], "technician": {}})", {"Bildirim Bilgileri"}, {"Teknisyen Bilgileri"}, {"Asansörler (1)"}},
        {"x", R"({"elevator": {}, "contracts": [{}], "contract": {}, "elevators": [{}]})",
         {"Bildirim Bilgileri", "Sözleşme Bilgileri"}, {}, {"Sözleşmeler (1)", "Asansörler (1)"}},
        {"x", R"({"new_is_active": true, "entity_type": "customer", "contracts": [{}], "contract": {}, "customer": {}})",
         {"Bildirim Bilgileri", "Müşteri Bilgileri"}, {"İlgili Sözleşmeler ve Yapılar"}, {}},
        {"x", R"({"new_is_active": false, "new_status": "inactive", "entity_type": "customer", "contract": {}, "buildings": [{}]})",
         {"Bildirim Bilgileri", "Sözleşme Bilgileri"}, {}, {"Yapılar (1)"}},
    };
    for (const Case& c : cases) {
        const CardsPlaced placed = cardsPlace(cardsDetail(c.type, c.related));
        EXPECT_EQ(placed.left, c.left) << c.type.toStdString() << " " << c.related;
        EXPECT_EQ(placed.right, c.right) << c.type.toStdString() << " " << c.related;
        EXPECT_EQ(placed.wide, c.wide) << c.type.toStdString() << " " << c.related;
    }
}

// Builds a row up step by step to show which field brings in which card of the general layout.
TEST(NotificationLayout, GeneralRow)
{
    CardsOpens opens;
    QJsonObject row{{"id", "n1"}, {"created_at", "2025-03-05T09:30:00Z"}, {"notification_type", "systemUpdate"}};
    // Builds the content anew for each row and only collects titles. It is not shown, since
    // presence matters here and position does not.
    const auto titles = [&](const QJsonObject& r) {
        const NotificationDetail d = NotificationDetail::fromJson(r);
        std::unique_ptr<QWidget> content(NotificationDetailLayout::buildContent(opens.context(d), "n1", true));
        QStringList out;
        for (DetailCard* card : content->findChildren<DetailCard*>())
            out.append(card->title());
        // The user card is looked up by object name because the search for DetailCard titles does
        // not yield it. Appending it last is this helper's choice and says nothing about its place
        // on the page.
        if (content->findChild<QWidget*>("notificationUserCard"))
            out.append("user");
        return out;
    };
    // A bare row has no entity, no related data and no user, so none of the three cards may be
    // built.
    EXPECT_EQ(titles(row), QStringList{});
    row.insert("entity_id", "e1");
    row.insert("related_data", QJsonObject{{"new_status", "active"}});
    row.insert("user_info", QJsonObject{{"name", "Ali"}});
    EXPECT_EQ(titles(row), (QStringList{"İlgili Bilgiler", "Ek Bilgiler", "user"}));
    // insert replaces the value under an existing key. Empty related data removes its card, while
    // the other two stay as they were.
    row.insert("related_data", QJsonObject{});
    EXPECT_EQ(titles(row), (QStringList{"İlgili Bilgiler", "user"}));
}

} // namespace
