#pragma once

// A new contract as the wizard stages it (stage_new_contract), and the PDF it
// names stored in the contracts bucket by the session that stages it.
#include "access_firm.h"

#include <QUuid>

namespace access_test {

inline QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// A customer the staging makes anew.
inline QJsonObject newCustomer(const QString& phone, const QString& name = "Yeni Müşteri")
{
    const QString id = newUuid();
    return {{"id", id}, {"fullName", name}, {"email", id.left(8) + "@musteri.com"}, {"phone", phone}};
}

// An existing customer as the wizard names him.
inline QJsonObject existingCustomer(const TestUser& customer)
{
    return {{"id", customer.id}, {"fullName", customer.name}, {"email", customer.email}, {"phone", "05320000000"}};
}

inline QJsonObject stagedContract(const QString& session, const QJsonObject& customer, const QString& pdfPath)
{
    return {{"session_id", session},
            {"customer", customer},
            {"building", QJsonObject{{"id", newUuid()}, {"name", "Yeni Apt"}, {"address", "Adres"},
                                     {"province", "İZMİR"}, {"district", "Bornova"}}},
            {"elevators", QJsonArray{QJsonObject{{"id", "E-" + newUuid().left(8)}, {"serialNumber", "S-1"},
                                                 {"manufacturer", "Kone"}, {"capacityKg", 630}, {"floorsServed", 5},
                                                 {"monthlyMaintenanceFee", 1000}}}},
            {"contract", QJsonObject{{"id", newUuid()}, {"title", "Sözleşme"}, {"startDate", "2026-01-01T00:00:00"},
                                     {"endDate", "2027-01-01T00:00:00"}, {"pdfPath", pdfPath}}}};
}

// Stores a PDF under the key as the session's user; the key.
inline QString storePdf(AccessFirm& f, const Session& s, const QString& key, const QByteArray& bytes = "%PDF-1.4 sözleşme")
{
    Headers headers = f.b.headersFor(s);
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/pdf")));
    const Response r = f.b.request("POST", "/storage/v1/object/contracts/" + key, bytes, headers);
    EXPECT_EQ(r.status, 200) << bodyOf(r);
    return key;
}

} // namespace access_test
