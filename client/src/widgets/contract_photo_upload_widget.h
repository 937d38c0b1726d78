#pragma once

#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class FlowLayout;
class QDialog;
class QImage;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// Tiles in wrapped rows that the user puts in order by dragging one onto
// another (a long press of 500 ms picks a tile up). The drop reports the
// dragged tile's index and the index of the tile it landed on.
class ReorderableWrap : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    explicit ReorderableWrap(int spacing = 8, int runSpacing = 8, QWidget* parent = nullptr);

    // Replaces the tiles (the wrap takes them over).
    void setChildren(const QList<QWidget*>& children);
    QList<QWidget*> children() const { return m_children; }

    // A drop of the dragged tile on the tile at target (or outside every tile: -1).
    void dropDragged(int dragged, int target);

signals:
    void reorder(int from, int to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void startDrag();
    int childAt(const QPoint& position) const;

    FlowLayout* m_layout;
    QList<QWidget*> m_children;
    QTimer* m_pressTimer;
    QPointer<QWidget> m_pressed;
    QPoint m_pressOffset;
};

// One page's photo full screen, zoomed and panned, with "Fotoğraf <n>/<count>"
// under it ("Fotoğraf yüklenemedi" for an image that cannot be shown).
QDialog* openContractPhotoPreview(QWidget* parent, const QImage& image, int index, int count);

// The photographs of a paper contract's pages during the import: numbered
// tiles in page order, added from the image picker (at most 10), reordered
// by dragging, previewed, removed, or cleared after a question. It owns no
// list: every change goes to onPhotosChanged as a new list, and the owner
// gives the stored list back through setPhotos.
class ContractPhotoUploadWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPhotoLimit = 10;
    using PhotosChanged = std::function<void(const QStringList&)>;

    ContractPhotoUploadWidget(QStringList photos, PhotosChanged onPhotosChanged, int maxPhotos = kPhotoLimit,
                              QWidget* parent = nullptr);

    void setPhotos(const QStringList& photos);
    const QStringList& photos() const { return m_photos; }

    OwnedTask<void> pickMultiplePhotos();
    void reorderPhotos(int from, int to);
    void removePhoto(int index);
    OwnedTask<void> clearAllPhotos();
    void previewPhoto(const QString& photo, int index);

    // Views the tests and the owner look at.
    QLabel* counterLabel() const { return m_counter; }
    QPushButton* headerAddButton() const { return m_headerAdd; }
    QWidget* emptyState() const { return m_empty; }
    QWidget* addTile() const { return m_addTile; }
    QScrollArea* tileArea() const { return m_area; }
    ReorderableWrap* wrap() const { return m_wrap; }
    QPushButton* clearButton() const { return m_clear; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    void limitAreaHeight();
    QWidget* photoTile(const QString& photo, int index);
    void startPicking();

    QStringList m_photos;
    PhotosChanged m_onPhotosChanged;
    int m_maxPhotos;
    QLabel* m_counter;
    QPushButton* m_headerAdd;
    QWidget* m_empty;
    QScrollArea* m_area;
    QWidget* m_areaContent;
    ReorderableWrap* m_wrap;
    QWidget* m_addTile;
    QPushButton* m_clear;
};
