#include "e2e/e2e_steps.h"

#include "services/import/xlsx_sheet_reader.h"

#include <QFileInfo>
#include <QPdfDocument>
#include <QRegularExpression>

namespace {

using namespace e2e;

QString pdfText(const QString& path)
{
    QPdfDocument pdf;
    if (pdf.load(path) != QPdfDocument::Error::None)
        return {};
    QString text;
    for (int page = 0; page < pdf.pageCount(); ++page)
        text += pdf.getAllText(page).text() + QLatin1Char('\n');
    return text;
}

// Presses an export button of the list and saves through the file dialog;
// the snack bar's text, or what the screen showed when it did not come.
QString exportThrough(ProgramRun& run, const QString& button, const QString& path)
{
    auto pressed = run.waitForWidget([&](const Shown& w) { return w.text.trimmed() == button && w.enabled; });
    if (!pressed)
        return QStringLiteral("no button: ") + run.screen().texts();
    run.click(*pressed);
    if (!chooseFile(run, path))
        return QStringLiteral("no file dialog: ") + run.screen().texts();
    auto saved = run.waitForWidget([&](const Shown& w) { return w.text.startsWith(button + QStringLiteral(" başarıyla kaydedildi")); });
    return saved ? saved->text : QStringLiteral("no saved message: ") + run.screen().texts();
}

// A manager exports the elevator list as PDF and as Excel from the desktop
// list: both files land where he chose, and they hold the same elevators.
TEST(ManagerExports, TheElevatorListAsPdfAndExcel)
{
    E2eWorld world;
    auto run = world.start(QStringLiteral("manager_exports"), {QStringLiteral("-geometry"), QStringLiteral("1600x1000+0+0")});
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, world.account(QStringLiteral("manager"))));
    auto sidebar = run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("desktopSidebar"); });
    ASSERT_TRUE(sidebar) << run->screen().texts().toStdString();
    auto entry = run->reveal(*sidebar, [](const Shown& w) {
        return w.cls == QLatin1String("ClickableFrame") && w.name == QStringLiteral("Asansörler");
    });
    ASSERT_TRUE(entry) << run->screen().texts().toStdString();
    run->click(*entry);
    run->settle();
    run->shot(QStringLiteral("elevator_list"));

    const QString pdfPath = world.folder.path() + QStringLiteral("/asansorler.pdf");
    const QString pdfSaved = exportThrough(*run, QStringLiteral("PDF"), pdfPath);
    run->shot(QStringLiteral("pdf_saved"));
    EXPECT_TRUE(pdfSaved.endsWith(pdfPath)) << pdfSaved.toStdString();
    const QString text = pdfText(pdfPath);
    ASSERT_TRUE(text.contains(QStringLiteral("Asansörler Listesi"))) << text.left(400).toStdString();
    const QRegularExpressionMatch total = QRegularExpression(QStringLiteral("Toplam Asansör Sayısı: (\\d+)")).match(text);
    ASSERT_TRUE(total.hasMatch()) << text.left(400).toStdString();
    const int elevators = total.captured(1).toInt();
    EXPECT_GE(elevators, 1);

    // the snack bar of the first export must not cover the second button
    run->waitFor([](const Screen& s) { return !s.find([](const Shown& w) { return w.text.contains(QStringLiteral("başarıyla kaydedildi")); }); });
    const QString excelPath = world.folder.path() + QStringLiteral("/asansorler.xlsx");
    const QString excelSaved = exportThrough(*run, QStringLiteral("Excel"), excelPath);
    EXPECT_TRUE(excelSaved.endsWith(excelPath)) << excelSaved.toStdString();
    ASSERT_TRUE(QFileInfo::exists(excelPath));
    const XlsxSheetReader::Sheet sheet = XlsxSheetReader::readFirstSheet(excelPath);
    // a header row, then one row per elevator, the same ones the PDF lists
    ASSERT_EQ(sheet.rows.size(), elevators + 1);
    int inPdf = 0;
    for (qsizetype row = 1; row < sheet.rows.size(); ++row)
        inPdf += text.contains(sheet.rows[row].value(0).toString()) ? 1 : 0;
    EXPECT_EQ(inPdf, elevators) << "first column: " << sheet.rows.value(1).value(0).toString().toStdString();
}

} // namespace
