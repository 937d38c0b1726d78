// The imports through the real local backend with the demo firm: the preview
// and its field verdicts, the batches and their progress, what the database
// holds afterwards, the refusals on every path and the injected failures.
#include "home/home_world.h"
#include "import_workbooks.h"

#include "services/bulk_import_service.h"
#include "services/core/backend_client.h"
#include "models/city_data_helper.h"

#include <QJsonArray>
#include <QTemporaryDir>

using namespace home_test;
using namespace import_test;

namespace {

// The base world is built before the constructor body runs, so the sign-in finds a working
// backend. Tests start with a manager's session, and the workbooks lie in a temporary directory
// that is removed together with the world.
struct ImportWorld : HomeWorld {
    QTemporaryDir dir;
    ImportWorld() { signIn("manager"); CityDataHelper::setDataFile(importCityFile()); }
    BulkImportService& service() { return b.registry.get<BulkImportService>(); }
    QString workbook(const QString& name, const QList<Row>& rows)
    {
        const QString path = dir.filePath(name);
        writeWorkbook(path, rows);
        return path;
    }
    // Filled by the callback of the current run and cleared at the start of the next, so an index
    // such as `reports[3]` refers to the latest run. The callbacks capture `this`, so the world
    // must outlive the import; waiting for the result inside the helper sees to that.
    QList<ImportProgress> reports;
    ImportResult run(const QString& path)
    {
        reports.clear();
        return test::waitFor(service().executeImport(path, [this](const ImportProgress& p) { reports.append(p); }), 120000);
    }
    ImportResult runMulti(const QString& path)
    {
        reports.clear();
        return test::waitFor(service().executeMultiImport(path, [this](const ImportProgress& p) { reports.append(p); }),
                             120000);
    }
};

// Numbers the rows from `from` to `from + n - 1`: `cleanRows(26, 100)` gives buildings 100 to 125,
// and `cleanRows(2, 2)` gives 2 and 3. The number goes into name, phone and serial, so ranges that
// overlap mean the same buildings and customers.
QList<Row> cleanRows(int n, int from = 1)
{
    QList<Row> rows;
    for (int i = from; i < from + n; ++i)
        rows.append(cleanRow(i, "AHMET KAYA"));
    return rows;
}

} // namespace

