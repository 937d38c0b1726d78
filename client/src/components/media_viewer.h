#pragma once

#include "components/video_player.h"

#include <QDateTime>
#include <QDialog>
#include <QGraphicsView>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

// What the media views show of one photo or video of a maintenance or an
// issue. Screens fill it from their media record: the address (photo_url,
// also for videos), the display texts the record gives (formattedDuration,
// formattedFileSize), description, component type and upload time; `source`
// carries the record back to the delete action.
struct MediaItem {
    bool isVideo = false;
    QString url;
    QString durationText; // "mm:ss", empty when unknown
    QString sizeText;     // "1.5 MB", "Bilinmeyen boyut"
    QString description;
    QString componentType;
    std::optional<QDateTime> uploadedAt; // as read, not converted
    QVariant source;

    // "Video" or "Fotoğraf"
    QString typeWord() const;
};

struct MaintenanceMedia;

// The tiles of stored media records; each item's source is the record's id.
QList<MediaItem> mediaItemsOf(const QList<MaintenanceMedia>& media);

using MediaDeleteAction = std::function<void(const MediaItem&)>;

// One square tile: the photo (or a dark video tile with a play symbol), the
// type badge, an optional delete button and an optional details strip.
class MediaItemWidget : public QWidget {
    Q_OBJECT
public:
    MediaItemWidget(MediaItem media, MediaDeleteAction onDelete, bool showDetails, QWidget* parent = nullptr);

    const MediaItem& media() const { return m_media; }
    // "Bu videoyı silmek istediğinize emin misiniz?" with "İptal" and "Sil";
    // opened without blocking. Sil closes it, then runs the delete action.
    QDialog* showDeleteDialog();
    // Pushes the full-screen viewer on the page stack (or opens a window).
    QWidget* showFullScreen();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MediaItem m_media;
    MediaDeleteAction m_onDelete;
};

// The grid of a maintenance's or an issue's media, placed inside the caller's
// scrolling page: square tiles 8 apart, as tall as its content.
class MediaViewerWidget : public QWidget {
    Q_OBJECT
public:
    MediaViewerWidget(const QList<MediaItem>& media, int columns, MediaDeleteAction onDelete, bool showDetails,
                      QWidget* parent = nullptr);
    QList<MediaItemWidget*> tiles() const { return m_tiles; }

    bool hasHeightForWidth() const override { return !m_tiles.isEmpty(); }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    QList<MediaItemWidget*> m_tiles;
    int m_columns;
};

// A photo that pans and zooms between 0.5 and 4 times, with 80 of margin.
class ZoomableImageView : public QGraphicsView {
    Q_OBJECT
public:
    explicit ZoomableImageView(const QImage& image, QWidget* parent = nullptr);
    qreal zoom() const { return m_zoom; }
    void zoomBy(qreal factor);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal m_zoom = 1.0;
    qreal m_fit = 1.0;
    bool m_fitted = false;
};

// The page that shows one photo or plays one video, on black.
class FullScreenMediaViewer : public QWidget {
    Q_OBJECT
public:
    explicit FullScreenMediaViewer(MediaItem media, VideoBackendFactory videoBackend = mpvVideoBackend(),
                                   QWidget* parent = nullptr);
    bool hasInfoButton() const { return m_info != nullptr; }
    // The information dialog, opened without blocking.
    QDialog* showInfoDialog();
    // Label -> value rows of the information dialog, in order.
    QList<std::pair<QString, QString>> infoRows() const;

private:
    MediaItem m_media;
    QWidget* m_info = nullptr;
};
