// A redraw that empties its rows from a click of one of them: the rows leave
// at once and go in a later turn, so the clicked button lives out its click.
#include "components/layout_clearing.h"
#include "ui/ui_test_helpers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

TEST(LayoutClearing, ARowsOwnButtonClearsTheRowsAndTheRedrawStandsAlone)
{
    auto page = std::make_unique<QWidget>();
    auto* rows = new QVBoxLayout(page.get());
    auto* redraw = new QPushButton("Yenile");
    QPointer<QLabel> old = new QLabel("Eski satır");
    rows->addWidget(old);
    rows->addWidget(redraw);
    rows->addStretch(1);
    QPointer<QPushButton> clicked(redraw);
    bool hiddenAtOnce = false;
    QObject::connect(redraw, &QPushButton::clicked, page.get(), [&] {
        clearAtOnce(rows);
        hiddenAtOnce = clicked && clicked->isHidden() && clicked->parent() == nullptr;
        rows->addWidget(new QLabel("Yeni satır"));
    });
    page->show();
    QTest::mouseClick(redraw, Qt::LeftButton);

    EXPECT_TRUE(hiddenAtOnce);
    ASSERT_EQ(rows->count(), 1);
    EXPECT_EQ(qobject_cast<QLabel*>(rows->itemAt(0)->widget())->text(), "Yeni satır");
    EXPECT_TRUE(old.isNull() || old->isHidden());
    EXPECT_TRUE(uitest::waitUntil([&] { return clicked.isNull() && old.isNull(); }));
}
