/*
 * Shows an elevator's photos as a grid, with one dialog to view, describe or delete a photo and
 * another to add one. The section reads the list through the photo service and draws itself anew
 * from its loading, error and photo state. Changes are not patched into that list: after an
 * upload, an edit or a delete the section reads it again. The dialogs report back by callback,
 * signal or result code, and each sets its widgets from its own state in refresh(). Requests run
 * as coroutines that test a guarded pointer after a wait, because the widget may be gone by then.
 */
#include "widgets/elevator_photos_section.h"

#include "components/media_viewer.h"

#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "platform/core/media_picker.h"
#include "services/create_check.h"
#include "services/edge_function_service.h"
#include "services/elevator_photo_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "utils/role_utils.h"
#include "utils/uuid.h"
#include "components/network_image.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

const QColor kPhRed = QColor::fromRgba(0xFFF44336);
// In bytes: 5 * 1024 * 1024. The check in uploadPhoto() uses "greater than", so a file of exactly
// this size still passes.
constexpr qint64 kPhPhotoLimit = 5242880;

QString ph_minuteText(const QDateTime& time) { return time.toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

// Wider than canChangePhotos(): a buildingManager counts as signed in here but may not add or
// delete photos.
bool ph_someoneSignedIn()
{
    return RoleUtils::hasRole(QStringLiteral("manager")) || RoleUtils::hasRole(QStringLiteral("technician")) ||
           RoleUtils::hasRole(QStringLiteral("buildingManager"));
}

QPushButton* ph_brandButton(const QString& text, const QString& icon)
{
    auto* button = new QPushButton(text);
    if (!icon.isEmpty())
        button->setIcon(AppIcons::icon(icon, AppColors::primary, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 6px; padding: 4px 10px; "
                                         "background: white; }")
                              .arg(AppColors::css(AppColors::primary)));
    return button;
}

// Builds a text box that cuts its content to 200 characters after each change, whether typed,
// pasted or set from code.
QPlainTextEdit* ph_limitedText(const QString& hint, int lines)
{
    auto* edit = new QPlainTextEdit;
    edit->setPlaceholderText(hint);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 18);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        const QString text = edit->toPlainText();
        if (text.size() > 200) {
            // setPlainText() fires textChanged again, but the text then has 200 characters, so the
            // second pass stops at the check. Pasting 250 characters keeps the first 200.
            edit->setPlainText(text.left(200));
            // Replacing the text puts the cursor at the start; without this the user's next key
            // would land before the text.
            edit->moveCursor(QTextCursor::End);
        }
    });
    return edit;
}

QCoro::Task<bool> ph_confirmDelete(QWidget* parent)
{
    const Question question{.title = QStringLiteral("Fotoğrafı Sil"),
                            .text = QStringLiteral("Bu fotoğrafı silmek istediğinizden emin misiniz?"),
                            .yes = QStringLiteral("Sil"),
                            .yesStyle = AppDialog::ActionStyle::danger};
    co_return co_await askQuestion(parent, question); // named: see askQuestion
}

QLabel* ph_errorBox()
{
    auto* label = AppTypography::bodySmall().withColor(kPhRed).label(QString());
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("background: #FFEBEE; border-radius: 6px; padding: 8px;"));
    // Starts hidden because errorText() in both dialogs takes a hidden box to mean that there is
    // no error.
    label->hide();
    return label;
}

} // namespace

// Section ---------------------------------------------------------------------------

ElevatorPhotosSection::ElevatorPhotosSection(QString elevatorId, const ScreenContext& context, QWidget* parent)
    : QFrame(parent), m_elevatorId(std::move(elevatorId)), m_context(context),
      m_service(context.service<ElevatorPhotoService>())
{
    // The style rule below selects by this name, so the white rounded background stays on the
    // section and does not spread to the widgets inside it.
    setObjectName(QStringLiteral("elevatorPhotosSection"));
    setStyleSheet(QStringLiteral("#elevatorPhotosSection { background: white; border-radius: 12px; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(new IconBox(QStringLiteral("photo_library"), AppColors::primary,
                                  AppColors::withOpacity(AppColors::primary, 10), 36, 20, 8));
    auto* titles = new QVBoxLayout;
    titles->addWidget(AppTypography::titleMedium().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(
        QStringLiteral("Asansör Fotoğrafları")));
    m_count = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    m_count->setObjectName(QStringLiteral("photoCount"));
    titles->addWidget(m_count);
    header->addLayout(titles, 1);
    m_add = ph_brandButton(QStringLiteral("Ekle"), QStringLiteral("add_a_photo"));
    m_add->setObjectName(QStringLiteral("addPhotoButton"));
    connect(m_add, &QPushButton::clicked, this, &ElevatorPhotosSection::showUploadDialog);
    header->addWidget(m_add);
    outer->addLayout(header);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
    outer->addWidget(divider);
    // A lasting slot for the changing part: rebuild() replaces the single body widget in it, while
    // the header and divider stay.
    m_content = new QVBoxLayout;
    outer->addLayout(m_content);
    rebuild();
    loadPhotos();
}

