/*
 * Checks how a contract change is read from a row and turned into a Turkish message, an icon name
 * and a date in the firm's zone. The row's own keys are read strictly, while absent entries in the
 * change details are filled with fallback words or counts. A fallback building name and building
 * id are held in values shared by the whole class and set through a static function, so a test
 * that changes them must put them back.
 */
#include "models/contract_change.h"
#include "utils/app_exception.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {
// Both arguments are pasted into the JSON text as they stand, so details must be a valid JSON
// value and type must need no escaping. Text that fails to parse gives an empty object, and
// fromMap would then throw over missing keys rather than show the behaviour under test.
ContractChange changeOf(const char* type, const char* details)
{
    const QByteArray text = QByteArray(R"({"id":"c1","contract_id":"k1","created_by":"u1",
        "created_at":"2025-03-07T14:05:00.000Z","change_type":")") + type + R"(","change_details":)" + details + "}";
    return ContractChange::fromMap(QJsonDocument::fromJson(text).object());
}

// Restores the deployment values after a test that changes them.
struct DeploymentDefaultsGuard {
    // The values are saved when the guard is constructed, so it has to be declared before the
    // first call that changes them. The destructor also runs when a test returns early or throws.
    ContractChange::DeploymentDefaults saved = ContractChange::deploymentDefaults();
    ~DeploymentDefaultsGuard() { ContractChange::setDeploymentDefaults(saved); }
};
} // namespace

TEST(ContractChange, ReadsRowsAndRefusesMalformedOnes)
{
    const ContractChange c = changeOf("fee_updated", R"({"original_fee":1000,"new_fee":1200})");
    EXPECT_EQ(c.id(), "c1");
    // The row says 14:05 with a Z, and the firm's zone is three hours ahead, which gives 17:05.
    EXPECT_EQ(c.getFormattedDate(), "07.03.2025 17:05") << "in the firm's zone";
    // A time without Z or an offset is taken as already local, so 09:00 stays 09:00 instead of
    // becoming 12:00.
    EXPECT_EQ(ContractChange::fromMap(QJsonDocument::fromJson(
                  R"({"id":"c","contract_id":"k","change_type":"x","created_by":"u","created_at":"2025-03-07T09:00:00",
                      "change_details":{}})").object()).getFormattedDate(),
              "07.03.2025 09:00");

    // Each row breaks one rule, in this order: no id, no contract_id, a numeric change_type, no
    // created_by, a date that is not in ISO form, no change_details, and change_details sent as a
    // string instead of an object.
    const char* rows[] = {
        R"({"contract_id":"k","change_type":"x","created_by":"u","created_at":"2025-03-07T09:00:00Z","change_details":{}})",
        R"({"id":"c","change_type":"x","created_by":"u","created_at":"2025-03-07T09:00:00Z","change_details":{}})",
        R"({"id":"c","contract_id":"k","change_type":1,"created_by":"u","created_at":"2025-03-07T09:00:00Z","change_details":{}})",
        R"({"id":"c","contract_id":"k","change_type":"x","created_at":"2025-03-07T09:00:00Z","change_details":{}})",
        R"({"id":"c","contract_id":"k","change_type":"x","created_by":"u","created_at":"07.03.2025","change_details":{}})",
        R"({"id":"c","contract_id":"k","change_type":"x","created_by":"u","created_at":"2025-03-07T09:00:00Z"})",
        R"({"id":"c","contract_id":"k","change_type":"x","created_by":"u","created_at":"2025-03-07T09:00:00Z","change_details":"{}"})",
    };
    for (const char* row : rows)
        EXPECT_THROW(ContractChange::fromMap(QJsonDocument::fromJson(row).object()), AppException) << row;
}