TEST(ImportPreview, FieldVerdictsAndGroupedFindings)
{
    ImportWorld w;
    // The header takes sheet row 1, so `rows[0]` is reported as "Satır 2" and `rows[2]` as "Satır
    // 4". The findings expected below use these sheet numbers, not the list index.
    QList<Row> rows = cleanRows(3);
    rows[0]["BİRİM FİYATI"] = Cell::number(50);
    rows[0]["KAPASİTE"] = Cell::text("630 kg");
    rows[0]["HIZ"] = Cell::text("1,6");
    rows[0]["GARANTİ"] = Cell::text("");
    rows[1]["PERSONEL"] = Cell::text("ahmet kaya");                   // unknown: case matters
    rows[1]["HIZ"] = Cell::text("1.6 m/s");
    rows[1]["SÖZLEŞME BAŞLANGIÇ"] = Cell::text("13/01/2025");
    rows[2]["ADET"] = Cell::number(2);                                 // several elevators: skipped
    rows[2]["TELEFON"] = Cell::text("05421000021");                    // a registered demo customer
    // Shares phone and building name with `rows[0]` but has another manager name, Yönetici 4
    // instead of Yönetici 1. That the two still fall into one customer summary shows that the
    // phone decides the grouping, not the name.
    Row second = cleanRow(4, "AHMET");
    second["TELEFON"] = Cell::text("0532 200 0001");                   // same number as row 2, spaced the same
    second["APARTMAN ADI"] = Cell::text("Deneme Apartmanı 1");
    rows.append(second);
    const EnhancedImportPreview p = test::waitFor(w.service().generatePreview(w.workbook("p.xlsx", rows)));

    EXPECT_EQ(p.totalRecords, 4);
    // Four rows are read and the one with ADET 2 is skipped, which leaves three rows of one
    // elevator each.
    EXPECT_EQ(p.totalElevators, 3);
    EXPECT_EQ(p.skippedRows, 1);
    EXPECT_EQ(p.skipped, QStringList{"Satır 4: Çoklu asansör (2 adet)"});
    EXPECT_TRUE(p.errors.contains("Satır 4: Deneme Apartmanı 3 - Çoklu asansör desteklenmiyor (2 adet)"));
    // a name the table holds in capitals says so, and how it is written there
    EXPECT_TRUE(p.errors.contains(
        "Bilinmeyen teknisyen: ahmet kaya (Deneme Apartmanı 2) - teknisyen adları büyük harfle yazılır: AHMET KAYA"))
        << p.errors.join(" | ").toStdString();
    EXPECT_TRUE(p.errors.contains("Deneme Apartmanı 2: Sözleşme tarihi okunamadı: Geçersiz ay: 13"));
    EXPECT_TRUE(p.customerInfoMap.contains("05421000021")); // looked up although its row is skipped
    EXPECT_GE(p.customerInfoMap.value("05421000021").buildingCount, 1);

    const PreviewRowData& first = p.previewData[0];
    // Dereferences the result of `validation` without checking it, so it may be asked only for
    // keys that the first preview row holds.
    auto verdict = [&](const char* key) { return *first.validation(QString::fromLatin1(key)); };
    EXPECT_EQ(verdict("birimFiyati").message.value_or(""), "Fiyat çok düşük (₺50.00)");
    EXPECT_EQ(verdict("kapasite").message.value_or(""), "Geçersiz kapasite formatı");
    // a speed typed with a decimal comma is read as the number it is
    EXPECT_EQ(verdict("hiz").status, FieldValidationStatus::valid);
    EXPECT_EQ(verdict("hiz").value, "1.6");
    // The unit is what makes this speed unreadable: "1,6" in the row before passes, "1.6 m/s" does
    // not.
    EXPECT_EQ(p.previewData[1].validation("hiz")->message.value_or(""), "Geçersiz hız formatı");
    EXPECT_EQ(verdict("garanti").message.value_or(""), "Garanti bilgisi eksik");
    EXPECT_EQ(verdict("telefon").status, FieldValidationStatus::valid);
    EXPECT_EQ(first.fieldValidations.size(), 17);
    // The same bad month is reported in two wordings: the workbook's error list says that the
    // contract date could not be read, the field verdict says that the date format is invalid.
    // Both end with the text of the date check.
    EXPECT_EQ(p.previewData[1].validation("sozlesmeBaslangic")->message.value_or(""),
              "Geçersiz tarih formatı: Geçersiz ay: 13");
    EXPECT_TRUE(p.critical.contains("Satır 3: Bilinmeyen teknisyen: ahmet kaya - teknisyen adları büyük harfle yazılır: "
                                    "AHMET KAYA"));

    // The skipped row forms no summary. The remaining three rows have two phones: one used by
    // sheet rows 2 and 5, the other by row 3. Hence two unique managers, one of them duplicated,
    // and two buildings in the first summary.
    ASSERT_EQ(p.customerSummaries.size(), 2);
    EXPECT_EQ(p.customerSummaries[0].buildingCount, 2);
    EXPECT_EQ(p.customerSummaries[0].issues,
              (QStringList{"Birden fazla yapıya sahip (2 yapı)", "Aynı isimde birden fazla yapı"}));
    EXPECT_EQ(p.uniqueManagers, 2);
    EXPECT_EQ(p.duplicateManagers, 1);
}

