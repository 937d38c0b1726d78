/*
 * Tests the theme's colours and text styles and the shared widgets, mostly by driving real widgets
 * with Qt test events and reading back their public state. The selection widgets are treated as
 * controlled views: a choice goes out through a callback, and the widget shows it once the owner
 * passes the value back in. The table tests share one row type, one row generator and one
 * three-column model, so their expected ids, districts and page sizes follow from those helpers.
 * Drawing is checked by grabbing images, with expected widths taken from font metrics instead of
 * fixed pixel numbers.
 */
#include "components/common_header.h"
#include "components/custom_button.h"
#include "components/dashboard_card.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/multi_select_dropdown.h"
#include "components/simple_views.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"

#include "support/list_gestures.h"
#include "ui/ui_test_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(Theme, ColoursAndStyles)
{
    EXPECT_EQ(AppColors::statusPending.rgba(), 0xFFEF9A9A);
    // The second argument is a percentage of full opacity, rounded to the nearest step: 10 gives
    // 25.5 of 255, so 26 (0x1A); 50 gives 127.5, so 128 (0x80); 70 gives 178.5, so 179 (0xB3).
    EXPECT_EQ(AppColors::withOpacity(AppColors::primary, 10).alpha(), 0x1A);
    EXPECT_EQ(AppColors::withOpacity(AppColors::primary, 50).alpha(), 0x80);
    EXPECT_EQ(AppColors::withOpacity(AppColors::primary, 70).alpha(), 0xB3);
    TextStyle first = AppTypography::bodyMedium();
    const TextStyle second = AppTypography::bodyMedium();
    EXPECT_EQ(first, second);
    // Colouring one style must not reach the next caller: a later bodyMedium() still carries no
    // colour, which lets a widget tell "no colour chosen" from a chosen one.
    first = first.withColor(AppColors::error);
    EXPECT_NE(first, second);
    EXPECT_FALSE(AppTypography::bodyMedium().color().has_value());
    EXPECT_EQ(AppTypography::inputError().pixelSize(), 10);
    EXPECT_EQ(AppTypography::buttonText().weight(), 600);
    EXPECT_EQ(AppTypography::buttonText().pixelSize(), AppTypography::labelLarge().pixelSize());
    // The value reads as alpha, red, green, blue: 0x61 is 97 of 255, so black at about 38 percent.
    EXPECT_EQ(AppTypography::inputHint().color()->rgba(), 0x61000000u);
    EXPECT_EQ(AppTypography::appBarTitle().color(), AppColors::white);
    // This checks the first family asked for, not which font the system ends up drawing with.
    EXPECT_EQ(AppTypography::bodyMedium().font().families().first(), "Poppins");
}

TEST(CommonHeader, BadgeAndNameRules)
{
    // An empty badge means that no badge exists, which is different from a badge with empty text.
    struct Case {
        int count;
        bool withButton;
        std::optional<QString> badge;
    };
    // 99 is the last count shown as it is and 100 the first shortened to "99+". Zero has no badge
    // even with the button there, and a count of 5 has none when there is no button to carry it.
    const QList<Case> cases{{0, true, std::nullopt}, {99, true, QString("99")}, {100, true, QString("99+")},
                            {5, false, std::nullopt}};
    for (const Case& c : cases) {
        CommonHeader::Options options{.icon = "engineering", .roleTitle = "Teknisyen", .unreadMessageCount = c.count};
        // The button exists only if a handler is given, so leaving the handler out is what makes
        // the case without a button.
        if (c.withButton)
            options.onMessagesPressed = [] {};
        CommonHeader header(options);
        EXPECT_EQ(header.messagesButton() != nullptr, c.withButton) << c.count;
        EXPECT_EQ(header.badgeText(), c.badge) << c.count;
        EXPECT_EQ(header.findChild<QLabel*>("headerName")->text(), "Teknisyen"); // no name: the role title
    }
    CommonHeader named({.userName = QString("Ali Veli"), .icon = "apartment", .roleTitle = "Değerli Müşterimiz"});
    EXPECT_EQ(named.findChild<QLabel*>("headerName")->text(), "Ali Veli");
    // A missing e-mail leaves no label behind at all, so the lookup by object name returns null.
    EXPECT_EQ(named.findChild<QLabel*>("headerEmail"), nullptr);
}

