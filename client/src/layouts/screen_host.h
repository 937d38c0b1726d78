#pragma once

#include "layouts/app_form.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class AuthProvider;
class BuildingProvider;
class ElevatorProvider;
class IIssueService;
class PageNavigator;
class Preferences;
class QrSessionProvider;
class QWidget;
class RouteProvider;
class ServiceLocator;
class TechnicianProvider;

// What the program's root view gives the screens' builders and the code
// without a view of its own: the shared state holders, the page stack and
// new pages by screen name. Screens reach the root view only through it, so
// no screen includes the program's root.
class ScreenHost {
public:
    virtual ~ScreenHost();

    virtual ServiceLocator& registry() = 0;
    virtual AuthProvider& authProvider() = 0;
    virtual TechnicianProvider& technicianProvider() = 0;
    virtual ElevatorProvider& elevatorProvider() = 0;
    virtual BuildingProvider& buildingProvider() = 0;
    virtual QrSessionProvider& qrSessionProvider() = 0;
    virtual IIssueService& issueService() = 0;
    virtual RouteProvider& routeProvider() = 0;
    virtual PageNavigator* navigator() const = 0;
    // The program's form (desktop or small screen) and its device settings.
    virtual AppForm form() const = 0;
    virtual Preferences& preferences() = 0;
    // A new small-screen page for a screen by name (the page table's entry);
    // a name without a page shows as an empty page with its name.
    virtual QWidget* createPage(const QString& screen, const QVariantMap& args = {}) = 0;

    // The running host (the program's root view), or none.
    static ScreenHost* current();

    using PageMaker = std::function<QWidget*(const QString& screen, const QVariantMap& args)>;
    // New pages by name from the host (the running one, taken now); none without a host.
    static PageMaker pageMakerOf(ScreenHost* host);
    static PageMaker pageMaker() { return pageMakerOf(current()); }

protected:
    // The root view makes itself the running host while it lives.
    static void setCurrent(ScreenHost* host);
};
