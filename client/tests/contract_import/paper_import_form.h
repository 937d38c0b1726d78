#pragma once

// The paper-contract import's form filled as its steps fill it, and the
// import's service over it, for the tests that run the import on the demo firm.
#include "home/home_world.h"

#include "services/contracts/contract_form_provider.h"
#include "providers/contract_import_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_user_service.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace paper_import {

// The test's own form, lent to a service.
inline std::shared_ptr<ContractFormProvider> unowned(ContractFormProvider& form)
{
    return {std::shared_ptr<void>(), &form};
}

// A building with two blocks of one and two elevators, each with its specification.
inline void fillBuilding(ContractFormProvider& form, const QString& name = "İthal Apartmanı")
{
    form.setBuildingInfo(name, "Kazım Dirik Mah. 12", "İZMİR", "Bornova", BuildingType::apartment, 2,
                         {"A Blok", "B Blok"}, {1, 2});
    form.enableNewElevatorSpecsSystem();
    form.clearElevatorSpecs();
    const QList<QPair<QString, QString>> elevators{{"A Blok", "IMP-A1"}, {"B Blok", "IMP-B1"}, {"B Blok", "IMP-B2"}};
    for (const auto& [block, serial] : elevators) {
        ElevatorTechnicalSpecs spec = ElevatorTechnicalSpecs::create(block);
        spec.serialNumber = serial;
        spec.brand = "DORMIKAN";
        spec.model = "9123";
        spec.capacity = 480;
        spec.speed = 1.0;
        spec.numberOfStops = 6;
        spec.monthlyFee = 1250;
        form.addElevatorSpec(spec);
    }
}

inline void fillNewCustomer(ContractFormProvider& form, const QString& phone = "05559876543")
{
    form.setCustomerInfo(QString("Yeni İthal Müşteri"), QString("9123"), phone, QString("ithal@example.com"), false, true,
                         false);
}

// A photographed page of the paper contract.
inline QString photo(const QTemporaryDir& dir, const QString& name, const QColor& colour)
{
    QImage image(240, 320, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, "JPG");
    return path;
}

// The import's service over the form, as the stepper makes it, signed in as the manager.
inline std::unique_ptr<ContractImportService> service(home_test::HomeWorld& w, ContractFormProvider& form,
                                                      std::function<void()> onSuccess, std::function<void(bool)> onLoading,
                                                      std::function<void(const QString&)> onError)
{
    const QString managerId = w.auth->currentUser() ? w.auth->currentUser()->id : QString();
    return std::make_unique<ContractImportService>(
        w.b.registry.get<IAuthService>(), unowned(form), std::move(onSuccess), managerId, std::move(onLoading),
        std::move(onError), *w.b.client, w.b.registry.get<IUserService>(), w.b.registry.get<EdgeFunctionService>());
}

} // namespace paper_import