TEST(ImportPreview, SummaryGroupingAndQualityFollowTheirRules)
{
    // Row indexes 0 to 6 share one warning, index 7 has an error and index 8 has no finding.
    QList<PreviewRowData> rows;
    for (int i = 0; i < 9; ++i) {
        PreviewRowData r;
        r.rowIndex = i;
        if (i < 7)
            r.rowWarnings.append("Satır 12: Ücretsiz (₺0)"); // the row tag is dropped
        if (i == 7)
            r.rowErrors.append("Apartman adı boş olamaz");
        rows.append(r);
    }
    QStringList critical, warnings;
    BulkImportService::populateGroupedValidationSummary(rows, &critical, &warnings);
    // The numbers come from `rowIndex + 2`, not from the tag inside the text: indexes 0 to 6
    // become rows 2 to 8. With seven rows the first three and the last are written out; the five
    // rows further down are listed in full.
    EXPECT_EQ(warnings, QStringList{"Ücretsiz (₺0) (7 satırda: 2, 3, 4 ... 8)"});
    EXPECT_EQ(critical, QStringList{"Satır 9: Apartman adı boş olamaz"});
    // Cutting to five rows also drops the one with the error. The lists still hold the results of
    // the first call, and the exact comparison of `warnings` shows that they are replaced, not
    // appended to.
    rows.resize(5);
    BulkImportService::populateGroupedValidationSummary(rows, &critical, &warnings);
    EXPECT_EQ(warnings, QStringList{"Ücretsiz (₺0) (5 satırda: 2, 3, 4, 5, 6)"});

    // An empty message stands for a date without a finding. "02/31/2025" passes because the day is
    // held against 31 and not against the length of its month; a missing year and single digits
    // pass too. The dotted form fails on its format before month or day are looked at.
    for (const auto& [text, message] : QList<std::pair<QString, QString>>{
             {"02/31/2025", ""},
             {"01/15", ""},
             {"1/5/2025", ""},
             {"13/01/2025", "Geçersiz ay: 13"},
             {"01/32/2025", "Geçersiz gün: 32"},
             {"15.01.2025", "Tarih formatı geçersiz. MM/DD/YYYY formatında olmalı: 15.01.2025"},
             {"", "Tarih alanı boş"}})
        EXPECT_EQ(BulkImportService::checkMMDDYYYYDate(text).value_or(""), message) << text.toStdString();
}

