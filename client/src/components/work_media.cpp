/*
 * Shows a page's media list as a card and changes that list through the upload service. pick() and
 * remove() are coroutines that reach the page's own list through a pointer and change it only
 * after the service has reported success. Both turn the busy hook on before the upload or deletion
 * and off after it, also when a handled error has become a message, and redraw either at the
 * change or at the end. The card works from a copy, so a changed list shows only once the page
 * builds a new card.
 */
#include "components/work_media.h"

#include "components/busy_button.h"
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "services/create_check.h"
#include "services/media_upload_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/media_viewer.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace WorkMedia {

QString kindOf(const MaintenanceMedia& media)
{
    return media.mediaType == MediaType::video ? QStringLiteral("Video") : QStringLiteral("Fotoğraf");
}

QStringList urlsOf(const QList<MaintenanceMedia>& media)
{
    QStringList urls;
    for (const MaintenanceMedia& m : media)
        urls.append(m.photoUrl);
    return urls;
}

DetailCard* card(const QList<MaintenanceMedia>& media, const CardLooks& looks, std::function<QCoro::Task<void>()> add,
                 std::function<void(const MaintenanceMedia&)> remove)
{
    auto* card = new DetailCard(QStringLiteral("Medya (%1/%2)").arg(media.size()).arg(looks.limit),
                                QStringLiteral("photo_library"));
    card->setProperty("section", looks.names + QStringLiteral("Media"));
    // With a limit of 10, nine items still leave the button and the tenth takes it away.
    if (media.size() < looks.limit) {
        QPushButton* button = detailHeaderButton(looks.addText, QStringLiteral("add_a_photo"), AppColors::primary);
        button->setObjectName(looks.names + QStringLiteral("AddMedia"));
        startsRequest(button, std::move(add));
        card->addHeaderWidget(button);
    }
    if (media.isEmpty() && looks.emptyNotice) {
        const QColor grey = QColor::fromRgba(0xFF757575);
        auto* box = new QFrame;
        box->setObjectName(looks.names + QStringLiteral("MediaEmpty"));
        box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid #E0E0E0; border-radius: 8px; }").arg(box->objectName()));
        auto* column = new QVBoxLayout(box);
        column->addWidget(new IconView(QStringLiteral("perm_media"), grey, 36), 0, Qt::AlignHCenter);
        column->addWidget(AppTypography::bodyMedium().withColor(grey).label(QStringLiteral("Henüz medya eklenmedi")), 0,
                          Qt::AlignHCenter);
        column->addWidget(
            AppTypography::bodySmall().withColor(grey).label(QStringLiteral("Fotoğraf veya video ekleyebilirsiniz")), 0,
            Qt::AlignHCenter);
        card->rows()->addWidget(box);
        // No viewer is made on this way out, so `remove` goes unused.
        return card;
    }
    card->rows()->addWidget(new MediaViewerWidget(mediaItemsOf(media), 3,
                                                  [media, remove = std::move(remove)](const MediaItem& item) {
                                                      // item.source is compared with the record's id, not
                                                      // its address, so the viewer's items need that id as
                                                      // their source. `media` is a copy taken when the
                                                      // card was built; an item without a match does
                                                      // nothing.
                                                      for (const MaintenanceMedia& m : media)
                                                          if (m.id == item.source.toString()) {
                                                              remove(m);
                                                              return;
                                                          }
                                                  },
                                                  true));
    return card;
}

namespace {

void setBusy(const std::function<void(bool)>& busy, bool on)
{
    // This hook is optional; `redraw` is called without such a check and has to be set.
    if (busy)
        busy(on);
}

} // namespace

OwnedTask<void> pick(QWidget* page, Pick pick)
{
    // Leaving here, or when the dialog gives no source, skips the busy hook and the redraw alike,
    // even with Redraw::atEnd.
    if (pick.media->size() >= pick.limit) {
        SnackBar::show(page, QStringLiteral("En fazla %1 medya ekleyebilirsiniz").arg(pick.limit), SnackKind::info, 4000);
        co_return;
    }
    const std::optional<MediaSource> source = co_await pick.service->showMediaPickerDialog(page);
    if (!source)
        co_return;
    setBusy(pick.setBusy, true);
    try {
        // named before the wait: GCC frees a temporary of a co_await's expression twice
        const std::function<void()> checking = [shown = QPointer<QWidget>(page)] {
            if (shown)
                SnackBar::info(shown, CreateCheck::checking);
        };
        const std::optional<MaintenanceMedia> added = co_await pick.service->pickMediaAndUpload(
            pick.description, pick.ownerId, pick.forIssue, *source, pick.uploaderId, checking);
        // An empty result is no error: nothing is appended and no message is shown.
        if (added) {
            pick.media->append(*added);
            if (pick.redraws == Redraw::onChange)
                pick.redraw();
            SnackBar::success(page, kindOf(*added) + QStringLiteral(" başarıyla eklendi"));
        }
    } catch (const CreateCheck::UnknownOutcome& e) {
        // not a failure to try again: picking the same file checks it
        SnackBar::warning(page, e.message());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error adding media"), e);
        SnackBar::error(page, QStringLiteral("Medya eklenirken hata oluştu: ") + SnackBar::messageOf(e, QString()));
    }
    setBusy(pick.setBusy, false);
    if (pick.redraws == Redraw::atEnd)
        pick.redraw();
}

OwnedTask<void> remove(QWidget* page, Removal removal)
{
    const MaintenanceMedia item = removal.item;
    const QString kind = kindOf(item);
    setBusy(removal.setBusy, true);
    QString failure;
    QString words;
    try {
        // A set forIssue wins even when it is false: a record marked as for an issue is then
        // deleted as one that is not. Only an unset one lets the record decide.
        if (co_await removal.service->deleteMedia(item.id, removal.forIssue.value_or(item.isForIssue))) {
            removal.media->removeIf([&item](const MaintenanceMedia& m) { return m.id == item.id; });
            if (removal.logsRemoval)
                Logger::info(QStringLiteral("Successfully removed media: ") + QUrl(item.photoUrl).fileName());
            if (removal.redraws == Redraw::onChange)
                removal.redraw();
            SnackBar::show(page, kind + QStringLiteral(" silindi"), removal.removedKind);
        } else {
            // With prefixesRefusal, the prefix "A: " and the words "B", the page shows "A: B",
            // while the log line further down gets "B" alone. `refused` is called unchecked, so it
            // has to be set.
            words = removal.refused(kind);
            failure = removal.prefixesRefusal ? removal.failedPrefix + words : words;
        }
    } catch (const std::exception& e) {
        // With a failureLog the error is logged further down; logging it here too would write it
        // twice.
        if (removal.failureLog.isEmpty())
            Logger::error(QStringLiteral("Error removing media"), e);
        words = SnackBar::messageOf(e, QString());
        failure = removal.failedPrefix + words;
    }
    // A refusal without a failureLog is shown to the user but not logged.
    if (!failure.isEmpty() && !removal.failureLog.isEmpty())
        Logger::error(removal.failureLog, words);
    if (!failure.isEmpty())
        SnackBar::error(page, failure);
    setBusy(removal.setBusy, false);
    // Comes after the busy hook is off, so what the redraw builds finds the page usable again.
    if (removal.redraws == Redraw::atEnd)
        removal.redraw();
}

} // namespace WorkMedia
