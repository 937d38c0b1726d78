/*
 * Shows a contract's photos as numbered tiles that can be added, reordered by a long press and
 * drag, removed, cleared or opened full screen. The upload widget never edits its own list: each
 * action builds a changed copy and hands it to the callback, and the tiles change only once
 * setPhotos() brings a different list back. Every redraw makes new tiles and passes them to the
 * wrap, which turns a drop into a pair of indexes. Picking and clearing are coroutines, so they
 * check that the widget still exists after each wait. Photos are file paths throughout, and a file
 * that cannot be read gets a placeholder.
 */
#include "widgets/contract_photo_upload_widget.h"

#include "utils/app_exception.h"
#include "components/busy_button.h"

#include "components/flow_layout.h"
#include "layouts/icon_widgets.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "platform/core/media_picker.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/logger.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QColor kPhotoGreen = AppColors::success;
// Marks a drag as coming from a wrap. startDrag() writes the tile's index under this type and the
// drop handlers look for the same one.
const char* kReorderMime = "application/x-qorin-photo-index";

QColor photoTint(int alpha) { return QColor(kPhotoGreen.red(), kPhotoGreen.green(), kPhotoGreen.blue(), alpha); }

// The picture of a file, or a null one when it cannot be shown.
QImage photoImage(const QString& path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, without which many phone photos would appear
    // turned on their side.
    reader.setAutoTransform(true);
    return reader.read();
}

// A picture cropped to fill the square, with rounded corners.
QPixmap photoTilePixmap(const QImage& image, int size, qreal ratio)
{
    // Sized in device pixels, while the painter below works in logical ones: size 100 at ratio 1.5
    // gives a 150 x 150 pixmap drawn on as 100 x 100.
    QPixmap out(QSize(size, size) * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), 8, 8);
    p.setClipPath(clip);
    // Expanding makes the shorter side fill the square and the longer one overflow, and the source
    // rectangle then cuts out the middle. At ratio 1 a 400 x 300 picture becomes 133 x 100, and
    // the cut starts at x = (133 - 100) / 2 = 16.
    const QImage scaled = image.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect source((scaled.width() - int(size * ratio)) / 2, (scaled.height() - int(size * ratio)) / 2,
                       int(size * ratio), int(size * ratio));
    p.drawImage(QRectF(0, 0, size, size), scaled, source);
    return out;
}

// A small round button on a tile (remove, full screen).
QToolButton* photoBadgeButton(const QString& icon, const QColor& fill, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcons::icon(icon, AppColors::white, 14));
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(22, 22);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    // The radius is half of the 22 pixel side, which makes the button a circle. HexArgb keeps the
    // alpha of the fill; the default name() would drop it and turn a translucent badge solid.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 11px; padding: 0; }")
                              .arg(fill.name(QColor::HexArgb)));
    return button;
}

// The photo whole on black, zoomed with the wheel and moved by dragging.
class ContractPhotoPreviewView : public QWidget {
public:
    explicit ContractPhotoPreviewView(QImage image, QWidget* parent = nullptr) : QWidget(parent), m_image(std::move(image))
    {
        setMinimumSize(320, 320);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (m_image.isNull())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // At zoom 1 the whole photo fits. A 2000 x 1000 photo in an 800 x 600 view is fitted to
        // 800 x 400; at zoom 2 it is 1600 x 800 with its origin at (-400, -100), so it stays
        // centred until m_pan moves it.
        const QSizeF fit = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
        const QPointF origin = QPointF((width() - fit.width()) / 2, (height() - fit.height()) / 2) + m_pan;
        p.drawImage(QRectF(origin, fit), m_image);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // Each wheel event changes the zoom by a factor of 1.15 between 1 and 5. Going up from 1,
        // eleven steps give about 4.65 and the twelfth stops at 5.
        m_zoom = std::clamp(m_zoom * (event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15), 1.0, 5.0);
        // The clamp returns exactly 1.0 at its lower bound, so the comparison holds there.
        // Dropping the pan puts the fitted photo back in the centre, where dragging could no
        // longer correct it.
        if (m_zoom == 1.0)
            m_pan = {};
        update();
    }
    void mousePressEvent(QMouseEvent* event) override { m_last = event->position(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_zoom > 1.0) {
            m_pan += event->position() - m_last;
            update();
        }
        // Updated even when the photo is not zoomed, so that each move adds only the distance
        // since the previous one and zooming in during a drag causes no jump.
        m_last = event->position();
    }

private:
    QImage m_image;
    double m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_last;
};

} // namespace

