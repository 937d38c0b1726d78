#include "providers/lists/contract_list_store.h"

#include "services/contract_service.h"
#include "services/core/refusal_error.h"
#include "utils/logger.h"

#include <QPointer>

#include <stdexcept>

ContractListStore::ContractListStore(ContractService* contracts, QObject* parent)
    : ListStore(parent), m_contracts(contracts)
{
    setLoading(true);
}

OwnedTask<void> ContractListStore::load(bool forceRefresh)
{
    QPointer<ContractListStore> self(this);
    setLoading(true);
    try {
        if (!m_contracts)
            throw std::runtime_error("ContractService is not registered");
        if (forceRefresh)
            m_contracts->clearAllContractsCache();
        QList<Contract> loaded = co_await m_contracts->getContracts(!forceRefresh);
        if (!self)
            co_return;
        m_rows = std::move(loaded);
        m_error.reset();
    } catch (...) {
        Logger::error(QStringLiteral("Error loading contracts"), Logger::errorText(std::current_exception()));
        if (!self)
            co_return;
        m_error = QStringLiteral("Sözleşmeler yüklenirken hata oluştu: ") + shownAfterSentence(std::current_exception());
    }
    setLoading(false);
    emit changed();
}

OwnedTask<void> ContractListStore::refresh()
{
    QPointer<ContractListStore> self(this);
    setRefreshing(true);
    co_await load(true);
    if (self)
        setRefreshing(false);
}
