/*
 * Builds the form for an issue found during a maintenance and files it, photos first and then the
 * issue that carries their URLs. The constructor lays out the cards, and redrawSeverity and
 * redrawPhotos fill them, then and after each change of severity or photo list. m_photos holds
 * local paths only; they become URLs when submitIssue has checked the form, swapped it for a
 * spinner and awaited fileIssue. The upload and filing coroutines are static and work on copies,
 * reaching the page only through a guarded pointer. A failure brings the filled form back for
 * another try.
 */
#include "screens/maintenance_run/maintenance_issue_report_screen.h"

#include "layouts/box_layouts.h"
#include "utils/app_exception.h"
#include "layouts/screen_host.h"
#include "components/app_dialog.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/form_fields.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/issue.h"
#include "platform/core/media_picker.h"
#include "services/media_upload_service.h"
#include "providers/auth_provider.h"
#include "services/core/service_locator.h"
#include "services/create_check.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_issue_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/uuid.h"
#include "components/app_bars.h"
#include "utils/text_limits.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// The label is kept as raw UTF-8 bytes, so it has to go through QString::fromUtf8 before it is
// shown, or the Turkish letters break.
struct ReportSeverityLook {
    IssueSeverity severity;
    const char* label;
    QColor color;
};

// The order here is the order of the buttons on the page, and the position in this list is also
// the index into m_severityOptions. A new severity needs just one more row, as the loops run over
// the list.
const QList<ReportSeverityLook>& reportSeverities()
{
    static const QList<ReportSeverityLook> list{
        {IssueSeverity::LOW, "Düşük", QColor(0x43, 0xA0, 0x47)},
        {IssueSeverity::MEDIUM, "Orta", QColor(0xFB, 0x8C, 0x00)},
        {IssueSeverity::HIGH, "Yüksek", QColor(0xE5, 0x39, 0x35)},
        {IssueSeverity::CRITICAL, "Kritik", QColor(0x8E, 0x24, 0xAA)},
    };
    return list;
}

// The style is bound to the object name (#name), so the border and white background stay on the
// card and do not cascade to the labels inside it. The name must therefore be usable as a style
// sheet id. The card comes back without a parent; the layout it is added to takes it over.
QFrame* reportCard(const QString& name)
{
    auto* card = new QFrame;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; border: 1px solid #EEEEEE; }").arg(name));
    return card;
}