// The one rule for who may add, edit or delete. The viewer dialog asks it too, so a change here
// reaches both places.
bool ElevatorPhotosSection::canChangePhotos()
{
    return RoleUtils::hasRole(QStringLiteral("manager")) || RoleUtils::hasRole(QStringLiteral("technician"));
}

// Empty while the list is loading and until a first load has succeeded, since rebuild() hides the
// label in those states.
QString ElevatorPhotosSection::countText() const { return m_count->isHidden() ? QString() : m_count->text(); }

// Starts the load and returns at once; the loaded() signal tells when it has ended.
void ElevatorPhotosSection::loadPhotos() { QCoro::connect(runLoad(), this, [] {}); }

// Reads the list and redraws twice: once with the spinner before the wait, once with the outcome.
// Loads may overlap, and only the newest one may write its outcome.
OwnedTask<void> ElevatorPhotosSection::runLoad()
{
    QPointer<ElevatorPhotosSection> self(this);
    // Each load takes the next number. If load 1 is still waiting when load 2 starts, m_loadTicket
    // is 2, so the answer to load 1 finds 1 != 2 and is dropped, even if it arrives last.
    const int ticket = ++m_loadTicket;
    m_loading = true;
    // Only the error is cleared. m_photos keeps the last good list, and rebuild() ignores it while
    // m_loading is set.
    m_error.reset();
    rebuild();
    try {
        QList<ElevatorPhoto> photos = co_await m_service.getPhotos(m_elevatorId);
        // The pointer must be tested first: m_loadTicket belongs to the section and cannot be read
        // once that is destroyed.
        if (!self || ticket != m_loadTicket)
            co_return;
        m_photos = std::move(photos);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading elevator photos"), e);
        // A late failure is dropped as well, so an old error cannot cover the result of a newer
        // load.
        if (!self || ticket != m_loadTicket)
            co_return;
        m_error = QStringLiteral("Fotoğraflar yüklenirken bir hata oluştu");
    }
    m_loading = false;
    rebuild();
    // Sent after success and after failure, but not by a load that was overtaken; the newer one
    // sends it.
    emit loaded();
}

// Draws the content anew from m_loading, m_error and m_photos. Callers set these first and then
// call this.
void ElevatorPhotosSection::rebuild()
{
    // Deleted later, not at once: the retry button lives in this body, and its click can lead here
    // while its signal is still being handled.
    if (m_body)
        m_body->deleteLater();
    m_body = new QWidget;
    auto* l = new QVBoxLayout(m_body);
    l->setContentsMargins(0, 0, 0, 0);
    // Zero while loading or before a first good read, so the sum below never uses a list that is
    // about to be replaced. With three photos the label reads "3 / 5 fotoğraf".
    const qsizetype listed = m_photos && !m_loading ? m_photos->size() : 0;
    m_count->setVisible(m_photos.has_value() && !m_loading);
    m_count->setText(QStringLiteral("%1 / %2 fotoğraf").arg(listed).arg(kMaxPhotos));
    // adding is the firm's staff's
    m_add->setVisible(listed < kMaxPhotos && canChangePhotos());
    // The order of the branches matters. Loading hides an earlier outcome, and an error comes
    // before the empty case; otherwise a failed first load would claim that there are no photos.
    if (m_loading) {
        l->addWidget(new CircularProgress(28, AppColors::primary), 0, Qt::AlignCenter);
    } else if (m_error) {
        l->addWidget(new IconView(QStringLiteral("error_outline"), kPhRed, 36), 0, Qt::AlignCenter);
        l->addWidget(AppTypography::bodyMedium().label(*m_error), 0, Qt::AlignCenter);
        auto* retry = new QPushButton(QStringLiteral("Tekrar Dene"));
        retry->setObjectName(QStringLiteral("retryPhotos"));
        retry->setFlat(true);
        retry->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppColors::primary, 18));
        connect(retry, &QPushButton::clicked, this, &ElevatorPhotosSection::loadPhotos);
        l->addWidget(retry, 0, Qt::AlignCenter);
    } else if (!m_photos || m_photos->isEmpty()) {
        l->addWidget(new IconView(QStringLiteral("photo_library"), QColor(0xBD, 0xBD, 0xBD), 40), 0, Qt::AlignCenter);
        auto* empty = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
            QStringLiteral("Henüz fotoğraf eklenmemiş"));
        empty->setObjectName(QStringLiteral("noPhotos"));
        l->addWidget(empty, 0, Qt::AlignCenter);
        if (canChangePhotos()) {
            auto* first = ph_brandButton(QStringLiteral("İlk Fotoğrafı Ekle"), QStringLiteral("add_a_photo"));
            first->setObjectName(QStringLiteral("firstPhotoButton"));
            connect(first, &QPushButton::clicked, this, &ElevatorPhotosSection::showUploadDialog);
            l->addWidget(first, 0, Qt::AlignCenter);
        }
    } else {
        auto* grid = new QGridLayout;
        grid->setSpacing(12);
        // Fills rows of three from the left: photo 4 (counted from 0) goes to row 1, column 1.
        for (int i = 0; i < m_photos->size(); ++i)
            grid->addWidget(buildPhotoCard(m_photos->at(i)), i / 3, i % 3);
        // Equal stretch on all three columns keeps a lone photo at a third of the width instead of
        // letting it fill the row.
        for (int c = 0; c < 3; ++c)
            grid->setColumnStretch(c, 1);
        l->addLayout(grid);
    }
    m_content->addWidget(m_body);
}

