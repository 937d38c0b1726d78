#pragma once

// The issue creation screens on the demo firm through the real local backend:
// a signed-in account, a page stack to push them on, and the database to
// check what they stored.
#include "home/home_world.h"

#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"

namespace issue_create_test {

using namespace home_test;

struct CreateWorld : HomeWorld {
    PageNavigator navigator;

    // heldInFront: the program's answers pass a step that can hold them (b.held)
    explicit CreateWorld(const QString& role = QStringLiteral("manager"), bool heldInFront = false)
        : HomeWorld(heldInFront)
    {
        signIn(role);
        navigator.resize(1200, 1000);
        navigator.push(stubPage(QStringLiteral("home")));
        navigator.QWidget::show();
        navigator.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&navigator));
    }
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }
    qint64 issuesOf(const QString& elevatorId)
    {
        return b.server.sql("SELECT count(*) FROM public.issues WHERE elevator_id = $1", {elevatorId.toUtf8()})
            .text(0, 0)
            .toLongLong();
    }
    void shot(QWidget* w, const QString& name)
    {
        uitest::settle();
        QTest::qWait(50);
        uitest::settle();
        w->grab().save(shotPath(name));
    }
};

inline QString snackOf(QWidget* context)
{
    SnackBar* bar = SnackBar::currentIn(context);
    return bar ? bar->message() : QString();
}

} // namespace issue_create_test
