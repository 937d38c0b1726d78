#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>

// The one logger: plain lines on standard output, no levels, no time stamps.
class Logger {
public:
    static void info(const QString& message);
    static void warning(const QString& message);
    static void error(const QString& message);
    static void error(const QString& message, const QString& error);
    static void error(const QString& message, const std::exception& error);
    static void error(const QString& message, const std::exception_ptr& error);
    static void error(const QString& message, const std::optional<QString>& error);
    // Built by callers, never written.
    static void debug(const QString&) {}
    // A bare line without a level prefix (diagnostics of record readers).
    static void print(const QString& line);

    // Lines go here instead of stdout while set (tests capture output this way).
    using Sink = std::function<void(const QString& line)>;
    static void setSink(Sink sink);

    // The text form of an error object as the log and the user see it.
    static QString errorText(const std::exception& error);
    static QString errorText(const std::exception_ptr& error);
    // What the log writes for a failure (its technical form where it has one).
    static QString logText(const std::exception& error);

private:
    static void write(const QString& line);
};

// Captures the logger's lines for the lifetime of the object.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const;
    bool contains(const QString& fragment) const;
    void clear();

private:
    QStringList* m_lines;
};
