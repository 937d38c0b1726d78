/*
 * Checks the text rules behind exported documents on plain values: repairing question marks in
 * spreadsheet text, cleaning file names, deciding which e-mail addresses may be printed and
 * reading the company's details from environment values. The tests compare returned values and
 * write no document. The display domain and the contact e-mail are settings shared by the whole
 * process, so a test that changes one ends by setting a null string, and its last check shows that
 * the change is gone.
 */
#include "documents/excel_export.h"
#include "documents/pdf_export.h"
#include "documents/service_form_frame.h"
#include "utils/firm_time.h"
#include "utils/phone_auth_helper.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportTextNormalising, OnlyTheFirstApplicableRuleIsUsed)
{
    struct Case {
        QString in;
        QString out;
    };
    // The lira rule wants a leading question mark with an amount up to the end: "?12" changes,
    // "?12a" and a lone "?" do not. In "Asans?r garantisi bitmi?" the warranty rule applies, so
    // "Asans?r" stays as it is. The rule that applies still repairs each of its matches, as the
    // doubled warranty text shows.
    const Case cases[] = {
        {QStringLiteral("?1.250,00"), QStringLiteral("₺1.250,00")},
        {QStringLiteral("?12"), QStringLiteral("₺12")},
        {QStringLiteral("?"), QStringLiteral("?")},
        {QStringLiteral("?12a"), QStringLiteral("?12a")},
        {QStringLiteral("12?"), QStringLiteral("12?")},
        {QStringLiteral("Asans?r garantisi bitmi?"), QStringLiteral("Asans?r garantisi bitmiş")},
        {QStringLiteral("Asans?r 3 - Asans?r 4"), QStringLiteral("Asansör 3 - Asansör 4")},
        {QStringLiteral("garantisi bitmi? / garantisi bitmi?"), QStringLiteral("garantisi bitmiş / garantisi bitmiş")},
        {QStringLiteral("Çınar Apt. ₺1.500"), QStringLiteral("Çınar Apt. ₺1.500")},
        {QString(), QStringLiteral("")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExcelExport::normalizeTextForExcel(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(ExcelExport::normalizeTextForExcel(QVariant()), QStringLiteral(""));
    EXPECT_EQ(ExcelExport::normalizeTextForExcel(QVariant(42)), QStringLiteral("42"));
    EXPECT_FALSE(ExcelExport::normalizeTextForExcel(QString()).isNull()); // an empty cell, not a missing one
}

TEST(FileNameCleaning, TheNineCharactersBecomeUnderscoresAndBlanksGo)
{
    EXPECT_EQ(PdfExport::sanitizeFileName(QStringLiteral("  a<b>c:d\"e|f?g*h\\i/j  ")),
              QStringLiteral("a_b_c_d_e_f_g_h_i_j"));
    // Inner blanks, dots and Turkish letters pass unchanged; only the blanks at both ends are cut.
    EXPECT_EQ(PdfExport::sanitizeFileName(QStringLiteral("BELGELER - MÜŞTERİ LİSTESİ - 15.12.26")),
              QStringLiteral("BELGELER - MÜŞTERİ LİSTESİ - 15.12.26"));
    // The time stamp is zero-padded, so 9:05 becomes 09_05.
    EXPECT_EQ(ServiceFormFrame::fileName(QStringLiteral("Ariza_Raporu_"), QStringLiteral("ab:cd/ef"),
                                         FirmTime::wallTime(QDate(2026, 12, 15), QTime(9, 5))),
              QStringLiteral("Ariza_Raporu_ab_cd_ef_15_12_2026_09_05.pdf"));
}

TEST(ServiceFormEmail, AddressesOfTheFirmsOwnDomainsAreNotPrinted)
{
    CompanyIdentity company = CompanyIdentity::defaults();
    company.hiddenEmailDomains = {QStringLiteral("qorinasansor"), QStringLiteral("musteri.qorinasansor.app")};
    EXPECT_TRUE(ServiceFormFrame::isPrintableEmail(QStringLiteral("ayse@example.com"), company));
    EXPECT_FALSE(ServiceFormFrame::isPrintableEmail(QStringLiteral("ayse@QorinAsansor.com.tr"), company));
    EXPECT_FALSE(ServiceFormFrame::isPrintableEmail(QStringLiteral("05321234567@MUSTERI.qorinasansor.app"), company));
    EXPECT_TRUE(ServiceFormFrame::isPrintableEmail(QStringLiteral("qorinasansor@example.com"), company));
    EXPECT_FALSE(ServiceFormFrame::isPrintableEmail(QStringLiteral("  "), company));

    // the display domain in use is hidden, whatever the configured list says
    PhoneAuthHelper::setDisplayDomain(QStringLiteral("ozel.alan.app"));
    EXPECT_FALSE(ServiceFormFrame::isPrintableEmail(QStringLiteral("05321234567@ozel.alan.app"), CompanyIdentity()));
    PhoneAuthHelper::setDisplayDomain(QString());
    EXPECT_TRUE(ServiceFormFrame::isPrintableEmail(QStringLiteral("05321234567@ozel.alan.app"), CompanyIdentity()));
}

TEST(CompanyIdentityConfiguration, EnvironmentValuesReplaceTheDefaultsAndEmptyOnesKeepThem)
{
    // Blank phones count as not given and keep the default, as does the absent head office
    // address. The domain list is split at commas, and its blank middle piece is dropped, which
    // leaves two entries.
    const CompanyIdentity c = CompanyIdentity::fromEnvironment(
        {{QStringLiteral("COMPANY_NAME"), QStringLiteral("Yıldız Asansör")},
         {QStringLiteral("COMPANY_BRANCH_NAME"), QStringLiteral("Bornova")},
         {QStringLiteral("COMPANY_BRANCH_PHONES"), QStringLiteral("   ")},
         {QStringLiteral("COMPANY_HIDDEN_EMAIL_DOMAINS"), QStringLiteral("yildizasansor, ,yildiz.app")}});
    const CompanyIdentity d = CompanyIdentity::defaults();
    EXPECT_EQ(c.name, QStringLiteral("Yıldız Asansör"));
    EXPECT_EQ(c.branchName, QStringLiteral("Bornova"));
    EXPECT_EQ(c.branchPhones, d.branchPhones);
    EXPECT_EQ(c.headOfficeAddress, d.headOfficeAddress);
    EXPECT_EQ(c.hiddenEmailDomains, (QStringList{QStringLiteral("yildizasansor"), QStringLiteral("yildiz.app")}));
    PdfExport::setContactEmail(QStringLiteral(" bilgi@yildiz.com.tr "));
    EXPECT_EQ(PdfExport::contactEmail(), QStringLiteral("bilgi@yildiz.com.tr"));
    PdfExport::setContactEmail(QString());
    EXPECT_EQ(PdfExport::contactEmail(), PdfExport::defaultContactEmail());
}

} // namespace
