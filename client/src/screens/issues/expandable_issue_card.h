#pragma once

#include "components/expandable_card.h"
#include "models/building.h"
#include "models/issue.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class ElidedLabel;
class IBuildingService;
class IElevatorService;
class IssueService;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// What the card reads of the technician's QR session.
struct IssueCardQrSession {
    bool active = false; // validated, at a maintenance or at an issue
    std::optional<QString> elevatorId;
    bool hasIssuePermission = false;
};

struct ExpandableIssueCardDeps : CardPlaceLinks {
    IElevatorService* elevators = nullptr;
    IBuildingService* buildings = nullptr;
    std::shared_ptr<IssueService> issues;
    // None: no session.
    std::function<IssueCardQrSession()> qrSession;
    // Pages pushed over the list; none: nothing opens.
    std::function<QWidget*(const QString& issueId)> detailPage;
    std::function<QWidget*(const QString& buildingId)> mapPage;
};

// One assigned issue: collapsed, the building, the status and the report
// time; opened, the elevator's address, district and identity number, the
// building's manager (the building is read at the first opening), the
// description, and the buttons "Detay", "Harita", "Rota" and, when the QR
// session allows it, "Arıza Gidermeyi Başlat".
class ExpandableIssueCard : public ExpandableCard {
    Q_OBJECT
public:
    ExpandableIssueCard(Issue issue, ExpandableIssueCardDeps deps, QString address, QString district, QString serial,
                        QWidget* parent = nullptr);
    ~ExpandableIssueCard() override;

    const Issue& issue() const { return m_issue; }
    // A newer copy of the same issue: the card keeps its opening and its building.
    void setIssue(Issue issue, QString address, QString district, QString serial);
    bool isLoadingBuilding() const { return m_loadingBuilding; }
    const std::optional<Building>& building() const { return m_building; }
    bool mayStartWork() const;

    QString statusText() const;
    QColor statusColor() const;
    QString cardIcon() const;
    QColor cardIconColor() const;

    // The QR session changed: the start button follows it.
    void refresh();
    OwnedTask<void> loadBuilding();
    void showOnMap();
    OwnedTask<void> openRoute();
    OwnedTask<void> startWork();
    // The status change, then its message on the card or, once the list has
    // rebuilt it, on the window.
    static QCoro::Task<void> startWorkOn(std::shared_ptr<IssueService> issues, QString issueId,
                                         QPointer<ExpandableIssueCard> self, QPointer<QWidget> where);
    // The route links, in the order they are tried.
    QList<QUrl> routeLinks() const;

    int buildingLoads() const { return m_buildingLoads; }

protected:
    void expansionToggled(bool open) override;

private:
    void build();
    void showTexts();
    void update();
    void openDetail();

    Issue m_issue;
    ExpandableIssueCardDeps m_deps;
    QString m_address;
    QString m_district;
    QString m_serial;
    std::optional<Building> m_building;
    bool m_loadingBuilding = false;
    int m_buildingLoads = 0;

    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    ElidedLabel* m_issueTitle = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_buildingRow = nullptr;
    QLabel* m_addressRow = nullptr;
    QLabel* m_districtRow = nullptr;
    QLabel* m_serialRow = nullptr;
    QLabel* m_descriptionText = nullptr;
    QWidget* m_descriptionBox = nullptr;
    QPushButton* m_startButton = nullptr;
};