TEST(CustomButton, DisabledIgnoresPressesInEveryStyle)
{
    for (CustomButtonStyle style :
         {CustomButtonStyle::primary, CustomButtonStyle::outline, CustomButtonStyle::text, CustomButtonStyle::danger}) {
        // The counter is declared before the button because the press handler holds a reference to
        // it. It starts again at 0 for each style.
        int presses = 0;
        CustomButton button({.text = "Kaydet", .onPressed = [&] { ++presses; }, .style = style, .isDisabled = true});
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(presses, 0);
        // Enabling the same button and clicking it again proves that the first click was ignored
        // because of the disabled state and not because it missed the button.
        button.setDisabledState(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(presses, 1);
    }
    CustomButton disabled({.text = "Kaydet", .isDisabled = true});
    // Disabled is told by the fill alone here: the primary colour at 50 percent.
    EXPECT_EQ(disabled.fillColor(), AppColors::withOpacity(AppColors::primary, 50));
    CustomButton danger({.text = "Sil", .style = CustomButtonStyle::danger});
    EXPECT_EQ(danger.fillColor(), AppColors::error);
    CustomButton outline({.text = "İptal", .style = CustomButtonStyle::outline});
    // An invalid colour stands for "no fill", so callers have to test isValid() before painting
    // with it.
    EXPECT_FALSE(outline.fillColor().isValid());
    EXPECT_EQ(outline.textColor(), AppColors::primary);
}

TEST(CustomSearchBar, ReportsEveryChangeOrOnceAfterTheDebounce)
{
    QStringList seen;
    CustomSearchBar immediate({.onChanged = [&](const QString& t) { seen.append(t); }, .hintText = "Ara"});
    immediate.show();
    // One key event is sent per character, so without a debounce the callback runs three times,
    // each time with the whole text so far.
    QTest::keyClicks(immediate.field(), "abc");
    EXPECT_EQ(seen, (QStringList{"a", "ab", "abc"}));
    EXPECT_EQ(immediate.field()->placeholderText(), "Ara");

    QStringList debounced;
    // With a debounce the changes typed within 60 ms of each other merge into one report that
    // carries the final text.
    CustomSearchBar slow({.onChanged = [&](const QString& t) { debounced.append(t); }, .debounceMs = 60});
    slow.show();
    QTest::keyClicks(slow.field(), "asan");
    EXPECT_TRUE(debounced.isEmpty());
    // Waits for the report instead of sleeping for a fixed time, and stops the test if none comes,
    // since the checks below need one.
    ASSERT_TRUE(uitest::waitUntil([&] { return !debounced.isEmpty(); }, test::kPatienceMs));
    EXPECT_EQ(debounced, QStringList{"asan"});
    slow.setText("restored"); // restoring a saved search reports nothing
    // 100 ms is longer than the 60 ms debounce, so a report wrongly started by setText() would
    // have arrived before the count is read.
    QTest::qWait(100);
    EXPECT_EQ(debounced.size(), 1);
}

TEST(CommonFilterDropdown, ShowsTheOwnersValue)
{
    QVariant reported;
    // Each choice pairs the value that is reported with the label that is shown: "buca" goes to
    // the owner, "Buca" to the screen.
    CommonFilterDropdown dropdown({.hint = "İlçe",
                                   .items = CommonFilterDropdown::choices<QString>({{"bornova", "Bornova"}, {"buca", "Buca"}}),
                                   .onChanged = [&](const QVariant& v) { reported = v; }});
    EXPECT_EQ(dropdown.shownText(), "İlçe");
    // Choices count from 0, so 1 is the second one. The callback gets its value, but the shown
    // text stays on the hint because the dropdown doesn't store the choice itself.
    dropdown.choose(1);
    EXPECT_EQ(reported.toString(), "buca");
    EXPECT_EQ(dropdown.shownText(), "İlçe"); // until the owner passes the value back
    dropdown.setValue(QString("buca"));
    EXPECT_EQ(dropdown.shownText(), "Buca");
}

// The dropdown works out each new selection from the one last passed in by setSelectedItems(), not
// from its own last report. The order of setSelectedItems() and the ticks below therefore decides
// every expected list.
TEST(MultiSelectDropdown, SelectionIsTheOwners)
{
    QWidget window;
    window.resize(500, 600);
    auto* column = new QVBoxLayout(&window);
    const QList<QVariant> items{QString("Ali"), QString("Ayşe"), QString("Can")};
    MultiSelectDropdown* dropdown = nullptr;
    QList<QList<QVariant>> reports;
    dropdown = new MultiSelectDropdown({.items = items,
                                        .onSelectionChanged = [&](const QList<QVariant>& s) { reports.append(s); },
                                        .hint = "Teknisyen seçin..."});
    column->addWidget(dropdown);
    column->addStretch(1);
    window.show();

    EXPECT_EQ(dropdown->headerText(), "Teknisyen seçin...");
    EXPECT_EQ(dropdown->chipCount(), 0);
    dropdown->toggleOpen();
    ASSERT_TRUE(dropdown->isOpen());
    EXPECT_EQ(dropdown->countText(), "0 / 3 seçili");
    // The open list is a child of the window and not of the dropdown, so it can lie over the rest
    // of the column. It also means that the list doesn't go away through the dropdown's own child
    // tree, which is why its removal is checked at the end.
    EXPECT_EQ(dropdown->floatingList()->parentWidget(), &window);
    EXPECT_LE(dropdown->floatingList()->height(), 300);

    // The index refers to the items, so 2 is "Can". The tick only reports; the count keeps showing
    // the empty selection until the owner answers.
    dropdown->setItemTicked(2, true);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.last(), QList<QVariant>{QString("Can")});
    EXPECT_EQ(dropdown->countText(), "0 / 3 seçili"); // shows what the owner passed in
    dropdown->setSelectedItems({QString("Can")});
    dropdown->setItemTicked(0, true);
    EXPECT_EQ(reports.last(), (QList<QVariant>{QString("Can"), QString("Ali")})); // in the order of choosing
    // A value passed in twice is counted twice, in the header as well as in the chips.
    dropdown->setSelectedItems({QString("Can"), QString("Ali"), QString("Can")});
    EXPECT_EQ(dropdown->headerText(), "3 öğe seçili");
    EXPECT_EQ(dropdown->chipCount(), 3);
    dropdown->setItemTicked(2, false);
    EXPECT_EQ(reports.last(), QList<QVariant>{QString("Ali")}); // both copies go
    // The owner hasn't passed back the report above, so the selection is still Can, Ali, Can here.
    // Choosing all replaces it with each item once, instead of adding the missing ones behind it.
    dropdown->chooseAll();
    EXPECT_EQ(reports.last(), items); // in the order of the items
    dropdown->chooseNone();
    EXPECT_TRUE(reports.last().isEmpty());
    EXPECT_TRUE(dropdown->isOpen()); // choosing leaves it open

    // The point lies near the bottom right corner of the 500 by 600 window, away from the dropdown
    // at the top.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(480, 580)); // a tap outside
    EXPECT_TRUE(dropdown->isOpen());
    delete dropdown; // removing the view removes the list
    // Objects given to deleteLater() go only when their deferred delete event is delivered. No
    // event loop runs here, so those events are sent by hand before looking for leftovers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<QFrame*>("multiSelectList").isEmpty());
}

