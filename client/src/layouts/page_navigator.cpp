/*
 * Keeps a list of pages with their result handlers beside the widgets of a QStackedWidget, the
 * last entry being the page on top. Pages are added through show(), and on removal a Screen is
 * told to leave before its widget is taken out and queued for deletion. Result handlers run after
 * that, when the stack is already in its new state. A separate event filter holds a page to its
 * slide animation.
 */
#include "layouts/page_navigator.h"

#include "layouts/click_through_guard.h"
#include "layouts/screen.h"

#include <QKeyEvent>

PageNavigator::PageNavigator(QWidget* parent)
    : QStackedWidget(parent)
{
    ClickThroughGuard::watch(this);
}

PageNavigator::~PageNavigator()
{
    // Screens are told to leave here, while their widgets still exist; the base class deletes them
    // afterwards.
    for (const Page& page : m_pages)
        if (auto* screen = qobject_cast<Screen*>(page.page.data()))
            screen->leave();
}

PageNavigator* PageNavigator::of(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* navigator = qobject_cast<PageNavigator*>(w))
            return navigator;
    return nullptr;
}

void PageNavigator::show(QWidget* page)
{
    if (indexOf(page) < 0)
        addWidget(page);
    setCurrentWidget(page);
    // Unhandled keys travel from the focus widget up through its parents, so focus inside the page
    // is what brings the back keys to keyPressEvent().
    page->setFocus();
}

void PageNavigator::push(QWidget* page, ResultHandler onResult)
{
    m_pages.append({page, std::move(onResult)});
    show(page);
    emit pagesChanged();
}

void PageNavigator::removeTop(const QVariant& result, bool deliver)
{
    Page top = m_pages.takeLast();
    if (auto* screen = qobject_cast<Screen*>(top.page.data()))
        screen->leave();
    // The pointer is null if the page was deleted elsewhere; its entry is still removed and its
    // handler still answered.
    if (top.page) {
        removeWidget(top.page);
        top.page->hide();
        top.page->deleteLater();
    }
    if (!m_pages.isEmpty() && m_pages.last().page)
        show(m_pages.last().page);
    // Runs last, from a local copy of the entry, so a handler may itself push or pop pages.
    if (deliver && top.onResult)
        top.onResult(result);
}

bool PageNavigator::pop(const QVariant& result)
{
    if (!canPop())
        return false;
    removeTop(result, true);
    emit pagesChanged();
    return true;
}

bool PageNavigator::maybePop()
{
    if (auto* screen = qobject_cast<Screen*>(top()))
        if (screen->handleBack())
            return false;
    return pop();
}

void PageNavigator::keyPressEvent(QKeyEvent* event)
{
    const bool back = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back ||
                      (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
    if (back && canPop()) {
        maybePop();
        event->accept();
        return;
    }
    QStackedWidget::keyPressEvent(event);
}

void PageNavigator::replace(QWidget* page, const QVariant& result, ResultHandler onResult)
{
    if (m_pages.isEmpty()) {
        push(page, std::move(onResult));
        return;
    }
    Page old = m_pages.takeLast();
    m_pages.append({page, std::move(onResult)});
    // The new page is shown before the old one is removed, so the stack does not switch to some
    // other page in between.
    show(page);
    if (auto* screen = qobject_cast<Screen*>(old.page.data()))
        screen->leave();
    if (old.page) {
        removeWidget(old.page);
        old.page->hide();
        old.page->deleteLater();
    }
    if (old.onResult)
        old.onResult(result);
    emit pagesChanged();
}

void PageNavigator::slideIn(QWidget* page)
{
    if (!page || page != currentWidget())
        return;
    auto* slide = new QPropertyAnimation(page, "pos", page);
    slide->setDuration(500);
    slide->setStartValue(QPoint(width(), 0));
    slide->setEndValue(QPoint(0, 0));
    slide->setEasingCurve(QEasingCurve::InOutCubic);
    m_slide = slide;
    page->installEventFilter(this);
    // The animation deletes itself when it stops, and the filter goes with it, leaving the page to
    // the normal layout again.
    connect(slide, &QObject::destroyed, page, [this, page] { page->removeEventFilter(this); });
    page->move(width(), 0);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

bool PageNavigator::eventFilter(QObject* watched, QEvent* event)
{
    // The stack lays its page out at its place at every layout pass (a page
    // that grows, a resize); while the page slides in it stays where the
    // slide has it, else it would show at its place and jump back.
    if (event->type() == QEvent::Move && m_slide && watched == m_slide->targetObject() &&
        m_slide->state() == QAbstractAnimation::Running) {
        auto* page = static_cast<QWidget*>(watched);
        const QPoint at = m_slide->currentValue().toPoint();
        // move() sends another Move event through this filter. If the layout puts the page at 0
        // while the slide is at 400, it is moved back to 400, and the nested event finds it there
        // and ends.
        if (page->pos() != at)
            page->move(at);
    }
    return QStackedWidget::eventFilter(watched, event);
}

// With pages A, B, C and D, the loop removes D, C and B in that order, then the new page lands on
// A.
void PageNavigator::pushAboveFirst(QWidget* page)
{
    // the removed pages answer nothing, so whoever waits on them goes on
    while (m_pages.size() > 1)
        removeTop({}, true);
    push(page);
}

void PageNavigator::pushAndRemoveAll(QWidget* page)
{
    // The handlers are dropped without a call, because the pages waiting for the results are
    // removed as well.
    while (!m_pages.isEmpty())
        removeTop({}, false);
    push(page);
}
