#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

// The root view's named pages: each name builds a fresh page when asked, so
// a start page can hand over to the next ("/login" after the onboarding,
// "/manager/home" after signing in) without knowing how that page is made.
// The program fills the table at start; tests fill their own.
class PageRoutes {
public:
    using Factory = std::function<QWidget*()>;

    static constexpr const char* splash = "/";
    static constexpr const char* login = "/login";
    static constexpr const char* onboarding = "/onboarding";
    static constexpr const char* managerHome = "/manager/home";
    // The small-screen homes the sign-in page opens for the other roles.
    static constexpr const char* technicianHome = "/technician/home";
    static constexpr const char* buildingManagerHome = "/building-manager/home";
    static constexpr const char* sessionDebug = "/admin/session-debug";

    // The program's table.
    static PageRoutes& shared();

    void add(const QString& name, Factory factory) { m_factories.insert(name, std::move(factory)); }
    void remove(const QString& name) { m_factories.remove(name); }
    bool has(const QString& name) const { return m_factories.contains(name); }
    // A new page, or none for a name without a page.
    QWidget* build(const QString& name) const;

    // The named page takes the place of the page that holds `from` (start
    // pages replace each other), sliding in from the right with slideIn;
    // false when the name or the page stack is missing.
    bool replaceWith(QWidget* from, const QString& name, bool slideIn = false) const;
    // The named page becomes the only page (sign-out back to the sign-in page).
    bool resetTo(QWidget* from, const QString& name) const;

private:
    QHash<QString, Factory> m_factories;
};