TEST(ContractChange, MessagesAndIcons)
{
    // The type is matched with regard to case: Building_Added gets the same unknown text and info
    // icon as a type that does not exist.
    struct Case { const char* type; const char* details; const char* message; const char* icon; };
    // A missing elevator count reads as 1 when a building is added but as 0 when one is
    // deactivated or reactivated; "4" counts as 4 and "dört" as 0. Maker and model together win
    // over elevator_name, and a maker without a model gives way to it. A model alone is joined to
    // an empty maker, which leaves two spaces before QX. A renewal shows the fee arrow when both
    // fees are there, and with new_fee alone the text stays plain. The price message names the
    // elevator by serial_number, then elevator_id, then the unknown label.
    const Case cases[] = {
        {"building_added", R"({"building_name":"A Apt."})", "Yapı kartı eklendi: A Apt. (1 asansör)", "add_business"},
        {"building_added", R"({"building_name":"A Apt.","elevator_count":3,"monthly_fee":1500})",
         "Yapı kartı eklendi: A Apt. (3 asansör, 1500 ₺/ay)", "add_business"},
        {"building_added", R"({})", "Yapı kartı eklendi: Yeni Bina (1 asansör)", "add_business"},
        {"contract_renewed", R"({"new_fee":900})", "Sözleşme yenilendi", "refresh"},
        {"contract_renewed", R"({"original_fee":800,"new_fee":900.5})", "Sözleşme yenilendi: 800₺ → 900.5₺", "refresh"},
        {"fee_updated", R"({"original_fee":1000,"new_fee":1200})", "Ücret güncellendi: 1000₺ → 1200₺", "attach_money"},
        {"elevator_added", R"({"elevator_model":"QX"})", "Asansör eklendi:  QX", "add_circle"},
        {"elevator_removed", R"({"elevator_info":{"model":"QX"}})", "Asansör çıkarıldı:  QX", "remove_circle"},
        {"elevator_removed", R"({"elevator_manufacturer":"Kone","elevator_model":"M1","elevator_name":"Yedek"})",
         "Asansör çıkarıldı: Kone M1", "remove_circle"},
        {"elevator_removed", R"({"elevator_manufacturer":"Kone","elevator_name":"Yedek"})", "Asansör çıkarıldı: Yedek",
         "remove_circle"},
        {"elevator_removed", R"({})", "Asansör çıkarıldı: Bilinmeyen Asansör", "remove_circle"},
        {"elevator_replaced", R"({"old_elevator_name":"A"})", "Asansör değiştirildi: A → ", "swap_horiz"},
        {"maintenance_status_changed", R"({"elevator_name":"A","old_status":"aktif","new_status":"pasif"})",
         "Bakım durumu değişti: A, aktif → pasif", "build"},
        {"elevator_added_outside_contract", R"({"elevator_manufacturer":"Kone","elevator_model":"M1"})",
         "Sözleşme dışı asansör eklendi: Kone M1", "add_circle_outline"},
        {"elevator_removed_from_maintenance", R"({"elevator_name":"A"})", "Asansör bakım dışı bırakıldı: A", "cancel"},
        {"building_removed_from_maintenance", R"({})", "Bina ve 0 asansör bakım dışı bırakıldı: Bilinmeyen Bina",
         "domain_disabled"},
        {"elevator_maintenance_activated", R"({"entity_name":"S-12"})", "Asansör bakım kapsamına alındı: S-12",
         "add_circle"},
        {"elevator_maintenance_deactivated", R"({"elevator_info":{"manufacturer":"Kone","model":"M1"},"entity_name":"S"})",
         "Asansör bakım kapsamından çıkarıldı: Kone M1", "remove_circle"},
        {"building_deactivated", R"({"building_name":"B Sitesi","elevator_count":"4"})",
         "Bina deaktif edildi: B Sitesi (4 asansör)", "domain_disabled"},
        {"building_deactivated", R"({"entity_name":"B","elevator_count":"dört"})", "Bina deaktif edildi: B (0 asansör)",
         "domain_disabled"},
        {"building_reactivated", R"({"building_info":{"name":"C Apt."},"elevator_count":2})",
         "Bina yeniden aktif edildi: C Apt. (2 asansör)", "add_circle"},
        {"building_reactivated", R"({"building_info":{}})", "Bina yeniden aktif edildi: Bina (0 asansör)", "add_circle"},
        {"elevator_price_updated", R"({"serial_number":"S1","old_price":100,"new_price":120,"change_type":"increase"})",
         "Asansör fiyatı güncellendi (Artış): S1, 100 TL → 120 TL", "attach_money"},
        {"elevator_price_updated", R"({"elevator_id":"e9","old_price":120,"new_price":100,"change_type":"decrease"})",
         "Asansör fiyatı güncellendi (İndirim): e9, 120 TL → 100 TL", "attach_money"},
        {"elevator_price_updated", R"({"old_price":120,"new_price":100})",
         "Asansör fiyatı güncellendi (İndirim): Bilinmeyen Asansör, 120 TL → 100 TL", "attach_money"},
        {"contract_dates_updated",
         R"({"old_start_date":"2025-01-01","new_start_date":"2025-02-01","old_end_date":"2025-12-31",
             "new_end_date":"2026-01-31"})",
         "Sözleşme tarihleri güncellendi: 2025-01-01 → 2025-02-01 | 2025-12-31 → 2026-01-31 (Sebep: Belirtilmemiş, 0 "
         "asansör etkilendi)",
         "edit_calendar"},
        {"transferred", R"({})",
         "Sözleşme transfer edildi: Bilinmeyen Müşteri → Bilinmeyen Müşteri (İşlemi yapan: Sistem)", "swap_horiz"},
        {"transferred",
         R"({"old_customer_name":"Ali","old_customer_code":"C-1","new_customer_name":"Veli","transferred_by_name":"Ayşe"})",
         "Sözleşme transfer edildi: Ali (C-1) → Veli (İşlemi yapan: Ayşe)", "swap_horiz"},
        {"something_new", R"({})", "Bilinmeyen değişiklik", "info"},
        {"Building_Added", R"({})", "Bilinmeyen değişiklik", "info"},
    };
    for (const Case& c : cases) {
        const ContractChange change = changeOf(c.type, c.details);
        EXPECT_EQ(change.getFormattedMessage(), QString::fromUtf8(c.message)) << c.type << " " << c.details;
        EXPECT_EQ(change.getIconName(), c.icon) << c.type;
    }
}

