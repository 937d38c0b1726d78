/*
 * Covers the whole parent window with a translucent dialog that paints the dimming itself and
 * keeps the white sheet at its lower edge. present() takes size and place from the parent window,
 * then opens the dialog without blocking.
 */
#include "components/bottom_sheet.h"

#include "layouts/box_layouts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

BottomSheet::BottomSheet(QWidget* anchor) : QDialog(anchor ? anchor->window() : nullptr)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing deletes the object, so it must be created with new and no plain pointer to it may be
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto* outer = Box::column(this, {0, 0, 0, 0});
    outer->addStretch(1);
    m_sheet = new QWidget(this);
    m_sheet->setObjectName(QStringLiteral("bottomSheet"));
    m_sheet->setAttribute(Qt::WA_StyledBackground);
    m_sheet->setStyleSheet(QStringLiteral("QWidget#bottomSheet { background:white; border-top-left-radius:20px;"
                                          " border-top-right-radius:20px; }"));
    m_sheet->setMaximumWidth(640);
    auto* column = Box::column(m_sheet, {16, 10, 16, 16});
    auto* handle = new QWidget(m_sheet);
    handle->setFixedSize(40, 4);
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(QStringLiteral("background:#BDBDBD; border-radius:2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    m_body = new QVBoxLayout;
    column->addLayout(m_body);
    outer->addWidget(m_sheet, 0, Qt::AlignHCenter);
}

void BottomSheet::present()
{
    if (QWidget* w = parentWidget()) {
        setGeometry(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
        // Centred in its layout, the sheet would otherwise shrink to its content: a 412 pixel
        // window gives 412, a 1200 pixel one 640.
        m_sheet->setMinimumWidth(std::min(640, w->width()));
    } else {
        resize(480, 600);
    }
    open();
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 82));
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    // The dialog spans the window, so presses on the dimmed area arrive here as well.
    if (!m_sheet->geometry().contains(event->pos()))
        reject();
    else
        QDialog::mousePressEvent(event);
}
