#include "utils/data_sanitizer.h"

QString DataSanitizer::sanitizeString(const QString& text)
{
    QString out = text;
    out.remove(QChar(0));
    return out.trimmed();
}
