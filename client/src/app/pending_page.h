#pragma once

#include "layouts/master_desktop_layout.h"

// A small-screen page whose screen is not built yet: the bar with the back
// button and the page's Turkish title over an empty body.
class PendingPage : public PendingScreen {
    Q_OBJECT
public:
    PendingPage(const QString& screen, const QVariantMap& args, QWidget* parent = nullptr);
};
