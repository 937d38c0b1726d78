#pragma once

#include "layouts/screen.h"
#include "utils/clock.h"

#include <QJsonObject>

class QVBoxLayout;

// One activation or deactivation of the status-change dashboard in full:
// when and what changed, the customer and technician, the building's
// figures and fee, the reason and note, and the elevators that changed. A
// read-only view: it loads and writes nothing. The desktop form sits in the
// manager frame; the small-screen form is a pushed page with its own bar.
class EntityStatusDetailScreen : public Screen {
    Q_OBJECT
public:
    EntityStatusDetailScreen(QJsonObject selectedEntityStatus, bool isEntityStatusActivation,
                             const ScreenContext& context, QWidget* parent = nullptr, ClockFn clock = {});

    const QJsonObject& statusChange() const { return m_row; }
    bool isActivation() const { return m_activation; }
    // Whether the elevator section is shown (building rows with a non-empty list).
    bool showsElevators() const;

private:
    QWidget* buildDesktopContent();
    QWidget* buildMainCard();
    QWidget* buildCustomerInfoCard();
    QWidget* buildBuildingDetailsCard();
    QWidget* buildElevatorsCard();
    QWidget* buildMobileContent();
    void addReasonAndNote(QVBoxLayout* column, bool dividers) const;
    QColor statusColor() const;
    QString shownDate() const;
    QString feeText() const;

    QJsonObject m_row;
    bool m_activation;
    ClockFn m_clock;
};
