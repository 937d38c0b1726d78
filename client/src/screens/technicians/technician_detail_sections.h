#pragma once

// A manager's technician detail as its sections: each card built from what
// the detail's store holds, its buttons running the screen's actions.

#include "layouts/screen_host.h"
#include "utils/owned_task.h"

#include <QColor>
#include <QString>

#include <functional>

class BuildingProvider;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class Screen;
class TechnicianDetailStore;
struct Technician;

// What the sections' buttons run.
struct TechnicianDetailActions {
    std::function<void()> edit;
    std::function<OwnedTask<void>()> transferBuildings;
    std::function<OwnedTask<void>()> reloadActivities;
    std::function<void()> reloadMonthly;
    std::function<OwnedTask<void>()> reloadData;
};

class TechnicianDetailSections {
public:
    struct Options {
        bool desktop = true;
        QString technicianId;
        QString monthTitle;                     // "<Ay Yıl> Özeti"
        ScreenHost::PageMaker page;             // the small screen's pages
        BuildingProvider* buildingList = nullptr; // the small screen's building list
    };
    TechnicianDetailSections(const TechnicianDetailStore& store, Screen* screen, const TechnicianDetailActions& actions,
                             Options options);

    // A deactivated technician who still has active buildings: none otherwise.
    QWidget* deactivatedNotice(const Technician& t) const;
    // The desktop's.
    QWidget* desktopInfoCard(const Technician& t) const;
    QWidget* desktopStatisticsCard() const;
    QWidget* assignedBuildingsColumn() const;
    QWidget* recentActionsColumn() const;
    // The small screen's.
    QWidget* mobileInfoCard(const Technician& t) const;
    QWidget* mobileMonthlyCard() const;
    QWidget* mobileStatisticsCard() const;
    QWidget* mobileBuildingList(const Technician& t) const;

private:
    static QString notGiven(const QString& text);
    static QPushButton* filledButton(const QString& text, const QString& icon, const QString& name);
    static QToolButton* iconButton(const QString& icon, const QString& tip, const QString& name);
    static QLabel* centred(const QString& text, const QColor& color, const QString& name = {});

    const TechnicianDetailStore& m_store;
    Screen* m_screen;
    const TechnicianDetailActions& m_actions;
    Options m_options;
};
