/*
 * Checks the form validators, which return no message for valid input and otherwise the Turkish
 * text to show. Most cases are tables of input and message that expectMessages() runs through one
 * validator. Several validators have an import variant, and for identity and tax numbers that
 * variant also accepts the mark 9123. The order of the checks inside a validator matters, since
 * only the first failure is reported, and many cases are picked to break two rules at once.
 */
#include "utils/validators.h"

#include <gtest/gtest.h>

namespace {

using Check = Validators::Message (*)(const QString&);

// A null input stands for a null QString, as distinct from the empty one that "" gives.
struct MessageCase {
    const char* input;
    const char* message; // nullptr: valid
};

// Gives a passing result a visible text in the failure output.
std::string show(const Validators::Message& m)
{
    return m ? m->toStdString() : std::string("<valid>");
}

void expectMessages(Check check, std::initializer_list<MessageCase> cases)
{
    for (const MessageCase& c : cases) {
        // Null is turned into a null QString here, so that validators are asked about both forms
        // of "nothing".
        const QString input = c.input ? QString::fromUtf8(c.input) : QString();
        const Validators::Message got = check(input);
        const Validators::Message want =
            c.message ? Validators::Message(QString::fromUtf8(c.message)) : std::nullopt;
        EXPECT_EQ(got, want) << "input \"" << (c.input ? c.input : "<none>") << "\": got " << show(got);
    }
}

} // namespace

TEST(Validators, IdentityChecksum)
{
    const char* failed = "TC kimlik numarası doğrulama algoritmasına uygun değil";
    // The tenth digit is (7 * sum of digits 1, 3, 5, 7, 9 - sum of digits 2, 4, 6, 8) mod 10, the
    // eleventh the sum of the first ten mod 10. For 10000000146: 7 * 2 - 0 = 14 gives 4, and 1 + 1
    // + 4 = 6. For 19090909018: 7 * 1 - 36 = -29, which must give 1, whereas % in C++ gives -9. A
    // wrong length gets the same message.
    expectMessages(&Validators::validateTCIdentityAlgorithm, {
        {"10000000146", nullptr},
        {"12345678950", nullptr},
        {"11111111110", nullptr},
        // 7 * odd sum - even sum is negative: its remainder counts from 0 to 9.
        {"19090909018", nullptr},
        {"00000000000", nullptr},
        {"10000000157", failed}, // tenth digit wrong, eleventh consistent
        {"10000000147", failed}, // eleventh digit wrong
        {"98765432100", failed},
        {"1234", failed},
    });

    struct Case { const char* text; bool valid; bool validForImport; };
    // The predicates do not trim, so a leading space fails. 9123 passes for import only.
    const Case predicates[] = {
        {"10000000146", true, true},
        {"19090909018", true, true},
        {"00000000000", true, true},
        {"9123", false, true},
        {"01234567890", false, false},
        {"10000000147", false, false},
        {" 10000000146", false, false},
        {"1000000014a", false, false},
        {"", false, false},
    };
    for (const Case& c : predicates) {
        EXPECT_EQ(Validators::isValidTCIdentityNumber(c.text), c.valid) << c.text;
        EXPECT_EQ(Validators::isValidTCIdentityNumberForImport(c.text), c.validForImport) << c.text;
    }
}

TEST(Validators, IdentityNumberForms)
{
    const char* empty = "TC Kimlik No alanı boş bırakılamaz";
    const char* length = "TC Kimlik No 11 haneli olmalıdır";
    const char* digits = "TC Kimlik No sadece rakam içerebilir";
    const char* zero = "TC Kimlik No 0 ile başlayamaz";
    const char* checksum = "TC kimlik numarası doğrulama algoritmasına uygun değil";

    // Emptiness is tested before trimming, so three spaces get the length message. Then come
    // length, digits, leading zero and checksum: "0123456789a" starts with 0 but is reported for
    // its letter, and "01000000146" also has a wrong checksum but is reported for its zero. Eleven
    // zeros are let through ahead of the zero rule.
    expectMessages(&Validators::validateIdentityNumber, {
        {nullptr, empty},
        {"", empty},
        {"10000000146", nullptr},
        {"  10000000146 ", nullptr},
        {"00000000000", nullptr},
        {"   ", length},
        {"9123", length},
        {"1000000014", length},
        {"1000000014a", digits},
        {"0123456789a", digits},
        {"01000000146", zero},
        {"10000000147", checksum},
    });
    // Null and empty pass here. Anything typed meets the same rules as above.
    expectMessages(&Validators::validateIdentityNumberOptional, {
        {nullptr, nullptr},
        {"", nullptr},
        {"00000000000", nullptr},
        {"10000000146", nullptr},
        {"9123", length},
        {"10000000147", checksum},
    });
    // The mark is compared as written, so " 9123" is not taken for it and fails on length.
    expectMessages(&Validators::validateIdentityNumberForImport, {
        {"9123", nullptr},
        {" 9123", length},
        {"", empty},
        {"10000000146", nullptr},
        {"10000000147", checksum},
    });
}

