// The contract form's shared rules as tables of cases: the customer step's
// validity, the identity-or-tax rule, the building and block bookkeeping, the
// 15-elevator limit, the specification list built from the blocks and its
// check, the records and the contract header it yields, and the technician
// name looked up through the real local backend.
#include "home/home_world.h"

#include "services/contracts/contract_form_provider.h"
#include "services/edge_function_service.h"
#include "services/core/service_locator.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/phone_auth_helper.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A valid TC identity number (checksums hold) and one whose checksum fails.
const QString kFormValidTc = QStringLiteral("10000000146");
// The first nine digits call for a tenth digit of 5: seven times the odd places (25) less the even
// places (20) is 155. The number has 0 there. In the valid number the same sum is 14, which
// matches its tenth digit 4.
const QString kFormBadTc = QStringLiteral("12345678901");

// Fills in enough for validateElevatorSpecs() to accept the entry; one fresh from create() is
// refused, as the specification check shows. The fee of 1500 is what the total in a later test is
// built on.
ElevatorTechnicalSpecs formValidSpec(const QString& serial, const QString& block = QStringLiteral("A Blok"))
{
    ElevatorTechnicalSpecs s = ElevatorTechnicalSpecs::create(block);
    s.serialNumber = serial;
    s.ropeSize = QStringLiteral("10 mm");
    s.capacity = 630;
    s.speed = 1.0;
    s.numberOfStops = 6;
    s.monthlyFee = 1500;
    return s;
}

struct CustomerCase {
    const char* name;
    bool importMode;
    // A null string stands for a value not given, a blank one for a value given as blank. The test
    // turns null into an empty optional and passes blanks on as they are.
    QString fullName, phone, identity, email;
    // the phone check: 0 not run, 1 running, 2 free, 3 taken
    int phoneCheck;
    bool identityTaken;
    bool expected;
};

// Brings the form to one state of the phone check. State 0 matches no branch and leaves the form
// as it was, which is how a check that never ran is tested. In the result call, true means the
// number is taken.
void applyPhoneCheck(ContractFormProvider& form, int state)
{
    if (state == 1)
        form.setPhoneValidating();
    else if (state == 2)
        form.setPhoneValidationResult(false, {});
    else if (state == 3)
        form.setPhoneValidationResult(true, QStringLiteral("Bu telefon numarası zaten kayıtlı"));
}

} // namespace

TEST(ContractFormRules, CustomerStepValidityFollowsItsTests)
{
    const QString ok = QStringLiteral("Ayşe Yılmaz");
    const QString phone = QStringLiteral("05321234567");
    // Most rows change one thing against a good customer. Brackets and spaces in a phone do not
    // count, so "(0532) 123 45 67" passes with eleven digits while "0532123456" fails with ten.
    // The placeholder 9123 passes for phone, identity and e-mail in import mode only. The two
    // checks differ: a phone needs a finished check that found it free, whereas an identity is
    // refused only once it was found taken.
    const CustomerCase cases[] = {
        {"all good, phone checked free", false, ok, phone, kFormValidTc, "ayse@ornek.com", 2, false, true},
        {"blank name", false, "   ", phone, {}, {}, 2, false, false},
        {"blank phone", false, ok, "  ", {}, {}, 2, false, false},
        {"phone with brackets and spaces", false, ok, "(0532) 123 45 67", {}, {}, 2, false, true},
        {"ten digits", false, ok, "0532123456", {}, {}, 2, false, false},
        {"phone check not run", false, ok, phone, {}, {}, 0, false, false},
        {"phone check running", false, ok, phone, {}, {}, 1, false, false},
        {"phone taken", false, ok, phone, {}, {}, 3, false, false},
        {"bad identity checksum", false, ok, phone, kFormBadTc, {}, 2, false, false},
        {"identity taken", false, ok, phone, kFormValidTc, {}, 2, true, false},
        {"identity valid, check not run", false, ok, phone, kFormValidTc, {}, 2, false, true},
        {"9123 identity outside import", false, ok, phone, "9123", {}, 2, false, false},
        {"9123 identity in import", true, ok, phone, "9123", {}, 2, false, true},
        {"bad e-mail", false, ok, phone, {}, "ayse@", 2, false, false},
        {"9123 e-mail outside import", false, ok, phone, {}, "9123", 2, false, false},
        {"9123 e-mail in import", true, ok, phone, {}, "9123", 2, false, true},
        {"9123 phone in import needs no check", true, ok, "9123", "9123", "9123", 0, false, true},
        {"9123 phone outside import", false, ok, "9123", {}, {}, 2, false, false},
    };
    for (const CustomerCase& c : cases) {
        ContractFormProvider form;
        if (c.importMode)
            form.setImportMode();
        auto opt = [](const QString& s) { return s.isNull() ? std::nullopt : std::optional<QString>(s); };
        // The setter takes the identity before the phone, the reverse of the order in the case
        // table, and both are strings, so a swap would compile without complaint.
        form.setCustomerInfo(opt(c.fullName), opt(c.identity), opt(c.phone), opt(c.email), false, false, false);
        applyPhoneCheck(form, c.phoneCheck);
        if (c.identityTaken)
            form.setIdentityValidationResult(true, QStringLiteral("Bu TC kimlik numarası zaten kayıtlı"));
        EXPECT_EQ(form.validateCustomerInfo(), c.expected) << c.name;
    }
}

