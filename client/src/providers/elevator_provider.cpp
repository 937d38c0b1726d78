#include "providers/elevator_provider.h"

#include "services/interfaces/i_elevator_service.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <exception>

namespace {

void providerLine(const QString& line)
{
    QTextStream(stdout) << line << Qt::endl;
}

} // namespace

ElevatorProvider::ElevatorProvider(IElevatorService& elevators, bool loadAtOnce, QObject* parent)
    : QObject(parent), m_service(elevators)
{
    providerLine(QStringLiteral("ElevatorProvider initialized"));
    if (loadAtOnce)
        QCoro::connect(loadElevators(true), this, [] {});
}

OwnedTask<void> ElevatorProvider::loadElevators(bool silentLoad)
{
    QPointer<ElevatorProvider> self(this);
    if (!silentLoad)
        emit changed();
    providerLine(QStringLiteral("ElevatorProvider - Loading elevators..."));
    try {
        const QList<Elevator> loaded = co_await m_service.getElevators();
        if (!self)
            co_return;
        QList<Elevator> unique;
        QSet<QString> seen;
        QStringList statuses;
        for (const Elevator& e : loaded) {
            if (seen.contains(e.id))
                continue;
            seen.insert(e.id);
            unique.append(e);
            statuses.append(e.status);
        }
        m_elevators = unique;
        providerLine(QStringLiteral("ElevatorProvider - Loaded %1 unique elevators").arg(unique.size()));
        providerLine(QStringLiteral("ElevatorProvider - Elevator statuses: [") + statuses.join(QStringLiteral(", ")) +
                     QLatin1Char(']'));
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        providerLine(QStringLiteral("ElevatorProvider - Error loading elevators: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        if (!self)
            co_return;
        providerLine(QStringLiteral("ElevatorProvider - Error loading elevators: unknown error"));
    }
    if (!silentLoad)
        emit changed();
}
