/*
 * Shows photos and videos as square tiles in a grid, and opens one of them full screen on black.
 * Stored records pass through mediaItemsOf into MediaItem values, which MediaViewerWidget hands to
 * its tiles. A click on a tile gives a copy of its item to FullScreenMediaViewer, while the delete
 * button asks first and then calls the caller's action with the item. The full-screen page plays a
 * video, or loads a photo and swaps in ZoomableImageView once the picture is ready. Nothing here
 * removes a tile or changes a record: that is left to the delete action.
 */
#include "components/media_viewer.h"

#include "layouts/icon_widgets.h"
#include "models/maintenance_media.h"
#include "layouts/page_navigator.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "components/network_image.h"

#include <QGraphicsPixmapItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

// The details strip, the viewer's bar, the information rows and the titles of both dialogs take
// their word from here, so a change shows in all of them.
QString MediaItem::typeWord() const { return isVideo ? QStringLiteral("Video") : QStringLiteral("Fotoğraf"); }

namespace {

// The dark tile of a video: a video icon and a round play symbol.
class VideoThumbnail : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Every size follows the shorter side. A 200 x 200 tile gets a 50 pixel video icon at y =
        // 200 - 50 - 8 = 142, and a 56 pixel disc at (72, 72).
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor::fromRgba(0xFF212121));
        const int icon = std::min(width(), height()) / 4;
        painter.drawPixmap(8, height() - icon - 8, AppIcons::pixmap(QStringLiteral("videocam"), QColor::fromRgba(0x99FFFFFF), icon));
        // The disc stops growing at 56; on tiles under 112 it is half the shorter side, so an 80
        // pixel tile gets 40.
        const int circle = std::min(56, std::min(width(), height()) / 2);
        const QRectF disc((width() - circle) / 2.0, (height() - circle) / 2.0, circle, circle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(0xAA000000));
        painter.drawEllipse(disc);
        // The play symbol is inset by a sixth of the disc on each side: with 56 the inset is 9
        // (integer division), which leaves 38 pixels for the drawing.
        painter.drawPixmap(disc.toRect().adjusted(circle / 6, circle / 6, -circle / 6, -circle / 6),
                           AppIcons::pixmap(QStringLiteral("play_arrow"), AppColors::white, circle));
    }
};

// A strip along the bottom over a gradient from transparent to dark.
class DetailsStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The gradient ends at alpha 190 of 255, so the photo still shows through behind the white
        // texts at the bottom.
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(0, 0, 0, 0));
        gradient.setColorAt(1, QColor(0, 0, 0, 190));
        painter.fillRect(rect(), gradient);
    }
};

} // namespace

