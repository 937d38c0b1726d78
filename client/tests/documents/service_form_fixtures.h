#pragma once

#include "models/checklist_item.h"

// A checklist item with its three answers (and a description when given).
inline ChecklistItem checklistItem(const QString& title, bool suitable, bool unsuitable, bool solved,
                                   const QString& description = {})
{
    ChecklistItem i;
    i.title = title;
    i.isSuitable = suitable;
    i.isUnsuitable = unsuitable;
    i.isSolved = solved;
    if (!description.isEmpty())
        i.description = description;
    return i;
}
