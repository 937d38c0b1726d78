// The contract details screen on the demo firm through the real local
// backend: what it loads and shows on the desktop and on small screens, the
// status change, the renewal gate and the newest contract, the contract's
// file and its dates; and the figures and texts it works out, as tables.
#include "home/home_world.h"

#include "components/detail_card.h"
#include "components/form_fields.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_entry.h"
#include "navigation/navigation_record.h"
#include "navigation/navigation_stack_manager.h"
#include "platform/core/file_facilities.h"
#include "screens/contracts/contract_changes_timeline.h"
#include "screens/contracts/contract_details_dates_dialog.h"
#include "screens/contracts/contract_details_rules.h"
#include "screens/contracts/contract_details_screen.h"
#include "services/contract_service.h"
#include "services/core/backend_client.h"
#include "services/core/storage_bucket.h"
#include "services/storage_service.h"
#include "utils/firm_time.h"
#include "components/app_bars.h"
#include "support/form_finders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace home_test;
namespace Rules = ContractDetailsRules;

namespace {

// Ids of rows in the demo data. Among them the contract kRenewed leads to kRenewal as its newest
// successor, kReplaced leads to an error dialog instead, and kCancelled offers neither an action
// button nor a dates button.
const QString kModa = QStringLiteral("d0000000-0000-4000-8000-000000000001");
const QString kLevent = QStringLiteral("d0000000-0000-4000-8000-000000000003");
const QString kRenewed = QStringLiteral("d0000000-0000-4000-8000-000000000005");
const QString kRenewal = QStringLiteral("d0000000-0000-4000-8000-000000000006");
const QString kReplaced = QStringLiteral("d0000000-0000-4000-8000-000000000007");
const QString kCancelled = QStringLiteral("d0000000-0000-4000-8000-000000000009");

// Stays without a choice in these tests, so a save dialog that opens answers at once as if the
// user had cancelled it.
struct DetailsSaveDialog : SaveFileDialog {
    std::optional<QString> choice;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString, QStringList) override { co_return choice; }
};
// Notes the paths it is handed and reports success, so a test can check what would have been
// shared.
struct DetailsShare : ShareSheet {
    QStringList shared;
    QCoro::Task<bool> shareFiles(QStringList paths, QString) override
    {
        shared += paths;
        co_return true;
    }
};
// Accepts every address and notes it, so pressing an open button starts no program on the test
// machine.
struct DetailsOpener : UrlOpener {
    QList<QUrl> opened;
    bool canOpen(const QUrl&) const override { return true; }
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
};

// Member order matters. The folders are built from the path of dir, and the storage service holds
// pointers to folders, save and share. Members are destroyed in reverse, so the navigator goes
// first, then the service, and the temporary directory last.
struct DetailsWorld : HomeWorld {
    QTemporaryDir dir;
    FixedWellKnownFolders folders{dir.path() + "/docs", dir.path() + "/tmp", dir.path() + "/dl"};
    DetailsSaveDialog save;
    DetailsShare share;
    DetailsOpener opener;
    std::unique_ptr<StorageService> storage;
    PageNavigator navigator;
    QStringList pushed;

    explicit DetailsWorld(const QString& role = QStringLiteral("manager"), int index = 0)
    {
        QDir().mkpath(dir.path() + "/tmp");
        StorageServiceOptions options;
        // The service gets addresses of members, not copies, so a test may change a fake after
        // construction and the service sees the change. This also means the world must outlive the
        // service.
        options.folders = &folders;
        options.saveDialog = &save;
        options.shareSheet = &share;
        storage = std::make_unique<StorageService>(b.registry.get<BackendClient>(), options);
        signIn(role, index);
        navigator.resize(480, 900);
    }
    // Each call builds a fresh set of dependencies around the same storage, opener and sign-in.
    // The page factory captures this world, so a screen given these dependencies must be gone
    // before the world is.
    ContractDetailsDeps deps()
    {
        ContractDetailsDeps d;
        d.storage = storage.get();
        d.opener = &opener;
        d.auth = auth.get();
        // Instead of building a real next page, this notes "Screen:contract id" and returns a
        // stub. A test can then check both where the screen wanted to go and for which contract,
        // e.g. "ContractRenewalScreen:" followed by the id of kModa.
        d.page = [this](const QString& screen, const QVariantMap& args) -> QWidget* {
            pushed.append(screen + ":" + NavigationRecords::idOf(args.value("contract")));
            return stubPage(screen);
        };
        return d;
    }
    Contract contract(const QString& id)
    {
        ContractService& s = b.registry.get<ContractService>();
        return test::waitFor(s.getContract(id));
    }
    // The caller owns the screen and has to declare it after the world, so that it is destroyed
    // first.
    std::unique_ptr<ContractDetailsScreen> desktop(const QString& id)
    {
        const Contract c = contract(id);
        // The screen keeps its scroll position in the current navigation entry, and the corrected
        // contract is looked up there too. So the route is entered before the screen is built.
        routes.navigateToContractDetail(c);
        auto screen = std::make_unique<ContractDetailsScreen>(
            c, deps(), ScreenContext::desktopScreen(&routes, ManagerRoute::reports, &b.registry));
        screen->resize(1400, 1000);
        screen->show();
        // ASSERT macros work only in functions returning void, so a screen that does not settle is
        // reported here as a failure while the test goes on with it.
        EXPECT_TRUE(waitUntil([&] { return screen->isSettled(); }, 30000));
        return screen;
    }
    // Pushed above a base page, as the contract lists push it.
    ContractDetailsScreen* page(const QString& id)
    {
        // The base page gives the details something to uncover: tests recognise that the screen
        // closed itself when this page is on top again.
        navigator.push(stubPage("ContractsListScreen"));
        // The returned pointer is borrowed, and no test deletes it. Once its page may have closed,
        // as after a status change or a finished renewal, it must not be used any more.
        auto* screen = new ContractDetailsScreen(contract(id), deps(), ScreenContext::page(&b.registry));
        navigator.push(screen);
        navigator.setVisible(true);
        EXPECT_TRUE(waitUntil([&] { return screen->isSettled(); }, 30000));
        return screen;
    }
    // Gives the first column of the first row, so queries used with it should yield a single
    // value.
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }
    // Finds a row's value by its label, and the first match wins. Labels can occur in several
    // cards, so pass the card's object name to narrow the search, as for "Adres" in the building
    // card. A missing card or row comes back as a marker text, which makes the failed comparison
    // say what was not found.
    static QString value(QWidget* in, const QString& label, const char* card = nullptr)
    {
        QWidget* scope = in;
        if (card)
            scope = in->findChild<QWidget*>(card);
        if (!scope)
            return "<no card>";
        for (InfoRow* row : scope->findChildren<InfoRow*>())
            if (row->label() == label)
                return row->value();
        return QStringLiteral("<no row %1>").arg(label);
    }
    // An empty text stands for no snack bar, so comparing with a message also fails plainly when
    // none is showing.
    static QString snack(QWidget* w)
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
    static QStringList texts(QWidget* in, const char* name)
    {
        QStringList out;
        for (QLabel* l : in->findChildren<QLabel*>(name))
            out.append(l->text());
        return out;
    }
    void storePdf(const QString& key)
    {
        StorageBucket::UploadOptions options;
        // The demo contracts' files are stored in the bucket already, so the upload has to be able
        // to replace an object under the same key.
        options.upsert = true;
        test::waitFor(b.registry.get<BackendClient>().storage("contracts").upload(key, "%PDF-1.4 sözleşme", options));
    }
};

