#pragma once

#include "documents/document_assets.h"
#include "documents/service_form_frame.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "models/maintenance_media.h"
#include "models/user.h"

#include <QCoroTask>

#include <optional>

class PhotoFetcher;

// The maintenance service form "Asansör Bakım Formu", drawn on the shared service-form frame.
class MaintenancePdfService {
public:
    // Saves the form where the user chooses; none when the dialog was
    // cancelled. Throws when the form cannot be made or saved.
    static QCoro::Task<std::optional<QString>>
    generateMaintenancePdf(Maintenance maintenance, Elevator elevator, std::optional<Building> building = std::nullopt,
                           QList<MaintenanceMedia> media = {}, std::optional<QList<Issue>> relatedIssues = std::nullopt,
                           std::optional<User> technician = std::nullopt, ExportEnvironment env = {},
                           PhotoFetcher* fetcher = nullptr);

    static ServiceFormHeader header(const Maintenance& maintenance, const Elevator& elevator,
                                    const std::optional<Building>& building);
    static QList<FormBlockPtr> body(const Maintenance& maintenance, const Elevator& elevator,
                                    const std::optional<QList<Issue>>& relatedIssues,
                                    const std::optional<User>& technician);
};
