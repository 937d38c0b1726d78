/*
 * Signs a user in against the local backend and puts a storage service, a connectivity service and
 * a contract creation service on top of it, with files kept in a temporary folder. The storage and
 * the connection checks read two separate fake links, so a test can cut one and leave the other
 * up. CreationInput supplies records with fresh ids and names, which run() sends through a
 * creation service and stageData() turns into a stage request. The tests then read the outcome
 * back with SQL. The shared folders and the asset root are process-wide, so they are set with the
 * world and cleared with it.
 */
#pragma once

// The demo firm on the real local backend for the new-contract creation: a
// signed-in account, the contract storage over a fake connection source, and
// the records a finished contract form yields.
#include "home/home_world.h"

#include "documents/document_assets.h"
#include "models/building.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "platform/core/file_facilities.h"
#include "services/contracts/contract_renewal_service.h"
#include "services/contracts/contract_creation_service_v2.h"
#include "services/connectivity_service.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/storage_service.h"
#include "support/fake_connectivity.h"
#include "utils/firm_time.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QUuid>

namespace creation_test {

using namespace home_test;

// Leaving out the braces matters to callers that shorten the id: left(8) then gives eight hex
// digits, not a brace and seven.
inline QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Member order counts: folders builds its paths from dir, and the two services are declared last
// so that they are destroyed before the links and folders they were given.
struct CreationWorld : HomeWorld {
    QTemporaryDir dir;
    FixedWellKnownFolders folders{dir.path() + "/docs", dir.path() + "/tmp", dir.path() + "/dl"};
    test::FakeConnectivity storageLink;  // what the storage sees
    test::FakeConnectivity probeLink;    // what the connection checks see
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<ConnectivityService> connectivity;

    explicit CreationWorld(const QString& role = QStringLiteral("technician"))
    {
        // QTemporaryDir creates just its root, so the subfolder needs its own mkpath.
        QDir().mkpath(dir.path() + "/tmp");
        DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
        WellKnownFolders::setShared(&folders);
        StorageServiceOptions options;
        options.folders = &folders;
        options.connectivity = &storageLink;
        storage = std::make_unique<StorageService>(b.registry.get<BackendClient>(), options);
        connectivity = std::make_unique<ConnectivityService>(probeLink, QStringLiteral("localhost"));
        signIn(role);
    }
    // The destructor body runs before the members go, so the shared pointer is cleared while
    // folders still exists.
    ~CreationWorld()
    {
        WellKnownFolders::setShared(nullptr);
        DocumentAssets::setRoot({});
    }

    EdgeFunctionService& functions() { return b.registry.get<EdgeFunctionService>(); }
    // Each call builds a new service that is handed this world's members, so it must not outlive
    // the world. The 10 ms unit keeps upload retries short.
    std::unique_ptr<ContractCreationServiceV2> service()
    {
        auto s = std::make_unique<ContractCreationServiceV2>(*connectivity, functions(), *storage);
        s->setUploadRetryUnit(std::chrono::milliseconds(10));
        return s;
    }
    QJsonObject call(const QString& action, const QJsonObject& data, const QString& function = "contract-operations")
    {
        return test::waitFor(functions().callFunction(function, {{"action", action}, {"data", data}}));
    }
    // A refused draw is recorded with EXPECT, because ASSERT cannot be used in a function that
    // returns a value. The caller carries on with whatever number the reply holds, empty if there
    // is none.
    QString drawNumber()
    {
        const QJsonObject reply = call("generateDocumentNumber", {});
        EXPECT_EQ(reply.value("success"), QJsonValue(true)) << reply.value("error").toString().toStdString();
        return reply.value("documentNumber").toString();
    }
    // A PDF stored in the contracts bucket, as the upload leaves it.
    QString storedPdf()
    {
        const std::optional<ContractFileInfo> info =
            test::waitFor(storage->uploadContractFile(QByteArray("%PDF-1.4 test contract"), "Test Apt " + newId().left(8)));
        EXPECT_TRUE(info.has_value());
        return info ? info->pdfPath : QString();
    }
    // Returns the first column of the first row, so queries should select a single value.
    QString text(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return b.server.sql(sql, params).text(0, 0);
    }
    // Text that is not a number also comes out as 0.
    qint64 count(const QByteArray& sql, const backend::PgParams& params)
    {
        return text(sql, params).toLongLong();
    }
};

// What a finished form yields for a new customer with two elevators in two blocks.
struct CreationInput {
    Customer customer;
    Building building;
    QList<Elevator> elevators;
    QJsonObject contract;
    QByteArray pdf = QByteArray("%PDF-1.4 the contract");

