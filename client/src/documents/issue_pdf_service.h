#pragma once

#include "documents/document_assets.h"
#include "documents/service_form_frame.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance_media.h"
#include "models/user.h"

#include <QCoroTask>

#include <optional>

class PhotoFetcher;

// The issue service form "Asansör Arıza Formu", drawn on the shared service-form frame.
class IssuePdfService {
public:
    // Saves the form where the user chooses; none when the dialog was
    // cancelled. Throws when the form cannot be made or saved.
    static QCoro::Task<std::optional<QString>> generateIssuePdf(Issue issue, Elevator elevator,
                                                                std::optional<Customer> customer = std::nullopt,
                                                                QList<MaintenanceMedia> media = {},
                                                                std::optional<User> technician = std::nullopt,
                                                                ExportEnvironment env = {}, PhotoFetcher* fetcher = nullptr);

    static ServiceFormHeader header(const Issue& issue, const Elevator& elevator,
                                    const std::optional<Customer>& customer);
    static QList<FormBlockPtr> body(const Issue& issue, const Elevator& elevator, const std::optional<User>& technician);
};