// Stacks the image, the shade with its texts and the delete button in one grid cell. What is added
// later lies on top, so the order of the addWidget calls matters.
QWidget* ElevatorPhotosSection::buildPhotoCard(const ElevatorPhoto& photo)
{
    auto* cell = new ClickableFrame;
    cell->setObjectName(QStringLiteral("photoCell"));
    cell->setProperty("photoId", photo.id);
    cell->setStyleSheet(QStringLiteral("#photoCell { border: 1px solid #E0E0E0; border-radius: 8px; }"));
    cell->setMinimumSize(90, 90);
    cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Sets both height limits to 110, which replaces the minimum height of 90 above; the minimum
    // width of 90 still holds.
    cell->setFixedHeight(110);
    auto* stack = new QGridLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* image = new NetworkImage(QUrl(photo.photoUrl), {.fit = NetworkImage::Fit::cover, .radius = 8});
    stack->addWidget(image, 0, 0);
    auto* shade = new QWidget;
    // The shade covers the whole image; without this it would take the mouse presses meant for the
    // card beneath it.
    shade->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* sl = new QVBoxLayout(shade);
    sl->setContentsMargins(6, 4, 6, 4);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    sl->addLayout(top);
    sl->addStretch(1);
    auto* bottom = new QFrame;
    bottom->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(0,0,0,0), "
                                         "stop:1 rgba(0,0,0,160)); border-radius: 6px;"));
    auto* bl = new QVBoxLayout(bottom);
    bl->setContentsMargins(4, 2, 4, 2);
    if (photo.description && !photo.description->isEmpty()) {
        auto* text = AppTypography::bodySmall().withColor(Qt::white).label(QString());
        // Cut with the label's own font to 140 pixels, ending in "…" when longer. The label is
        // made empty first because its font metrics are needed for the cut.
        text->setText(text->fontMetrics().elidedText(*photo.description, Qt::ElideRight, 140));
        bl->addWidget(text);
    }
    bl->addWidget(AppTypography::labelSmall().withColor(QColor(255, 255, 255, 190)).label(ph_minuteText(photo.uploadedAt)));
    sl->addWidget(bottom);
    stack->addWidget(shade, 0, 0);
    // Left out for other roles rather than disabled. Being a button on top of the card, it gets
    // its own clicks, so a delete does not open the viewer as well.
    if (canChangePhotos()) {
        auto* remove = new QPushButton;
        remove->setObjectName(QStringLiteral("deletePhotoButton"));
        remove->setFixedSize(24, 24);
        remove->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white, 16));
        remove->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,150); border-radius: 12px; border: none; }"));
        stack->addWidget(remove, 0, 0, Qt::AlignTop | Qt::AlignRight);
        // The photo is captured by value: a reload replaces m_photos, and a reference into the old
        // list would then dangle.
        startsRequest(remove, [this, photo] { return runDelete(photo); });
    }
    connect(cell, &ClickableFrame::clicked, this, [this, photo] { showPhotoViewer(photo); });
    return cell;
}

void ElevatorPhotosSection::deletePhoto(const ElevatorPhoto& photo) { QCoro::connect(runDelete(photo), this, [] {}); }

// Takes the photo by value because the coroutine goes on after its caller has returned; a
// reference parameter could point at something gone by then.
OwnedTask<void> ElevatorPhotosSection::runDelete(ElevatorPhoto photo)
{
    // The roles are asked again here because deletePhoto() can be called without the button, and
    // they may have changed since the card was drawn.
    if (!ph_someoneSignedIn() || !canChangePhotos())
        co_return;
    QPointer<ElevatorPhotosSection> self(this);
    // The answer is awaited first and the pointer tested after it, since the section can disappear
    // while the question is open. "No" ends here without a message.
    if (!co_await ph_confirmDelete(this) || !self)
        co_return;
    try {
        co_await m_service.deletePhoto(photo.id);
        if (!self)
            co_return;
        SnackBar::success(window(), QStringLiteral("Fotoğraf silindi"));
        // The grid is read again, so the count and the add button follow from the new list.
        loadPhotos();
    } catch (const std::exception& e) {
        // Nothing was changed before the request, so a failure needs only a message; the grid
        // stays as it is.
        if (self)
            SnackBar::error(window(), QStringLiteral("Hata: ") + SnackBar::messageOf(e, QString()));
    }
}

void ElevatorPhotosSection::showUploadDialog()
{
    // Without any known role the user is told why nothing opens; a known role that may not add
    // photos is turned away silently just below.
    if (!ph_someoneSignedIn()) {
        SnackBar::error(window(), QStringLiteral("Kullanıcı bilgisi bulunamadı"));
        return;
    }
    if (!canChangePhotos())
        return;
    QCoro::connect(runUpload(), this, [] {});
}