TEST(Validators, TaxNumbers)
{
    struct Case { const char* text; bool identityGiven; const char* message; };
    const char* required = "TC girilmediği için Vergi No zorunludur";
    const char* length = "Vergi No 10 haneli olmalıdır";
    // identityGiven matters only for empty text. Everything else needs ten digits without
    // trimming, and the length message also covers wrong characters: "12345 6789" has ten
    // characters, one of them a space. The mark 9123 is refused here and accepted by
    // taxNumberForImport() below.
    const Case cases[] = {
        {nullptr, true, nullptr},
        {"", true, nullptr},
        {"", false, required},
        {nullptr, false, required},
        {"1234567890", false, nullptr},
        {"1234567890", true, nullptr},
        {"123456789", true, length},
        {"12345678901", false, length},
        {"12345 6789", false, length},
        {" 1234567890", false, length},
        {"9123", false, length},
    };
    for (const Case& c : cases) {
        const QString text = c.text ? QString::fromUtf8(c.text) : QString();
        const auto want = c.message ? Validators::Message(QString::fromUtf8(c.message)) : std::nullopt;
        EXPECT_EQ(Validators::validateBuildingTaxNumber(text, c.identityGiven), want)
            << (c.text ? c.text : "<none>") << " identity given " << c.identityGiven;
    }

    expectMessages(&Validators::taxNumberForImport, {
        {nullptr, nullptr},
        {"", nullptr},
        {"9123", nullptr},
        {"1234567890", nullptr},
        {"123456789", length},
        {"abcdefghij", length},
    });
}

TEST(Validators, Phones)
{
    const char* flexibleLength = "Telefon numarası 11 haneli olmalıdır";
    // Only digits are counted. " (0532) 123-45 67 " leaves eleven, while "0532 123 45 6x" leaves
    // ten because the x drops out. The leading digits are not checked.
    expectMessages(&Validators::validatePhoneFlexible, {
        {nullptr, "Telefon alanı boş bırakılamaz"},
        {"", "Telefon alanı boş bırakılamaz"},
        {"05321234567", nullptr},
        {" (0532) 123-45 67 ", nullptr},
        {"+90 532 123 45 67", flexibleLength}, // twelve digits
        {"5321234567", flexibleLength},
        {"   ", flexibleLength},
        {"0532 123 45 6x", flexibleLength},
    });

    const char* length = "Telefon numarası 11 haneli olmalıdır (05xxxxxxxxx)";
    const char* prefix = "Telefon numarası 05 ile başlamalıdır (05xxxxxxxxx)";
    // Length is checked before the prefix: "905321234567" has twelve digits and gets the length
    // message although it does not start with 05 either.
    expectMessages(&Validators::phone, {
        {nullptr, "Telefon numarası gerekli"},
        {"", "Telefon numarası gerekli"},
        {"05321234567", nullptr},
        {"0532-123-45-67", nullptr},
        {"53212345670", prefix},
        {"02121234567", prefix},
        {"905321234567", length},
        {"0532123456", length},
        {"   ", length},
    });
}