TEST(ContractFormRules, IdentityOrTaxNumberIsAskedOutsideImport)
{
    struct Case {
        const char* name;
        bool importMode;
        std::optional<QString> identity, tax;
        bool refused;
    } cases[] = {
        {"neither", false, std::nullopt, std::nullopt, true},
        {"identity of spaces only", false, QStringLiteral("   "), std::nullopt, true},
        {"tax number only", false, std::nullopt, QStringLiteral("1234567890"), false},
        {"identity only", false, kFormValidTc, std::nullopt, false},
        {"import, neither", true, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        ContractFormProvider form;
        if (c.importMode)
            form.setImportMode();
        // The name is a single letter and there is no phone. This rule looks at the two numbers
        // only and does not repeat the validity test of the customer step.
        form.setCustomerInfo(QStringLiteral("A"), c.identity, {}, {}, false, false, false);
        form.setBuildingTaxNumber(c.tax);
        // An empty result means the user may go on. Otherwise it holds the text to show, so a
        // truthy value is a refusal.
        const std::optional<QString> message = form.canProceedToElevatorStep();
        EXPECT_EQ(message.has_value(), c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(*message, QStringLiteral("T.C. Kimlik No ya da Vergi No girilmesi zorunludur"));
        }
    }
}

TEST(ContractFormRules, DerivedCustomerValues)
{
    ContractFormProvider form;
    EXPECT_FALSE(form.isCompany());
    // The first flag makes the customer a company. The spaces around 9123 are ignored, so it is
    // still recognised as the placeholder and counts as no identity number.
    form.setCustomerInfo(QStringLiteral("Firma"), QStringLiteral(" 9123 "), {}, {}, true, true, false);
    EXPECT_TRUE(form.isCompany());
    EXPECT_EQ(form.customerType(), QStringLiteral("company"));
    EXPECT_FALSE(form.isIdentityNumberProvided());
    // The same trimming applies to a real number, which stays provided despite the spaces.
    form.setCustomerInfo(QStringLiteral("Kişi"), " " + kFormValidTc + " ", {}, {}, false, false, false);
    EXPECT_EQ(form.customerType(), QStringLiteral("individual"));
    EXPECT_TRUE(form.isIdentityNumberProvided());
}

TEST(ContractFormRules, BuildingInfoFillsBlocksAndNotifiesOnlyOnChange)
{
    ContractFormProvider form;
    QSignalSpy spy(&form, &ContractFormProvider::changed);
    // Three blocks without lists: the form makes up the names, numbered from 1, and gives each
    // block one elevator, hence three in total.
    form.setBuildingInfo("Gül Sitesi", "Çiçek Sk. 4", "İstanbul", "Kadıköy", BuildingType::apartment, 3);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(form.blockNames(), QStringList({"Blok 1", "Blok 2", "Blok 3"}));
    EXPECT_EQ(form.blockElevatorCounts(), QList<int>({1, 1, 1}));
    EXPECT_EQ(form.numberOfElevators(), 3);
    form.setBuildingInfo("Gül Sitesi", "Çiçek Sk. 4", "İstanbul", "Kadıköy", BuildingType::apartment, 3);
    EXPECT_EQ(spy.count(), 1) << "the same values notify nobody";

    // given names and counts win; a different type alone is a change
    form.setBuildingInfo("Gül Sitesi", "Çiçek Sk. 4", "İstanbul", "Kadıköy", BuildingType::office, 2,
                         {"A", "B"}, {4, 12});
    // One signal for the whole call, although type, number of blocks, names and counts all
    // changed.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(form.blockNames(), QStringList({"A", "B"}));
    EXPECT_EQ(form.buildingTypeString(), QStringLiteral("office"));
    // counts above the limit are stored here; the slots go negative
    EXPECT_EQ(form.remainingElevatorSlots(), -1);

    // no number of blocks and no lists: the names stay
    form.setBuildingInfo("Gül Sitesi", "Çiçek Sk. 4", "İstanbul", "Kadıköy", BuildingType::office, std::nullopt);
    EXPECT_EQ(form.blockNames(), QStringList({"A", "B"}));
    // The number of blocks is taken over as given, even when empty, while the name list is kept.
    // The two can therefore disagree, and the list is not to be sized from the number.
    EXPECT_EQ(form.numberOfBlocks(), std::nullopt);
}

TEST(ContractFormRules, BlockCountsKeepTheFifteenElevatorLimit)
{
    // The sum decides: 5, 5 and 5 reach the limit and pass, 5, 5 and 6 make 16 and fail. An empty
    // list sums to zero and passes. The length of the list is not compared with the number of
    // blocks, since three counts are taken by a form with one block.
    struct Case {
        QList<int> counts;
        bool accepted;
    } cases[] = {{{5, 5, 5}, true}, {{5, 5, 6}, false}, {{15}, true}, {{16}, false}, {{}, true}};
    for (const Case& c : cases) {
        ContractFormProvider form;
        // Starts from a count that no case uses, so a refused list can be seen to have left the
        // old one whole.
        form.setBuildingInfo("S", "", "", "", BuildingType::apartment, 1, {"A"}, {2});
        EXPECT_EQ(ContractFormProvider::validateTotalElevatorCount(c.counts), c.accepted);
        EXPECT_EQ(form.setBlockElevatorCounts(c.counts), c.accepted);
        EXPECT_EQ(form.blockElevatorCounts(), c.accepted ? c.counts : QList<int>({2}));
    }

    ContractFormProvider form;
    // Starts at 14 of 15, one slot short of full, so that 9 in the second block (16 in all) is
    // refused and 8 (exactly 15) is taken.
    form.setBuildingInfo("S", "", "", "", BuildingType::apartment, 2, {"A", "B"}, {7, 7});
    LogCapture log;
    // Blocks are counted from 0, so 2 is the first index past the end. A bad index returns false
    // and logs; it does not throw.
    EXPECT_FALSE(form.updateBlockElevatorCount(2, 1));
    EXPECT_TRUE(log.contains("Invalid block index: 2"));
    EXPECT_FALSE(form.updateBlockElevatorCount(-1, 1));
    EXPECT_FALSE(form.updateBlockElevatorCount(1, 9));
    EXPECT_TRUE(log.contains("Cannot set block elevator counts: would exceed maximum limit of 15"));
    EXPECT_TRUE(form.updateBlockElevatorCount(1, 8));
    EXPECT_EQ(form.blockElevatorCounts(), QList<int>({7, 8}));
}

TEST(ContractFormRules, SpecificationsFromTheBlocks)
{
    ContractFormProvider form;
    form.setBuildingInfo("S", "", "", "", BuildingType::apartment, 2, {"A Blok", "B Blok"}, {2, 1});
    // Only the first of the two elevators in block 0 gets a serial number, and the second block
    // gets none, to show how the gaps are filled.
    form.setBlockElevatorSerialNumbers(0, {"SN-1", ""});
    form.initializeElevatorSpecsFromBlocks();
    ASSERT_EQ(form.elevatorSpecs().size(), 3);
    // Building the list also switches the form over to it; nothing else in this test turns the new
    // system on.
    EXPECT_TRUE(form.useNewElevatorSpecsSystem());
    EXPECT_EQ(form.elevatorSpecs()[0].serialNumber, "SN-1");
    // A missing serial number becomes the block name and the elevator's place within that block.
    // The count starts again at 1 in each block, which is why the third entry is number 1 of the
    // second block.
    EXPECT_EQ(form.elevatorSpecs()[1].serialNumber, "A Blok - Asansör 2");
    EXPECT_EQ(form.elevatorSpecs()[2].serialNumber, "B Blok - Asansör 1");
    EXPECT_EQ(form.elevatorSpecs()[2].blockName, "B Blok");
    EXPECT_EQ(form.totalElevatorCount(), 3);

    // with the list in use an accepted count rebuilds it
    EXPECT_TRUE(form.updateBlockElevatorCount(1, 3));
    // Two in the first block and now three in the second. The list follows the counts without
    // another call to initializeElevatorSpecsFromBlocks().
    EXPECT_EQ(form.elevatorSpecs().size(), 5);

    // counts of 10 and 10 stop at 15 and say so
    ContractFormProvider full;
    // The counts have to come in through setBuildingInfo(), because setBlockElevatorCounts() would
    // refuse a total of 20.
    full.setBuildingInfo("S", "", "", "", BuildingType::apartment, 2, {"A", "B"}, {10, 10});
    LogCapture log;
    full.initializeElevatorSpecsFromBlocks();
    // Blocks are filled in order: ten entries for the first, then five for the second until the
    // limit is met. The other five are dropped with a warning, not an exception.
    EXPECT_EQ(full.elevatorSpecs().size(), 15);
    EXPECT_EQ(full.elevatorSpecs().last().blockName, "B");
    EXPECT_TRUE(log.contains("[WARNING] Reached maximum elevator limit during initialization"));
    // Once the list is in use, the free slots follow its 15 entries and not the 20 from the block
    // counts, which would give -5.
    EXPECT_EQ(full.remainingElevatorSlots(), 0);
}

TEST(ContractFormRules, AddAndReplaceRefuseOutsideTheLimits)
{
    ContractFormProvider form;
    // Fills the list exactly to the limit, so the next entry is the first one refused.
    for (int i = 0; i < 15; ++i)
        form.addElevatorSpec(formValidSpec(QString::number(i)));
    // Adding throws where the block count setters return false, so a caller has to catch
    // AppException and can show its message.
    try {
        form.addElevatorSpec(formValidSpec("16"));
        FAIL() << "a 16th elevator was taken";
    } catch (const AppException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Maksimum 15 asansör eklenebilir"));
    }
    // The refused entry left no trace in the list.
    EXPECT_EQ(form.elevatorSpecs().size(), 15);

    // Replacing is allowed on a full list, as it does not change the number of entries.
    form.updateElevatorSpec(3, formValidSpec("yeni"));
    EXPECT_EQ(form.elevatorSpecs()[3].serialNumber, "yeni");
    // The indexes on either side of the valid range 0 to 14. The message names the index that was
    // asked for.
    for (int bad : {-1, 15}) {
        try {
            form.updateElevatorSpec(bad, formValidSpec("x"));
            FAIL() << bad;
        } catch (const AppException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Geçersiz asansör indeksi: %1").arg(bad));
        }
    }
    // The replaced entry carries the same fee of 1500, so the total is still fifteen times that,
    // 22500.
    EXPECT_DOUBLE_EQ(form.totalMonthlyFeeFromSpecs(), 15 * 1500.0);
}

TEST(ContractFormRules, SpecificationCheck)
{
    // The check applies only to the new system; a form on the old one passes without entries.
    // Serial numbers must be unique, compared with case, but the placeholder 9123 may repeat. The
    // invalid entry is reported by its index from 0, its block and its serial number, which is
    // blank here and leaves the message ending after the dash.
    struct Case {
        const char* name;
        bool newSystem;
        QList<ElevatorTechnicalSpecs> specs;
        bool expected;
        const char* log;
    } cases[] = {
        {"old system", false, {}, true, nullptr},
        {"empty list", true, {}, false, "No elevator specifications found"},
        {"two placeholders", true, {formValidSpec("9123"), formValidSpec("9123")}, true, nullptr},
        {"shared serial", true, {formValidSpec("SN"), formValidSpec("SN")}, false, "Duplicate elevator serial numbers found"},
        {"case differs", true, {formValidSpec("sn"), formValidSpec("SN")}, true, nullptr},
        {"invalid entry", true, {formValidSpec("A1"), ElevatorTechnicalSpecs::create("B")}, false,
         "Invalid elevator spec at index 1: B - "},
    };
    for (const Case& c : cases) {
        ContractFormProvider form;
        // Needed for the row with the empty list: without it that form would still be on the old
        // system and pass.
        if (c.newSystem)
            form.enableNewElevatorSpecsSystem();
        // Adding does not look at the content. Duplicates and incomplete entries get into the list
        // and are found only by validateElevatorSpecs().
        for (const ElevatorTechnicalSpecs& s : c.specs)
            form.addElevatorSpec(s);
        LogCapture log;
        EXPECT_EQ(form.validateElevatorSpecs(), c.expected) << c.name;
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log)) << c.name << ": " << log.lines().join("|").toStdString();
        }
    }
}