OwnedTask<void> ElevatorPhotosSection::runUpload()
{
    QPointer<ElevatorPhotosSection> self(this);
    // No upload callback is given ({}): the section learns of success from the uploadSucceeded
    // signal connected below.
    auto* dialog = new ElevatorPhotoUploadDialog(m_elevatorId, m_service, m_context.service<EdgeFunctionService>(), {},
                                                 window());
    // Shared between this coroutine and the connected lambda, so the lambda still has a valid flag
    // to write if the coroutine ends first.
    auto stored = std::make_shared<bool>(false);
    connect(dialog, &ElevatorPhotoUploadDialog::uploadSucceeded, this, [stored] { *stored = true; });
    co_await runDialog(dialog);
    // also when the answer held no photo record: the grid is read again, so the new photo shows
    if (self && *stored)
        loadPhotos();
}

void ElevatorPhotosSection::showPhotoViewer(const ElevatorPhoto& photo) { QCoro::connect(runViewer(photo), this, [] {}); }

// Keeps the viewer supplied with callbacks that reload the grid behind it. They hold a guarded
// pointer, so they do nothing once the section is gone.
OwnedTask<void> ElevatorPhotosSection::runViewer(ElevatorPhoto photo)
{
    QPointer<ElevatorPhotosSection> self(this);
    auto* dialog = new ElevatorPhotoViewerDialog(
        photo, m_service, [self](const ElevatorPhoto&) { if (self) self->loadPhotos(); },
        [self] { if (self) self->loadPhotos(); }, window());
    // The viewer accepts only after a delete; its close button gives -1, which causes no reload.
    // After a delete onDeleted has already asked for a load, and the ticket in runLoad() drops
    // that one if it is still waiting.
    const int result = co_await runDialog(dialog);
    if (self && result == QDialog::Accepted)
        loadPhotos();
}

// Viewer ------------------------------------------------------------------------------

ElevatorPhotoViewerDialog::ElevatorPhotoViewerDialog(ElevatorPhoto photo, ElevatorPhotoService& service,
                                                     std::function<void(const ElevatorPhoto&)> onUpdated,
                                                     std::function<void()> onDeleted, QWidget* parent)
    : AppDialog({.title = QStringLiteral("Asansör Fotoğrafı"),
                 .icon = QStringLiteral("photo"),
                 .dismissible = true,
                 .width = 720,
                 .brandBand = true,
                 .subtitle = ph_minuteText(photo.uploadedAt)},
                parent),
      m_photo(std::move(photo)), m_service(service), m_onUpdated(std::move(onUpdated)), m_onDeleted(std::move(onDeleted))
{
    setObjectName(QStringLiteral("ElevatorPhotoViewerDialog"));
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    m_editToggle = new IconButton(QStringLiteral("edit"), headerInk(), QStringLiteral("Düzenle"), 22);
    m_editToggle->setObjectName(QStringLiteral("editToggle"));
    m_editToggle->setOnPrimary(true);
    connect(m_editToggle, &IconButton::clicked, this, [this] { setEditing(!m_editing); });
    m_delete = new IconButton(QStringLiteral("delete"), headerInk(), QStringLiteral("Sil"), 22);
    m_delete->setObjectName(QStringLiteral("viewerDelete"));
    m_delete->setOnPrimary(true);
    // Hands over the task itself; deletePhoto() starts the same one from code.
    startsRequest(m_delete, [this] { return runDelete(); });
    auto* close = new IconButton(QStringLiteral("close"), headerInk(), QStringLiteral("Kapat"), 22);
    close->setOnPrimary(true);
    // A result that is not Accepted, so runViewer() does not take closing for a delete.
    connect(close, &IconButton::clicked, this, [this] { done(-1); });
    addHeaderWidget(m_editToggle);
    addHeaderWidget(m_delete);
    addHeaderWidget(close);
    auto* image = new NetworkImage(QUrl(m_photo.photoUrl), {.fit = NetworkImage::Fit::contain,
                                                              .errorText = QStringLiteral("Fotoğraf yüklenemedi"),
                                                              .dark = true});
    image->setMinimumSize(480, 360);
    image->setStyleSheet(QStringLiteral("background: black;"));
    l->addWidget(image, 1);
    // Once it is there the photo zooms (0.5 to 4 times) and pans in its place.
    const auto zoomable = [this, image, l] {
        // Runs on each status change and once directly, so it must do nothing before the image is
        // ready or after the swap has been made.
        if (image->status() != NetworkImage::Status::ready || m_zoomable)
            return;
        m_zoomable = new ZoomableImageView(image->image());
        m_zoomable->setObjectName(QStringLiteral("viewerZoom"));
        // Takes over the image's minimum size so that the swap does not let the photo area shrink
        // below 480 by 360.
        m_zoomable->setMinimumSize(image->minimumSize());
        m_zoomable->setStyleSheet(QStringLiteral("background: black; border: none;"));
        delete l->replaceWidget(image, m_zoomable);  // the image's layout item is ours to free
        // Hidden now, because it is no longer in the layout but still a child of the content, and
        // deleted later, because this can run inside its own statusChanged signal.
        image->hide();
        image->deleteLater();
    };
    connect(image, &NetworkImage::statusChanged, this, zoomable);
    // The image may be ready before the connection above is made; no signal would follow then, and
    // the photo would stay without zoom.
    zoomable();
    m_error = ph_errorBox();
    l->addWidget(m_error);
    if (m_photo.uploadedByName && !m_photo.uploadedByName->isEmpty()) {
        auto* by = new QHBoxLayout;
        by->addWidget(new IconView(QStringLiteral("person"), AppColors::textSecondary, 18));
        by->addWidget(AppTypography::bodySmall().label(QStringLiteral("Yükleyen: ") + *m_photo.uploadedByName), 1);
        l->addLayout(by);
    }
    m_descriptionView = AppTypography::bodyMedium().label(QString());
    m_descriptionView->setWordWrap(true);
    l->addWidget(m_descriptionView);
    m_addDescription = ph_brandButton(QStringLiteral("Açıklama ekle"), QStringLiteral("add"));
    connect(m_addDescription, &QPushButton::clicked, this, [this] { setEditing(true); });
    l->addWidget(m_addDescription, 0, Qt::AlignLeft);
    m_editRow = new QWidget;
    auto* el = new QVBoxLayout(m_editRow);
    el->setContentsMargins(0, 0, 0, 0);
    el->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Açıklama")));
    m_description = ph_limitedText(QStringLiteral("Fotoğraf hakkında bir açıklama ekleyin..."), 2);
    // A photo without a description starts with an empty box.
    m_description->setPlainText(m_photo.description.value_or(QString()));
    el->addWidget(m_description);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelEdit = new QPushButton(QStringLiteral("İptal"));
    m_cancelEdit->setFlat(true);
    // Puts the stored text back before leaving edit mode, so the next edit does not start from the
    // text that was given up.
    connect(m_cancelEdit, &QPushButton::clicked, this, [this] {
        m_description->setPlainText(m_photo.description.value_or(QString()));
        setEditing(false);
    });
    m_save = filledBusyButton(QStringLiteral("Kaydet"), AppColors::primary, QStringLiteral("save"));
    startsRequest(m_save, [this] { return updateDescription(); });
    buttons->addWidget(m_cancelEdit);
    buttons->addWidget(m_save);
    el->addLayout(buttons);
    l->addWidget(m_editRow);
    setContent(content);
    // The rows above were added without choosing which of them show; this first call picks them
    // from m_photo, m_editing and the user's role.
    refresh();
}

