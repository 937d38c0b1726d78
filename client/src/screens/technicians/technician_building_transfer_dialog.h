/*
 * Keeps the loaded buildings, the selection and the target as value copies next to plain pointers
 * to the widgets that show them. The operations change this state and redraw, while the accessors
 * only read it.
 */
#pragma once

#include "models/building.h"
#include "models/technician.h"
#include "screens/technicians/technician_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Moves a chosen set of one technician's active buildings (and all their
// elevators) to another active technician in one backend operation, after a
// confirmation; closes accepted only after a successful transfer.
class TechnicianBuildingTransferDialog : public QDialog {
    Q_OBJECT
public:
    TechnicianBuildingTransferDialog(TechnicianScreenDeps deps, Technician sourceTechnician, QWidget* parent = nullptr);
    ~TechnicianBuildingTransferDialog() override;

    OwnedTask<void> loadData();
    // Applies the search text to allBuildings(); the selection may also hold buildings this list
    // leaves out.
    QList<Building> filteredBuildings() const;
    void toggleBuilding(const Building& building);
    // An empty optional clears the selection, just as false does.
    void toggleSelectAll(std::optional<bool> state);
    void setSearchText(const QString& text);
    void chooseTarget(const QString& technicianId);
    // Returns early, without a request, when the selection or the target is missing.
    OwnedTask<void> performTransfer();

    bool isBusy() const { return m_busy; }
    bool selectAll() const { return m_selectAll; }
    const QList<Building>& allBuildings() const { return m_all; }
    const QList<Building>& selectedBuildings() const { return m_selected; }
    const QList<Technician>& targetTechnicians() const { return m_targets; }
    const std::optional<Technician>& target() const { return m_target; }

private:
    bool isSelected(const Building& b) const;
    void redraw();
    void redrawList();

    TechnicianScreenDeps m_deps;
    Technician m_source;
    QList<Building> m_all;
    QList<Building> m_selected;
    QList<Technician> m_targets;
    // Empty until chooseTarget() finds a matching id.
    std::optional<Technician> m_target;
    // True during the load and during the transfer request, but not while the confirmation is
    // open.
    bool m_busy = false;
    // Recomputed on each toggle; a new search text leaves it alone.
    bool m_selectAll = false;
    QString m_searchText;

    QComboBox* m_targetChoice = nullptr;
    QLineEdit* m_search = nullptr;
    QCheckBox* m_selectAllBox = nullptr;
    QLabel* m_selectAllText = nullptr;
    QLabel* m_filteredText = nullptr;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_transfer = nullptr;
    QPushButton* m_cancel = nullptr;
};
