// The contract renewal on the demo firm through the real local backend: what
// the renewal page carries over and works out (tables of cases), the renewed
// PDF's values, the staged renewal service with its failures and a real
// cancel, and the page driven as a technician from the information step to a
// committed renewal, with screenshots.
#include <QRegularExpression>
#include "utils/display_utils.h"
#include "home/home_world.h"

#include "components/detail_card.h"
#include "components/pull_to_refresh.h"
#include "documents/document_assets.h"
#include "layouts/page_navigator.h"
#include "screens/contracts/contract_renewal_pdf.h"
#include "screens/contracts/contract_renewal_progress.h"
#include "screens/contracts/contract_renewal_rules.h"
#include "screens/contracts/contract_renewal_screen.h"
#include "services/contracts/contract_renewal_service.h"
#include "services/connectivity_service.h"
#include "services/contract_service.h"
#include "services/create_check.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/storage_service.h"
#include "layouts/snack_bar.h"
#include "support/fake_connectivity.h"
#include "support/first_answers.h"
#include "support/picture_checks.h"
#include "support/small_screen_checks.h"
#include "support/widget_finders.h"
#include "ui/pull_gesture.h"
#include "utils/firm_time.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace home_test;
namespace Rules = ContractRenewalRules;

namespace {

// The demo firm's contract that the service and screen tests renew. It starts out active at 8350 a
// month, and the review step's figures follow from that. Several SQL strings below spell this id
// out again instead of using the constant, so a change here has to be made there too.
const QString kModa = QStringLiteral("d0000000-0000-4000-8000-000000000001");
const QString kRenewedAlready = QStringLiteral("d0000000-0000-4000-8000-000000000005");

// Builds a signature without a pad: one nearly level stroke on a transparent 40 by 20 image,
// encoded as PNG in memory and returned as base64 text, the form in which renewalTestSigner hands
// it to the page.
QString renewalTestSignature()
{
    // A QImage made from a size holds undefined pixels, so the fill must come before the drawing.
    // ARGB32 gives the format an alpha channel, without which the background could not be
    // transparent.
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.drawLine(2, 10, 38, 12);
    // The painter has to let go of the image before it is saved. Ending it here, rather than when
    // it goes out of scope, puts that before the PNG is written.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// The signature pad as a user who signs at once.
QCoro::Task<std::optional<QString>> renewalTestSigner(QWidget*, QString)
{
    // Finishes without waiting for input, so a test that waits for addSignature() needs no one to
    // draw. The two parameters are unused and exist to match the type that
    // ContractRenewalDeps::signatures takes.
    co_return renewalTestSignature();
}

// The signed-in world of the service and screen tests. Member order matters: folders takes its
// paths from dir, storage is given pointers to folders and connectivity, and members are destroyed
// in reverse. The navigator with its pages therefore goes before the storage they use, and the
// temporary directory goes after them. The backend belongs to the HomeWorld base and outlives all
// of these members.
struct RenewalWorld : HomeWorld {
    QTemporaryDir dir;
    FixedWellKnownFolders folders{dir.path() + "/docs", dir.path() + "/tmp", dir.path() + "/dl"};
    test::FakeConnectivity connectivity;
    std::unique_ptr<StorageService> storage;
    PageNavigator navigator;
    // What the renewal page handed back when it was left. Empty means that it has not been left
    // yet, which is different from holding false, the value after a cancel.
    std::optional<QVariant> result;

    // heldInFront: the program reaches the backend through b.held, whose answers the test can lose
    explicit RenewalWorld(const QString& role = QStringLiteral("technician"), bool heldInFront = false)
        : HomeWorld(heldInFront)
    {
        // QTemporaryDir creates just its own directory, so the tmp folder below it has to be made
        // before a form can be filled in there.
        QDir().mkpath(dir.path() + "/tmp");
        // the contract form template and the temporary folder it is filled in
        DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
        // The shared folders become a plain pointer to this object's member. The destructor takes
        // it back, so two of these worlds must not be alive at once: the first to go would clear
        // the folders of the other.
        WellKnownFolders::setShared(&folders);
        StorageServiceOptions options;
        options.folders = &folders;
        options.connectivity = &connectivity;
        storage = std::make_unique<StorageService>(b.registry.get<BackendClient>(), options);
        signIn(role);
        navigator.resize(480, 960);
    }
    ~RenewalWorld()
    {
        // A destructor's body runs before the members are destroyed, so the shared pointer is
        // cleared while folders still exists. Without this, code running after the test could
        // follow a pointer into a dead object.
        WellKnownFolders::setShared(nullptr);
        DocumentAssets::setRoot({});
    }
    // Asks the contract service on each call and blocks until the answer is there. A copy taken
    // before a renewal therefore keeps its old state, which the test of a second renewal makes use
    // of.
    Contract contract(const QString& id) { return test::waitFor(b.registry.get<ContractService>().getContract(id)); }
    // Runs the SQL on the test server directly, past the program's services, and returns the first
    // column of the first row as text. Queries that check several values join them into one column
    // with concat_ws.
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }
    ContractRenewalDeps deps()
    {
        // The fake connectivity, localhost as the lookup host and the ready-made signer keep the
        // page independent of the machine's network and of a user. The pause in the preparing
        // stage is cut to 10 ms to keep the tests short.
        return {.storage = storage.get(), .connectivity = &connectivity, .lookupHost = QStringLiteral("localhost"),
                .signatures = &renewalTestSigner, .preparePause = std::chrono::milliseconds(10)};
    }
    // Opens the page the way the program reaches it, on top of a details page, so that leaving it
    // has somewhere to go back to. The callback given to push() stores the page's answer in
    // result. Returns once the first load is over, after 30 seconds at most.
    ContractRenewalScreen* open(const QString& id)
    {
        navigator.push(stubPage("ContractDetailsScreen"));
        auto* screen = new ContractRenewalScreen(contract(id), deps(), ScreenContext::page(&b.registry));
        navigator.push(screen, [this](const QVariant& r) { result = r; });
        navigator.setVisible(true);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. After a timeout the caller still gets the
        // screen, with the failure recorded.
        EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 30000));
        return screen;
    }
    // Makes a fresh service for one attempt or several. It works with the caller's connectivity
    // object, so the tests declare that one first and it is destroyed last.
    std::unique_ptr<ContractRenewalServiceV2> service(ConnectivityService& c)
    {
        auto s = std::make_unique<ContractRenewalServiceV2>(c, b.registry.get<EdgeFunctionService>(), *storage);
        s->setPreparePause(std::chrono::milliseconds(10));
        return s;
    }
    // Counts stored renewal PDFs by name, whatever contract or session they belong to. The tests
    // use it to see that a failed, refused or cancelled attempt leaves none behind and that a
    // successful one leaves exactly one.
    qint64 renewalPdfs() { return count("SELECT count(*) FROM storage.objects WHERE name LIKE '%contract_renewal_%'"); }
};

// A small elevator for the rule tests. E-2 gets no serial number on purpose, so that the fallback
// to its id is exercised; the others get "SN-" and their id. An empty label becomes nullopt, not
// an empty string, so that it counts as having no label of its own.
Elevator renewalElevator(const QString& id, ElevatorType type, double fee, const QString& label = {})
{
    Elevator e;
    e.id = id;
    e.serialNumber = id == "E-2" ? QString() : "SN-" + id;
    e.type = type;
    e.monthlyMaintenanceFee = fee;
    e.rawCustomLabel = label.isEmpty() ? std::nullopt : std::optional<QString>(label);
    return e;
}

