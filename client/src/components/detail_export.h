#pragma once

#include "utils/owned_task.h"
#include "components/app_bars.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class RouteProvider;
class Screen;

// The PDF form of a detail page's record: the small screen's menu entry
// ("PDF Olarak İndir", "PDF Oluşturuluyor..." while one is made), the desktop
// page header's action while the page is shown, and the making with its
// messages. The page says when its record has one and writes it:
//
//   m_pdf = new DetailPdfExport(this, {.available = [this] { return isCompleted(); },
//                                      .changed = [this] { rebuild(); },
//                                      .attach = [](RouteProvider& r, auto run) { r.setMaintenancePdfExportCallback(run); },
//                                      .detach = [](RouteProvider& r) { r.clearMaintenancePdfExportCallback(); }});
//   OwnedTask<void> exportToPdf()
//   {
//       ...checks...
//       DetailPdfExport::Writing writing = [record = m_record] { return writePdf(record); };  // named: GCC 12
//       co_await m_pdf->run(std::move(writing));
//   }
class DetailPdfExport : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The record is of the kind that has a PDF (a completed maintenance).
        std::function<bool()> available;
        // The page shows the busy state anew.
        std::function<void()> changed;
        // The desktop page header's action: set while the page is shown.
        std::function<void(RouteProvider&, std::function<void()>)> attach;
        std::function<void(RouteProvider&)> detach;
        // What the action and the menu entry start.
        std::function<void()> start;
    };
    DetailPdfExport(Screen* screen, Options options);
    ~DetailPdfExport() override;

    bool isExporting() const { return m_exporting; }
    // The small screen's entry, when the record has a PDF.
    QList<MenuEntry> menuEntries() const;
    QList<std::pair<QString, QString>> menuItems() const; // value, label
    static QString menuKey();

    // The desktop header's action comes and goes with the page.
    void attach();
    void detach();

    // Makes it, busy meanwhile; `writing` gives the path it was saved at, or
    // none when the user let the saving go.
    using Writing = std::function<QCoro::Task<std::optional<QString>>()>;
    OwnedTask<void> run(Writing writing);

private:
    Screen* m_screen;
    Options m_options;
    bool m_exporting = false;
    QPointer<RouteProvider> m_attached;
};
