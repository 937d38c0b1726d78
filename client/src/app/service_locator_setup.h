#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

class BackendClient;
class ServiceLocator;

// Fills the service registry once, in a fixed order, and checks that the
// critical services can be resolved. Every row is registered only when its
// type is not registered yet, so an entry put in place before (a test's own
// implementation) stays, and a second call changes nothing. Fails with
// "Failed to setup service locator: " and the cause; entries registered before
// the failure stay.
//
// A service built by a later part of the program joins with one row in the
// table of service_locator_setup.cpp (and, for a critical one, one line in the
// critical list).
QCoro::Task<void> setupServiceLocator(ServiceLocator& registry, bool initializedSupabase, QString anonKey,
                                      QString url);

// Checks that the critical services are registered (failing with "One or
// more critical services failed to register: " and the first missing one),
// then resolves those the program needs at once.
void verifyServiceRegistration(ServiceLocator& registry);

// The backend client: the client library's shared one when start-up
// initialised it, else one built from URL and key.
std::shared_ptr<BackendClient> getOrCreateSupabaseClient(bool initializedSupabase, const QString& anonKey,
                                                         const QString& url);
std::shared_ptr<BackendClient> createDirectSupabaseClient(const QString& url, const QString& anonKey);
bool isSupabaseInitialized();