// An error counts only while its box is shown, so text left from an earlier failure is not
// reported.
QString ElevatorPhotoViewerDialog::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

// Sets every changing widget from m_editing, m_busy, m_photo and the role. Code that changes one
// of these must call it afterwards, or the view falls behind.
void ElevatorPhotoViewerDialog::refresh()
{
    const bool staff = ElevatorPhotosSection::canChangePhotos();
    m_editToggle->setIcon(AppIcons::icon(m_editing ? QStringLiteral("close") : QStringLiteral("edit"), headerInk(), 22));
    m_editToggle->setToolTip(m_editing ? QStringLiteral("İptal") : QStringLiteral("Düzenle"));
    m_editToggle->setEnabled(!m_busy);
    m_editToggle->setVisible(staff);
    m_delete->setEnabled(!m_busy);
    m_delete->setVisible(staff);
    const QString description = m_photo.description.value_or(QString());
    m_editRow->setVisible(m_editing);
    // At most one of three shows: the edit row while editing, the text when there is one, or the
    // add button when there is none. A reader who is not staff sees none of them for a photo
    // without a description.
    m_descriptionView->setVisible(!m_editing && !description.isEmpty());
    m_descriptionView->setText(description);
    m_addDescription->setVisible(!m_editing && description.isEmpty() && staff);
    m_save->setBusy(m_busy);
    m_save->setLabel(m_busy ? QStringLiteral("Kaydediliyor...") : QStringLiteral("Kaydet"));
    m_cancelEdit->setEnabled(!m_busy);
}

void ElevatorPhotoViewerDialog::setEditing(bool editing)
{
    m_editing = editing;
    refresh();
}

void ElevatorPhotoViewerDialog::saveDescription() { QCoro::connect(updateDescription(), this, [] {}); }

// Saves the text and leaves edit mode on success. m_busy is shared with the delete, so neither can
// start while the other's request is running.
OwnedTask<void> ElevatorPhotoViewerDialog::updateDescription()
{
    if (m_busy)
        co_return;
    QPointer<ElevatorPhotoViewerDialog> self(this);
    // Read and trimmed before the wait. An empty text is sent too.
    const QString description = m_description->toPlainText().trimmed();
    m_busy = true;
    m_error->hide();
    refresh();
    try {
        const std::optional<ElevatorPhoto> updated = co_await m_service.updateDescription(m_photo.id, description);
        if (!self)
            co_return;
        m_busy = false;
        m_editing = false;
        // The service may answer without a record; the shown description then stays as it was, and
        // the callback below is not called.
        if (updated)
            m_photo.description = updated->description;
        // Both flags must be reset before this call, since it unlocks the buttons and hides the
        // edit row according to them.
        refresh();
        SnackBar::success(this, QStringLiteral("Açıklama güncellendi"));
        // Comes last, when the viewer is already up to date; for the section's viewer it reloads
        // the grid while the dialog stays open.
        if (updated && m_onUpdated)
            m_onUpdated(*updated);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error updating photo description"), e);
        if (!self)
            co_return;
        // m_editing stays set, so the row and the typed text remain and the user can save again.
        m_busy = false;
        m_error->setText(SnackBar::messageOf(e, QString()));
        m_error->show();
        refresh();
    }
}