// ReorderableWrap ------------------------------------------------------------------

ReorderableWrap::ReorderableWrap(int spacing, int runSpacing, QWidget* parent)
    : QWidget(parent), m_layout(new FlowLayout(this, spacing, runSpacing)), m_pressTimer(new QTimer(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    setAcceptDrops(true);
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(kLongPressMs);
    // The timer runs only while a tile is held down. If it expires before eventFilter() stops it,
    // the press counts as a long press and the drag begins.
    connect(m_pressTimer, &QTimer::timeout, this, [this] { startDrag(); });
}

// Replaces all tiles. The wrap disposes of the previous ones, so callers must not keep pointers to
// them.
void ReorderableWrap::setChildren(const QList<QWidget*>& children)
{
    // A press on an old tile must not start a drag once that tile has been replaced.
    m_pressTimer->stop();
    for (QWidget* old : std::as_const(m_children)) {
        m_layout->removeWidget(old);
        // Deleted later rather than at once, because this can run from a click inside one of these
        // tiles: the remove button leads through the callback to setPhotos() and on to here, while
        // the button is still emitting its signal.
        old->deleteLater();
    }
    m_children = children;
    for (QWidget* child : children) {
        m_layout->addWidget(child);
        child->installEventFilter(this);
    }
    updateGeometry();
}

// Gives the index of the tile under a point in the wrap's own coordinates, or -1 in the gaps and
// the empty space after the last tile.
int ReorderableWrap::childAt(const QPoint& position) const
{
    for (int i = 0; i < m_children.size(); ++i)
        if (m_children[i]->geometry().contains(position))
            return i;
    return -1;
}

void ReorderableWrap::dropDragged(int dragged, int target)
{
    // A drop beside the tiles arrives as target -1 and a drop on the tile itself as equal indexes;
    // neither changes the order.
    if (target < 0 || dragged == target || dragged < 0 || dragged >= m_children.size())
        return;
    emit reorder(dragged, target);
}

// Watches the tiles without consuming anything, so their own handling goes on. A press on the
// picture label reaches the tile because the label ignores it, whereas the badge buttons accept
// theirs and therefore start no long press.
bool ReorderableWrap::eventFilter(QObject* watched, QEvent* event)
{
    auto* child = qobject_cast<QWidget*>(watched);
    if (child && m_children.contains(child)) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton) {
                m_pressed = child;
                // Kept in the tile's coordinates, for use as the drag picture's hot spot.
                m_pressOffset = press->position().toPoint();
                m_pressTimer->start();
            }
        } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Leave) {
            // Letting go or leaving the tile before the timer expires cancels the long press.
            m_pressTimer->stop();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReorderableWrap::startDrag()
{
    QPointer<QWidget> child = m_pressed;
    // The pressed tile may have been deleted or replaced since the press; then there is no index
    // and no drag.
    const int index = child ? int(m_children.indexOf(child)) : -1;
    if (index < 0)
        return;
    // what the pointer carries: the tile at 80 % in a raised green frame
    const qreal ratio = devicePixelRatioF();
    QPixmap carried(QSize(100, 100) * ratio);
    carried.setDevicePixelRatio(ratio);
    carried.fill(Qt::transparent);
    {
        QPainter p(&carried);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(0.8);
        // Grabbed before the fading effect is set below, so the carried picture is not dimmed
        // twice.
        p.drawPixmap(QRect(0, 0, 100, 100), child->grab());
        p.setOpacity(1.0);
        p.setPen(QPen(kPhotoGreen, 3));
        // The 3 pixel pen is centred on its line, so an inset of 1.5 puts the outer edge of the
        // frame exactly at 0 and 100.
        p.drawRoundedRect(QRectF(1.5, 1.5, 97, 97), 8, 8);
    }
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kReorderMime), QByteArray::number(index));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(carried);
    // The carried picture has the same 100 x 100 size as a tile, so the pointer stays on the spot
    // where it was pressed.
    drag->setHotSpot(m_pressOffset);
    auto* faded = new QGraphicsOpacityEffect(child);
    faded->setOpacity(0.3);
    child->setGraphicsEffect(faded);
    // Blocks in its own event loop until the drop. dropEvent() runs inside it and can cause the
    // tiles to be replaced, hence the check on the pointer before the effect is taken off.
    drag->exec(Qt::MoveAction);
    if (child)
        child->setGraphicsEffect(nullptr);
}

