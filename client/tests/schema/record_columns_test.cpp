// One full row of each table the records are read from, written by SQL and
// read back through the table interface with the columns the record reads,
// then given to the record's reader: a column the schema lacks fails the
// read, a column of another kind than the record expects fails the record.
#include "models/block.h"
#include "models/building.h"
#include "models/chat_conversation.h"
#include "models/chat_message.h"
#include "models/chat_participant.h"
#include "models/contact_info.h"
#include "models/contract.h"
#include "models/contract_change.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "models/elevator_photo.h"
#include "models/issue.h"
#include "models/issue_maintenance_link.h"
#include "models/maintenance.h"
#include "models/maintenance_media.h"
#include "models/maintenance_photo.h"
#include "models/periodic_maintenance_config.h"
#include "models/related_issue.h"
#include "models/technician_monthly_report.h"
#include "models/technician_note.h"
#include "models/user.h"
#include "services/supabase/supabase_block_service.h"
#include "services/supabase/supabase_maintenance_service.h"
#include "services/supabase/supabase_notification_service.h"
#include "support/backend_testing.h"
#include "utils/firm_time.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using backend::testing::Response;
using backend::testing::Session;
using backend::testing::TestBackend;
using backend::testing::TestUser;

namespace schema_columns {

// Fixed ids of the rows; "@name@" in the SQL below stands for them.
const QString kBuilding = QStringLiteral("0b000000-0000-4000-8000-000000000001");
// The block case writes its own row under kRow, so this id belongs to the parent block, which the
// elevators case points its block_id at.
const QString kBlock = QStringLiteral("0b100000-0000-4000-8000-000000000001");
// Elevators are keyed by short codes here, unlike the other tables, whose ids have the UUID form.
// That is why an elevator's own row needs the separate kRowElevator: kRow would not look like an
// elevator id.
const QString kElevator = QStringLiteral("E-1001");
const QString kMaintenance = QStringLiteral("0c000000-0000-4000-8000-000000000001");
const QString kIssue = QStringLiteral("0d000000-0000-4000-8000-000000000001");
// A second parent issue. related_issues needs two different ends, and issue_photos hangs on this
// one, so a reader that confused the two issues would return the wrong id and fail.
const QString kOtherIssue = QStringLiteral("0d000000-0000-4000-8000-000000000002");
const QString kContract = QStringLiteral("0e000000-0000-4000-8000-000000000001");
const QString kConversation = QStringLiteral("0f000000-0000-4000-8000-000000000001");
// No parent row carries this id. The chat_messages case writes its own row under it instead of
// kRow, and the conversation case uses it as the value of last_message_id without writing a
// message.
const QString kMessage = QStringLiteral("0f100000-0000-4000-8000-000000000001");
const QString kRow = QStringLiteral("0a000000-0000-4000-8000-000000000001");  // each case's own row
const QString kRowElevator = QStringLiteral("E-1002");
// The path is joined from kMaintenance when the program starts. Constants in one source file are
// initialised from top to bottom, so this line has to stay below kMaintenance, or the folder part
// would be built from a string that does not exist yet.
const QString kVisitPhoto = "https://files.test/storage/v1/object/public/issue-photos/maintenances/" + kMaintenance + "/m3.jpg";

// The ids are known only after the backend has created the accounts, so they cannot be constants
// like the ids above. SQL gets them through the placeholders in filled(), and the readers get them
// as an argument. The three fields are plain strings set by position in SetUp, so reordering them
// compiles without complaint and mixes up the roles.
struct Users {
    QString manager;
    QString technician;
    QString customer;  // a building manager
};

// Builds the expected moment for a timestamp that the SQL writes with a trailing Z: utc(2026, 3,
// 1, 10) stands for '2026-03-01T10:00:00Z'. QDateTime compares moments, not wall clocks, so a
// reader that returns the same instant in local time still passes, while one that drops the zone
// and takes 10:00 as local fails wherever local time is not UTC.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// Gives a stored row to the program's reader and checks what it read.
using RowReader = std::function<void(const QJsonObject& row, const Users& users)>;

// One case of the first suite. The rows run after the parent rows, then select and filter form the
// GET, then read receives the returned object. Placeholders are replaced in rows and in filter but
// not in select, so a "@name@" written into select would reach the server as it stands.
struct RecordTable {
    const char* table;
    // The statements run in list order, so a row that refers to the case's own row must come after
    // it. The contract's elevator link and the conversation's participants are written this way,
    // as second statements.
    QStringList rows;  // SQL writing the row (beside the parent rows)
    // This text goes into the query unchanged. Besides plain columns it may hold embedded
    // relations, such as contract_elevator_links(elevator_id), and aliases, such as
    // sourceIssueId:issue_id, which rename a column in the reply.
    QString select;    // the columns (and relations) the record reads
    // The filter has to match exactly one row, because readRow asks for a single object. When it
    // is empty no condition is sent, and the table itself must then hold exactly one row, as
    // company_contact does.
    QString filter;    // picks the one row
    // Runs inside expectReadable, so it may throw. A fatal assertion in it returns from the lambda
    // alone, which is enough to protect the lines after it in the same reader.
    RowReader read;
};

// the table's name in test names and messages
void PrintTo(const RecordTable& c, std::ostream* os) { *os << c.table; }

// Replaces each occurrence of each name in its own copy of the text: "id=eq.@row@" becomes
// "id=eq." followed by kRow. The closing and opening @ keep similar names apart: "@elevator@" does
// not match inside "@row_elevator@", where an underscore stands before the word. A name that is
// not in the list stays in the text, and user names turn into empty strings if SetUp has not
// filled users yet.
QString filled(QString text, const Users& users)
{
    const QList<QPair<const char*, QString>> names{
        {"@building@", kBuilding},
        {"@block@", kBlock},
        {"@elevator@", kElevator},
        {"@maintenance@", kMaintenance},
        {"@issue@", kIssue},
        {"@other_issue@", kOtherIssue},
        {"@contract@", kContract},
        {"@conversation@", kConversation},
        {"@message@", kMessage},
        {"@row@", kRow},
        {"@row_elevator@", kRowElevator},
        {"@manager@", users.manager},
        {"@technician@", users.technician},
        {"@customer@", users.customer},
    };
    // The constants put in contain no @, so a replaced value cannot form a new placeholder, and
    // the order of the pairs has no effect on the result.
    for (const auto& [name, value] : names)
        text.replace(QLatin1String(name), value);
    return text;
}

// The list is built while the test cases are being registered, before any backend or user exists.
// The cases therefore keep placeholders in their SQL and take users as a reader argument, where a
// real user id would not be available yet. To cover another table, add an entry whose SQL fills
// the columns, whose select names what the record reads, and whose filter finds one row.
QList<RecordTable> recordTables()
{
    return {
        {"profiles",
         {"UPDATE public.profiles SET name = 'Ayşe Yılmaz', phone = '05321234567', building_ids = '{@building@}', "
          "is_active = true, identity_number = '12345678901', certificate_number = 'SRT-7', customer_code = 'MK-0042', "
          "building_name = 'Gül Apartmanı', company_name = 'Gül Yönetim Ltd.', is_company = true, "
          "sms_notification = false, email_notification = true, status = 'active', title = 'Site Yöneticisi' "
          "WHERE id = '@customer@'"},
         "id,email,name,phone,role,building_ids,is_active,created_at,updated_at,identity_number,certificate_number,"
         "customer_code,building_name,company_name,is_company,sms_notification,email_notification,status,title",
         "id=eq.@customer@",
         [](const QJsonObject& row, const Users& users) {
             // The profile already exists once the user has been created, so this case updates it
             // where most others insert. One stored row then goes through two readers, because
             // both User and Customer are read from profiles.
             const User u = User::fromJson(row);
             EXPECT_EQ(u.id, users.customer);
             // The UPDATE does not touch the role. The value comes from the account SetUp created
             // with "buildingManager", so this checks that the stored role name maps back to the
             // enum.
             EXPECT_EQ(u.role, UserRole::buildingManager);
             EXPECT_EQ(u.buildingIds, QStringList{kBuilding});
             // The phone and the identity number are compared as text. The leading zero of the
             // phone would be lost if the column or the reader treated it as a number.
             EXPECT_EQ(u.phone, "05321234567");
             EXPECT_EQ(u.identityNumber, "12345678901");
             EXPECT_EQ(u.certificateNumber, "SRT-7");
             // The same row under the customer's field names: the name column arrives as fullName,
             // while the other fields follow their columns.
             const Customer c = Customer::fromJson(row);
             EXPECT_EQ(c.fullName, "Ayşe Yılmaz");
             EXPECT_EQ(c.customerCode, "MK-0042");
             EXPECT_EQ(c.buildingName, "Gül Apartmanı");
             EXPECT_EQ(c.companyName, "Gül Yönetim Ltd.");
             EXPECT_TRUE(c.isActive);
             EXPECT_TRUE(c.isCompany);
             // The two notification flags hold opposite values, so a reader that swapped the
             // columns fails here. With equal values the swap would go unseen.
             EXPECT_FALSE(c.smsNotification);
             EXPECT_TRUE(c.emailNotification);
             EXPECT_EQ(c.status, "active");
             EXPECT_EQ(c.title, "Site Yöneticisi");
         }},
        {"company_contact",
         {"UPDATE public.company_contact SET phone = '0216 555 00 00', email = 'info@firma.test', "
          "address = 'Bağdat Cad. 1, Kadıköy', working_hours = E'Hafta içi 09:00-18:00\\nCumartesi 10:00-14:00', "
          "bank_accounts = '[{\"bank_name\": \"Ziraat Bankası\", \"iban\": \"TR330006100519786457841326\"}]'"},
         "phone,email,address,working_hours,bank_accounts",
         {},
         [](const QJsonObject& row, const Users&) {
             // The UPDATE has no WHERE and the case has no filter, so it relies on the table
             // holding exactly one row before the test begins. With none, the UPDATE would change
             // nothing and the single-object read would fail; with two, the read would fail as
             // well.
             const ContactInfo c = ContactInfo::fromJson(row);
             EXPECT_EQ(c.phone, "0216 555 00 00");
             EXPECT_EQ(c.address, "Bağdat Cad. 1, Kadıköy");
             // The line break passes two levels of escaping. The C++ source writes \\n, the SQL
             // therefore contains \n inside an E'' string, and the database turns that into one
             // newline character, which is what the single \n here stands for. Without the E
             // prefix a backslash and an n would be stored.
             EXPECT_EQ(c.workingHours, "Hafta içi 09:00-18:00\nCumartesi 10:00-14:00");
             // Stops the reader before it indexes an empty list on the next lines. The accounts
             // are elements of one JSON column, so they have no rows of their own.
             ASSERT_EQ(c.bankAccounts.size(), 1);
             EXPECT_EQ(c.bankAccounts[0].bankName, "Ziraat Bankası");
             EXPECT_EQ(c.bankAccounts[0].iban, "TR330006100519786457841326");
         }},
        {"buildings",
         {"INSERT INTO public.buildings (id, name, address, district, province, number_of_floors, number_of_blocks, "
          "type, elevator_ids, manager_id, primary_technician_id, latitude, longitude, geocoded_at, geocoding_source, "
          "geocoding_confidence, formatted_address, is_confirmed, is_active, status, deactivation_date, "
          "deactivation_reason, maintenance_number, last_coordinate_update, coordinate_update_count, tax_number, "
          "tax_office) VALUES ('@row@', 'Gül Apartmanı', 'Moda Cad. 12', 'Kadıköy', 'İstanbul', 8, 2, 'office', "
          "'{@elevator@}', '@customer@', '@technician@', 40.9871, 29.0262, '2026-03-01T10:00:00Z', 'manual', 0.85, "
          "'Moda Cad. 12, Kadıköy/İstanbul', true, true, 'active', '2026-01-15T09:00:00Z', 'Sözleşme yenilendi', "
          "'0042', '2026-03-02T11:30:00Z', 3, '1234567890', 'Kadıköy Vergi Dairesi')"},
         "id,name,address,district,province,number_of_floors,number_of_blocks,type,elevator_ids,"
         "manager:profiles!buildings_manager_id_fkey(*),primary_technician_id,"
         "technician:profiles!buildings_primary_technician_id_fkey(name),created_at,updated_at,latitude,longitude,"
         "geocoded_at,geocoding_source,geocoding_confidence,formatted_address,is_confirmed,is_active,status,"
         "deactivation_date,deactivation_reason,maintenance_number,last_coordinate_update,coordinate_update_count,"
         "tax_number,tax_office",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users& users) {
             // The building holds two references to profiles, so the select names the foreign key
             // of each embedded relation; the table name alone would be ambiguous. The manager is
             // embedded with its full profile and the technician with the name only, and the shape
             // of b.manager and b.technician follows from that.
             const Building b = Building::fromJson(row);
             EXPECT_EQ(b.numberOfFloors, 8);
             EXPECT_EQ(b.numberOfBlocks, 2);
             EXPECT_EQ(b.type, BuildingType::office);
             EXPECT_EQ(b.elevatorIds, QStringList{kElevator});
             ASSERT_TRUE(b.manager.has_value());
             // manager_id itself is not selected, so this id can come only from the embedded
             // profile. A wrong foreign key name or an unreadable profile would show up here or at
             // the assertion above it.
             EXPECT_EQ(b.manager->id, users.customer);
             EXPECT_EQ(b.primaryTechnicianId, users.technician);
             ASSERT_TRUE(b.technician.has_value());
             // Only the kind of the value is checked, because this case does not set the
             // technician's name; it is whatever the account was created with.
             EXPECT_TRUE(b.technician->value("name").isString());
             // EXPECT_EQ compares doubles exactly. It holds because 40.9871 written in the SQL and
             // in this line gives the same double after the trip through JSON; a column that
             // rounded to fewer decimals would fail. The same goes for the longitude and the
             // confidence.
             EXPECT_EQ(b.latitude, 40.9871);
             EXPECT_EQ(b.longitude, 29.0262);
             EXPECT_EQ(b.geocodedAt, utc(2026, 3, 1, 10));
             EXPECT_EQ(b.geocodingSource, "manual");
             EXPECT_EQ(b.geocodingConfidence, 0.85);
             EXPECT_EQ(b.formattedAddress, "Moda Cad. 12, Kadıköy/İstanbul");
             EXPECT_EQ(b.isConfirmed, true);
             // The row is active and still carries a deactivation date and reason. The columns are
             // filled and checked independently of each other, so the combination need not
             // describe a real building.
             EXPECT_EQ(b.deactivationDate, utc(2026, 1, 15, 9));
             EXPECT_EQ(b.deactivationReason, "Sözleşme yenilendi");
             // The number is text: a numeric column or reader would turn "0042" into 42.
             EXPECT_EQ(b.maintenanceNumber, "0042");
             EXPECT_EQ(b.lastCoordinateUpdate, utc(2026, 3, 2, 11, 30));
             EXPECT_EQ(b.coordinateUpdateCount, 3);
             EXPECT_EQ(b.taxNumber, "1234567890");
             EXPECT_EQ(b.taxOffice, "Kadıköy Vergi Dairesi");
         }},
        {"blocks",
         {"INSERT INTO public.blocks (id, building_id, name, description, include_in_maintenance, is_in_maintenance) "
          "VALUES ('@row@', '@building@', 'B Blok', '8 katlı blok', false, false)"},
         "id,name,building_id,description,include_in_maintenance,is_in_maintenance,created_at,updated_at",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users&) {
             // The service's mapping is the reader here, not a fromJson of the record. The
             // description and is_in_maintenance are selected but not compared: for them the case
             // proves that the columns exist and that their values do not upset the mapping.
             const Block b = SupabaseBlockService::mapFromDatabase(row);
             EXPECT_EQ(b.name, "B Blok");
             EXPECT_EQ(b.buildingId, kBuilding);
             EXPECT_FALSE(b.includeInMaintenance);
         }},
        {"elevators",
         {"INSERT INTO public.elevators (id, building_id, block_id, building_name, serial_number, manufacturer, model, "
          "custom_label, province, district, address, building_address, elevator_type, label_color, capacity_kg, "
          "floors_served, monthly_maintenance_fee, last_maintenance_date, last_inspection_date, installation_date, "
          "warranty_end_date, include_in_maintenance, issue_ids, maintenance_ids, status, needs_maintenance, "
          "location_in_building, building_info, elevator_code, is_active, notes, manager_name, manager_contact, "
          "maintenance_months, off_season_fee_policy, off_season_discounted_fee, technical_specifications) "
          "VALUES ('@row_elevator@', '@building@', '@block@', 'Gül Apartmanı', '9123', 'Kone', 'MonoSpace', "
          "'A Blok Asansör 1', 'İstanbul', 'Kadıköy', 'Moda Cad. 12', 'Moda Cad. 12/A', 'hospital', 'red', 630, 8, "
          "1500, '2026-02-10T08:00:00Z', '2025-11-05T08:00:00Z', '2019-05-01T00:00:00Z', '2027-03-01T00:00:00Z', "
          "true, '{@issue@}', '{@maintenance@}', 'outOfService', true, 'Giriş katı', 'Anahtar kapıcıda', 'ASN-7', "
          "true, 'Kapı sensörü yenilendi', 'Ayşe Yılmaz', '05321234567', '{1,4,7,10}', 'discount', 750, "
          "'{\"monthly_maintenance_fee\": 1500, \"includeInMaintenance\": true, \"includeVAT\": true, "
          "\"hasWarranty\": true, \"speed\": 1.6, \"hasGear\": true, \"ropeSize\": \"10 mm\", \"hasMotor\": false, "
          "\"contract_start_date\": \"2026-01-01T00:00:00Z\", \"contract_end_date\": \"2026-12-31T00:00:00Z\"}')"},
         "id,building_id,building_name,serial_number,manufacturer,model,custom_label,province,district,address,"
         "building_address,elevator_type,label_color,capacity_kg,floors_served,monthly_maintenance_fee,"
         "last_maintenance_date,last_inspection_date,installation_date,warranty_end_date,created_at,updated_at,"
         "include_in_maintenance,issue_ids,maintenance_ids,status,needs_maintenance,location_in_building,building_info,"
         "block_id,elevator_code,is_active,notes,manager_name,manager_contact,maintenance_months,off_season_fee_policy,"
         "off_season_discounted_fee,technical_specifications",
         "id=eq.@row_elevator@",
         [](const QJsonObject& row, const Users&) {
             // The record is put together from two places: ordinary columns and the
             // technical_specifications object. The keys of that object mix snake_case
             // (contract_start_date) with camelCase (includeVAT, ropeSize), so the reader has to
             // accept each key in the spelling shown in the SQL.
             const Elevator e = Elevator::fromJson(row);
             EXPECT_EQ(e.id, kRowElevator);
             EXPECT_EQ(e.buildingId, kBuilding);
             EXPECT_EQ(e.serialNumber, "9123");
             // Several fields are named differently from their columns: manufacturer becomes
             // brand, custom_label becomes rawCustomLabel, floors_served becomes numberOfStops and
             // last_inspection_date becomes lastPeriodicControl. Renaming a field does not rename
             // its column, and the other way round.
             EXPECT_EQ(e.brand, "Kone");
             EXPECT_EQ(e.rawCustomLabel, "A Blok Asansör 1");
             EXPECT_EQ(e.buildingAddress, "Moda Cad. 12/A");
             EXPECT_EQ(e.type, ElevatorType::hospital);
             EXPECT_EQ(e.labelColor, LabelColor::red);
             EXPECT_EQ(e.capacity, 630);
             EXPECT_EQ(e.numberOfStops, 8);
             // The fee is 1500 both in the column and in the specifications, so this line cannot
             // tell which of the two the reader takes. Give them different values before relying
             // on it for that question.
             EXPECT_EQ(e.monthlyMaintenanceFee, 1500);
             EXPECT_EQ(e.lastMaintenance, utc(2026, 2, 10, 8));
             EXPECT_EQ(e.lastPeriodicControl, utc(2025, 11, 5, 8));
             // No contract date is among the selected columns, so both contract dates can come
             // only from technical_specifications. The VAT, speed, gear, motor and rope values
             // below have the same single source.
             EXPECT_EQ(e.contractStart, utc(2026, 1, 1));
             EXPECT_EQ(e.contractEnd, utc(2026, 12, 31));
             // The warranty's end is an ordinary column, but the hasWarranty flag checked below is
             // read from the specifications, so the two belong together in meaning and not in
             // storage.
             EXPECT_EQ(e.warrantyEnd, utc(2027, 3, 1));
             EXPECT_TRUE(e.includeVAT);
             EXPECT_TRUE(e.hasWarranty);
             EXPECT_EQ(e.speed, 1.6);
             EXPECT_EQ(e.hasGear, true);
             // The key is present with the value false, and false has to arrive as false; the gear
             // flag above covers the opposite value.
             EXPECT_EQ(e.hasMotor, false);
             EXPECT_EQ(e.ropeSize, "10 mm");
             EXPECT_EQ(e.issueIds, QStringList{kIssue});
             EXPECT_EQ(e.maintenanceIds, QStringList{kMaintenance});
             EXPECT_EQ(e.status, "outOfService");
             EXPECT_TRUE(e.needsMaintenance);
             EXPECT_EQ(e.location, "Giriş katı");
             EXPECT_EQ(e.buildingInfo, "Anahtar kapıcıda");
             EXPECT_EQ(e.blockId, kBlock);
             EXPECT_EQ(e.elevatorCode, "ASN-7");
             EXPECT_EQ(e.notes, "Kapı sensörü yenilendi");
             EXPECT_EQ(e.managerName, "Ayşe Yılmaz");
             EXPECT_EQ(e.managerContact, "05321234567");
             // The integer array '{1,4,7,10}' arrives as a JSON array and its order is part of the
             // comparison. The parentheses around the list are needed because the macro would
             // otherwise split its arguments at the commas.
             EXPECT_EQ(e.maintenanceMonths, (QList<int>{1, 4, 7, 10}));
             EXPECT_EQ(e.offSeasonFeePolicy, "discount");
             EXPECT_EQ(e.offSeasonDiscountedFee, 750);
         }},
        // uploaded_by_name is no column: the gallery's function replies add it
        {"elevator_photos",
         {"INSERT INTO public.elevator_photos (id, elevator_id, photo_url, description, photo_order, file_size, "
          "uploaded_by, uploaded_at, deleted_at, deleted_by) VALUES ('@row@', '@elevator@', "
          "'https://files.test/elevator.jpg', 'Makine dairesi', 2, 204800, '@technician@', '2026-03-03T12:00:00Z', "
          "'2026-03-04T12:00:00Z', '@manager@')"},
         "id,elevator_id,photo_url,description,photo_order,file_size,uploaded_by,uploaded_at,deleted_at,deleted_by,"
         "created_at,updated_at",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users& users) {
             // The row is written as already deleted. The manager's session must still receive it,
             // because readRow fails when no row comes back; a rule that hid deleted photos from
             // the table interface would break this case.
             const ElevatorPhoto p = ElevatorPhoto::fromJson(row);
             EXPECT_EQ(p.id, kRow);
             EXPECT_EQ(p.elevatorId, kElevator);
             EXPECT_EQ(p.photoUrl, "https://files.test/elevator.jpg");
             EXPECT_EQ(p.description, "Makine dairesi");
             EXPECT_EQ(p.photoOrder, 2);
             EXPECT_EQ(p.fileSize, 204800);
             // The uploader is the technician and the deleter is the manager, so a reader that
             // mixed the two user columns would fail.
             EXPECT_EQ(p.uploadedBy, users.technician);
             EXPECT_EQ(p.uploadedAt, utc(2026, 3, 3, 12));
             EXPECT_EQ(p.deletedAt, utc(2026, 3, 4, 12));
             EXPECT_EQ(p.deletedBy, users.manager);
         }},
        // no reader of its own: the columns only
        {"elevator_persistent_issues",
         {"INSERT INTO public.elevator_persistent_issues (id, elevator_id, checklist_item_title, first_detected_at, "
          "last_detected_at, detection_count, is_active, created_by, resolved_at, resolved_by, resolution_notes) "
          "VALUES ('@row@', '@elevator@', 'Kapı kilidi', '2026-01-10T09:00:00Z', '2026-03-10T09:00:00Z', 3, false, "
          "'@technician@', '2026-03-11T09:00:00Z', '@manager@', 'Kilit değişti')"},
         "id,elevator_id,checklist_item_title,first_detected_at,last_detected_at,detection_count,is_active,created_by,"
         "resolved_at,resolved_by,resolution_notes,created_at,updated_at",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users&) {
             // The comparison is made on QJsonValue and therefore checks the kind as well as the
             // value: the text "3" or a null would not equal the number 3. With no record to
             // convert the row, this is where a column of another kind would show.
             EXPECT_EQ(row.value("detection_count"), QJsonValue(3));
             EXPECT_EQ(row.value("is_active"), QJsonValue(false));
             EXPECT_TRUE(row.value("resolved_at").isString());
         }},
        {"periodic_maintenance_configs",
         {"INSERT INTO public.periodic_maintenance_configs (id, elevator_id, is_active, last_completed_month, "
          "last_completed_year, next_generation_date) VALUES ('@row@', '@elevator@', false, 4, 2026, "
          "'2026-05-01T00:00:00Z')"},
         "id,elevator_id,is_active,last_completed_month,last_completed_year,created_at,updated_at",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users&) {
             // The INSERT also fills next_generation_date, which is missing from the select. The
             // schema must have that column for the row to be written, but the record does not
             // read it.
             const PeriodicMaintenanceConfig c = PeriodicMaintenanceConfig::fromJson(row);
             EXPECT_EQ(c.id, kRow);
             EXPECT_EQ(c.elevatorId, kElevator);
             EXPECT_FALSE(c.isActive);
             EXPECT_EQ(c.lastCompletedMonth, 4);
             EXPECT_EQ(c.lastCompletedYear, 2026);
         }},
        {"maintenances",
         {"INSERT INTO public.maintenances (id, elevator_id, technician_id, technician_name, date, status, description, "
          "checklist, checklist_json, start_time, end_time, notes, next_maintenance_notes, photos, scheduled_date, "
          "customer_rating, is_periodic, maintenance_month, maintenance_year, replaced_parts, current_checklist_state, "
          "paused_checklist_state, current_notes, current_photos, elapsed_time_seconds, last_paused_at, building_name, "
          "elevator_name) VALUES ('@row@', '@elevator@', '@technician@', 'Mehmet Usta', "
          "'2026-03-05T08:00:00Z', 'paused', 'Nisan bakımı', "
          "'[{\"title\": \"Kapı kilidi\", \"is_suitable\": true}, {\"title\": \"Halat\", \"is_unsuitable\": true}]', "
          "'[{\"title\": \"Kapı kilidi\", \"is_suitable\": true}, {\"title\": \"Halat\", \"is_unsuitable\": true}]', "
          "'2026-03-05T08:10:00Z', '2026-03-05T09:40:00Z', 'Halat gergin', 'Halat değişmeli', "
          "'{https://files.test/m1.jpg,https://files.test/m2.jpg}', '2026-03-05T07:00:00Z', 4.5, true, 4, 2026, "
          "'[{\"name\": \"Halat\", \"quantity\": 2, \"unit\": \"m\"}]', '{\"Kapı kilidi\": {\"is_suitable\": true}}', "
          "'{\"Halat\": {\"is_unsuitable\": true}}', 'Ara verildi', '{https://files.test/m3.jpg}', 1800, "
          "'2026-03-05T09:00:00Z', 'Gül Apartmanı', 'A Blok Asansör 1')"},
         "id,elevator_id,date,status,description,checklist,technician_id,technician_name,created_at,updated_at,notes,"
         "next_maintenance_notes,photos,is_periodic,maintenance_month,maintenance_year,replaced_parts,"
         "current_checklist_state,paused_checklist_state,current_notes,current_photos,elapsed_time_seconds,"
         "last_paused_at,start_time,end_time,scheduled_date,customer_rating,building_name,elevator_name,"
         "elevators(custom_label,elevator_code,buildings(name))",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users& users) {
             // The same list is written to checklist and to checklist_json, and only checklist is
             // selected. The embedded elevator with its building adds nested objects to the row,
             // and the reader has to accept them beside the row's own name columns.
             const Maintenance m = Maintenance::fromJson(row);
             EXPECT_EQ(m.id, kRow);
             EXPECT_EQ(m.elevatorId, kElevator);
             EXPECT_EQ(m.date, utc(2026, 3, 5, 8));
             EXPECT_EQ(m.status, MaintenanceStatus::PAUSED);
             // The size is asserted first because the next lines index the second element. The
             // order of the JSON list must survive: "Halat" is written second and expected at
             // index 1.
             ASSERT_EQ(m.checklist.size(), 2);
             EXPECT_EQ(m.checklist[1].title, "Halat");
             EXPECT_EQ(m.checklist[1].isUnsuitable, true);
             EXPECT_EQ(m.technicianId, users.technician);
             EXPECT_EQ(m.nextMaintenanceNotes, "Halat değişmeli");
             // Two values check both the number and the order of a text array. They need the extra
             // parentheses because of the comma between them; the one-element lists elsewhere do
             // without.
             EXPECT_EQ(m.photos, (QStringList{"https://files.test/m1.jpg", "https://files.test/m2.jpg"}));
             EXPECT_TRUE(m.isPeriodic);
             EXPECT_EQ(m.maintenanceMonth, 4);
             EXPECT_EQ(m.maintenanceYear, 2026);
             ASSERT_TRUE(m.replacedParts.has_value());
             // The parts stay a raw JSON array in the record, so the test unpacks the object
             // itself. The quantity was written as the number 2 and has to remain a number.
             EXPECT_EQ(m.replacedParts->at(0).toObject().value("quantity"), QJsonValue(2));
             ASSERT_TRUE(m.currentChecklistState.has_value());
             // The checklist states are objects keyed by the item's title, so Turkish letters and
             // spaces become part of the keys and must survive unchanged. The current state holds
             // one title and the paused state the other, which makes a mix-up of the two columns
             // visible.
             EXPECT_TRUE(m.currentChecklistState->value("Kapı kilidi").isObject());
             ASSERT_TRUE(m.pausedChecklistState.has_value());
             EXPECT_TRUE(m.pausedChecklistState->value("Halat").isObject());
             EXPECT_EQ(m.currentNotes, "Ara verildi");
             EXPECT_EQ(m.currentPhotos, QStringList{"https://files.test/m3.jpg"});
             EXPECT_EQ(m.elapsedTimeSeconds, 1800);
             // From here to the scheduled date only presence is checked. A reader that moved these
             // times by a zone offset would still pass; of the row's timestamps, only date is
             // compared as a moment.
             EXPECT_TRUE(m.lastPausedAt.has_value());
             EXPECT_TRUE(m.startTime.has_value());
             EXPECT_TRUE(m.endTime.has_value());
             EXPECT_TRUE(m.scheduledDate.has_value());
             // The half makes the check useful: a column or a field of whole numbers could not
             // return 4.5.
             EXPECT_EQ(m.customerRating, 4.5);
             EXPECT_EQ(m.buildingName, "Gül Apartmanı");
             // The parent elevator is inserted with an id and a building only, so this label comes
             // from the elevator_name column and not from the embedded elevator. The building's
             // name is the same in both places, so the line above does not separate its sources.
             EXPECT_EQ(m.elevatorName, "A Blok Asansör 1");
         }},
        {"maintenance_photos",
         {"INSERT INTO public.maintenance_photos (id, maintenance_id, checklist_item_id, photo_url, media_type, "
          "file_size, duration_seconds, uploaded_by, uploaded_at, description, component_type) VALUES ('@row@', "
          "'@maintenance@', 'halat', 'https://files.test/m.mp4', 'video', 5242880, 12, '@technician@', "
          "'2026-03-05T09:30:00Z', 'Halat sesi', 'rope')"},
         "id,maintenance_id,checklist_item_id,photo_url,media_type,file_size,duration_seconds,uploaded_by,uploaded_at,"
         "description,component_type",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users& users) {
             // One reader serves maintenance_photos and issue_photos. The row here has a
             // maintenance_id and no issue_id, so entityId must take the maintenance and
             // isForIssue must be false; the issue_photos case checks the other branch.
             const MaintenanceMedia m = MaintenanceMedia::fromJson(row);
             EXPECT_EQ(m.id, kRow);
             EXPECT_EQ(m.entityId, kMaintenance);
             EXPECT_EQ(m.photoUrl, "https://files.test/m.mp4");
             EXPECT_EQ(m.uploadedAt, utc(2026, 3, 5, 9, 30));
             EXPECT_EQ(m.description, "Halat sesi");
             EXPECT_EQ(m.componentType, "rope");
             EXPECT_FALSE(m.isForIssue);
             EXPECT_EQ(m.checklistItemId, "halat");
             // The stored word 'video' selects the enum value. The other media word, 'image', is
             // covered by the issue photo and maps to MediaType::photo, so the stored words and
             // the enum names are not the same set.
             EXPECT_EQ(m.mediaType, MediaType::video);
             EXPECT_EQ(m.fileSize, 5242880);
             EXPECT_EQ(m.durationSeconds, 12);
             EXPECT_EQ(m.uploadedBy, users.technician);
         }},
        {"issues",
         {"INSERT INTO public.issues (id, elevator_id, building_name, title, description, technician_id, "
          "technician_name, building_manager_id, detected_during_maintenance_id, detected_by, is_urgent, severity, "
          "fault_category, status, is_archived, reported_at, start_time, end_time, resolved_at, estimated_time_hours, "
          "resolution_notes, labor_cost, parts_cost, total_cost, replaced_parts_notes, payment_status, manager_remarks, "
          "parts_used, images, checklist_items, current_checklist_state, paused_checklist_state, current_notes, "
          "current_photos, elapsed_time_seconds, last_paused_at, is_manager_approved, manager_approval_date) "
          "VALUES ('@row@', '@elevator@', 'Gül Apartmanı', 'Kapı açılmıyor', 'Zemin katta kapı açılmıyor', "
          "'@technician@', 'Mehmet Usta', '@customer@', '@maintenance@', '@technician@', true, 'critical', 'door', "
          "'PendingApproval', false, '2026-03-05T09:45:00Z', '2026-03-05T10:00:00Z', '2026-03-05T11:00:00Z', "
          "'2026-03-05T11:05:00Z', 2, 'Kapı motoru değişti', 400, 1250.5, 1650.5, 'Kapı motoru', 'paid', "
          "'Onaylandı', '[{\"name\": \"Kapı motoru\", \"quantity\": 1, \"price\": 1250.5, \"isPaid\": true, "
          "\"paymentMethod\": \"cash\"}]', '{https://files.test/i1.jpg}', "
          "'[{\"title\": \"Kapı motoru\", \"is_solved\": true}]', '{\"Kapı motoru\": {\"is_solved\": true}}', "
          "'{\"Kapı motoru\": {\"is_solved\": false}}', 'Parça bekleniyor', '{https://files.test/i2.jpg}', 3600, "
          "'2026-03-05T10:30:00Z', true, '2026-03-06T08:00:00Z')"},
         "id,elevator_id,building_name,title,description,technician_id,technician_name,is_urgent,reported_at,start_time,"
         "end_time,resolved_at,fault_category,estimated_time_hours,resolution_notes,labor_cost,parts_cost,total_cost,"
         "replaced_parts_notes,payment_status,manager_remarks,parts_used,detected_during_maintenance_id,severity,images,"
         "status,is_archived,created_at,updated_at,detected_by,building_manager_id,checklist_items,"
         "current_checklist_state,paused_checklist_state,current_notes,current_photos,elapsed_time_seconds,"
         "last_paused_at,is_manager_approved,manager_approval_date",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users& users) {
             // The record uses shorter names than the table: fault_category is read as category,
             // reported_at as reportTime, resolved_at as resolvedTime and estimated_time_hours as
             // estimatedTime.
             const Issue i = Issue::fromJson(row);
             EXPECT_EQ(i.id, kRow);
             EXPECT_EQ(i.elevatorId, kElevator);
             EXPECT_EQ(i.buildingName, "Gül Apartmanı");
             EXPECT_EQ(i.technicianId, users.technician);
             EXPECT_TRUE(i.isUrgent);
             EXPECT_EQ(i.severity, IssueSeverity::CRITICAL);
             EXPECT_EQ(i.category, "door");
             // The status is stored as 'PendingApproval' with a capital P, while the severity is
             // stored in lower case as 'critical'. The reader has to match each spelling as it
             // stands in the table.
             EXPECT_EQ(i.status, IssueStatus::pendingApproval);
             EXPECT_EQ(i.reportTime, utc(2026, 3, 5, 9, 45));
             EXPECT_TRUE(i.startTime.has_value());
             EXPECT_TRUE(i.endTime.has_value());
             EXPECT_TRUE(i.resolvedTime.has_value());
             EXPECT_EQ(i.estimatedTime, 2);
             EXPECT_EQ(i.laborCost, 400);
             EXPECT_EQ(i.partsCost, 1250.5);
             // The SQL writes the total itself, 400 + 1250.5 = 1650.5, so this checks the stored
             // column. The issue case of the second suite sets only the two parts and still
             // expects their sum.
             EXPECT_EQ(i.storedTotalCost, 1650.5);
             EXPECT_EQ(i.paymentStatus, PaymentStatus::paid);
             EXPECT_EQ(i.managerRemarks, "Onaylandı");
             ASSERT_TRUE(i.parts.has_value());
             // Only the number of parts is checked. The price, the paid flag and the payment
             // method in the JSON have to be readable but are not compared.
             ASSERT_EQ(i.parts->size(), 1);
             EXPECT_EQ(i.detectedDuringMaintenanceId, kMaintenance);
             EXPECT_EQ(i.images, QStringList{"https://files.test/i1.jpg"});
             EXPECT_EQ(i.detectedBy, users.technician);
             EXPECT_EQ(i.buildingManagerId, users.customer);
             ASSERT_TRUE(i.checklistItems.has_value());
             ASSERT_EQ(i.checklistItems->size(), 1);
             // The item is solved in checklist_items and in the current state but not in the
             // paused state. Reading the list from the paused state would therefore give false and
             // fail.
             EXPECT_EQ(i.checklistItems->at(0).isSolved, true);
             EXPECT_TRUE(i.currentChecklistState.has_value());
             EXPECT_TRUE(i.pausedChecklistState.has_value());
             EXPECT_EQ(i.currentNotes, "Parça bekleniyor");
             EXPECT_EQ(i.currentPhotos, QStringList{"https://files.test/i2.jpg"});
             EXPECT_EQ(i.elapsedTimeSeconds, 3600);
             EXPECT_TRUE(i.lastPausedAt.has_value());
             EXPECT_EQ(i.isManagerApproved, true);
             EXPECT_TRUE(i.managerApprovalDate.has_value());
         }},
        {"issue_photos",
         {"INSERT INTO public.issue_photos (id, issue_id, checklist_item_id, photo_url, media_type, file_size, "
          "duration_seconds, uploaded_by, uploaded_at, description, component_type) VALUES ('@row@', '@other_issue@', "
          "'kapi', 'https://files.test/i.jpg', 'image', 102400, 0, '@technician@', '2026-03-05T10:15:00Z', "
          "'Kapı paneli', 'door')"},
         "id,issue_id,checklist_item_id,photo_url,media_type,file_size,duration_seconds,uploaded_by,uploaded_at,"
         "description,component_type",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users&) {
             // The counterpart of the maintenance photo: the id arrives in issue_id, so entityId
             // takes the issue and isForIssue becomes true.
             const MaintenanceMedia m = MaintenanceMedia::fromJson(row);
             EXPECT_EQ(m.entityId, kOtherIssue);
             EXPECT_TRUE(m.isForIssue);
             EXPECT_EQ(m.mediaType, MediaType::photo);
             EXPECT_EQ(m.fileSize, 102400);
             // A stored zero has to come back as 0. A reader that treated zero as "no duration"
             // would fail here.
             EXPECT_EQ(m.durationSeconds, 0);
             EXPECT_EQ(m.componentType, "door");
         }},
        {"issue_maintenance_links",
         {"INSERT INTO public.issue_maintenance_links (id, issue_id, maintenance_id, link_type, status, "
          "resolution_notes, created_by) VALUES ('@row@', '@issue@', '@maintenance@', 'repair', 'in_progress', "
          "'Parça sipariş edildi', '@manager@')"},
         "id,issue_id,maintenance_id,link_type,created_at,created_by,status,resolution_notes",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users& users) {
             // The stored 'in_progress' has to become LinkStatus::inProgress. The expected creator
             // is the manager, as written, and not the technician.
             const IssueMaintenanceLink l = IssueMaintenanceLink::fromJson(row);
             EXPECT_EQ(l.id, kRow);
             EXPECT_EQ(l.issueId, kIssue);
             EXPECT_EQ(l.maintenanceId, kMaintenance);
             EXPECT_EQ(l.linkType, LinkType::repair);
             EXPECT_EQ(l.status, LinkStatus::inProgress);
             EXPECT_EQ(l.createdBy, users.manager);
             EXPECT_EQ(l.resolutionNotes, "Parça sipariş edildi");
         }},
        // The record reads camelCase keys; the table's columns arrive under them by select aliases.
        {"related_issues",
         {"INSERT INTO public.related_issues (id, issue_id, related_issue_id, relationship_type, notes, created_by) "
          "VALUES ('@row@', '@issue@', '@other_issue@', 'follow_up', 'Aynı kapı', '@manager@')"},
         "id,sourceIssueId:issue_id,relatedIssueId:related_issue_id,relationshipType:relationship_type,"
         "createdAt:created_at,notes",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users&) {
             // The aliases change only the keys of the reply. The values keep the table's
             // spelling, so the reader still has to turn 'follow_up' into
             // RelationshipType::followUp. The two ends are different issues, which makes
             // exchanged aliases fail.
             const RelatedIssue r = RelatedIssue::fromJson(row);
             EXPECT_EQ(r.id, kRow);
             EXPECT_EQ(r.sourceIssueId, kIssue);
             EXPECT_EQ(r.relatedIssueId, kOtherIssue);
             EXPECT_EQ(r.relationshipType, RelationshipType::followUp);
             EXPECT_EQ(r.notes, "Aynı kapı");
         }},
        {"contracts",
         {"INSERT INTO public.contracts (id, document_number, title, status, customer_id, building_id, created_by, "
          "customer_name, building_name, contract_start_date, contract_end_date, monthly_maintenance_fee, has_warranty, "
          "warranty_end_date, file_path, contract_details, original_contract_id, contract_source) VALUES ('@row@', "
          "'SZL-2026-001', 'Bakım sözleşmesi 2026', 'active', '@customer@', '@building@', '@manager@', 'Ayşe Yılmaz', "
          "'Gül Apartmanı', '2026-01-01T00:00:00Z', '2026-12-31T00:00:00Z', 1500.75, true, '2027-03-01T00:00:00Z', "
          "'2026-01/SZL-2026-001.pdf', '{\"elevators\": [{\"id\": \"@elevator@\", \"serial_number\": \"9123\", "
          "\"brand\": \"Kone\", \"capacity\": 630, \"speed\": 1.6, \"number_of_stops\": 8, \"monthly_fee\": 1500.75, "
          "\"has_warranty\": true, \"warranty_end_date\": \"2027-03-01T00:00:00Z\"}], "
          "\"customerInfo\": {\"name\": \"Ayşe Yılmaz\"}, \"buildingInfo\": {\"name\": \"Gül Apartmanı\"}}', "
          "'@contract@', 'renewal')",
          "INSERT INTO public.contract_elevator_links (contract_id, elevator_id) VALUES ('@row@', '@elevator@')"},
         "id,document_number,title,status,customer_id,building_id,created_by,created_at,updated_at,contract_start_date,"
         "contract_end_date,monthly_maintenance_fee,has_warranty,warranty_end_date,file_path,contract_details,"
         "original_contract_id,contract_source,customer_name,building_name,contract_elevator_links(elevator_id)",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users& users) {
             // The contract's elevators live in a link table, so the reader takes their ids as a
             // second argument. The embedded relation arrives as an array of objects, here one
             // object with elevator_id "E-1001", and the loop flattens it to the list ["E-1001"].
             // If the relation were absent, toArray() would give an empty array and the check of
             // elevatorIds below would fail.
             QStringList ids;
             for (const QJsonValue& link : row.value("contract_elevator_links").toArray())
                 ids.append(link.toObject().value("elevator_id").toString());
             const Contract c = Contract::fromJson(row, ids);
             EXPECT_EQ(c.documentNumber, "SZL-2026-001");
             EXPECT_EQ(c.status, "active");
             EXPECT_EQ(c.customerId, users.customer);
             EXPECT_EQ(c.createdBy, users.manager);
             EXPECT_EQ(c.contractStartDate, utc(2026, 1, 1));
             EXPECT_EQ(c.contractEndDate, utc(2026, 12, 31));
             EXPECT_EQ(c.monthlyMaintenanceFee, 1500.75);
             EXPECT_TRUE(c.hasWarranty);
             EXPECT_EQ(c.warrantyEndDate, utc(2027, 3, 1));
             EXPECT_EQ(c.filePath, "2026-01/SZL-2026-001.pdf");
             // The renewed contract points at the parent contract, which must therefore be written
             // first; the parent rows take care of that.
             EXPECT_EQ(c.originalContractId, kContract);
             EXPECT_EQ(c.contractSource, "renewal");
             EXPECT_EQ(c.customerName, "Ayşe Yılmaz");
             EXPECT_EQ(c.buildingName, "Gül Apartmanı");
             EXPECT_EQ(c.elevatorIds, QStringList{kElevator});
             // The specs are worked out from the elevators list inside contract_details, not from
             // the link table. One entry was written there, so one is expected, and the assertion
             // guards the indexing that follows.
             const QList<ElevatorTechnicalSpecs> specs = c.elevatorSpecs();
             ASSERT_EQ(specs.size(), 1);
             EXPECT_EQ(specs[0].capacity, 630);
             EXPECT_EQ(specs[0].monthlyFee, 1500.75);
         }},
        {"contract_changes",
         {"INSERT INTO public.contract_changes (id, contract_id, change_type, change_details, created_by) "
          "VALUES ('@row@', '@contract@', 'status_changed', '{\"old_status\": \"active\", \"new_status\": \"renewed\"}', "
          "'@manager@')"},
         "id,contract_id,change_type,change_details,created_by,created_at",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users&) {
             // The record is read through accessor methods and built by fromMap, unlike the
             // records with public fields around it. The details stay JSON, so the new status is
             // looked up by its key.
             const ContractChange c = ContractChange::fromMap(row);
             EXPECT_EQ(c.id(), kRow);
             EXPECT_EQ(c.changeType(), "status_changed");
             EXPECT_EQ(c.changeDetails().value("new_status"), QJsonValue("renewed"));
             // The INSERT leaves created_at out, so a valid date shows that the table fills the
             // column itself and that the reader understands the form it is sent in.
             EXPECT_TRUE(c.createdAt().isValid());
         }},
        {"technician_notes",
         {"INSERT INTO public.technician_notes (id, technician_id, title, content, note_type, priority, category, "
          "building_id, elevator_id, maintenance_id, issue_id, is_completed, reminder_datetime, due_date, add_to_agenda, "
          "scheduled_date, start_time, end_time, is_all_day, is_recurring, recurring_pattern, duration_minutes, "
          "agenda_status, notification_settings, photos, related_building_info, related_elevator_info, "
          "related_customer_info, related_maintenance_info, related_issue_info, created_by, assigned_by, completed_at) "
          "VALUES ('@row@', '@technician@', 'Halat kontrolü', 'Halat gerginliğini ölç', 'manager_assigned', 'urgent', "
          "'elevator', '@building@', '@elevator@', '@maintenance@', '@issue@', true, '2026-03-09T08:00:00Z', "
          "'2026-03-10T17:00:00Z', true, '2026-03-10', '09:30', '10:15', false, true, '{\"frequency\": \"weekly\"}', "
          "45, 'in_progress', '{\"remind_before_minutes\": 15}', '{https://files.test/n1.jpg}', "
          "'{\"name\": \"Gül Apartmanı\"}', '{\"custom_label\": \"A Blok Asansör 1\"}', '{\"name\": \"Ayşe Yılmaz\"}', "
          "'{\"date\": \"2026-03-05\"}', '{\"title\": \"Kapı açılmıyor\"}', '@manager@', '@manager@', "
          "'2026-03-10T10:20:00Z')"},
         "id,technician_id,title,content,note_type,priority,category,building_id,elevator_id,maintenance_id,issue_id,"
         "is_completed,reminder_datetime,due_date,add_to_agenda,scheduled_date,start_time,end_time,is_all_day,"
         "is_recurring,recurring_pattern,duration_minutes,agenda_status,notification_settings,photos,"
         "related_building_info,related_elevator_info,related_customer_info,related_maintenance_info,related_issue_info,"
         "created_by,assigned_by,created_at,updated_at,completed_at",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users& users) {
             // The note is marked complete while its agenda status is still 'in_progress'. As in
             // the buildings case, each column is checked on its own and the row need not be
             // consistent in meaning.
             const TechnicianNote n = TechnicianNote::fromJson(row);
             EXPECT_EQ(n.technicianId, users.technician);
             EXPECT_EQ(n.noteType, TechnicianNoteType::managerAssigned);
             EXPECT_EQ(n.priority, TechnicianNotePriority::urgent);
             EXPECT_EQ(n.category, TechnicianNoteCategory::elevator);
             EXPECT_EQ(n.buildingId, kBuilding);
             EXPECT_EQ(n.elevatorId, kElevator);
             EXPECT_EQ(n.maintenanceId, kMaintenance);
             EXPECT_EQ(n.issueId, kIssue);
             EXPECT_TRUE(n.isCompleted);
             EXPECT_TRUE(n.reminderDateTime.has_value());
             EXPECT_TRUE(n.dueDate.has_value());
             EXPECT_TRUE(n.addToAgenda);
             ASSERT_TRUE(n.scheduledDate.has_value());
             // Only the calendar day is compared, because the SQL writes a date without a time.
             // The usual danger with such a value is a zone conversion that moves it over
             // midnight, to 9 or 11 March, and this check would catch it.
             EXPECT_EQ(n.scheduledDate->date(), QDate(2026, 3, 10));
             // The times of day are compared as exact text, so "09:30:00" would fail. Whatever
             // form the column returns, the record must hold hours and minutes only.
             EXPECT_EQ(n.startTime, "09:30");
             EXPECT_EQ(n.endTime, "10:15");
             EXPECT_TRUE(n.isRecurring);
             ASSERT_TRUE(n.recurringPattern.has_value());
             EXPECT_EQ(n.recurringPattern->value("frequency"), QJsonValue("weekly"));
             EXPECT_EQ(n.durationMinutes, 45);
             EXPECT_EQ(n.agendaStatus, AgendaStatus::inProgress);
             ASSERT_TRUE(n.notificationSettings.has_value());
             EXPECT_EQ(n.notificationSettings->value("remind_before_minutes"), QJsonValue(15));
             // The photos are kept as raw JSON values in photoValues. The second suite reads the
             // same data through photos(), which gives them as strings.
             EXPECT_EQ(n.photoValues, QJsonArray{"https://files.test/n1.jpg"});
             // The five related_* objects are checked for presence only; their contents are
             // free-form JSON and are not compared.
             EXPECT_TRUE(n.relatedBuildingInfo.has_value());
             EXPECT_TRUE(n.relatedElevatorInfo.has_value());
             EXPECT_TRUE(n.relatedCustomerInfo.has_value());
             EXPECT_TRUE(n.relatedMaintenanceInfo.has_value());
             EXPECT_TRUE(n.relatedIssueInfo.has_value());
             EXPECT_EQ(n.createdBy, users.manager);
             EXPECT_EQ(n.assignedBy, users.manager);
             EXPECT_TRUE(n.completedAt.has_value());
         }},
        {"technician_monthly_reports",
         {"INSERT INTO public.technician_monthly_reports (id, technician_id, technician_name, report_year, report_month, "
          "report_data) VALUES ('@row@', '@technician@', 'Mehmet Usta', 2026, 3, "
          "'{\"summary\": {\"total_issues_with_parts\": 1, \"total_parts_used\": 2, \"total_parts_cost\": 1250.5, "
          "\"free_parts_count\": 0}}')"},
         "id,technician_id,technician_name,report_year,report_month,created_at,updated_at,report_data",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users& users) {
             // report_data is kept as one JSON object in the record, so the test only makes sure
             // that the nested summary is still an object and did not turn into text.
             const TechnicianMonthlyReport r = TechnicianMonthlyReport::fromJson(row);
             EXPECT_EQ(r.technicianId, users.technician);
             EXPECT_EQ(r.technicianName, "Mehmet Usta");
             EXPECT_EQ(r.reportYear, 2026);
             EXPECT_EQ(r.reportMonth, 3);
             EXPECT_TRUE(r.reportData.value("summary").isObject());
         }},
        {"notifications",
         {"INSERT INTO public.notifications (id, user_id, type, title, message, is_read, related_id) VALUES ('@row@', "
          "'@manager@', 'maintenanceCompleted', 'Bakım tamamlandı', 'A Blok Asansör 1 bakımı tamamlandı', true, "
          "'@maintenance@')"},
         "id,type,title,message,is_read,created_at,related_id,user_id",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users& users) {
             // The service's own row mapping is the reader. This row is written as read, so isRead
             // must be true; the notification of the second suite never sets the flag and covers
             // false.
             const AppNotification n = SupabaseNotificationService::fromRow(row);
             EXPECT_EQ(n.type, NotificationType::maintenanceCompleted);
             EXPECT_TRUE(n.isRead);
             EXPECT_EQ(n.relatedId, kMaintenance);
             EXPECT_EQ(n.userId, users.manager);
         }},
        {"chat_conversations",
         {"INSERT INTO public.chat_conversations (id, type, name, created_by, last_message_id, last_message_at) "
          "VALUES ('@row@', 'group', 'Saha ekibi', '@manager@', '@message@', '2026-03-05T12:00:00Z')",
          "INSERT INTO public.chat_conversation_participants (conversation_id, user_id, role) "
          "VALUES ('@row@', '@manager@', 'admin'), ('@row@', '@technician@', 'member')"},
         "id,type,name,created_by,created_at,updated_at,last_message_at,last_message_id,"
         "chat_conversation_participants(*)",
         "id=eq.@row@",
         [](const QJsonObject& row, const Users& users) {
             // The case needs a second statement, since the participants lie in their own table
             // and come back embedded. The reader has to build them from the nested array.
             const ChatConversation c = ChatConversation::fromJson(row);
             EXPECT_EQ(c.type, ChatConversationType::group);
             EXPECT_EQ(c.name, "Saha ekibi");
             EXPECT_EQ(c.createdBy, users.manager);
             EXPECT_EQ(c.lastMessageAt, utc(2026, 3, 5, 12));
             // No message row is written in this case, so the column has to accept an id without a
             // matching message. A foreign key on it would make the INSERT fail and this case
             // would then need a message first.
             EXPECT_EQ(c.lastMessageId, kMessage);
             // Both participants must come back through the manager's session. If the table
             // interface showed each user only their own membership, the count would be 1.
             EXPECT_EQ(c.participants.size(), 2);
         }},
        {"chat_conversation_participants",
         {"INSERT INTO public.chat_conversation_participants (conversation_id, user_id, role, joined_at, last_read_at, "
          "unread_count, is_muted) VALUES ('@conversation@', '@technician@', 'admin', '2026-03-01T08:00:00Z', "
          "'2026-03-05T11:00:00Z', 3, true)"},
         "conversation_id,user_id,role,joined_at,last_read_at,unread_count,is_muted",
         "conversation_id=eq.@conversation@&user_id=eq.@technician@",
         [](const QJsonObject& row, const Users& users) {
             // The case identifies its row by conversation and user together. The parent rows
             // already put the manager into the same conversation, so a filter on the conversation
             // alone would match two rows and the single-object read would fail.
             const ChatParticipant p = ChatParticipant::fromJson(row);
             EXPECT_EQ(p.conversationId, kConversation);
             EXPECT_EQ(p.userId, users.technician);
             EXPECT_EQ(p.role, ChatParticipantRole::admin);
             EXPECT_EQ(p.joinedAt, utc(2026, 3, 1, 8));
             EXPECT_EQ(p.lastReadAt, utc(2026, 3, 5, 11));
             EXPECT_EQ(p.unreadCount, 3);
             EXPECT_TRUE(p.isMuted);
         }},
        {"chat_messages",
         {"INSERT INTO public.chat_messages (id, conversation_id, sender_id, content, message_type, file_url, file_name, "
          "file_size, file_mime_type, thumbnail_url, deleted_at) VALUES ('@message@', '@conversation@', '@manager@', "
          "'Kapı paneli', 'image', '@conversation@/panel.jpg', 'panel.jpg', 204800, 'image/jpeg', "
          "'@conversation@/panel_thumb.jpg', '2026-03-05T13:00:00Z')"},
         "id,conversation_id,sender_id,content,message_type,file_url,file_name,file_size,file_mime_type,thumbnail_url,"
         "created_at,updated_at,deleted_at",
         "id=eq.@message@",
         [](const QJsonObject& row, const Users& users) {
             // The message is written as deleted and must still be delivered with its content,
             // file name and deletion time. What the program shows for such a message is not
             // decided here.
             const ChatMessage m = ChatMessage::fromJson(row);
             EXPECT_EQ(m.conversationId, kConversation);
             EXPECT_EQ(m.senderId, users.manager);
             EXPECT_EQ(m.content, "Kapı paneli");
             EXPECT_EQ(m.messageType, ChatMessageType::image);
             EXPECT_EQ(m.fileName, "panel.jpg");
             EXPECT_EQ(m.fileSize, 204800);
             EXPECT_EQ(m.fileMimeType, "image/jpeg");
             // The placeholder in the SQL was replaced by the conversation's id, so the expected
             // path is built from the same constant. The reader is expected to leave the stored
             // path as it is and not to turn it into a full address.
             EXPECT_EQ(m.thumbnailUrl, kConversation + "/panel_thumb.jpg");
             EXPECT_EQ(m.deletedAt, utc(2026, 3, 5, 13));
         }},
    };
}

