#pragma once

#include "services/core/backend_client.h"

#include <chrono>

namespace test {

// A shorter wait for a request that moves nothing, for this scope, so a test
// of a hanging answer does not wait out the program's 30 s.
class ShortTransferTimeout {
public:
    explicit ShortTransferTimeout(std::chrono::milliseconds timeout) : m_before(BackendClient::transferTimeout())
    {
        BackendClient::setTransferTimeout(timeout);
    }
    ~ShortTransferTimeout() { BackendClient::setTransferTimeout(m_before); }
    ShortTransferTimeout(const ShortTransferTimeout&) = delete;
    ShortTransferTimeout& operator=(const ShortTransferTimeout&) = delete;

private:
    std::chrono::milliseconds m_before;
};

} // namespace test
