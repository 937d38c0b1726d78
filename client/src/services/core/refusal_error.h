#pragma once

#include "utils/app_exception.h"

// An answer of the backend that says no: its message is the backend's own
// words, which reach the user as they stand (facades pass it on instead of
// their general sentence). Never a reason to fall back or to queue.
class RefusalError : public MessageError {
public:
    using MessageError::MessageError;
};