// With no items the list still opens, counts 0 of 0 and closes again on the second toggle.
TEST(MultiSelectDropdown, EmptyItems)
{
    QWidget window;
    auto* dropdown = new MultiSelectDropdown({.hint = "Teknisyen seçin..."}, &window);
    window.show();
    dropdown->toggleOpen();
    EXPECT_EQ(dropdown->countText(), "0 / 0 seçili");
    dropdown->toggleOpen();
    EXPECT_FALSE(dropdown->isOpen());
}

TEST(DashboardCard, HoverScaleAndTap)
{
    int taps = 0;
    DesktopDashboardCard card({.title = "Aktif Asansörler", .value = "128", .icon = "elevator", .onTap = [&] { ++taps; }});
    card.resize(220, 160);
    card.show();
    QTest::mouseClick(&card, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // The enter and leave events are sent straight to the card, so the hover state doesn't depend
    // on where the real pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&card, &enter);
    EXPECT_TRUE(card.isHovered());
    // the card grows to its hover size and shrinks back after the pointer leaves
    EXPECT_TRUE(uitest::waitUntil([&] { return qFuzzyCompare(card.scale(), 1.02); }, test::kPatienceMs)) << card.scale();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&card, &leave);
    EXPECT_FALSE(card.isHovered());
    // The hover state flips at once but the scale is animated, hence the waiting. 1.02 is compared
    // with a tolerance; at rest the scale has to be exactly 1.0, so an animation that stops just
    // short of it fails.
    EXPECT_TRUE(uitest::waitUntil([&] { return card.scale() == 1.0; }, test::kPatienceMs)) << card.scale();
}

