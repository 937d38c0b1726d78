#include "services/core/base_service.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

QString BaseService::serviceClassName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
    const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
    return scope >= 0 ? name.mid(scope + 2) : name;
}

void BaseService::logInfo(const QString& message) const
{
    Logger::info(prefix() + message);
}

void BaseService::logWarning(const QString& message) const
{
    Logger::warning(prefix() + message);
}

void BaseService::logError(const QString& message) const
{
    Logger::error(prefix() + message);
}
