#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class BuildingService;
class BusyButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class ToggleSwitch;

// A building's registry data: name, type, maintenance and tax numbers, its
// status, province, district and address. The change flag goes up with the
// first edit that differs from the stored record and stays until "Temizle"
// (typing a value back does not lower it). On the desktop it keeps its fields
// in the buildings route's newest entry while it is out of view.
class EditBuildingScreen : public Screen {
    Q_OBJECT
public:
    EditBuildingScreen(Building building, BuildingService* buildings, const ScreenContext& context,
                       QWidget* parent = nullptr);
    // withStatus false: without the managers' active/passive switch (the
    // technician's edit from his building page); the status stays as stored.
    EditBuildingScreen(Building building, BuildingService* buildings, const ScreenContext& context, bool withStatus,
                       QWidget* parent = nullptr);

    const Building& building() const { return m_building; }
    bool changesMade() const { return m_changed; }
    bool isSaving() const { return m_saving; }
    std::optional<QString> selectedProvince() const { return m_province; }
    std::optional<QString> selectedDistrict() const { return m_district; }
    const QStringList& districtChoices() const { return m_districts; }

    // The record a save sends, from the fields as they stand.
    Building updatedRecord() const;
    OwnedTask<bool> saveChanges();
    void resetForm();
    void chooseProvince(const std::optional<QString>& province);
    void chooseDistrict(const std::optional<QString>& district);
    void chooseType(BuildingType type);
    void setActive(bool active);
    // Messages of a failed validation (empty: valid); shown under the fields.
    QStringList validate();

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    OwnedTask<void> offerNewerValues(QString sentence);
    OwnedTask<void> loadCityData();
    void restoreStateFromNavigation();
    void fillFields();
    void refreshProvinceBox();
    void refreshDistrictBox();
    void refreshStatus();
    void refreshSave();
    void markChanged(bool changed);
    QLabel* errorLabel(const QString& key);
    void clearError(const QString& key);
    QWidget* buildBasicCard(bool withStatus);
    QWidget* buildLocationCard();
    void showSaving(bool saving);

    Building m_building;
    BuildingService* m_service;
    BuildingType m_typeValue;
    bool m_active;
    std::optional<QString> m_province;
    std::optional<QString> m_district;
    QStringList m_districts;
    bool m_changed = false;
    bool m_saving = false;
    bool m_filling = false;

    QStackedLayout* m_stack = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_maintenance = nullptr;
    QLineEdit* m_tax = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_provinceBox = nullptr;
    QComboBox* m_districtBox = nullptr;
    ToggleSwitch* m_switch = nullptr;
    QLabel* m_statusTitle = nullptr;
    QLabel* m_statusText = nullptr;
    QHash<QString, QLabel*> m_errors;
    BusyButton* m_save = nullptr;
    QPushButton* m_clear = nullptr;
};
