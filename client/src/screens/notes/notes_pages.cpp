#include "screens/notes/notes_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "navigation/navigation_record.h"
#include "navigation/state_reader.h"
#include "providers/auth_provider.h"
#include "screens/notes/create_note_screen.h"
#include "screens/notes/manager_note_assignment_screen.h"
#include "screens/notes/manager_technician_notes_view_screen.h"
#include "screens/notes/note_detail_screen.h"
#include "screens/notes/note_modules_screen.h"
#include "screens/notes/technician_agenda_screen.h"
#include "screens/notes/technician_notes_screen.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_technician_note_service.h"
#include "services/interfaces/i_user_service.h"

#include <QLabel>

namespace {

QString notesArg(const QVariantMap& args, const char* key)
{
    return args.value(QString::fromLatin1(key)).toString();
}

ManagerNoteAssignmentScreen::Deps noteAssignmentDeps(ServiceLocator& r)
{
    ManagerNoteAssignmentScreen::Deps deps;
    deps.users = &r.get<IUserService>();
    deps.buildings = &r.get<IBuildingService>();
    deps.elevators = &r.get<IElevatorService>();
    deps.functions = &r.get<EdgeFunctionService>();
    deps.signedIn = [] {
        ElevatorApp* app = ElevatorApp::instance();
        return app && app->authProvider().currentUser().has_value();
    };
    return deps;
}

} // namespace

void registerNotePages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    ElevatorApp* root = &app;
    const auto page = [root](const QString& screen, const QVariantMap& args) { return root->createPage(screen, args); };
    app.setPageFactory(QStringLiteral("TechnicianNotesScreen"), [r, page](const QVariantMap& args) -> QWidget* {
        return new TechnicianNotesScreen(notesArg(args, "technicianId"), r->get<ITechnicianNoteService>(), page,
                                         ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("NoteDetailScreen"), [r, page](const QVariantMap& args) -> QWidget* {
        const std::optional<TechnicianNote> note = NavigationRecords::unwrap<TechnicianNote>(args.value(QStringLiteral("note")));
        if (!note) {
            auto* missing = new QLabel(QStringLiteral("Not bulunamadı"));
            missing->setAlignment(Qt::AlignCenter);
            return missing;
        }
        return new NoteDetailScreen(*note, notesArg(args, "technicianId"), r->get<EdgeFunctionService>(), page,
                                    ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("CreateNoteScreen"), [r](const QVariantMap& args) -> QWidget* {
        return new CreateNoteScreen(notesArg(args, "technicianId"),
                                    NavigationRecords::unwrap<TechnicianNote>(args.value(QStringLiteral("note"))),
                                    r->get<EdgeFunctionService>(), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("TechnicianAgendaScreen"), [r, page](const QVariantMap& args) -> QWidget* {
        return new TechnicianAgendaScreen(notesArg(args, "technicianId"), r->get<EdgeFunctionService>(), page,
                                          ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("NoteModulesScreen"), [r, root](const QVariantMap&) -> QWidget* {
        return new NoteModulesScreen(ScreenContext::page(r), [root](const QString& screen) { return root->createPage(screen); });
    });
    app.setPageFactory(QStringLiteral("ManagerTechnicianNotesViewScreen"), [r](const QVariantMap&) -> QWidget* {
        return new ManagerTechnicianNotesViewScreen(r->get<EdgeFunctionService>(), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("ManagerNoteAssignmentScreen"), [r](const QVariantMap&) -> QWidget* {
        return new ManagerNoteAssignmentScreen(noteAssignmentDeps(*r), ScreenContext::page(r));
    });
}

void registerNoteDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("NoteModulesScreen"),
                 [](const ScreenBuild& b) -> QWidget* { return new NoteModulesScreen(b.context); });
    builders.add(QStringLiteral("ManagerTechnicianNotesViewScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ManagerTechnicianNotesViewScreen(b.context.service<EdgeFunctionService>(), b.context);
    });
    builders.add(QStringLiteral("ManagerNoteAssignmentScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ManagerNoteAssignmentScreen(noteAssignmentDeps(*b.context.services), b.context);
    });
}
