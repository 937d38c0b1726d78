#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One line of a maintenance or issue checklist. A flag that is none is not set;
// a line with none of the three marks is not yet marked.
struct ChecklistItem {
    QString title;
    std::optional<QString> description;
    std::optional<bool> isSuitable;
    std::optional<bool> isUnsuitable;
    std::optional<bool> isNotApplicable;
    std::optional<bool> isSolved; // an unsuitable line fixed on the spot
    std::optional<QString> solutionNotes;
    std::optional<bool> isPersistentIssue; // carries a recurring problem of the elevator
    std::optional<QString> persistentIssueSource;
    // The completion's choice for an unsolved unsuitable line: "note_only" or "create_issue".
    std::optional<QString> issueHandlingOption;

    // snake_case keys first, camelCase second. A missing or empty title is a
    // Json::JsonFormatError; a value of the wrong kind a Json::JsonTypeError.
    static ChecklistItem fromJson(const QJsonObject& map);
    // All ten snake_case keys, nulls included.
    QJsonObject toJson() const;

    struct Changes {
        std::optional<bool> isSolved;
        std::optional<QString> issueHandlingOption;
    };
    ChecklistItem copyWith(const Changes& changes) const;
};
