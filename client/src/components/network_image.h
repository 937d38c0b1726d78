#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QColor>
#include <QWidget>

class QNetworkAccessManager;
class CircularProgress;

// One download of an image; shared by every view that asks for the same address.
class ImageRequest : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void progress(qint64 received, qint64 total);
    void loaded(const QImage& image);
    void failed(const QString& error);
};

// Images by address, through the network's disk cache and a memory cache.
class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    static NetworkImageLoader& instance();
    explicit NetworkImageLoader(QObject* parent = nullptr);

    // A cached image at once, else none.
    std::optional<QImage> cached(const QUrl& url) const;
    // The running (or a new) request; it deletes itself when done.
    ImageRequest* load(const QUrl& url);
    void clearMemory();

private:
    QNetworkAccessManager* m_network;
    QCache<QString, QImage> m_memory;
    QHash<QString, QPointer<ImageRequest>> m_running;
};

// An image from an address: a light grey tile with the download's progress
// while it loads, the image (covering or fitted inside) when it is there, and
// a broken-image placeholder with a short text when it fails.
class NetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class Fit { cover, contain };
    enum class Status { loading, ready, failed };

    struct Options {
        Fit fit = Fit::cover;
        QString errorText;  // "Fotoğraf yüklenemedi"
        QString logPrefix;  // "Error loading image: "
        bool dark = false;  // full-screen page: white progress on black
        int radius = 0;
        QColor errorColor;  // the broken-image mark; invalid: the theme's grey
    };
    NetworkImage(const QUrl& url, Options options, QWidget* parent = nullptr);

    Status status() const { return m_status; }
    const QImage& image() const { return m_image; }
    qreal progress() const { return m_progress; }

signals:
    void statusChanged(NetworkImage::Status status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setStatus(Status status);

    QUrl m_url;
    Options m_options;
    Status m_status = Status::loading;
    QImage m_image;
    qreal m_progress = -1; // unknown
    CircularProgress* m_spinner;
};