TEST(ImportExecution, CleanWorkbookCreatesEverythingInBatchesWithProgress)
{
    ImportWorld w;
    // The demo firm may already have buildings, so the test compares differences and not absolute
    // counts.
    const qint64 buildingsBefore = w.count("SELECT count(*) FROM public.buildings");
    QList<Row> rows = cleanRows(26);
    // The phone belongs to a customer who already exists, so 26 rows create 26 buildings but only
    // 25 managers.
    rows[0]["TELEFON"] = Cell::text("05421000021"); // the demo customer gets the building
    rows[1]["GARANTİ"] = Cell::text("12/31/2026");
    const ImportResult r = w.run(w.workbook("clean.xlsx", rows));

    EXPECT_TRUE(r.success) << r.errors.join(" | ").toStdString();
    EXPECT_EQ(r.totalRecords, 26);
    EXPECT_EQ(r.processedRecords, 26);
    EXPECT_EQ(r.createdBuildings, 26);
    EXPECT_EQ(r.createdElevators, 26);
    EXPECT_EQ(r.createdContracts, 26);
    EXPECT_EQ(r.createdMaintenanceConfigs, 26);
    EXPECT_EQ(r.createdManagers, 25);
    EXPECT_GE(r.duration, 500); // one pause between the two batches
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings") - buildingsBefore, 26);

    // the progress: steps 1-4, one report per batch start, row and batch ends, the final one
    ASSERT_FALSE(w.reports.isEmpty());
    EXPECT_EQ(w.reports.first().currentStep, "Excel dosyası okunuyor...");
    EXPECT_EQ(w.reports[3].currentStep, "Veritabanına aktarılıyor (0/26)...");
    // Index 4 follows the four step reports and is the start of the first batch. It names three
    // buildings and counts 22 more, so a batch holds 25 rows and the 26th row needs a second one.
    EXPECT_EQ(w.reports[4].currentStep,
              "İşleniyor... Deneme Apartmanı 1, Deneme Apartmanı 2, Deneme Apartmanı 3 (+22 daha) - Batch 1/2");
    EXPECT_EQ(w.reports.last().currentStep, "🎉 Import tamamlandı! 25 müşteri, 26 yapı, 26 asansör oluşturuldu (26/26)");
    EXPECT_EQ(w.reports.last().stepNumber, 8);
    // Adds up to 35: four steps, a start and an end for each of the two batches, 26 rows and the
    // closing report.
    EXPECT_EQ(w.reports.size(), 4 + 2 * (1 + 1) + 26 + 1);
    // the bar is the share of the rows that are in: nothing before the first batch, row 13 of 26 at one half
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(w.reports[i].progress, 0.0) << i;
    // Reports without a total are left out, as the share would divide by zero.
    for (const ImportProgress& report : w.reports)
        if (report.totalRecords > 0) {
            EXPECT_DOUBLE_EQ(report.progress, double(report.recordsProcessed) / report.totalRecords)
                << report.currentStep.toStdString();
        }
    EXPECT_DOUBLE_EQ(w.reports.last().progress, 1.0);

    // what the database holds for one row
    const auto row = w.b.server.sql(
        "SELECT b.name, b.district, p.name, p.role, p.phone, e.manufacturer, e.capacity_kg, e.floors_served, "
        "e.monthly_maintenance_fee::text, c.status, c.monthly_maintenance_fee::text, k.name, "
        "(SELECT count(*) FROM public.periodic_maintenance_configs m WHERE m.elevator_id = e.id), "
        "(SELECT p2.name FROM public.profiles p2 WHERE p2.id = b.primary_technician_id), "
        "to_char(firm.wall(c.contract_end_date), 'YYYY-MM-DD'), b.province "
        "FROM public.buildings b JOIN public.profiles p ON p.id = b.manager_id "
        "JOIN public.elevators e ON e.building_id = b.id JOIN public.contracts c ON c.building_id = b.id "
        "JOIN public.blocks k ON k.id = e.block_id WHERE b.name = 'Deneme Apartmanı 3'");
    // The inner joins need a manager, an elevator with its block and a contract. A missing one
    // would give no row and a second one would give more, so a single row proves one of each for
    // this building.
    ASSERT_EQ(row.rows(), 1);
    // the district as the province list spells it, and its province
    EXPECT_EQ(row.text(0, 1), "KARŞIYAKA");
    // The district is typed "Karşıyaka" and the row has no province at all; the province is
    // derived from the district through the city list set in the world's constructor.
    EXPECT_EQ(row.text(0, 15), "İZMİR");
    EXPECT_EQ(row.text(0, 2), "Yönetici 3");
    EXPECT_EQ(row.text(0, 3), "buildingManager");
    EXPECT_EQ(row.text(0, 4), "05322000003"); // stored without blanks, as the next preview and import look it up
    EXPECT_EQ(row.text(0, 5), "Kone");
    EXPECT_EQ(row.text(0, 6), "630");
    EXPECT_EQ(row.text(0, 7), "8");
    EXPECT_EQ(row.text(0, 8), "1500");
    EXPECT_EQ(row.text(0, 9), "active");
    EXPECT_EQ(row.text(0, 10), "1500");
    EXPECT_EQ(row.text(0, 11), "A BLOK");
    EXPECT_EQ(row.text(0, 12), "1");
    // The workbook spells the technician AHMET KAYA; the building points to the profile that is
    // stored as Ahmet Kaya.
    EXPECT_EQ(row.text(0, 13), "Ahmet Kaya");
    // The workbook has the text "12/31/2025", month first.
    EXPECT_EQ(row.text(0, 14), "2025-12-31");
    // The building hangs on the profile with the demo phone, although the row names its manager
    // Yönetici 1.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings b JOIN public.profiles p ON p.id = b.manager_id "
                      "WHERE b.name = 'Deneme Apartmanı 1' AND p.phone = '05421000021'"),
              1);

    // the same workbook again: every building exists already, nothing is duplicated
    const ImportResult again = w.run(w.workbook("again.xlsx", cleanRows(2, 2)));
    EXPECT_FALSE(again.success);
    ASSERT_EQ(again.errors.size(), 2);
    EXPECT_EQ(again.errors[0], "Deneme Apartmanı 2: Bu müşterinin aynı isimde bir yapısı zaten var: Deneme Apartmanı 2");
    EXPECT_EQ(again.processedRecords, 2); // the batch went through, its rows were refused one by one
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings") - buildingsBefore, 26);
    EXPECT_EQ(w.count("SELECT count(*) FROM public.profiles WHERE name = 'Yönetici 3'"), 1);
}