// Widgets added to a shown page appear on the next turn of the event loop.
void renewalShot(QWidget* w, const char* name)
{
    // One round may itself queue further work, such as a layout after a widget was added, so three
    // rounds run before the picture is taken.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    w->grab().save(shotPath(QString::fromLatin1(name)));
}

} // namespace

// Rules ------------------------------------------------------------------------

TEST(ContractRenewalRules, TheNewPeriodFollowsTheOldOneWithinTwoYears)
{
    // A fixed moment in the firm's time zone, passed in as the present, keeps the expected dates
    // independent of the day and the machine the test runs on.
    const QDateTime now = FirmTime::wallTime(QDate(2026, 3, 1), QTime(10, 0));
    struct Case {
        const char* name;
        QDateTime end;
        QDateTime start;
    };
    // The three ways to a start date. A contract that has ended starts anew now, not three years
    // back. One that ends in 40 days is followed on day 41, without overlap. One that ends in
    // three years (1096 days from this date) would start on day 1097 and is held to the limit of
    // 730.
    for (const Case& c : {Case{"expired years ago", now.addYears(-3), now},
                          Case{"running", now.addDays(40), now.addDays(41)},
                          Case{"ending in three years", now.addYears(3), now.addDays(730)}}) {
        SCOPED_TRACE(c.name);
        Contract contract;
        contract.status = QStringLiteral("active");
        contract.contractEndDate = c.end;
        const Rules::Period p = Rules::defaultPeriod(contract, now);
        EXPECT_EQ(p.start, c.start);
        EXPECT_EQ(p.end, c.start.addDays(365));
    }
    // Moving the start changes the end only when the period would otherwise be empty or negative.
    // With the end on day 100, a start on day 200 gives 200 + 365 = 565, and a start on day 50
    // leaves the end at 100. A start on day 100 itself counts as too late as well and gives 465.
    const Rules::Period p{now, now.addDays(100)};
    EXPECT_EQ(Rules::withStart(p, now.addDays(200)).end, now.addDays(565));
    EXPECT_EQ(Rules::withStart(p, now.addDays(50)).end, now.addDays(100));
    EXPECT_EQ(Rules::withStart(p, now.addDays(100)).end, now.addDays(465));
}

// The contract's own values are set against the elevators' values here: the contract has no
// warranty while E-1 has one, and its 4500 is needed only for the elevator without a fee. What an
// elevator knows about itself has to win.
TEST(ContractRenewalRules, ElevatorsCarryTheirOwnTypeWarrantyAndFee)
{
    Contract contract;
    // E-1 has a fee of 0 and gets an equal share of the contract's fee, 4500 / 3 = 1500. Both the
    // contract's ids and the elevators carried over number three, so this case does not show which
    // of the two is the divisor.
    contract.monthlyMaintenanceFee = 4500;
    contract.elevatorIds = {"a", "b", "c"};
    contract.hasWarranty = false;
    Elevator warranted = renewalElevator("E-1", ElevatorType::hospital, 0, "B Blok 2 Asansör");
    warranted.hasWarranty = true;
    warranted.warrantyEnd = FirmTime::wallTime(QDate(2027, 6, 30), QTime(0, 0));
    Elevator idle = renewalElevator("E-9", ElevatorType::freight, 900);
    // An inactive elevator is left out. It stands second in the list, so the names also show that
    // numbering runs over the carried ones: E-2 becomes "Blok 2", where counting the idle one
    // would have made it "Blok 3".
    idle.isActive = false;
    const QList<ElevatorTechnicalSpecs> carried = Rules::carriedElevators(
        {warranted, idle, renewalElevator("E-2", ElevatorType::residential, 1200), renewalElevator("E-3", ElevatorType::other, 800)},
        contract, FirmTime::now());
    ASSERT_EQ(carried.size(), 3);
    struct Row {
        QString serial, block, type, fee;
        bool warranty;
    };
    // A label supplies the block name without its closing word, so "B Blok 2 Asansör" gives "B
    // Blok 2"; without a label the name is "Blok" and the position. Fees appear as the fee field
    // shows them, with a decimal point and at least one decimal.
    const QList<Row> expected{{"SN-E-1", "B Blok 2", "hospital", "1500.0", true},
                              {"E-2", "Blok 2", "residential", "1200.0", false},
                              {"SN-E-3", "Blok 3", "other", "800.0", false}};
    for (int i = 0; i < carried.size(); ++i) {
        SCOPED_TRACE(i);
        const ElevatorTechnicalSpecs& s = carried[i];
        EXPECT_EQ(s.serialNumber, expected[i].serial);
        EXPECT_EQ(s.blockName, expected[i].block);
        EXPECT_EQ(enumName(s.type), expected[i].type);
        EXPECT_EQ(Rules::feeText(s.monthlyFee), expected[i].fee);
        EXPECT_EQ(s.hasWarranty, expected[i].warranty);
        EXPECT_TRUE(s.includeVat && s.includeInMaintenance);
    }
    EXPECT_EQ(carried[0].warrantyEndDate, warranted.warrantyEnd);
    EXPECT_EQ(displayName(carried[0].type), "Hastane");
}

TEST(ContractRenewalRules, FeesAreReadAsTurkishUsersWriteThem)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // A comma is the decimal sign, and dots before it group thousands. Without a comma the digits
    // after the dot decide: three make it a thousands mark, so "1.250" is 1250, while one or two
    // make it a decimal point, so "12.34" stays 12.34. That also lets the "1500.0" written by
    // feeText() be read back as 1500. Negative, empty and non-numeric text gives nullopt, not 0.
    for (const Case& c : {Case{"1.250,50", 1250.5}, Case{"1250,50", 1250.5}, Case{"1500.0", 1500}, Case{"1500.5", 1500.5},
                          Case{" 750 ", 750}, Case{"1.250", 1250}, Case{"12.34", 12.34}, Case{"abc", std::nullopt},
                          Case{"-5", std::nullopt}, Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Rules::parseFee(QString::fromUtf8(c.text)), c.value);
    }
}