// Leaves a picture to look at. Nothing is compared, and a picture that could not be saved does not
// fail the test.
void detailsShot(QWidget* w, const QString& name) { w->grab().save(shotPath(name)); }

// The base case of the tables: a fee of 5000 and the year from 1 January 2025 to 1 January 2026.
// These are the values the rules fall back to, so a 5000 or a "01/01/2026" in an expectation
// usually means that the details gave nothing usable.
Contract detailsContract(const QJsonObject& details = {}, double fee = 5000)
{
    Contract c;
    c.id = "c1";
    c.monthlyMaintenanceFee = fee;
    c.contractStartDate = FirmTime::wallTime(QDate(2025, 1, 1), QTime(0, 0));
    c.contractEndDate = FirmTime::wallTime(QDate(2026, 1, 1), QTime(0, 0));
    c.contractDetails = details;
    return c;
}

// By default the elevator ends on the same moment as the contract above, which makes it count as
// still belonging to that contract. A later end marks it as moved on.
Elevator detailsElevator(double fee, bool included = true, QDateTime contractEnd = FirmTime::wallTime(QDate(2026, 1, 1), QTime(0, 0)))
{
    Elevator e;
    // The id is the fee as text, so an elevator of 900 has the id "900" and a contract's list can
    // name it. Two elevators with the same fee share an id.
    e.id = QString::number(fee);
    e.monthlyMaintenanceFee = fee;
    e.includeInMaintenance = included;
    e.contractEnd = contractEnd;
    return e;
}

} // namespace

// Figures and texts ---------------------------------------------------------------

TEST(ContractDetailsRules, WholeNumbersFromLooseValues)
{
    // Halves round away from zero, so 7.5 gives 8 and -2.5 gives -3. Numeric text is read and
    // rounded the same way, "12.6" to 13. Text without a number, null and booleans give 0 rather
    // than an error.
    const QList<QPair<QJsonValue, int>> cases{{7.5, 8},     {-2.5, -3}, {"12", 12}, {"12.6", 13},
                                              {"abc", 0},   {QJsonValue(), 0}, {true, 0}, {3, 3}};
    // The value is wrapped in an array for the failure message because a JSON document can hold
    // only an array or an object at its top.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Rules::parseToInt(in), out) << QJsonDocument(QJsonArray{in}).toJson().toStdString();
}

TEST(ContractDetailsRules, TotalFeeFollowsTheFirstRuleThatApplies)
{
    // A contract with a predecessor is settled by its own fee only when its source is "renewal".
    // With the source "new" the rule returns no value, which differs from a fee of zero: the
    // answer has to come from elsewhere.
    Contract renewal = detailsContract();
    renewal.originalContractId = "old";
    renewal.contractSource = "renewal";
    EXPECT_EQ(Rules::totalFeeWithoutBackend(renewal), 5000.0);
    renewal.contractSource = "new";
    EXPECT_EQ(Rules::totalFeeWithoutBackend(renewal), std::nullopt);

    // The contract's own elevator list beats its 5000 fee: 1000 + 1500 = 2500. The middle entry is
    // excluded from maintenance and has no fee, so it adds nothing.
    QJsonArray specs;
    for (double fee : {1000.0, 0.0, 1500.0})
        specs.append(QJsonObject{{"monthly_fee", fee}, {"include_in_maintenance", fee != 0}});
    EXPECT_EQ(Rules::totalFeeWithoutBackend(detailsContract({{"elevators", specs}})), 2500.0);

    const Contract plain = detailsContract();
    // The contract's fee stands in when the elevators yield nothing: an empty list, one with no
    // included elevator, or one whose fees add up to 0. As soon as the included ones give a sum,
    // that sum is used, and the excluded 700 stays out of the 9123.
    EXPECT_EQ(Rules::totalFeeOfElevators(plain, {}), 5000.0);
    EXPECT_EQ(Rules::totalFeeOfElevators(plain, {detailsElevator(700, false)}), 5000.0);
    EXPECT_EQ(Rules::totalFeeOfElevators(plain, {detailsElevator(0), detailsElevator(0)}), 5000.0);
    EXPECT_EQ(Rules::totalFeeOfElevators(plain, {detailsElevator(9123), detailsElevator(700, false)}), 9123.0);
}

TEST(ContractDetailsRules, AnElevatorThatMovedOnCarriesItsShareOfThisContract)
{
    Contract old = detailsContract();
    // Having a predecessor is what switches the historical share on. The last check of this test
    // drops it and gets the elevator's current 900 back.
    old.originalContractId = "older";
    const QDateTime later = FirmTime::wallTime(QDate(2027, 1, 1), QTime(0, 0));
    // two elevators that both passed on: each half the fee, the total the fee itself
    const QList<Elevator> moved{detailsElevator(900, true, later), detailsElevator(1100, true, later)};
    // The last argument is the number of elevators sharing the contract's fee: 5000 / 2 = 2500.
    // The elevator's present 900 belongs to its later contract and plays no part.
    EXPECT_EQ(Rules::historicalFee(old, moved[0], 2), 2500.0);
    EXPECT_EQ(Rules::totalFeeOfElevators(old, moved), 5000.0);
    // ending exactly with this contract: its current fee
    EXPECT_EQ(Rules::historicalFee(old, detailsElevator(900), 2), 900.0);
    // its own line in this contract's elevator list wins
    Contract listed = old;
    // The entry is matched by id, "900" being the id the helper gives an elevator of that fee. The
    // listed 1234 then goes before the equal share of 2500.
    listed.contractDetails = {{"elevators", QJsonArray{QJsonObject{{"id", "900"}, {"monthly_fee", 1234.0}}}}};
    EXPECT_EQ(Rules::historicalFee(listed, moved[0], 2), 1234.0);
    // no predecessor: always the current fee
    EXPECT_EQ(Rules::historicalFee(detailsContract(), moved[0], 2), 900.0);
}