// Accepts only drags that carry a tile index, so files or text dragged in from elsewhere are not
// taken.
void ReorderableWrap::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kReorderMime)))
        event->acceptProposedAction();
}

void ReorderableWrap::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kReorderMime)))
        event->acceptProposedAction();
}

void ReorderableWrap::dropEvent(QDropEvent* event)
{
    bool ok = false;
    // Missing data or text that is not a number leaves ok false and the drop is ignored. Otherwise
    // the number is the index the tile had when the drag started.
    const int dragged = event->mimeData()->data(QString::fromLatin1(kReorderMime)).toInt(&ok);
    if (!ok)
        return;
    event->acceptProposedAction();
    dropDragged(dragged, childAt(event->position().toPoint()));
}

// ContractPhotoUploadWidget ----------------------------------------------------------

ContractPhotoUploadWidget::ContractPhotoUploadWidget(QStringList photos, PhotosChanged onPhotosChanged, int maxPhotos,
                                                     QWidget* parent)
    : QWidget(parent), m_photos(std::move(photos)), m_onPhotosChanged(std::move(onPhotosChanged)), m_maxPhotos(maxPhotos)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    m_counter = new QLabel(this);
    m_counter->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; font-size: 15px;").arg(kPhotoGreen.name()));
    header->addWidget(m_counter);
    header->addStretch();
    m_headerAdd = new QPushButton(this);
    m_headerAdd->setIcon(AppIcons::icon(QStringLiteral("add_a_photo"), AppColors::white, 20));
    m_headerAdd->setFixedSize(40, 40);
    m_headerAdd->setToolTip(QStringLiteral("Fotoğraf dosyalarını seç"));
    m_headerAdd->setCursor(Qt::PointingHandCursor);
    m_headerAdd->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: none; border-radius: 20px; }").arg(kPhotoGreen.name()));
    connect(m_headerAdd, &QPushButton::clicked, this, [this] { startPicking(); });
    header->addWidget(m_headerAdd);
    column->addLayout(header);

    // without photos
    m_empty = new QFrame(this);
    // The style is bound to this name so that the border and background apply to the frame alone
    // and are not inherited by the labels inside it.
    m_empty->setObjectName(QStringLiteral("contractPhotoEmpty"));
    m_empty->setStyleSheet(QStringLiteral("#contractPhotoEmpty { background: %1; border: 1px solid %2; border-radius: 12px; }")
                               .arg(photoTint(20).name(QColor::HexArgb), photoTint(120).name(QColor::HexArgb)));
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(16, 24, 16, 24);
    empty->setSpacing(8);
    empty->setAlignment(Qt::AlignCenter);
    auto* circle = new IconBox(QStringLiteral("add_a_photo"), kPhotoGreen, photoTint(40), 72, 36, 36, m_empty);
    empty->addWidget(circle, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Sözleşme Fotoğrafı Ekleyin"), m_empty);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 600; border: none; background: transparent;")
                             .arg(kPhotoGreen.name()));
    empty->addWidget(title, 0, Qt::AlignHCenter);
    auto* hint = new QLabel(QStringLiteral("Kamera ile çekin veya galeriden seçin"), m_empty);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; border: none; background: transparent;")
                            .arg(AppColors::textSecondary.name()));
    empty->addWidget(hint, 0, Qt::AlignHCenter);
    auto* choose = new QPushButton(AppIcons::icon(QStringLiteral("add_a_photo"), AppColors::white, 18),
                                   QStringLiteral("Fotoğraf Seç"), m_empty);
    choose->setCursor(Qt::PointingHandCursor);
    choose->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                         "padding: 8px 18px; font-weight: 600; }")
                              .arg(kPhotoGreen.name()));
    connect(choose, &QPushButton::clicked, this, [this] { startPicking(); });
    empty->addWidget(choose, 0, Qt::AlignHCenter);
    column->addWidget(m_empty);

    // with photos: the tiles scroll inside at most 40 % of the window's height
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(true);
    // No sideways scrolling: the tiles have to wrap to the width of the viewport, which
    // limitAreaHeight() relies on when it asks for the height.
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_areaContent = new QWidget;
    auto* areaColumn = new QVBoxLayout(m_areaContent);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    areaColumn->setSpacing(8);
    m_wrap = new ReorderableWrap(8, 8, m_areaContent);
    connect(m_wrap, &ReorderableWrap::reorder, this, [this](int from, int to) { reorderPhotos(from, to); });
    areaColumn->addWidget(m_wrap);
    m_addTile = new QFrame(m_areaContent);
    m_addTile->setObjectName(QStringLiteral("contractPhotoAddTile"));
    m_addTile->setCursor(Qt::PointingHandCursor);
    m_addTile->setStyleSheet(QStringLiteral("#contractPhotoAddTile { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                 .arg(photoTint(20).name(QColor::HexArgb), photoTint(120).name(QColor::HexArgb)));
    auto* addRow = new QHBoxLayout(m_addTile);
    addRow->setContentsMargins(12, 10, 12, 10);
    addRow->addStretch();
    addRow->addWidget(new IconView(QStringLiteral("add_a_photo"), kPhotoGreen, 20, m_addTile));
    auto* addText = new QLabel(QStringLiteral("Fotoğraf dosyalarını seç"), m_addTile);
    addText->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; border: none; background: transparent;")
                               .arg(kPhotoGreen.name()));
    addRow->addWidget(addText);
    addRow->addStretch();
    // A frame has no click signal, so eventFilter() treats a mouse release on it as the click.
    m_addTile->installEventFilter(this);
    areaColumn->addWidget(m_addTile);
    m_clear = new QPushButton(AppIcons::icon(QStringLiteral("clear_all"), AppColors::error, 18),
                              QStringLiteral("Tümünü Temizle"), m_areaContent);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-weight: 600; "
                                          "padding: 4px 8px; }")
                               .arg(AppColors::error.name()));
    startsRequest(m_clear, [this] { return clearAllPhotos(); });
    areaColumn->addWidget(m_clear, 0, Qt::AlignRight);
    areaColumn->addStretch();
    m_area->setWidget(m_areaContent);
    column->addWidget(m_area);
    column->addStretch(1);

    // Needs every widget created above, since it fills the counter, chooses between the empty box
    // and the tiles, and sets the height.
    redraw();
}

