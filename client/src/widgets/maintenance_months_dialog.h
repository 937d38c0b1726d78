#pragma once

#include "components/app_dialog.h"
#include "models/elevator.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>

#include <functional>
#include <optional>

class BusyButton;
class DataCacheService;
class IElevatorService;
class QAbstractButton;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

enum class MaintenanceMode { allMonths, specificMonths, noMaintenance };

// The months of an elevator's periodic maintenance and what a month without
// maintenance costs. Writes only these three values and closes with Accepted;
// the callback runs after a save.
class MaintenanceMonthsDialog : public AppDialog {
    Q_OBJECT
public:
    MaintenanceMonthsDialog(Elevator elevator, DataCacheService& cache, IElevatorService& elevators,
                            std::function<void()> onSaved, QWidget* parent = nullptr);

    // The day whose month is marked "(Şu an)" (tests fix it).
    static void setToday(std::function<QDate()> today);

    MaintenanceMode mode() const { return m_mode; }
    const QList<int>& months() const { return m_months; }
    const std::optional<QString>& policy() const { return m_policy; }
    bool hasChanges() const { return m_changed; }
    BusyButton* saveButton() const { return m_save; }
    QLineEdit* feeField() const { return m_fee; }
    // The shown month cell (1 to 12), or none outside the chosen-months mode.
    QAbstractButton* monthCell(int month) const;
    QString summaryText() const;

    void chooseMode(MaintenanceMode mode);
    void toggleMonth(int month);
    void choosePolicy(const QString& policy);
    void save();

private:
    void rebuild();
    QWidget* buildFeePolicySection(const QString& description, const QString& title);
    void refreshSave();
    OwnedTask<void> saveChanges();

    Elevator m_elevator;
    DataCacheService& m_cache;
    IElevatorService& m_elevators;
    std::function<void()> m_onSaved;
    MaintenanceMode m_mode = MaintenanceMode::allMonths;
    QList<int> m_months;
    std::optional<QString> m_policy;
    QString m_feeText;
    bool m_changed = false;
    bool m_saving = false;
    QVBoxLayout* m_middle = nullptr;
    QWidget* m_middleContent = nullptr;
    QLineEdit* m_fee = nullptr;
    QHash<int, QAbstractButton*> m_cells;
    QString m_summary;
    BusyButton* m_save = nullptr;
};