TEST(ContractDetailsRules, DatesAndVatFromEitherShape)
{
    struct Case {
        const char* name;
        QJsonObject details;
        QString start, end, vat;
    };
    // The two shapes are not mixed: once contractInfo is there, a missing end comes from the
    // contract's own field and not from contract_details, so the second case shows 2026 and not
    // 2030. Dates that are dotted or numeric are passed over in the same way. VAT counts only as a
    // real boolean, so the text "true" gives "Hayır".
    const QList<Case> cases{
        {"newer", {{"contractInfo", QJsonObject{{"contract_start_date", "2025-03-04"}, {"contract_end_date", "2026-03-04T10:00:00"}, {"includeVAT", true}}}},
         "04/03/2025", "04/03/2026", "Evet"},
        {"newer without end, older has one",
         {{"contractInfo", QJsonObject{{"contract_start_date", "2025-03-04"}}}, {"contract_details", QJsonObject{{"contract_end_date", "2030-01-01"}}}},
         "04/03/2025", "01/01/2026", "Hayır"},
        {"older", {{"contract_details", QJsonObject{{"contract_start_date", "2024-05-06"}, {"includeVAT", true}}}}, "06/05/2024", "01/01/2026", "Evet"},
        {"dotted and numbers", {{"contractInfo", QJsonObject{{"contract_start_date", "04.03.2025"}, {"contract_end_date", 20260101}, {"includeVAT", "true"}}}},
         "01/01/2025", "01/01/2026", "Hayır"},
        {"none", {}, "01/01/2025", "01/01/2026", "Hayır"},
    };
    for (const Case& c : cases) {
        // Three expectations share the loop body, so the case name is added to each failure.
        SCOPED_TRACE(c.name);
        const Contract contract = detailsContract(c.details);
        EXPECT_EQ(Rules::startDateDisplay(contract), c.start);
        EXPECT_EQ(Rules::endDateDisplay(contract), c.end);
        EXPECT_EQ(Rules::vatIncludedDisplay(contract), c.vat);
    }
}

TEST(ContractDetailsRules, WarrantyTexts)
{
    // The clock is read once and handed to every rule, so the day counts cannot shift while the
    // test runs.
    const QDateTime now = FirmTime::now();
    // The ISO format drops the milliseconds, so an end exactly 12 days ahead would come back
    // slightly short and count as 11. The added minute keeps the whole days at the number asked
    // for.
    const auto iso = [&](qint64 days) { return now.addDays(days).addSecs(60).toString(Qt::ISODate); };
    Contract c = detailsContract();
    // desktop
    EXPECT_EQ(Rules::desktopWarrantyRows({{"totalElevators", 3}, {"elevatorsWithWarranty", 2}, {"warrantyPercentage", 67},
                                          {"hasAnyWarranty", true}},
                                         c, now)
                  .first()
                  .value,
              "Garantili asansör var (2/3 - %67)");
    // Here the figures sit one level deeper, and the list of two elevators overrides the count of
    // 0. The percentage is not worked out again: it is missing, so the text reads 2/4 with %0. A
    // known earliest end adds a second row.
    const auto listed = Rules::desktopWarrantyRows(
        {{"warrantyStats", QJsonObject{{"totalElevators", 4}, {"elevatorsWithWarranty", 0}, {"earliestWarrantyEnd", iso(10)}}},
         {"elevatorsWithWarrantyList", QJsonArray{1, 2}}},
        c, now);
    EXPECT_EQ(listed.first().value, "Garantili asansör var (2/4 - %0)");
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[1].label, "En Erken Garanti Bitişi");
    // With a total of 0 the figures in brackets are left out, as "1/0" would make no sense.
    EXPECT_EQ(Rules::desktopWarrantyRows({{"totalElevators", 0}, {"elevatorsWithWarranty", 1}}, c, now).first().value,
              "Garantili asansör var");
    // A summary that arrived without any warranty differs from an empty one: the first says there
    // is none, the second that the information is still loading.
    EXPECT_EQ(Rules::desktopWarrantyRows({{"totalElevators", 2}}, c, now).first().value, "Garantili asansör yok");
    EXPECT_EQ(Rules::desktopWarrantyRows({}, c, now).first().value, "Garanti bilgisi yükleniyor...");
    // small screens
    const QList<QPair<QJsonObject, QString>> mobile{
        {{{"totalElevators", 5}, {"elevatorsWithWarranty", 2}}, "Garantili asansör var (2/5)"},
        {{{"totalElevators", 5}, {"elevatorsWithWarranty", 2}, {"earliestWarrantyEnd", now.addDays(-3).toString(Qt::ISODate)}},
         "Garanti bitti (3 gün önce)"},
        {{{"totalElevators", 5}, {"elevatorsWithWarranty", 2}, {"earliestWarrantyEnd", now.addSecs(3600).toString(Qt::ISODate)}},
         "Bugün bitiyor"},
        {{{"totalElevators", 5}, {"elevatorsWithWarranty", 2}, {"earliestWarrantyEnd", iso(12)}}, "12 gün kaldı"},
        {{{"totalElevators", 5}, {"elevatorsWithWarranty", 0}}, "Garanti yok"},
    };
    // On small screens an earliest end takes the place of the count. Three days ago reads as
    // ended, one hour ahead is zero whole days and reads as ending today, and twelve days ahead
    // gives the days left. Without a date the count 2/5 is shown.
    for (const auto& [summary, text] : mobile)
        EXPECT_EQ(Rules::mobileWarrantyRows(summary, c, now).first().value, text);

    // the chip of an elevator's warranty end
    const QList<std::tuple<int, QString, QString>> chips{
        {91, "🛡️ Garantili - ", "#2e7d32"}, {90, "🛡️ 90 gün kaldı - ", "#e65100"}, {30, "🛡️ 30 gün kaldı - ", "#c62828"},
        {0, "Garanti bitti - ", "#616161"}, {-5, "Garanti bitti - ", "#616161"}};
    // The colour steps from green at 91 days to orange at 90, red at 30 and grey at 0. An end that
    // is less than a day away already reads as ended here, while the small-screen row above calls
    // it ending today.
    for (const auto& [days, prefix, colour] : chips) {
        // The extra minute serves the same purpose as above: 90 days stay 90 whole days and do not
        // slip to 89, which the text would show.
        const Rules::Chip chip = Rules::warrantyChip(now.addDays(days).addSecs(60), now, true);
        EXPECT_TRUE(chip.text.startsWith(prefix)) << chip.text.toStdString();
        EXPECT_EQ(chip.color.name(), colour) << days;
    }
    // With the last argument false the chip uses the shorter wording, without "kaldı".
    EXPECT_TRUE(Rules::warrantyChip(now.addDays(45).addSecs(60), now, false).text.startsWith("🛡️ 45 gün - "));
}