    CreationInput()
    {
        // One tag runs through the names, the mail address and the serial numbers, which keeps
        // this input's rows apart from those of another.
        const QString tag = newId().left(8);
        customer.id = newId();
        customer.fullName = "Deniz Yıldız " + tag;
        customer.email = "deniz." + tag + "@ornek.com.tr";
        // The sum lies between 1000000 and 9999998, so it has seven digits and the phone number
        // has eleven.
        customer.phone = "0532" + QString::number(1000000 + (qHash(tag) % 8999999)).left(7);
        customer.identityNumber = "9123";
        customer.status = "active";
        customer.title = "Site Yöneticisi";
        customer.smsNotification = true;
        building.id = newId();
        building.name = "Lale Apartmanı " + tag;
        building.address = "Çiçek Sok. No 4";
        building.province = "İZMİR";
        building.district = "Bornova";
        building.numberOfFloors = 1;
        building.numberOfBlocks = 2;
        const QDateTime start = FirmTime::wallTime(QDate(2026, 1, 1), QTime(0, 0));
        // The first lift gets "A Blok", a fee of 1500 and no warranty; the second gets "B Blok",
        // 1250.5 and a warranty end. Together the fees make 2750.5, with a fraction to carry
        // through.
        for (int i = 0; i < 2; ++i) {
            Elevator e;
            e.id = newId();
            e.serialNumber = QStringLiteral("SN-%1-%2").arg(tag).arg(i + 1);
            e.brand = "DORMIKAN";
            e.model = "QORIN";
            e.capacity = 630;
            e.numberOfStops = 6;
            e.speed = 1.0;
            e.monthlyMaintenanceFee = i == 0 ? 1500.0 : 1250.5;
            e.hasWarranty = i == 1;
            if (i == 1)
                e.warrantyEnd = FirmTime::wallTime(QDate(2027, 6, 30), QTime(0, 0));
            e.contractStart = start;
            e.rawCustomLabel = QStringLiteral("%1 Blok Asansör - %2").arg(QChar('A' + i)).arg(e.serialNumber);
            elevators.append(e);
        }
        // The fee of 0.0 and the missing warranty differ from the elevators on purpose of shape:
        // the PDF step leaves the same two values in the form.
        contract = QJsonObject{{"id", newId()},
                               {"documentNumber", ""},
                               {"title", building.name + " Sözleşmesi"},
                               {"startDate", "2026-01-01T00:00:00.000"},
                               {"endDate", "2027-01-01T00:00:00.000"},
                               {"monthlyMaintenanceFee", 0.0},
                               {"hasWarranty", false},
                               {"warrantyEndDate", QJsonValue()},
                               {"contractDetails", QJsonObject{{"includeVAT", false},
                                                               {"includeInMaintenance", true},
                                                               {"buildingType", "apartment"},
                                                               {"elevatorType", "passenger"}}}};
    }
    ContractCreationResult run(ContractCreationServiceV2& service)
    {
        return test::waitFor(service.createContract(building, building.name, contract, customer, elevators, pdf));
    }
    // Carries the length of the PDF and not its bytes, so pdfPath has to name a file that was
    // uploaded separately.
    QJsonObject stageData(const QString& session, const QString& pdfPath) const
    {
        return ContractCreationServiceV2::stageRequest(session, building, contract, customer, elevators, pdfPath,
                                                       pdf.size());
    }
};

} // namespace creation_test