// The total, the fee of each elevator and the contract's monthly fee are written to different
// places of the details. This test holds them to one figure, and also checks which of the old
// details survive and which are replaced.
TEST(ContractRenewalRules, TheTotalAndTheElevatorsAgree)
{
    Contract contract;
    contract.monthlyMaintenanceFee = 3000;
    // Each part stands for one rule of merging: includeVAT and customerInfo must come through
    // untouched, the witness signature must stay beside the new one, and the old special term must
    // be replaced by the entered ones.
    contract.contractDetails = QJsonObject{{"contractInfo", QJsonObject{{"includeVAT", true}, {"specialTerms", QJsonArray{"eski"}}}},
                                           {"signatures", QJsonObject{{"witness", "x"}}},
                                           {"customerInfo", QJsonObject{{"fullName", "Ayşe"}}}};
    QList<ElevatorTechnicalSpecs> specs = Rules::carriedElevators(
        {renewalElevator("E-1", ElevatorType::passenger, 1000), renewalElevator("E-2", ElevatorType::freight, 2000),
         renewalElevator("E-3", ElevatorType::hydraulic, 500)},
        contract, FirmTime::now());
    Rules::Entries e{.start = FirmTime::wallTime(QDate(2026, 1, 1), QTime(0, 0)),
                     .end = FirmTime::wallTime(QDate(2027, 1, 1), QTime(0, 0)),
                     .elevators = specs,
                     // an emptied field keeps the carried fee, in the total too
                     .typedFees = {{"E-1", "1.250,50"}, {"E-2", ""}, {"E-3", "500.0"}},
                     .customerSignature = QStringLiteral("C"),
                     .technicianSignature = std::nullopt,
                     .specialTerms = {"  A  ", "", "C"}};
    // 1250.50 typed for E-1, the carried 2000 for the emptied E-2 and 500 for E-3 make 3750.50.
    // The contract's own 3000 plays no part once the elevators have fees.
    EXPECT_EQ(Rules::totalFee(specs, e.typedFees), 3750.5);
    const QJsonObject d = Rules::renewalDetails(contract, e);
    const QJsonObject info = d.value("elevatorInfo").toObject();
    EXPECT_EQ(info.value("count").toString(), "3");
    EXPECT_EQ(info.value("totalMonthlyFee").toDouble(), 3750.5);
    // Adds up the fees written to the elevators themselves. A typed fee that reached the total but
    // not its elevator would leave 1000 + 2000 + 500 = 3500 here.
    double sum = 0;
    for (const QJsonValue& v : info.value("elevators").toArray())
        sum += v.toObject().value("monthlyFee").toDouble();
    EXPECT_EQ(sum, 3750.5);
    EXPECT_EQ(info.value("elevators").toArray().at(1).toObject().value("type").toString(), "freight");
    const QJsonObject contractInfo = d.value("contractInfo").toObject();
    EXPECT_EQ(contractInfo.value("monthly_fee").toDouble(), 3750.5);
    EXPECT_TRUE(contractInfo.value("includeVAT").toBool());
    // Terms are trimmed and blank ones dropped, so the later ones move up: "C" was entered third
    // and is stored second.
    EXPECT_EQ(contractInfo.value("specialTerms").toArray(), (QJsonArray{"A", "C"}));
    // Dates are stored in UTC. Midnight on 1 January 2026 in the firm's zone, three hours ahead,
    // is 21:00 on 31 December, so reading the stored text without converting it back would show
    // the day before.
    EXPECT_EQ(contractInfo.value("contract_start_date").toString(), "2025-12-31T21:00:00.000Z");
    // The technician's signature was nullopt and adds no key at all, not even an empty one.
    EXPECT_EQ(d.value("signatures").toObject(), (QJsonObject{{"witness", "x"}, {"customer", "C"}}));
    EXPECT_EQ(d.value("customerInfo").toObject().value("fullName").toString(), "Ayşe");
    // a field that is no amount stops the total
    EXPECT_EQ(Rules::totalFee(specs, {{"E-1", "on beş"}}), std::nullopt);

    // no elevator at all
    const QJsonObject none = Rules::renewalDetails(Contract{}, Rules::Entries{});
    // Empty input still gives a complete structure, with the count as the text "0" and an empty
    // list. The signatures object, on the other hand, is left out when there is nothing to put in
    // it.
    EXPECT_EQ(none.value("elevatorInfo").toObject().value("count").toString(), "0");
    EXPECT_TRUE(none.value("elevatorInfo").toObject().value("elevators").toArray().isEmpty());
    EXPECT_FALSE(none.contains("signatures"));
    EXPECT_EQ(none.value("contractInfo").toObject().keys().size(), 4);
}

TEST(ContractRenewalRules, StoredSpecialTermsAndFeeChanges)
{
    struct TermCase {
        const char* name;
        QJsonObject details;
        QStringList terms;
    };
    // The result has three entries, one for each field on the page. Blanks are dropped before the
    // places are filled, so " ", " B ", "C", "D" gives B, C and D. The older map is read when the
    // list is empty, and its lone term2 moves up to the first place, with empty text filling the
    // rest.
    for (const TermCase& c :
         {TermCase{"list first", {{"contractInfo", QJsonObject{{"specialTerms", QJsonArray{" ", " B ", "C", "D"}}}}}, {"B", "C", "D"}},
          TermCase{"older map when the list is empty",
                   {{"contractInfo", QJsonObject{{"specialTerms", QJsonArray{}}}},
                    {"contract_details", QJsonObject{{"specialTerms", QJsonObject{{"term2", "İkinci"}}}}}},
                   {"İkinci", "", ""}},
          TermCase{"nothing", {}, {"", "", ""}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rules::storedSpecialTerms(c.details), c.terms);
    }
    struct FeeCase {
        double now, before;
        const char* change;
    };
    // The change is measured against the old fee: (1250 - 1000) / 1000 is +25.0%. An old fee of 0
    // cannot be divided by and is reported as +100.0%, and an unchanged fee gets no suffix.
    for (const FeeCase& c : {FeeCase{1250, 1000, " (+25.0%)"}, FeeCase{900, 1000, " (-10.0%)"}, FeeCase{500, 0, " (+100.0%)"},
                             FeeCase{0, 400, " (-100.0%)"}, FeeCase{1000, 1000, ""}}) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(Rules::feeWithChange(c.now, c.before), Rules::money(c.now) + QString::fromUtf8(c.change));
    }
    EXPECT_TRUE(Rules::money(1250).contains("1.250,00")) << Rules::money(1250).toStdString();
}

// Values are looked for in the loaded building first, then in the contract's details and its own
// fields. The text "Belirtilmemiş" is both what a missing value ends up as and what the lookup
// treats as missing when it finds it stored.
TEST(ContractRenewalRules, BuildingValuesFallBackInOrder)
{
    Contract c;
    c.buildingName = "Kayıtlı Bina";
    // The first address is the placeholder text, so the search must go on to the second object and
    // find "Bağdat Cd. 5" there. The type is stored with its enum prefix, which has to be cut off
    // before it can be shown as "AVM".
    c.contractDetails = QJsonObject{
        {"buildingInfo", QJsonObject{{"address", "Belirtilmemiş"}, {"type", "BuildingType.mall"}, {"numberOfBlocks", 2},
                                     {"blockNames", QJsonArray{"A", "B"}}}},
        {"building", QJsonObject{{"address", "Bağdat Cd. 5"}}}};
    Rules::BuildingValues v = Rules::buildingValues(c, std::nullopt);
    EXPECT_EQ(v.name, "Kayıtlı Bina");
    EXPECT_EQ(v.address, "Bağdat Cd. 5");
    EXPECT_EQ(v.type, "AVM");
    EXPECT_EQ(v.numberOfBlocks, 2);
    EXPECT_EQ(v.blockNames, (QStringList{"A", "B"}));
    EXPECT_EQ(v.province, "Belirtilmemiş");
    Building loaded;
    loaded.name = "Güncel";
    loaded.type = BuildingType::office;
    loaded.numberOfBlocks = 0;
    v = Rules::buildingValues(c, loaded);
    EXPECT_EQ(v.name, "Güncel");
    EXPECT_EQ(v.type, "İş Merkezi");
    // A loaded building's 0 is a real answer and beats the 2 in the contract's details, so the
    // fallback must not treat zero as missing.
    EXPECT_EQ(v.numberOfBlocks, 0);
}

// Renewed PDF -----------------------------------------------------------------------

