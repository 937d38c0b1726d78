#pragma once

#include "layouts/screen.h"
#include "models/manager_route.h"

#include <QFrame>
#include <QList>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class AuthProvider;
class QGridLayout;
class QLabel;

// One card of the managers' module overview: it grows a little and takes the
// brand colour at its border while the pointer is over it.
class HoverableModuleCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHoverMs = 160;

    HoverableModuleCard(std::function<void()> onTap, const QString& icon, const QString& title, const QString& subtitle,
                        QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    // 1.0 at rest, 1.02 while hovered (animated in between).
    double scale() const;
    QColor borderColor() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);

    std::function<void()> m_onTap;
    bool m_hovered = false;
    double m_progress = 0.0;
    QVariantAnimation m_animation;
    QWidget* m_iconCircle = nullptr;
};

// The managers' module overview (desktop body of the route allModules).
class AllModulesScreen : public Screen {
    Q_OBJECT
public:
    struct Module {
        QString title;
        QString subtitle;
        QString icon;
        std::optional<ManagerRoute> route;
    };
    static QList<Module> getModules();
    // 5 from 1400 on, else 4.
    static int columnsFor(int width) { return width >= 1400 ? 5 : 4; }

    explicit AllModulesScreen(const ScreenContext& context, QWidget* parent = nullptr);

    QList<HoverableModuleCard*> cards() const { return m_cards; }
    int columns() const { return m_columns; }
    void handleModuleTap(const Module& module);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();

    QGridLayout* m_grid = nullptr;
    QList<HoverableModuleCard*> m_cards;
    int m_columns = 0;
};

// The technicians' list of every module; each entry pushes its page.
class TechnicianModulesScreen : public Screen {
    Q_OBJECT
public:
    struct Deps {
        AuthProvider* auth = nullptr;
        // A page of another screen by class name with its arguments.
        std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
        // The position update of a technician; empty: none.
        std::function<void(const QString& technicianId)> triggerLocationUpdate;
    };
    struct Entry {
        QString title;
        QString description;
        QString icon;
        QString screen;
        // Pushes the technician's own page: needs the signed-in user's id under this key.
        QString userIdKey;
    };
    static const QList<Entry>& entries();

    explicit TechnicianModulesScreen(Deps deps, QWidget* parent = nullptr);

    QList<QWidget*> entryCards() const { return m_entryCards; }
    void openEntry(int index);

protected:
    void onFirstFrame() override;

private:
    Deps m_deps;
    QList<QWidget*> m_entryCards;
};
