#pragma once

// The round brand-coloured button that floats over a small-screen list's
// lower right corner, 20 pixels in (or `inset`), and stays there as its host
// resizes.
//
//   m_addButton = floatingAddButton(this, "addCustomerButton", "Müşteri Ekle");
//   connect(m_addButton, &QToolButton::clicked, this, &CustomerListScreen::addCustomer);

#include <QString>

class QToolButton;
class QWidget;

QToolButton* floatingAddButton(QWidget* host, const QString& objectName, const QString& tip, int inset = 20);
