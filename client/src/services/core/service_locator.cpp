#include "services/core/service_locator.h"

#include <QHashFunctions>

#include <cxxabi.h>
#include <cstdlib>

ServiceLocator::~ServiceLocator()
{
    reset();
}

ServiceLocator& ServiceLocator::instance()
{
    static ServiceLocator registry;
    return registry;
}

std::size_t ServiceLocator::KeyHash::operator()(const Key& key) const
{
    return key.type.hash_code() ^ (qHash(key.name) << 1);
}

void* ServiceLocator::resolve(const Key& key, const QString& label)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        throw ServiceNotRegistered(QStringLiteral("Service not registered: ") + label);
    Entry& entry = it->second;
    if (entry.instance)
        return entry.instance;
    if (entry.creating)
        throw ServiceNotRegistered(QStringLiteral("Service needs itself to be created: ") + label);
    entry.creating = true;
    try {
        // Entries are never removed while the program runs, so the reference
        // stays valid even when the factory resolves further entries.
        void* created = entry.factory();
        entry.creating = false;
        entry.instance = created;
        return created;
    } catch (...) {
        entry.creating = false;
        throw;
    }
}

void ServiceLocator::reset()
{
    // Newest first: a service goes before those it was built from.
    while (!m_owned.empty())
        m_owned.pop_back();
    m_entries.clear();
}

QString ServiceLocator::demangledName(const char* mangled)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = status == 0 && readable ? QString::fromLatin1(readable) : QString::fromLatin1(mangled);
    std::free(readable);
    return name;
}
