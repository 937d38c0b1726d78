#pragma once

#include "utils/clock.h"

#include <QCoroTask>
#include <QString>

class EdgeFunctionService;

// New elevator identifiers and customer codes from the backend. Elevator
// identifiers use the shared backend client.
class IdGenerator {
public:
    // The procedure generate_elevator_id; else "E-" and the current time in
    // milliseconds modulo 10^9, nine digits.
    static QCoro::Task<QString> generateElevatorId();
    // "CUST" and at least three digits, counted on the server: customer-operations
    // "generateCustomerCode", or the procedure generate_customer_code when the
    // function gave no answer. A refusal, or no answer from either, throws:
    // a code counted here could be another device's too.
    static QCoro::Task<QString> generateCustomerCodeAsync(EdgeFunctionService& functions);

    // Tests: the clock of the fallback identifier.
    static void setClock(ClockFn clock);
};
