/*
 * Shows one notification in a modal dialog: a coloured title bar over the detail screen, which the
 * desktop screen builders create by name. The constructor borrows the services of the screen that
 * opened it and hands them on in the new screen's context. Closing runs through done(), which lets
 * the detail leave before the dialog ends.
 */
#include "screens/home/notification_detail_dialog.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/screen.h"
#include "layouts/screen_builders.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

NotificationDetailDialog::NotificationDetailDialog(const QString& notificationId, RouteProvider* routes, QWidget* parent)
    : QDialog(parent), m_id(notificationId)
{
    setObjectName(QStringLiteral("notificationDetailDialog"));
    setWindowTitle(QStringLiteral("Bildirim Detayı"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog#notificationDetailDialog { background: white; border-radius: %1px; }")
                      .arg(AppSpacing::borderRadiusL));
    setMaximumSize(1000, 800);
    // This leaves 40 px free on either side of the opening window, up to the maximum size: a
    // window of 1200 x 700 gives 1000 x 620.
    if (parent && parent->window())
        resize(std::min(1000, parent->window()->width() - 80), std::min(800, parent->window()->height() - 80));

    auto* column = Box::column(this, {0, 0, 0, 0}, 0);
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("notificationDetailBar"));
    bar->setStyleSheet(QStringLiteral("#notificationDetailBar { background: %1; border-top-left-radius: %2px; "
                                      "border-top-right-radius: %2px; }")
                           .arg(AppColors::css(AppColors::primary))
                           .arg(AppSpacing::borderRadiusL));
    bar->setFixedHeight(56);
    auto* row = Box::row(bar, {8, 0, 16, 0});
    auto* close = new IconButton(QStringLiteral("close"), AppColors::white, QStringLiteral("Kapat"));
    close->setObjectName(QStringLiteral("closeDetail"));
    close->setOnPrimary(true);
    // reject() ends in done(), as Escape does, so the detail's leave() runs on both ways out.
    connect(close, &IconButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    row->addWidget(AppTypography::titleLarge().withWeight(600).withColor(AppColors::white).label(windowTitle()), 1);
    column->addWidget(bar);

    const QVariantMap args{{QStringLiteral("notificationId"), notificationId}};
    // the detail takes its services from the screen that opens it
    ServiceLocator* services = nullptr;
    // The walk goes up the parents and passes over a screen that has no services itself. If none
    // has any, services stays null.
    for (QWidget* w = parent; w && !services; w = w->parentWidget())
        if (auto* opener = qobject_cast<Screen*>(w))
            services = opener->context().services;
    const ScreenBuild build{StateReader(args), ScreenContext::desktopScreen(routes, ManagerRoute::recentActivities, services),
                            nullptr};
    m_body = ScreenBuilders::desktop().build(QStringLiteral("NotificationDetailsScreen"), build);
    // When no builder answers to the name, a placeholder with the same arguments takes its place,
    // so m_body is set either way.
    if (!m_body)
        m_body = new PendingScreen(QStringLiteral("NotificationDetailsScreen"), windowTitle(), args);
    column->addWidget(m_body, 1);
}

void NotificationDetailDialog::done(int result)
{
    // The detail saves its own view state when it is taken away.
    if (auto* screen = qobject_cast<Screen*>(m_body))
        screen->leave();
    // finished is emitted in here. A listener, such as the feed that saves its own state then, so
    // runs after the detail has left.
    QDialog::done(result);
}
