#pragma once

// Reading documents back as a user would see them: the text of a page
// (pdftotext), its page count, and page images (pdftoppm) kept under the build
// folder for a person to look at.

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace documents_test {

inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString pageText(const QString& pdf, int page, bool layout = false)
{
    QStringList args{"-f", QString::number(page), "-l", QString::number(page)};
    if (layout)
        args << "-layout";
    return run("pdftotext", args << pdf << "-");
}

inline QString allText(const QString& pdf)
{
    return run("pdftotext", {pdf, "-"});
}

inline int pageCount(const QString& pdf)
{
    for (const QString& line : run("pdfinfo", {pdf}).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

inline QString artifactDir()
{
    const QString dir = qEnvironmentVariable("QORIN_BUILD_DIR") + "/test-artifacts/documents";
    QDir().mkpath(dir);
    return dir;
}

// Renders a page at 60 dpi into the artifact folder as <name>.png and returns the image.
inline QImage pageImage(const QString& pdf, int page, const QString& name, int dpi = 60)
{
    const QString stem = artifactDir() + '/' + name;
    run("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page), "-png",
                     "-singlefile", pdf, stem});
    return QImage(stem + ".png");
}

// Share of pixels in the rectangle (in points) that are not near white.
inline double inkIn(const QImage& image, const QRectF& points, int dpi = 60)
{
    const double k = dpi / 72.0;
    const QRect r(int(points.x() * k), int(points.y() * k), int(points.width() * k), int(points.height() * k));
    int dark = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++all)
            if (qGray(image.pixel(x, y)) < 200)
                ++dark;
    return all ? double(dark) / all : 0;
}

} // namespace documents_test
