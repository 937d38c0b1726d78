#include "utils/app_exception.h"

AppException::AppException(QString message) : m_message(std::move(message)) {}

QString AppException::toString() const
{
    return QStringLiteral("Exception: ") + m_message;
}

const char* AppException::what() const noexcept
{
    m_what = toString().toUtf8();
    return m_what.constData();
}
