/*
 * Shows the customer profile of the signed-in user or a note, and switches between them whenever
 * the holder reports a change.
 */
#include "screens/profile/profile_screen.h"

#include "layouts/box_layouts.h"
#include "providers/auth_provider.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QLabel>
#include <QVBoxLayout>

ProfileScreen::ProfileScreen(AuthProvider& auth, CustomerProfileScreen::Services services, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_auth(auth), m_services(services)
{
    auto* layout = Box::column(this, {0, 0, 0, 0});
    QLabel* missing = AppTypography::bodyLarge().withColor(AppColors::textSecondary)
                          .label(QStringLiteral("Kullanıcı bilgisi bulunamadı"));
    missing->setAlignment(Qt::AlignCenter);
    m_missing = missing;
    layout->addWidget(m_missing);
    connect(&m_auth, &AuthProvider::changed, this, &ProfileScreen::rebuild);
    rebuild();
}

void ProfileScreen::rebuild()
{
    const std::optional<User> user = m_auth.currentUser();
    const std::optional<QString> id = user ? std::optional<QString>(user->id) : std::nullopt;
    // The holder's signal also comes when the user stays the same; the page is then kept, along
    // with whatever is typed in it. A user without a live page still gets one.
    if (id == m_shownUserId && (m_profile || !id))
        return;
    m_shownUserId = id;
    // Deletion waits for the event loop, since the signal may have been set off by a call still
    // running inside the old page.
    if (m_profile)
        m_profile->deleteLater();
    m_missing->setVisible(!id);
    if (!id)
        return;
    // every signed-in role gets the customer profile: only the building managers' home opens this page
    m_profile = new CustomerProfileScreen(m_auth, m_services, this);
    layout()->addWidget(m_profile);
}
