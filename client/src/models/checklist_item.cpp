/*
 * Reads checklist lines whose keys may be in snake_case or camelCase and writes them back in
 * snake_case only. The two helpers choose the key and then read it as an optional, so a flag that
 * was never set stays distinct from false. For example, {"title": "Door", "isSolved": true} is
 * written with is_solved true and the other flags null.
 */
#include "models/checklist_item.h"

#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

namespace {

std::optional<bool> checklistFlag(const QJsonObject& map, const char* snake, const char* camel)
{
    return Json::optionalFlag(map, JsonRead::firstKey(map, {snake, camel}));
}

std::optional<QString> checklistText(const QJsonObject& map, const char* snake, const char* camel)
{
    return Json::optionalText(map, JsonRead::firstKey(map, {snake, camel}));
}

} // namespace

ChecklistItem ChecklistItem::fromJson(const QJsonObject& map)
{
    const auto title = Json::optionalText(map, "title");
    // The title is checked before the other fields are read. It is not trimmed, so a title of
    // blanks passes. The map goes into the error message only through Json::redactedText().
    if (!title || title->isEmpty())
        throw Json::JsonFormatError(
            QStringLiteral("ChecklistItem.fromJson: title field is required but was null or empty. JSON: ") +
            Json::redactedText(map));
    ChecklistItem item;
    item.title = *title;
    item.description = Json::optionalText(map, "description");
    item.isSuitable = checklistFlag(map, "is_suitable", "isSuitable");
    item.isUnsuitable = checklistFlag(map, "is_unsuitable", "isUnsuitable");
    item.isNotApplicable = checklistFlag(map, "is_not_applicable", "isNotApplicable");
    item.isSolved = checklistFlag(map, "is_solved", "isSolved");
    item.solutionNotes = checklistText(map, "solution_notes", "solutionNotes");
    item.isPersistentIssue = checklistFlag(map, "is_persistent_issue", "isPersistentIssue");
    item.persistentIssueSource = checklistText(map, "persistent_issue_source", "persistentIssueSource");
    item.issueHandlingOption = checklistText(map, "issue_handling_option", "issueHandlingOption");
    return item;
}

QJsonObject ChecklistItem::toJson() const
{
    return QJsonObject{
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), Json::orNull(description)},
        {QStringLiteral("is_suitable"), Json::orNull(isSuitable)},
        {QStringLiteral("is_unsuitable"), Json::orNull(isUnsuitable)},
        {QStringLiteral("is_not_applicable"), Json::orNull(isNotApplicable)},
        {QStringLiteral("is_solved"), Json::orNull(isSolved)},
        {QStringLiteral("solution_notes"), Json::orNull(solutionNotes)},
        {QStringLiteral("is_persistent_issue"), Json::orNull(isPersistentIssue)},
        {QStringLiteral("persistent_issue_source"), Json::orNull(persistentIssueSource)},
        {QStringLiteral("issue_handling_option"), Json::orNull(issueHandlingOption)},
    };
}

// A none in changes means "keep", so a field can be replaced here but not set back to none.
ChecklistItem ChecklistItem::copyWith(const Changes& changes) const
{
    ChecklistItem item = *this;
    // Tests whether a value was given, not whether it is true: a given false does overwrite an
    // earlier true.
    if (changes.isSolved)
        item.isSolved = changes.isSolved;
    if (changes.issueHandlingOption)
        item.issueHandlingOption = changes.issueHandlingOption;
    return item;
}