TEST(SimpleViews, LoaderOverlayCoversWhileLoading)
{
    LoaderOverlay overlay(new QLabel("form"));
    overlay.resize(300, 200);
    overlay.show();
    EXPECT_FALSE(overlay.cover()->isVisible());
    overlay.setLoading(true);
    EXPECT_TRUE(overlay.cover()->isVisible());
    // The cover's geometry is in the overlay's own coordinates, so equality with rect() means that
    // it starts at 0,0 and fills all of the 300 by 200 pixels.
    EXPECT_EQ(overlay.cover()->geometry(), overlay.rect());
    EmptyState empty("Yapı bulunamadı", "business");
    EXPECT_EQ(empty.findChild<QLabel*>("emptyMessage")->text(), "Yapı bulunamadı");
}

struct TableRow {
    int id;
    QString name;
    QString district;
};

// Ids run from 0 and equal the source position. Names are padded to five digits, so 228 becomes
// "Asansör 00228". Even ids get "Buca" and odd ones "Bornova", so an even count splits in half:
// 230 rows hold 115 of each.
QList<TableRow> tableRows(int count)
{
    QList<TableRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({i, QStringLiteral("Asansör %1").arg(i, 5, 10, QLatin1Char('0')), i % 2 ? "Bornova" : "Buca"});
    return rows;
}

// After the id and title of a column come its flex share (3, 2, 1), a fixed width (0 for none),
// whether it can be sorted, and whether clicks on its cells are reported apart from row clicks.
// Only "name" sorts and only "months" has clicks of its own. The model belongs to the given
// parent.
RowTableModel<TableRow>* makeTableModel(QObject* parent)
{
    return new RowTableModel<TableRow>(
        {{{"name", "Ad", 3, 0, true}, [](const TableRow& r) { return TableCell::plain(r.name); }},
         {{"district", "İlçe", 2}, [](const TableRow& r) { return TableCell::dot(r.district, AppColors::info); }},
         {{"months", "Aylar", 1, 0, false, true}, [](const TableRow&) { return TableCell::plain("12"); }}},
        parent);
}

TEST(DataTable, FilterSortPagingAndColumns)
{
    QObject owner;
    auto* model = makeTableModel(&owner);
    // The spy is attached before the rows are set, so it sees that filling the model costs exactly
    // one reset.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    model->setRows(tableRows(230));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model->totalCount(), 230);
    EXPECT_EQ(model->rowCount(), 50); // the first page
    model->setShownLimit(100);
    EXPECT_EQ(model->rowCount(), 100);

    // Counts how often the filter looks at a row. All 230 rows are seen once when it is set, and
    // the later sort must not add to that.
    int filterCalls = 0;
    model->setFilter([&filterCalls](const TableRow& r) {
        ++filterCalls;
        return r.district == "Buca";
    });
    EXPECT_EQ(model->filteredCount(), 115);
    EXPECT_EQ(model->rowCount(), 100); // the shown limit stays
    model->setSort([](const TableRow& a, const TableRow& b) { return a.id > b.id; });
    // 228 is the highest even id under 230, so the descending sort works on the filtered rows and
    // puts it first.
    EXPECT_EQ(model->row(0).id, 228);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Asansör 00228");
    EXPECT_EQ(filterCalls, 230) << "a new sort keeps the filter's outcome";
    // Rows equal under a sort keep their source order, whatever the sort before.
    model->setSort([](const TableRow& a, const TableRow& b) { return a.district < b.district; });
    // All rows left are "Buca" and so equal under this sort. Source order gives row n the id 2n: 0
    // first and 228 at row 114, although the sort before was descending. Row 114 can be read
    // although only 100 rows are shown.
    EXPECT_EQ(model->row(0).id, 0);
    EXPECT_EQ(model->row(114).id, 228);
    model->setSort([](const TableRow& a, const TableRow& b) { return a.id > b.id; });
    // A limit above the number of matches is harmless: 500 is cut to the 115 rows that passed the
    // filter, and nothing more is left to page in.
    model->setShownLimit(500);
    EXPECT_EQ(model->rowCount(), 115);
    EXPECT_FALSE(model->hasMore());

    // Columns that the map doesn't name stay visible, and columnVisibility() answers for all
    // three. The remaining columns close up, so "months" moves from position 2 to 1.
    model->setColumnVisibility({{"district", false}});
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Aylar");
    EXPECT_EQ(model->columnVisibility(), (QVariantMap{{"name", true}, {"district", false}, {"months", true}}));
    // The number column takes position 0 and pushes the others along by one: "#", "name",
    // "months", so "months" is at 2 even with "district" hidden. Numbers count from 1, hence "5"
    // in row 4.
    model->setShowRowNumbers(true);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "#");
    EXPECT_EQ(model->index(4, 0).data().toString(), "5");
    EXPECT_EQ(model->modelColumnOf("months"), 2);
}

