// A drop-down's list opens tall enough for every entry it shows whole: the
// theme's paddings must not make the list shorter than its rows, and a long
// list (the 81 provinces) shows its first rows whole, as many as the
// drop-down's limit, not a screen's height of them with the last one cut.
#include "components/filter_widgets.h"
#include "theme/app_theme.h"
#include "ui/ui_test_helpers.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QComboBox>
#include <QScrollBar>
#include <QVBoxLayout>

using uitest::waitUntil;

namespace {
QString popupShotPath(const QString& name)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("QORIN_BUILD_DIR")) + "/screenshots";
    QDir().mkpath(dir);
    return dir + "/" + name;
}
} // namespace

// The themed drop-down of the forms and the red filter header's own.
TEST(DropDownPopup, TheLastEntryShowsWholeAtEveryListLength)
{
    AppTheme::install(*qApp, QString::fromLocal8Bit(qgetenv("QORIN_SOURCE_DIR")) + "/client/assets/fonts");
    for (const bool header : {false, true})
    for (const int count : {2, 5, 12, 20, 81}) {
        SCOPED_TRACE(count);
        SCOPED_TRACE(header ? "filter header" : "form");
        QWidget host;
        QComboBox* combo = nullptr;
        if (header) {
            CommonFilterDropdown::Options o;
            o.hint = QStringLiteral("İlçe");
            for (int i = 0; i < count; ++i)
                o.items.append({i, QStringLiteral("Seçenek %1 İlçe").arg(i + 1)});
            auto* dropdown = new CommonFilterDropdown(o, &host);
            (new QVBoxLayout(&host))->addWidget(dropdown);
            combo = dropdown->findChild<QComboBox*>(QStringLiteral("filterCombo"));
        } else {
            combo = new QComboBox(&host);
            (new QVBoxLayout(&host))->addWidget(combo);
        }
        combo->setMaxVisibleItems(12);
        if (!header)
            for (int i = 0; i < count; ++i)
                combo->addItem(QStringLiteral("Seçenek %1 İlçe").arg(i + 1));
        host.resize(320, 200);
        host.show();
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
        const int shown = std::min(count, combo->maxVisibleItems());
        // the rows in sight at the top, each whole, as many as the limit lets
        const int rowHeight = view->visualRect(combo->model()->index(0, 0)).height();
        ASSERT_GT(rowHeight, 0);
        EXPECT_EQ(view->viewport()->height(), shown * rowHeight)
            << "a list " << view->viewport()->height() << " high for " << shown << " rows of " << rowHeight;
        if (count > shown)
            view->scrollToBottom();
        const QRect last = view->visualRect(combo->model()->index(count - 1, 0));
        EXPECT_GE(view->viewport()->height(), last.bottom() + 1)
            << "last entry " << last.top() << ".." << last.bottom() << " in a list " << view->viewport()->height()
            << " high";
        if (count <= shown) {
            EXPECT_FALSE(view->verticalScrollBar()->isVisible()) << "every entry fits without scrolling";
        }
        combo->view()->window()->grab().save(popupShotPath(QStringLiteral("drop_down_popup_%1%2.png").arg(header ? "header_" : "").arg(count)));
        combo->hidePopup();
    }
}
