#pragma once

#include "services/interfaces/i_sms_service.h"

class ISystemConfigurationService;

// The backend's SMS gateway, reached through the edge functions.
class EdgeFunctionSmsService : public ISmsService {
public:
    explicit EdgeFunctionSmsService(ISystemConfigurationService& configuration) : m_configuration(configuration) {}
    bool sends() const override { return true; }
    ISystemConfigurationService& configuration() const { return m_configuration; }

private:
    ISystemConfigurationService& m_configuration;
};

// Stands in when the gateway cannot be made: sends nothing.
class MockSmsService : public ISmsService {
public:
    bool sends() const override { return false; }
};
