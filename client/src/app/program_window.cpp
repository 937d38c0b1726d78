/*
 * Shows one view at a time in a layout without margins.
 */
#include "app/program_window.h"

#include <QVBoxLayout>

ProgramWindow::ProgramWindow(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void ProgramWindow::runView(QWidget* view)
{
    // Deferred deletion lets a view's own slot request its replacement.
    if (m_view)
        m_view->deleteLater();
    m_view = view;
    layout()->addWidget(view);
    if (!view->windowTitle().isEmpty())
        setWindowTitle(view->windowTitle());
}
