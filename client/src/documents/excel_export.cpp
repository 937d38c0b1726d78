/*
 * Turns rows of text into the bytes of an .xlsx workbook and hands them to export_files, either
 * for the dated folder or for the save dialog. Both export coroutines begin with
 * buildListWorkbook, which sends headers and cells through normalizeTextForExcel and works through
 * a temporary file that is read back at the end. The builder reports trouble by throwing; the
 * coroutines catch that, log it and answer with a failed ExportOutcome. Calls share nothing but
 * constant strings.
 */
#include "documents/excel_export.h"

#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

bool isLiraAmountWithQuestionMark(const QString& text)
{
    // At least one character must follow the "?", so a lone "?" is left as it is.
    if (text.size() < 2 || text.at(0) != QLatin1Char('?'))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // isDigit() also accepts the digits of other scripts; the bound of 128 keeps only 0 to 9.
        // "?1.250,50" passes, "?12 TL" fails at the space.
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char(','))
            return false;
    }
    return true;
}

// Closes the workbook when an error leaves the function early.
struct WorkbookGuard {
    lxw_workbook* workbook;
    ~WorkbookGuard()
    {
        // Null means that no workbook was created or that the normal path has already closed it.
        // workbook_close frees the workbook, so a second close would touch freed memory.
        if (workbook)
            workbook_close(workbook);
    }
};

} // namespace

QString ExcelExport::normalizeTextForExcel(const QString& value)
{
    if (value.isNull())
        return QString(QLatin1String(""));
    // The whole text must have the form of an amount here, while the two rules below replace their
    // phrase wherever it occurs inside a longer text.
    if (isLiraAmountWithQuestionMark(value))
        return QStringLiteral("₺") + value.mid(1);
    static const QString warranty = QStringLiteral("garantisi bitmi?");
    if (value.contains(warranty)) {
        QString out = value;
        return out.replace(warranty, QStringLiteral("garantisi bitmiş"));
    }
    static const QString elevator = QStringLiteral("Asans?r");
    if (value.contains(elevator)) {
        QString out = value;
        return out.replace(elevator, QStringLiteral("Asansör"));
    }
    return value;
}

QString ExcelExport::normalizeTextForExcel(const QVariant& value)
{
    // Invalid and null variants are caught before toString(), so they take the same way out as a
    // null string.
    if (!value.isValid() || value.isNull())
        return QString(QLatin1String(""));
    return normalizeTextForExcel(value.toString());
}

QByteArray ExcelExport::buildListWorkbook(const Rows& rows, const QStringList& headers)
{
    // Declared before the guard and therefore destroyed after it: on an early exit the workbook is
    // closed while its folder still exists.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw AppException(QStringLiteral("Excel dosyası oluşturulamadı: geçici klasör yok"));
    const QByteArray path = QFile::encodeName(scratch.filePath(QStringLiteral("list.xlsx")));
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go straight to disk: big lists stay small in memory
    // Kept in a named variable because options holds only a bare pointer into it.
    const QByteArray tmp = QFile::encodeName(scratch.path());
    options.tmpdir = const_cast<char*>(tmp.constData());
    WorkbookGuard guard{workbook_new_opt(path.constData(), &options)};
    if (!guard.workbook)
        throw AppException(QStringLiteral("Excel dosyası oluşturulamadı"));
    lxw_worksheet* sheet = workbook_add_worksheet(guard.workbook, "Sheet1");
    lxw_format* headerFormat = workbook_add_format(guard.workbook);
    format_set_bold(headerFormat);
    format_set_align(headerFormat, LXW_ALIGN_CENTER);
    lxw_format* cellFormat = workbook_add_format(guard.workbook);
    format_set_align(cellFormat, LXW_ALIGN_CENTER);
    // Without headers, size() - 1 would be -1 and wrap to a huge column number in the unsigned
    // lxw_col_t.
    if (!headers.isEmpty())
        worksheet_set_column(sheet, 0, lxw_col_t(headers.size() - 1), 15, nullptr);

    for (int c = 0; c < headers.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), normalizeTextForExcel(headers.at(c)).toUtf8().constData(),
                               headerFormat);
    // Row 0 holds the headers. With constant_memory a row is flushed once a later one begins, so
    // cells must be written from top to bottom.
    lxw_row_t r = 1;
    for (const QStringList& row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            const QByteArray text = normalizeTextForExcel(row.at(c)).toUtf8();
            const lxw_error e = worksheet_write_string(sheet, r, lxw_col_t(c), text.constData(), cellFormat);
            // Library indexes start at 0 and the message counts from 1, as Excel does: r = 1, c =
            // 0 is reported as row 2, column 1.
            if (e != LXW_NO_ERROR)
                throw AppException(QStringLiteral("Excel hücresi yazılamadı (satır %1, sütun %2): %3")
                                       .arg(r + 1)
                                       .arg(c + 1)
                                       .arg(QString::fromUtf8(lxw_strerror(e))));
        }
        ++r;
    }
    const lxw_error closed = workbook_close(guard.workbook);
    // Cleared before the result is checked, since the workbook is gone even when closing failed
    // and the throw below would otherwise make the guard close it again.
    guard.workbook = nullptr;
    if (closed != LXW_NO_ERROR)
        throw AppException(QStringLiteral("Excel dosyası kaydedilemedi: ") + QString::fromUtf8(lxw_strerror(closed)));
    // The file is complete only after workbook_close, and it must be read before scratch goes out
    // of scope and removes the folder.
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Excel dosyası okunamadı: ") + file.errorString());
    return file.readAll();
}

QString ExcelExport::downloadExcelFile(const QByteArray& bytes, const QString& fileName, const ExportEnvironment& env)
{
    const QString name = export_files::sanitizeFileName(fileName);
    const QString path = export_files::datedExportFolder(env) + QLatin1Char('/') + name;
    export_files::writeFile(path, bytes);
    Logger::info(QStringLiteral("Saved Excel to: ") + path);
    return path;
}

QCoro::Task<ExportOutcome> ExcelExport::exportList(Rows rows, QString fileName, QStringList headers,
                                                   ExportEnvironment env)
{
    // Nothing is awaited here, so building and writing run in one go; a std::exception from either
    // step ends as a failed outcome instead of reaching the caller.
    try {
        const QByteArray bytes = buildListWorkbook(rows, headers);
        co_return ExportOutcome::saved(ExportOutcome::Kind::SavedToFolder,
                                       downloadExcelFile(bytes, fileName + QStringLiteral(".xlsx"), env));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Excel export failed"), e);
        co_return ExportOutcome::failure(export_files::errorMessage(e));
    }
}

QCoro::Task<ExportOutcome> ExcelExport::exportWithFilePicker(Rows rows, QString fileName, QStringList headers,
                                                             ExportEnvironment env)
{
    // Declared outside the try block because the bytes are needed after it. Building comes before
    // the dialog, so a list that cannot be encoded fails before the user is asked for a place.
    QByteArray bytes;
    try {
        bytes = buildListWorkbook(rows, headers);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Excel export failed"), e);
        co_return ExportOutcome::failure(export_files::errorMessage(e));
    }
    // named first: g++ 12 cannot keep string literals alive across a co_await
    const QString title = QStringLiteral("Excel dosyasını kaydet");
    const QString name = export_files::sanitizeFileName(fileName + QStringLiteral(".xlsx"));
    const QStringList types{QStringLiteral("xlsx")};
    const QString log = QStringLiteral("Excel saved to: ");
    co_return co_await export_files::saveThroughDialog(env, title, name, types, std::move(bytes), log);
}
