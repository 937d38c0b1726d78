#pragma once

// SMS leave from the backend only (its outbox); the program holds an SMS
// service for the screens that pass one on, and calls nothing on it.
class ISmsService {
public:
    virtual ~ISmsService() = default;
    // Whether messages can go out through it (the mock: no).
    virtual bool sends() const = 0;
};