// The rows every case's row hangs on (each case writes a full row of its
// own beside them): the firm's building, block, elevator, maintenance, two
// issues, a contract and a conversation of the signed-in manager.
const QStringList kParents{
    "INSERT INTO public.buildings (id, name) VALUES ('@building@', 'Gül Apartmanı')",
    "INSERT INTO public.blocks (id, building_id, name) VALUES ('@block@', '@building@', 'A Blok')",
    "INSERT INTO public.elevators (id, building_id) VALUES ('@elevator@', '@building@')",
    "INSERT INTO public.maintenances (id, elevator_id) VALUES ('@maintenance@', '@elevator@')",
    "INSERT INTO public.issues (id, elevator_id) VALUES ('@issue@', '@elevator@'), ('@other_issue@', '@elevator@')",
    "INSERT INTO public.contracts (id, document_number, title, building_id, created_by) "
    "VALUES ('@contract@', 'SZL-2025-001', 'Bakım sözleşmesi 2025', '@building@', '@manager@')",
    "INSERT INTO public.chat_conversations (id, created_by) VALUES ('@conversation@', '@manager@')",
    "INSERT INTO public.chat_conversation_participants (conversation_id, user_id) VALUES ('@conversation@', '@manager@')",
};

// A manager, a technician and a building manager, the parent rows, and the
// manager's session through which every row is read and written.
class SchemaFixture : public ::testing::Test {
protected:
    // The order is fixed by what each step needs: the users come first, because filled() puts
    // their ids into the SQL, and the parent rows come last, because the contract and the
    // conversation name the manager. The same fixed ids are written again for each test, so this
    // relies on a backend that does not keep the rows of the test before.
    void SetUp() override
    {
        const TestUser manager = backend.createUser("manager");
        // Positional initialisation in the order manager, technician, customer. Braces evaluate
        // from left to right, so the technician's account is created before the building
        // manager's.
        users = Users{manager.id, backend.createUser("technician").id, backend.createUser("buildingManager").id};
        session = backend.signIn(manager);
        // Within kParents a row comes after the rows it refers to: the building before its block
        // and elevator, and the elevator before its maintenance and issues. A new parent belongs
        // after whatever it points at.
        write(kParents);
    }