void ContractPhotoUploadWidget::setPhotos(const QStringList& photos)
{
    // An equal list changes nothing, which saves reading every picture from disk again. The
    // comparison includes the order, so a reordered list does redraw.
    if (photos == m_photos)
        return;
    m_photos = photos;
    redraw();
}

// Rebuilds the view from m_photos alone. Without photos only the empty box is shown; with them the
// scroll area appears, and both add controls disappear once the list reaches kPhotoLimit.
void ContractPhotoUploadWidget::redraw()
{
    const bool any = !m_photos.isEmpty();
    const bool room = m_photos.size() < kPhotoLimit;
    m_counter->setText(QStringLiteral("Fotoğraflar (%1/%2)").arg(m_photos.size()).arg(m_maxPhotos));
    m_headerAdd->setVisible(room);
    m_empty->setVisible(!any);
    m_area->setVisible(any);
    m_addTile->setVisible(room);
    QList<QWidget*> tiles;
    for (int i = 0; i < m_photos.size(); ++i)
        tiles.append(photoTile(m_photos[i], i));
    m_wrap->setChildren(tiles);
    limitAreaHeight();
}

// Fits the scroll area to its tiles up to a share of the window's height. In a window 900 high the
// limit is 360: content of 230 gives an area of 234, and content of 700 gives 360 with scrolling.
// In a window 300 high the share would be 120, so the minimum of 140 applies.
void ContractPhotoUploadWidget::limitAreaHeight()
{
    const int windowHeight = window() ? window()->height() : 800;
    const int limit = std::max(140, int(windowHeight * 0.4));
    m_areaContent->adjustSize();
    // The number of rows depends on the width, so the layout is asked for its height at the
    // viewport's width. The floor of 200 covers a viewport that is still very narrow, and a layout
    // without such a height falls back to the size hint below.
    const int wanted = m_areaContent->layout()->heightForWidth(std::max(200, m_area->viewport()->width()));
    const int content = wanted > 0 ? wanted : m_areaContent->sizeHint().height();
    m_area->setFixedHeight(std::min(limit, content + 4));
}

void ContractPhotoUploadWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Worked out again here because the constructor's call may come before the widget has its
    // final window and width.
    limitAreaHeight();
}

void ContractPhotoUploadWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    limitAreaHeight();
}

