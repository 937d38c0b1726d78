#pragma once

#include "layouts/snack_bar.h"
#include "models/maintenance_media.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DetailCard;
class MediaUploadService;
class QWidget;

// The photos and videos of a work page (a running maintenance, an issue
// being resolved): the "Medya (n/10)" card with its add button and
// previews, the picking from the camera or the gallery with its upload, and
// the removal. The page keeps the list; it gives its texts, and the hooks
// that make it busy and redraw it, in the order its users know.
namespace WorkMedia {

// "Video" or "Fotoğraf".
QString kindOf(const MaintenanceMedia& media);
// The addresses the page's work records, in order.
QStringList urlsOf(const QList<MaintenanceMedia>& media);

struct CardLooks {
    // Object names start with it: <names>Media (the card's section),
    // <names>AddMedia, <names>MediaEmpty.
    QString names;
    QString addText;
    int limit = 10;
    // "Henüz medya eklenmedi" in place of an empty viewer
    bool emptyNotice = false;
};
// The card; the add button (while under the limit) runs `add` as its
// request, a tile's delete runs `remove` with its record. The page may add
// rows of its own below.
DetailCard* card(const QList<MaintenanceMedia>& media, const CardLooks& looks, std::function<QCoro::Task<void>()> add,
                 std::function<void(const MaintenanceMedia&)> remove);

// When the page redraws after a pick or a removal: right after the list
// changed (before its message), or once at the end whatever came of it
// (after the page is no longer busy).
enum class Redraw { onChange, atEnd };

struct Pick {
    MediaUploadService* service = nullptr;
    QList<MaintenanceMedia>* media = nullptr;
    // what the upload records: its description, owner and uploader
    QString description;
    QString ownerId;
    bool forIssue = false;
    QString uploaderId;
    int limit = 10;
    std::function<void(bool)> setBusy;
    std::function<void()> redraw;
    Redraw redraws = Redraw::onChange;
};
// Past the limit the page is told so; else the source is asked, and once one
// is chosen the page is busy while the picked file uploads and is appended.
// Ends with the page.
OwnedTask<void> pick(QWidget* page, Pick pick);

struct Removal {
    MediaUploadService* service = nullptr;
    QList<MaintenanceMedia>* media = nullptr;
    MaintenanceMedia item;
    // which store it is deleted from; none: the record's own
    std::optional<bool> forIssue;
    // none: the page stays usable while it deletes
    std::function<void(bool)> setBusy;
    std::function<void()> redraw;
    Redraw redraws = Redraw::onChange;
    // "<kind> silindi"
    SnackKind removedKind = SnackKind::success;
    // the words when the backend keeps it, from the item's kind; and the
    // prefix of a failure's message (of a refusal's too when prefixesRefusal)
    std::function<QString(const QString& kind)> refused;
    QString failedPrefix;
    bool prefixesRefusal = false;
    // "Successfully removed media: <file>" once it is gone
    bool logsRemoval = false;
    // every failure, refused or thrown, logged under this line with its
    // words; none: only a thrown one, as "Error removing media"
    QString failureLog;
};
// Deletes the item in the backend and, once it is gone there, from the list.
// Ends with the page.
OwnedTask<void> remove(QWidget* page, Removal removal);

} // namespace WorkMedia
