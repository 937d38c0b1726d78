#pragma once

#include "support/backend_testing.h"

#include <QFile>

#include <stdexcept>

// A backend whose database also holds the fixture schema of fixture.sql.
inline backend::testing::TestBackend::Options restFixture()
{
    QFile file(QStringLiteral(QORIN_BACKEND_TEST_DIR "/rest/fixture.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read fixture.sql");
    backend::testing::TestBackend::Options options;
    options.setupSql = file.readAll();
    return options;
}

// The ids of a JSON list of rows, in order.
inline QList<int> idsOf(const QJsonValue& rows, const QString& key = QStringLiteral("id"))
{
    QList<int> out;
    for (const QJsonValue& row : rows.toArray())
        out.append(row.toObject().value(key).toInt());
    return out;
}
