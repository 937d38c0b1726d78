/*
 * Pins how amounts are read out in Turkish as lira and kuruş. A table of amounts goes through
 * convertToText, a second test marks the range it accepts, and a third looks at convertGroup and
 * convertInteger, which deal with plain whole numbers.
 */
#include "documents/number_to_text_converter.h"
#include "utils/app_exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The words are UTF-8 bytes, so the comparison has to decode them with fromUtf8.
struct WordsCase {
    double amount;
    const char* words;
};

class AmountInWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(AmountInWords, ReadsAsTheContractWritesIt)
{
    EXPECT_EQ(NumberToTextConverter::convertToText(GetParam().amount), QString::fromUtf8(GetParam().words))
        << GetParam().amount;
}

// A lone thousand is "Bin" without "Bir", but a million keeps it. Exact zero is "Sıfır", while
// 0.004 rounds to no kuruş and gives an empty text, without "Eksi" when negative. 0.29 times 100
// is slightly below 29 in binary, so cutting off would lose a kuruş.
INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountInWords,
    ::testing::Values(WordsCase{0, "Sıfır"}, WordsCase{1, "Bir Lira"}, WordsCase{11, "On Bir Lira"},
                      WordsCase{100, "Yüz Lira"}, WordsCase{101, "Yüz Bir Lira"}, WordsCase{200, "İki Yüz Lira"},
                      WordsCase{999, "Dokuz Yüz Doksan Dokuz Lira"}, WordsCase{1000, "Bin Lira"},
                      WordsCase{1001, "Bin Bir Lira"}, WordsCase{2000, "İki Bin Lira"},
                      WordsCase{11000, "On Bir Bin Lira"}, WordsCase{1500.5, "Bin Beş Yüz Lira Elli Kuruş"},
                      WordsCase{1000000, "Bir Milyon Lira"}, WordsCase{1001000, "Bir Milyon Bin Lira"},
                      WordsCase{1000000000, "Bir Milyar Lira"},
                      WordsCase{2000000000000.0, "İki Trilyon Lira"},
                      WordsCase{0.5, "Elli Kuruş"}, WordsCase{0.05, "Beş Kuruş"},
                      WordsCase{1500.1, "Bin Beş Yüz Lira On Kuruş"}, WordsCase{0.29, "Yirmi Dokuz Kuruş"},
                      WordsCase{-5, "Eksi Beş Lira"}, WordsCase{-1.5, "Eksi Bir Lira Elli Kuruş"},
                      WordsCase{0.004, ""}, WordsCase{-0.004, ""},
                      // whole kuruş carry into the lira
                      WordsCase{2.999, "Üç Lira"}, WordsCase{0.996, "Bir Lira"}, WordsCase{999.995, "Bin Lira"},
                      WordsCase{1.994, "Bir Lira Doksan Dokuz Kuruş"},
                      WordsCase{12345.67, "On İki Bin Üç Yüz Kırk Beş Lira Altmış Yedi Kuruş"}));

TEST(AmountInWordsLimits, AmountsOutsideTheScalesOrNotNumbersAreRejected)
{
    // 1e15 is the first amount that needs a scale above Trilyon. 5e18 still fits a signed 64-bit
    // integer, but its kuruş would not.
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(), 1e15, 5e18, -1e15})
        EXPECT_THROW(NumberToTextConverter::convertToText(bad), AppException) << bad;
    // The largest whole amount accepted: five full groups of three digits. A double still holds it
    // exactly.
    EXPECT_EQ(NumberToTextConverter::convertToText(999999999999999.0),
              QStringLiteral("Dokuz Yüz Doksan Dokuz Trilyon Dokuz Yüz Doksan Dokuz Milyar Dokuz Yüz Doksan Dokuz "
                             "Milyon Dokuz Yüz Doksan Dokuz Bin Dokuz Yüz Doksan Dokuz Lira"));
}

TEST(AmountInWordsParts, GroupsAndIntegersHaveNoStrayBlanks)
{
    // A group of one is "Bir" here, so leaving it out before "Bin" is decided outside the group,
    // as the 1001001 case shows.
    EXPECT_EQ(NumberToTextConverter::convertGroup(1), QStringLiteral("Bir"));
    EXPECT_EQ(NumberToTextConverter::convertGroup(10), QStringLiteral("On"));
    EXPECT_EQ(NumberToTextConverter::convertGroup(110), QStringLiteral("Yüz On"));
    EXPECT_EQ(NumberToTextConverter::convertGroup(305), QStringLiteral("Üç Yüz Beş"));
    EXPECT_EQ(NumberToTextConverter::convertInteger(0), QStringLiteral("Sıfır"));
    EXPECT_EQ(NumberToTextConverter::convertInteger(1000001), QStringLiteral("Bir Milyon Bir"));
    EXPECT_EQ(NumberToTextConverter::convertInteger(1001001), QStringLiteral("Bir Milyon Bin Bir"));
}

} // namespace
