#include "enums/issue_severity.h"

IssueSeverity issueSeverityFromString(const QString& text)
{
    return enumFromWire<IssueSeverity>(text).value_or(IssueSeverity::MEDIUM);
}

QString displayName(IssueSeverity severity)
{
    switch (severity) {
    case IssueSeverity::LOW:
        return QStringLiteral("Düşük");
    case IssueSeverity::MEDIUM:
        return QStringLiteral("Orta");
    case IssueSeverity::HIGH:
        return QStringLiteral("Yüksek");
    case IssueSeverity::CRITICAL:
        return QStringLiteral("Kritik");
    }
    return {};
}
