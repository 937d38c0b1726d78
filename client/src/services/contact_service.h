#pragma once

#include "models/contact_info.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class BackendClient;
class EdgeFunctionService;

// The deployment's phone and e-mail of the default contact information.
struct ContactDefaults {
    QString phone = QStringLiteral("0850 000 00 00");
    QString email = QStringLiteral("iletisim@qorinasansor.com.tr");
};

// The firm's contact information: read from the company_contact row (the
// defaults when it cannot be read, so reading never fails), written through
// system-configuration-operations.
class ContactService {
public:
    ContactService(BackendClient& client, EdgeFunctionService& functions, ContactDefaults defaults = {});

    QCoro::Task<ContactInfo> getContactInfo();
    // The stored record itself: none when no row is stored; a failed read or
    // an unreadable row throws (the editor must not mistake it for "none").
    QCoro::Task<std::optional<ContactInfo>> readStoredContactInfo();
    QCoro::Task<void> updateContactInfo(ContactInfo info);

    ContactInfo defaultContactInfo() const;

private:
    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    ContactDefaults m_defaults;
};
