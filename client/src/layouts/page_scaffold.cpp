/*
 * Lays out an app bar over a stretching body and keeps an optional drawer, with a dimming scrim
 * behind it, outside the layout. Because no layout manages those two, place() sizes them on
 * opening and on each resize. A mouse release on the scrim arrives through the event filter and
 * closes the drawer.
 */
#include "layouts/page_scaffold.h"

#include "layouts/box_layouts.h"
#include "theme/app_colors.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

PageScaffold::PageScaffold(QWidget* appBar, QWidget* body, QWidget* drawer, QWidget* parent)
    : QWidget(parent)
    , m_appBar(appBar)
    , m_drawer(drawer)
{
    setObjectName(QStringLiteral("pageScaffold"));
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background off the child widgets.
    setStyleSheet(QStringLiteral("#pageScaffold { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    if (appBar)
        layout->addWidget(appBar);
    if (body)
        layout->addWidget(body, 1);
    if (drawer) {
        m_scrim = new QWidget(this);
        m_scrim->setObjectName(QStringLiteral("drawerScrim"));
        m_scrim->setAttribute(Qt::WA_StyledBackground);
        m_scrim->setStyleSheet(QStringLiteral("#drawerScrim { background: %1; }")
                                   .arg(AppColors::css(AppColors::withOpacity(AppColors::black, 40))));
        m_scrim->installEventFilter(this);
        m_scrim->hide();
        // The scrim exists exactly when a drawer does, so the checks on m_drawer cover both.
        drawer->setParent(this);
        drawer->hide();
    }
}

PageScaffold* PageScaffold::of(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* scaffold = qobject_cast<PageScaffold*>(w))
            return scaffold;
    return nullptr;
}

void PageScaffold::openDrawer()
{
    if (!m_drawer)
        return;
    m_open = true;
    place();
    m_scrim->show();
    // Raising order matters: the scrim must cover the page, then the drawer must cover the scrim.
    m_scrim->raise();
    m_drawer->show();
    m_drawer->raise();
}

void PageScaffold::closeDrawer()
{
    if (!m_drawer)
        return;
    m_open = false;
    m_scrim->hide();
    m_drawer->hide();
}

void PageScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool PageScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scrim && event->type() == QEvent::MouseButtonRelease) {
        closeDrawer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PageScaffold::place()
{
    if (!m_drawer)
        return;
    m_scrim->setGeometry(rect());
    // Leaves at least 56 px of scrim to tap: a 400 px page gets a 304 px drawer, a 320 px page one
    // of 264 px.
    const int width = std::min(304, this->width() - 56);
    m_drawer->setGeometry(0, 0, width, height());
}