TEST(ContractRenewalPdf, TheFormCarriesTheRenewalAndTheNewNumber)
{
    Contract c;
    c.documentNumber = "SZL-2025-0101";
    c.customerName = "Ayşe Aydın";
    c.buildingName = "Moda Sitesi";
    c.monthlyMaintenanceFee = 8350;
    c.contractStartDate = FirmTime::wallTime(QDate(2025, 1, 1), QTime(0, 0));
    c.elevatorIds = {"a", "b"};
    // The details mix readable and unreadable values so that each field takes a different path: a
    // start date that is not ISO and a fee with a comma fall back to the contract, the ISO end
    // date is used, and the special terms are spread over the current list and the older map.
    const QJsonObject details{
        {"contractInfo", QJsonObject{{"contract_start_date", "31.12.2025"}, {"contract_end_date", "2027-01-01T00:00:00.000"},
                                     {"monthly_fee", "1500,5"}, {"specialTerms", QJsonArray{" ", "B"}}}},
        {"contract_details", QJsonObject{{"specialTerms", QJsonObject{{"term1", "A"}}}}},
        {"customerInfo", QJsonObject{{"phone", "05321112233"}, {"email", "ayse@example.com"}}},
        {"elevatorInfo", QJsonObject{{"count", "2"}, {"useNewSpecsSystem", true}, {"capacity", 630},
                                     {"elevators", QJsonArray{QJsonObject{{"id", "a"}}, QJsonObject{{"id", "b"}}}}}},
        {"signatures", QJsonObject{{"customer", "CUST"}, {"technician", "TECH"}}}};
    ContractRenewalPdf::Lookups lookups;
    lookups.building = QJsonObject{{"name", "Moda Sitesi"}, {"address", "Moda Cd. 1"}, {"tax_number", "1234567890"}};
    const ContractFormInput in = ContractRenewalPdf::formInput(c, details, lookups, "SZL-2026-1000");
    EXPECT_EQ(in.documentNumber, "SZL-2026-1000");
    EXPECT_EQ(in.startDate, c.contractStartDate);   // 31.12.2025 is no ISO date
    EXPECT_EQ(in.endDate.date(), QDate(2027, 1, 1));
    EXPECT_EQ(in.totalMonthlyFee, "8350.0");        // 1500,5 does not parse
    EXPECT_EQ(in.customerName, "Ayşe Aydın");        // no manager in the reply
    EXPECT_EQ(in.customerPhone, "05321112233");
    EXPECT_EQ(in.buildingAddress, "Moda Cd. 1");
    EXPECT_EQ(in.buildingTaxNumber, std::optional<QString>("1234567890"));
    // Terms are filled place by place here, unlike in storedSpecialTerms(): the list's blank first
    // entry is replaced by term1 of the older map, "B" keeps its second place, and the third stays
    // unset because neither source has one.
    EXPECT_EQ(in.specialTerms1, std::optional<QString>("A"));
    EXPECT_EQ(in.specialTerms2, std::optional<QString>("B"));
    EXPECT_EQ(in.specialTerms3, std::nullopt);
    EXPECT_TRUE(in.useElevatorSpecs);
    EXPECT_EQ(in.elevatorSpecs->size(), 2);
    // A number in the details becomes plain text for the form, and a missing one becomes empty
    // text, as the speed does.
    EXPECT_EQ(in.capacity, "630");
    EXPECT_EQ(in.speed, "");
    EXPECT_EQ(in.customerSignature, std::optional<QString>("CUST"));
    EXPECT_EQ(in.technicianName, "Teknisyen");
    // QJsonObject hands out copies of nested values, so the changed contractInfo has to be
    // inserted again to take effect. With a dot in place of the comma the stored fee parses and
    // wins over the contract's 8350.
    QJsonObject dotted = details;
    QJsonObject info = dotted.value("contractInfo").toObject();
    info.insert("monthly_fee", "1500.5");
    dotted.insert("contractInfo", info);
    EXPECT_EQ(ContractRenewalPdf::formInput(c, dotted, lookups, {}).totalMonthlyFee, "1500.5");
    // An empty new number falls back to the number of the contract being renewed.
    EXPECT_EQ(ContractRenewalPdf::formInput(c, dotted, lookups, {}).documentNumber, "SZL-2025-0101");
}

// Service ---------------------------------------------------------------------

TEST(ContractRenewalService, ATechnicianRenewsThroughTheStagesAndTheContractIsWrittenOnce)
{
    RenewalWorld w;
    ConnectivityService connectivity(w.connectivity, "localhost");
    auto service = w.service(connectivity);
    QList<ContractRenewalStage> seen;
    // Connected before the attempt starts, so that its first stage is recorded. The signal also
    // fires within a stage, for example when the progress or the message moves, so a repeat of the
    // last stage is skipped.
    QObject::connect(service.get(), &ContractRenewalServiceV2::changed, [&] {
        if (seen.isEmpty() || seen.last() != service->currentStage())
            seen.append(service->currentStage());
    });
    const Contract moda = w.contract(kModa);
    const QDateTime start = FirmTime::wallTime(QDate(2026, 6, 1), QTime(0, 0));
    const ContractRenewalResult result = test::waitFor(service->renewContract(
        moda, start, start.addDays(365), "Moda (Yenileme)", 8350, QJsonObject{{"contractInfo", QJsonObject{}}},
        "%PDF-1.4 renewed", {}));
    // Stops the test here on failure, because the query below dereferences the new contract's id.
    ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
    EXPECT_EQ(seen, (QList<ContractRenewalStage>{ContractRenewalStage::checkingInternet, ContractRenewalStage::preparingData,
                                                 ContractRenewalStage::generatingPdf, ContractRenewalStage::uploadingPdf,
                                                 ContractRenewalStage::stagingRenewal,
                                                 ContractRenewalStage::committingToDatabase, ContractRenewalStage::completed}));
    EXPECT_EQ(service->progress(), 100);
    EXPECT_FALSE(service->isProcessing());
    // The stored file's name ends in the session id. That ties the PDF to its attempt, and the
    // comparison shows that the contract row points to this attempt's file.
    const QString row = w.text("SELECT concat_ws('|', title, contract_source, original_contract_id, "
                               "file_path LIKE '%contract_renewal_' || $2 || '.pdf') FROM public.contracts WHERE id = $1::uuid",
                               {result.contractId->toUtf8(), service->sessionId()->toUtf8()});
    EXPECT_EQ(row, "Moda (Yenileme)|renewal|" + kModa + "|t");
    EXPECT_EQ(w.renewalPdfs(), 1);

    // the same contract again: refused by the backend, and its stored PDF removed
    auto again = w.service(connectivity);
    // Uses the copy of the contract read before the first renewal, which still says active, so the
    // refusal has to come from the backend's own state. The count of one PDF afterwards means that
    // the second was removed and the first, which the new contract points to, was kept.
    const ContractRenewalResult second = test::waitFor(again->renewContract(
        moda, start, start.addDays(365), "Moda", 8350, QJsonObject{}, "%PDF-1.4 again", {}));
    EXPECT_FALSE(second.success);
    EXPECT_EQ(again->currentMessage(), "Sözleşme hazırlanamadı");
    EXPECT_EQ(second.error, std::optional<QString>("Bu sözleşme zaten yenilenmiş"));
    EXPECT_EQ(w.renewalPdfs(), 1);
    EXPECT_EQ(w.count("SELECT count(*) FROM public.contracts WHERE original_contract_id = 'd0000000-0000-4000-8000-000000000001'"), 1);
}

