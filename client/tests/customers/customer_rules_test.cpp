// The rules of the customer list (filter, order, exports, groups) and of the
// add-customer forms (phone and identity input, the new record, the messages
// of a failed creation), as tables of cases.
#include "models/building.h"
#include "screens/customers/customer_form_support.h"
#include "providers/lists/customer_list_rules.h"
#include "utils/firm_time.h"
#include "utils/phone_auth_helper.h"

#include <gtest/gtest.h>

namespace CLR = CustomerListRules;

namespace {

// The name doubles as the id, and elevator ids are built from it: ("A1", "Üsküdar", 5) gives A1-0
// to A1-4, and 0 gives a building with no elevators. Two buildings of one name would share their
// ids, so each case names its buildings differently.
Building customerRulesBuilding(const QString& name, const QString& district, int elevators)
{
    Building b;
    b.id = name;
    b.name = name;
    b.district = district;
    for (int i = 0; i < elevators; ++i)
        b.elevatorIds.append(QStringLiteral("%1-%2").arg(name).arg(i));
    return b;
}

// The flag and the status are separate parameters so that a case can set them against each other.
// The day is a day of January 2026 and must be 1 to 31; it gives the registration date that the
// date sort and the export's last column use.
Customer customerRulesCustomer(const QString& name, const QString& code, QList<Building> buildings, bool active = true,
                               const QString& status = QStringLiteral("active"), int day = 1)
{
    Customer c;
    c.id = name;
    c.fullName = name;
    c.customerCode = code;
    c.buildings = std::move(buildings);
    c.isActive = active;
    c.status = status;
    c.createdAt = FirmTime::wallTime(QDate(2026, 1, day), QTime(10, 0));
    return c;
}

// Keeps the order of the list, so one comparison with the expected names tests both who passed the
// filter and in what order.
QStringList customerRulesNames(const QList<Customer>& list)
{
    QStringList names;
    for (const Customer& c : list)
        names.append(c.fullName);
    return names;
}

} // namespace

