#pragma once

#include "utils/app_exception.h"

// A failure that is only its message: its text form has no "Exception: "
// prefix. The facades fail with these Turkish texts for the screens.
class MessageException : public AppException {
public:
    using AppException::AppException;
    QString toString() const override { return message(); }
};