// The backend renews the contract but the commit's answer is lost on the
// way, and so is its check's: the attempt says the outcome is not known yet
// (never to try again), keeps its session, and the next attempt under it
// finds the renewal the first one made instead of being refused or making a
// second. One lost answer alone is checked at once.
TEST(ContractRenewalService, ARenewalWhoseCommitAnswersWereLostIsCheckedAndWrittenOnce)
{
    for (const int lost : {1, 2}) {
        SCOPED_TRACE(lost == 1 ? "the commit's answer lost" : "the commit's and its check's answers lost");
        // A new world for each round, since the contract can be renewed once. The flag puts b.held
        // in front of the backend, and the answers can be lost only there.
        RenewalWorld w(QStringLiteral("technician"), true);
        ConnectivityService connectivity(w.connectivity, "localhost");
        auto service = w.service(connectivity);
        QStringList messages;
        QObject::connect(service.get(), &ContractRenewalServiceV2::changed,
                         [&] { messages.append(service->currentMessage()); });
        const QDateTime start = FirmTime::wallTime(QDate(2026, 6, 1), QTime(0, 0));
        const auto commits = [&] { return w.b.calls("contract-operations", "commitStagedRenewal"); };
        // Read before answers are held back, so that this read cannot be among those caught.
        const Contract moda = w.contract(kModa);
        w.b.held->holdAnswersTo("POST /functions/v1/contract-operations");
        // Kept as a running task and not waited for yet: the attempt has to go on while the test
        // drops its answers, and waiting here would block before the first one could be lost.
        auto renewing = service->renewContract(moda, start, start.addDays(365), "Moda (Yenileme)", 8350,
                                               QJsonObject{}, "%PDF-1.4 renewed", {});
        // lost until the program checks, or until it gives up too
        ASSERT_TRUE(test::loseAnswersWhile(*w.b.held, commits, [&] {
            return lost == 1 ? !messages.contains(CreateCheck::checking) : !service->outcomeUnknown();
        }));
        const ContractRenewalResult result = test::waitFor(std::move(renewing));
        EXPECT_TRUE(messages.contains(CreateCheck::checking));
        const QByteArray renewals =
            "SELECT count(*) FROM public.contracts WHERE original_contract_id = 'd0000000-0000-4000-8000-000000000001'";
        // Holds in both rounds, also when the attempt reports no success: the backend did commit,
        // and only the news of it was lost.
        EXPECT_EQ(w.count(renewals), 1);
        if (lost == 1) {
            ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
            continue;
        }
        EXPECT_FALSE(result.success);
        EXPECT_TRUE(result.outcomeUnknown);
        EXPECT_TRUE(service->outcomeUnknown());
        ASSERT_TRUE(result.error);
        EXPECT_TRUE(result.error->contains("Kaydın durumu henüz bilinmiyor")) << result.error->toStdString();
        EXPECT_FALSE(result.error->contains("tekrar deneyin", Qt::CaseInsensitive)) << result.error->toStdString();

        // the next attempt checks the same session first
        auto again = w.service(connectivity);
        // Has to come before renewContract(). The new service would otherwise work under a session
        // of its own, and the backend would refuse a contract that is already renewed. The session
        // id is what links the two service objects.
        again->checkSessionFirst(*service->sessionId());
        const ContractRenewalResult checked = test::waitFor(again->renewContract(
            moda, start, start.addDays(365), "Moda (Yenileme)", 8350, QJsonObject{}, "%PDF-1.4 again", {}));
        ASSERT_TRUE(checked.success) << checked.error.value_or("").toStdString();
        EXPECT_EQ(w.count(renewals), 1);
        EXPECT_EQ(checked.contractId, std::optional<QString>(w.text(
                                          "SELECT id::text FROM public.contracts WHERE original_contract_id = $1::uuid",
                                          {kModa.toUtf8()})));
        // The one call is the first attempt's. The second found the finished renewal by its
        // session, so it staged nothing, and its different PDF was not left in storage either.
        EXPECT_EQ(w.b.calls("contract-operations", "renewAndStageContract"), 1) << "staged once";
        EXPECT_EQ(w.renewalPdfs(), 1);
    }
}