QLabel* reportHeading(const QString& text)
{
    QLabel* label = AppTypography::titleSmall().withColor(AppColors::textPrimary).label(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The duplicate answer of the issue services, in either wording.
bool reportIsDuplicate(const QString& text)
{
    // Both searches respect case: "duplicate key" counts as a duplicate, "Duplicate key" does not.
    return text.contains(QLatin1String("zaten bildirilmis")) || text.contains(QLatin1String("duplicate"));
}

} // namespace

// The service pointers are borrowed from the registry, which has to outlive the page and a filing
// still under way. With no current ScreenHost, signedInUser stays empty and the issue is filed
// without a detectedBy. The picker is not set here, which makes pickImage use the shared one.
MaintenanceIssueReportDeps MaintenanceIssueReportDeps::fromRegistry(ServiceLocator& registry)
{
    MaintenanceIssueReportDeps deps;
    deps.issues = &registry.get<IIssueService>();
    deps.functions = &registry.get<EdgeFunctionService>();
    if (ScreenHost* app = ScreenHost::current())
        deps.signedInUser = [app] { return app->authProvider().currentUser(); };
    return deps;
}

// The issue id is drawn once per page, not per submit, so a second try after a failure sends the
// same id. The cards are created before the two redraws at the end, which dereference the widgets
// those cards leave in the members.
MaintenanceIssueReportScreen::MaintenanceIssueReportScreen(QString maintenanceId, QString elevatorId,
                                                           QString elevatorName, QString buildingName,
                                                           MaintenanceIssueReportDeps deps, const ScreenContext& context,
                                                           QWidget* parent)
    : Screen(context, parent)
    , m_maintenanceId(std::move(maintenanceId))
    , m_elevatorId(std::move(elevatorId))
    , m_elevatorName(std::move(elevatorName))
    , m_buildingName(std::move(buildingName))
    , m_issueId(Uuid::v4())
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("maintenanceIssueReportScreen"));
    auto* bar = new CustomAppBar({.title = QStringLiteral("Arıza Bildirimi")});

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("maintenanceIssueReportContent"));
    content->setStyleSheet(
        QStringLiteral("#maintenanceIssueReportContent { background: %1; }").arg(AppColors::background.name()));
    auto* column = Box::column(content, {16, 16, 16, 24}, 14);
    column->addWidget(buildElevatorCard());

    m_title = new TextInput(QStringLiteral("title"), QStringLiteral("Arıza Başlığı"),
                            {.maxLength = TextLimits::title, .counted = false});
    m_description = new TextInput(QStringLiteral("description"), QStringLiteral("Arıza Açıklaması"),
                                  {.lines = 4, .maxLength = TextLimits::description, .counted = false});
    QFrame* details = reportCard(QStringLiteral("issueDetailsCard"));
    auto* detailsColumn = Box::column(details, {16, 14, 16, 14}, 10);
    detailsColumn->addWidget(reportHeading(QStringLiteral("Arıza Bilgileri")));
    detailsColumn->addWidget(m_title);
    detailsColumn->addWidget(m_description);
    column->addWidget(details);
    column->addWidget(buildSeverityCard());
    column->addWidget(buildPhotosCard());

    m_submit = new QPushButton(QStringLiteral("ARIZA BİLDİR"));
    m_submit->setObjectName(QStringLiteral("submitIssueButton"));
    m_submit->setProperty("filled", true);
    m_submit->setMinimumHeight(48);
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px; "
                                           "font-weight: bold; } QPushButton:disabled { background: #BDBDBD; }")
                                .arg(AppColors::primary.name()));
    startsRequest(m_submit, [this] { return submitIssue(); });
    column->addWidget(m_submit);
    column->addStretch(1);

    auto* busy = new QWidget;
    auto* busyColumn = new QVBoxLayout(busy);
    busyColumn->addStretch(1);
    busyColumn->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignHCenter);
    m_busyText = new QLabel;
    m_busyText->setObjectName(QStringLiteral("reportIssueBusyText"));
    m_busyText->setAlignment(Qt::AlignHCenter);
    m_busyText->setWordWrap(true);
    // Stays hidden during a normal upload; fileIssue shows it when CreateCheck reports that it is
    // checking, and submitIssue hides it again after a failure.
    m_busyText->hide();
    busyColumn->addWidget(m_busyText);
    busyColumn->addStretch(1);
    m_stack = new QStackedWidget;
    // The order of these two calls fixes the indexes submitIssue uses: 0 is the form, 1 the
    // spinner.
    m_stack->addWidget(verticalScrollArea(content, this));
    m_stack->addWidget(busy);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(bar, m_stack));
    // The severity buttons have no icon or style yet and the photo heading has no text, so both
    // redraws have to run once before the page is shown.
    redrawSeverity();
    redrawPhotos();
}

QWidget* MaintenanceIssueReportScreen::buildElevatorCard()
{
    QFrame* card = reportCard(QStringLiteral("reportElevatorCard"));
    auto* column = Box::column(card, {16, 14, 16, 14}, 6);
    auto* top = new QHBoxLayout;
    top->addWidget(new IconView(QStringLiteral("elevator"), AppColors::primary, 28));
    QLabel* name = reportHeading(m_elevatorName);
    name->setObjectName(QStringLiteral("reportElevatorName"));
    top->addWidget(name, 1);
    column->addLayout(top);
    column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(m_buildingName));
    auto* strip = new QFrame;
    strip->setObjectName(QStringLiteral("reportInfoStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#reportInfoStrip { background: #E3F2FD; border-radius: 8px; }"));
    auto* stripRow = Box::row(strip, {10, 8, 10, 8});
    stripRow->addWidget(new IconView(QStringLiteral("info"), AppColors::info, 18));
    QLabel* note = AppTypography::bodySmall().withColor(AppColors::info).label(QStringLiteral("Bu arıza, bakım sırasında tespit edildi"));
    note->setWordWrap(true);
    stripRow->addWidget(note, 1);
    column->addWidget(strip);
    return card;
}

