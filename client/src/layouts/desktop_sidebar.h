#pragma once

#include "models/manager_route.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class ClickableFrame;
class IconView;
class QLabel;
class QVBoxLayout;
class RouteProvider;

// The navigation column of the manager desktop: brand header, items and the
// three groups ("Bakımlar", "Arızalar", "Raporlar"), and the user section.
// Items are highlighted by the current path; a group's expansion is its own
// state, set from the path only when the sidebar is created.
class DesktopSidebar : public QFrame {
    Q_OBJECT
public:
    using RouteChoice = std::function<void(ManagerRoute)>;
    static constexpr int fixedWidth = 264;

    DesktopSidebar(const QString& currentPath, const std::optional<QString>& userName,
                   const std::optional<QString>& userEmail, std::function<void()> logout, RouteChoice routeChoice,
                   RouteProvider* routes, QWidget* parent = nullptr);

    void setCurrentPath(const QString& path);
    // The user section follows the signed-in user's profile.
    void setUser(const std::optional<QString>& userName, const std::optional<QString>& userEmail);
    const QString& currentPath() const { return m_currentPath; }

    // By label ("Asansörler", "Bakımlar", "Bekleyen Bakımlar"); for tests and tools.
    ClickableFrame* entry(const QString& label) const;
    bool isHighlighted(const QString& label) const;
    bool isExpanded(const QString& groupLabel) const;
    void toggleGroup(const QString& groupLabel);

private:
    struct Child {
        QString label;
        std::function<void()> tap;
    };
    struct Row {
        QString label;
        QString icon;
        QString path; // a group: the prefix
        bool group = false;
        ClickableFrame* frame = nullptr;
        IconView* iconView = nullptr;
        QLabel* text = nullptr;
        IconView* chevron = nullptr;
        QWidget* children = nullptr;
        bool expanded = false;
    };

    QWidget* buildBrand();
    QWidget* buildNavigation();
    QWidget* buildUser(const std::optional<QString>& userName, const std::optional<QString>& userEmail);
    void addItem(QVBoxLayout* layout, const QString& label, const QString& icon, const QString& path,
                 std::function<void()> tap);
    void addGroup(QVBoxLayout* layout, const QString& label, const QString& icon, const QString& prefix,
                  std::function<void()> tap, const QList<Child>& children);
    void refresh();
    bool highlighted(const Row& row) const;

    QString m_currentPath;
    std::function<void()> m_logout;
    RouteChoice m_routeChoice;
    QPointer<RouteProvider> m_routes;
    QList<Row> m_rows;
    QLabel* m_userName = nullptr;
    QLabel* m_userEmail = nullptr;
};
