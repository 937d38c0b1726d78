/*
 * Strips NUL characters before trimming, so blanks behind an outer NUL go too; ids come from Uuid.
 */
#include "utils/data_sanitizer.h"

#include "utils/uuid.h"

QString DataSanitizer::sanitizeString(const QString& text)
{
    QString out = text;
    out.remove(QChar(0));
    return out.trimmed();
}

QString DataSanitizer::generateUUID()
{
    return Uuid::v4();
}
