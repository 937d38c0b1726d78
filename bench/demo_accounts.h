#pragma once

// A demo account's phone and password from the local backend's accounts
// file (role, e-mail, phone, password on each line): the first of the role.

#include <QFile>
#include <QString>
#include <QStringList>

inline bool readDemoAccount(const QString& accountsFile, const QString& role, QString& phone, QString& password)
{
    QFile file(accountsFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QStringList parts = QString::fromUtf8(raw).simplified().split(QLatin1Char(' '));
        if (parts.size() == 4 && parts[0] == role) {
            phone = parts[2];
            password = parts[3];
            return true;
        }
    }
    return false;
}

inline bool readDemoManager(const QString& accountsFile, QString& phone, QString& password)
{
    return readDemoAccount(accountsFile, QStringLiteral("manager"), phone, password);
}