TEST(ImportExecution, AWorkbookWithFindingsOrNoRowsIsNeverSent)
{
    ImportWorld w;
    const qint64 before = w.count("SELECT count(*) FROM public.buildings");
    QList<Row> rows = cleanRows(2);
    // One unknown technician holds back the whole workbook: the first row is clean, yet nothing is
    // processed. No stored name matches "Kimse" in capitals, so the message explains the spelling
    // in general and proposes no name.
    rows[1]["PERSONEL"] = Cell::text("Kimse");
    const ImportResult r = w.run(w.workbook("bad.xlsx", rows));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.errors, QStringList{"Doğrulama hataları: Bilinmeyen teknisyen: Kimse (Deneme Apartmanı 2) - PERSONEL "
                                    "sütununa teknisyenin sistemdeki adı büyük harfle yazılır"});
    EXPECT_EQ(r.processedRecords, 0);

    Row blank;
    // A cell with nothing but a blank does not make a data row, so this workbook counts as empty.
    blank["ADRES"] = Cell::text(" ");
    const ImportResult empty = w.run(w.workbook("empty.xlsx", {blank}));
    EXPECT_EQ(empty.errors, QStringList{"İmport edilecek veri bulunamadı"});
    // Checked once after both runs, so it covers the refused workbook and the empty one.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings"), before);
}

TEST(ImportExecution, AFailingFunctionFailsEachBatchWithoutStoppingTheRun)
{
    ImportWorld w;
    // Two ways for a call to fail: a status other than 200 is reported by its number, while a 200
    // with a failed result is reported as a failed import. The injected text "Bakımda" appears in
    // neither message.
    for (const auto& [status, expected] : QList<std::pair<int, QString>>{
             {201, "Sunucu hatası: HTTP 201"}, {200, "Import başarısız: Bilinmeyen hata"}}) {
        w.b.server.faults().failAction("bulk-import-operations", "importExcelData", "Bakımda", status);
        // Rows 100 to 125 make a batch of 25 and a batch of one, so the second error can name only
        // building 125. Two errors prove that the second batch was still sent after the first had
        // failed.
        const ImportResult r = w.run(w.workbook("f.xlsx", cleanRows(26, 100)));
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.processedRecords, 0);
        ASSERT_EQ(r.errors.size(), 2);
        EXPECT_EQ(r.errors[1], "Batch 2 hata (Deneme Apartmanı 125): " + expected) << r.errors[1].toStdString();
        EXPECT_TRUE(w.reports.last().currentStep.endsWith(" • 2 hata"));
    }
    w.b.server.faults().clearAll();
    // The pattern covers all the names from 100 to 125.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE name LIKE 'Deneme Apartmanı 1%'"), 0);
}

TEST(ImportAccess, OnlyManagersImportOnEveryPath)
{
    ImportWorld w;
    // The request is put together by hand and sent straight to the function, so the refusal has to
    // come from the server and not from a check in the import service.
    const QJsonObject body{{"action", "importExcelData"},
                           {"data", QJsonObject{{"excelData", QJsonArray{BulkImportService::singleRowMap(
                                                                 ExcelRow::fromJson({{"APARTMAN ADI", "Yetkisiz"}}))}}}}};
    const qint64 before = w.count("SELECT count(*) FROM public.buildings");
    for (const char* role : {"technician", "buildingManager"}) {
        // The world starts with a manager signed in, and the second pass starts with the role of
        // the first, so each pass has to log out before it signs in.
        test::waitFor(w.auth->logout());
        w.signIn(role);
        EXPECT_THROW(test::waitFor(w.b.client->invokeFunction("bulk-import-operations", body)), std::exception) << role;
        // the creation procedure lies outside what the table interface offers
        EXPECT_THROW(test::waitFor(w.b.client->rpc("import_building", {{"p", QJsonObject{}}})), std::exception) << role;
        // The third path goes through the service. It reports the refusal in its result, where the
        // two direct calls throw. The empty braces pass no progress callback.
        const ImportResult r = test::waitFor(w.service().executeMultiImport(w.workbook("m.xlsx", cleanRows(1)), {}));
        EXPECT_FALSE(r.success) << role;
    }
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings"), before);
    EXPECT_EQ(w.count("SELECT count(*) FROM public.buildings WHERE name = 'Yetkisiz'"), 0);
}

