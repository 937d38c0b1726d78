#pragma once

#include "layouts/box_layouts.h"
#include "layouts/page_scaffold.h"
#include "layouts/screen.h"
#include "components/app_bars.h"

#include <QFrame>
#include <QScrollArea>
#include <QString>

// A form screen's body laid on the screen: the form's content in a frameless
// scroll area filling it, on the small screen under an app bar of the title.
// The scroll area is the form's (its offset goes with the saved state).
//
//   m_scroll = formPage(this, content, QStringLiteral("Müşteri Düzenle"));
inline QScrollArea* formPage(Screen* screen, QWidget* content, const QString& smallScreenTitle)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = Box::column(screen, {0, 0, 0, 0});
    if (screen->isDesktop())
        layout->addWidget(scroll);
    else
        layout->addWidget(new PageScaffold(new CustomAppBar({.title = smallScreenTitle}), scroll));
    return scroll;
}
