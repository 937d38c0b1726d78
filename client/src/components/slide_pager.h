#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QVariantAnimation;

// Pages side by side of which one fills the view: swiped with the pointer
// (a drag of a fifth of the width turns the page) or moved to with an
// animation. The position is fractional while the pages move.
class SlidePager : public QWidget {
    Q_OBJECT
public:
    explicit SlidePager(QWidget* parent = nullptr);

    void addPage(QWidget* page);
    int count() const { return static_cast<int>(m_pages.size()); }
    QWidget* page(int index) const { return m_pages.value(index); }
    // The page shown, or the one the pages are moving to.
    int currentIndex() const { return m_current; }
    qreal position() const { return m_position; }

    // At once, without animation.
    void setCurrentIndex(int index);
    void animateTo(int index, int durationMs = 500);
    // Swipes as the pointer would (tests and keyboard).
    void swipeForward();
    void swipeBack();

signals:
    void currentChanged(int index);
    void positionChanged(qreal position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setPosition(qreal position);
    void setCurrent(int index);
    void layoutPages();

    QList<QWidget*> m_pages;
    int m_current = 0;
    qreal m_position = 0;
    QVariantAnimation* m_animation;
    bool m_dragging = false;
    int m_dragStartX = 0;
    qreal m_dragStartPosition = 0;
};

// Small dots, one per page: the current one in `active`, the others in
// `inactive`; the mark slides with the pager's position.
class PageIndicator : public QWidget {
    Q_OBJECT
public:
    PageIndicator(int count, const QColor& active, const QColor& inactive, QWidget* parent = nullptr);
    void setPosition(qreal position);
    qreal position() const { return m_position; }
    int count() const { return m_count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    QColor m_active;
    QColor m_inactive;
    qreal m_position = 0;
};
