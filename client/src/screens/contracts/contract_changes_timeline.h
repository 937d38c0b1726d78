#pragma once

#include "models/contract_change.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class ContractChangeService;
class QVBoxLayout;

// A contract's change history: one entry per change, newest first, each with
// its icon, sentence and time. It reads the changes when it is made; the page
// around it scrolls.
class ContractChangesTimeline : public QWidget {
    Q_OBJECT
public:
    ContractChangesTimeline(ContractChangeService& service, QString contractId, QWidget* parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    const QList<ContractChange>& changes() const { return m_changes; }

private:
    QCoro::Task<void> load();
    void show(const QList<ContractChange>& changes);
    void showMessage(const QString& text, bool error);

    ContractChangeService& m_service;
    QString m_contractId;
    QVBoxLayout* m_column;
    QList<ContractChange> m_changes;
    bool m_loaded = false;
};