bool ContractPhotoUploadWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_addTile && event->type() == QEvent::MouseButtonRelease) {
        startPicking();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Builds one 100 x 100 tile with fixed positions: the number at the top left, remove at the top
// right and full screen at the bottom right. The file is read here, so each redraw loads every
// picture.
QWidget* ContractPhotoUploadWidget::photoTile(const QString& photo, int index)
{
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("contractPhotoTile_") + photo);
    tile->setFixedSize(100, 100);
    auto* picture = new QLabel(tile);
    picture->setGeometry(0, 0, 100, 100);
    picture->setAlignment(Qt::AlignCenter);
    const QImage image = photoImage(photo);
    if (image.isNull()) {
        picture->setPixmap(AppIcons::pixmap(QStringLiteral("broken_image"), AppColors::textSecondary, 36));
        picture->setStyleSheet(QStringLiteral("background: #EEEEEE; border: 1px solid %1; border-radius: 8px;")
                                   .arg(photoTint(160).name(QColor::HexArgb)));
    } else {
        picture->setPixmap(photoTilePixmap(image, 100, devicePixelRatioF()));
        picture->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 8px;").arg(photoTint(160).name(QColor::HexArgb)));
    }
    // Counts from 1 for the reader, while the indexes in the code count from 0.
    auto* number = new QLabel(QString::number(index + 1), tile);
    number->setAlignment(Qt::AlignCenter);
    number->setStyleSheet(QStringLiteral("background: %1; color: white; font-size: 11px; font-weight: 700; "
                                         "border-radius: 6px; padding: 1px 6px;")
                              .arg(kPhotoGreen.name()));
    number->adjustSize();
    number->move(4, 4);
    auto* remove = photoBadgeButton(QStringLiteral("close"), AppColors::error, QStringLiteral("Kaldır"), tile);
    remove->move(100 - 4 - remove->width(), 4);
    // The position is looked up by path at the time of the click instead of being captured. If the
    // path is no longer in the list, indexOf() gives -1, which removePhoto() ignores.
    connect(remove, &QToolButton::clicked, this, [this, photo] { removePhoto(int(m_photos.indexOf(photo))); });
    auto* full = photoBadgeButton(QStringLiteral("fullscreen"), QColor(0, 0, 0, 160), QStringLiteral("Tam ekran"), tile);
    full->move(100 - 4 - full->width(), 100 - 4 - full->height());
    connect(full, &QToolButton::clicked, this, [this, photo] { previewPhoto(photo, int(m_photos.indexOf(photo))); });
    return tile;
}

void ContractPhotoUploadWidget::startPicking()
{
    QCoro::connect(pickMultiplePhotos(), this, [] {});
}

OwnedTask<void> ContractPhotoUploadWidget::pickMultiplePhotos()
{
    QPointer<ContractPhotoUploadWidget> self(this);
    // The failure is kept and handled after the try block, so that the check on the widget comes
    // before anything that uses it.
    std::exception_ptr failure;
    QList<PickedMedia> picked;
    try {
        picked = co_await MediaPicker::shared().pickMultipleImages();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        Logger::error(QStringLiteral("Error picking multiple photos"), failure);
        SnackBar::error(this, QStringLiteral("Fotoğraflar seçilirken hata oluştu: ") + userTextOf(failure));
        co_return;
    }
    // Nothing was picked, so the callback is not called.
    if (picked.isEmpty())
        co_return;
    // the list as it is now: changes made while the picker was open stay
    QStringList next = m_photos;
    // Never negative, even if the list already exceeds the limit. With room for 2 and 5 picked,
    // the first 2 are added and the warning reports 2; with no room the callback receives the list
    // unchanged and the warning reports 0.
    const int room = std::max(0, kPhotoLimit - int(next.size()));
    const int taken = std::min(room, int(picked.size()));
    for (int i = 0; i < taken; ++i)
        next.append(picked[i].path);
    if (m_onPhotosChanged)
        m_onPhotosChanged(next);
    // The callback is the owner's code and may have destroyed this widget, which the warning below
    // needs as its parent.
    if (!self)
        co_return;
    if (int(picked.size()) > room)
        SnackBar::warning(this, QStringLiteral("Maksimum %1 fotoğraf ekleyebilirsiniz. %2 fotoğraf eklendi.")
                                    .arg(m_maxPhotos)
                                    .arg(taken));
}

// Moves one photo so that it ends up at index "to", in either direction. In [a, b, c], moving 0 to
// 2 first leaves [b, c] and then gives [b, c, a]; moving 2 to 0 gives [c, a, b].
void ContractPhotoUploadWidget::reorderPhotos(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_photos.size() || to >= m_photos.size())
        return;
    QStringList next = m_photos;
    const QString moved = next.takeAt(from);
    next.insert(to, moved);
    if (m_onPhotosChanged)
        m_onPhotosChanged(next);
}