void ElevatorPhotoViewerDialog::deletePhoto() { QCoro::connect(runDelete(), this, [] {}); }

// Deletes the photo after a question and closes with Accepted. A failure keeps the viewer open
// with the reason in the error box.
OwnedTask<void> ElevatorPhotoViewerDialog::runDelete()
{
    if (!ph_someoneSignedIn() || m_busy || !ElevatorPhotosSection::canChangePhotos())
        co_return;
    QPointer<ElevatorPhotoViewerDialog> self(this);
    if (!co_await ph_confirmDelete(this) || !self)
        co_return;
    // Set only after the answer "yes"; setting it before the question would need undoing after
    // each "no".
    m_busy = true;
    m_error->hide();
    refresh();
    try {
        co_await m_service.deletePhoto(m_photo.id);
        if (!self)
            co_return;
        // The message goes to the parent because this dialog closes a few lines below and would
        // take the message with it.
        QWidget* host = parentWidget();
        if (host)
            SnackBar::success(host, QStringLiteral("Fotoğraf silindi"));
        // Called before accept(), while the dialog is still open; the owner then gets the result
        // code as well.
        if (m_onDeleted)
            m_onDeleted();
        accept();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error deleting photo"), e);
        if (!self)
            co_return;
        m_busy = false;
        m_error->setText(SnackBar::messageOf(e, QString()));
        m_error->show();
        refresh();
    }
}

// Upload --------------------------------------------------------------------------------

QString ElevatorPhotoUploadDialog::uploadName(const QString& path)
{
    // Keeps only the last extension, in lower case, after a fresh UUID: "Kapı.JPG" becomes
    // "<uuid>.jpg", and a file without an extension gets the bare UUID.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// Matches lower case only, which fits the names from uploadName(): "A.PNG" arrives as
// "<uuid>.png". Every other ending, or none, is sent as image/jpeg.
QString ElevatorPhotoUploadDialog::contentTypeOf(const QString& name)
{
    return name.endsWith(QLatin1String(".png")) ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
}

ElevatorPhotoUploadDialog::ElevatorPhotoUploadDialog(QString elevatorId, ElevatorPhotoService& service,
                                                     EdgeFunctionService& functions,
                                                     std::function<void(const ElevatorPhoto&)> onUploaded,
                                                     QWidget* parent)
    : AppDialog({.title = QStringLiteral("Fotoğraf Ekle"),
                 .icon = QStringLiteral("add_a_photo"),
                 .iconColor = AppColors::primary,
                 .titleColor = AppColors::primary,
                 .dismissible = true,
                 .width = 400},
                parent),
      m_elevatorId(std::move(elevatorId)), m_service(service), m_functions(functions), m_onUploaded(std::move(onUploaded))
{
    setObjectName(QStringLiteral("ElevatorPhotoUploadDialog"));
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    // The two picker tiles and the preview box take turns: refresh() shows the tiles while no file
    // is chosen and the preview afterwards.
    m_pickers = new QWidget;
    auto* pl = new QHBoxLayout(m_pickers);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(buildPickerButton(QStringLiteral("photo_camera"), QStringLiteral("Kamera"), [this] { pickFromCamera(); }));
    pl->addWidget(buildPickerButton(QStringLiteral("photo_library"), QStringLiteral("Galeri"), [this] { pickFromGallery(); }));
    l->addWidget(m_pickers);
    m_previewBox = new QWidget;
    auto* grid = new QGridLayout(m_previewBox);
    grid->setContentsMargins(0, 0, 0, 0);
    m_preview = new QLabel;
    m_preview->setFixedHeight(200);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setStyleSheet(QStringLiteral("background: #EEEEEE; border-radius: 8px;"));
    grid->addWidget(m_preview, 0, 0);
    auto* drop = new QPushButton;
    drop->setObjectName(QStringLiteral("dropChoice"));
    drop->setFixedSize(28, 28);
    drop->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white, 18));
    drop->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,150); border-radius: 14px; border: none; }"));
    connect(drop, &QPushButton::clicked, this, [this] {
        // Clearing the choice brings the tiles back. Picking the same file again then counts as a
        // new photo, because choose() compares it with an empty m_file and makes a new id.
        m_file.reset();
        refresh();
    });
    grid->addWidget(drop, 0, 0, Qt::AlignTop | Qt::AlignRight);
    l->addWidget(m_previewBox);
    l->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Açıklama (isteğe bağlı)")));
    m_description = ph_limitedText(QStringLiteral("Fotoğraf hakkında kısa bir açıklama..."), 2);
    l->addWidget(m_description);
    m_error = ph_errorBox();
    l->addWidget(m_error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("İptal"));
    m_cancel->setFlat(true);
    // The same result as the viewer's close button. Whether a photo was stored is told by
    // uploadSucceeded, not by this code.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(-1); });
    m_upload = filledBusyButton(QStringLiteral("Yükle"), AppColors::primary, QStringLiteral("upload"));
    // Hands over the task itself; upload() starts the same one from code.
    startsRequest(m_upload, [this] { return uploadPhoto(); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_upload);
    l->addLayout(buttons);
    setContent(content);
    refresh();
}

