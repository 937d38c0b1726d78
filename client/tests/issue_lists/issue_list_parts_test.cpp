// The parts the issue list screens share, on a small host of their own: the
// views they declare with their saves and column restore, the desktop page
// each list's order picks, the small screen's tools and page, the date-range
// dialog's looks and the error page's.
#include "components/app_dialog.h"
#include "components/list_presenter.h"
#include "components/list_screen.h"
#include "screens/issues/issue_list_views.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace IssueViews;

namespace {

// A widget that is itself the IssueListParts under test, so the parts' state lives and dies with
// the host. The two counters record what the callbacks handed to the parts did, and the
// using-declarations at the end make the inherited members callable from the tests.
struct PartsHost : QWidget, IssueListParts {
    int filtersOpened = 0;
    int datesCleared = 0;

    // The list and the model with its columns exist before declareViews runs, and the presenter
    // comes last because it takes both. Two columns, building and issue, are enough to tell a
    // column that a saved map names from one it does not.
    PartsHost(bool desktop, bool saves, ColumnRestore restore)
    {
        ListScreenView::Options o;
        o.desktop = desktop;
        o.searchDebounce = std::chrono::milliseconds(0);
        o.title = QStringLiteral("Arızalar");
        m_list = new ListScreenView(std::move(o));
        m_model = new ListModel<Issue>({.pageSize = 50}, this);
        m_model->setColumns({{.table = {"building", "Bina", 2}, .cell = [](const Issue& i) { return TableCell::plain(i.buildingName); }},
                             {.table = {"issue", "Arıza", 2}, .cell = [](const Issue& i) { return TableCell::plain(i.title); }}});
        declareViews(saves, restore);
        // An issue without an id is presented under an empty string, so rows meant to be told
        // apart need ids of their own.
        m_views = new ListPresenter<Issue>(m_model, m_list,
                                           {.id = [](const Issue& i) { return i.id.value_or(QString()); },
                                            .tableName = "partsTable",
                                            .gridName = "partsGrid",
                                            .groupedName = "partsGroups",
                                            .mobileName = "partsCards"},
                                           this);
    }
    ListModel<Issue>* model() const { return m_model; }
    QStackedLayout* stack() const { return m_bodyStack; }
    // The error page's label, as a screen keeps it.
    QLabel*& errorTextSlot() { return m_errorText; }
    using IssueListParts::DesktopPages;
    using IssueListParts::addMobileTools;
    using IssueListParts::buildDesktopBody;
    using IssueListParts::buildMobileBody;
    using IssueListParts::showDesktopBody;
    using IssueListParts::showMobileBody;
};

// Returns the first button whose text matches exactly, or nullptr. The tests use the null result
// to show that a look leaves a button out, so a caller that needs the button has to check before
// clicking.
QPushButton* buttonNamed(QWidget* in, const QString& text)
{
    for (QPushButton* b : in->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST(IssueListParts, TheDeclaredViewsSaveAtOnceOnlyWhenAskedAndRestoreColumnsByTheirPolicy)
{
    // The lambdas capture nothing, which lets them convert to plain function pointers; a change
    // that needs outside state would not fit here.
    struct Change {
        const char* what;
        void (*apply)(PartsHost&);
    };
    const Change changes[] = {
        {"view mode", [](PartsHost& h) { h.setListView(false); }},
        {"grouping", [](PartsHost& h) { h.toggleGroupByBuilding(); }},
        {"columns", [](PartsHost& h) { h.setColumnVisible("issue", false); }},
    };
    for (const bool saves : {false, true}) {
        for (const Change& c : changes) {
            // A fresh host for each of the six pairs keeps a save asked for by one change from
            // being counted for the next.
            PartsHost host(true, saves, ColumnRestore::mergeKnown);
            // The spy is attached after construction, so requests made while the views are being
            // declared do not count.
            QSignalSpy asked(host.model(), &ListModelCore::saveRequested);
            c.apply(host);
            // Only whether a save was asked for matters, not how often: one change may ask several
            // times and still pass.
            EXPECT_EQ(asked.count() > 0, saves) << c.what << (saves ? " with saves" : " without saves");
        }
    }

    // A saved map with a column the screen does not have.
    const QVariantMap saved{{"columnVisibility", QVariantMap{{"building", false}, {"foreign", false}}}};
    struct Restore {
        ColumnRestore policy;
        QVariantMap visibility;
    };
    // The same saved map gives two results. mergeKnown takes building=false and drops foreign,
    // while replaceAndShowMissing keeps both saved entries and adds issue=true for the column the
    // map lacks.
    const Restore restores[] = {
        {ColumnRestore::mergeKnown, {{"building", false}}},
        {ColumnRestore::replaceAndShowMissing, {{"building", false}, {"foreign", false}, {"issue", true}}},
    };
    for (const Restore& r : restores) {
        PartsHost host(true, false, r.policy);
        ASSERT_TRUE(host.model()->restore(saved));
        // This is a copy, so taking an entry out below changes the comparison and not the host.
        QVariantMap shown = host.columnVisibility();
        // mergeKnown leaves a column the map does not name as it was.
        shown.remove(r.policy == ColumnRestore::mergeKnown ? "issue" : "");
        EXPECT_EQ(shown, r.visibility) << int(r.policy);
    }

    PartsHost host(true, false, ColumnRestore::mergeKnown);
    host.toggleGroupByBuilding();
    // This host was built without saves, yet save() still returns the full state: the flag decides
    // whether a change asks for a save, not what a save holds.
    const QVariantMap state = host.model()->save();
    for (const char* key : {"isListView", "groupByBuilding", "columnVisibility", "displayedIssueCount", "scrollOffset"})
        EXPECT_TRUE(state.contains(key)) << key;
    // One toggle turns grouping on, so this also pins that a new host starts ungrouped.
    EXPECT_TRUE(host.groupByBuilding());
}

TEST(IssueListParts, TheSmallScreensPageAndToolsFollowTheirParameters)
{
    struct Case {
        bool errorFirst;
        int maxWidth;
        bool chip;
    };
    // The cases vary the page order, the width limit and the chip, where a maxWidth of 0 stands
    // for no limit.
    for (const Case c : {Case{true, 0, true}, Case{false, 0, true}, Case{true, 1200, true}, Case{false, 0, false}}) {
        SCOPED_TRACE(QString("errorFirst %1, maxWidth %2, chip %3").arg(c.errorFirst).arg(c.maxWidth).arg(c.chip).toStdString());
        PartsHost host(false, false, ColumnRestore::mergeKnown);
        // An empty std::function as the last argument means no date chip is built; a callable,
        // even one that does nothing, would ask for one.
        host.addMobileTools(&host, [] { return 2; }, [&host] { ++host.filtersOpened; },
                            c.chip ? std::function<void()>([&host] { ++host.datesCleared; }) : std::function<void()>());
        // The page writes its label into the slot passed by reference, which is the host's own
        // m_errorText. That is why errorText() is read only after this call.
        QWidget* error =
            issueErrorPage({.textName = "partsErrorText", .retryName = "partsRetry"}, host.errorTextSlot(), &host, [] {});
        QLabel* text = host.errorText();
        auto* appBar = new QWidget;
        host.buildMobileBody(&host, appBar, error, c.errorFirst, c.maxWidth);
        host.resize(420, 800);
        host.show();

        EXPECT_EQ(host.stack()->indexOf(error), c.errorFirst ? 0 : 1);
        EXPECT_EQ(host.stack()->indexOf(host.listView()), c.errorFirst ? 1 : 0);
        QWidget* stackHost = host.stack()->parentWidget();
        // QWIDGETSIZE_MAX is Qt's default maximum, so the unlimited case shows that no limit was
        // set on the stack's parent. With 1200 the limit sits on that parent, not on the host.
        EXPECT_EQ(stackHost->maximumWidth(), c.maxWidth > 0 ? c.maxWidth : QWIDGETSIZE_MAX);
        EXPECT_TRUE(host.isAncestorOf(appBar));

        // The tools lie in the list's header, under the error page when it comes first.
        auto* filterButton = host.findChild<QToolButton*>("filterButton");
        ASSERT_TRUE(filterButton);
        filterButton->click();
        EXPECT_EQ(host.filtersOpened, 1);
        auto* viewButton = host.findChild<QToolButton*>("viewMode");
        ASSERT_TRUE(viewButton);
        viewButton->click();
        // One click leaves list view, so the host must have started in it.
        EXPECT_FALSE(host.isListView()) << "the view switch sets the model's mode";

        auto* dateChip = host.findChild<QFrame*>("dateChip");
        auto* dateChipText = host.findChild<QLabel*>("dateChipText");
        EXPECT_EQ(dateChip != nullptr, c.chip);
        EXPECT_EQ(dateChipText != nullptr, c.chip);
        // The rest of the case reads the chip and its text, which are null here.
        if (!c.chip)
            continue;
        auto* close = dateChip->findChild<QToolButton*>("dateChipClose");
        ASSERT_TRUE(close);
        close->click();
        EXPECT_EQ(host.datesCleared, 1);

        // The error page while there is an error, with its text; else the list.
        host.model()->setError(QStringLiteral("bağlantı yok"));
        // The error is set on the model first, because this call picks the page and the label is
        // expected to hold the model's error with its prefix.
        host.showMobileBody(true, "01.02.2026 - Bitiş");
        EXPECT_EQ(host.shownBody(), error);
        EXPECT_EQ(text->text(), "Hata: bağlantı yok");
        // isHidden() looks at the chip's own flag. isVisible() would be false here whatever the
        // chip's state, since the list holding it is not the page on show.
        EXPECT_FALSE(dateChip->isHidden()) << "the chip lies in the list, under the error page";
        EXPECT_EQ(dateChipText->text(), "01.02.2026 - Bitiş");
        host.model()->setError(std::nullopt);
        host.showMobileBody(false, "Başlangıç - Bitiş");
        EXPECT_EQ(host.shownBody(), host.listView());
        EXPECT_TRUE(dateChip->isHidden());
    }
}

TEST(IssueListParts, TheDateRangeDialogAndTheErrorPageReadAsTheirLooksSay)
{
    struct DateCase {
        IssueDateRangeLook look;
        const char* title;
    };
    const DateCase dateCases[] = {
        {{}, "Tarih Aralığı Seçin"},
        {{.title = "Tarih Aralığı", .clearable = false, .spaced = false}, "Tarih Aralığı"},
    };
    for (const DateCase& c : dateCases) {
        SCOPED_TRACE(c.title);
        QWidget parent;
        std::optional<WorkingDates> applied;
        const QDateTime start = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
        // Only the start date is given, so the dialog opens with one chosen date and an open end.
        AppDialog* dialog = openIssueDateRangeDialog(&parent, {start, std::nullopt},
                                                     [&applied](const WorkingDates& d) { applied = d; }, c.look);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->findChildren<QLabel*>().end() !=
                    std::find_if(dialog->findChildren<QLabel*>().begin(), dialog->findChildren<QLabel*>().end(),
                                 [&c](QLabel* l) { return l->text() == c.title; }));
        auto* startRow = dialog->findChild<QPushButton*>("startDateRow");
        ASSERT_TRUE(startRow);
        auto* column = qobject_cast<QVBoxLayout*>(startRow->parentWidget()->layout());
        ASSERT_TRUE(column);
        if (c.look.spaced) {
            EXPECT_EQ(column->spacing(), 10);
        }
        QPushButton* clear = buttonNamed(dialog, "Temizle");
        // Whether the button exists follows the look; whether it is shown follows the dates, as
        // the click below proves by hiding it.
        EXPECT_EQ(clear != nullptr, c.look.clearable);
        if (clear) {
            EXPECT_FALSE(clear->isHidden()) << "a date is chosen";
            clear->click();
            EXPECT_TRUE(clear->isHidden());
        }
        QPushButton* apply = buttonNamed(dialog, "Uygula");
        ASSERT_TRUE(apply);
        apply->click();
        // The callback fills this only on apply, so the check has to come before the optional is
        // read.
        ASSERT_TRUE(applied);
        // With a clearable look the start was cleared above, so nullopt is applied. The other look
        // has no such button and hands back 1 February 2026 unchanged.
        EXPECT_EQ(applied->first, c.look.clearable ? std::nullopt : std::optional<QDateTime>(start));
        EXPECT_FALSE(applied->second);
    }

    struct ErrorCase {
        IssueErrorPage errorLook;
        bool filled;
        bool icon;
    };
    const ErrorCase errorCases[] = {
        {{.name = "onePage", .iconColor = Qt::red, .textName = "oneText", .retryName = "oneRetry"}, true, false},
        {{.iconColor = Qt::red, .iconSize = 56, .largeText = false, .textName = "twoText", .retryName = "twoRetry",
          .retryIcon = true, .retryFilled = false},
         false, true},
    };
    for (const ErrorCase& c : errorCases) {
        SCOPED_TRACE(c.errorLook.textName.toStdString());
        QWidget owner;
        QLabel* text = nullptr;
        int retried = 0;
        // The test owns the page. It is declared after the owner, the label pointer and the
        // counter, so it is destroyed before them and its retry callback never outlives what it
        // captures.
        std::unique_ptr<QWidget> page(issueErrorPage(c.errorLook, text, &owner, [&retried] { ++retried; }));
        EXPECT_EQ(page->objectName(), c.errorLook.name);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->objectName(), c.errorLook.textName);
        EXPECT_TRUE(page->isAncestorOf(text));
        auto* retry = page->findChild<QPushButton*>(c.errorLook.retryName);
        ASSERT_TRUE(retry);
        EXPECT_EQ(retry->text(), "Yeniden Dene");
        // A property that was never set reads as false, so a plain button needs no explicit value.
        EXPECT_EQ(retry->property("filled").toBool(), c.filled);
        EXPECT_EQ(!retry->icon().isNull(), c.icon);
        // The page's icon has no name to search by, so it is found as the label that is not the
        // error text.
        QLabel* icon = nullptr;
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l != text)
                icon = l;
        ASSERT_TRUE(icon);
        // The size is compared in device-independent pixels, so the check also holds on a screen
        // with a scale factor above 1.
        EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(c.errorLook.iconSize, c.errorLook.iconSize));
        retry->click();
        EXPECT_EQ(retried, 1);
    }
    // The text's two sizes: bodyLarge and bodyMedium.
    QWidget owner;
    for (const auto& [largeText, pixels] : {std::pair{true, 16}, std::pair{false, 14}}) {
        QLabel* text = nullptr;
        std::unique_ptr<QWidget> page(issueErrorPage({.largeText = largeText}, text, &owner, [] {}));
        EXPECT_EQ(text->font().pixelSize(), pixels) << largeText;
    }
}