TEST(ContractFormRules, SettersNotifyAndResetKeepsTheBinding)
{
    ContractFormProvider form;
    QSignalSpy spy(&form, &ContractFormProvider::changed);
    // There are three terms. Number 4 stores nothing, yet listeners are still notified.
    form.setSpecialTerm(4, "yok");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(form.specialTerm1().isEmpty() && form.specialTerm2().isEmpty() && form.specialTerm3().isEmpty());
    form.setSpecialTerm(2, "ikinci");
    EXPECT_EQ(form.specialTerm2(), "ikinci");

    form.setExistingCustomerId("c-1");
    form.setOriginalTechnicianId("t-1");
    form.setCachedTechnicianName(QStringLiteral("Ali"));
    // Changing the technician must drop the cached name, or the form would go on showing the
    // previous technician's name beside the new id.
    form.setAssignedTechnicianId(QStringLiteral("t-2"));
    EXPECT_EQ(form.cachedTechnicianName(), std::nullopt) << "a new technician forgets the name";
    form.setImportMode();
    // From here on the form is filled with as many values as possible, so that the reset below has
    // something to remove.
    form.setCreatedIds("b-1", "c-2", {"e-1", "e-2"});
    form.setContractPhotos({"/tmp/a.jpg", "/tmp/b.jpg"});
    form.setContractPdf("%PDF");
    form.setContractDetails(QJsonObject{{"customerInfo", QJsonObject{}}});
    form.setContractTitle("Başlık");
    form.setMonthlyMaintenanceFee(0);
    form.setSignature("c2ln");
    form.setContractApproved(true);
    form.setPhoneValidationResult(true, "kayıtlı");
    form.setIdentityValidationResult(false, {});
    form.addElevatorSpec(formValidSpec("SN"));
    EXPECT_TRUE(form.isImportMode());
    // Properties are looked up by their name as a string at run time. A renamed or undeclared one
    // would yield an invalid value here and not a compile error.
    EXPECT_TRUE(form.property("isImportMode").toBool());
    EXPECT_TRUE(form.property("contractDetails").toMap().contains("customerInfo"));

    // Forgets the signals of the setters above, so that the count belongs to the reset alone.
    spy.clear();
    form.resetForm();
    // One signal for the whole reset, not one for each field, so listeners see the form only in
    // its cleared state.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(form.isImportMode());
    EXPECT_EQ(form.customerId(), std::nullopt);
    EXPECT_EQ(form.buildingId(), std::nullopt);
    // Ids that were never created are an empty optional, while photos and specifications go back
    // to an empty list.
    EXPECT_EQ(form.elevatorIds(), std::nullopt);
    EXPECT_EQ(form.assignedTechnicianId(), std::nullopt);
    EXPECT_TRUE(form.contractPhotos().isEmpty());
    EXPECT_TRUE(form.elevatorSpecs().isEmpty());
    EXPECT_EQ(form.contractPdf(), std::nullopt);
    EXPECT_EQ(form.contractDetails(), std::nullopt);
    EXPECT_EQ(form.monthlyMaintenanceFee(), std::nullopt);
    EXPECT_FALSE(form.contractApproved());
    EXPECT_EQ(form.buildingType(), BuildingType::apartment);
    // kept: the binding and the uniqueness-check state
    EXPECT_EQ(form.existingCustomerId(), QStringLiteral("c-1"));
    EXPECT_EQ(form.originalTechnicianId(), QStringLiteral("t-1"));
    // Validated means that the check has finished, not that the number is free: here it was found
    // taken, and the message kept beside it says so.
    EXPECT_TRUE(form.isPhoneValidated());
    EXPECT_EQ(form.phoneValidationError(), QStringLiteral("kayıtlı"));
    EXPECT_TRUE(form.isIdentityValidated());
}