// Makes a tile that runs the given action on a click. The action is moved into the connection,
// which ends with the tile or the dialog.
QWidget* ElevatorPhotoUploadDialog::buildPickerButton(const QString& icon, const QString& label, std::function<void()> action)
{
    auto* tile = new ClickableFrame;
    tile->setObjectName(QStringLiteral("pickerTile"));
    tile->setProperty("label", label);
    tile->setMinimumHeight(110);
    tile->setStyleSheet(QStringLiteral("#pickerTile { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 6)),
                                 AppColors::css(AppColors::primary)));
    auto* l = new QVBoxLayout(tile);
    l->addWidget(new IconView(icon, AppColors::primary, 40), 0, Qt::AlignCenter);
    l->addWidget(AppTypography::bodyMedium().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(label), 0,
                 Qt::AlignCenter);
    connect(tile, &ClickableFrame::clicked, this, std::move(action));
    return tile;
}

QString ElevatorPhotoUploadDialog::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

// Sets the tiles, the preview and the buttons from m_file and m_uploading; to be called after a
// change to either.
void ElevatorPhotoUploadDialog::refresh()
{
    m_pickers->setVisible(!m_file);
    m_previewBox->setVisible(m_file.has_value());
    if (m_file) {
        // Read from disk at each refresh. A file that cannot be decoded only leaves the preview
        // blank; it can still be sent.
        const QImage image(*m_file);
        // Scaled to cover 360 by 200 with its proportions kept: a 4000 by 3000 photo becomes 360
        // by 270.
        m_preview->setPixmap(image.isNull() ? QPixmap()
                                            : QPixmap::fromImage(image.scaled(360, 200, Qt::KeepAspectRatioByExpanding,
                                                                              Qt::SmoothTransformation)));
    }
    m_upload->setBusy(m_uploading);
    // Skipped during an upload so that it does not override the state setBusy() has just given the
    // button. Otherwise the button needs a chosen file.
    if (!m_uploading)
        m_upload->setEnabled(m_file.has_value());
    m_upload->setLabel(m_uploading ? QStringLiteral("Yükleniyor...") : QStringLiteral("Yükle"));
    m_cancel->setEnabled(!m_uploading);
}

void ElevatorPhotoUploadDialog::choose(const QString& path, bool temporaryCopy)
{
    // a photo of its own: sent again after a lost answer, the stored one is found
    if (m_file != path)
        m_photoId = Uuid::v4();
    // Stored only after the comparison above; the other way round the paths would always match and
    // no new id would be made.
    m_file = path;
    // Remembered for uploadPhoto(), which deletes the file after success only when it is a
    // temporary copy.
    m_temporary = temporaryCopy;
    m_error->hide();
    refresh();
}

void ElevatorPhotoUploadDialog::pickFromGallery() { QCoro::connect(pick(false), this, [] {}); }
void ElevatorPhotoUploadDialog::pickFromCamera() { QCoro::connect(pick(true), this, [] {}); }

// Waits for the camera or the gallery and passes the file to choose(). Cancelling gives no media
// and leaves the dialog as it was, including an error already on show.
OwnedTask<void> ElevatorPhotoUploadDialog::pick(bool fromCamera)
{
    QPointer<ElevatorPhotoUploadDialog> self(this);
    try {
        const std::optional<PickedMedia> picked = co_await MediaPicker::shared().pickImage(fromCamera);
        if (!self || !picked)
            co_return;
        choose(picked->path, picked->temporaryCopy);
    } catch (const std::exception& e) {
        Logger::error(fromCamera ? QStringLiteral("Error picking from camera") : QStringLiteral("Error picking from gallery"), e);
        if (!self)
            co_return;
        // a refused photo says why; a picker that failed says which one
        if (dynamic_cast<const PickedFileRefused*>(&e))
            m_error->setText(userTextOf(e));
        else
            m_error->setText(fromCamera ? QStringLiteral("Kamera açılırken bir hata oluştu")
                                        : QStringLiteral("Galeri açılırken bir hata oluştu"));
        m_error->show();
    }
}

void ElevatorPhotoUploadDialog::upload() { QCoro::connect(uploadPhoto(), this, [] {}); }