// All cases share one world and one contract. That works because a failed attempt must leave the
// contract as it was, which is checked after the loop and relied on again by the renewal at the
// end.
TEST(ContractRenewalService, FailuresEndTheAttemptWithTheirTextsAndLeaveNothing)
{
    RenewalWorld w;
    const Contract moda = w.contract(kModa);
    const QDateTime start = FirmTime::now();
    struct Case {
        const char* name;
        std::function<void(test::FakeConnectivity&)> setup;
        QByteArray pdf;
        const char* message;
        const char* error;
    };
    const std::vector<Case> cases{
        {"no connection", [](test::FakeConnectivity& c) { c.kinds = {ConnectionKind::None}; }, "%PDF-1.4", "İnternet bağlantısı yok",
         "İnternet bağlantısı gereklidir"},
        {"unstable", [](test::FakeConnectivity& c) {
             // The first lookup succeeds, so the attempt gets past the plain connection check, and
             // the two that follow fail. That is the difference between an unstable connection and
             // none, and each has its own text.
             c.lookups = {test::FakeConnectivity::resolved(), test::FakeConnectivity::socketFailure(),
                          test::FakeConnectivity::socketFailure()};
         },
         "%PDF-1.4", "İnternet bağlantısı kararsız", "İnternet bağlantısı kararsız"},
        {"nothing to upload", [](test::FakeConnectivity&) {}, QByteArray(), "PDF yüklenemedi", "PDF yüklenemedi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each case, so that one case's setup does not reach the next. It is
        // declared before the two services that use it and so outlives them.
        test::FakeConnectivity platform;
        c.setup(platform);
        ConnectivityService connectivity(platform, "localhost");
        auto service = w.service(connectivity);
        const ContractRenewalResult r =
            test::waitFor(service->renewContract(moda, start, start.addDays(365), "X", 1, QJsonObject{}, c.pdf, {}));
        EXPECT_FALSE(r.success);
        EXPECT_EQ(service->currentStage(), ContractRenewalStage::failed);
        EXPECT_EQ(service->progress(), 0);
        EXPECT_EQ(service->currentMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(r.error, std::optional<QString>(QString::fromUtf8(c.error)));
        EXPECT_FALSE(service->isProcessing());
    }
    EXPECT_EQ(w.renewalPdfs(), 0);
    EXPECT_EQ(w.text("SELECT status FROM public.contracts WHERE id = $1::uuid", {kModa.toUtf8()}), "active");

    // an attempt while one runs is refused at once; the first goes on
    ConnectivityService connectivity(w.connectivity, "localhost");
    auto service = w.service(connectivity);
    // The task runs up to its first wait as soon as it is called, so the service is already busy
    // when the next line asks again. Both calls must go to the same service object, as the refusal
    // comes from its own state.
    auto first = service->renewContract(moda, start, start.addDays(365), "X", 1, QJsonObject{}, "%PDF-1.4", {});
    const ContractRenewalResult refused =
        test::waitFor(service->renewContract(moda, start, start.addDays(365), "X", 1, QJsonObject{}, "%PDF-1.4", {}));
    EXPECT_EQ(refused.error, std::optional<QString>("Sözleşme yenileme işlemi zaten devam ediyor"));
    // The refused call must not disturb the running one, for instance by resetting its stage or
    // session. Waiting for the first to succeed shows that it did not.
    EXPECT_TRUE(test::waitFor(std::move(first)).success);
}

// The cancel is asked for from inside the service's own signal, which hits the upload stage
// exactly and needs no timing. At that point there may already be a stored file to take back.
TEST(ContractRenewalService, CancelStopsBeforeTheCommitAndRemovesWhatWasStored)
{
    RenewalWorld w;
    ConnectivityService connectivity(w.connectivity, "localhost");
    auto service = w.service(connectivity);
    // cancelled while the PDF goes up
    QObject::connect(service.get(), &ContractRenewalServiceV2::changed, [&] {
        // Asking for a cancel may itself make the service report a change, which would run this
        // handler again inside the call. The second condition lets it ask once.
        if (service->currentStage() == ContractRenewalStage::uploadingPdf && !service->isCancelRequested()) {
            EXPECT_TRUE(service->requestCancel());
        }
    });
    const QDateTime start = FirmTime::now();
    const ContractRenewalResult r = test::waitFor(
        service->renewContract(w.contract(kModa), start, start.addDays(365), "X", 1, QJsonObject{}, "%PDF-1.4", {}));
    EXPECT_FALSE(r.success);
    // A cancel is told apart from a failure by this flag; success is false for both.
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(w.renewalPdfs(), 0);
    EXPECT_EQ(w.count("SELECT count(*) FROM public.contracts WHERE contract_source = 'renewal' "
                      "AND original_contract_id = 'd0000000-0000-4000-8000-000000000001'"),
              0);
    // once the commit is sent it can no longer stop
    EXPECT_FALSE(service->requestCancel());
}

// Screen ----------------------------------------------------------------------

TEST(ContractRenewalScreen, ATechnicianRenewsFromTheInformationStepToTheCommit)
{
    RenewalWorld w;
    ContractRenewalScreen* screen = w.open(kModa);
    ASSERT_GE(screen->activeElevators().size(), 3);
    // Kept for the review's card count and for the number of elevator links stored with the new
    // contract.
    const qint64 carried = screen->activeElevators().size();
    // the fee fields of the elevators read show with the next round of the loop
    ASSERT_TRUE(waitUntil([&] { return test::shownChild<QLineEdit>(screen, "fee_E-000000101") != nullptr; }));
    EXPECT_EQ(test::shownChild<QLineEdit>(screen, "renewalTitle")->text(), "Moda Sitesi Bakım Sözleşmesi (Yenileme)");
    EXPECT_EQ(screen->findChildren<DetailCard*>("renewalElevatorCard").size(), screen->activeElevators().size());
    // the residential elevator stays residential, with its own warranty
    const auto residential = std::find_if(screen->activeElevators().begin(), screen->activeElevators().end(),
                                          [](const ElevatorTechnicalSpecs& s) { return s.id == "E-000000102"; });
    ASSERT_NE(residential, screen->activeElevators().end());
    EXPECT_EQ(residential->type, ElevatorType::residential);
    EXPECT_TRUE(residential->hasWarranty);
    EXPECT_EQ(test::shownChild<QLineEdit>(screen, "fee_E-000000101")->text(), "2750.0");

    // The total with the carried fees, 8350. Dereferencing it needs all fee fields to be readable
    // at this point. The later figures are worked out from it by swapping one elevator's 2750 for
    // 1250.50.
    const double before = *screen->totalMonthlyFee();
    test::shownChild<QLineEdit>(screen, "fee_E-000000101")->setText("1.250,50");
    EXPECT_DOUBLE_EQ(*screen->totalMonthlyFee(), before - 2750 + 1250.5);
    renewalShot(&w.navigator, "contract_renewal_info_step.png");

    // Pulling the information step down reads its data again, the manager
    // from the backend; the indicator turns until all three are read, and a
    // typed fee survives.
    auto* scroll = screen->findChild<QScrollArea*>("renewalScroll");
    PullToRefresh* pull = PullToRefresh::of(scroll);
    ASSERT_TRUE(pull);
    // The calls so far, including the first load's. The checks below compare with this number and
    // so do not depend on how many reads opening the page takes.
    const int managerReads = w.b.calls("building-operations", "getBuildingManager");
    std::optional<bool> loadingAtTheEnd;
    // Records whether the page was still loading at the very moment the indicator stopped. The
    // optional separates "not finished yet" from "finished with false", which the wait below
    // depends on.
    QObject::connect(pull, &PullToRefresh::refreshFinished, screen, [&] { loadingAtTheEnd = screen->isLoading(); });
    // longer than the indicator's shortest turn
    w.b.server.faults().delayAction("building-operations", "getBuildingManager", std::chrono::milliseconds(1500));
    uitest::pullDown(scroll);
    // Loading must begin within the pull itself, before the event loop gets another turn.
    EXPECT_TRUE(screen->isLoading());
    ASSERT_TRUE(waitUntil([&] { return loadingAtTheEnd.has_value(); }, 30000));
    EXPECT_FALSE(*loadingAtTheEnd) << "the pull ended before the step was read";
    EXPECT_EQ(w.b.calls("building-operations", "getBuildingManager"), managerReads + 1);
    // Lifts the delay, so that later reads of the manager are not slowed down as well.
    w.b.server.faults().clearAll();
    EXPECT_EQ(test::shownChild<QLineEdit>(screen, "fee_E-000000101")->text(), "1.250,50");

    // an unreadable fee keeps the page on the information step
    test::shownChild<QLineEdit>(screen, "fee_E-000000103")->setText("bin");
    screen->goToReviewStep();
    EXPECT_EQ(screen->currentStep(), 0);
    EXPECT_TRUE(screen->errorMessage().has_value());
    // Puts back the amount the field held before. The totals further down change by E-000000101
    // alone, so another number here would break them.
    test::shownChild<QLineEdit>(screen, "fee_E-000000103")->setText("3100");
    screen->goToReviewStep();
    ASSERT_EQ(screen->currentStep(), 1);
    ContractRenewalReviewStep* review = screen->reviewStep();
    ASSERT_TRUE(review);
    // one card per elevator, as the new contract's review shows them, the VAT flag read the renewal's way
    const QList<DetailCard*> cards = review->findChildren<DetailCard*>("reviewElevatorCard");
    ASSERT_EQ(cards.size(), carried);
    for (int i = 0; i < cards.size(); ++i) {
        const ElevatorTechnicalSpecs& e = screen->activeElevators()[i];
        SCOPED_TRACE(e.id.toStdString());
        EXPECT_EQ(cards[i]->title(), QStringLiteral("Asansör %1 Bilgileri - %2").arg(i + 1).arg(e.blockName));
        QStringList rows;
        for (InfoRow* r : cards[i]->findChildren<InfoRow*>())
            rows.append(r->label() + "=" + r->value());
        EXPECT_TRUE(rows.contains("Kapasite=" + DisplayUtils::getDisplayValueForCapacity(e.capacity)));
        EXPECT_TRUE(rows.contains("Durak Sayısı=" + DisplayUtils::getDisplayValueForStops(e.numberOfStops)));
        // The anchor makes the label match from its start, so a longer label ending in the same
        // word is not counted. A speed that is zero or unknown gets no row at all, not an empty
        // one.
        EXPECT_EQ(rows.filter(QRegularExpression("^Hız=")).size(),
                  e.speed > 0 && !DisplayUtils::isUnknownNumericValue(e.speed) ? 1 : 0);
        EXPECT_EQ(rows.filter(QRegularExpression("^Halat Ölçüsü=")).size(), e.ropeSize.isEmpty() ? 0 : 1);
        EXPECT_TRUE(rows.contains(QStringLiteral("Dişli=") + (e.hasGear ? "Var" : "Yok")));
        EXPECT_TRUE(rows.contains(QStringLiteral("Mot=") + (e.hasMotor ? "Var" : "Yok")));
        EXPECT_EQ(rows.filter(QRegularExpression("^Aylık Bakım Ücreti=")).size(), 1);
        EXPECT_TRUE(rows.contains("Bakım Dahil=Evet"));
        EXPECT_TRUE(rows.contains("KDV Dahil=Hayır"));
        // the elevator's fee in the review's one Turkish money form
        if (e.id == "E-000000101") {
            EXPECT_TRUE(rows.contains("Aylık Bakım Ücreti=₺2.750,00")) << rows.join(QLatin1Char('\n')).toStdString();
        }
    }
    // the current fees in the same form as the new one beside them
    const auto reviewValues = [&](const char* card) {
        QStringList rows;
        for (InfoRow* r : review->findChild<DetailCard*>(card)->findChildren<InfoRow*>())
            rows.append(r->label() + "=" + r->value());
        return rows;
    };
    // The figures follow from the contract's 8350: with 20% VAT it is 8350 × 1.2 = 10020, and over
    // twelve months 100200 without VAT and 120240 with it.
    const QStringList current = reviewValues("currentContractCard");
    for (const char* row : {"T. Aylık Bakım Ücreti=₺8.350,00", "T. Aylık Bakım Ücreti (KDV)=₺10.020,00",
                            "T. Yıllık Bakım Ücreti=₺100.200,00", "T. Yıllık Bakım Ücreti (KDV)=₺120.240,00"})
        EXPECT_TRUE(current.contains(QString::fromUtf8(row))) << row << "\n" << current.join('\n').toStdString();
    // The new total is 8350 - 2750 + 1250.50 = 6850.50. That is 1499.50 less than 8350, or 17.96%,
    // shown as -18.0%.
    EXPECT_TRUE(reviewValues("newContractCard").contains(QStringLiteral("Aylık Ücret=₺6.850,50 (-18.0%)")))
        << reviewValues("newContractCard").join('\n').toStdString();
    // the review step is not pulled
    uitest::pullDown(scroll);
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(w.b.calls("building-operations", "getBuildingManager"), managerReads + 1);

    // no approval without both signatures
    review->findChild<QCheckBox*>("approvalBox")->click();
    EXPECT_FALSE(review->isApproved());
    test::waitFor(review->addSignature(true));
    // Goes past the check box and asks the step directly, with one of the two signatures given.
    // The rule must hold in the step itself and not just in the box.
    review->requestApproval(true);
    EXPECT_FALSE(review->isApproved());
    test::waitFor(screen->reviewStep()->addSignature(false));
    screen->reviewStep()->findChild<QCheckBox*>("approvalBox")->click();
    EXPECT_TRUE(screen->reviewStep()->isApproved());
    EXPECT_TRUE(test::shownChild<QPushButton>(screen, "renewalRenew")->isEnabled());
    // The blanks around the text are there to be trimmed: the stored contract is compared with the
    // bare words below.
    screen->reviewStep()->findChild<QPlainTextEdit*>("specialTerm1")->setPlainText("  Yıllık kontrol dahil  ");
    EXPECT_TRUE(waitUntil([&] { return !screen->reviewStep()->isBuildingLoading(); }, 30000));
    renewalShot(&w.navigator, "contract_renewal_review_step.png");
    // Taken before the renewal, while the page is still open. They are compared with the stored
    // contract after the page has been left.
    const QDateTime chosenStart = screen->startDate();
    const QDateTime chosenEnd = screen->endDate();

    test::shownChild<QPushButton>(screen, "renewalRenew")->click();
    // The dialog does not exist until the renewal has started, so its pointer is tested before its
    // outcome is read. The wait ends on a failure too; the title below tells which outcome it was.
    ASSERT_TRUE(waitUntil([&] { return screen->progressDialog() && screen->progressDialog()->outcome().has_value(); }, 30000));
    ContractRenewalProgressWidget* dialog = screen->progressDialog();
    EXPECT_EQ(dialog->title(), "Başarılı!");
    dialog->grab().save(shotPath("contract_renewal_progress_done.png"));
    ASSERT_TRUE(dialog->action("Tamam"));
    dialog->action("Tamam")->click();
    // Closing the dialog leaves the page, and the callback set in open() receives true. The page
    // below can tell from it that the contract was renewed.
    ASSERT_TRUE(waitUntil([&] { return w.result.has_value(); }, 30000));
    EXPECT_EQ(*w.result, QVariant(true));

    // One row shows the whole commit: a new document number in the firm's form, the typed fee, the
    // trimmed term, the signatures, a link for each carried elevator and the old contract marked
    // as renewed. The join through original_contract_id reads the old contract beside the new one.
    const QString row = w.text(
        "SELECT concat_ws('|', c.document_number LIKE 'SZL-%' AND c.document_number <> 'SZL-2025-0101', c.monthly_maintenance_fee, "
        "c.contract_details #>> '{contractInfo,specialTerms,0}', c.contract_details ? 'signatures', "
        "(SELECT count(*) FROM public.contract_elevator_links l WHERE l.contract_id = c.id), o.status) "
        "FROM public.contracts c JOIN public.contracts o ON o.id = c.original_contract_id WHERE c.original_contract_id = $1::uuid",
        {kModa.toUtf8()});
    EXPECT_EQ(row, QStringLiteral("t|%1|Yıllık kontrol dahil|t|%2|renewed")
                       .arg(QString::number(before - 2750 + 1250.5))
                       .arg(carried));
    // the new contract runs over the days the page showed, stored and read back as such
    const QString renewedId = w.text("SELECT id::text FROM public.contracts WHERE original_contract_id = $1::uuid",
                                     {kModa.toUtf8()});
    const QString shown = chosenStart.toString("dd.MM.yyyy") + " - " + chosenEnd.toString("dd.MM.yyyy");
    // The database turns the stored moments into the firm's wall time before it formats them.
    // Formatted in UTC, a start at the firm's midnight would show the previous day.
    EXPECT_EQ(w.text("SELECT to_char(firm.wall(contract_start_date), 'DD.MM.YYYY') || ' - ' || "
                     "to_char(firm.wall(contract_end_date), 'DD.MM.YYYY') FROM public.contracts WHERE id = $1::uuid",
                     {renewedId.toUtf8()}),
              shown);
    const Contract renewed = w.contract(renewedId);
    EXPECT_EQ(renewed.contractStartDate, chosenStart);
    EXPECT_EQ(renewed.contractEndDate, chosenEnd);
}

TEST(ContractRenewalScreen, ARefusedRenewalOffersRetryAndCancelLeavesWithFalse)
{
    RenewalWorld w;
    // the contract was renewed elsewhere meanwhile: the backend refuses
    ContractRenewalScreen* screen = w.open(kModa);
    // Done after the page has loaded, so the page still holds an active contract and lets the user
    // go on. Marking it earlier would test the opening of a renewed contract instead.
    w.b.server.sql("UPDATE public.contracts SET status = 'renewed' WHERE id = 'd0000000-0000-4000-8000-000000000001'");
    screen->goToReviewStep();
    test::waitFor(screen->reviewStep()->addSignature(true));
    test::waitFor(screen->reviewStep()->addSignature(false));
    screen->reviewStep()->requestApproval(true);
    test::shownChild<QPushButton>(screen, "renewalRenew")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->progressDialog() && screen->progressDialog()->outcome().has_value(); }, 30000));
    ContractRenewalProgressWidget* dialog = screen->progressDialog();
    EXPECT_EQ(dialog->title(), "Hata Oluştu");
    EXPECT_EQ(dialog->message(), "Sözleşme hazırlanamadı");
    dialog->grab().save(shotPath("contract_renewal_progress_failed.png"));
    // max() over no rows is NULL, and coalesce turns that into empty text, so a missing file
    // compares as "".
    const QString firstSession = w.text("SELECT coalesce(max(name), '') FROM storage.objects WHERE name LIKE '%contract_renewal_%'");
    EXPECT_EQ(firstSession, "");  // the refused attempt's PDF is gone

    // retry: the review step keeps the signatures and the approval
    dialog->action("Tekrar Dene")->click();
    // Retry ends the attempt and returns to the review step; it does not send the renewal again by
    // itself. The user's next press of the button does that.
    ASSERT_TRUE(waitUntil([&] { return !screen->isRenewing(); }, 30000));
    EXPECT_EQ(screen->currentStep(), 1);
    EXPECT_TRUE(screen->reviewStep()->isApproved());
    EXPECT_TRUE(test::shownChild<QPushButton>(screen, "renewalRenew")->isEnabled());
    // The page was not left, so its callback has not run.
    EXPECT_FALSE(w.result.has_value());

    // The contract is still marked as renewed, so this attempt is refused as well and the dialog
    // comes up again, this time to be cancelled.
    test::shownChild<QPushButton>(screen, "renewalRenew")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->progressDialog() && screen->progressDialog()->outcome().has_value(); }, 30000));
    screen->progressDialog()->action("İptal")->click();
    ASSERT_TRUE(waitUntil([&] { return w.result.has_value(); }, 30000));
    // False is what the page below gets when nothing was renewed. It is set, unlike the empty
    // value after a retry.
    EXPECT_EQ(*w.result, QVariant(false));
}