// A plain cell too narrow for its text goes on to a second line rather than
// being cut after a few letters; a text that fits stays on one, centred.
TEST(DataTable, ALongCellTakesTwoLinesAndShowsItsWholeTextOnHover)
{
    QObject owner;
    auto* model = new RowTableModel<TableRow>(
        {{{"name", "Ad", 1}, [](const TableRow& r) { return TableCell::plain(r.name); }}}, &owner);
    model->setRows({{0, "Arıza Durumu Güncellendi ve kabin kapısı kontağı değiştirildi", ""}, {1, "Kısa", ""}});
    DataTableView view(model);
    view.resize(200, 200);
    view.show();
    // Lets the view lay out and paint before its picture is taken.
    QTest::qWait(10);
    const QImage picture = view.viewport()->grab().toImage();
    // rows of the cell holding dark pixels: the text's lines
    const auto inkRows = [&](int row) {
        // Cell positions are in viewport coordinates, which match the pixels of the grabbed
        // viewport.
        const QRect cell = view.visualRect(model->index(row, 0));
        QList<int> ink;
        // Stays two pixels away from the upper and lower edges so that lines drawn there don't
        // count as text.
        for (int y = cell.top() + 2; y < cell.bottom() - 2; ++y)
            for (int x = cell.left(); x < cell.right(); ++x)
                if (qGray(picture.pixel(x, y)) < 128) {
                    // Rows are stored relative to the cell's centre so that two different cells
                    // can be compared. One dark pixel is enough, so the scan moves on to the next
                    // pixel row.
                    ink.append(y - cell.center().y());
                    break;
                }
        return ink;
    };
    const QList<int> wrapped = inkRows(0);
    const QList<int> single = inkRows(1);
    ASSERT_FALSE(wrapped.isEmpty());
    ASSERT_FALSE(single.isEmpty());
    // The 6 pixels rule out a mere difference in letter heights: if the short text starts at -5,
    // the long one has to start at -12 or higher.
    EXPECT_LT(wrapped.first(), single.first() - 6) << "the long text starts higher: a line above the centre";
    EXPECT_GT(wrapped.last(), single.last() + 6) << "and goes on below it";
    EXPECT_EQ(model->index(0, 0).data(Qt::ToolTipRole).toString(),
              "Arıza Durumu Güncellendi ve kabin kapısı kontağı değiştirildi");
}