// Checks the file and the photo count, sends the photo as Base64 inside JSON and closes the dialog
// on success. Problems on the way are thrown, so one catch block unlocks the dialog and shows
// them.
OwnedTask<void> ElevatorPhotoUploadDialog::uploadPhoto()
{
    // Needed besides the disabled button, because upload() can be called directly.
    if (!m_file || m_uploading)
        co_return;
    QPointer<ElevatorPhotoUploadDialog> self(this);
    // A copy, because the button on the preview can clear m_file while the requests below are
    // waiting.
    const QString path = *m_file;
    m_uploading = true;
    m_finished = false;
    m_error->hide();
    refresh();
    const QString description = m_description->toPlainText().trimmed();
    try {
        QFile file(path);
        // The size comes from the file system without opening the file, so a photo that is too
        // large is refused before any request. A missing file has size 0, passes here and fails at
        // open().
        if (file.size() > kPhPhotoLimit)
            throw MessageError(QStringLiteral("Fotoğraf boyutu çok büyük (maksimum 5MB)"));
        // Asked again from the service, because the section's list may be older than a photo added
        // elsewhere.
        const QList<ElevatorPhoto> listed = co_await m_service.getPhotos(m_elevatorId);
        if (!self)
            co_return;
        // With five photos stored this one would be the sixth, so it is refused before the file is
        // read.
        if (listed.size() >= ElevatorPhotosSection::kMaxPhotos)
            throw MessageError(QStringLiteral("Maksimum fotoğraf sayısına ulaşıldı (5). Lütfen önce bir fotoğraf silin."));
        // The name is new at each attempt, while m_photoId stays the same for the same chosen
        // file; the id is what ties a repeated send to the first one.
        const QString name = uploadName(path);
        if (!file.open(QIODevice::ReadOnly))
            throw MessageError(QStringLiteral("Fotoğraf okunamadı"));
        // The whole file is held in memory, and Base64 makes it a third larger: 5242880 bytes
        // become 6990508 characters.
        const QByteArray bytes = file.readAll();
        file.close();
        // A description left empty is sent as JSON null, not as an empty string.
        const QJsonObject body{
            {QStringLiteral("action"), QStringLiteral("uploadElevatorPhoto")},
            {QStringLiteral("data"),
             QJsonObject{{QStringLiteral("elevatorId"), m_elevatorId},
                         {QStringLiteral("photoId"), m_photoId},
                         {QStringLiteral("fileBase64"), QString::fromLatin1(bytes.toBase64())},
                         {QStringLiteral("fileName"), name},
                         {QStringLiteral("contentType"), contentTypeOf(name)},
                         {QStringLiteral("description"), description.isEmpty() ? QJsonValue() : QJsonValue(description)}}}};
        // named before the wait: GCC frees a temporary of a co_await's expression twice
        const std::function<QCoro::Task<QJsonObject>()> send = [functions = &m_functions, body] {
            // The lambda owns a copy of the body and does not go through the dialog, so it can be
            // called again with exactly the same content and photo id.
            return functions->callFunction(QStringLiteral("photo-operations"), body);
        };
        // Borrows the error box for a progress text. It tests the pointer itself because it is
        // called from within the wait, when the dialog may already be gone.
        const std::function<void()> checking = [self] {
            if (self) {
                self->m_error->setText(CreateCheck::checking);
                self->m_error->show();
            }
        };
        const QJsonObject reply = co_await CreateCheck::sendAction(send, checking);
        if (!self)
            co_return;
        // Removes the progress text that checking may have put there, before the reply is judged.
        m_error->hide();
        // Only a real JSON true counts as success; a missing field or the string "true" is treated
        // as a failure.
        if (reply.value(QLatin1String("success")) != true) {
            const QJsonValue error = reply.value(QLatin1String("error"));
            // The server's own text is preferred; a missing, empty or non-string error falls back
            // to the general sentence.
            throw MessageError(error.isString() && !error.toString().isEmpty() ? error.toString()
                                                                               : QStringLiteral("Fotoğraf yüklenirken bir hata oluştu"));
        }
        // Removed only after success, because a failed upload needs the file for the next try. If
        // the removal fails, the upload still counts and only a warning is logged.
        if (m_temporary && !QFile::remove(path))
            Logger::warning(QStringLiteral("Could not delete temporary file: ") + path);
        // No refresh() follows, since both branches below close the dialog.
        m_uploading = false;
        m_finished = true;
        // Must come before accept() or reject(): runUpload() reads its flag as soon as the dialog
        // has ended.
        emit uploadSucceeded();
        QWidget* host = parentWidget();
        if (host)
            SnackBar::success(host, QStringLiteral("Fotoğraf başarıyla yüklendi"));
        const QJsonValue photo = reply.value(QLatin1String("photo"));
        // The photo is stored in both cases. Without a record there is nothing to pass on, so the
        // dialog ends with Rejected, and the section still reloads because of the signal.
        if (photo.isObject()) {
            const ElevatorPhoto record = ElevatorPhoto::fromJson(photo.toObject());
            if (m_onUploaded)
                m_onUploaded(record);
            accept();
        } else {
            reject();
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error uploading photo"), e);
        if (!self)
            co_return;
        // The chosen file, its id and the description are left in place, so pressing the button
        // again repeats the same upload.
        m_uploading = false;
        m_finished = true;
        // The second text is given as the fallback for an exception that has no message meant for
        // the user.
        m_error->setText(SnackBar::messageOf(e, QStringLiteral("Fotoğraf yüklenirken bir hata oluştu")));
        m_error->show();
        refresh();
    }
}
