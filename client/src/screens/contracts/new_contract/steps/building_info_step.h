#pragma once

#include "enums/building_type.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class BackendClient;
class ContractFormProvider;
class EnumDropdown;
class FieldCheckMark;
class FormTextField;
class QFrame;
class QLabel;
class QVBoxLayout;

// The wizard's building step: type, name, province and district, address, tax
// number (checked against the other buildings, advisory only) and tax office,
// and the blocks with their elevator counts and serial numbers under the
// contract's limit of 15 elevators. The step keeps nothing of its own: it
// loads the contract form when built and writes every edit back at once,
// validating the whole step on each save.
class BuildingInfoStep : public ContractWizardStep {
    Q_OBJECT
public:
    static constexpr int kMaxBlocks = 15;

    BuildingInfoStep(ContractFormProvider* form, BackendClient* client, QWidget* parent = nullptr);

    bool validateStep() override;
    void saveStep() override;

private:
    struct BlockControls {
        QFrame* card = nullptr;
        FormTextField* name = nullptr;
        FormTextField* count = nullptr;
        QLabel* serialTitle = nullptr;
        QVBoxLayout* serialColumn = nullptr;
        QList<FormTextField*> serials;
    };

    bool isImportMode() const;
    void loadFromProvider();
    void saveToProvider();
    // Building fields and tax data alone, unvalidated.
    void writeBuildingInfo();
    void loadCityData();
    void fillProvinces();
    void updateDistrictsForProvince(const QString& province);
    void refreshTaxField();
    void refreshBanner();
    bool validateFields();
    // The message of a serial number field's text, none when it passes.
    std::optional<QString> serialProblem(const QString& text) const;

    void onBlockCountEdited(const QString& text);
    void onElevatorCountEdited(int block, const QString& text);
    void onTaxNumberEdited(const QString& text);
    OwnedTask<void> validateTaxNumberUnique(QString text);

    // The blocks section.
    void recreateBlockControllers(const QStringList& names, const QList<int>& counts);
    void updateBlockControllers(int count);
    void updateElevatorSerialControllers(int block, int count);
    void loadSerialNumbersForBlock(int block, const QStringList& serialNumbers);
    void saveSerialNumbersToProvider(int block);
    BlockControls makeBlock(int index, const QString& name, int count);
    FormTextField* makeSerialField(int block, int index);
    void removeLastBlock();

    QPointer<ContractFormProvider> m_form;
    BackendClient* m_client;

    QLabel* m_bannerTotal = nullptr;
    QLabel* m_bannerSlots = nullptr;
    QLabel* m_bannerMaximum = nullptr;
    EnumDropdown* m_type = nullptr;
    FormTextField* m_name = nullptr;
    EnumDropdown* m_province = nullptr;
    EnumDropdown* m_district = nullptr;
    FormTextField* m_address = nullptr;
    QWidget* m_taxNotice = nullptr;
    FormTextField* m_taxNumber = nullptr;
    FieldCheckMark* m_taxMark = nullptr;
    FormTextField* m_taxOffice = nullptr;
    FormTextField* m_blockCount = nullptr;
    QVBoxLayout* m_blockColumn = nullptr;
    QList<BlockControls> m_blocks;

    BuildingType m_buildingType = BuildingType::apartment;
    int m_blockTotal = 1;
    std::optional<QString> m_chosenProvince = QStringLiteral("İZMİR");
    std::optional<QString> m_chosenDistrict;
    QStringList m_districtOptions;
    bool m_isLoadingFromProvider = false;
    bool m_isCheckingTaxNumber = false;
    bool m_taxNumberChecked = false;
    std::optional<QString> m_taxNumberMessage;
};
