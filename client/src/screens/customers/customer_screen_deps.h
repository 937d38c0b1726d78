#pragma once

#include "documents/document_assets.h"
#include "utils/clock.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class AuthProvider;
class BackendClient;
class DataCacheService;
class EdgeFunctionService;
class ICustomerService;
class QWidget;

// What the customer screens read and write through. Each screen makes its
// own customer facade over these (all facades share the one data cache).
struct CustomerScreenDeps {
    ICustomerService* customers = nullptr;
    EdgeFunctionService* functions = nullptr;
    DataCacheService* cache = nullptr;
    // The direct function calls of the uniqueness checks.
    BackendClient* client = nullptr;
    // None: nobody is signed in.
    AuthProvider* auth = nullptr;
    ExportEnvironment exports;
    // Pages the small-screen forms push, by screen name; none: nothing opens.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
    ClockFn clock;
};
