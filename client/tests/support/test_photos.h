#pragma once

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace test {

// A real photo that decodes whole, in the format of its suffix (JPEG, PNG,
// BMP), of exactly `size` bytes when given: a JPEG grows by comment segments
// after its start, as a camera's metadata does, the others by bytes after
// their end.
inline QString writePhoto(const QString& path, qint64 size = 0, QSize pixels = QSize(64, 48))
{
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(QColor(0x97, 0x00, 0x1F));
    QPainter(&image).fillRect(QRect(QPoint(0, 0), pixels / 2), Qt::white);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char* format = suffix == QLatin1String("png") ? "PNG" : suffix == QLatin1String("bmp") ? "BMP" : "JPEG";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {};
    if (size > 0) {
        if (bytes.size() > size)
            return {};
        if (QByteArray(format) == "JPEG") {
            QByteArray comments;
            qint64 missing = size - bytes.size();
            // a segment is its marker and two length bytes before its text
            while (missing >= 4) {
                const qint64 body = std::min<qint64>(65533, missing - 4);
                const qint64 length = body + 2;
                comments += char(0xFF);
                comments += char(0xFE);
                comments += char(length >> 8);
                comments += char(length & 0xFF);
                comments += QByteArray(body, 'x');
                missing -= body + 4;
            }
            bytes.insert(2, comments);
            bytes += QByteArray(missing, '\0'); // the last few bytes after the end, as cameras pad
        } else {
            bytes += QByteArray(size - bytes.size(), '\0');
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The bytes of a recording as a camera or a voice recorder begins it: the
// box of its container by the suffix (MOV, M4A, else MP4), `size` bytes in
// all (none when 0).
inline QByteArray recordingBytes(const QString& suffix, qint64 size)
{
    if (size <= 0)
        return {};
    const QString kind = suffix.toLower();
    const QByteArray brand = kind == QLatin1String("mov") ? "qt  " : kind == QLatin1String("m4a") ? "M4A " : "isom";
    QByteArray bytes = QByteArray("\x00\x00\x00\x18" "ftyp", 8) + brand + QByteArray(12, '\0');
    if (bytes.size() > size)
        bytes.truncate(size);
    bytes += QByteArray(size - bytes.size(), '\0');
    return bytes;
}

inline QString writeRecording(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const QByteArray bytes = recordingBytes(QFileInfo(path).suffix(), size);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The files a photo picker must turn away, each with its bytes written at path.
enum class BrokenPhoto { empty, pdfNamedJpeg, cutJpeg, garbledJpeg };

inline QString writeBrokenPhoto(const QString& path, BrokenPhoto kind)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes;
    if (kind == BrokenPhoto::pdfNamedJpeg) {
        bytes = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    } else if (kind == BrokenPhoto::cutJpeg || kind == BrokenPhoto::garbledJpeg) {
        QImage image(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        if (kind == BrokenPhoto::cutJpeg)
            bytes.truncate(bytes.size() / 2); // a transfer broken off halfway
        else
            for (qsizetype i = bytes.size() / 3; i < bytes.size() - 2; i += 7)
                bytes[i] = char(0xFF); // scrambled picture data, the end marker kept
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}

} // namespace test
