#pragma once

#include "utils/clock.h"

#include <QCoroTask>
#include <QString>

// New elevator identifiers and customer codes from the backend, with a local
// fallback when the backend cannot answer. Uses the shared backend client.
class IdGenerator {
public:
    // The procedure generate_elevator_id; else "E-" and the current time in
    // milliseconds modulo 10^9, nine digits.
    static QCoro::Task<QString> generateElevatorId();
    // customer-operations "generateCustomerCode"; else "CUST" and a process-wide
    // counter (at least three digits).
    static QCoro::Task<QString> generateCustomerCodeAsync();

    // Tests: the clock of the fallback identifier and the counter's value.
    static void setClock(ClockFn clock);
    static void setLocalCustomerCodeCounter(int value);
};
