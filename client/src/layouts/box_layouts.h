#pragma once

#include <QBoxLayout>
#include <QMargins>

// A column or a row laid on its owner with its margins (and spacing) in one
// call, instead of the same three lines at every box of every screen.
namespace Box {

inline QVBoxLayout* column(QWidget* owner, const QMargins& margins)
{
    auto* box = new QVBoxLayout(owner);
    box->setContentsMargins(margins);
    return box;
}

inline QVBoxLayout* column(QWidget* owner, const QMargins& margins, int spacing)
{
    auto* box = column(owner, margins);
    box->setSpacing(spacing);
    return box;
}

inline QHBoxLayout* row(QWidget* owner, const QMargins& margins)
{
    auto* box = new QHBoxLayout(owner);
    box->setContentsMargins(margins);
    return box;
}

inline QHBoxLayout* row(QWidget* owner, const QMargins& margins, int spacing)
{
    auto* box = row(owner, margins);
    box->setSpacing(spacing);
    return box;
}

} // namespace Box
