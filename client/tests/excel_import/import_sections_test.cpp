// The customer card both import screens show: the first ten entries, and a
// line of how many more there are.
#include "screens/import/import_sections.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds `n` entries numbered from 1. Odd ones are marked multiple and even ones registered, so an
// entry carries exactly one of the two flags. The number is padded to four digits: entry 1 gets
// the phone 05421000001.
QList<ImportSections::CustomerEntry> entries(int n)
{
    QList<ImportSections::CustomerEntry> list;
    for (int i = 1; i <= n; ++i) {
        ImportSections::CustomerEntry e;
        e.name = QStringLiteral("Müşteri %1").arg(i);
        e.registered = i % 2 == 0;
        e.multiple = i % 2 == 1;
        e.phoneLine = QStringLiteral("0542100%1 - 2 yapı (Excel'de)").arg(i, 4, 10, QLatin1Char('0'));
        list.append(e);
    }
    return list;
}

} // namespace

TEST(ImportSections, CustomerCardShowsTheFirstTenAndCountsTheRest)
{
    // 10 and 11 sit on either side of the limit: ten entries bring no closing line, the eleventh
    // brings one that counts 1. With 25 entries the line counts 25 - 10 = 15.
    const struct {
        int entries;
        int shown;
        QString more; // the closing line, or empty
    } cases[] = {
        {1, 1, {}},
        {10, 10, {}},
        {11, 10, "... ve 1 kayıtlı/çok yapılı müşteri daha"},
        {25, 10, "... ve 15 kayıtlı/çok yapılı müşteri daha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        std::unique_ptr<QFrame> card(ImportSections::customerCard(entries(c.entries)));
        ASSERT_TRUE(card);
        QStringList names;
        // QLabel derives from QFrame, so this search returns the labels too; the dynamic property
        // is what picks out the customer entries.
        for (QFrame* f : card->findChildren<QFrame*>())
            if (f->property("importCustomer").isValid())
                names.append(f->property("importCustomer").toString());
        QStringList expected;
        for (int i = 1; i <= c.shown; ++i)
            expected.append(QStringLiteral("Müşteri %1").arg(i));
        EXPECT_EQ(names, expected);
        QStringList texts;
        for (QLabel* l : card->findChildren<QLabel*>())
            texts.append(l->text());
        EXPECT_TRUE(texts.contains("Önemli Müşteri Bilgileri"));
        // Compares the whole filtered list, so a stray closing line fails the small cases as well.
        EXPECT_EQ(texts.filter("müşteri daha"), c.more.isEmpty() ? QStringList{} : QStringList{c.more});
    }
    EXPECT_EQ(ImportSections::customerCard({}), nullptr); // no card takes room without customers
}