TEST(CustomerListRules, FiltersAndOrders)
{
    // The elevator totals are 5, 7, 0, 1 and 0 and the registration days 3, 1, 2, 4 and 5, so that
    // sorting by name, by elevators and by date each gives another order than this one. Mert and
    // bora carry a flag and a status that disagree, which makes both of them pass the active and
    // the inactive filter alike.
    const QList<Customer> all{
        customerRulesCustomer("Aba Yapı", "C-010", {customerRulesBuilding("A1", "Üsküdar", 5)}, true, "active", 3),
        customerRulesCustomer("Zeki", "AB-7", {customerRulesBuilding("Z1", "Kadıköy", 3), customerRulesBuilding("Z2", "Ataşehir", 4)},
                              true, "active", 1),
        customerRulesCustomer("Mert", "C-011", {}, true, "inactive", 2),     // disagreeing status and flag
        customerRulesCustomer("Nur", "C-012", {customerRulesBuilding("N1", "Kadıköy", 1)}, false, "inactive", 4),
        customerRulesCustomer("bora", "C-013", {}, false, "active", 5),     // lower-case sorts after capitals
    };
    struct Case {
        const char* name;
        CLR::Filters filters;
        QStringList expected;
    };
    // Fills the filters by position, so the order here must follow the members of CLR::Filters. An
    // empty district means that no district was chosen, which is not the same as a district with
    // no text.
    const auto f = [](QString search, std::optional<QString> district, CustomerSort sort, CustomerStatusFilter status,
                      bool ascending) { return CLR::Filters{search, district, sort, status, ascending}; };
    using S = CustomerSort;
    using St = CustomerStatusFilter;
    // The sort names the key and the ascending flag alone the direction: dateDesc with true still
    // puts day 1 first. The elevator sort adds up a customer's buildings, so Zeki counts 3 + 4 = 7
    // and comes after Aba Yapı with 5. The search "ab" finds Aba Yapı by name and Zeki by the code
    // AB-7.
    const QList<Case> cases{
        {"default: active by status or flag, names by code units", f("", {}, S::nameAsc, St::active, true),
         {"Aba Yapı", "Mert", "Zeki", "bora"}},
        {"inactive by status or flag", f("", {}, S::nameAsc, St::inactive, true), {"Mert", "Nur", "bora"}},
        {"search in name and code, any case", f("ab", {}, S::nameAsc, St::all, true), {"Aba Yapı", "Zeki"}},
        {"search in a building's district", f("kadıköy", {}, S::nameAsc, St::all, true), {"Nur", "Zeki"}},
        {"district exact; no buildings never passes", f("", QStringLiteral("Kadıköy"), S::nameAsc, St::all, true),
         {"Nur", "Zeki"}},
        {"nameDesc still follows the direction", f("", {}, S::nameDesc, St::all, true),
         {"Aba Yapı", "Mert", "Nur", "Zeki", "bora"}},
        {"direction reverses", f("", {}, S::nameAsc, St::all, false), {"bora", "Zeki", "Nur", "Mert", "Aba Yapı"}},
        {"elevator count: 5 before 3+4", f("", {}, S::elevatorCount, St::active, true), {"Mert", "bora", "Aba Yapı", "Zeki"}},
        {"registration date", f("", {}, S::dateDesc, St::all, true), {"Zeki", "Mert", "Aba Yapı", "Nur", "bora"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(customerRulesNames(CLR::filterAndSort(all, c.filters)), c.expected);
    }
    // Three customers' buildings name four districts, Kadıköy twice; each is listed once, in
    // sorted order.
    EXPECT_EQ(CLR::districtsOf(all), (QStringList{"Ataşehir", "Kadıköy", "Üsküdar"}));
    // Active is the default status and so counts as no filter. In the next check five settings
    // differ from the default but the count is 3: a setting that differs does not always add to
    // it.
    EXPECT_EQ(CLR::activeFilterCount(f("", {}, S::nameAsc, St::active, true)), 0);
    EXPECT_EQ(CLR::activeFilterCount(f("x", QStringLiteral("Kadıköy"), S::dateAsc, St::all, false)), 3);
}

TEST(CustomerListRules, CellsGroupsAndExportRows)
{
    // The domain is one setting for the whole process. It has to be set before the cells are
    // built, since addresses under it are shown as "-", and it is put back at the end so that
    // later tests do not inherit it.
    PhoneAuthHelper::setDisplayDomain(QStringLiteral("musteri.example"));
    // Two of the three buildings share a district and one has no elevator. That shows a repeated
    // district written once, and a customer with two districts placed in a single group.
    Customer c = customerRulesCustomer("Ayşe Kaya", "C-001",
                                       {customerRulesBuilding("Gül", "Kadıköy", 2), customerRulesBuilding("Lale", "Üsküdar", 1),
                                        customerRulesBuilding("Nar", "Kadıköy", 0)});
    c.phone = QStringLiteral("+90 (532) 123 45 67");
    c.email = QStringLiteral("ayse.kaya.uzun.adres@example.com"); // 31 characters
    c.smsNotification = true;
    EXPECT_EQ(CLR::districtText(c), "Kadıköy, Üsküdar");
    EXPECT_EQ(CLR::groupKey(c), "Kadıköy");
    EXPECT_EQ(CLR::groupKey(customerRulesCustomer("Boş", "C-2", {})), "Bilinmiyor");

    struct EmailCase {
        QString email;
        QString cell;
    };
    // An address under the display domain is hidden whatever its case; an address of another
    // domain is shown as it is.
    for (const EmailCase& e : QList<EmailCase>{{"", "-"},
                                               {"05321234567@musteri.example", "-"},
                                               {"05321234567@MUSTERI.EXAMPLE", "-"},
                                               {"a@b.com", "a@b.com"}})
        EXPECT_EQ(CLR::emailCell(e.email), e.cell) << e.email.toStdString();

    const QStringList excel = CLR::excelRow(c);
    // The columns are read by index below, so a row of another length has to stop the test here
    // rather than be read past its end.
    ASSERT_EQ(excel.size(), CLR::excelHeaders().size());
    EXPECT_EQ(excel[2], "+90 (532) 123 45 67");
    EXPECT_EQ(excel[3], c.email);
    EXPECT_EQ(excel[4], "Evet");
    EXPECT_EQ(excel[5], "Hayır");
    // Three buildings, and 2 + 1 + 0 elevators: the two columns agree by chance of the numbers.
    EXPECT_EQ(excel[6], "3");
    EXPECT_EQ(excel[7], "3");
    EXPECT_EQ(excel[8], "Kadıköy, Üsküdar");
    EXPECT_EQ(excel[9], "Gül (Kadıköy) - 2 asansör | Lale (Üsküdar) - 1 asansör | Nar (Kadıköy) - 0 asansör");
    EXPECT_EQ(excel[11], "01.01.2026");
    const QStringList pdf = CLR::pdfRow(c);
    ASSERT_EQ(pdf.size(), CLR::pdfHeaders().size());
    // The PDF keeps the ten digits of the number: +90 (532) 123 45 67 has twelve, and the leading
    // 90 is dropped. The Excel row keeps the number as it was written.
    EXPECT_EQ(pdf[2], "5321234567");
    // A long address is cut to 22 characters and three dots, 25 in all.
    EXPECT_EQ(pdf[3], "ayse.kaya.uzun.adres@e...");
    EXPECT_EQ(pdf[8], "Kadıköy, Üsküdar");
    // A third district is what brings the dots: two are written out in full above. The customer
    // keeps this fourth building, and the totals at the end of the test count on it.
    c.buildings.append(customerRulesBuilding("Ay", "Beşiktaş", 0));
    EXPECT_EQ(CLR::pdfRow(c)[8], "Kadıköy, Üsküdar...");
    const Customer bare = customerRulesCustomer("Boş", "C-2", {}, false, "inactive");
    EXPECT_EQ(CLR::excelRow(bare)[9], "Yapı yok");
    EXPECT_EQ(CLR::excelRow(bare)[8], "-");
    EXPECT_EQ(CLR::excelRow(bare)[10], "Pasif");
    EXPECT_EQ(CLR::pdfRow(bare)[2], "-");

    struct NameCase {
        CLR::Filters filters;
        QString stem;
        QString title;
    };
    const QDate day(2026, 12, 14);
    // The default filter is named in the title because it hides inactive customers; with status
    // "all" nothing is narrowed and the info is empty. A sort other than by name is named, its
    // direction is not.
    const QList<NameCase> names{
        {CLR::Filters{}, "BELGELER - MÜŞTERİ LİSTESİ - 14.12.26 - Durum: Aktif", "Müşteri Listesi (Durum: Aktif)"},
        {CLR::Filters{"", {}, CustomerSort::nameAsc, CustomerStatusFilter::all, true}, "BELGELER - MÜŞTERİ LİSTESİ - 14.12.26",
         "Müşteri Listesi"},
        {CLR::Filters{"ab", QStringLiteral("Kadıköy"), CustomerSort::elevatorCount, CustomerStatusFilter::inactive, false},
         "BELGELER - MÜŞTERİ LİSTESİ - 14.12.26 - Arama: ab, İlçe: Kadıköy, Durum: Pasif, Sıralama: Asansör Sayısı",
         "Müşteri Listesi (Arama: ab, İlçe: Kadıköy, Durum: Pasif, Sıralama: Asansör Sayısı)"},
    };
    for (const NameCase& n : names) {
        const QString info = CLR::filterInfo(n.filters);
        EXPECT_EQ(CLR::fileStem(info, day), n.stem);
        EXPECT_EQ(CLR::pdfTitle(info), n.title);
        // The summary has a line for the filters just when there are some to tell: two lines
        // without, three with.
        EXPECT_EQ(CLR::pdfSummary({c}, info, FirmTime::wallTime(day, QTime(9, 5))).size(), info.isEmpty() ? 2 : 3);
    }
    // The first customer now has 4 buildings with 2 + 1 + 0 + 0 elevators and the second has none,
    // hence 4 and 3.
    EXPECT_EQ(CLR::pdfSummary({c, bare}, {}, FirmTime::wallTime(day, QTime(9, 5))).first(), "Toplam: 2 Müşteri | 4 Yapı | 3 Asansör");
    PhoneAuthHelper::setDisplayDomain(QString());
}

TEST(CustomerFormRules, PhoneAndIdentityInput)
{
    struct Case {
        QString typed;
        QString phone;
        QString identity;
    };
    // Both functions keep the digits and stop at eleven, so 053212345678999 becomes 05321234567.
    // They differ in one thing: the phone gets its leading 0, while an identity number is left
    // with the digits typed.
    const QList<Case> cases{
        {"5321234567", "05321234567", "5321234567"},   // ten digits after 5: a 0 in front
        {"53212345678", "53212345678", "53212345678"}, // eleven digits beginning with 5 stay
        {"0532 123-45-67", "05321234567", "05321234567"},
        {"053212345678999", "05321234567", "05321234567"},
        {"212a", "212", "212"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CustomerFormRules::normalisedPhone(c.typed), c.phone) << c.typed.toStdString();
        EXPECT_EQ(CustomerFormRules::normalisedIdentity(c.typed), c.identity) << c.typed.toStdString();
    }
}

TEST(CustomerFormRules, NewRecordAndCreationMessages)
{
    PhoneAuthHelper::setDisplayDomain(QStringLiteral("musteri.example"));
    const QDateTime now = FirmTime::wallTime(QDate(2026, 12, 14), QTime(9, 0));
    // The name carries outer spaces and a null character, and both have to be gone from the
    // record. The company name is filled although this is an individual, to show that it is not
    // taken over.
    CustomerFormRules::Entry individual{QStringLiteral(" Ayşe\u0000 Kaya "), QStringLiteral("Yok Say"), QString(),
                                        QStringLiteral("05321234567"), QString(), false, false, true};
    const Customer a = CustomerFormRules::newCustomerRecord(individual, QStringLiteral("CUST001"), now);
    EXPECT_EQ(a.fullName, "Ayşe Kaya");
    // For an individual the company name repeats the person's name, in its cleaned form.
    EXPECT_EQ(a.companyName, "Ayşe Kaya");
    // An identity number left blank is stored as this fixed value, and a blank e-mail is built
    // from the phone and the display domain.
    EXPECT_EQ(a.identityNumber, "9123");
    EXPECT_EQ(a.email, "05321234567@musteri.example");
    EXPECT_EQ(a.status, "active");
    EXPECT_EQ(a.title, "Site Yöneticisi");
    EXPECT_TRUE(a.isActive);
    EXPECT_FALSE(a.smsNotification);
    EXPECT_EQ(a.customerCode, "CUST001");
    EXPECT_EQ(a.createdAt, now);
    // Starts from the same entry, so what differs in the second record comes from the company
    // fields set here.
    CustomerFormRules::Entry company = individual;
    company.isCompany = true;
    company.companyName = QStringLiteral("  Kaya A.Ş. ");
    company.email = QStringLiteral("info@kaya.com");
    company.identityNumber = QStringLiteral("10000000146");
    const Customer b = CustomerFormRules::newCustomerRecord(company, QStringLiteral("CUST002"), now);
    EXPECT_EQ(b.companyName, "Kaya A.Ş.");
    EXPECT_EQ(b.email, "info@kaya.com");
    EXPECT_EQ(b.identityNumber, "10000000146");
    // Name, phone and time are the same in both records, and each still gets an id of its own.
    EXPECT_NE(a.id, b.id);

    struct Case {
        QString error;
        bool lowerCase;
        bool unique;
        QString message;
    };
    const QString emailTaken = QStringLiteral("Bu e-posta adresi zaten kullanımda. Lütfen farklı bir e-posta adresi kullanın.");
    const QString registered = QStringLiteral("Bu kullanıcı bilgileri sistemde zaten kayıtlı. Lütfen farklı bilgiler girin.");
    // The first flag lowers the error before the search, so "Email exists" is recognised with it
    // and passed on as it stands without it. The second flag turns a unique-constraint error into
    // the "already registered" message. What matches neither is shown behind "Hata: ".
    const QList<Case> cases{
        {"an account with this EMAIL already exists", true, true, emailTaken},
        {"Email exists", true, true, emailTaken},
        {"Email exists", false, false, "Hata: Email exists"}, // the replacement tests the case as written
        {"duplicate key value violates unique constraint \"profiles_phone_key\"", true, true, registered},
        {"duplicate key value violates unique constraint \"x\"", false, false,
         "Hata: duplicate key value violates unique constraint \"x\""},
        {"Network down", true, true, "Hata: Network down"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomerFormRules::creationErrorMessage(c.error, c.lowerCase, c.unique), c.message) << c.error.toStdString();
    PhoneAuthHelper::setDisplayDomain(QString());
}