TEST(ContractDetailsRules, RowsFallBackToTheContractsOwnValues)
{
    Contract c = detailsContract({{"customerInfo", QJsonObject{{"phone", "0532"}, {"identityNumber", "111"}}},
                                  {"buildingInfo", QJsonObject{{"province", "İzmir"}}}});
    c.customerName = "Sözleşmedeki Ad";
    c.buildingName = "Sözleşmedeki Bina";
    // Rows are picked by position: 0 is the name, 1 the phone and 3 the identity number. Inserting
    // or moving a row in the rules means changing these numbers too.
    const auto customer = [&](const std::optional<QJsonObject>& record, int row) {
        return Rules::customerRows(record, c).at(row).value;
    };
    EXPECT_EQ(customer(QJsonObject{{"full_name", "Tam Ad"}}, 0), "Tam Ad");
    // A key that is present but null counts as missing, so the contract's name is used.
    EXPECT_EQ(customer(QJsonObject{{"name", QJsonValue()}}, 0), "Sözleşmedeki Ad");
    EXPECT_EQ(customer(std::nullopt, 1), "0532");
    // A present value of the wrong type does not fall back: the number 9123 gives "Bilinmiyor".
    // Only when the key is absent, as in the next check, is the contract's "111" taken.
    EXPECT_EQ(customer(QJsonObject{{"identity_number", 9123}}, 3), "Bilinmiyor");
    EXPECT_EQ(customer(QJsonObject{}, 3), "111");
    // The flag decides how this record is read. With true, the empty province is replaced by the
    // contract's "İzmir" and the key taxNumber is not picked up. With false, the empty province
    // stays empty and the tax number 9123 is shown.
    const QJsonObject building{{"taxNumber", "9123"}, {"province", ""}};
    EXPECT_EQ(Rules::buildingRows(building, c, true).at(4).value, "Belirtilmemiş");
    EXPECT_EQ(Rules::buildingRows(building, c, false).at(4).value, "9123");
    EXPECT_EQ(Rules::buildingRows(building, c, true).at(2).value, "İzmir");
    EXPECT_EQ(Rules::buildingRows(building, c, false).at(2).value, "");
    EXPECT_EQ(Rules::buildingRows(std::nullopt, c, true).at(0).value, "Sözleşmedeki Bina");
}