// On the phone's width: both steps fit without a sideways scroll, every value
// and badge whole, the totals and both date buttons drawn; the review's
// customer card reads the customer's own type and consents, and its consent
// box carries the personal-data consent, tapped under the signature rule.
TEST(ContractRenewalScreen, BothStepsFitThePhoneAndTheReviewShowsTheCustomersOwnConsents)
{
    RenewalWorld w;
    // Changes the profile of the building's manager, from which the customer card is filled. The
    // two consents are given opposite values, so a card that swapped them or showed one default
    // for both would fail.
    w.b.server.sql("UPDATE public.profiles SET is_company = true, sms_notification = true, email_notification = false "
                   "WHERE id = (SELECT b.manager_id FROM public.buildings b JOIN public.contracts c ON c.building_id = b.id "
                   "WHERE c.id = $1::uuid)",
                   {kModa.toUtf8()});
    // Set before the page is opened, so that it is laid out at the phone's width from the start.
    w.navigator.resize(smallscreen::kWidth, 880);
    ContractRenewalScreen* screen = w.open(kModa);
    ASSERT_TRUE(waitUntil([&] { return test::shownChild<QLineEdit>(screen, "fee_E-000000101") != nullptr; }));
    test::shownChild<QLineEdit>(screen, "fee_E-000000101")->setText("1.250,50");
    EXPECT_TRUE(smallscreen::fitsItsWidth(&w.navigator));
    EXPECT_TRUE(smallscreen::textsWhole(&w.navigator));
    // the bar's title whole: the hidden back button leaves it the room
    EXPECT_EQ(screen->findChild<QLabel*>("appBarTitle")->text(), "Sözleşme Yenileme");
    for (const char* date : {"renewalStart", "renewalEnd"}) {
        SCOPED_TRACE(date);
        EXPECT_TRUE(smallscreen::drawsItsText(test::shownChild<QPushButton>(screen, date)));
    }
    auto* totals = screen->findChild<DetailCard*>("renewalTotalsCard");
    ASSERT_TRUE(totals && totals->isVisible());
    QStringList totalRows;
    // Hidden rows are passed over, so the four counted are those a user can see.
    for (InfoRow* r : totals->findChildren<InfoRow*>())
        if (r->isVisible())
            totalRows.append(r->label() + "=" + r->value());
    EXPECT_EQ(totalRows.size(), 4) << totalRows.join('|').toStdString();
    renewalShot(&w.navigator, "contract_renewal_small_info_step.png");
    // scrolled into view, the totals are drawn on the page itself (a card
    // inside a card once came out blank there)
    auto* infoScroll = screen->findChild<QScrollArea*>("renewalScroll");
    infoScroll->ensureWidgetVisible(test::shownChild<QPushButton>(screen, "renewalStart"), 0, 200);
    renewalShot(&w.navigator, "contract_renewal_small_info_dates.png");
    // The picture is cut out of the whole page at the card's place. Grabbing the card itself would
    // draw it on its own and could look right while the page shows a blank area.
    const QRect totalsOnPage(totals->mapTo(&w.navigator, QPoint(0, 0)), totals->size());
    const QRect shownPart = totalsOnPage.intersected(w.navigator.rect());
    // At least 100 pixels of the card must lie inside the window, or the count of dark pixels
    // below would say little about it.
    ASSERT_GT(shownPart.height(), 100);
    const QImage drawn = w.navigator.grab(shownPart).toImage();
    int ink = 0;
    // Counts pixels darker than grey level 110 as text. A blank card on a light ground would have
    // next to none, and more than 200 shows that its rows were drawn.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            ink += qGray(drawn.pixel(x, y)) < 110 ? 1 : 0;
    EXPECT_GT(ink, 200) << "the totals are blank on the page";

    test::shownChild<QPushButton>(screen, "renewalContinue")->click();
    ASSERT_EQ(screen->currentStep(), 1);
    ContractRenewalReviewStep* review = screen->reviewStep();
    ASSERT_TRUE(review);
    // The building is read separately after the step has opened. The customer's rows are checked
    // after it has arrived.
    EXPECT_TRUE(waitUntil([&] { return !review->isBuildingLoading(); }, 30000));
    EXPECT_TRUE(smallscreen::fitsItsWidth(&w.navigator));
    EXPECT_TRUE(smallscreen::textsWhole(&w.navigator));
    // A label narrower than its size hint would have its text cut off, so the hint is the least
    // width allowed.
    for (QLabel* badge : review->findChildren<QLabel*>("newBadge"))
        EXPECT_GE(badge->width(), badge->sizeHint().width()) << "the badge is cut";
    auto* customer = review->findChild<DetailCard*>("currentCustomerCard");
    ASSERT_TRUE(customer);
    QStringList rows;
    for (InfoRow* r : customer->findChildren<InfoRow*>())
        rows.append(r->label() + "=" + r->value());
    for (const char* row : {"Müşteri Tipi=Kurumsal", "SMS Bildirimi=Evet", "E-posta Bildirimi=Hayır"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(row))) << row << " in " << rows.join('|').toStdString();

    auto* consent = review->findChild<QLabel*>("consentText");
    ASSERT_TRUE(consent);
    EXPECT_TRUE(picture::shows(review, {"Sözleşme şartlarını ve yukarıdaki bilgilerin doğruluğunu kabul ediyorum.",
                                        "Kişisel verilerimin KVKK kapsamında işlenmesine ve saklanmasına onay veriyorum.",
                                        "Detaylı bilgi için web sitemizi ziyaret edebilirsiniz."}));
    // a tap on the text approves only with both signatures
    auto* scroll = screen->findChild<QScrollArea*>("renewalScroll");
    scroll->ensureWidgetVisible(consent);
    QTest::mouseClick(consent, Qt::LeftButton);
    EXPECT_FALSE(review->isApproved());
    // Stops here if no message is showing, since the next line reads its text.
    ASSERT_TRUE(SnackBar::currentIn(review));
    EXPECT_EQ(SnackBar::currentIn(review)->message(),
              "Sözleşmeyi onaylayabilmek için hem müşteri hem de teknisyen imzası gereklidir.");
    test::waitFor(review->addSignature(true));
    test::waitFor(screen->reviewStep()->addSignature(false));
    // The step and its label are looked up again, because adding the signatures may have put new
    // widgets on the page and the earlier pointers should not be relied on.
    review = screen->reviewStep();
    consent = review->findChild<QLabel*>("consentText");
    QTest::mouseClick(consent, Qt::LeftButton);
    EXPECT_TRUE(review->isApproved());
    // The tap was on the text, so the box has to follow the approval and show the same state.
    EXPECT_TRUE(review->findChild<QCheckBox*>("approvalBox")->isChecked());
    EXPECT_TRUE(test::shownChild<QPushButton>(screen, "renewalRenew")->isEnabled());
    scroll->verticalScrollBar()->setValue(0);
    renewalShot(&w.navigator, "contract_renewal_small_review_step.png");
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    renewalShot(&w.navigator, "contract_renewal_small_review_end.png");

    // the same step on a desktop window
    w.navigator.resize(1280, 900);
    renewalShot(&w.navigator, "contract_renewal_desktop_review_end.png");
}
