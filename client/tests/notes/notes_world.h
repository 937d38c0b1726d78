#pragma once

// The demo firm on the real backend for the note screens: a signed-in
// account, a page stack the screens push onto, and the ids the tests read.
#include "home/home_world.h"

#include "layouts/page_navigator.h"
#include "models/technician_note.h"
#include "navigation/navigation_record.h"
#include "screens/notes/create_note_screen.h"
#include "screens/notes/note_detail_screen.h"
#include "screens/notes/note_kit.h"
#include "services/edge_function_service.h"
#include "support/widget_finders.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace notes_test {

// The note forms' controls by their names, shown or not: the editor's
// start with "note", the assignment's with "assign"; both have one agenda part.
inline QLineEdit* titleField(const auto& form, const char* name) { return test::named<QLineEdit>(form, name); }
inline QLabel* lineNamed(const auto& form, const char* name) { return test::named<QLabel>(form, name); }
inline NoteKit::AgendaFields* agendaOf(const auto& form) { return test::named<NoteKit::AgendaFields>(form, "noteAgendaFields"); }

using namespace home_test;

struct NotesWorld : HomeWorld {
    PageNavigator navigator;
    QStringList pushed;
    QList<QVariantMap> pushedArgs;

    // heldInFront: the program reaches the backend through b.held, whose answers the test can lose
    explicit NotesWorld(bool heldInFront = false) : HomeWorld(heldInFront) { navigator.resize(420, 860); }
    ~NotesWorld() { navigator.hide(); }

    QString idOf(const DemoAccount& a)
    {
        return b.server.sql("SELECT id::text FROM public.profiles WHERE phone = $1", {a.phone.toUtf8()}).text(0, 0);
    }
    QString text(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return b.server.sql(sql, params).text(0, 0);
    }
    // The screens' pages: the detail and the editor are the real ones.
    QWidget* page(const QString& screen, const QVariantMap& args)
    {
        pushed.append(screen);
        pushedArgs.append(args);
        const std::optional<TechnicianNote> note = NavigationRecords::unwrap<TechnicianNote>(args.value("note"));
        if (screen == "CreateNoteScreen")
            return new CreateNoteScreen(args.value("technicianId").toString(), note,
                                        b.registry.get<EdgeFunctionService>(), ScreenContext::page(&b.registry));
        if (screen == "NoteDetailScreen" && note)
            return new NoteDetailScreen(*note, args.value("technicianId").toString(), b.registry.get<EdgeFunctionService>(),
                                        [this](const QString& s, const QVariantMap& a) { return page(s, a); },
                                        ScreenContext::page(&b.registry));
        return stubPage(screen);
    }
    std::function<QWidget*(const QString&, const QVariantMap&)> pageMaker()
    {
        return [this](const QString& s, const QVariantMap& a) { return page(s, a); };
    }
    void show(QWidget* screen)
    {
        navigator.push(screen);
        navigator.QWidget::show();
    }
    void shot(QWidget* widget, const QString& name)
    {
        QApplication::processEvents();
        widget->grab().save(shotPath(name));
    }
};

} // namespace notes_test
