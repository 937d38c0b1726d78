#include "enums/issue_status.h"

#include "utils/logger.h"

namespace {

struct IssueStatusAlias {
    const char* text;
    IssueStatus status;
};

// Spellings found in older rows and other writers.
constexpr IssueStatusAlias issueStatusAliases[] = {
    {"faulty", IssueStatus::faulty},
    {"waitingParts", IssueStatus::inProgress},
    {"waiting_parts", IssueStatus::inProgress},
    {"pendingParts", IssueStatus::inProgress},
    {"waitingApproval", IssueStatus::faulty},
    {"waiting_approval", IssueStatus::faulty},
    {"approved", IssueStatus::inProgress},
    {"rejected", IssueStatus::faulty},
    {"inProgress", IssueStatus::inProgress},
    {"in_progress", IssueStatus::inProgress},
    {"paused", IssueStatus::paused},
    {"pendingApproval", IssueStatus::pendingApproval},
    {"PendingApproval", IssueStatus::pendingApproval},
    {"resolved", IssueStatus::resolved},
    {"reported", IssueStatus::faulty},
    {"assigned", IssueStatus::faulty},
    {"closed", IssueStatus::resolved},
};

} // namespace

IssueStatus issueStatusFromJson(const QString& text)
{
    const QString name = text == QLatin1String("PendingApproval") ? QStringLiteral("pendingApproval") : text;
    if (const auto status = enumFromName<IssueStatus>(name))
        return *status;
    for (const IssueStatusAlias& alias : issueStatusAliases)
        if (text == QLatin1String(alias.text))
            return alias.status;
    Logger::warning(QStringLiteral("Unknown IssueStatus value: \"%1\", defaulting to faulty").arg(text));
    return IssueStatus::faulty;
}

QString displayName(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty:
        return QStringLiteral("Arızalı");
    case IssueStatus::inProgress:
        return QStringLiteral("Devam Ediyor");
    case IssueStatus::paused:
        return QStringLiteral("Duraklatıldı");
    case IssueStatus::pendingApproval:
        return QStringLiteral("Çözüm Onay Bekliyor");
    case IssueStatus::resolved:
        return QStringLiteral("Çözüldü");
    }
    return {};
}

quint32 backgroundColor(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty:
        return 0xFFEF9A9A;
    case IssueStatus::inProgress:
        return 0xFF90CAF9;
    case IssueStatus::paused:
        return 0x1AFF9800; // orange at 10 % opacity
    case IssueStatus::pendingApproval:
        return 0xFFCE93D8;
    case IssueStatus::resolved:
        return 0xFFA5D6A7;
    }
    return 0;
}