// All parts share cell (0, 0) of one grid and are kept apart by alignment and stacking order. An
// empty onDelete means a tile without a delete button. The media and the action are the tile's own
// copies, so the caller's may go away.
MediaItemWidget::MediaItemWidget(MediaItem media, MediaDeleteAction onDelete, bool showDetails, QWidget* parent)
    : QWidget(parent)
    , m_media(std::move(media))
    , m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("mediaTile"));
    setCursor(Qt::PointingHandCursor);
    // Goes with the heightForWidth override, which returns the width itself and so makes the tile
    // square in a layout that honours it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    QWidget* content = nullptr;
    if (m_media.isVideo)
        content = new VideoThumbnail(this);
    else
        content = new NetworkImage(QUrl(m_media.url),
                                   {.fit = NetworkImage::Fit::cover,
                                    .errorText = QStringLiteral("Fotoğraf yüklenemedi"),
                                    .logPrefix = QStringLiteral("Error loading image: "),
                                    .radius = 8},
                                   this);
    content->setObjectName(QStringLiteral("mediaContent"));
    // Lets presses fall through to the tile, whose mouseReleaseEvent opens the viewer. The badge
    // and the strip do the same; only the delete button keeps its clicks.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid->addWidget(content, 0, 0);

    auto* badge = new QFrame(this);
    badge->setObjectName(QStringLiteral("mediaBadge"));
    badge->setStyleSheet(QStringLiteral("#mediaBadge { background: rgba(0, 0, 0, 150); border-radius: 6px; }"));
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(6, 3, 6, 3);
    badgeRow->setSpacing(4);
    badgeRow->addWidget(new IconView(m_media.isVideo ? QStringLiteral("videocam") : QStringLiteral("photo"), AppColors::white, 14, badge));
    // A photo never shows a duration, even if its item carries one, and a video of unknown length
    // shows the icon alone.
    if (m_media.isVideo && !m_media.durationText.isEmpty()) {
        QLabel* duration = AppTypography::labelSmall().withColor(AppColors::white).label(m_media.durationText, badge);
        duration->setObjectName(QStringLiteral("mediaDuration"));
        badgeRow->addWidget(duration);
    }
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid->addWidget(badge, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    grid->setAlignment(badge, Qt::AlignTop | Qt::AlignLeft);
    badge->setContentsMargins(0, 0, 0, 0);

    if (m_onDelete) {
        auto* remove = new QPushButton(this);
        remove->setObjectName(QStringLiteral("mediaDelete"));
        remove->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::white, 14));
        // The radius of 13 in the style is half of 26, which makes the button a circle; change
        // both together.
        remove->setFixedSize(26, 26);
        remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 13px; min-width: 0px; min-height: 0px; padding: 0px; }")
                                  .arg(AppColors::css(AppColors::error)));
        connect(remove, &QPushButton::clicked, this, &MediaItemWidget::showDeleteDialog);
        grid->addWidget(remove, 0, 0, Qt::AlignTop | Qt::AlignRight);
    }

    if (showDetails) {
        auto* strip = new DetailsStrip(this);
        strip->setObjectName(QStringLiteral("mediaDetails"));
        strip->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* texts = new QVBoxLayout(strip);
        texts->setContentsMargins(8, 14, 8, 6);
        texts->setSpacing(0);
        texts->addWidget(AppTypography::labelMedium().withWeight(700).withColor(AppColors::white).label(m_media.typeWord(), strip));
        texts->addWidget(AppTypography::labelSmall().withColor(AppColors::withOpacity(AppColors::white, 85)).label(m_media.sizeText, strip));
        grid->addWidget(strip, 0, 0, Qt::AlignBottom);
    }
    // Raising in grid order keeps the photo or video at the bottom, with the badge, the delete
    // button and the strip above it in the order they were added.
    for (int i = 0; i < grid->count(); ++i)
        if (QWidget* w = grid->itemAt(i)->widget(); w && w != content)
            w->raise();
}

void MediaItemWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A release outside the tile does nothing, so a press can be cancelled by dragging away before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        showFullScreen();
}

// The viewer gets a copy of the item, so it does not depend on this tile staying alive.
QWidget* MediaItemWidget::showFullScreen()
{
    auto* viewer = new FullScreenMediaViewer(m_media);
    if (PageNavigator* pages = PageNavigator::of(this)) {
        pages->push(viewer);
    } else {
        // Without a page stack the viewer is a window of its own with no parent to delete it, so
        // it deletes itself on close. The returned pointer is then valid only until that moment.
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->resize(window()->size());
        viewer->show();
    }
    return viewer;
}