TEST(ContractDetailsRules, SpecialTermsInEitherShape)
{
    struct Case {
        const char* name;
        QJsonObject details;
        // No value and an empty list are different results, and the cases below keep them apart.
        std::optional<QStringList> rows;
    };
    // A map gives its non-empty values, so "term2" drops out. An empty list next to a map still
    // wins and gives an empty result, not the map's "bir". The same empty list on its own gives no
    // value at all.
    const QList<Case> cases{
        {"list", {{"contractInfo", QJsonObject{{"specialTerms", QJsonArray{"a", "b"}}}}}, QStringList{"a", "b"}},
        {"map", {{"contract_details", QJsonObject{{"specialTerms", QJsonObject{{"term1", "bir"}, {"term2", ""}}}}}}, QStringList{"bir"}},
        {"empty list beside a map",
         {{"contractInfo", QJsonObject{{"specialTerms", QJsonArray{}}}},
          {"contract_details", QJsonObject{{"specialTerms", QJsonObject{{"term1", "bir"}}}}}},
         QStringList{}},
        {"neither", {{"contractInfo", QJsonObject{{"specialTerms", QJsonArray{}}}}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rules::specialTerms(detailsContract(c.details)), c.rows);
    }
}

TEST(ContractDetailsRules, ElevatorsGroupByBlockInArrivalOrder)
{
    QList<Elevator> elevators;
    for (const char* label : {"A Blok Asansör 1", "B Blok Asansör 1", "A Blok Asansör 2", "Servis"}) {
        Elevator e;
        // The labels contain letters outside ASCII, so they are decoded explicitly as UTF-8.
        e.rawCustomLabel = QString::fromUtf8(label);
        elevators.append(e);
    }
    const auto groups = Rules::groupElevators(elevators);
    // The groups are indexed right after this, so a wrong size has to end the test here.
    ASSERT_EQ(groups.size(), 3);
    // The key is the label's part before "Asansör". The first and third labels share "A Blok"
    // although another block stands between them, and "Servis", which names no block, goes into a
    // group with an empty key.
    EXPECT_EQ(groups[0].key, "A Blok");
    EXPECT_EQ(groups[0].elevators.size(), 2);
    EXPECT_EQ(groups[1].key, "B Blok");
    EXPECT_EQ(groups[2].key, "");
    // From index 3 on only "Servis" is left, so a list without any block still gives one group and
    // not none.
    EXPECT_EQ(Rules::groupElevators(elevators.mid(3)).size(), 1);
}

TEST(ContractDetailsRules, EarlyRenewalIsAskedFrom105DaysOn)
{
    const QDateTime now = FirmTime::now();
    Contract c = detailsContract();
    c.status = "active";
    // Whole days are counted, and the extra hour keeps the count from slipping to 103. 104 days do
    // not ask and 105 do, which pins the limit from both sides.
    c.contractEndDate = now.addDays(104).addSecs(3600);
    EXPECT_FALSE(Rules::asksEarlyRenewal(c, now));
    c.contractEndDate = now.addDays(105).addSecs(3600);
    EXPECT_TRUE(Rules::asksEarlyRenewal(c, now));
    // 105 days are about three and a half months and are given as 4, not cut down to 3.
    EXPECT_EQ(Rules::monthsLeft(105), 4);
    // The end is still 105 days ahead, so the status alone turns the question off.
    c.status = "expired";
    EXPECT_FALSE(Rules::asksEarlyRenewal(c, now));
}

TEST(UpdateContractDatesDialog, ChecksTheReasonThenTheDates)
{
    // Spaces around the reason do not count. "  dokuz ha  " has 12 characters but only 8 once
    // trimmed, so it is refused, while "on harfli!" has exactly 10 and passes. A reason of spaces
    // alone is treated as missing, not as too short.
    const struct {
        const char* reason;
        const char* message;
    } reasons[] = {
        {"", "Lütfen değişiklik sebebini belirtin"},
        {"   ", "Lütfen değişiklik sebebini belirtin"},
        {"dokuz har", "Sebep en az 10 karakter olmalıdır"},
        {"  dokuz ha  ", "Sebep en az 10 karakter olmalıdır"},
        {"on harfli!", ""},
    };
    // An empty message means that the input is accepted.
    for (const auto& c : reasons)
        EXPECT_EQ(UpdateContractDatesDialog::checkReason(QString::fromUtf8(c.reason)), QString::fromUtf8(c.message)) << c.reason;

    const QDate d(2025, 1, 1);
    // The order of the checks shows in the messages: missing dates first, then the order of the
    // two, then the length. Equal dates are therefore reported as a wrong order and not as too
    // short. 29 days fail and 30 pass.
    const struct {
        QDate start;
        QDate end;
        const char* message;
    } dates[] = {
        {{}, d, "Lütfen başlangıç ve bitiş tarihlerini seçin"},
        {d, {}, "Lütfen başlangıç ve bitiş tarihlerini seçin"},
        {d, d, "Bitiş tarihi başlangıç tarihinden sonra olmalıdır"},
        {d, d.addDays(-3), "Bitiş tarihi başlangıç tarihinden sonra olmalıdır"},
        {d, d.addDays(29), "Sözleşme süresi en az 30 gün olmalıdır"},
        {d, d.addDays(30), ""},
    };
    for (const auto& c : dates)
        EXPECT_EQ(UpdateContractDatesDialog::validateDates(c.start, c.end), QString::fromUtf8(c.message))
            << c.start.toString().toStdString() << " " << c.end.toString().toStdString();

    // Years are days divided by 365 with one decimal: 365 gives 1.0, and 29 gives 0.079, shown as
    // 0.1. A missing date makes the duration 0.
    EXPECT_EQ(UpdateContractDatesDialog::durationText(365), "Süre: 365 gün (1.0 yıl)");
    EXPECT_EQ(UpdateContractDatesDialog::durationText(29), "Süre: 29 gün (0.1 yıl)");
    EXPECT_EQ(UpdateContractDatesDialog::durationDays(d, {}), 0);
}

// The screen ------------------------------------------------------------------------

TEST(ContractDetailsScreen, TheDesktopShowsTheContractWithItsLoadedRecords)
{
    DetailsWorld w;
    auto screen = w.desktop(kModa);
    const Contract& c = screen->contract();
    // The expected name is read from the database, so the check follows the demo data. The screen
    // adds the role in brackets.
    const QString manager = w.text("SELECT name FROM public.profiles WHERE id = $1::uuid", {c.createdBy.toUtf8()});
    EXPECT_EQ(DetailsWorld::value(screen.get(), "Oluşturan"), manager + " (Yönetici)");
    EXPECT_EQ(DetailsWorld::value(screen.get(), "Belge No"), "SZL-2025-0101");
    EXPECT_EQ(screen->findChild<QLabel*>("contractStatusText")->text(), "Aktif");
    // the fee of the contract's elevator list, with VAT on top
    const double fee = c.calculatedMonthlyFee();
    // The locale is fixed to Turkish so that the expected amounts do not depend on the settings of
    // the machine.
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    EXPECT_EQ(DetailsWorld::value(screen.get(), "Aylık Toplam B. Ü. (KDV Hariç)"), tr.toCurrencyString(fee, "₺", 2));
    EXPECT_EQ(DetailsWorld::value(screen.get(), "Aylık Toplam B. Ü. (KDV Dahil %20)"), tr.toCurrencyString(fee * 1.2, "₺", 2));
    EXPECT_TRUE(DetailsWorld::value(screen.get(), "Garanti Durumu").startsWith("Garantili asansör"));
    // customer and building from the backend's records
    EXPECT_EQ(DetailsWorld::value(screen.get(), "Adı Soyadı", "customerInfoCard"), screen->customerInfo()->value("name").toString());
    // Compared with the record the screen loaded, which shows that the card uses that record and
    // not the copy of the details kept in the contract.
    EXPECT_EQ(DetailsWorld::value(screen.get(), "Adres", "buildingInfoCard"), screen->buildingInfo()->value("address").toString());
    // the building's elevators in the title, the contract's active links in the list
    const qint64 inBuilding = w.count("SELECT count(*) FROM public.elevators WHERE building_id = 'b0000000-0000-4000-8000-000000000001'");
    // The two counts come from different tables and need not agree: one takes every elevator of
    // the building, the other only those actively linked to this contract.
    EXPECT_EQ(screen->findChild<DetailCard*>("elevatorListCard")->title(), QString("Asansör Listesi (%1 Adet)").arg(inBuilding));
    EXPECT_EQ(screen->findChildren<QWidget*>("contractElevatorItem").size(),
              w.count("SELECT count(*) FROM public.contract_elevator_links WHERE status = 'active' AND contract_id = '" +
                      kModa.toUtf8() + "'"));
    EXPECT_TRUE(screen->findChild<QWidget*>("updateDatesButton"));
    EXPECT_FALSE(screen->findChild<QWidget*>("downloadCard"));
    detailsShot(screen.get(), "contract_details_desktop.png");
    // Grabbing the widget inside the scroll area also captures the parts that lie outside the
    // window.
    detailsShot(screen->scrollArea()->widget(), "contract_details_desktop_whole.png");

    // renewing from the desktop: the mobile-only dialog and no backend check
    const int checks = w.b.calls("customer-operations", "validateCustomerForContract");
    screen->findChild<QPushButton*>("contractActionButton")->click();
    AppDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Mobil Cihaz Gerekli");
    answer(dialog, "Anladım");
    // Compared with the count from before the press rather than with 0, so calls made while the
    // screen loaded would not matter.
    EXPECT_EQ(w.b.calls("customer-operations", "validateCustomerForContract"), checks);
}

TEST(ContractDetailsScreen, TheDesktopKeepsItsScrollPositionForItsOwnContractOnly)
{
    DetailsWorld w;
    {
        auto screen = w.desktop(kModa);
        // The window is made lower so that the content overflows and there is something to scroll.
        screen->resize(1400, 500);
        // A scroll bar clamps values to its range. Setting 120 before the range is that large
        // would store a smaller offset.
        ASSERT_TRUE(waitUntil([&] { return screen->scrollArea()->verticalScrollBar()->maximum() > 120; }, 30000));
        screen->scrollArea()->verticalScrollBar()->setValue(120);
        // Leaving writes the offset into the current navigation entry together with the contract's
        // id. The id is what lets a later screen tell whether the offset is its own.
        screen->leave();
        EXPECT_EQ(w.routes.getCurrentNavigationState()->value("contractId").toString(), kModa);
        EXPECT_EQ(w.routes.getCurrentNavigationState()->value("scrollOffset").toDouble(), 120.0);
    }
    const Contract c = w.contract(kModa);
    // Built directly and not through desktop(), which would navigate again. The current entry with
    // the saved offset has to stay in place for this screen to find it.
    auto again = std::make_unique<ContractDetailsScreen>(c, w.deps(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::reports, &w.b.registry));
    again->resize(1400, 500);
    again->show();
    ASSERT_TRUE(waitUntil([&] { return again->isSettled() && again->scrollArea()->verticalScrollBar()->value() == 120; }, 30000));

    // a saved state of another contract is ignored
    w.routes.updateCurrentState({{"contractId", kLevent}, {"scrollOffset", 300.0}});
    auto other = std::make_unique<ContractDetailsScreen>(c, w.deps(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::reports, &w.b.registry));
    other->resize(1400, 500);
    other->show();
    ASSERT_TRUE(waitUntil([&] { return other->isSettled(); }, 30000));
    // The wait gives a late restore the chance to happen, so that the 0 below is not just read too
    // early.
    QTest::qWait(50);
    EXPECT_EQ(other->scrollArea()->verticalScrollBar()->value(), 0);
}

TEST(ContractDetailsScreen, AManagerExpiresAContractOnASmallScreenAndItsCustomerIsTold)
{
    DetailsWorld w;
    ContractDetailsScreen* screen = w.page(kModa);
    auto* bar = screen->findChild<AppBarBase*>();
    ASSERT_TRUE(bar);
    QStringList keys;
    for (const MenuEntry& e : bar->menuEntries())
        keys.append(e.key);
    // The order of the entries is checked as well. Only the manager gets "status"; the other two
    // roles in the next test do not.
    EXPECT_EQ(keys, QStringList({"status", "download", "share"}));
    EXPECT_TRUE(screen->findChild<QWidget*>("contractActionCard"));
    EXPECT_TRUE(screen->findChild<QWidget*>("downloadCard"));
    detailsShot(&w.navigator, "contract_details_mobile.png");
    detailsShot(screen->scrollArea()->widget(), "contract_details_mobile_whole.png");

    bar->chooseMenuEntry("status");
    AppDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Durumu Güncelle");
    dialog->findChild<QPushButton*>("status_expired")->click();
    // The screen closes itself after the change, so the list page on top is the sign that the
    // database can be read. From here on the screen pointer is no longer used.
    ASSERT_TRUE(waitUntil([&] { return w.navigator.top() && w.navigator.top()->objectName() == "ContractsListScreen"; }, 30000));
    EXPECT_EQ(w.text("SELECT status FROM public.contracts WHERE id = $1::uuid", {kModa.toUtf8()}), "expired");
    // All receivers are joined into one text, so the comparison holds only if the customer alone
    // was told, and once. A second receiver or a duplicate would add another name after a comma.
    EXPECT_EQ(w.text("SELECT string_agg(p.name, ',') FROM public.notifications n JOIN public.profiles p ON p.id = n.user_id "
                     "WHERE n.type = 'contractExpired' AND n.related_id = $1",
                     {kModa.toUtf8()}),
              w.text("SELECT p.name FROM public.contracts c JOIN public.profiles p ON p.id = c.customer_id WHERE c.id = $1::uuid",
                     {kModa.toUtf8()}));
}

TEST(ContractDetailsScreen, TechniciansAndBuildingManagersSeeOnlyWhatTheyMayDo)
{
    {
        DetailsWorld w("technician");
        ContractDetailsScreen* screen = w.page(kModa);
        QStringList keys;
        for (const MenuEntry& e : screen->findChild<AppBarBase*>()->menuEntries())
            keys.append(e.key);
        EXPECT_EQ(keys, QStringList({"download", "share"}));
        EXPECT_TRUE(screen->findChild<QWidget*>("contractActionCard"));
        // elevator items do not open for a technician
        // the elevator list arrives after the page: wait for its first item
        QWidget* item = nullptr;
        // The predicate stores the item it finds, so the click below uses the very widget that
        // ended the wait.
        ASSERT_TRUE(waitUntil([&] { return (item = screen->findChild<QWidget*>("contractElevatorItem")) != nullptr; }, 30000));
        QTest::mouseClick(item, Qt::LeftButton);
        // The page factory would have noted any page the click opened.
        EXPECT_TRUE(w.pushed.isEmpty());
    }
    {
        DetailsWorld w("buildingManager");
        ContractDetailsScreen* screen = w.page(kModa);
        QStringList keys;
        for (const MenuEntry& e : screen->findChild<AppBarBase*>()->menuEntries())
            keys.append(e.key);
        EXPECT_EQ(keys, QStringList({"download", "share"}));
        // The building manager sees no action card, while the technician above does.
        EXPECT_FALSE(screen->findChild<QWidget*>("contractActionCard"));
        detailsShot(&w.navigator, "contract_details_mobile_building_manager.png");
    }
}

TEST(ContractDetailsScreen, TheRenewalGateChecksThenOpensTheRenewalAndClosesWithIt)
{
    DetailsWorld w;
    ContractDetailsScreen* screen = w.page(kModa);
    test::waitFor(screen->checkAndNavigateToRenewalScreen());
    // Each of the three checks runs exactly once before the renewal page opens.
    EXPECT_EQ(w.b.calls("customer-operations", "validateCustomerForContract"), 1);
    EXPECT_EQ(w.b.calls("customer-operations", "validateElevatorsForContract"), 1);
    EXPECT_EQ(w.b.calls("customer-operations", "validateBuildingForContract"), 1);
    ASSERT_EQ(w.pushed, QStringList{"ContractRenewalScreen:" + kModa});
    // the renewal page closing closes the details too
    w.navigator.pop();
    // The details page closes in answer to the renewal page closing, which may take a few turns of
    // the event loop, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return w.navigator.top()->objectName() == "ContractsListScreen"; }, 30000));
}

TEST(ContractDetailsScreen, TheRenewalGateStopsAtMissingDataAndAtAnEarlyRenewal)
{
    DetailsWorld w;
    const QString customer = w.text("SELECT customer_id::text FROM public.contracts WHERE id = $1::uuid", {kModa.toUtf8()});
    // a customer without a phone signs in by e-mail (one signing in by phone always has his number)
    w.b.server.sql("UPDATE auth.users SET email = 'moda.yonetici@test.local' WHERE id = $1::uuid", {customer.toUtf8()});
    w.b.server.sql("UPDATE public.profiles SET phone = '' WHERE id = $1::uuid", {customer.toUtf8()});
    ContractDetailsScreen* screen = w.page(kModa);
    // The gate stays suspended until its dialog is answered. Waiting for it here would keep the
    // test from ever reaching the answer, so it is only started.
    QCoro::connect(screen->checkAndNavigateToRenewalScreen(), screen, [] {});
    AppDialog* missing = openDialog();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->title(), "Eksik Müşteri Bilgisi");
    EXPECT_EQ(DetailsWorld::texts(missing, "missingEntry"), QStringList{"• Telefon"});
    answer(missing, "Anladım");
    // The gate ends at the first check that finds something missing, so the elevators are not
    // asked about.
    EXPECT_EQ(w.b.calls("customer-operations", "validateElevatorsForContract"), 0);

    // a contract far from its end asks first; "İptal" ends the gate
    ContractDetailsScreen* levent = w.page(kLevent);
    QCoro::connect(levent->checkAndNavigateToRenewalScreen(), levent, [] {});
    AppDialog* early = nullptr;
    // The title is part of the condition, so another dialog that is still open is not mistaken for
    // the question.
    ASSERT_TRUE(waitUntil([&] { early = openDialog(200); return early && early->title() == "Erken Yenileme"; }, 30000));
    EXPECT_TRUE(early->findChild<QLabel*>() != nullptr);
    answer(early, "İptal");
    QTest::qWait(50);
    // Covers both gates of this test: neither the missing phone nor the cancelled question led to
    // a renewal page.
    EXPECT_TRUE(w.pushed.isEmpty());
}

