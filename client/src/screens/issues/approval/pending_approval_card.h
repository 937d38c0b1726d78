#pragma once

#include "models/customer.h"
#include "models/issue.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class CardGridView;
class IBuildingService;
class ICustomerService;
class IElevatorService;
class QPainter;
template <typename Row>
class RowCardModel;

// One issue waiting for approval as a card: title and urgency, building,
// technician, the building's manager with his phone, the technician's
// resolution and the approve button. The card looks the same in the desktop
// grid and the small-screen list. Cards are painted in a CardGridView (one
// view, not a widget per issue); each card loads its elevator and building
// manager once, when it is first painted.
class PendingApprovalCard : public QObject {
    Q_OBJECT
public:
    static constexpr int kHeight = 380;

    struct Deps {
        IElevatorService* elevators = nullptr;
        ICustomerService* customers = nullptr;
        IBuildingService* buildings = nullptr;
    };
    // What a card has loaded.
    struct Data {
        bool loading = true;
        std::optional<QString> error;
        QString buildingName;
        std::optional<Customer> manager;
    };

    explicit PendingApprovalCard(Deps deps, QObject* parent = nullptr);

    // Paints the cards of `model` in `grid`; the approve button of a card runs
    // `approve` with its issue, a tap elsewhere `open`.
    void install(CardGridView* grid, RowCardModel<Issue>* model, std::function<void(const Issue&)> approve);
    // The small screen's list: while `shown` holds, `paint` draws the compact
    // item of an issue (its row) and a tap anywhere on it runs `approve`; a
    // card opens only through its button.
    struct Compact {
        std::function<bool()> shown;
        std::function<void(QPainter*, const QRect&, const Issue&, int row)> paint;
    };
    void install(CardGridView* grid, RowCardModel<Issue>* model, std::function<void(const Issue&)> approve, Compact compact);

    // The card's state for an issue (starts the loading the first time).
    const Data& dataFor(const Issue& issue);
    bool hasData(const QString& issueId) const { return m_data.contains(issueId); }
    static void paint(QPainter* p, const QRect& card, const Issue& issue, const Data& data, bool hovered);
    // The approve button in card coordinates; the error card has none.
    static QRect approveRect(const QRect& card);
    static QString approveText(const Issue& issue);
    // The texts the card shows, for tests and the painter.
    static QString buildingLine(const Data& data);
    static QString technicianLine(const Issue& issue);
    static QString managerLine(const Data& data);
    static QString errorLine(const Data& data);

    OwnedTask<void> fetchData(Issue issue);

signals:
    void changed();

private:
    Deps m_deps;
    QHash<QString, Data> m_data;
};
