/*
 * Records raw return addresses when a failure is constructed and resolves them to names only when
 * a trace is asked for. Failures held as an exception_ptr are rethrown locally to learn their
 * type, both for their trace and for the text a user reads.
 */
#include "utils/app_exception.h"

#include <QStringList>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

AppException::AppException(QString message) : m_message(std::move(message))
{
    // Addresses only; names are looked up when the trace is printed.
    void* frames[48];
    // A deeper stack keeps its innermost 48 frames; count is the number actually filled.
    const int count = ::backtrace(frames, 48);
    m_frames.reserve(count);
    for (int i = 0; i < count; ++i)
        m_frames.append(frames[i]);
}

QString AppException::toString() const
{
    return QStringLiteral("Exception: ") + m_message;
}

const char* AppException::what() const noexcept
{
    // Kept in a member because the returned pointer must outlive this call; it holds until the
    // next what() or the object's end.
    m_what = toString().toUtf8();
    return m_what.constData();
}

QString AppException::stackTrace() const
{
    if (m_frames.isEmpty())
        return {};
    // One malloc'd block holds the array and its strings, so a single free releases both.
    std::unique_ptr<char*, void (*)(void*)> symbols(
        ::backtrace_symbols(const_cast<void* const*>(m_frames.constData()), int(m_frames.size())), std::free);
    if (!symbols)
        return {};
    QStringList lines;
    // The first frame is this constructor.
    for (qsizetype i = 1; i < m_frames.size(); ++i) {
        QString line = QString::fromLocal8Bit(symbols.get()[i]);
        // "binary(_ZN3Foo3barEv+0x1c) [0x...]": demangle the name in brackets.
        const qsizetype open = line.indexOf(QLatin1Char('('));
        const qsizetype plus = line.indexOf(QLatin1Char('+'), open);
        // A frame without a symbol, "binary(+0x1c)", has nothing between the marks and stays as it
        // is.
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            int status = 0;
            std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status),
                                                        std::free);
            // Names that are not mangled C++, such as main, fail here and keep their raw form.
            if (status == 0 && name)
                line = line.left(open + 1) + QString::fromUtf8(name.get()) + line.mid(plus);
        }
        lines.append(QStringLiteral("#%1 %2").arg(i - 1).arg(line));
    }
    return lines.join(QLatin1Char('\n'));
}

QString AppException::stackTraceOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& e) {
        const QString trace = e.stackTrace();
        if (!trace.isEmpty())
            return trace;
    } catch (...) {
    }
    return QStringLiteral("(not recorded for this error)");
}

QString userTextOf(const std::exception& failure)
{
    static const QString prefix = QStringLiteral("Exception: ");
    const auto* app = dynamic_cast<const AppException*>(&failure);
    QString text = app ? app->userText() : QString::fromUtf8(failure.what());
    // Repeated wrapping stacks prefixes: "Exception: Exception: x" ends as "x".
    while (text.startsWith(prefix))
        text = text.mid(prefix.size());
    return text.trimmed();
}

QString userTextOf(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return userTextOf(e);
    } catch (...) {
    }
    return {};
}
