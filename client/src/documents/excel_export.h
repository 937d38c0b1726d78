#pragma once

#include "documents/document_assets.h"
#include "documents/export_outcome.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The Excel list of the list screens: one sheet "Sheet1", the headers bold
// and centred in row 1, every cell a centred text, header columns 15 wide.
class ExcelExport {
public:
    using Rows = QList<QStringList>; // a null text is no value (an empty cell)

    // Into the dated export folder, without a dialog.
    static QCoro::Task<ExportOutcome> exportList(Rows rows, QString fileName, QStringList headers,
                                                 ExportEnvironment env = {});
    // Through the save dialog "Excel dosyasını kaydet"; cancelling writes nothing.
    static QCoro::Task<ExportOutcome> exportWithFilePicker(Rows rows, QString fileName, QStringList headers,
                                                           ExportEnvironment env = {});
    // Writes the bytes into the dated export folder; returns the path.
    static QString downloadExcelFile(const QByteArray& bytes, const QString& fileName, const ExportEnvironment& env);

    // The workbook as .xlsx bytes; throws when it cannot be encoded.
    static QByteArray buildListWorkbook(const Rows& rows, const QStringList& headers);

    // The text a cell gets: no value -> ""; "?" + digits/dots/commas -> the
    // lira sign for the "?"; "garantisi bitmi?" -> "garantisi bitmiş"; else
    // "Asans?r" -> "Asansör"; only the first rule that applies.
    static QString normalizeTextForExcel(const QVariant& value);
    static QString normalizeTextForExcel(const QString& value);
};