// The dialog deletes itself when closed, so callers must not keep the returned pointer beyond
// that. Cancelling only rejects the dialog and leaves the action alone.
QDialog* MediaItemWidget::showDeleteDialog()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("mediaDeleteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(m_media.typeWord() + QStringLiteral(" Sil"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addWidget(AppTypography::titleLarge().withColor(AppColors::textPrimary).label(m_media.typeWord() + QStringLiteral(" Sil"), dialog));
    QLabel* text = AppTypography::bodyMedium().withColor(AppColors::textPrimary)
                       .label(QStringLiteral("Bu ") + m_media.typeWord().toLower() + QStringLiteral("yı silmek istediğinize emin misiniz?"), dialog);
    text->setObjectName(QStringLiteral("mediaDeleteText"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("İptal"), dialog);
    cancel->setObjectName(QStringLiteral("mediaDeleteCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* confirm = new QPushButton(QStringLiteral("Sil"), dialog);
    confirm->setObjectName(QStringLiteral("mediaDeleteConfirm"));
    confirm->setProperty("variant", QStringLiteral("text"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppColors::css(AppColors::error)));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The dialog pointer is still good here, because deletion on close is deferred to the event
    // loop. With the tile as context, the connection ends when the tile is destroyed.
    connect(confirm, &QPushButton::clicked, this, [this, dialog] {
        dialog->accept();
        if (m_onDelete)
            m_onDelete(m_media);
    });
    // open() makes the dialog window-modal and returns at once, so the answer arrives through the
    // two connections above and not as a return value.
    dialog->open();
    return dialog;
}

// The tiles have no layout: arrange() places them on each resize, and heightForWidth() tells the
// parent how much room they need. At least one column is kept, since both divide by m_columns.
MediaViewerWidget::MediaViewerWidget(const QList<MediaItem>& media, int columns, MediaDeleteAction onDelete,
                                     bool showDetails, QWidget* parent)
    : QWidget(parent)
    , m_columns(std::max(1, columns))
{
    // With no media a centred text takes the place of the grid. m_tiles stays empty, so
    // hasHeightForWidth() is false and the label's own layout decides the height.
    if (media.isEmpty()) {
        auto* layout = new QVBoxLayout(this);
        QLabel* empty = AppTypography::bodyMedium().withItalic().withColor(AppColors::textSecondary)
                            .label(QStringLiteral("Henüz medya eklenmedi"), this);
        empty->setObjectName(QStringLiteral("mediaEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty);
        return;
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Each tile receives its own copy of the item and of the action, and is owned by this widget.
    for (const MediaItem& item : media)
        m_tiles.append(new MediaItemWidget(item, onDelete, showDetails, this));
}

// Must use the same tile size and gap as arrange(), or the last row would be cut off or leave a
// blank band. For 7 tiles in 3 columns at width 400, a tile is (400 - 16) / 3 = 128, the rows are
// (7 + 2) / 3 = 3, and the height is 3 * 128 + 2 * 8 = 400.
int MediaViewerWidget::heightForWidth(int width) const
{
    const int tile = (width - 8 * (m_columns - 1)) / m_columns;
    const int rows = (static_cast<int>(m_tiles.size()) + m_columns - 1) / m_columns;
    // Gaps lie only between rows; the max keeps zero rows from giving a height of -8.
    return rows * tile + std::max(0, rows - 1) * 8;
}

void MediaViewerWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void MediaViewerWidget::arrange()
{
    // Integer division drops the remainder, so at width 402 with 3 columns the tiles stay 128 wide
    // and 2 pixels remain free on the right.
    const int tile = (width() - 8 * (m_columns - 1)) / m_columns;
    // Fills row by row: with 3 columns and 128 pixel tiles, index 4 is column 1 of row 1, at (136,
    // 136).
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setGeometry((i % m_columns) * (tile + 8), (i / m_columns) * (tile + 8), tile, tile);
}

// The picture is the only item of a scene that the view owns. The scene's units are image pixels,
// so the margin around the picture grows and shrinks with the zoom.
ZoomableImageView::ZoomableImageView(const QImage& image, QWidget* parent)
    : QGraphicsView(parent)
{
    auto* scene = new QGraphicsScene(this);
    auto* item = scene->addPixmap(QPixmap::fromImage(image));
    item->setTransformationMode(Qt::SmoothTransformation);
    // The image can be dragged 80 beyond its edges.
    scene->setSceneRect(item->boundingRect().adjusted(-80, -80, 80, 80));
    setScene(scene);
    setBackgroundBrush(Qt::black);
    setFrameShape(QFrame::NoFrame);
    setDragMode(QGraphicsView::ScrollHandDrag);
    // The scale() call in zoomBy keeps the point under the cursor in place because of this anchor.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    // Hiding the bars does not stop scrolling: dragging by hand still moves the view through their
    // ranges.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHint(QPainter::SmoothPixmapTransform);
}

// Multiplies the zoom by the factor and keeps it within 0.5 to 4, where 1 is the fitted size and
// not the photo's pixel size.
void ZoomableImageView::zoomBy(qreal factor)
{
    // scale() multiplies the current transform, so only the part of the step that fits the range
    // may be applied. From 3.8 a step of 1.15 asks for 4.37, is held at 4.0, and scales by 4.0 /
    // 3.8, about 1.05.
    const qreal target = std::clamp(m_zoom * factor, 0.5, 4.0);
    const qreal applied = target / m_zoom;
    m_zoom = target;
    scale(applied, applied);
}

// A step out is the inverse of a step in, so one of each returns to the same zoom unless a limit
// was met. The base handler is not called, since it would scroll the view as well.
void ZoomableImageView::wheelEvent(QWheelEvent* event)
{
    zoomBy(event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15);
    event->accept();
}

// Fitting waits for the first resize because the constructor does not know the final size yet. It
// happens once, so later resizes do not throw away the user's zoom and position.
void ZoomableImageView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (!m_fitted && !scene()->items().isEmpty()) {
        // Starts fitted inside the page; zoom counts from there.
        fitInView(scene()->items().first(), Qt::KeepAspectRatio);
        m_fitted = true;
        m_zoom = 1.0;
    }
}

// Builds the bar and, below it, either the player or the photo. The backend factory is used only
// for videos; a photo leaves it untouched.
FullScreenMediaViewer::FullScreenMediaViewer(MediaItem media, VideoBackendFactory videoBackend, QWidget* parent)
    : QWidget(parent)
    , m_media(std::move(media))
{
    setObjectName(QStringLiteral("fullScreenMedia"));
    // A QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#fullScreenMedia { background: black; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("mediaBar"));
    bar->setStyleSheet(QStringLiteral("#mediaBar { background: black; }"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    auto* back = new IconButton(QStringLiteral("arrow_back"), AppColors::white, QStringLiteral("Geri"), 24, bar);
    back->setObjectName(QStringLiteral("mediaBack"));
    back->setOnPrimary(true);
    // The page stack is looked up at the click and not here, because showFullScreen() builds the
    // viewer before pushing it. Without a stack the viewer is a window and closes itself.
    connect(back, &IconButton::clicked, this, [this] {
        if (PageNavigator* pages = PageNavigator::of(this))
            pages->pop();
        else
            close();
    });
    row->addWidget(back);
    row->addWidget(AppTypography::titleLarge().withSize(20).withColor(AppColors::white).label(m_media.typeWord(), bar), 1);
    // The information button depends on the description alone, so a photo without one offers no
    // way to the other rows. m_info stays null then, which is what hasInfoButton() reports.
    if (!m_media.description.isEmpty()) {
        auto* info = new IconButton(QStringLiteral("info_outline"), AppColors::white, QString(), 24, bar);
        info->setObjectName(QStringLiteral("mediaInfo"));
        info->setOnPrimary(true);
        connect(info, &IconButton::clicked, this, &FullScreenMediaViewer::showInfoDialog);
        row->addWidget(info);
        m_info = info;
    }
    column->addWidget(bar);

    if (m_media.isVideo) {
        column->addWidget(new PlatformVideoPlayerWidget(m_media.url, std::move(videoBackend), this), 1);
    } else {
        // The holder keeps the loading photo and its zoomable replacement in one place of the
        // page, so the swap does not disturb the column.
        auto* holder = new QWidget(this);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        auto* image = new NetworkImage(QUrl(m_media.url),
                                       {.fit = NetworkImage::Fit::contain,
                                        .errorText = QStringLiteral("Fotoğraf yüklenemedi"),
                                        .logPrefix = QStringLiteral("Error loading full screen image: "),
                                        .dark = true},
                                       holder);
        holderLayout->addWidget(image);
        // Replaces the loader by the zoomable view. The loader is hidden and not deleted; the
        // holder owns both.
        const auto showZoomable = [holderLayout, image, holder] {
            // The signal reports other states too, such as a failed load, where the loader must
            // stay visible to show its error text.
            if (image->status() != NetworkImage::Status::ready)
                return;
            image->hide();
            holderLayout->addWidget(new ZoomableImageView(image->image(), holder));
        };
        // A photo that is already loaded has no change left to wait for, so it is swapped in
        // directly. Otherwise the holder is the context, which ends the connection before the
        // captured pointers go stale.
        if (image->status() == NetworkImage::Status::ready)
            showZoomable();
        else
            connect(image, &NetworkImage::statusChanged, holder, showZoomable);
        column->addWidget(holder, 1);
    }
}

// Type, size and upload date are present for each item; duration, description and component appear
// only when they have a text, and the duration only for videos.
QList<std::pair<QString, QString>> FullScreenMediaViewer::infoRows() const
{
    QList<std::pair<QString, QString>> rows{{QStringLiteral("Tür"), m_media.typeWord()},
                                            {QStringLiteral("Boyut"), m_media.sizeText}};
    if (m_media.isVideo && !m_media.durationText.isEmpty())
        rows.append({QStringLiteral("Süre"), m_media.durationText});
    if (!m_media.description.isEmpty())
        rows.append({QStringLiteral("Açıklama"), m_media.description});
    if (!m_media.componentType.isEmpty())
        rows.append({QStringLiteral("Bileşen"), m_media.componentType});
    // Day and month are not padded: 5 March 2024 becomes "5/3/2024". A missing date leaves the
    // value empty but keeps its row.
    const QString uploaded = m_media.uploadedAt
                                 ? QStringLiteral("%1/%2/%3").arg(m_media.uploadedAt->date().day()).arg(m_media.uploadedAt->date().month()).arg(m_media.uploadedAt->date().year())
                                 : QString();
    rows.append({QStringLiteral("Yükleme Tarihi"), uploaded});
    return rows;
}

// Builds its lines from infoRows() at each call. The dialog deletes itself when closed, so the
// returned pointer lasts only until then.
QDialog* FullScreenMediaViewer::showInfoDialog()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("mediaInfoDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = m_media.typeWord() + QStringLiteral(" Bilgileri");
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    column->addWidget(AppTypography::titleLarge().withColor(AppColors::textPrimary).label(title, dialog));
    for (const auto& [label, value] : infoRows()) {
        auto* line = new QHBoxLayout;
        QLabel* name = AppTypography::bodyMedium().withWeight(700).withColor(AppColors::textPrimary).label(label + QStringLiteral(":"), dialog);
        // One fixed width for the labels lines up the values, which wrap within the remaining
        // space.
        name->setFixedWidth(80);
        line->addWidget(name, 0, Qt::AlignTop);
        QLabel* text = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(value, dialog);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        column->addLayout(line);
    }
    auto* ok = new QPushButton(QStringLiteral("Tamam"), dialog);
    ok->setProperty("variant", QStringLiteral("text"));
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignRight);
    dialog->open();
    return dialog;
}

// Keeps the order of the records and makes one item for each. An absent description or component
// type becomes an empty string, which the views take as nothing to show.
QList<MediaItem> mediaItemsOf(const QList<MaintenanceMedia>& media)
{
    QList<MediaItem> items;
    for (const MaintenanceMedia& m : media) {
        MediaItem item;
        item.isVideo = m.mediaType == MediaType::video;
        item.url = m.photoUrl;
        item.durationText = m.formattedDuration();
        item.sizeText = m.formattedFileSize();
        item.description = m.description.value_or(QString());
        item.componentType = m.componentType.value_or(QString());
        item.uploadedAt = m.uploadedAt;
        // The id travels with the item so that the delete action can tell which record was meant.
        item.source = m.id;
        items.append(item);
    }
    return items;
}
