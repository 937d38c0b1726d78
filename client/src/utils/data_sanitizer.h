#pragma once

#include <QString>

// Texts typed or imported before they are stored.
class DataSanitizer {
public:
    // Without NUL characters, then without white space at either end.
    static QString sanitizeString(const QString& text);
    // A new random version-4 UUID in its 36-character form.
    static QString generateUUID();
};