TEST(ContractDetailsScreen, ASupersededContractOpensItsNewestSuccessor)
{
    DetailsWorld w;
    ContractDetailsScreen* renewed = w.page(kRenewed);
    test::waitFor(renewed->navigateToLatestContract());
    EXPECT_EQ(w.pushed, QStringList{"ContractDetailsScreen:" + kRenewal});
    EXPECT_EQ(w.navigator.top()->objectName(), "ContractDetailsScreen");

    ContractDetailsScreen* replaced = w.page(kReplaced);
    // Started without waiting, since the run ends only after the error dialog below is answered.
    QCoro::connect(replaced->navigateToLatestContract(), replaced, [] {});
    AppDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Hata");
    answer(dialog, "Tamam");
    // The flag drops when the run is over. Waiting for it keeps the run from overlapping with the
    // screen that is built next.
    ASSERT_TRUE(waitUntil([&] { return !replaced->isNavigatingToLatest(); }, 30000));

    // a cancelled contract offers no action at all
    auto cancelled = w.desktop(kCancelled);
    EXPECT_FALSE(cancelled->findChild<QWidget*>("contractActionButton"));
    EXPECT_FALSE(cancelled->findChild<QWidget*>("updateDatesButton"));
}

TEST(ContractDetailsScreen, TheContractFileIsSavedOpenedAndSharedFromTheBucketOnly)
{
    DetailsWorld w;
    const QString key = w.text("SELECT file_path FROM public.contracts WHERE id = $1::uuid", {kModa.toUtf8()});
    // Puts a known small PDF under the key from the contract's row, so the test does not rely on
    // what was there before.
    w.storePdf(key);
    auto screen = w.desktop(kModa);
    // the save dialog cancelled: the copy goes to Downloads in the documents folder
    screen->findChild<QPushButton*>("pdfButton")->click();
    screen->findChild<QPushButton*>("pdfButton")->click(); // a second press while it runs starts nothing
    AppDialog* done = openDialog();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), "PDF İndirildi");
    // The fallback is a Downloads folder below the documents folder, not the separate downloads
    // folder "dl" that this world also provides.
    const QString saved = w.dir.path() + "/docs/Downloads/sozlesme_sistem.pdf";
    EXPECT_TRUE(done->findChild<QLabel*>()->text().endsWith("Dosya konumu: " + saved));
    answer(done, "Dosyayı Aç");
    // Exactly one address is expected, the local file that was just saved.
    EXPECT_EQ(w.opener.opened, QList<QUrl>{QUrl::fromLocalFile(saved)});

    test::waitFor(screen->shareContract());
    ASSERT_EQ(w.share.shared.size(), 1);
    EXPECT_TRUE(w.share.shared.first().endsWith("sozlesme_sistem.pdf"));

    // a row naming a file outside the program's folders: never read, asked of the bucket
    QTemporaryDir elsewhere;
    // The file really exists and can be read, so an empty share list below cannot be explained by
    // a missing file.
    const QString secret = elsewhere.path() + "/secret.pdf";
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("gizli");
    f.close();
    Contract foreign = screen->contract();
    foreign.filePath = secret;
    ContractDetailsScreen outside(foreign, w.deps(), ScreenContext::page(&w.b.registry));
    outside.show();
    // Removes the path of the successful share above, which would otherwise hide the result.
    w.share.shared.clear();
    test::waitFor(outside.shareContract());
    EXPECT_TRUE(w.share.shared.isEmpty());
    ASSERT_TRUE(outside.errorMessage());
    EXPECT_TRUE(DetailsWorld::snack(&outside).startsWith("Hata: "));

    // no file at all
    Contract none = screen->contract();
    // No path at all is not treated as a failure: the message comes without "Hata: ", and the busy
    // flag is down again afterwards.
    none.filePath.reset();
    ContractDetailsScreen empty(none, w.deps(), ScreenContext::page(&w.b.registry));
    empty.show();
    test::waitFor(empty.downloadContract());
    EXPECT_EQ(DetailsWorld::snack(&empty), "Bu sözleşmenin kayıtlı bir dosyası yok.");
    EXPECT_FALSE(empty.isDownloading());

    // a path whose file the bucket does not hold: said in words, not as the storage's failure
    Contract gone = screen->contract();
    // This path has the usual form but no object behind it, so the lookup in the bucket is what
    // fails.
    gone.filePath = "contracts/2020-01/yok.pdf";
    ContractDetailsScreen missing(gone, w.deps(), ScreenContext::page(&w.b.registry));
    missing.show();
    test::waitFor(missing.downloadContract());
    EXPECT_EQ(DetailsWorld::snack(&missing), "Hata: Sözleşme dosyası bulunamadı. Dosya sisteme yüklenmemiş olabilir; "
                                             "lütfen firmanızla iletişime geçin.");
    EXPECT_FALSE(missing.isDownloading());
}