    // Runs the statements one by one through backend.sql, without the session, so the rows are in
    // place however the table interface would treat a write by the manager. The conversion to
    // UTF-8 is what carries the Turkish letters into the database unharmed.
    void write(const QStringList& statements)
    {
        for (const QString& statement : statements)
            backend.sql(filled(statement, users).toUtf8());
    }

    // Reads one row as the signed-in manager, so the access rules of the table interface apply to
    // the read even when the row was written by plain SQL. The result is the JSON object itself,
    // not an array with one element.
    QJsonObject readRow(const QString& table, const QString& select, const QString& filter)
    {
        // For the blocks case the query becomes /rest/v1/blocks?select=id,name,… followed by
        // &id=eq. and kRow. Nothing is percent-encoded here, so select and filter must already be
        // in the form the request accepts.
        QString query = QStringLiteral("/rest/v1/%1?select=%2").arg(table, select);
        if (!filter.isEmpty())
            query += QLatin1Char('&') + filled(filter, users);
        auto headers = backend.headersFor(session);
        // This media type asks the table interface for a bare object. It then answers with an
        // error status when the filter matches no row or more than one, which turns a wrong filter
        // into a failure at the status check below.
        headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/vnd.pgrst.object+json")));
        const Response r = backend.request("GET", query, {}, headers);
        // A method that returns a value cannot use ASSERT_, which needs a void function, so
        // EXPECT_ records the failure together with the server's message, for instance the name of
        // a column the table lacks.
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return r.json().toObject();
    }

