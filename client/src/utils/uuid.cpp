#include "utils/uuid.h"

#include <QUuid>

namespace Uuid {

QString v4()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<QString> standardForm(const QString& text)
{
    const QUuid id = QUuid::fromString(text.trimmed());
    if (id.isNull()) {
        // fromString gives the null UUID for garbage; the all-zero text itself is a UUID
        static const QString zero = QUuid().toString(QUuid::WithoutBraces);
        const QString bare = text.trimmed().remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        if (bare.compare(zero, Qt::CaseInsensitive) == 0)
            return zero;
        return std::nullopt;
    }
    return id.toString(QUuid::WithoutBraces);
}

} // namespace Uuid
