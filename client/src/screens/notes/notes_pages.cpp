/*
 * Fills the page table with builders for the note screens. Each builder runs with a ScreenBuild,
 * reads its arguments from b.args and its services from b.context, and returns a new widget
 * without a parent. The names given here are the keys by which other code asks for a page, so they
 * must match the strings used there letter for letter.
 */
#include "screens/notes/notes_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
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

// An absent key yields an invalid QVariant, whose toString() is an empty string, so a screen
// opened without the argument is still built and gets an empty id.
QString notesArg(const QVariantMap& args, const char* key)
{
    return args.value(QString::fromLatin1(key)).toString();
}

// Deps takes plain pointers to objects reached through the locator, so the screen must not outlive
// those services. signedIn is a function and not a stored bool: it asks the current host again at
// each call, and answers false when there is no host.
ManagerNoteAssignmentScreen::Deps noteAssignmentDeps(ServiceLocator& r)
{
    ManagerNoteAssignmentScreen::Deps deps;
    deps.users = &r.get<IUserService>();
    deps.buildings = &r.get<IBuildingService>();
    deps.elevators = &r.get<IElevatorService>();
    deps.functions = &r.get<EdgeFunctionService>();
    deps.signedIn = [] {
        ScreenHost* app = ScreenHost::current();
        return app && app->authProvider().currentUser().has_value();
    };
    return deps;
}

} // namespace

void registerNoteScreens(ScreenPages& pages)
{
    pages.addPage(QStringLiteral("TechnicianNotesScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new TechnicianNotesScreen(notesArg(b.args.values(), "technicianId"),
                                         b.context.service<ITechnicianNoteService>(), ScreenHost::pageMakerOf(ScreenPages::hostOf(b)), b.context);
    });
    pages.addPage(QStringLiteral("NoteDetailScreen"), [](const ScreenBuild& b) -> QWidget* {
        const std::optional<TechnicianNote> note =
            NavigationRecords::unwrap<TechnicianNote>(b.args.values().value(QStringLiteral("note")));
        // The detail screen needs a note to show, so an absent one gives a plain label in its
        // place.
        if (!note) {
            auto* missing = new QLabel(QStringLiteral("Not bulunamadı"));
            missing->setAlignment(Qt::AlignCenter);
            return missing;
        }
        return new NoteDetailScreen(*note, notesArg(b.args.values(), "technicianId"),
                                    b.context.service<EdgeFunctionService>(), ScreenHost::pageMakerOf(ScreenPages::hostOf(b)), b.context);
    });
    // Here the unwrapped note is handed on as an optional, so the editor is built with or without
    // one.
    pages.addPage(QStringLiteral("CreateNoteScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new CreateNoteScreen(notesArg(b.args.values(), "technicianId"),
                                    NavigationRecords::unwrap<TechnicianNote>(b.args.values().value(QStringLiteral("note"))),
                                    b.context.service<EdgeFunctionService>(), b.context);
    });
    pages.addPage(QStringLiteral("TechnicianAgendaScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new TechnicianAgendaScreen(notesArg(b.args.values(), "technicianId"),
                                          b.context.service<EdgeFunctionService>(), ScreenHost::pageMakerOf(ScreenPages::hostOf(b)), b.context);
    });
    // The desktop builder passes no page factory because openEntry() goes through the routes
    // there. The page builder needs one to turn an entry's screen name into a widget.
    pages.add(ScreenPages::Plain{
        .name = QStringLiteral("NoteModulesScreen"),
        .desktop = [](const ScreenBuild& b) -> QWidget* { return new NoteModulesScreen(b.context); },
        .page = [](const ScreenBuild& b) -> QWidget* {
            // The host is fetched first and captured by pointer, since b is a reference belonging
            // to this one call while the factory runs later, at a click. The host must outlive the
            // launcher.
            ScreenHost* root = ScreenPages::hostOf(b);
            return new NoteModulesScreen(b.context, [root](const QString& screen) { return root->createPage(screen); });
        }});
    pages.addBoth(QStringLiteral("ManagerTechnicianNotesViewScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ManagerTechnicianNotesViewScreen(b.context.service<EdgeFunctionService>(), b.context);
    });
    pages.addBoth(QStringLiteral("ManagerNoteAssignmentScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ManagerNoteAssignmentScreen(noteAssignmentDeps(*b.context.services), b.context);
    });
}
