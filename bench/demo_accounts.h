#pragma once

// What the local backend with its demo data leaves for the benchmarks: the
// demo accounts (role, e-mail, phone, password on each line) and the
// program's environment file (NAME=value lines).

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

struct DemoLogin {
    QString role, email, phone, password;
};

inline QList<DemoLogin> readDemoAccounts(const QString& accountsFile)
{
    QList<DemoLogin> accounts;
    QFile file(accountsFile);
    if (!file.open(QIODevice::ReadOnly))
        return accounts;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QStringList parts = QString::fromUtf8(raw).simplified().split(QLatin1Char(' '));
        if (parts.size() == 4)
            accounts.append({parts[0], parts[1], parts[2], parts[3]});
    }
    return accounts;
}

// The phone and password of the first account of the role.
inline bool readDemoAccount(const QString& accountsFile, const QString& role, QString& phone, QString& password)
{
    for (const DemoLogin& a : readDemoAccounts(accountsFile))
        if (a.role == role) {
            phone = a.phone;
            password = a.password;
            return true;
        }
    return false;
}

inline bool readDemoManager(const QString& accountsFile, QString& phone, QString& password)
{
    return readDemoAccount(accountsFile, QStringLiteral("manager"), phone, password);
}

// A value of the program's environment file; empty when it has none.
inline QString envValue(const QString& file, const QString& name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name.toUtf8() + '='))
            return QString::fromUtf8(line.mid(name.size() + 1)).trimmed();
    return {};
}