TEST(ContractFormRules, ElevatorIdsPerBlock)
{
    ContractFormProvider form;
    EXPECT_TRUE(form.blockElevatorIds().isEmpty());
    // Blocks of 2, 1 and 2 elevators. The ids are one flat list, dealt out to the blocks in order
    // according to these counts.
    form.setBuildingInfo("S", "", "", "", BuildingType::apartment, 3, {"A", "B", "C"}, {2, 1, 2});
    form.setCreatedIds("b", "c", {"e1", "e2", "e3"});
    // Three ids fill the first two blocks and leave none for the third, which then gets no entry
    // at all. The result can be shorter than the list of blocks, so it must not be indexed by
    // block without a check.
    EXPECT_EQ(form.blockElevatorIds(), QStringList({"e1, e2", "e3"}));
    form.setCreatedIds("b", "c", {"e1", "e2", "e3", "e4"});
    // A fourth id gives the third block an entry, though it holds only one of its two elevators.
    EXPECT_EQ(form.blockElevatorIds(), QStringList({"e1, e2", "e3", "e4"}));
    // Reading the serial numbers of a block that does not exist gives an empty list.
    EXPECT_TRUE(form.getBlockElevatorSerialNumbers(7).isEmpty());
}

TEST(ContractFormRecords, ContractHeader)
{
    ContractFormProvider form;
    // A form with nothing filled in still yields a complete header with a default title and dates.
    QJsonObject first = form.getContractData();
    EXPECT_EQ(first.value("title").toString(), QStringLiteral("Asansör Bakım Sözleşmesi"));
    // Each call makes a new id. Code that needs the header twice has to keep the first object and
    // not ask for it again.
    EXPECT_NE(first.value("id").toString(), form.getContractData().value("id").toString());
    EXPECT_EQ(first.value("documentNumber").toString(), QString());
    // The key is present with a JSON null. A missing key would read as undefined and fail this
    // check.
    EXPECT_TRUE(first.value("warrantyEndDate").isNull());
    // The fee is written as a number even though none was set.
    EXPECT_TRUE(first.value("monthlyMaintenanceFee").isDouble());
    // no end date: a year of 365 days from now
    const QDateTime start = QDateTime::fromString(first.value("startDate").toString(), Qt::ISODateWithMs);
    const QDateTime end = QDateTime::fromString(first.value("endDate").toString(), Qt::ISODateWithMs);
    // 365 days of 86400 seconds are 31536000. The two seconds of slack keep the test from
    // depending on the exact instants the dates were taken.
    EXPECT_NEAR(start.secsTo(end), 31'536'000, 2);

    form.setBuildingInfo("Gül Sitesi", "", "", "", BuildingType::hotel, 1);
    // Dates go in as the firm's wall time and come out in UTC: ten in the morning is written as
    // 07:00, three hours earlier.
    form.setContractStartDate(FirmTime::wallTime(QDate(2025, 6, 1), QTime(10, 0)));
    form.setContractEndDate(FirmTime::wallTime(QDate(2026, 6, 1), QTime(10, 0)));
    const QJsonObject header = form.getContractData();
    EXPECT_EQ(header.value("title").toString(), QStringLiteral("Gül Sitesi Sözleşmesi"));
    EXPECT_EQ(header.value("startDate").toString(), QStringLiteral("2025-06-01T07:00:00.000Z"));
    EXPECT_EQ(header.value("endDate").toString(), QStringLiteral("2026-06-01T07:00:00.000Z"));
    const QJsonObject details = header.value("contractDetails").toObject();
    EXPECT_EQ(details.value("buildingType").toString(), "hotel");
    // No elevator type was set, so this is the default, as is the VAT flag below.
    EXPECT_EQ(details.value("elevatorType").toString(), "passenger");
    EXPECT_FALSE(details.value("includeVAT").toBool());
}

