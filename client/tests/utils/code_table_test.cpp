/*
 * Checks how a CodeTable turns a code into a text or a colour. A lookup goes through the pairs
 * under the table's case rule, and a code that is not found gives the fallback, or without one the
 * code itself for texts and an invalid colour for colours. contains() and find() answer for the
 * pairs alone.
 */
#include "utils/code_table.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

TEST(CodeTable, TextsByCaseRuleAndFallback)
{
    const CodeTable<QString> exact{{{"low", "Düşük"}, {"Mixed", "Karışık"}, {"low", "ikinci"}}};
    const CodeTable<QString> lowered{{{"low", "Düşük"}, {"high", "Yüksek"}}, {.match = CodeCase::lowered}};
    // The exact spelling is tried before the lowered one. "Mixed" therefore gives "Karışık", while
    // "MIXED" has no exact pair, is lowered to "mixed" and gives "küçük".
    const CodeTable<QString> both{{{"Mixed", "Karışık"}, {"mixed", "küçük"}, {"high", "Yüksek"}},
                                  {.match = CodeCase::exactThenLowered}};
    const CodeTable<QString> withFallback{{{"low", "Düşük"}}, {.fallback = QStringLiteral("Bilinmeyen")}};

    struct Case {
        const CodeTable<QString>* table;
        const char* code;
        QString shown;
        // Whether the code is among the pairs, whatever text is shown for it.
        bool listed;
    };
    const Case cases[] = {
        {&exact, "low", QStringLiteral("Düşük"), true}, // the first pair of a code wins
        {&exact, "LOW", QStringLiteral("LOW"), false},  // an unknown text shows itself, as written
        {&exact, "Mixed", QStringLiteral("Karışık"), true},
        {&exact, "mixed", QStringLiteral("mixed"), false},
        {&exact, "", QString(), false},
        {&lowered, "LOW", QStringLiteral("Düşük"), true},
        {&lowered, "High", QStringLiteral("Yüksek"), true},
        {&lowered, "Orta", QStringLiteral("Orta"), false},
        {&both, "Mixed", QStringLiteral("Karışık"), true},
        {&both, "MIXED", QStringLiteral("küçük"), true},
        {&both, "HIGH", QStringLiteral("Yüksek"), true},
        {&both, "other", QStringLiteral("other"), false},
        {&withFallback, "low", QStringLiteral("Düşük"), true},
        {&withFallback, "high", QStringLiteral("Bilinmeyen"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ((*c.table)(QString::fromUtf8(c.code)), c.shown);
        // A fallback does not make a code listed: "high" shows "Bilinmeyen" in the last table, yet
        // contains() is false and find() is empty.
        EXPECT_EQ(c.table->contains(QString::fromUtf8(c.code)), c.listed);
        EXPECT_EQ(c.table->find(QString::fromUtf8(c.code)).has_value(), c.listed);
    }
}

TEST(CodeTable, ColoursTakeTheirFallbackOrNone)
{
    // Designated initializers have to follow the order of the members, so the fallback stands
    // before the match rule.
    const CodeTable<QColor> colours{{{"low", QColor(Qt::green)}, {"high", QColor(Qt::red)}},
                                    {.fallback = QColor(Qt::gray), .match = CodeCase::lowered}};
    EXPECT_EQ(colours(QStringLiteral("HIGH")), QColor(Qt::red));
    EXPECT_EQ(colours(QStringLiteral("medium")), QColor(Qt::gray));

    // A colour table without a fallback gives no colour, not the code.
    const CodeTable<QColor> bare{{{"low", QColor(Qt::green)}}};
    EXPECT_FALSE(bare(QStringLiteral("x")).isValid());
}

} // namespace