TEST(Validators, Email)
{
    // This check is loose: "a@b" passes without a dot. isValidEmail() below asks for one after the
    // @, with text on both sides of it.
    expectMessages(&Validators::email, {
        {"", "E-posta adresi gerekli"},
        {nullptr, "E-posta adresi gerekli"},
        {"teknisyen.qorin.com", "Geçerli bir e-posta adresi girin"},
        {"a@b", nullptr},
        {"ali@qorin.com", nullptr},
    });

    struct Case { const char* text; bool valid; };
    const Case cases[] = {
        {"ali@qorin.com", true},
        {"ali@qorin", false},
        {"ali@qorin.", false},
        {"ali@qorin.c", true},
        {"@qorin.com", false},
        {"ali@@qorin.com", false},
        {"ali@.com", false},
        {"ali@qorin.com extra @ text", true}, // only the start has to match
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Validators::isValidEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(Validators, FieldsAndNumbers)
{
    const QString label = QStringLiteral("Ad Soyad");
    struct FieldCase { const char* text; bool required; bool field; bool fieldForImport; };
    // Spaces alone count as empty for validateRequired(), which trims, but pass the other two.
    const FieldCase fields[] = {
        {nullptr, false, false, false},
        {"", false, false, false},
        {"   ", false, true, true},
        {"Ali", true, true, true},
        {"9123", true, true, true},
    };
    const Validators::Message empty = QStringLiteral("Ad Soyad alanı boş bırakılamaz");
    for (const FieldCase& c : fields) {
        const QString text = c.text ? QString::fromUtf8(c.text) : QString();
        const char* name = c.text ? c.text : "<none>";
        EXPECT_EQ(Validators::validateRequired(text, label), c.required ? std::nullopt : empty) << name;
        EXPECT_EQ(Validators::validateField(text, label), c.field ? std::nullopt : empty) << name;
        EXPECT_EQ(Validators::validateFieldForImport(text, label), c.fieldForImport ? std::nullopt : empty)
            << name;
    }

    // whole numbers: "" = valid, "E" = empty message, "N" = not numeric
    struct NumberCase { const char* text; const char* number; const char* forImport; };
    // A sign is allowed, but spaces, fractions and exponents are not. The twenty nines exceed the
    // 64-bit range and are reported as not numeric rather than wrapped or capped.
    const NumberCase numbers[] = {
        {"", "E", "E"},
        {"8", "", ""},
        {"-3", "", ""},
        {"+12", "", ""},
        {"9123", "", ""},
        {"2.5", "N", "N"},
        {"1e3", "N", "N"},
        {" 8", "N", "N"},
        {"sekiz", "N", "N"},
        {"99999999999999999999", "N", "N"},
    };
    const QString kapasite = QStringLiteral("Kapasite");
    auto numberExpectation = [&](const char* code) -> Validators::Message {
        if (code[0] == 'E')
            return QStringLiteral("Kapasite alanı boş bırakılamaz");
        if (code[0] == 'N')
            return QStringLiteral("Kapasite alanı sayısal olmalıdır");
        // Reached for the code "", whose first character is the terminating zero.
        return std::nullopt;
    };
    for (const NumberCase& c : numbers) {
        EXPECT_EQ(Validators::validateNumber(c.text, kapasite), numberExpectation(c.number)) << c.text;
        EXPECT_EQ(Validators::validateNumberForImport(c.text, kapasite), numberExpectation(c.forImport)) << c.text;
    }
}

TEST(Validators, DecimalsAndTheImportMark)
{
    // typed numbers take the Turkish and the plain form alike
    const char* speedEmpty = "Hız alanı boş bırakılamaz";
    const char* speedNumeric = "Hız alanı sayısal olmalıdır";
    // Negative values pass. Exponents and "NaN" are refused, although common number parsers read
    // them as doubles.
    expectMessages(&Validators::validateDecimal, {
        {nullptr, speedEmpty},
        {"", speedEmpty},
        {"1.6", nullptr},
        {"1,6", nullptr},
        {"1", nullptr},
        {"-0.5", nullptr},
        {"9123", nullptr},
        {"1.6 m/s", speedNumeric},
        {"1,6,2", speedNumeric},
        {"1e-3", speedNumeric},
        {".", speedNumeric},
        {"NaN", speedNumeric},
    });
    expectMessages(&Validators::validateDecimalForImport, {
        {"9123", nullptr},
        {"1.6", nullptr},
        {"1,6", nullptr},
        {"", speedEmpty},
        {"bir", speedNumeric},
    });
    // Empty text is refused here too. What sets this check apart is the sign: "-0" passes because
    // minus zero is not below zero, "-0,01" fails. "1.500.50" is no valid grouping, so it is
    // reported as not numeric.
    expectMessages(&Validators::validateDecimalOptional, {
        {"", "Aylık ücret alanı boş bırakılamaz"},
        {"0", nullptr},
        {"1500.50", nullptr},
        {"1500,50", nullptr},
        {"1.500,50", nullptr},
        {"-0", nullptr},
        {"-1", "Aylık ücret negatif olamaz"},
        {"-0,01", "Aylık ücret negatif olamaz"},
        {"1.500.50", "Aylık ücret alanı sayısal olmalıdır"},
    });
}
