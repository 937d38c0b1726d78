#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class BackendClient;
class ContractService;
class Preferences;
class QWidget;

// What the contract list screens read through.
struct ContractsListDeps {
    ContractService* contracts = nullptr;
    // The signed-in session: its user's id and the role of its metadata.
    BackendClient* client = nullptr;
    // Device preferences (the hub's guide card); none: the shared ones.
    Preferences* preferences = nullptr;
    // Pages the small-screen forms push, by screen name; none: nothing opens.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
};
