#pragma once

#include "utils/app_exception.h"

#include <QHash>
#include <QString>

// An environment file that cannot be used: missing, unreadable or empty.
class EnvironmentFileError : public AppException {
public:
    using AppException::AppException;
};

// The program's environment file in the common dotenv form: KEY=value per
// line; blank lines and lines starting with "#" are skipped; an optional
// "export " before the key; a value in matching single or double quotes loses
// them. Other values are taken as they stand (no trimming).
class EnvironmentFile {
public:
    // Throws EnvironmentFileError when the file is missing, unreadable or
    // holds nothing but blanks.
    static QHash<QString, QString> load(const QString& path);
    static QHash<QString, QString> parse(const QString& content);
};