TEST(IssueListParts, TheDesktopShowsThePageItsListsOrderPicks)
{
    using Pages = PartsHost::DesktopPages;
    // Three orders are compared: loading before the error, the error before loading, and the error
    // first with loading shown only while there are no rows.
    const Pages loadingFirst{.errorPrefix = "Hata: "};
    const Pages errorFirst{.errorFirst = true};
    const Pages keepsItsRows{.errorFirst = true, .loadingOnlyWhenEmpty = true};
    // The values index the array of views at the end of the test, so the two must stay in the same
    // order.
    enum Page { loadingPage, errorPage, listPage };
    struct Case {
        const char* what;
        Pages pages;
        bool loading;
        bool rows;
        bool error;
        Page shown;
        const char* text;
    };
    // The text is what the error label must hold afterwards. In the first case an error is set but
    // loading wins, and the label stays empty: it is filled only when the error page is shown.
    const Case cases[] = {
        {"loading outranks the error", loadingFirst, true, false, true, loadingPage, ""},
        {"the error after the load", loadingFirst, false, false, true, errorPage, "Hata: zaman aşımı"},
        {"the loaded list", loadingFirst, false, true, false, listPage, ""},
        {"the error outranks loading", errorFirst, true, false, true, errorPage, "zaman aşımı"},
        {"loading without an error", errorFirst, true, true, false, loadingPage, ""},
        {"rows stay shown while they load", keepsItsRows, true, true, false, listPage, ""},
        {"no rows: the loading page", keepsItsRows, true, false, false, loadingPage, ""},
        {"an error over the rows", keepsItsRows, true, true, true, errorPage, "zaman aşımı"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartsHost host(true, false, ColumnRestore::mergeKnown);
        host.buildDesktopBody(
            &host, [&host] { return issueErrorPage({.textName = "partsErrorText"}, host.errorTextSlot(), &host, [] {}); },
            [] {});
        if (c.rows) {
            Issue issue;
            issue.id = "1";
            issue.title = "Kapı";
            host.model()->setRows({issue});
        }
        // Rows, loading and error are all in the model before showDesktopBody runs, since the call
        // gets only the order and takes the state from there.
        host.model()->setLoading(c.loading);
        host.model()->setError(c.error ? std::optional<QString>("zaman aşımı") : std::nullopt);
        host.showDesktopBody(c.pages);
        QWidget* const pages[] = {host.loadingView(), host.errorView(), host.listView()};
        EXPECT_EQ(host.shownBody(), pages[c.shown]);
        EXPECT_EQ(host.errorText()->text(), c.text);
    }
}
