/*
 * Sends each log line either to an installed sink or to standard output. The message methods add a
 * prefix and end in one write step, while the error overloads first reduce a failure object to
 * text and then log it as a second line. The sink is shared by the whole process, and the capture
 * class works by installing one that appends to its own list.
 */
#include "utils/logger.h"

#include "utils/app_exception.h"

#include <QStringList>

#include <cstdio>

namespace {
Logger::Sink& sink()
{
    // Built on first use, so logging also works while other static objects are still being
    // initialised.
    static Logger::Sink s;
    return s;
}
} // namespace

void Logger::setSink(Sink s)
{
    sink() = std::move(s);
}

void Logger::write(const QString& line)
{
    // A sink gets the line without the newline and replaces standard output for it.
    if (sink()) {
        sink()(line);
        return;
    }
    // One write per line so lines of interleaved operations stay whole.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushed at once, so the line doesn't wait in the buffer when output goes to a pipe or file.
    std::fflush(stdout);
}

void Logger::print(const QString& line)
{
    write(line);
}

void Logger::info(const QString& message)
{
    write(QStringLiteral("[INFO] ") + message);
}

void Logger::warning(const QString& message)
{
    write(QStringLiteral("[WARNING] ") + message);
}

void Logger::error(const QString& message)
{
    write(QStringLiteral("[ERROR] ") + message);
}

void Logger::error(const QString& message, const QString& error)
{
    write(QStringLiteral("[ERROR] ") + message);
    write(error);
}

void Logger::error(const QString& message, const std::exception& error)
{
    Logger::error(message, logText(error));
}

void Logger::error(const QString& message, const std::exception_ptr& error)
{
    if (!error) {
        Logger::error(message);
        return;
    }
    try {
        // Rethrowing is the way to reach the object behind an exception_ptr.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Logger::error(message, logText(e));
    } catch (...) {
        Logger::error(message, QStringLiteral("Unknown error"));
    }
}

void Logger::error(const QString& message, const std::optional<QString>& error)
{
    if (error)
        Logger::error(message, *error);
    else
        Logger::error(message);
}

QString Logger::errorText(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        return app->toString();
    return QString::fromUtf8(error.what());
}

QString Logger::errorText(const std::exception_ptr& error)
{
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString Logger::logText(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        return app->logText();
    return QString::fromUtf8(error.what());
}

LogCapture::LogCapture() : m_lines(new QStringList)
{
    // The lambda holds the list's address, so the sink must be cleared before the list is deleted,
    // as the destructor does.
    QStringList* lines = m_lines;
    Logger::setSink([lines](const QString& line) { lines->append(line); });
}

LogCapture::~LogCapture()
{
    Logger::setSink({});
    delete m_lines;
}

const QStringList& LogCapture::lines() const
{
    return *m_lines;
}

bool LogCapture::contains(const QString& fragment) const
{
    for (const QString& line : *m_lines)
        if (line.contains(fragment))
            return true;
    return false;
}

void LogCapture::clear()
{
    m_lines->clear();
}
