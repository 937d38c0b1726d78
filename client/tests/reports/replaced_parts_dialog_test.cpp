// The replaced-parts dialog over reports made here: paging by ten issues, the
// building and elevator line, the parts in the table and the compact list,
// the empty state and the footer of the month's summary.
#include "widgets/replaced_parts_dialog.h"

#include "layouts/icon_widgets.h"
#include "support/picture_checks.h"
#include "theme/app_theme.h"
#include "ui/ui_test_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>

namespace {

// mkpath also creates missing parent directories and succeeds when the directory is already there,
// so tests can ask for a path in any order. The callers ignore the result of saving, so a picture
// that can't be written fails no test.
QString partsShotPath(const QString& name)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("QORIN_BUILD_DIR")) + "/screenshots";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// Works on the running application, so a QApplication must exist already. The fonts are read from
// the source tree, and the theme stays installed for tests that run later in the same process.
void installPartsTheme()
{
    AppTheme::install(*qApp, QString::fromLocal8Bit(qgetenv("QORIN_SOURCE_DIR")) + "/client/assets/fonts");
}

// The date lies half an hour before midnight, so converting it to a zone one hour further east
// would turn 5 October into 6 October. The total is a fixed 25.0 whatever the parts cost, which
// lets a test tell a stored total from one added up from the parts.
QJsonObject partsIssue(int n, QJsonArray parts, const QJsonValue& building = "Merkez", const QString& serial = "A-12")
{
    QJsonObject issue{{"issue_id", QString::number(n)},
                      {"issue_title", QStringLiteral("Arıza %1").arg(n)},
                      {"elevator_serial", serial},
                      {"resolved_date", "2025-10-05T23:30:00+03:00"},
                      {"parts", parts},
                      {"issue_total_parts_cost", 25.0}};
    // An undefined building leaves the key out altogether; a null would still be inserted, as a
    // key without a name.
    if (!building.isUndefined())
        issue.insert("building_name", building);
    return issue;
}

// Has neither "unit" nor "total", so the dialog must fill in both: the unit "adet" and 2 × 12.5 =
// 25.
QJsonArray onePart() { return {QJsonObject{{"name", "Kapı kilidi"}, {"quantity", 2}, {"unit_price", 12.5}}}; }

// Without a summary the key is missing from the data, which is not the same as a summary that
// counts no parts. Year 2025 and month 10 appear in the dialog's heading as "Ekim 2025".
TechnicianMonthlyReport partsReport(const QJsonArray& issues, const QJsonValue& summary = QJsonValue::Undefined)
{
    TechnicianMonthlyReport r;
    r.id = "r1";
    r.technicianId = "t1";
    r.technicianName = "Ahmet Yılmaz";
    r.reportYear = 2025;
    r.reportMonth = 10;
    r.reportData = {{"resolved_issues_with_parts", issues}};
    if (!summary.isUndefined())
        r.reportData.insert("monthly_parts_summary", summary);
    return r;
}

// Numbered from 1 in list order, so a title gives away an issue's position: the third page has to
// begin with "Arıza 21".
QJsonArray issuesWithParts(int count)
{
    QJsonArray issues;
    for (int i = 1; i <= count; ++i)
        issues.append(partsIssue(i, onePart()));
    return issues;
}

QStringList partsTexts(QWidget* root) { return picture::shownTexts(root); }

} // namespace

