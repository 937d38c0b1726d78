#pragma once

// The manager's elevator detail as its sections: each card built from what
// the detail's store holds, its buttons running the screen's actions.

#include "components/detail_sections.h"
#include "utils/owned_task.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

class ElevatorDetailStore;
class Screen;
class QWidget;

// What the sections' buttons run.
struct ElevatorDetailActions {
    std::function<void()> edit;
    std::function<OwnedTask<void>()> toggleMaintenance;
    std::function<void()> editMonths;
    std::function<OwnedTask<void>()> updatePrice;
    std::function<void()> showQr;
};

class ElevatorDetailSections {
public:
    struct Options {
        bool desktop = true;
        bool manager = false;
        bool deactivated = false; // nothing acts on the elevator any more
        QDate today;
    };
    ElevatorDetailSections(const ElevatorDetailStore& store, Screen* screen, const ElevatorDetailActions& actions,
                           Options options);

    // The desktop's.
    QWidget* infoGrid() const;
    QWidget* historyCard() const;
    QWidget* desktopQrSection() const;
    QWidget* monthsCard() const;
    QWidget* desktopContractCard() const;
    // Both forms'.
    QWidget* technicalSpecs() const;
    QWidget* faultCountersCard() const;
    // The small screen's.
    QWidget* mobileQrSection() const;
    QWidget* basicInfoCard() const;
    QWidget* locationInfoCard() const;
    QWidget* maintenanceInfoCard() const;
    QWidget* mobileContractCard() const;

private:
    // Rows more than one card shows. Name, identity number, brand and model
    // open both information cards.
    QList<DetailRow> identityRows() const;
    DetailRow capacityRow() const;
    DetailRow labelColorRow() const;
    DetailRow provinceRow() const;
    QList<DetailRow> contractDateRows(const QString& startLabel, const QString& endLabel) const;
    // The warranty's state and end; the small screen picks the state's icon by its text.
    QList<DetailRow> warrantyRows(bool iconByStatusText) const;
    static QString dayText(const std::optional<QDateTime>& time);
    // The label's symbol, or the ring while its payload is read.
    static QWidget* qrImage(const QString& payload, int size);
    static QWidget* spinnerBox(int size);

    const ElevatorDetailStore& m_store;
    Screen* m_screen;
    const ElevatorDetailActions& m_actions;
    Options m_options;
};
