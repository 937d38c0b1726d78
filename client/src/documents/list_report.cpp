/*
 * Builds the title and closing lines of a list report purely from its arguments; the caller passes
 * in the time, so equal input gives equal text.
 */
#include "documents/list_report.h"

QString listReportTitle(const QString& name, const QString& info)
{
    return info.isEmpty() ? name : name + QStringLiteral(" (") + info + QStringLiteral(")");
}

QStringList listReportLines(const QString& total, const QString& info, const QDateTime& now)
{
    QStringList lines{total, QStringLiteral("Rapor Tarihi: ") + now.toString(QStringLiteral("dd.MM.yyyy HH:mm"))};
    if (!info.isEmpty())
        lines.append(QStringLiteral("Filtreler: ") + info);
    return lines;
}