    // The row through the reader: a reader's failure fails the test with the row.
    void expectReadable(const QJsonObject& row, const RowReader& read)
    {
        // Stops before the reader sees an empty object. Such an object also results from a reply
        // that is not a JSON object, and a reader that falls back to defaults could hide that.
        ASSERT_FALSE(row.isEmpty());
        // A thrown exception would fail the test even without this block, but then only its text
        // would be known. Catching it here adds the row as indented JSON, so the offending column
        // can be found from the log. Exceptions not derived from std::exception pass through.
        try {
            read(row, users);
        } catch (const std::exception& e) {
            FAIL() << "the reader cannot read the row: " << e.what() << "\n" << QJsonDocument(row).toJson().toStdString();
        }
    }

    // The fixture object is created anew for each test, so each test has its own backend, users
    // and session. The backend is declared first and is therefore destroyed last, after the
    // session obtained from it.
    TestBackend backend;
    Users users;
    Session session;
};

template <typename Case>
std::string tableOf(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.table;
}

class RecordColumns : public SchemaFixture, public ::testing::WithParamInterface<RecordTable> {
protected:
    // The base has to run first: the case's rows refer to the parents it writes and use the user
    // ids it sets.
    void SetUp() override
    {
        SchemaFixture::SetUp();
        write(GetParam().rows);
    }
};

