#pragma once

// The demo firm on the real backend for the notification and messaging
// screens: a signed-in account, a page stack, snack-bar and dialog helpers.
#include "notes/notes_world.h"

#include "layouts/snack_bar.h"
#include "services/core/backend_client.h"
#include "services/message_template_service.h"
#include "services/notification_helper_service.h"

namespace notifications_test {

using namespace notes_test;

struct MessagingWorld : NotesWorld {
    using NotesWorld::NotesWorld;
    // Waits for a snack bar with the text; answers the last text seen.
    QString snackUntil(QWidget* screen, const QString& expected)
    {
        QString seen;
        waitUntil([&] {
            SnackBar* bar = SnackBar::currentIn(screen);
            if (bar)
                seen = bar->message();
            return bar && seen == expected;
        });
        return seen;
    }
    // Each call answers the text of a newly shown snack bar.
    QString nextSnack(QWidget* screen)
    {
        SnackBar* before = SnackBar::currentIn(screen);
        SnackBar* bar = nullptr;
        waitUntil([&] { return (bar = SnackBar::currentIn(screen)) != nullptr && bar != before; });
        return bar && bar != before ? bar->message() : QString();
    }
    qint64 number(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return b.server.sql(sql, params).text(0, 0).toLongLong();
    }
};

template <typename T>
T* openTopLevel(int timeoutMs = test::kPatienceMs)
{
    T* found = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
                    found = d;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

} // namespace notifications_test