// Appends one button per row of reportSeverities in the same order; severityOption and
// redrawSeverity depend on that match and never look at the button's own text or name.
QWidget* MaintenanceIssueReportScreen::buildSeverityCard()
{
    QFrame* card = reportCard(QStringLiteral("reportSeverityCard"));
    auto* column = Box::column(card, {16, 14, 16, 14}, 10);
    column->addWidget(reportHeading(QStringLiteral("Arıza Önceliği")));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const ReportSeverityLook& look : reportSeverities()) {
        auto* option = new QToolButton;
        option->setText(QString::fromUtf8(look.label));
        option->setObjectName(QStringLiteral("severity_") + enumName(look.severity));
        option->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        option->setMinimumHeight(72);
        // The small minimum lets the buttons shrink below the width of their text, so the row
        // still fits a narrow phone; the equal stretch factors then share out the width.
        option->setMinimumWidth(10);
        option->setCursor(Qt::PointingHandCursor);
        option->setIconSize(QSize(24, 24));
        option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const IssueSeverity severity = look.severity;
        connect(option, &QToolButton::clicked, this, [this, severity] { setSeverity(severity); });
        row->addWidget(option, 1);
        m_severityOptions.append(option);
    }
    column->addLayout(row);
    return card;
}

// Finds the button by the position of its severity in reportSeverities. A severity missing from
// that list gives nullptr, and so does a position for which no button was added.
QToolButton* MaintenanceIssueReportScreen::severityOption(IssueSeverity severity) const
{
    for (int i = 0; i < reportSeverities().size(); ++i)
        if (reportSeverities()[i].severity == severity)
            return m_severityOptions.value(i);
    return nullptr;
}

void MaintenanceIssueReportScreen::setSeverity(IssueSeverity severity)
{
    m_severity = severity;
    redrawSeverity();
}

// Restyles each button, not just the newly chosen one, so the previous choice loses its check mark
// without having to be remembered.
void MaintenanceIssueReportScreen::redrawSeverity()
{
    for (int i = 0; i < reportSeverities().size(); ++i) {
        const ReportSeverityLook& look = reportSeverities()[i];
        QToolButton* option = m_severityOptions.value(i);
        const bool chosen = look.severity == m_severity;
        QColor tint = look.color;
        // Alpha 28 of 255 is about 11 percent. The style sheet below needs HexArgb to keep it,
        // since the plain name() drops the alpha: #e53935 becomes #1ce53935.
        tint.setAlpha(28);
        option->setIcon(chosen ? AppIcons::icon(QStringLiteral("check_circle"), look.color, 22)
                               : AppIcons::icon(QStringLiteral("circle"), QColor(0xE0, 0xE0, 0xE0), 22));
        option->setStyleSheet(
            chosen ? QStringLiteral("QToolButton { background: %1; border: 2px solid %2; border-radius: 10px; color: %2; "
                                    "font-weight: bold; padding: 6px 2px; }")
                         .arg(tint.name(QColor::HexArgb), look.color.name())
                   : QStringLiteral("QToolButton { background: white; border: 1px solid #BDBDBD; border-radius: 10px; "
                                    "color: #757575; padding: 6px 2px; }"));
    }
}