TEST(MultiImport, ListCellsSplitIntoElevatorsWithDefaultsAndWarnings)
{
    Row row = cleanRow(1, "AHMET KAYA");
    row["ADET"] = Cell::number(3);
    row["BLOK"] = Cell::text("a, B BLOK,blok c");
    // One serial more than there are elevators; the exact error list further down has no entry for
    // it.
    row["ASANSÖR KİMLİK"] = Cell::text("S1,S2,S3,S4");
    row["TİP"] = Cell::text("İNSAN*");
    row["MARKA"] = Cell::text("A, ,C");
    // In this import a comma separates list items, so "1,6" becomes the speeds 1 and 6. The single
    // import reads the same text as 1.6.
    row["HIZ"] = Cell::text("1,6");
    row["DİŞLİ"] = Cell::text("evet, hayır, var");
    row["MOT"] = Cell::text("");
    row["HALAT ÖLCÜSÜ"] = Cell{};
    row["KAPASİTE"] = Cell::number(9123.0);
    row["DURAK SAYISI"] = Cell::number(10);
    row["GARANTİ"] = Cell::text("");
    Row empty = cleanRow(2, "AHMET KAYA");
    empty["ADET"] = Cell::number(0);
    Row short_ = cleanRow(3, "AHMET KAYA");
    short_["ADET"] = Cell::number(3);
    // A missing BLOK still counts as one block, which is why the error speaks of 1 against 3 and
    // the block total includes this row with 1.
    short_["BLOK"] = Cell{};
    QTemporaryDir dir;
    writeWorkbook(dir.filePath("m.xlsx"), {row, empty, short_});
    // Preview and parser are static functions, so this test needs no backend and no signed-in
    // user.
    const MultiImportPreview p =
        BulkImportService::buildMultiPreview(BulkImportService::parseWorkbook(dir.filePath("m.xlsx")), {});

    ASSERT_EQ(p.buildings.size(), 3);
    const BuildingPreview& b = p.buildings[0];
    ASSERT_EQ(b.elevators.size(), 3);
    QStringList blocks, brands, speeds;
    for (const ElevatorPreview& e : b.elevators) {
        blocks.append(e.blockName);
        brands.append(e.brand);
        speeds.append(e.speed);
        EXPECT_EQ(e.type, "İNSAN");
        // The 10 stops are spread over three elevators and rounded up: 10 / 3 gives 4.
        EXPECT_EQ(e.floorsServed, 4);
        EXPECT_EQ(e.ropeSize, "6");
        EXPECT_EQ(e.capacity, "9123"); // 9123.0 is written as 9123
        EXPECT_FALSE(e.hasMotor.has_value());
    }
    EXPECT_EQ(blocks, (QStringList{"A BLOK", "B BLOK", "BLOK C"}));
    // The blank item in "A, ,C" is dropped and not kept as a gap: C moves to the second elevator,
    // and the third gets the default.
    EXPECT_EQ(brands, (QStringList{"A", "C", "9123"}));
    EXPECT_EQ(speeds, (QStringList{"1", "6", "9123"}));
    EXPECT_EQ(b.elevators[0].hasGear, std::optional<bool>(true));
    EXPECT_EQ(b.elevators[1].hasGear, std::optional<bool>(false));
    // "var" is read neither as yes nor as no, so the value stays unset instead of turning into
    // false.
    EXPECT_FALSE(b.elevators[2].hasGear.has_value());
    EXPECT_TRUE(p.warnings.contains("Satır 2: MARKA sayısı eksik, varsayılan değerler kullanılacak"));
    EXPECT_TRUE(p.warnings.contains("Satır 2: HALAT ÖLÇÜSÜ sayısı eksik, varsayılan değerler kullanılacak"));
    EXPECT_TRUE(p.warnings.contains("Satır 2: MOT sayısı eksik, varsayılan değerler kullanılacak"));
    EXPECT_FALSE(p.warnings.contains("Satır 2: TİP sayısı eksik, varsayılan değerler kullanılacak"));
    EXPECT_TRUE(p.warnings.contains("Satır 2: GARANTİ boş, bitiş tarihi olmadan garantili aktarılacak"));
    EXPECT_EQ(p.errors, (QStringList{"Satır 3: ADET 0'dan büyük olmalı", "Satır 4: BLOK sayısı (1) ADET'ten (3) az",
                                     "Satır 4: ASANSÖR KİMLİK sayısı (1) ADET'ten (3) az"}));
    // Elevators follow ADET, even for the row with errors: 3 + 0 + 3.
    EXPECT_EQ(p.totalElevators, 6);
    EXPECT_EQ(p.totalBlocks, 3 + 0 + 1);

    // The entry is built from the preview and the raw row together, so index 0 must be the row
    // that `b` was made from.
    const QJsonObject entry = BulkImportService::multiBuildingEntry(b, BulkImportService::parseWorkbook(
                                                                           dir.filePath("m.xlsx"))[0]);
    EXPECT_EQ(entry.value("blockCount").toInt(), 3);
    // The price keeps its decimal part as text, whereas the capacity 9123.0 is written without
    // one.
    EXPECT_EQ(entry.value("unitPrice").toString(), "1500.0");
    EXPECT_TRUE(entry.value("hasWarranty").toBool());
    EXPECT_EQ(entry.value("warrantyEndDate").toString(), "");
    EXPECT_EQ(entry.value("elevators").toArray().size(), 3);
    // A closing star repeats the whole text and switches the splitting off: "A,B*" gives "A,B"
    // four times. A negative count gives an empty list.
    EXPECT_EQ(BulkImportService::parseCommaSeparated(QStringLiteral("A,B*"), 4).values,
              (QStringList{"A,B", "A,B", "A,B", "A,B"}));
    EXPECT_TRUE(BulkImportService::parseCommaSeparated(QStringLiteral("X*"), -1).values.isEmpty());
}