// What a plain cell draws: a word is never split over two lines ("Müşte" /
// "ri" in a narrow column); it is cut on one line with an ellipsis.
TEST(DataTable, ACellBreaksOnlyAtSpacesAndCutsAWordTooLongForItsLine)
{
    const QFontMetrics metrics(QApplication::font());
    // Widths are measured with the same metrics that the code under test gets, so the cases hold
    // for whatever font the machine has.
    const auto width = [&](const QString& text) { return metrics.horizontalAdvance(text); };
    const QString ellipsis(QChar(0x2026));
    struct Case {
        const char* name;
        QString text;
        int width;
        // False stands for a cell with height for one line only.
        bool twoLinesFit;
        QStringList lines;
    };
    const QString word = QStringLiteral("Müşteri");
    const QString two = QStringLiteral("Bakım Tamamlandı");
    // elidedText() returns a text unchanged if it fits, so the expected second lines hold whether
    // or not the font makes "Tamamlandı" too wide. A line may break at a space that itself lies
    // just past the width, while a first word that doesn't fit keeps the whole text on one cut
    // line.
    const QList<Case> cases = {
        {"fits", word, width(word) + 2, true, {word}},
        {"a word too wide", word, width(QStringLiteral("Müşte")), true,
         {metrics.elidedText(word, Qt::ElideRight, width(QStringLiteral("Müşte")))}},
        {"two words", two, width(QStringLiteral("Bakım Tamam")), true,
         {QStringLiteral("Bakım"), metrics.elidedText(QStringLiteral("Tamamlandı"), Qt::ElideRight, width(QStringLiteral("Bakım Tamam")))}},
        {"the space just past the line", two, width(QStringLiteral("Bakım")), true,
         {QStringLiteral("Bakım"), metrics.elidedText(QStringLiteral("Tamamlandı"), Qt::ElideRight, width(QStringLiteral("Bakım")))}},
        {"a first word too wide", QStringLiteral("Teknisyenlerimiz bina"), width(QStringLiteral("Teknisyen")), true,
         {metrics.elidedText(QStringLiteral("Teknisyenlerimiz bina"), Qt::ElideRight, width(QStringLiteral("Teknisyen")))}},
        {"no room for two lines", two, width(QStringLiteral("Bakım Tam")), false,
         {metrics.elidedText(two, Qt::ElideRight, width(QStringLiteral("Bakım Tam")))}},
    };
    for (const Case& c : cases) {
        const QStringList lines = DataTableText::lines(c.text, metrics, c.width, c.twoLinesFit);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
    // The expected values above come from elidedText() too, so this makes sure that the narrow
    // case really was cut and ends in the one-character ellipsis.
    EXPECT_TRUE(DataTableText::lines(word, metrics, width(QStringLiteral("Müşte")), true).first().endsWith(ellipsis));
}

// The theme paints header titles bold; a title too long for its column must
// end in a whole ellipsis, not be cut mid-letter by the section's edge.
TEST(DataTable, AHeaderTitleTooLongForItsColumnEndsInAWholeEllipsis)
{
    // The theme comes first because the font read below has to be the one it installs. The font
    // folder is found through an environment variable that the test run has to set.
    AppTheme::install(*qApp, QString::fromLocal8Bit(qgetenv("QORIN_SOURCE_DIR")) + "/client/assets/fonts");
    QFont painted = QApplication::font();
    painted.setPixelSize(12);
    painted.setWeight(QFont::Bold);
    const QFontMetrics metrics(painted);
    constexpr int padding = 8; // the theme's on each side
    // Builds a table whose first column has a fixed width and returns a picture of just that
    // header section, so that two titles can be compared pixel by pixel.
    const auto headerImage = [&](const QString& title, int columnWidth) {
        QObject owner;
        auto* model = new RowTableModel<TableRow>(
            {{{"kind", title, 0, columnWidth}, [](const TableRow& r) { return TableCell::plain(r.district); }},
             {{"name", "Ad", 1}, [](const TableRow& r) { return TableCell::plain(r.name); }}},
            &owner);
        model->setRows(tableRows(3));
        DataTableView view(model);
        view.resize(400, 200);
        view.show();
        QTest::qWait(10);
        QHeaderView* header = view.horizontalHeader();
        const int section = model->columnAt(0) ? 0 : 1; // after the row numbers where the table shows them
        EXPECT_EQ(header->sectionSize(section), columnWidth);
        return header->grab(QRect(header->sectionPosition(section), 0, columnWidth, header->height())).toImage();
    };
    for (const QString& title : {QStringLiteral("Varlık Tipi"), QStringLiteral("Durak Sayısı")}) {
        // The width at which the title just fits: its text plus 8 pixels on each side. With a
        // title of 70 pixels that is 86, and the widths tried are 82, 74 and 61.
        const int whole = metrics.horizontalAdvance(title) + 2 * padding;
        for (const int columnWidth : {whole - 4, whole - 12, whole - 25}) {
            const QString shown = metrics.elidedText(title, Qt::ElideRight, columnWidth - 2 * padding);
            ASSERT_NE(shown, title) << "the column must be too narrow for the title";
            // A header given the full title has to look exactly like one given the title already
            // shortened. A title cut by the section's edge would differ in its last pixels.
            EXPECT_EQ(headerImage(title, columnWidth), headerImage(shown, columnWidth))
                << qPrintable(title) << " in " << columnWidth << " px should read " << qPrintable(shown);
        }
    }
}

TEST(DataTable, ViewClicksHoverSortAndOwnScrollPaging)
{
    QObject owner;
    auto* model = makeTableModel(&owner);
    model->setRows(tableRows(300));
    DataTableView view(model);
    view.resize(900, 400);
    view.show();
    QTest::qWait(10);
    QSignalSpy rows(&view, &DataTableView::rowClicked);
    QSignalSpy cells(&view, &DataTableView::cellClicked);
    QSignalSpy sorts(&view, &DataTableView::sortRequested);
    // Row 1 rather than row 0, so that a signal that wrongly reports a default of 0 is noticed.
    const QRect first = view.visualRect(model->index(1, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_EQ(rows.count(), 1);
    // takeFirst() also empties the spy, so the next check can demand that the click on "months"
    // adds no row click.
    EXPECT_EQ(rows.takeFirst().at(0).toInt(), 1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model->index(1, 2)).center());
    EXPECT_EQ(rows.count(), 0); // the months cell is its own
    ASSERT_EQ(cells.count(), 1);
    EXPECT_EQ(cells.takeFirst().at(1).toString(), "months");
    QTest::mouseMove(view.viewport(), view.visualRect(model->index(2, 1)).center());
    EXPECT_EQ(view.hoverRow(), 2);
    // Header clicks ask for a sort only on sortable columns.
    emit view.horizontalHeader()->sectionClicked(0);
    // Emitting the header's signal stands in for a click. Section 0 is "name" and asks for a sort;
    // section 1 is "district", which isn't sortable, so the count stays at one.
    emit view.horizontalHeader()->sectionClicked(1);
    ASSERT_EQ(sorts.count(), 1);
    EXPECT_EQ(sorts.first().at(0).toString(), "name");
    // Flex widths fill the width: 3 : 2 : 1.
    const int total = view.columnWidth(0) + view.columnWidth(1) + view.columnWidth(2);
    EXPECT_EQ(total, view.viewport()->width());
    // The name column has 3 of 6 shares, so half of the width; 2 pixels are left for rounding.
    EXPECT_NEAR(view.columnWidth(0), total / 2, 2);

    EXPECT_EQ(model->rowCount(), 50);
    // Reaching the foot loads more, but not everything at once: the count has to lie between 50
    // and 300 before the wheel brings in the rest.
    test::dragToFoot(view.verticalScrollBar());
    EXPECT_GT(model->rowCount(), 50) << "pages more at the end of its own scroll";
    EXPECT_LT(model->rowCount(), 300);
    test::wheelDown(&view);
    EXPECT_EQ(model->rowCount(), 300) << "and so on to the last row";
}

TEST(DataTable, GrowsInsideAPageScroll)
{
    QScrollArea page;
    page.resize(900, 600);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel("Filtreler"));
    auto* model = makeTableModel(content);
    model->setRows(tableRows(120));
    auto* view = new DataTableView(model, content);
    column->addWidget(view);
    page.setWidget(content);
    page.setWidgetResizable(true);
    // With a scroll host the table grows to its full height and the outer page does the scrolling,
    // so paging has to follow the page's scroll bar and not the table's.
    view->setScrollHost(&page);
    page.show();
    QTest::qWait(10);
    EXPECT_EQ(view->height(), DataTableView::headerHeight + 50 * DataTableView::rowHeight);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0); // no scroll of its own
    test::dragToFoot(page.verticalScrollBar());
    EXPECT_EQ(model->rowCount(), 100) << "the page scrolls far enough for one page more";
    // the wheel over the table's rows turns the page
    test::wheelDown(&page);
    // The third page is a short one: 120 rows are 50, 50 and the last 20.
    EXPECT_EQ(model->rowCount(), 120);
}

TEST(DataTable, ColumnChooserAppliesAsItToggles)
{
    QObject owner;
    auto* model = makeTableModel(&owner);
    // The callback runs on each toggle, with no confirming step, so the model follows while the
    // dialog is still open: 3 columns, then 2, then 3 again.
    ColumnChooserDialog dialog("Sütunlar", model->allColumns(), model->columnVisibility(),
                               [&](const QVariantMap& visibility) { model->setColumnVisibility(visibility); });
    dialog.toggle("district");
    EXPECT_EQ(model->columnCount(), 2);
    dialog.toggle("district");
    EXPECT_EQ(model->columnCount(), 3);
}

} // namespace

