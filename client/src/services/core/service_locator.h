#pragma once

#include "utils/app_exception.h"

#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

// A type asked of the registry that has no entry, or a creation that needs
// itself.
class ServiceNotRegistered : public AppException {
public:
    using AppException::AppException;
};

// The owner of the program's long-lived services. Entries are keyed by a type
// and an optional instance name. An entry is immediate (an instance handed
// over) or lazy (a factory run at the first request; its result is kept and
// returned to every later request). A factory that fails passes the failure to
// the requester and leaves the entry unresolved, so the next request runs it
// again. Entries are never replaced.
//
//   registry.registerLazySingleton<IAuthService>([&] { return std::make_unique<SupabaseAuthService>(...); });
//   IAuthService& auth = registry.get<IAuthService>();
//
// Owned services are destroyed in the reverse order of their creation, so a
// service goes before the services it was built from. The program empties the
// registry before the application object goes (reset()).
class ServiceLocator {
public:
    ServiceLocator() = default;
    ~ServiceLocator();
    ServiceLocator(const ServiceLocator&) = delete;
    ServiceLocator& operator=(const ServiceLocator&) = delete;

    // The program's registry.
    static ServiceLocator& instance();

    template <typename T>
    bool isRegistered(const QString& name = {}) const
    {
        return m_entries.count(Key{std::type_index(typeid(T)), name}) > 0;
    }

    // An instance that someone else owns (a process-wide singleton).
    template <typename T>
    void registerInstance(T& instance, const QString& name = {})
    {
        Entry& entry = add<T>(name);
        entry.instance = &instance;
    }

    // An instance the registry owns from now on (or shares, for a shared_ptr).
    template <typename T>
    void registerOwned(std::shared_ptr<T> instance, const QString& name = {})
    {
        Entry& entry = add<T>(name);
        entry.instance = own(std::move(instance));
    }

    // The factory may hand out a unique_ptr (the registry owns the result) or
    // a shared_ptr that does not own (an instance that lives elsewhere; see
    // notOwned()).
    template <typename T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> factory, const QString& name = {})
    {
        Entry& entry = add<T>(name);
        entry.factory = [this, factory = std::move(factory)]() -> void* { return own(factory()); };
    }

    // A pointer for a factory's result that the registry must not delete.
    template <typename T>
    static std::shared_ptr<T> notOwned(T& instance)
    {
        return std::shared_ptr<T>(&instance, [](T*) {});
    }

    // The instance, created now when the entry is lazy. Throws
    // ServiceNotRegistered without an entry; a failing factory's exception
    // reaches the caller.
    template <typename T>
    T& get(const QString& name = {})
    {
        return *static_cast<T*>(resolve(Key{std::type_index(typeid(T)), name}, typeName<T>(name)));
    }

    // The instance, or nullptr when the type has no entry.
    template <typename T>
    T* tryGet(const QString& name = {})
    {
        return isRegistered<T>(name) ? &get<T>(name) : nullptr;
    }

    // Whether a lazy entry has been created (immediate entries always have).
    template <typename T>
    bool isCreated(const QString& name = {}) const
    {
        const auto it = m_entries.find(Key{std::type_index(typeid(T)), name});
        return it != m_entries.end() && it->second.instance;
    }

    // Destroys every owned service (newest first) and forgets every entry.
    void reset();

    // A readable name of T for messages ("IAuthService", "QString supabaseUrl").
    template <typename T>
    static QString typeName(const QString& name = {})
    {
        return demangledName(typeid(T).name()) + (name.isEmpty() ? QString() : QLatin1Char(' ') + name);
    }

private:
    struct Key {
        std::type_index type;
        QString name;
        bool operator==(const Key& other) const { return type == other.type && name == other.name; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        void* instance = nullptr;
        std::function<void*()> factory;
        bool creating = false;
    };

    template <typename T>
    Entry& add(const QString& name)
    {
        auto [it, inserted] = m_entries.try_emplace(Key{std::type_index(typeid(T)), name});
        if (!inserted)
            throw AppException(QStringLiteral("Service already registered: ") + typeName<T>(name));
        return it->second;
    }

    template <typename T>
    void* own(std::shared_ptr<T> instance)
    {
        if (!instance)
            throw AppException(QStringLiteral("Factory of %1 gave no instance").arg(typeName<T>()));
        T* raw = instance.get();
        m_owned.push_back(std::move(instance));
        return raw;
    }

    void* resolve(const Key& key, const QString& label);
    static QString demangledName(const char* mangled);

    std::unordered_map<Key, Entry, KeyHash> m_entries;
    // Instances in the order of their creation.
    std::vector<std::shared_ptr<void>> m_owned;
};

// The two names of the program's registry.
inline ServiceLocator& getIt() { return ServiceLocator::instance(); }
inline ServiceLocator& serviceLocator() { return ServiceLocator::instance(); }

// The program registry's instance of T.
template <typename T>
T& getService()
{
    return ServiceLocator::instance().get<T>();
}