TEST(ContractChange, DeploymentBuildingValues)
{
    DeploymentDefaultsGuard guard;
    // With no deployment values in force, the building is just called Bina and its missing count
    // is 0.
    EXPECT_EQ(changeOf("building_deactivated", R"({"building_id":"b7"})").getFormattedMessage(),
              "Bina deaktif edildi: Bina (0 asansör)");
    // The first value is the fallback building name, the second the id of the building it belongs
    // to.
    ContractChange::setDeploymentDefaults({QStringLiteral("Merkez Plaza"), QStringLiteral("b7")});
    // The building_id equals the configured b7, so the missing count is filled with 6.
    EXPECT_EQ(changeOf("building_deactivated", R"({"building_id":"b7"})").getFormattedMessage(),
              "Bina deaktif edildi: Merkez Plaza (6 asansör)");
    // The fallback name is used for b8 as well, but the count needs a matching id and therefore
    // stays 0.
    EXPECT_EQ(changeOf("building_deactivated", R"({"building_id":"b8"})").getFormattedMessage(),
              "Bina deaktif edildi: Merkez Plaza (0 asansör)");
    // A count given in the details wins over the one for the matching building: 2 is shown, not 6.
    EXPECT_EQ(changeOf("building_deactivated", R"({"building_id":"b7","elevator_count":2})").getFormattedMessage(),
              "Bina deaktif edildi: Merkez Plaza (2 asansör)");
    // Both ids are empty here, so a bare comparison would find them equal and show 6. The count
    // may be filled in only when the configured id is not empty.
    ContractChange::setDeploymentDefaults({QStringLiteral("Merkez Plaza"), QString()});
    EXPECT_EQ(changeOf("building_deactivated", R"({"building_id":""})").getFormattedMessage(),
              "Bina deaktif edildi: Merkez Plaza (0 asansör)") << "an empty id matches nothing";
}

TEST(ContractChange, WrongKindsInTheDetailsFailTheMessage)
{
    // A value of the wrong kind is not treated like a missing one. A serial_number of 12 throws
    // instead of passing on to elevator_id or the unknown label, and a building_info that is a
    // string throws instead of leaving the name as Bina.
    const std::pair<const char*, const char*> cases[] = {
        {"elevator_price_updated", R"({"serial_number":12})"},
        {"elevator_price_updated", R"({"elevator_id":12})"},
        {"building_deactivated", R"({"building_name":5})"},
        {"building_deactivated", R"({"entity_name":5})"},
        {"building_deactivated", R"({"building_info":"C"})"},
        {"building_deactivated", R"({"building_info":{"name":3}})"},
        {"elevator_removed", R"({"elevator_name":3})"},
        {"elevator_removed", R"({"elevator_info":"Kone"})"},
        {"elevator_maintenance_activated", R"({"elevator_info":[1]})"},
    };
    // Reading and formatting both stand inside the macro, so the check holds whichever of the two
    // steps throws.
    for (const auto& [type, details] : cases)
        EXPECT_THROW(changeOf(type, details).getFormattedMessage(), AppException) << type << " " << details;
}
