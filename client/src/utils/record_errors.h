#pragma once

#include "utils/app_exception.h"

// A row value of the wrong kind (a number where a text belongs, say).
class TypeError : public AppException {
public:
    using AppException::AppException;
    QString toString() const override;
};

// A text that does not have the required form (a date that is no ISO-8601
// date, a missing required title, a scanned payload that does not parse).
class FormatError : public AppException {
public:
    using AppException::AppException;
    QString toString() const override;
};