// Creates both the empty hint and the scrolling strip; redrawPhotos decides which of the two is
// visible. The heading starts blank for the same reason, as its count depends on m_photos.
QWidget* MaintenanceIssueReportScreen::buildPhotosCard()
{
    QFrame* card = reportCard(QStringLiteral("reportPhotosCard"));
    auto* column = Box::column(card, {16, 14, 16, 14}, 10);
    auto* head = new QHBoxLayout;
    m_photosHeading = reportHeading(QString());
    head->addWidget(m_photosHeading, 1);
    m_addPhoto = new QPushButton(AppIcons::icon(QStringLiteral("add_a_photo"), AppColors::primary, 18),
                                 QStringLiteral("Fotoğraf Ekle"));
    m_addPhoto->setObjectName(QStringLiteral("addPhotoButton"));
    m_addPhoto->setCursor(Qt::PointingHandCursor);
    m_addPhoto->setFlat(true);
    m_addPhoto->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                             "font-weight: bold; padding: 4px 8px; }")
                                  .arg(AppColors::primary.name()));
    startsRequest(m_addPhoto, [this] { return pickImage(); });
    head->addWidget(m_addPhoto);
    column->addLayout(head);

    m_photosEmpty = new QFrame;
    m_photosEmpty->setObjectName(QStringLiteral("reportPhotosEmpty"));
    m_photosEmpty->setAttribute(Qt::WA_StyledBackground);
    m_photosEmpty->setStyleSheet(QStringLiteral("#reportPhotosEmpty { background: #F5F5F5; border-radius: 8px; }"));
    auto* empty = Box::column(m_photosEmpty, {12, 18, 12, 18});
    empty->addWidget(new IconView(QStringLiteral("photo_library"), QColor(0x9E, 0x9E, 0x9E), 40), 0, Qt::AlignHCenter);
    empty->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Arızayla ilgili fotoğraf ekleyin")),
                     0, Qt::AlignHCenter);
    QLabel* why = AppTypography::bodySmall()
                      .withColor(AppColors::textSecondary)
                      .label(QStringLiteral("Fotoğraflar arızanın tespiti ve çözümü için önemlidir"));
    why->setWordWrap(true);
    why->setAlignment(Qt::AlignHCenter);
    empty->addWidget(why);
    column->addWidget(m_photosEmpty);

    m_photoStrip = new QWidget;
    m_photoStrip->setMinimumHeight(120);
    m_photoRow = Box::row(m_photoStrip, {0, 0, 0, 0}, 8);
    auto* stripScroll = new QScrollArea;
    stripScroll->setObjectName(QStringLiteral("reportPhotoStrip"));
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setWidgetResizable(true);
    stripScroll->setFixedHeight(128);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setWidget(m_photoStrip);
    column->addWidget(stripScroll);
    return card;
}

// Rebuilds the strip from m_photos from scratch, so it has to be called after each change of that
// list. Files are decoded again on every call, which stays affordable because maxPhotos bounds the
// list. At the limit the add button disappears.
void MaintenanceIssueReportScreen::redrawPhotos()
{
    m_photosHeading->setText(QStringLiteral("Fotoğraflar (%1/%2)").arg(m_photos.size()).arg(maxPhotos));
    m_addPhoto->setVisible(m_photos.size() < maxPhotos);
    m_photosEmpty->setVisible(m_photos.isEmpty());
    // setWidget placed the strip inside the scroll area's viewport, so the scroll area itself is
    // two parents up. Hiding only the strip would leave an empty band of 128 pixels on the card.
    m_photoStrip->parentWidget()->parentWidget()->setVisible(!m_photos.isEmpty());
    // Takes out the trailing stretch too, which has no widget. A tile is released with deleteLater
    // because this may run inside the click of its own remove button, and deleting the sender at
    // once would crash on return from the signal. The layout item is ours after takeAt and is
    // deleted directly.
    while (QLayoutItem* item = m_photoRow->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_photos.size(); ++i) {
        auto* tile = new QLabel;
        tile->setFixedSize(120, 120);
        tile->setAlignment(Qt::AlignCenter);
        QImageReader reader(m_photos.at(i));
        // Applies the orientation stored in the picture's metadata; without it a phone photo taken
        // upright could appear lying on its side.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        // An unreadable picture still gets a tile, so its place in the strip keeps matching its
        // place in m_photos and it can be removed.
        if (image.isNull()) {
            tile->setStyleSheet(QStringLiteral("background: #E0E0E0; border-radius: 8px;"));
            tile->setPixmap(AppIcons::pixmap(QStringLiteral("broken_image"), QColor(0x9E, 0x9E, 0x9E), 36));
        } else {
            const QImage scaled = image.scaled(120, 120, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            // Cuts the middle square out of a picture scaled to cover the tile. A 1920x1080 photo
            // becomes 213x120, and the cut starts at x = (213 - 120) / 2 = 46 and y = 0.
            tile->setPixmap(QPixmap::fromImage(scaled.copy((scaled.width() - 120) / 2, (scaled.height() - 120) / 2, 120, 120)));
        }
        auto* remove = new QPushButton(QStringLiteral("✕"), tile);
        remove->setObjectName(QStringLiteral("removePhoto_%1").arg(i));
        remove->setFixedSize(24, 24);
        remove->move(92, 4);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,0.6); color: white; border-radius: 12px; "
                                             "font-size: 11px; border: none; }"));
        // The captured index holds only until the list changes, which is why a removal has to
        // rebuild the tiles. With photos A, B and C, removing index 1 leaves C at index 1, and its
        // new button is bound to 1.
        connect(remove, &QPushButton::clicked, this, [this, i] { removePhoto(i); });
        m_photoRow->addWidget(tile);
        tile->show();
    }
    m_photoRow->addStretch(1);
}

