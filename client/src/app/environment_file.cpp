/*
 * Turns a dotenv file into a table of keys and values: load() reads and decodes the file, throwing
 * when it gets no usable text, and parse() passes over lines it cannot use.
 */
#include "app/environment_file.h"

#include <QFile>
#include <QStringDecoder>

QHash<QString, QString> EnvironmentFile::load(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        throw EnvironmentFileError(QStringLiteral("file not found: ") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw EnvironmentFileError(QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString content = decoder(bytes);
    // The error state is known only after decoding, so the test follows the conversion.
    if (decoder.hasError())
        throw EnvironmentFileError(QStringLiteral("not UTF-8 text: ") + path);
    if (content.trimmed().isEmpty())
        throw EnvironmentFileError(QStringLiteral("file is empty: ") + path);
    return parse(content);
}

QHash<QString, QString> EnvironmentFile::parse(const QString& content)
{
    QHash<QString, QString> values;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // The first "=" splits the line: "A=b=c" gives "b=c" for A.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        QString key = line.left(equals).trimmed();
        if (key.startsWith(QLatin1String("export ")))
            key = key.mid(7).trimmed();
        if (key.isEmpty())
            continue;
        QString value = line.mid(equals + 1);
        // The length test keeps a lone quote from matching itself. In KEY= "a" the value starts
        // with a blank, so its quotes stay.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // A repeated key keeps its last value.
        values.insert(key, value);
    }
    return values;
}