// Each case runs the same chain: the rows are in place after SetUp, readRow fetches one of them
// with the record's columns, and expectReadable passes it to the case's reader. The two kinds of
// failure stay apart, since a missing column shows up as a status other than 200 and a wrong kind
// inside the reader.
TEST_P(RecordColumns, TheRecordReadsTheFullRowThroughTheTableInterface)
{
    const RecordTable& c = GetParam();
    expectReadable(readRow(QLatin1String(c.table), c.select, c.filter), c.read);
}

INSTANTIATE_TEST_SUITE_P(Tables, RecordColumns, ::testing::ValuesIn(recordTables()), tableOf<RecordTable>);

// The maps the program writes straight into a table (the direct paths of the
// services, where no edge function serves), inserted through the table
// interface and read back by the reader the program uses for that table.
struct WrittenRow {
    // A case of the second suite needs neither a select nor a filter: the test reads "*" and looks
    // for kRow. Each map must therefore carry kRow as its id, or the row would be stored and then
    // not found.
    const char* table;
    // A function and not a ready object, because the map contains user ids that exist only once
    // SetUp has run.
    std::function<QJsonObject(const Users& users)> row;
    RowReader read;
};

// The test framework finds this overload through the namespace of its argument, so it has to stay
// in the same namespace as the struct.
void PrintTo(const WrittenRow& c, std::ostream* os) { *os << c.table; }

