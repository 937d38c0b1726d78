#pragma once

#include "enums/elevator_type.h"
#include "layouts/screen.h"
#include "models/block.h"
#include "models/building.h"
#include "models/contract.h"
#include "models/elevator.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>

#include <memory>
#include <optional>

class BackendClient;
class IBlockService;
class IContractService;
class IElevatorService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

struct AddOutsideElevatorDeps {
    IBlockService* blocks = nullptr;
    IContractService* contracts = nullptr;
    IElevatorService* elevators = nullptr;
    BackendClient* backend = nullptr; // the signed-in session
};

// Adds one elevator to a building outside its maintenance contract, in an
// existing block or a new one, attached to the building's active contract,
// with its technical data, monthly fee and warranty.
class AddOutsideElevatorScreen : public Screen {
    Q_OBJECT
public:
    AddOutsideElevatorScreen(Building building, AddOutsideElevatorDeps deps, const ScreenContext& context,
                             QWidget* parent = nullptr);
    ~AddOutsideElevatorScreen() override;

    OwnedTask<void> loadData();
    OwnedTask<void> saveElevator();
    // The field messages of a save started now; empty: the form is valid.
    QHash<QString, QString> validate() const;
    QJsonObject elevatorData(const QString& blockName) const;

    void setNewBlock(bool on);
    void setWarranty(bool on);
    void setWarrantyEnd(const std::optional<QDate>& date);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const std::optional<QString>& errorMessage() const { return m_error; }
    const QList<Block>& blocks() const { return m_blocks; }
    const QList<Contract>& contracts() const { return m_contracts; }
    const std::optional<QString>& selectedContractId() const { return m_contractId; }
    const std::optional<QString>& selectedBlockId() const { return m_blockId; }
    QLineEdit* field(const QString& objectName) const;
    QPushButton* saveButton() const { return m_save; }
    QStringList shownTexts() const;

protected:
    void onFirstFrame() override;

private:
    struct NewBlock {
        int floors = 0;
        QString name;
        QString id;
    };
    // What a save writes, taken from the form when it starts.
    struct Addition {
        AddOutsideElevatorDeps deps;
        QString buildingId;
        QString userId;
        std::optional<QString> contractId;
        std::optional<NewBlock> newBlock;
        std::optional<QString> blockId;
        QJsonObject data;
    };
    struct Added {
        std::optional<Block> block;
        std::optional<Elevator> elevator;
    };
    // The new block (unless `added` holds it from an earlier try), then the
    // elevator: both are written whether or not the screen is still open.
    static QCoro::Task<void> addElevator(Addition work, std::shared_ptr<Added> added);
    void build();
    void redraw();
    QWidget* buildForm();

    Building m_building;
    AddOutsideElevatorDeps m_deps;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_error;
    QList<Block> m_blocks;
    QList<Contract> m_contracts;
    std::optional<QString> m_contractId;
    std::optional<QString> m_blockId;
    bool m_newBlock = false;
    bool m_warranty = false;
    // The elevator's key, made once: a save sent again finds the elevator the first one added.
    QString m_creationKey;
    // the new block's id for the screen's life: a block whose answer was lost is found again, not made twice
    QString m_blockKey;
    std::optional<QDate> m_warrantyEnd;
    // the fee text the user typed: a default fee arriving later does not overwrite it
    bool m_feeTyped = false;
    // the block a failed save created: a retry reuses it
    std::optional<Block> m_createdBlock;

    QHash<QString, QLineEdit*> m_fields;
    QHash<QString, QLabel*> m_messages;
    QComboBox* m_blockChoice = nullptr;
    QComboBox* m_typeChoice = nullptr;
    QCheckBox* m_newBlockBox = nullptr;
    QCheckBox* m_gearBox = nullptr;
    QCheckBox* m_motorBox = nullptr;
    QCheckBox* m_vatBox = nullptr;
    QCheckBox* m_warrantyBox = nullptr;
    QPushButton* m_warrantyRow = nullptr;
    QWidget* m_existingBlock = nullptr;
    QWidget* m_newBlockFields = nullptr;
    QWidget* m_noBlocks = nullptr;
    QWidget* m_errorCard = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_noContract = nullptr;
    QWidget* m_contractCard = nullptr;
    QVBoxLayout* m_contractColumn = nullptr;
    QPushButton* m_save = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_formView = nullptr;
};
