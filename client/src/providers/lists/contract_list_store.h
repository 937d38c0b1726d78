#pragma once

#include "models/contract.h"
#include "providers/lists/list_store.h"

#include <QList>
#include <QString>

#include <optional>

class ContractService;

// The contract list's rows: every contract the signed-in user may see, by
// the contract service and its copy. Loading until the first answer; a
// failed load keeps the rows it had and holds the user's message until the
// next load succeeds.
class ContractListStore : public ListStore {
    Q_OBJECT
public:
    explicit ContractListStore(ContractService* contracts, QObject* parent = nullptr);

    const QList<Contract>& rows() const { return m_rows; }
    const std::optional<QString>& error() const { return m_error; }

    // The service's copy unless `forceRefresh`, which clears it first.
    OwnedTask<void> load(bool forceRefresh = false);
    // "Yenile": a forced load while the list shows that it refreshes.
    OwnedTask<void> refresh();

private:
    ContractService* m_contracts = nullptr;
    QList<Contract> m_rows;
    std::optional<QString> m_error;
};
