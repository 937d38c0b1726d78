#pragma once

#include "models/contract_change.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class AppDialog;
class ClickableFrame;
class ContractChangeService;
class QVBoxLayout;

// A contract's change history: one entry per change in the order the backend
// gives them, each with its icon, sentence and time; a tap on an entry opens
// its details. It reads the changes when it is made; the page around it
// scrolls.
class ContractChangesTimeline : public QWidget {
    Q_OBJECT
public:
    ContractChangesTimeline(ContractChangeService& service, QString contractId, QWidget* parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    const QList<ContractChange>& changes() const { return m_changes; }
    // The tappable card of each entry, in order (tests).
    const QList<ClickableFrame*>& itemCards() const { return m_cards; }

    // The details dialog of one change, opened over `parent`.
    static AppDialog* showChangeDetails(const ContractChange& change, QWidget* parent);
    // The rows of a details map into `column`, nested maps as titled blocks.
    static void buildDetailsList(const QJsonObject& details, QVBoxLayout* column);

private:
    OwnedTask<void> load();
    void showChanges(const QList<ContractChange>& changes);
    void showMessage(const QString& text, bool error);
    void clear();

    ContractChangeService& m_service;
    QString m_contractId;
    QVBoxLayout* m_column;
    QList<ContractChange> m_changes;
    QList<ClickableFrame*> m_cards;
    bool m_loaded = false;
};