// Gives an item with a title and the unsuitable mark and leaves the other fields at their
// defaults, so the maps below also cover how a sparsely filled item is written.
ChecklistItem unsuitableItem(const QString& title)
{
    ChecklistItem item;
    item.title = title;
    item.isUnsuitable = true;
    return item;
}

// Where the first suite starts from SQL, each case here starts from a filled record and its own
// conversion to a map. This catches keys the table does not know and values it refuses, which a
// read alone cannot show.
QList<WrittenRow> writtenRows()
{
    return {
        {"issues",
         [](const Users& users) {
             // Fields that are left unset matter too: whatever toJson writes for them, a null or
             // no key at all, has to be acceptable to the table.
             Issue i;
             i.id = kRow;
             i.elevatorId = kElevator;
             i.buildingName = QStringLiteral("Gül Apartmanı");
             i.title = QStringLiteral("Kabin katlar arasında kaldı");
             i.description = QStringLiteral("3. ile 4. kat arasında durdu");
             i.technicianId = users.technician;
             i.technicianName = QStringLiteral("Mehmet Usta");
             i.isUrgent = true;
             // The record is urgent and of LOW severity on purpose of the check below, which
             // expects HIGH after the round trip.
             i.severity = IssueSeverity::LOW;
             i.reportTime = utc(2026, 3, 5, 9, 45);
             i.category = QStringLiteral("Mekanik");
             i.estimatedTime = 2;
             i.laborCost = 400;
             i.partsCost = 250;
             i.images = QStringList{QStringLiteral("https://files.test/i1.jpg")};
             i.status = IssueStatus::inProgress;
             i.buildingManagerId = users.customer;
             i.detectedDuringMaintenanceId = kMaintenance;
             i.detectedBy = users.technician;
             i.checklistItems = QList<ChecklistItem>{unsuitableItem(QStringLiteral("Fren"))};
             // The state is keyed by the item's title, the same "Fren" as in the checklist, and
             // has the form the first suite writes by SQL.
             i.currentChecklistState = QJsonObject{{QStringLiteral("Fren"), QJsonObject{{"is_unsuitable", true}}}};
             i.currentNotes = QStringLiteral("Fren balatası bekleniyor");
             i.currentPhotos = QStringList{QStringLiteral("https://files.test/i2.jpg")};
             i.elapsedTimeSeconds = 600;
             i.lastPausedAt = utc(2026, 3, 5, 10, 30);
             i.createdAt = i.updatedAt = utc(2026, 3, 5, 9, 45);
             return i.toJson();
         },
         [](const QJsonObject& stored, const Users& users) {
             const Issue i = Issue::fromJson(stored);
             EXPECT_TRUE(i.isUrgent);
             // LOW was set together with isUrgent, and HIGH comes back, so urgency raises a low
             // severity somewhere between writing and reading. It does not replace a higher one:
             // the urgent 'critical' row of the first suite is read as CRITICAL.
             EXPECT_EQ(i.severity, IssueSeverity::HIGH);
             EXPECT_EQ(i.status, IssueStatus::inProgress);
             EXPECT_EQ(i.technicianId, users.technician);
             EXPECT_EQ(i.estimatedTime, 2);
             // The total was never set on the record. It has to be worked out on the way from the
             // labour and parts costs, 400 + 250 = 650, and be present in the stored row.
             EXPECT_EQ(i.storedTotalCost, 650);
             EXPECT_EQ(i.images, QStringList{"https://files.test/i1.jpg"});
             ASSERT_TRUE(i.checklistItems.has_value());
             ASSERT_EQ(i.checklistItems->size(), 1);
             EXPECT_EQ(i.checklistItems->at(0).isUnsuitable, true);
             EXPECT_TRUE(i.currentChecklistState.has_value());
             EXPECT_EQ(i.currentPhotos, QStringList{"https://files.test/i2.jpg"});
             EXPECT_EQ(i.elapsedTimeSeconds, 600);
             EXPECT_EQ(i.lastPausedAt, utc(2026, 3, 5, 10, 30));
         }},
        // the record's map with its checklist under checklist_json, as the direct insert writes it
        {"maintenances",
         [](const Users& users) {
             Maintenance m;
             m.id = kRow;
             m.elevatorId = kElevator;
             m.date = utc(2026, 3, 6, 8);
             m.status = MaintenanceStatus::IN_PROGRESS;
             m.checklist = {unsuitableItem(QStringLiteral("Halat"))};
             m.technicianId = users.technician;
             m.technicianName = QStringLiteral("Mehmet Usta");
             m.createdAt = m.updatedAt = utc(2026, 3, 6, 8);
             m.photos = {QStringLiteral("https://files.test/m1.jpg")};
             m.isPeriodic = true;
             m.maintenanceMonth = 3;
             m.maintenanceYear = 2026;
             m.replacedParts = QJsonArray{QJsonObject{{"name", "Halat"}, {"quantity", 2}, {"unit", "m"}}};
             m.currentChecklistState = QJsonObject{{QStringLiteral("Halat"), QJsonObject{{"is_unsuitable", true}}}};
             m.currentPhotos = QStringList{QStringLiteral("https://files.test/m2.jpg")};
             m.elapsedTimeSeconds = 900;
             m.startTime = utc(2026, 3, 6, 8, 5);
             m.customerRating = 5;
             m.buildingName = QStringLiteral("Gül Apartmanı");
             m.elevatorName = QStringLiteral("A Blok Asansör 1");
             QJsonObject row = m.toJson();
             // take() removes the list from the map and returns it, so the row is sent with
             // checklist_json and without checklist. Inserting a copy instead would send both keys
             // and no longer match the direct insert.
             row.insert(QStringLiteral("checklist_json"), row.take(QStringLiteral("checklist")));
             return row;
         },
         [](const QJsonObject& stored, const Users& users) {
             // The service's conversion is used here and not Maintenance::fromJson, because the
             // stored row carries the list under checklist_json. The size check below fails if
             // that column is not taken into account.
             const Maintenance m = SupabaseMaintenanceService::convertFromJson(stored);
             EXPECT_EQ(m.status, MaintenanceStatus::IN_PROGRESS);
             ASSERT_EQ(m.checklist.size(), 1);
             EXPECT_EQ(m.checklist[0].title, "Halat");
             EXPECT_EQ(m.technicianId, users.technician);
             EXPECT_EQ(m.photos, QStringList{"https://files.test/m1.jpg"});
             EXPECT_TRUE(m.isPeriodic);
             EXPECT_EQ(m.maintenanceMonth, 3);
             EXPECT_EQ(m.maintenanceYear, 2026);
             ASSERT_TRUE(m.replacedParts.has_value());
             EXPECT_EQ(m.replacedParts->size(), 1);
             EXPECT_EQ(m.currentPhotos, QStringList{"https://files.test/m2.jpg"});
             EXPECT_EQ(m.elapsedTimeSeconds, 900);
             // The whole rating 5 complements the 4.5 of the first suite, so both forms of the
             // number are read.
             EXPECT_EQ(m.customerRating, 5);
             EXPECT_EQ(m.elevatorName, "A Blok Asansör 1");
         }},
        {"maintenance_photos",
         [](const Users&) {
             // The map is written by one type and read back by another: MaintenancePhoto has only
             // the visit's id, and MaintenanceMedia has to recognise from the stored row that it
             // belongs to a maintenance.
             MaintenancePhoto p;
             p.id = kRow;
             p.maintenanceId = kMaintenance;
             // an address of the backend's storage (files.test is one of its origins here), in the visit's folder
             p.photoUrl = kVisitPhoto;
             p.uploadedAt = utc(2026, 3, 6, 9);
             p.description = QStringLiteral("Maintenance completion photo");
             p.componentType = QStringLiteral("rope");
             return p.toJson();
         },
         [](const QJsonObject& stored, const Users&) {
             const MaintenanceMedia m = MaintenanceMedia::fromJson(stored);
             EXPECT_EQ(m.id, kRow);
             EXPECT_EQ(m.entityId, kMaintenance);
             EXPECT_EQ(m.photoUrl, kVisitPhoto);
             // No media type is set on the written record, yet a photo is expected. The kind has
             // to be supplied by the map, the table or the reader, and a photo is the result they
             // must agree on.
             EXPECT_EQ(m.mediaType, MediaType::photo);
             EXPECT_EQ(m.uploadedAt, utc(2026, 3, 6, 9));
             EXPECT_EQ(m.componentType, "rope");
         }},
        {"technician_notes",
         [](const Users& users) {
             TechnicianNote n;
             n.id = kRow;
             n.technicianId = users.technician;
             n.title = QStringLiteral("Halat kontrolü");
             n.content = QStringLiteral("Gerginliği ölç");
             n.noteType = TechnicianNoteType::managerAssigned;
             n.priority = TechnicianNotePriority::high;
             n.category = TechnicianNoteCategory::maintenance;
             n.elevatorId = kElevator;
             n.addToAgenda = true;
             // Midnight in the firm's time is the sensitive value. If it were converted to UTC
             // before the date was cut off, a zone ahead of UTC would turn 10 March into 9 March,
             // and the date check in the reader would fail.
             n.scheduledDate = FirmTime::wallTime(QDate(2026, 3, 10), QTime(0, 0));
             n.startTime = QStringLiteral("09:30");
             n.endTime = QStringLiteral("10:15");
             n.durationMinutes = 45;
             n.notificationSettings = QJsonObject{{"remind_before_minutes", 15}};
             n.photoValues = QJsonArray{"https://files.test/n1.jpg"};
             n.createdBy = users.manager;
             n.assignedBy = users.manager;
             // The current time serves only to fill the two columns. It differs from run to run,
             // so the reader does not compare it.
             n.createdAt = n.updatedAt = FirmTime::now();
             return n.toJson();
         },
         [](const QJsonObject& stored, const Users& users) {
             const TechnicianNote n = TechnicianNote::fromJson(stored);
             EXPECT_EQ(n.technicianId, users.technician);
             EXPECT_EQ(n.noteType, TechnicianNoteType::managerAssigned);
             EXPECT_EQ(n.priority, TechnicianNotePriority::high);
             ASSERT_TRUE(n.scheduledDate.has_value());
             EXPECT_EQ(n.scheduledDate->date(), QDate(2026, 3, 10));
             EXPECT_EQ(n.startTime, "09:30");
             EXPECT_EQ(n.durationMinutes, 45);
             ASSERT_TRUE(n.notificationSettings.has_value());
             EXPECT_EQ(n.notificationSettings->value("remind_before_minutes"), QJsonValue(15));
             // Written as raw JSON through photoValues and read through photos(), so the two views
             // of the same list have to agree.
             EXPECT_EQ(n.photos(), QStringList{"https://files.test/n1.jpg"});
             EXPECT_EQ(n.assignedBy, users.manager);
         }},
        {"notifications",
         [](const Users& users) {
             AppNotification n;
             n.id = kRow;
             n.type = NotificationType::maintenanceCompleted;
             n.title = QStringLiteral("Bakım tamamlandı");
             n.message = QStringLiteral("A Blok Asansör 1 bakımı tamamlandı");
             n.createdAt = utc(2026, 3, 6, 10);
             n.relatedId = kMaintenance;
             n.userId = users.manager;
             // The service's toRow makes the map, and its counterpart fromRow reads it back below,
             // so the two mappings are tested as a pair.
             return SupabaseNotificationService::toRow(n);
         },
         [](const QJsonObject& stored, const Users& users) {
             const AppNotification n = SupabaseNotificationService::fromRow(stored);
             EXPECT_EQ(n.type, NotificationType::maintenanceCompleted);
             // isRead was not set on the record, so a new notification has to come back as unread.
             EXPECT_FALSE(n.isRead);
             // The time given by the program has to be kept. If the table replaced it with the
             // moment of the insert, this comparison would fail.
             EXPECT_EQ(n.createdAt, utc(2026, 3, 6, 10));
             EXPECT_EQ(n.relatedId, kMaintenance);
             EXPECT_EQ(n.userId, users.manager);
         }},
    };
}

