#pragma once

#include "enums/issue_severity.h"
#include "layouts/screen.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class BusyButton;
class EnumDropdown;
class IElevatorService;
class IIssueService;
class IssueSeverityPicker;
class IssueUrgencyBox;
class QLabel;
class QWidget;
class TextInput;

struct ReportIssueDeps {
    IIssueService* issues = nullptr;
    IElevatorService* elevators = nullptr; // tells a stored elevator from the stand-in of a failed read
    std::function<std::optional<User>()> signedInUser;

    static ReportIssueDeps fromRegistry(ServiceLocator& registry);
};

// The short fault report at an elevator outside a maintenance: a category, a
// description, an emergency tick or a severity. The page closes with true
// after the issue was added. An elevator that could not be read gets no
// report: the card says so and the button stays off.
class ReportIssueScreen : public Screen {
    Q_OBJECT
public:
    // elevatorName: empty shows the id in its place.
    ReportIssueScreen(QString elevatorId, QString elevatorName, QString buildingName, ReportIssueDeps deps,
                      const ScreenContext& context = ScreenContext::page(), QWidget* parent = nullptr);

    OwnedTask<void> submitIssue();
    // Reads the elevator once; false when it could not be read.
    OwnedTask<bool> checkElevator();

    bool isBusy() const { return m_busy; }
    // The id every attempt of this report sends.
    const QString& issueId() const { return m_issueId; }
    std::optional<bool> elevatorReadable() const { return m_elevatorReadable; }
    IssueSeverity selectedSeverity() const;

    // Views (tests).
    EnumDropdown* categoryField() const { return m_category; }
    TextInput* descriptionField() const { return m_description; }
    IssueUrgencyBox* urgencyBox() const { return m_urgent; }
    IssueSeverityPicker* severityPicker() const { return m_severity; }
    BusyButton* submitButton() const { return m_submit; }

private:
    QWidget* buildElevatorCard();
    QWidget* buildDetailsCard();
    QWidget* buildSeverityCard();
    bool validate();
    void redraw();

    QString m_elevatorId;
    QString m_elevatorName;
    QString m_buildingName;
    ReportIssueDeps m_deps;
    bool m_busy = false;
    std::optional<bool> m_elevatorReadable;
    bool m_standInName = false; // the opener named the stand-in of a failed read
    // one id for every attempt: a retry after a lost reply is told apart from a new fault
    QString m_issueId;

    QLabel* m_elevatorLine = nullptr;
    QLabel* m_unreadable = nullptr;
    EnumDropdown* m_category = nullptr;
    TextInput* m_description = nullptr;
    IssueUrgencyBox* m_urgent = nullptr;
    QWidget* m_severityArea = nullptr;
    IssueSeverityPicker* m_severity = nullptr;
    BusyButton* m_submit = nullptr;
};
