/*
 * Reshapes the inherited pending screen by hiding its own heading and putting an app bar first in
 * its layout.
 */
#include "app/pending_page.h"

#include "navigation/page_titles.h"
#include "components/app_bars.h"

#include <QLabel>
#include <QVBoxLayout>

PendingPage::PendingPage(const QString& screen, const QVariantMap& args, QWidget* parent)
    : PendingScreen(screen, PageTitles::of(screen), args, {}, parent)
{
    setObjectName(QStringLiteral("pendingPage"));
    // the bar carries the title; it spans the page's width
    if (auto* heading = findChild<QLabel*>(QStringLiteral("pendingScreenTitle")))
        heading->hide();
    // The cast is unchecked, so the base constructor must have installed a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(0, 0, 0, 0);
    column->insertWidget(0, new StandardAppBar(PageTitles::of(screen), std::nullopt, this));
}
