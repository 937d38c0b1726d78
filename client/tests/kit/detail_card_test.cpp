// The detail card's header as its tint and icon change: one icon box, the
// newest, in the first box's place; every box it replaced is freed, and so is
// the layout item that held it (the kit tests' AddressSanitizer run tells).
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPointer>

#include <functional>

TEST(DetailCard, ReTintedAndGivenAnotherIconItKeepsOneIconBoxWhereTheFirstStood)
{
    DetailCard card(QStringLiteral("Bakım Bilgileri"), QStringLiteral("build"));
    auto* header = qobject_cast<QHBoxLayout*>(card.layout()->itemAt(0)->layout());
    ASSERT_TRUE(header);
    const int items = header->count();
    QList<QPointer<IconBox>> replaced;
    const auto change = [&](const std::function<void()>& step) {
        replaced.append(card.findChild<IconBox*>());
        step();
    };
    change([&] { card.setIconTint(Qt::darkGreen); });
    change([&] { card.setAccent(Qt::red); });
    change([&] { card.setIcon(QStringLiteral("warning")); });
    change([&] { card.setAccent(Qt::blue); });

    const QList<IconBox*> boxes = card.findChildren<IconBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(header->indexOf(boxes.first()), 0);
    EXPECT_EQ(header->count(), items);
    for (const QPointer<IconBox>& old : replaced)
        EXPECT_TRUE(old.isNull());
}
