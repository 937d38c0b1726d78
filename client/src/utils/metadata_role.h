#pragma once

// The role a session's metadata names (its user or its application
// metadata: the caller says which it trusts).

#include <QJsonObject>
#include <QString>

#include <optional>

// The "role" entry's text; none where there is none. A role that is not a
// text is logged and taken as none.
std::optional<QString> metadataRole(const QJsonObject& metadata);