// Two rows share a building name but not a customer. Matching rows by name would merge them or
// swap their prices, so both the counts and the stored fees are checked.
TEST(MultiImport, BuildingsOfOneNameKeepTheirOwnRowsCustomerAndPrice)
{
    ImportWorld w;
    Row first = cleanRow(1, "MEHMET ÇELİK");
    first["APARTMAN ADI"] = Cell::text("Çınar Sitesi");
    first["ADET"] = Cell::number(2);
    first["BLOK"] = Cell::text("A,B");
    first["ASANSÖR KİMLİK"] = Cell::text("C1,C2");
    first["BİRİM FİYATI"] = Cell::number(1000);
    // Without a total the monthly fee comes from price times elevators: 1000 * 2 gives the 2000
    // expected below, and the second row gives 700 * 1.
    first["TOPLAM"] = Cell{};
    Row second = cleanRow(2, "MEHMET ÇELİK");
    second["APARTMAN ADI"] = Cell::text("Çınar Sitesi");
    second["ADET"] = Cell::number(1);
    second["ASANSÖR KİMLİK"] = Cell::text("D1");
    second["BİRİM FİYATI"] = Cell::number(700);
    const ImportResult r = w.runMulti(w.workbook("same.xlsx", {first, second}));
    ASSERT_TRUE(r.success) << r.errors.join(" | ").toStdString();
    EXPECT_EQ(r.createdBuildings, 2);
    EXPECT_EQ(r.createdElevators, 3);
    // A and B from the first row, and the A BLOK that `cleanRow` puts into the second.
    EXPECT_EQ(r.createdBlocks, 3);
    EXPECT_EQ(w.reports.size(), 5);
    EXPECT_EQ(w.reports.last().currentStep, "Sonuçlar işleniyor...");
    EXPECT_DOUBLE_EQ(w.reports.last().progress, 1.0) << "every row is in";

    const auto rows = w.b.server.sql(
        "SELECT p.name, c.monthly_maintenance_fee::text, count(e.id) FROM public.buildings b "
        "JOIN public.profiles p ON p.id = b.manager_id JOIN public.contracts c ON c.building_id = b.id "
        "JOIN public.elevators e ON e.building_id = b.id WHERE b.name = 'Çınar Sitesi' "
        "GROUP BY p.name, c.monthly_maintenance_fee ORDER BY p.name");
    ASSERT_EQ(rows.rows(), 2);
    EXPECT_EQ(rows.text(0, 0), "Yönetici 1");
    EXPECT_EQ(rows.text(0, 1), "2000");
    EXPECT_EQ(rows.text(0, 2), "2");
    EXPECT_EQ(rows.text(1, 0), "Yönetici 2");
    EXPECT_EQ(rows.text(1, 1), "700");
    EXPECT_EQ(rows.text(1, 2), "1");

    // With status 200 the injected text does reach the message here, and the error carries no
    // batch prefix as it does in the single import.
    w.b.server.faults().failAction("bulk-import-operations", "importMultiExcelData", "Servis kapalı", 200);
    Row third = cleanRow(3, "MEHMET ÇELİK");
    const ImportResult failed = w.runMulti(w.workbook("down.xlsx", {third}));
    EXPECT_EQ(failed.errors, QStringList{"Import başarısız: Servis kapalı"});
    w.b.server.faults().clearAll();
}