namespace {
// the picker's size and quality for the report's photos
constexpr ImageLimits kPhotoLimits{1920, 1080, 85};
} // namespace

// Asks for the source, waits for the picker and appends the chosen path. The limit is checked
// before the dialog opens, so a full list costs the user no needless choice. Cancelling at either
// step ends quietly with the list unchanged.
OwnedTask<void> MaintenanceIssueReportScreen::pickImage()
{
    if (m_photos.size() >= maxPhotos) {
        showInfo(QStringLiteral("En fazla 5 fotoğraf ekleyebilirsiniz"));
        co_return;
    }
    // The page can be closed while the dialog or the picker is open. This pointer turns null then,
    // so it is tested after each wait before a member is touched.
    QPointer<MaintenanceIssueReportScreen> self(this);
    auto* dialog = new AppDialog({.title = QStringLiteral("Fotoğraf Kaynağını Seçin")}, this);
    dialog->setObjectName(QStringLiteral("photoSourceDialog"));
    dialog->addAction(QStringLiteral("Kamera"), AppDialog::ActionStyle::text, [dialog] { dialog->done(1); });
    dialog->addAction(QStringLiteral("Galeri"), AppDialog::ActionStyle::text, [dialog] { dialog->done(2); });
    const int source = co_await runDialog(dialog);
    // 1 is the camera and 2 the gallery, as set by the two actions above; another result means
    // that no source was chosen.
    if (!self || (source != 1 && source != 2))
        co_return;
    try {
        // A picker given in the deps takes precedence over the shared one.
        MediaPicker& picker = m_deps.picker ? *m_deps.picker : MediaPicker::shared();
        const std::optional<PickedMedia> picked = co_await picker.pickImageWithin(source == 1, kPhotoLimits);
        if (!self || !picked)
            co_return;
        // a photo the backend would refuse for its size is turned away here, never dropped at the upload
        if (QFileInfo(picked->path).size() > MediaUploadService::kMaxPhotoBytes) {
            showError(QStringLiteral("Fotoğraf boyutu çok büyük (maksimum %1MB)")
                          .arg(MediaUploadService::kMaxPhotoBytes / (1024 * 1024)));
            co_return;
        }
        m_photos.append(picked->path);
        redrawPhotos();
    } catch (const std::exception& e) {
        // Logged even when the page is gone; only the message needs a living page.
        Logger::error(QStringLiteral("Error picking image"), e);
        if (self)
            showInfo(QStringLiteral("Fotoğraf seçilirken hata oluştu: ") + userTextOf(e));
    }
}

// An index outside the list is ignored. Only the entry in m_photos goes; the file on the device is
// left alone.
void MaintenanceIssueReportScreen::removePhoto(int index)
{
    if (index < 0 || index >= m_photos.size())
        return;
    m_photos.removeAt(index);
    redrawPhotos();
}