TEST(ReplacedPartsDialog, TenIssuesAPageWithArrowsOnlyWhereThereIsAPageToGo)
{
    // The counts sit on and just past the page limit. Where no bar is expected, the last-page
    // figure is not looked at, because the loop stops before paging.
    const struct {
        const char* name;
        int issues;
        bool bar;
        int pages;
        int lastPageCards;
    } cases[] = {
        {"exactly ten: one page, no bar", 10, false, 1, 10},
        {"eleven: two pages", 11, true, 2, 1},
        {"twenty-one: three pages", 21, true, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument picks the wide layout. Paging is checked through the dialog's own
        // accessors, so it need not be shown.
        ReplacedPartsDialog dialog(partsReport(issuesWithParts(c.issues)), true);
        EXPECT_EQ(dialog.totalPages(), c.pages);
        EXPECT_EQ(dialog.pagination() != nullptr, c.bar);
        EXPECT_EQ(dialog.issueCards().size(), qMin(c.issues, 10));
        // With a single page pagination() is null, so the label and arrows that belong to it are
        // left alone.
        if (!c.bar)
            continue;
        EXPECT_EQ(dialog.pageLabel()->text(), QStringLiteral("1 / %1").arg(c.pages));
        EXPECT_FALSE(dialog.previousButton()->isEnabled());
        EXPECT_TRUE(dialog.nextButton()->isEnabled());
        // One click fewer than there are pages: 21 issues make three pages, and two clicks lead to
        // the last. currentPage() counts from 0 and is then 2, while the label counts from 1 and
        // reads "3 / 3".
        for (int p = 1; p < c.pages; ++p)
            dialog.nextButton()->click();
        EXPECT_EQ(dialog.currentPage(), c.pages - 1);
        // A single arg() replaces both %1 markers, as they carry the same number.
        EXPECT_EQ(dialog.pageLabel()->text(), QStringLiteral("%1 / %1").arg(c.pages));
        EXPECT_EQ(dialog.issueCards().size(), c.lastPageCards);
        EXPECT_EQ(dialog.pageIssues().first().issueTitle, QStringLiteral("Arıza %1").arg((c.pages - 1) * 10 + 1));
        EXPECT_TRUE(dialog.previousButton()->isEnabled());
        EXPECT_FALSE(dialog.nextButton()->isEnabled());
        // Called directly because a click on the disabled arrow would do nothing, and the page
        // limit inside nextPage would go untested.
        dialog.nextPage(); // already on the last page
        EXPECT_EQ(dialog.currentPage(), c.pages - 1);
        dialog.previousButton()->click();
        EXPECT_EQ(dialog.currentPage(), c.pages - 2);
    }
}

TEST(ReplacedPartsDialog, IssuesWithoutPartsAreLeftOutAndNoneLeftShowsTheEmptyState)
{
    // The footer follows the summary's "total_parts_used" and not the list of issues: 3 shows it
    // even with an empty list, while 0 or no summary hides it.
    const struct {
        const char* name;
        QJsonObject data;
        bool footer;
    } cases[] = {
        {"no issues at all", {}, false},
        {"only issues without parts, a summary with parts", {{"resolved_issues_with_parts", QJsonArray{partsIssue(1, {})}},
                                                             {"monthly_parts_summary", QJsonObject{{"total_parts_used", 3}}}},
         true},
        {"a summary of no parts hides the footer whatever else it holds",
         {{"monthly_parts_summary", QJsonObject{{"total_parts_used", 0}, {"total_issues_with_parts", 2},
                                                {"total_parts_cost", 40}}}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TechnicianMonthlyReport report = partsReport({});
        // Replaces the data as a whole, since partsReport always puts in a list of issues and the
        // first case must not even have the key.
        report.reportData = c.data;
        ReplacedPartsDialog dialog(report, true);
        dialog.show();
        EXPECT_TRUE(dialog.allIssues().isEmpty());
        // Nothing to list means zero pages, not one empty page.
        EXPECT_EQ(dialog.totalPages(), 0);
        EXPECT_TRUE(dialog.findChild<QWidget*>("partsEmptyState"));
        const QStringList texts = partsTexts(&dialog);
        EXPECT_TRUE(texts.contains("Bu ayda parça değişimi yapılmamış"));
        EXPECT_TRUE(texts.contains("Teknisyen bu ay arıza giderirken\nparça değişimi yapmamış."));
        EXPECT_EQ(dialog.footer() != nullptr, c.footer);
    }
    // mixed: only the issue with parts is listed
    ReplacedPartsDialog mixed(partsReport({partsIssue(1, {}), partsIssue(2, onePart())}), true);
    // Stops the test here if the list is empty, as first() on the next line needs an element.
    ASSERT_EQ(mixed.allIssues().size(), 1);
    EXPECT_EQ(mixed.allIssues().first().issueTitle, "Arıza 2");
}

TEST(ReplacedPartsDialog, TheLineUnderAnIssueNamesWhatIsKnownOfBuildingAndElevator)
{
    // A building that is missing, empty or "Bilinmiyor" is left out, and so is an empty serial;
    // the dash appears only between two known names. With neither known, "Bilinmiyor" stands once
    // and not twice.
    const struct {
        std::optional<QString> building;
        QString serial;
        QString shown;
    } cases[] = {
        {"Bilinmiyor", "A-12", "A-12"}, {"", "Bilinmiyor", "Bilinmiyor"}, {"Merkez", "A-12", "Merkez - A-12"},
        {std::nullopt, "A-12", "A-12"}, {"Merkez", "", "Merkez"},         {std::nullopt, "Bilinmiyor", "Bilinmiyor"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplacedPartsDialog::formatBuildingElevatorInfo(c.building, c.serial), c.shown)
            << c.building.value_or("(none)").toStdString() << " / " << c.serial.toStdString();
    // A whole quantity still gets one decimal, which is why the tables below show "2.0" for 2.
    EXPECT_EQ(ReplacedPartsDialog::formatQuantity(2), "2.0");
    EXPECT_EQ(ReplacedPartsDialog::formatQuantity(1.5), "1.5");
}

TEST(ReplacedPartsDialog, PartsShowTheirAmountsFreePartsGreyAndTheIssueTotalAsStored)
{
    installPartsTheme();
    // Three ways to an amount: the first part has no total and is worked out as 25, the second
    // brings its own unit and total, and the third is free but still carries a total of 30.
    const QJsonArray parts{QJsonObject{{"name", "Kapı kilidi"}, {"quantity", 2}, {"unit_price", 12.5}},
                           QJsonObject{{"name", "Halat"}, {"quantity", 1.5}, {"unit", "metre"}, {"unit_price", 80},
                                       {"total", 120}},
                           QJsonObject{{"name", "Buton"}, {"quantity", 1}, {"unit_price", 30}, {"is_free", true},
                                       {"total", 30}}};
    // The cost is 25 + 120 = 145, without the free part's 30. The issue itself says 25, so the
    // footer and the issue line must each show their own stored figure.
    const QJsonObject summary{{"total_issues_with_parts", 1}, {"total_parts_used", 4}, {"free_parts_count", 1},
                              {"total_parts_cost", 145}};
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "table" : "compact list");
        QWidget window;
        window.resize(wide ? 1400 : 412, wide ? 900 : 860);
        // The window is declared before the dialog so that the dialog is destroyed first. In the
        // other order the parent would try to delete a child that lives on the stack.
        ReplacedPartsDialog dialog(partsReport({partsIssue(1, parts, "Merkez", "A-12")}, summary), wide, &window);
        dialog.show();
        uitest::settle();
        const QStringList texts = partsTexts(&dialog);
        EXPECT_TRUE(texts.contains("Ahmet Yılmaz"));
        EXPECT_TRUE(texts.contains("Ekim 2025 - Değiştirilen Parçalar"));
        EXPECT_TRUE(texts.contains("05.10.2025")) << "the date as stored, not moved to another zone";
        EXPECT_TRUE(texts.contains("₺25.00")) << "the stored issue total";
        EXPECT_TRUE(texts.contains("Toplam:"));
        for (const char* item : {"Arıza: 1", "Parça: 4", "Ücretsiz: 1", "Tutar: ₺145.00"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(item))) << item;
        // Adds the full text of the elided labels to the shown texts, so a name that is cut short
        // in a narrow cell is still found. The lambda is called on the spot, and `cellTexts` is
        // the finished list.
        const auto cellTexts = [&] {
            QStringList shown;
            for (ElidedLabel* l : dialog.findChildren<ElidedLabel*>())
                shown.append(l->text());
            return shown + texts;
        }();
        EXPECT_TRUE(cellTexts.contains("Merkez - A-12"));
        if (wide) {
            for (const char* heading : {"Parça Adı", "Adet", "Birim", "Birim Fiyat", "Toplam"})
                EXPECT_TRUE(cellTexts.contains(QString::fromUtf8(heading))) << heading;
            EXPECT_TRUE(cellTexts.contains("₺25.00")) << "quantity × unit price without a stored total";
            EXPECT_TRUE(cellTexts.contains("2.0"));
            EXPECT_TRUE(cellTexts.contains("adet"));
            EXPECT_TRUE(texts.contains("(Ücretsiz)"));
            EXPECT_TRUE(cellTexts.contains("₺30.00")) << "a free part keeps its stored total";
            dialog.grab().save(partsShotPath("replaced_parts_dialog_desktop.png"));
        } else {
            // The compact list marks a free part with its own word in capitals, and puts quantity,
            // unit and price in one line where the table has a column for each.
            EXPECT_TRUE(texts.contains("ÜCRETSİZ"));
            EXPECT_TRUE(texts.contains("2.0 adet × ₺12.50"));
            EXPECT_TRUE(texts.contains("1.5 metre × ₺80.00"));
            EXPECT_TRUE(texts.contains("₺120.00"));
            // The dialog must fit the 412 pixel wide window it is opened over.
            EXPECT_LE(dialog.width(), 412);
            dialog.grab().save(partsShotPath("replaced_parts_dialog_small.png"));
        }
    }
}
