#pragma once

#include "layouts/screen.h"
#include "models/elevator.h"
#include "utils/coloured_text.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

class BlockService;
class QLabel;
class QVBoxLayout;

namespace elevator {

// One elevator's record as it was handed over, read-only: general data with
// block and maintenance status, technical data, contract and warranty, and
// the photo section.
class ElevatorDetailScreen : public Screen {
    Q_OBJECT
public:
    ElevatorDetailScreen(Elevator elevator, BlockService& blocks, const ScreenContext& context, QWidget* parent = nullptr);

    bool isLoadingBlock() const { return m_loading; }
    const std::optional<QString>& blockName() const { return m_blockName; }

    // The rules of the maintenance rows on a given day.
    static ColouredText maintenanceStatus(const Elevator& e, const QDate& today);
    static bool currentMonthMaintenanceCompleted(const Elevator& e, const QDate& today);
    // "Belirtilmemiş" without a date, else "5/3/2025".
    static QString formatDate(const std::optional<QDateTime>& date);

private:
    OwnedTask<void> loadBlockName();
    void showBlockRow();

    Elevator m_elevator;
    BlockService& m_blocks;
    QLabel* m_blockValue = nullptr;
    std::optional<QString> m_blockName;
    bool m_loading = true;
};

} // namespace elevator
