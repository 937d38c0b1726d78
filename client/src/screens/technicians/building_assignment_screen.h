#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/technician.h"
#include "screens/technicians/technician_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <optional>

class QComboBox;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// Makes one technician the primary technician of one building: the current
// technician pre-selected when he really is a technician, the others offered,
// then the building and the technician's list written in two steps.
class BuildingAssignmentScreen : public Screen {
    Q_OBJECT
public:
    BuildingAssignmentScreen(TechnicianScreenDeps deps, QString technicianId, std::optional<QString> buildingId,
                             const ScreenContext& context, QWidget* parent = nullptr);
    ~BuildingAssignmentScreen() override;

    OwnedTask<void> loadData();
    OwnedTask<void> validateSelectedTechnician();
    QList<Technician> availableTechnicians() const;
    OwnedTask<void> completeAssignments();
    // What the drop-down does when the user picks a technician.
    void chooseTechnician(const QString& id);

    // until the first load and the check of the technician it was opened for end
    bool isBusy() const { return m_busy || !m_opened; }
    bool hasUnsavedChanges() const { return m_unsaved; }
    const std::optional<QString>& selectedTechnicianId() const { return m_selected; }
    // The building shown (the input's, else the first of the list).
    std::optional<Building> shownBuilding() const;
    QComboBox* technicianChoice() const { return m_choice; }
    QPushButton* completeButton() const { return m_complete; }
    QToolButton* refreshButton() const { return m_refresh; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void onFirstFrame() override;
    void onLeave() override;
    bool onBackRequested() override;
    QVariantMap viewState() const override;

private:
    OwnedTask<void> askBeforeLeaving();
    // Both steps of the assignment, run to their end when the screen goes
    // meanwhile (the providers are the program's).
    static QCoro::Task<void> assign(BuildingProvider* buildings, TechnicianProvider* technicians, QString building,
                                    QString technician);
    void redraw();
    QWidget* buildContent();
    QWidget* technicianBox(const Technician& t);

    TechnicianScreenDeps m_deps;
    QString m_technicianId;
    std::optional<QString> m_buildingId;
    bool m_busy = false;
    bool m_opened = false;
    std::optional<QString> m_selected;
    bool m_unsaved = false;
    bool m_closing = false;
    bool m_asking = false;

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_content = nullptr;
    QComboBox* m_choice = nullptr;
    QPushButton* m_complete = nullptr;
    QToolButton* m_refresh = nullptr;
};
