#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// A list report's PDF title, "<name>" or "<name> (<filters>)", and the lines
// under its table: `total`, "Rapor Tarihi: ..." and, with filters, "Filtreler: ...".
QString listReportTitle(const QString& name, const QString& info);
QStringList listReportLines(const QString& total, const QString& info, const QDateTime& now);
