#pragma once

#include "layouts/screen.h"
#include "models/issue.h"
#include "models/issue_part.h"
#include "screens/issues/approval/approval_rules.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class BusyButton;
class FormTextField;
class IIssueService;
class IssuePartItem;
class IssueService;
class QCheckBox;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// What both approval screens share: the parts being priced with their
// unit-price fields (keyed "<name>_<index>"), the labour and remark fields,
// the free-repair flag, the costs, the approve button with its busy state,
// the desktop view state in the screen's own navigation entry, and the
// approval's ending (message, then the pending list or the closed page).
class ApprovalScreenBase : public Screen {
    Q_OBJECT
public:
    ApprovalScreenBase(Issue issue, IIssueService* issues, QString name, const ScreenContext& context,
                       QWidget* parent = nullptr);
    ~ApprovalScreenBase() override;

    const Issue& issue() const { return m_issue; }
    const QList<IssuePart>& parts() const { return m_parts; }
    bool isFree() const { return m_isFree; }
    void setFree(bool free);
    ApprovalRules::Costs calculateCosts() const;
    QVariantMap savedState() const;

    // Fields (tests).
    FormTextField* laborField() const { return m_labor; }
    FormTextField* remarkField() const { return m_remark; }
    FormTextField* priceField(const QString& key) const { return m_priceFields.value(key); }
    QStringList priceKeys() const { return m_keys; }
    QCheckBox* freeBox() const { return m_freeBox; }
    BusyButton* approveButton() const { return m_approve; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QLabel* totalLabel() const { return m_total; }
    QLabel* partsCostLabel() const { return m_partsCost; }
    QLabel* laborCostLabel() const { return m_laborCost; }
    bool isBusy() const { return m_busy; }

    // The approve button's work: validation, the sending, the ending.
    OwnedTask<void> approveIssue();

protected:
    // The parts to price; builds their unit-price fields.
    void setParts(QList<IssuePart> parts);
    // Subclasses send the approval (and any follow-up).
    virtual OwnedTask<void> sendApproval(std::optional<double> labour, ApprovalRules::Costs costs) = 0;
    // Keys beyond the five shared ones.
    virtual void addSavedState(QVariantMap&) const {}
    void setBusy(bool busy);
    virtual void busyChanged() {}

    // Views of the shared fields.
    QWidget* partRows(const QString& emptyText);
    QWidget* laborRow(bool withCaption);
    QWidget* freeRow(bool withSubtitle, const QString& caption = QStringLiteral("Ücretsiz Onarım"));
    // The total ("ÜCRETSİZ" or the figure) with the two cost rows when not free.
    QWidget* costSummary(bool withVatNote);
    QWidget* approveButtonView();
    // A scrolling column over the whole content, the one form.
    QVBoxLayout* scrollingColumn(QWidget* host, const QColor& ground);
    // The page of that column (`column`) in a stack whose second page, on
    // the small screen, is a progress ring that takes the whole content
    // while showBusyPage(true).
    QWidget* pageStack(const QColor& ground, QVBoxLayout*& column);
    void showBusyPage(bool busy);
    // Runs after every change of a price, the labour or the free flag.
    void addRefresher(std::function<void()> refresher) { m_refreshers.append(std::move(refresher)); }
    void refresh();
    std::shared_ptr<IssueService> service() const { return m_service; }

    void onFirstFrame() override;
    void onLeave() override;

    Issue m_issue;
    QString m_name;

private:
    void restoreState();
    void saveState();
    bool validate();

    std::shared_ptr<IssueService> m_service;
    std::optional<QString> m_ownEntry;
    QList<IssuePart> m_parts;
    QStringList m_keys;
    QHash<QString, FormTextField*> m_priceFields;
    QList<QPointer<IssuePartItem>> m_partItems;
    FormTextField* m_labor = nullptr;
    FormTextField* m_remark = nullptr;
    QCheckBox* m_freeBox = nullptr;
    BusyButton* m_approve = nullptr;
    QScrollArea* m_scroll = nullptr;
    QStackedLayout* m_pages = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_partsCost = nullptr;
    QLabel* m_laborCost = nullptr;
    bool m_isFree = false;
    bool m_busy = false;
    QList<std::function<void()>> m_refreshers;
};
