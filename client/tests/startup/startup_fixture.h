#pragma once

// A real local backend with the service registry as start-up fills it, and the
// device side (preferences, session storage, encryption key) kept in memory,
// with a clock the test moves.
//
//   StartupBackend b;
//   b.setup();                                   // setupServiceLocator
//   auto manager = b.server.createUser("manager");
//   AuthProvider auth(b.registry, b.authOptions());

#include "app/service_locator_setup.h"
#include "platform/core/app_lifecycle.h"
#include "platform/core/preferences.h"
#include "providers/auth_provider.h"
#include "services/cache/data_cache_service.h"
#include "services/core/backend_client.h"
#include "services/core/service_locator.h"
#include "services/core/session_storage.h"
#include "services/data_preloader_service.h"
#include "services/security/encryption_service.h"
#include "services/storage_service.h"
#include "services/security/key_store.h"
#include "services/edge_function_service.h"
#include "services/supabase/supabase_auth_service.h"
#include "support/backend_process.h"
#include "support/backend_testing.h"
#include "support/held_replies.h"
#include "support/wait_for.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace startup_test {

using backend::testing::TestBackend;
using backend::testing::TestUser;

class MemoryKeyStore : public KeyStore {
public:
    QCoro::Task<std::optional<QString>> read() override { co_return std::optional<QString>(m_key); }
    QCoro::Task<void> write(QString keyText) override
    {
        m_key = keyText;
        co_return;
    }
    QCoro::Task<void> remove() override
    {
        m_key.reset();
        co_return;
    }

private:
    std::optional<QString> m_key;
};

// A clock the test sets.
struct TestClock {
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(FirmTime::now());
    ClockFn fn() const
    {
        return [now = now] { return *now; };
    }
    void advance(qint64 seconds) { *now = now->addSecs(seconds); }
};

inline std::unique_ptr<EncryptionService> memoryEncryption(Preferences& preferences)
{
    auto service = std::make_unique<EncryptionService>(preferences, std::make_unique<MemoryKeyStore>(),
                                                       QStringLiteral("test-fallback-phrase"));
    test::waitFor(service->initializeAsync());
    return service;
}

class StartupBackend {
public:
    // heldInFront: the program reaches the backend through a HeldReplies
    // step (`held`) whose answers a test can hold back. ownProcess: through
    // the backend program run as a process on the server's database
    // (`process`), which a test can stop where it stands.
    explicit StartupBackend(const TestBackend::Options& options = {}, bool heldInFront = false, bool ownProcess = false)
        : server(options)
    {
        if (heldInFront)
            held = std::make_unique<test::HeldReplies>(server.baseUrl());
        else if (ownProcess)
            process = std::make_unique<backend::testing::BackendProcess>(server);
        BackendClientOptions clientOptions;
        clientOptions.autoRefreshToken = false;
        auto made = std::make_shared<BackendClient>(url(), QString::fromLatin1(server.anonKey()),
                                                    clientOptions, sessions);
        client = made.get();
        registry.registerOwned<BackendClient>(made);
        registry.registerOwned<DataCacheService>(std::make_shared<DataCacheService>(clock.fn()));
        registry.registerOwned<DataPreloaderService>(
            std::make_shared<DataPreloaderService>(registry.get<DataCacheService>(), clock.fn()));
        registry.registerInstance<EncryptionService>(*encryption);
        // The program's takes the client library's shared client, which tests do not start.
        registry.registerOwned<StorageService>(std::make_shared<StorageService>(*client));
    }

    ~StartupBackend() { registry.reset(); }

    void setup()
    {
        test::waitFor(setupServiceLocator(registry, false, QString::fromLatin1(server.anonKey()), url()));
    }

    // Where the program finds the backend.
    QString url() const { return held ? held->url() : process ? process->url() : server.baseUrl(); }

    // The program's authentication service, with a short pause between
    // profile attempts; before setup().
    void registerQuickAuthService()
    {
        ServiceLocator& r = registry;
        r.registerLazySingleton<IAuthService>([&r]() -> std::shared_ptr<IAuthService> {
            SupabaseAuthServiceOptions quick;
            quick.profileRetryDelay = std::chrono::milliseconds(50);
            return std::make_shared<SupabaseAuthService>(r.get<BackendClient>(), r.get<EdgeFunctionService>(),
                                                         r.get<DataCacheService>(), nullptr, nullptr, quick);
        });
    }

    // Background work of a sign-in (preloading, the profile fetch) has ended.
    void settle()
    {
        auto& service = dynamic_cast<SupabaseAuthService&>(registry.get<IAuthService>());
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !registry.get<DataPreloaderService>().isPreloading() && service.pendingProfileFetches() == 0;
        }, test::kPatienceMs));
    }

    AuthProviderOptions authOptions()
    {
        AuthProviderOptions options;
        options.clock = clock.fn();
        options.preferences = preferences.get();
        options.lifecycle = &lifecycle;
        return options;
    }

    // The onboarding is done and this is not the first start of an installation.
    void startedBefore()
    {
        preferences->setBool(QStringLiteral("has_seen_onboarding"), true);
        preferences->setBool(QStringLiteral("is_app_installed"), false);
    }

    DataCacheService& cache() { return registry.get<DataCacheService>(); }

    // Inserts one row as the database owner and returns its id.
    QString addRow(const QString& table, const QJsonObject& columns)
    {
        QStringList names;
        for (const QString& key : columns.keys())
            names.append(QString::fromUtf8(backend::quoteIdentifier(key)));
        const QByteArray quotedTable = "public." + backend::quoteIdentifier(table);
        const QByteArray list = names.join(", ").toUtf8();
        const QByteArray sql = "INSERT INTO " + quotedTable + " (" + list + ") SELECT " + list +
                               " FROM jsonb_populate_record(NULL::" + quotedTable + ", $1::jsonb) RETURNING id::text";
        return server.sql(sql, {QJsonDocument(columns).toJson(QJsonDocument::Compact)}).text(0, 0);
    }

    // The calls of an edge-function action that reached the backend.
    int calls(const QString& function, const QString& action) const
    {
        return int(server.functionCalls(function, action).size());
    }

    TestBackend server;
    std::unique_ptr<test::HeldReplies> held;
    std::unique_ptr<backend::testing::BackendProcess> process;
    TestClock clock;
    std::shared_ptr<MemorySessionStorage> sessions = std::make_shared<MemorySessionStorage>();
    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::unique_ptr<EncryptionService> encryption = memoryEncryption(*preferences);
    AppLifecycleSource lifecycle;
    ServiceLocator registry;
    BackendClient* client = nullptr;
};

} // namespace startup_test