void ContractPhotoUploadWidget::removePhoto(int index)
{
    // Also catches the -1 of a photo that has already gone from the list.
    if (index < 0 || index >= m_photos.size())
        return;
    QStringList next = m_photos;
    next.removeAt(index);
    if (m_onPhotosChanged)
        m_onPhotosChanged(next);
}

// Asks first, and passes an empty list to the callback only after a yes.
OwnedTask<void> ContractPhotoUploadWidget::clearAllPhotos()
{
    QPointer<ContractPhotoUploadWidget> self(this);
    Question question{.title = QStringLiteral("Tüm Fotoğrafları Temizle"),
                      .text = QStringLiteral("Tüm fotoğrafları silmek istediğinizden emin misiniz?"),
                      .yes = QStringLiteral("Temizle"),
                      .no = QStringLiteral("İptal"),
                      .yesStyle = AppDialog::ActionStyle::danger};
    const bool yes = co_await askQuestion(this, question);
    // The widget may be destroyed while the question is open, so its pointer is checked before any
    // member is used.
    if (!self || !yes)
        co_return;
    if (m_onPhotosChanged)
        m_onPhotosChanged({});
}

void ContractPhotoUploadWidget::previewPhoto(const QString& photo, int index)
{
    // Reads the file again, as the tiles keep only their small cropped pixmaps.
    openContractPhotoPreview(this, photoImage(photo), index, int(m_photos.size()));
}

// Opens the preview without waiting for it to close and returns the dialog. It deletes itself on
// closing, so a caller that keeps the pointer has to allow for that. A null image gives a message
// in place of the photo.
QDialog* openContractPhotoPreview(QWidget* parent, const QImage& image, int index, int count)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("contractPhotoPreview"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setStyleSheet(QStringLiteral("#contractPhotoPreview { background: black; }"));
    // Takes nine tenths of the parent's window in each direction, or 800 x 600 without a parent.
    dialog->resize(parent && parent->window() ? parent->window()->size() * 0.9 : QSize(800, 600));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget* body;
    if (image.isNull()) {
        body = new QWidget(dialog);
        body->setStyleSheet(QStringLiteral("background: black;"));
        auto* broken = new QVBoxLayout(body);
        broken->setAlignment(Qt::AlignCenter);
        broken->addWidget(new IconView(QStringLiteral("broken_image"), AppColors::white, 64, body), 0, Qt::AlignHCenter);
        auto* text = new QLabel(QStringLiteral("Fotoğraf yüklenemedi"), body);
        text->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
        broken->addWidget(text, 0, Qt::AlignHCenter);
    } else {
        body = new ContractPhotoPreviewView(image, dialog);
    }
    column->addWidget(body);
    auto* close = photoBadgeButton(QStringLiteral("close"), QColor(0, 0, 0, 140), QStringLiteral("Kapat"), dialog);
    close->setFixedSize(36, 36);
    close->setIconSize(QSize(20, 20));
    // Replaces the badge's style, because its radius of 11 would not make a circle of a 36 pixel
    // button; 18 does.
    close->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,140); border: none; border-radius: 18px; }"));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::accept);
    auto* caption = new QLabel(QStringLiteral("Fotoğraf %1/%2").arg(index + 1).arg(count), dialog);
    caption->setObjectName(QStringLiteral("contractPhotoCaption"));
    caption->setStyleSheet(QStringLiteral("color: white; background: rgba(0,0,0,200); border-radius: 12px; padding: 4px 12px;"));
    caption->adjustSize();
    // The button and the caption float over the photo outside the layout, so they are positioned
    // by hand and raised above it. In a dialog 800 wide the 36 pixel button goes to x = 800 - 16 -
    // 36 = 748.
    const auto place = [dialog, close, caption] {
        close->move(dialog->width() - 16 - close->width(), 16);
        caption->move((dialog->width() - caption->width()) / 2, dialog->height() - 16 - caption->height());
        close->raise();
        caption->raise();
    };
    place();
    // Repeats the placement ten times a second, so both follow the dialog when it is resized. The
    // timer is a child of the dialog and ends with it.
    auto* relayout = new QTimer(dialog);
    relayout->setInterval(100);
    QObject::connect(relayout, &QTimer::timeout, dialog, place);
    relayout->start();
    dialog->open();
    return dialog;
}