// Every demo contract's file is in the bucket, and its building manager gets it.
TEST(ContractDetailsScreen, TheDemoContractsFilesAreStoredAndTheirBuildingManagerGetsThem)
{
    DetailsWorld w(QStringLiteral("buildingManager"));
    // Counts the contracts without a path or without an object of that name. Object names do not
    // contain the bucket, so everything up to "contracts/" is cut off first:
    // "contracts/2020-01/yok.pdf" is looked up as "2020-01/yok.pdf".
    EXPECT_EQ(w.text("SELECT count(*) FROM public.contracts c WHERE c.file_path IS NULL OR NOT EXISTS ("
                     "SELECT 1 FROM storage.objects o WHERE o.bucket_id = 'contracts' AND "
                     "o.name = regexp_replace(c.file_path, '^(.*/)?contracts/', ''))"),
              "0");
    // Finds the newest contract whose customer is the signed-in account, matched by phone, so the
    // download runs for a contract of his own.
    const QString id = w.text("SELECT c.id FROM public.contracts c JOIN public.profiles p ON p.id = c.customer_id "
                              "WHERE p.phone = $1 ORDER BY c.created_at DESC LIMIT 1",
                              {w.account("buildingManager").phone.toUtf8()});
    ASSERT_FALSE(id.isEmpty());
    ContractDetailsScreen* screen = w.page(id);
    // The download is finished while its dialog is still open, so it can be waited for here,
    // unlike the renewal gate.
    test::waitFor(screen->downloadContract());
    AppDialog* done = openDialog();
    // If no dialog came up, the snack bar's text is printed, as it usually names the reason.
    ASSERT_TRUE(done) << DetailsWorld::snack(screen).toStdString();
    EXPECT_EQ(done->title(), "PDF İndirildi");
    const QString label = done->findChild<QLabel*>()->text();
    // The path is read from the message itself: 14 is the length of "Dosya konumu: " with its
    // closing space.
    QFile saved(label.mid(label.indexOf("Dosya konumu: ") + 14));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << saved.fileName().toStdString();
    // The header shows that the saved bytes are a PDF and not, say, an error text stored under
    // that name.
    EXPECT_TRUE(saved.readAll().startsWith("%PDF-"));
    done->accept();
}