// Judges by the file's ending, in either case, and not by its content: "A.PNG" gives image/png,
// while an unlisted ending or none at all counts as JPEG.
QString MaintenanceIssueReportScreen::contentTypeFor(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return QStringLiteral("image/png");
    if (lower.endsWith(QLatin1String(".gif")))
        return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

// Uploads the page's current photos without filing an issue. submitIssue does not come through
// here; it reaches uploadPhotos by way of fileIssue.
OwnedTask<QStringList> MaintenanceIssueReportScreen::uploadPhotosToStorage()
{
    co_return co_await uploadPhotos(m_deps.functions, m_photos, m_maintenanceId);
}

// Sends the photos one after another and returns the URLs of those that arrived, in their original
// order. A failed photo is logged and skipped, so with three photos and a failure on the second
// the caller gets two URLs and no exception. The list and the id are taken by value because the
// coroutine can go on after the page that owned them is gone.
QCoro::Task<QStringList> MaintenanceIssueReportScreen::uploadPhotos(EdgeFunctionService* functions, QStringList photos,
                                                                    QString maintenanceId)
{
    QStringList urls;
    if (photos.isEmpty())
        co_return urls;
    Logger::info(QStringLiteral("Starting upload for %1 images").arg(photos.size()));
    for (const QString& path : std::as_const(photos)) {
        // A picked file may have disappeared since it was chosen; that costs this one photo and
        // not the whole report.
        if (!QFileInfo::exists(path)) {
            Logger::warning(QStringLiteral("File does not exist, skipping upload: ") + path);
            continue;
        }
        try {
            QFile file(path);
            // Thrown to the catch at the end of this pass, so a file that can't be opened is
            // handled like a failed upload.
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            const QByteArray bytes = file.readAll();
            const QString suffix = QFileInfo(path).suffix();
            // A fresh name keeps two photos with the same file name apart. Only the last ending is
            // kept: "door.old.jpg" becomes a UUID followed by ".jpg".
            const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                 (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
            QJsonObject data;
            data.insert(QStringLiteral("maintenanceId"), maintenanceId);
            data.insert(QStringLiteral("fileName"), name);
            data.insert(QStringLiteral("contentType"), contentTypeFor(path));
            // JSON can't carry raw bytes, hence Base64, which makes the request about a third
            // larger: 3 MB of photo travel as 4 MB of text.
            data.insert(QStringLiteral("fileBase64"), QString::fromLatin1(bytes.toBase64()));
            QJsonObject body;
            body.insert(QStringLiteral("action"), QStringLiteral("uploadMaintenanceIssuePhoto"));
            body.insert(QStringLiteral("data"), data);
            const QString function = QStringLiteral("media-operations");
            const QJsonObject reply = co_await functions->callFunction(function, body);
            // Counts as uploaded only if success is true and url is a string. A missing field
            // reads as false or as not a string, so an incomplete reply is treated as a failure
            // too.
            if (!reply.value(QStringLiteral("success")).toBool() || !reply.value(QStringLiteral("url")).isString())
                throw std::runtime_error(reply.value(QStringLiteral("error")).toString().toStdString());
            const QString url = reply.value(QStringLiteral("url")).toString();
            urls.append(url);
            Logger::info(QStringLiteral("Successfully uploaded image: ") + url);
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Failed to upload image: ") + path, e);
        }
    }
    co_return urls;
}

// The photos and then the issue that names them, by no screen's task: a
// technician who leaves the page meanwhile still files the issue, and no
// uploaded photo is left without one.
QCoro::Task<void> MaintenanceIssueReportScreen::fileIssue(EdgeFunctionService* functions, IIssueService* issues,
                                                          QStringList photos, QString maintenanceId, Issue issue,
                                                          QPointer<MaintenanceIssueReportScreen> screen)
{
    // Has to finish before the lambda below copies the issue, or the issue would be sent without
    // its photos. A photo that fails does not stop the filing.
    issue.images = co_await uploadPhotos(functions, photos, maintenanceId);
    // named before the wait: GCC frees a temporary of a co_await's expression twice
    const std::function<QCoro::Task<void>()> create = [issues, issue] {
        return QCoro::Task<void>(issues->addIssue(issue));
    };
    // Runs while the creation is under way, when the page may already be closed, so it tests the
    // pointer and does nothing without a page.
    const std::function<void()> checking = [screen] {
        if (!screen)
            return;
        screen->m_busyText->setText(CreateCheck::checking);
        screen->m_busyText->show();
    };
    co_await CreateCheck::send(create, checking);
}

// Checks the fields, asks about missing photos, then shows the spinner and files the issue. On
// success the page closes with true as its result; on failure it returns to the form with text,
// severity and photos as they were.
OwnedTask<void> MaintenanceIssueReportScreen::submitIssue()
{
    if (m_busy)
        co_return;
    // both checked at once, each message under its own field
    bool valid = true;
    for (const auto& [field, message] : {std::pair{m_title, QStringLiteral("Arıza başlığı gerekli")},
                                         std::pair{m_description, QStringLiteral("Arıza açıklaması gerekli")}}) {
        // Text made only of spaces counts as empty. Trimming serves this check alone; the issue
        // below gets the text as typed. A field that passes is given an empty message, which
        // replaces one from an earlier try.
        const bool empty = field->text().trimmed().isEmpty();
        field->setErrorText(empty ? message : QString());
        valid = valid && !empty;
    }
    if (!valid)
        co_return;
    if (m_photos.isEmpty()) {
        const Question question{.title = QStringLiteral("Fotoğraf Yok"),
                                .text = QStringLiteral("Fotoğraf eklemeden devam etmek istiyor musunuz?"),
                                .yes = QStringLiteral("Devam Et"),
                                .no = QStringLiteral("İptal")};
        // Asked before the busy state is set, so declining needs nothing undone.
        const bool go = co_await askQuestion(this, question);
        if (!go)
            co_return;
    }
    m_busy = true;
    m_submit->setEnabled(false);
    m_stack->setCurrentIndex(1);
    try {
        Issue issue;
        // The same id on each try from this page lets a repeated submit be recognised as the same
        // issue; a new id here would make a retry look like a second issue.
        issue.id = m_issueId;
        issue.elevatorId = m_elevatorId;
        issue.buildingName = m_buildingName;
        issue.title = m_title->text();
        issue.description = m_description->text();
        issue.reportTime = FirmTime::now();
        issue.severity = m_severity;
        issue.status = IssueStatus::faulty;
        issue.isArchived = false;
        issue.detectedDuringMaintenanceId = m_maintenanceId;
        // The function may be unset, and calling an empty std::function throws, which would stop
        // the filing. Without a user the issue simply carries no detectedBy.
        const std::optional<User> user = m_deps.signedInUser ? m_deps.signedInUser() : std::nullopt;
        if (user && !user->id.isEmpty())
            issue.detectedBy = user->id;
        // The photos, the ids and the issue are passed as copies, so the filing does not depend on
        // this page's members once it has started.
        co_await fileIssue(m_deps.functions, m_deps.issues, m_photos, m_maintenanceId, issue,
                           QPointer<MaintenanceIssueReportScreen>(this));
        // The submit button stays disabled on this path, since the page is about to be popped.
        m_busy = false;
        showInfo(QStringLiteral("Arıza başarıyla kaydedildi"));
        if (PageNavigator* navigator = pages())
            navigator->pop(true);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error creating issue"), e);
        m_busy = false;
        // Undoes the three steps taken before the try, and hides the checking text so that the
        // next try starts with a plain spinner.
        m_submit->setEnabled(true);
        m_stack->setCurrentIndex(0);
        m_busyText->hide();
        const QString text = Logger::errorText(e);
        // Tested before the text search, because an unknown outcome is not a plain failure: it has
        // a message of its own and is shown as a warning, as is a duplicate. Other exceptions are
        // shown as an error with their text.
        if (const auto* unknown = dynamic_cast<const CreateCheck::UnknownOutcome*>(&e))
            showWarning(unknown->message());
        else if (reportIsDuplicate(text))
            showWarning(QStringLiteral("Bu ariza zaten bildirilmis. Lutfen kontrol edin."));
        else
            showError(QStringLiteral("Arıza kaydedilirken bir hata oluştu: ") + text);
    }
}