TEST(ContractFormRecords, CustomerBuildingAndElevators)
{
    ContractFormProvider form;
    // Without any input there are no records, and callers get an empty optional or list, not a
    // record of defaults.
    EXPECT_EQ(form.customerProfile(), std::nullopt);
    EXPECT_EQ(form.building(), std::nullopt);
    EXPECT_TRUE(form.elevators().isEmpty());

    // Only a name and the second flag, which becomes the consent to SMS. The missing identity
    // turns into the placeholder 9123 and the missing e-mail into an address built from it, but
    // the missing phone stays empty.
    form.setCustomerInfo(QStringLiteral("Ayşe"), std::nullopt, std::nullopt, std::nullopt, false, true, false);
    std::optional<Customer> c = form.customerProfile();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->identityNumber, "9123");
    EXPECT_EQ(c->phone, QString());
    EXPECT_EQ(c->email, "9123@" + PhoneAuthHelper::displayDomain());
    EXPECT_EQ(c->title, QStringLiteral("Site Yöneticisi"));
    EXPECT_TRUE(c->smsNotification);
    EXPECT_FALSE(c->id.isEmpty());
    form.setExistingCustomerId("c-9");
    // An existing customer's id replaces the generated one, so the record refers to that customer
    // and not to a new one.
    EXPECT_EQ(form.customerProfile()->id, "c-9");

    // No number of blocks is given, and the record falls back to one block.
    form.setBuildingInfo("Gül Sitesi", "Çiçek Sk.", "İzmir", "Bornova", BuildingType::apartment, std::nullopt);
    form.setBuildingTaxNumber(QStringLiteral("1234567890"));
    std::optional<Building> b = form.building();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->numberOfBlocks, 1);
    EXPECT_EQ(b->numberOfFloors, 1);
    EXPECT_EQ(b->maintenanceNumber, QString());
    EXPECT_EQ(b->taxNumber, QStringLiteral("1234567890"));

    // custom labels: a blank block name is "ANA Blok" alone, "Blok <i+1>" among several
    form.addElevatorSpec(formValidSpec("S1", "  "));
    QList<Elevator> one = form.elevators();
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].rawCustomLabel, QStringLiteral("ANA Blok Asansör - S1"));
    EXPECT_EQ(one[0].labelColor, LabelColor::blue);
    EXPECT_EQ(one[0].province, QStringLiteral("İzmir"));
    EXPECT_EQ(one[0].name, "S1");
    // Blank means empty or only spaces. Both kinds are mixed with a named block to show how the
    // numbering goes.
    form.addElevatorSpec(formValidSpec("S2", ""));
    form.addElevatorSpec(formValidSpec("S3", "C Blok"));
    form.addElevatorSpec(formValidSpec("S4", " "));
    QList<Elevator> many = form.elevators();
    ASSERT_EQ(many.size(), 4);
    EXPECT_EQ(many[1].rawCustomLabel, QStringLiteral("Blok 2 Asansör - S2"));
    EXPECT_EQ(many[2].rawCustomLabel, QStringLiteral("C Blok Asansör - S3"));
    // The number is the place in the whole list, not a count of the blank names: the fourth entry
    // is "Blok 4" although it is only the third without a name.
    EXPECT_EQ(many[3].rawCustomLabel, QStringLiteral("Blok 4 Asansör - S4"));
    // The record takes over the id of its specification, so the two can be matched later.
    EXPECT_EQ(many[0].id, form.elevatorSpecs()[0].id);
    EXPECT_NEAR(many[0].contractStart.secsTo(many[0].contractEnd), 31'536'000, 2);
}