TEST(ContractDetailsScreen, AManagerCorrectsTheDatesOnTheDesktop)
{
    DetailsWorld w;
    auto screen = w.desktop(kLevent);
    screen->findChild<QPushButton*>("updateDatesButton")->click();
    // The cast gives null both for no dialog and for one of another type, and the check below
    // catches either.
    auto* dialog = qobject_cast<UpdateContractDatesDialog*>(openDialog());
    ASSERT_TRUE(dialog);
    detailsShot(dialog, "contract_details_dates_dialog.png");
    const QDate start(2025, 2, 1);
    test::shownChild<ContractDateField>(dialog, "startDate")->pick(start);
    // 20 days lie below the least duration of 30, so the first press has to be refused.
    test::shownChild<ContractDateField>(dialog, "endDate")->pick(start.addDays(20));
    // 14 characters, enough for the reason check. It runs before the dates, so a shorter text
    // would hide the message expected here.
    test::shownChild<TextInput>(dialog, "reason")->setText("Müşteri talebi");
    test::buttonNamed(dialog, "Güncelle")->click();
    EXPECT_EQ(test::shownText(dialog, "datesDialogError"), "Sözleşme süresi en az 30 gün olmalıdır");
    test::shownChild<ContractDateField>(dialog, "endDate")->pick(QDate(2026, 2, 1));
    // Picking another date clears the old message at once, before the button is pressed again.
    EXPECT_FALSE(test::shownChild<QWidget>(dialog, "datesDialogErrorBox"));
    test::buttonNamed(dialog, "Güncelle")->click();
    // The navigation entry carries the contract as read again after the change, so the new end
    // date appearing there shows that the whole update has gone through.
    ASSERT_TRUE(waitUntil([&] {
        const NavigationEntry* e = w.routes.stack().currentEntry();
        const auto c = e ? NavigationRecords::unwrap<Contract>(e->screenData().value("selectedContract")) : std::nullopt;
        // Compared in UTC, as in the query below, so that the time zone of the machine cannot move
        // the date by a day.
        return c && c->contractEndDate.toUTC().date() == QDate(2026, 2, 1);
    }, 30000));
    EXPECT_EQ(w.text("SELECT to_char(contract_start_date AT TIME ZONE 'UTC', 'YYYY-MM-DD') FROM public.contracts WHERE id = $1::uuid",
                     {kLevent.toUtf8()}),
              "2025-02-01");
    // One row, although the button was pressed twice: the refused attempt recorded nothing.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.contract_changes WHERE change_type = 'contract_dates_updated' AND contract_id = '" +
                      kLevent.toUtf8() + "'"),
              1);
    // the frame keeps the screen for the same contract and hands it the re-read one
    const NavigationEntry* entry = w.routes.stack().currentEntry();
    // The test plays the frame's part here and hands the new contract to the existing screen,
    // which has to load again without being rebuilt.
    screen->applyArguments({{"contract", entry->screenData().value("selectedContract")}});
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled() && DetailsWorld::value(screen.get(), "Bitiş Tarihi") == "01/02/2026"; }, 30000));
    EXPECT_EQ(screen->findChild<ContractChangesTimeline*>()->changes().size(), 1);
}
