/*
 * Ties one PDF export to a detail page: the page supplies callbacks, and this object turns them
 * into a menu entry, an action registered with the screen's routes, and a run that reports its
 * outcome. The menu label and the run share m_exporting, and the changed callback lets the page
 * redraw when that flag flips. attach and detach pair up around the time the page is shown, with
 * the destructor as the last detach.
 */
#include "components/detail_export.h"

#include "layouts/snack_bar.h"
#include "layouts/screen.h"
#include "providers/route_provider.h"
#include "utils/logger.h"

DetailPdfExport::DetailPdfExport(Screen* screen, Options options) : QObject(screen), m_screen(screen), m_options(std::move(options))
{
}

DetailPdfExport::~DetailPdfExport() { detach(); }

QString DetailPdfExport::menuKey() { return QStringLiteral("export_pdf"); }

QList<std::pair<QString, QString>> DetailPdfExport::menuItems() const
{
    if (!m_options.available || !m_options.available())
        return {};
    return {{menuKey(), m_exporting ? QStringLiteral("PDF Oluşturuluyor...") : QStringLiteral("PDF Olarak İndir")}};
}

QList<MenuEntry> DetailPdfExport::menuEntries() const
{
    QList<MenuEntry> entries;
    for (const auto& [key, label] : menuItems())
        entries.append({key, label, QStringLiteral("picture_as_pdf")});
    return entries;
}

void DetailPdfExport::attach()
{
    RouteProvider* routes = m_screen->routes();
    if (!m_screen->isDesktop() || !routes || !m_options.attach)
        return;
    QPointer<DetailPdfExport> self(this);
    // The guarded pointer makes a late call do nothing once this object is gone.
    m_options.attach(*routes, [self] {
        if (self && self->m_options.start)
            self->m_options.start();
    });
    m_attached = routes;
}

void DetailPdfExport::detach()
{
    // the routes are held from the attaching: this also runs as the screen is torn down
    RouteProvider* routes = m_attached.data();
    // Cleared before the callback runs, so a second detach, such as the destructor's, finds null
    // and does nothing.
    m_attached.clear();
    if (routes && m_options.detach) {
        // The destructor comes through here, and an exception leaving it would end the program.
        try {
            m_options.detach(*routes);
        } catch (...) {
        }
    }
}

OwnedTask<void> DetailPdfExport::run(Writing writing)
{
    m_exporting = true;
    if (m_options.changed)
        m_options.changed();
    try {
        // The by-value parameter keeps the lambda and its captures alive in the coroutine's frame
        // while the writing is suspended.
        const std::optional<QString> path = co_await writing();
        if (!path)
            m_screen->showError(QStringLiteral("PDF kaydetme işlemi iptal edildi"));
        else
            SnackBar::success(m_screen, QStringLiteral("PDF başarıyla kaydedildi:\n") + *path, 3000);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error generating PDF: ") + Logger::errorText(e));
        m_screen->showError(QStringLiteral("PDF oluşturulurken hata oluştu: ") + Logger::errorText(e));
    }
    m_exporting = false;
    if (m_options.changed)
        m_options.changed();
}