TEST(ContractFormRecords, TechnicianNameThroughTheBackend)
{
    home_test::HomeWorld world;
    world.signIn(QStringLiteral("manager"));
    EdgeFunctionService& edge = world.b.registry.get<EdgeFunctionService>();
    const backend::seed::DemoAccount& tech = world.account(QStringLiteral("technician"));

    // The id is read from the database by the demo account's name, so the name that comes back
    // through the service has an independent source to be compared with.
    const QString techId =
        world.b.server.sql("SELECT id::text FROM public.profiles WHERE role = 'technician' AND name = $1", {tech.name.toUtf8()})
            .text(0, 0);
    ASSERT_FALSE(techId.isEmpty());

    ContractFormProvider form(nullptr, &edge);
    // The synchronous getter never looks anything up. Until technicianName() has run it can only
    // give the generic word.
    EXPECT_EQ(form.technicianNameSync(), QStringLiteral("Teknisyen"));
    // With no technician assigned, the original one is looked up.
    form.setOriginalTechnicianId(techId);
    // Created after the setter, so that only signals from the lookup itself would be counted.
    QSignalSpy spy(&form, &ContractFormProvider::changed);
    EXPECT_EQ(test::waitFor(form.technicianName()), tech.name);
    EXPECT_EQ(form.technicianNameSync(), tech.name);
    // A view that shows the name has to refresh itself after awaiting the lookup, since no signal
    // will prompt it.
    EXPECT_EQ(spy.count(), 0) << "the lookup caches without notifying";

    // an unknown id falls back to the first technician
    form.setAssignedTechnicianId(QStringLiteral("00000000-0000-4000-8000-00000000dead"));
    LogCapture log;
    const QString fallback = test::waitFor(form.technicianName());
    EXPECT_FALSE(fallback.isEmpty());
    // The fallback is the name of a real technician, so a name from this call does not prove that
    // the assigned id exists.
    EXPECT_NE(fallback, QStringLiteral("Teknisyen"));
    EXPECT_TRUE(log.contains("Looking up first technician as fallback"));

    // no service at all: the generic name
    ContractFormProvider lonely;
    // A form built without a service may still find one in the global locator, so the generic name
    // is expected only when none is registered there.
    if (!ServiceLocator::instance().isRegistered<EdgeFunctionService>()) {
        EXPECT_EQ(test::waitFor(lonely.technicianName()), QStringLiteral("Teknisyen"));
    }
}
