#pragma once

#include "layouts/screen.h"
#include "screens/profile/customer_profile_screen.h"

#include <QPointer>

class AuthProvider;

// The own profile from the building managers' home: the customer profile for
// the signed-in user, or a note that nobody is signed in. Follows the holder.
class ProfileScreen : public Screen {
    Q_OBJECT
public:
    ProfileScreen(AuthProvider& auth, CustomerProfileScreen::Services services, QWidget* parent = nullptr);

    CustomerProfileScreen* customerProfile() const { return m_profile; }

private:
    void rebuild();

    AuthProvider& m_auth;
    CustomerProfileScreen::Services m_services;
    QPointer<CustomerProfileScreen> m_profile;
    QWidget* m_missing = nullptr;
    std::optional<QString> m_shownUserId;
};
