// The one rule every field of the program reads a typed number by: the
// Turkish forms and the plain one, the field's own limits (grouping,
// decimals, sign) and the reason given for what it cannot read.
#include "utils/turkish_number.h"

#include <gtest/gtest.h>

namespace {

using TurkishNumber::Rule;

// With grouping on, a dot can separate thousands or decimals, and the digits around it decide
// which.
const Rule kFee{.maxDecimals = 2, .grouping = true, .negative = false};
const Rule kSpeed{.maxDecimals = 2, .grouping = false, .negative = false};
// Coordinates are the one rule here that takes a minus sign.
const Rule kCoordinate{.maxDecimals = 8, .grouping = false, .negative = true};

} // namespace

TEST(TypedNumbers, TurkishAndPlainFormsReadUnderEachFieldsRule)
{
    struct Case {
        const char* text;
        Rule rule;
        std::optional<double> value;
        // Empty for a blank text as well, which has neither value nor error. That lets a caller
        // tell "nothing typed" from "not readable".
        const char* error; // with the field named "Alan"
    };
    // Under kFee "1.250" is 1250, since three digits follow the dot, but "1250.50" is 1250.5.
    // Zeros at the end do not count against the decimals: "1.600" passes as a speed with a limit
    // of two, "1,625" does not. "1.250.50" fails because its last group has two digits.
    const Case cases[] = {
        {"1,6", kSpeed, 1.6, ""},
        {"1.6", kSpeed, 1.6, ""},
        {"1.600", kSpeed, 1.6, ""}, // a speed never groups thousands
        {"16", kSpeed, 16, ""},
        {"1,625", kSpeed, std::nullopt, "Alan en fazla 2 ondalık basamak alabilir (örn. 1,6 veya 1.6)"},
        {"1.250,50", kFee, 1250.5, ""},
        {"1.250", kFee, 1250, ""}, // in a fee "." groups thousands
        {"1250.50", kFee, 1250.5, ""},
        {"1500", kFee, 1500, ""},
        {"₺ 1.500", kFee, 1500, ""},
        {"12.500.000", kFee, 12500000, ""},
        {"1.250.50", kFee, std::nullopt, "Alan sayı olarak okunamadı (örn. 1,6 veya 1.250,50)"},
        {"1,2,3", kFee, std::nullopt, "Alan sayı olarak okunamadı (örn. 1,6 veya 1.250,50)"},
        {"-5", kFee, std::nullopt, "Alan negatif olamaz"},
        {"1500 TL", kFee, std::nullopt, "Alan sayı olarak okunamadı (örn. 1,6 veya 1.250,50)"},
        {"abc", kFee, std::nullopt, "Alan sayı olarak okunamadı (örn. 1,6 veya 1.250,50)"},
        {"", kFee, std::nullopt, ""},
        {"   ", kFee, std::nullopt, ""},
        {"38,4237", kCoordinate, 38.4237, ""},
        {"38.4237", kCoordinate, 38.4237, ""},
        {"-27.14281234", kCoordinate, -27.14281234, ""},
        {"1.000", TurkishNumber::kWhole, 1000, ""},
        {"630", TurkishNumber::kWhole, 630, ""},
        {"6,5", TurkishNumber::kWhole, std::nullopt, "Alan tam sayı olmalıdır (örn. 12 veya 1.250)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TurkishNumber::Reading reading = TurkishNumber::read(QString::fromUtf8(c.text), QStringLiteral("Alan"), c.rule);
        // This has to hold before the value is dereferenced below.
        ASSERT_EQ(reading.value.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_DOUBLE_EQ(*reading.value, *c.value);
        }
        EXPECT_EQ(reading.error, QString::fromUtf8(c.error));
        // parse() must accept exactly the texts for which read() gives a value.
        EXPECT_EQ(TurkishNumber::parse(QString::fromUtf8(c.text), c.rule).has_value(), c.value.has_value());
    }
}

TEST(TypedNumbers, KeysAreTakenWhileTheTextCanStillBecomeANumber)
{
    struct Case {
        const char* text;
        Rule rule;
        bool taken;
    };
    // A text is judged by what it can still grow into. "1.0" is no finished whole number but may
    // become "1.000", and "1.2" in a fee may become "1.25" or "1.250". "5," can lead only to
    // decimals, which a whole number does not have, and a third decimal or second comma cannot be
    // mended by typing on.
    const Case cases[] = {
        {"1,", kSpeed, true},      {"1,6", kSpeed, true},   {"1.", kSpeed, true},   {"1,62", kSpeed, true},
        {"1,625", kSpeed, false},  {"1,6,", kSpeed, false}, {"1a", kSpeed, false},  {"-1", kSpeed, false},
        {"1.2", kFee, true},       {"1.250,", kFee, true},  {"1,5.", kFee, false},  {"-38,4", kCoordinate, true},
        {"5,", TurkishNumber::kWhole, false}, {"1.0", TurkishNumber::kWhole, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TurkishNumber::mayBecome(QString::fromUtf8(c.text), c.rule), c.taken) << c.text;
}

TEST(TypedNumbers, StoredNumbersShowInTheFormTheyAreTyped)
{
    EXPECT_EQ(TurkishNumber::formatShort(1.6), "1,6");
    EXPECT_EQ(TurkishNumber::formatShort(1500), "1.500");
    // Fields without grouping need this form: a speed rule would read "1.500" back as 1.5.
    EXPECT_EQ(TurkishNumber::formatShort(1500, 2, false), "1500");
    EXPECT_EQ(TurkishNumber::formatShort(0.75), "0,75");
    EXPECT_EQ(TurkishNumber::formatShort(38.42371234, 8, false), "38,42371234");
    // What is shown must read back as the same value. 1500 becomes "1.500", and kFee takes its dot
    // as grouping again.
    for (const double v : {1.6, 1500.0, 1250.5, 0.0})
        EXPECT_DOUBLE_EQ(*TurkishNumber::parse(TurkishNumber::formatShort(v), kFee), v);
}