// There is no SetUp of its own: the base provides the parents and users, and the case's row is
// written by the test itself, because its insertion is part of what is checked.
class RecordRowsWritten : public SchemaFixture, public ::testing::WithParamInterface<WrittenRow> {};

TEST_P(RecordRowsWritten, TheTableTakesTheMapAndGivesBackWhatTheReaderExpects)
{
    const WrittenRow& c = GetParam();
    // The origin has to be registered before the insert, as the photo case stores an address under
    // it. The conflict clause lets the statement pass when the origin is already there, and the
    // other cases run it without needing it.
    backend.sql("INSERT INTO internal.storage_origins (origin) VALUES ('https://files.test') ON CONFLICT DO NOTHING");
    auto headers = backend.headersFor(session);
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    // Asks for a reply without the stored row. The row is then fetched by a separate GET, so the
    // check sees what the table interface delivers to a reader.
    headers.append(qMakePair(QByteArray("Prefer"), QByteArray("return=minimal")));
    const QJsonObject row = c.row(users);
    const Response written = backend.request("POST", QStringLiteral("/rest/v1/%1").arg(QLatin1String(c.table)),
                                             QJsonDocument(row).toJson(QJsonDocument::Compact), headers);
    // 201 means the row was created. A key without a matching column or a value of the wrong kind
    // is refused with another status, and the message then shows the server's answer beside the
    // map that was sent. The assertion is fatal because reading a row that was not stored would
    // only add a misleading second failure.
    ASSERT_EQ(written.status, 201) << written.body.toStdString() << "\n"
                                   << QJsonDocument(row).toJson().toStdString();
    // With "*" the reader receives the columns the map never mentioned as well, including nulls
    // and values filled in by the table, and it has to cope with them.
    expectReadable(readRow(QLatin1String(c.table), QStringLiteral("*"), QStringLiteral("id=eq.@row@")), c.read);
}

INSTANTIATE_TEST_SUITE_P(Tables, RecordRowsWritten, ::testing::ValuesIn(writtenRows()), tableOf<WrittenRow>);

} // namespace schema_columns
