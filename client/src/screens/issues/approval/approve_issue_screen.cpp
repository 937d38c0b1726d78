/*
 * Shows an ordinary issue to a manager as a set of cards and sends the approval with its prices.
 * The constructor reads the parts, builds the two-column desktop form or the single small-screen
 * column, refreshes once and then starts loading. Loading goes step by step: the elevator, then
 * the customer of the elevator's building, then the media records. Each result is stored in a
 * member and the box inside its card is emptied and filled again, so the page can be read from the
 * start. A box that the chosen layout did not create stays null, and its fill method then does
 * nothing. The sending runs from the base class's approveIssue, which checks the fields before it
 * calls sendApproval here.
 */
#include "screens/issues/approval/approve_issue_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/form_field.h"
#include "layouts/page_scaffold.h"
#include "services/cache/data_cache_service.h"
#include "services/core/service_locator.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/elevator_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/issue_service.h"
#include "services/media_upload_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "components/media_viewer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace AR = ApprovalRules;

namespace {

const QColor kApproveGreen = QColor::fromRgba(0xFF388E3C);
const QColor kApproveRed = QColor::fromRgba(0xFFD32F2F);
const QColor kApproveGrey = QColor::fromRgba(0xFF757575);

// Empties a box so that it can be filled again; the box must already have a layout. Widgets leave
// the layout at once but are destroyed later from the event loop, because a refill can run inside
// a signal handler. Only widgets directly in the layout are deleted, so add rows as widgets, not
// as nested layouts.
void approveClear(QWidget* box)
{
    QLayout* layout = box->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

// Gives a box the layout that approveClear and the fill methods take for granted, so call it
// before any of them.
QVBoxLayout* approveColumn(QWidget* box)
{
    auto* column = Box::column(box, {0, 0, 0, 0}, 4);
    return column;
}

QLabel* approveText(const QString& text, const QColor& color = AppColors::textPrimary, int weight = 400)
{
    QLabel* label = AppTypography::bodyMedium().withWeight(weight).withColor(color).label(text);
    label->setWordWrap(true);
    return label;
}

QLabel* approveCentredGrey(const QString& text)
{
    QLabel* label = approveText(text, kApproveGrey);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Only the issue service is fetched without a test. The elevator and customer services are built
// just when everything they need is registered; otherwise they stay null and loadDetails skips
// their step.
ApprovalDeps ApprovalDeps::fromRegistry(ServiceLocator& r)
{
    ApprovalDeps d;
    d.issues = &r.get<IIssueService>();
    if (r.tryGet<DataCacheService>() && r.tryGet<IElevatorService>())
        d.elevators = std::make_shared<ElevatorService>(r.get<DataCacheService>(), r.get<IElevatorService>());
    if (r.tryGet<ICustomerService>() && r.tryGet<EdgeFunctionService>() && r.tryGet<DataCacheService>())
        d.customers = std::make_shared<CustomerService>(r.get<ICustomerService>(), r.get<EdgeFunctionService>(),
                                                        r.get<DataCacheService>());
    d.media = r.tryGet<MediaUploadService>();
    d.maintenances = r.tryGet<IMaintenanceService>();
    return d;
}

namespace ApprovalViews {

// The colour also decides the weight: an invalid QColor gives a plain row, a valid one a bold
// coloured value, as in the red "ACİL" row.
QWidget* infoRow(const QString& icon, const QString& label, const QString& value, const QColor& valueColor)
{
    return new InfoRow(icon, label, value, InfoRow::Options{.valueColor = valueColor, .valueBold = valueColor.isValid()});
}

void showChecklistItemDetails(QWidget* parent, const ChecklistItem& item)
{
    ChecklistView::showDetails(parent, item,
                               {.name = QStringLiteral("checklistItemDialog"),
                                .looks = AR::checklistDialogLooks(),
                                .iconSize = 20,
                                .textColor = AppColors::textPrimary,
                                .captionColor = kApproveGrey,
                                .stateInItsColor = true,
                                .problemDescriptionOnly = true,
                                .spaced = false});
}

// Records take the place of links, they are not merged: with two links and three records the grid
// shows three items.
QWidget* mediaGrid(const QStringList& links, const QList<MaintenanceMedia>& records, int columns, bool captions)
{
    QList<MediaItem> items;
    if (!records.isEmpty())
        items = mediaItemsOf(records);
    else
        for (const QString& link : links)
            items.append(MediaItem{.isVideo = false, .url = link});
    // Captions are passed on only with records, whatever the caller asked for.
    auto* grid = new MediaViewerWidget(items, columns, {}, captions && !records.isEmpty());
    grid->setObjectName(QStringLiteral("approvalMedia"));
    return grid;
}

} // namespace ApprovalViews

// The base class is initialised before the members, so deps.issues is read before deps is moved
// into m_deps.
ApproveIssueScreen::ApproveIssueScreen(Issue selectedApprovalIssue, ApprovalDeps deps, const ScreenContext& context,
                                       QWidget* parent)
    : ApprovalScreenBase(std::move(selectedApprovalIssue), deps.issues, QStringLiteral("ApproveIssueScreen"), context, parent),
      m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("approveIssueScreen"));
    // Only logged: the form opens all the same, and the elevator card shows "Belirtilmemiş" for
    // the building.
    if (m_issue.buildingName.isEmpty())
        Logger::warning(QStringLiteral("Building name is empty for issue ID: ") + m_issue.id.value_or(QString()));
    // Has to come before the build methods, whose partRows call places the price fields made here.
    setParts(AR::partsForIssueApproval(m_issue));
    m_checklistItems = m_issue.checklistItems.value_or(QList<ChecklistItem>());
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    // The first run of the callbacks registered while building. It sets what a free repair hides
    // or disables and, on the desktop, fills the notes card for the first time.
    refresh();
    // Started last, because it fills boxes that the build methods create.
    QCoro::connect(loadDetails(), this, [] {});
}

// Fills in what the issue itself does not carry. The elevator and customer steps each catch and
// log their own errors, so a failed elevator request still lets the media records load.
OwnedTask<void> ApproveIssueScreen::loadDetails()
{
    QPointer<ApproveIssueScreen> self(this);
    const QString issueId = m_issue.id.value_or(QString());
    // The services are copied into the coroutine, so they outlive a wait even if the screen, and
    // m_deps with it, is destroyed meanwhile.
    std::shared_ptr<ElevatorService> elevators = m_deps.elevators;
    std::shared_ptr<CustomerService> customers = m_deps.customers;
    MediaUploadService* media = m_deps.media;
    try {
        if (!m_issue.elevatorId.isEmpty() && elevators) {
            const Elevator elevator = co_await elevators->getElevatorById(m_issue.elevatorId);
            // Repeated after each wait: once the screen is gone, neither the members nor the boxes
            // may be touched.
            if (!self)
                co_return;
            // Stored first, since fillElevator draws from the member. The customer step below
            // needs it too.
            m_elevator = elevator;
            fillElevator();
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading elevator data"), e);
    }
    if (!self)
        co_return;
    try {
        // The customer is found through the elevator's building, so without an elevator there is
        // no lookup and the manager card keeps its first content.
        if (m_elevator && !m_elevator->buildingId.isEmpty() && customers) {
            const std::optional<Customer> customer = co_await customers->getCustomerByBuildingId(m_elevator->buildingId);
            if (!self)
                co_return;
            // No customer is a valid answer: the empty value is stored and the card says that no
            // manager is assigned.
            m_customer = customer;
            fillManager();
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading customer data"), e);
    }
    if (!self)
        co_return;
    // the media records once per screen, only where the photo block is drawn
    if (media && !issueId.isEmpty() && m_issue.images && !m_issue.images->isEmpty() && m_mediaBox) {
        const QList<MaintenanceMedia> records = co_await media->getIssueMedia(issueId);
        if (!self)
            co_return;
        m_media = records;
        // Replaces the grid of links that mediaCard put up, using the columns and the caption
        // setting it remembered.
        approveClear(m_mediaBox);
        m_mediaBox->layout()->addWidget(
            ApprovalViews::mediaGrid(*m_issue.images, m_media, m_mediaColumns, m_mediaCaptions));
        // the desktop counts over the records and the links, the small screen
        // over the records alone
        if (m_mediaCard && !m_media.isEmpty()) {
            int videos = 0;
            for (const MaintenanceMedia& record : m_media)
                videos += record.mediaType == MediaType::video ? 1 : 0;
            // With three records, one of them a video, and two links, the desktop counts 5 in all
            // and shows "4 fotoğraf, 1 video"; the small screen counts 3 and shows "2 fotoğraf, 1
            // video". Links always count as photos.
            const int all = int(m_media.size()) + (isDesktop() ? int(m_issue.images->size()) : 0);
            const AR::MediaHeading heading = AR::mediaHeading(all - videos, videos);
            m_mediaCard->setTitle(heading.title);
            m_mediaCard->setIcon(heading.icon);
            m_mediaCard->setSubtitle(heading.counts, kApproveGrey);
        }
    }
    m_loadingDetails = false;
}

// Called by approveIssue once the fields are accepted and their prices copied into parts(). An
// exception from the service is not caught here; it reaches approveIssue, which shows it and frees
// the form.
OwnedTask<void> ApproveIssueScreen::sendApproval(std::optional<double> labour, AR::Costs costs)
{
    // every argument is made before the wait (GCC 12 miscompiles temporaries
    // of a conditional expression inside a co_await)
    const QString id = m_issue.id.value_or(QString());
    // An empty remark is sent as no value, not as an empty text.
    std::optional<QString> remark;
    if (!remarkField()->text().isEmpty())
        remark = remarkField()->text();
    const PaymentStatus payment = isFree() ? PaymentStatus::free : PaymentStatus::unpaid;
    // Without parts the notes stay unset, so no empty list is passed on for an issue whose notes
    // are plain text or malformed.
    std::optional<QString> notes;
    if (!parts().isEmpty())
        notes = AR::partsNotesOf(parts());
    // approveIssue has already thrown if there is no service, so this is not null when called from
    // there. The local copy holds the service through the wait.
    std::shared_ptr<IssueService> issues = service();
    // Of the costs only the parts' sum is sent. The labour goes as its own argument, and the total
    // is for display.
    co_await issues->approveIssue(id, labour, costs.partsCost, remark, payment, notes);
}

void ApproveIssueScreen::addSavedState(QVariantMap& state) const
{
    state.insert(QStringLiteral("editablePartsCount"), int(parts().size()));
}

// On the small screen this swaps the form for the progress ring. The desktop has no page stack, so
// there the approve button alone shows the work.
void ApproveIssueScreen::busyChanged()
{
    showBusyPage(isBusy());
}

// ------------------------------------------------------------------ cards

DetailCard* ApproveIssueScreen::summaryCard()
{
    auto* card = new DetailCard(QStringLiteral("Arıza Özeti"), QStringLiteral("description"));
    card->setProperty("cardName", QStringLiteral("summaryCard"));
    QVBoxLayout* rows = card->rows();
    if (!m_issue.description.isEmpty()) {
        rows->addWidget(AppTypography::bodySmall().withColor(kApproveGrey).label(QStringLiteral("Arıza Açıklaması:")));
        rows->addWidget(approveText(m_issue.description));
    }
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("info"), QStringLiteral("Durum"),
                                           AR::approvalStatusText(m_issue.status), AR::approvalStatusColor(m_issue.status)));
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("schedule"), QStringLiteral("Bildirim Zamanı"),
                                           AR::timeText(m_issue.reportTime)));
    // The row depends on the technician's id; the name is shown if there is one, else the id
    // itself.
    if (m_issue.technicianId)
        rows->addWidget(ApprovalViews::infoRow(QStringLiteral("engineering"), QStringLiteral("Teknisyen"),
                                               m_issue.technicianName.value_or(*m_issue.technicianId)));
    if (m_issue.startTime)
        rows->addWidget(ApprovalViews::infoRow(QStringLiteral("play_arrow"), QStringLiteral("Başlangıç"),
                                               AR::timeText(*m_issue.startTime)));
    if (m_issue.endTime)
        rows->addWidget(ApprovalViews::infoRow(QStringLiteral("stop"), QStringLiteral("Bitiş"), AR::timeText(*m_issue.endTime)));
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("category"), QStringLiteral("Kategori"),
                                           m_issue.shownCategory()));
    if (m_issue.isUrgent)
        rows->addWidget(ApprovalViews::infoRow(QStringLiteral("priority_high"), QStringLiteral("Aciliyet"),
                                               QStringLiteral("ACİL"), kApproveRed));
    return card;
}

// The box is kept in m_elevatorBox and filled at once from the issue alone; loadDetails fills it
// again when the elevator arrives.
DetailCard* ApproveIssueScreen::elevatorInfoCard()
{
    auto* card = new DetailCard(QStringLiteral("Asansör Bilgileri"), QStringLiteral("elevator"));
    card->setProperty("cardName", QStringLiteral("elevatorCard"));
    m_elevatorBox = new QWidget;
    approveColumn(m_elevatorBox);
    card->rows()->addWidget(m_elevatorBox);
    fillElevator();
    return card;
}

void ApproveIssueScreen::fillElevator()
{
    if (!m_elevatorBox)
        return;
    approveClear(m_elevatorBox);
    QLayout* rows = m_elevatorBox->layout();
    const QString none = QStringLiteral("Belirtilmemiş");
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("business"), QStringLiteral("Bina"),
                                           m_issue.buildingName.isEmpty() ? none : m_issue.buildingName));
    // Without an elevator the card falls back to the id from the issue and a red line, and ends
    // there. These rows stand until loadDetails stores an elevator.
    if (!m_elevator) {
        rows->addWidget(ApprovalViews::infoRow(QStringLiteral("elevator"), QStringLiteral("Asansör ID"),
                                               m_issue.elevatorId.isEmpty() ? none : m_issue.elevatorId));
        rows->addWidget(ApprovalViews::infoRow(QStringLiteral("info"), QStringLiteral("Durum"),
                                               QStringLiteral("Detaylı asansör bilgileri yüklenemedi."), kApproveRed));
        return;
    }
    const Elevator& e = *m_elevator;
    if (!e.address.isEmpty())
        rows->addWidget(ApprovalViews::infoRow(QStringLiteral("place"), QStringLiteral("Adres"), e.address));
    // The separator appears only between two names: "İzmir" and "Bornova" give "İzmir / Bornova".
    // If one is empty, joining them leaves just the other, and if both are, the row is left out.
    const QString place = !e.province.isEmpty() && !e.district.isEmpty() ? e.province + QStringLiteral(" / ") + e.district
                                                                         : e.province + e.district;
    if (!place.isEmpty())
        rows->addWidget(ApprovalViews::infoRow(QStringLiteral("map"), QStringLiteral("İl/İlçe"), place));
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("tag"), QStringLiteral("Kimlik No"),
                                           e.serialNumber.isEmpty() ? none : e.serialNumber));
    // A missing brand is replaced but a missing model is not: no brand with model "X2" gives
    // "Belirtilmemiş X2", and a brand alone loses its trailing space through trimmed().
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("label"), QStringLiteral("Marka/Model"),
                                           ((e.brand.isEmpty() ? none : e.brand) + QLatin1Char(' ') + e.model).trimmed()));
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("category"), QStringLiteral("Tür"), displayName(e.type)));
    // A capacity below 1 counts as not given; 630 becomes "630 kg". The number of stops follows
    // the same rule.
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("fitness_center"), QStringLiteral("Kapasite"),
                                           e.capacity < 1 ? none : QStringLiteral("%1 kg").arg(e.capacity)));
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("stairs"), QStringLiteral("Durak Sayısı"),
                                           e.numberOfStops < 1 ? none : QString::number(e.numberOfStops)));
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("speed"), QStringLiteral("Hız"),
                                           DisplayUtils::getDisplayValueForSpeed(e.speed)));
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("settings"), QStringLiteral("Dişli"),
                                           DisplayUtils::formatHasGearForDisplay(e.hasGear)));
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("bolt"), QStringLiteral("Mot"),
                                           DisplayUtils::formatHasMotorForDisplay(e.hasMotor)));
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("straighten"), QStringLiteral("Halat Ölçüsü"),
                                           e.ropeSize.isEmpty() ? none : e.ropeSize));
}

// Only the desktop form has a manager box, so on the small screen this returns at once even after
// a customer has been loaded.
void ApproveIssueScreen::fillManager()
{
    if (!m_managerBox)
        return;
    approveClear(m_managerBox);
    QLayout* rows = m_managerBox->layout();
    if (!m_customer) {
        rows->addWidget(approveCentredGrey(QStringLiteral("Bina yöneticisi atanmamış.")));
        return;
    }
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("person"), QStringLiteral("Ad Soyad"), m_customer->fullName));
    // An empty phone keeps its row with a placeholder, while an empty e-mail drops the row.
    rows->addWidget(ApprovalViews::infoRow(QStringLiteral("phone"), QStringLiteral("Telefon"),
                                           m_customer->phone.isEmpty() ? QStringLiteral("Belirtilmemiş") : m_customer->phone));
    if (!m_customer->email.isEmpty())
        rows->addWidget(ApprovalViews::infoRow(QStringLiteral("email"), QStringLiteral("E-posta"), m_customer->email));
}

// Joins the issue's resolution with the remark field's text as it stands at the time of the call.
// The desktop callback runs it on every refresh, so it must empty the box first or the lines would
// pile up.
void ApproveIssueScreen::fillNotes()
{
    if (!m_notesBox)
        return;
    approveClear(m_notesBox);
    QLayout* rows = m_notesBox->layout();
    const QString resolution = m_issue.resolution.value_or(QString());
    const QString remark = remarkField()->text();
    if (!resolution.isEmpty()) {
        rows->addWidget(AppTypography::bodySmall().withColor(kApproveGrey).label(QStringLiteral("Arıza Çözüm Açıklaması:")));
        rows->addWidget(approveText(resolution));
    }
    if (!remark.isEmpty()) {
        rows->addWidget(AppTypography::bodySmall().withColor(kApproveGrey).label(QStringLiteral("Yönetici Notları:")));
        rows->addWidget(approveText(remark));
    }
    if (resolution.isEmpty() && remark.isEmpty())
        rows->addWidget(approveCentredGrey(QStringLiteral("Bu arıza için not eklenmemiştir.")));
}

DetailCard* ApproveIssueScreen::checklistCard()
{
    auto* card = new DetailCard(QStringLiteral("Kontrol Listesi (%1)").arg(m_checklistItems.size()), QStringLiteral("checklist"));
    card->setProperty("cardName", QStringLiteral("checklistCard"));
    if (!isDesktop())
        card->setAccent(QColor::fromRgba(0xFFF57C00));
    // An empty list still gives a card, with "(0)" in its title and nothing below.
    if (m_checklistItems.isEmpty())
        return card;
    // Each flag is counted by itself and an unset one counts as no. The four sums therefore need
    // not add up to the number of items: five items, three suitable, one unsuitable and one
    // without flags, give "3 Uygun" and "1 Uygun Değil" with a total of 5.
    int suitable = 0, unsuitable = 0, solved = 0, missing = 0;
    for (const ChecklistItem& i : m_checklistItems) {
        suitable += i.isSuitable.value_or(false);
        unsuitable += i.isUnsuitable.value_or(false);
        solved += i.isSolved.value_or(false);
        missing += i.isNotApplicable.value_or(false);
    }
    auto* tags = new QHBoxLayout;
    tags->setSpacing(6);
    const auto tag = [tags](int n, const QString& text, const QColor& color) {
        // A count of zero gets no tag.
        if (n <= 0)
            return;
        QLabel* l = AppTypography::bodySmall().withWeight(600).withColor(color).label(QString::number(n) + text);
        // The tag's ground is its text colour at an alpha of 28 out of 255, about 11 percent.
        // HexArgb is needed to carry that alpha into the style sheet; the plain name() would drop
        // it and paint the tag solid, hiding the text.
        l->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 2px 8px;")
                             .arg(QColor(color.red(), color.green(), color.blue(), 28).name(QColor::HexArgb)));
        tags->addWidget(l);
    };
    tag(suitable, QStringLiteral(" Uygun"), kApproveGreen);
    tag(unsuitable, QStringLiteral(" Uygun Değil"), kApproveRed);
    tag(solved, QStringLiteral(" Çözüldü"), QColor::fromRgba(0xFF1565C0));
    tag(missing, QStringLiteral(" Mevcut Değil"), QColor::fromRgba(0xFF1976D2));
    tags->addStretch(1);
    if (suitable + unsuitable + solved + missing > 0)
        card->rows()->addLayout(tags);
    card->rows()->addLayout(ChecklistView::tileGrid(
        m_checklistItems,
        {.looks = AR::checklistLooks(),
         .name = QStringLiteral("checklistCell"),
         .titleColor = AppColors::textPrimary,
         .infoColor = kApproveGrey,
         .compact = true,
         .evenColumns = false,
         .open = [this](const ChecklistItem& item) { ApprovalViews::showChecklistItemDetails(this, item); }}));
    card->rows()->addWidget(AppTypography::bodySmall().withColor(kApproveGrey).label(
        QStringLiteral("Toplam %1 kontrol maddesi").arg(m_checklistItems.size())));
    return card;
}

// Builds the card from the links alone. The card, the box, the columns and the caption setting are
// kept in members, because loadDetails later redraws the grid and rewrites the heading.
DetailCard* ApproveIssueScreen::mediaCard(int columns, bool captions)
{
    const QStringList links = m_issue.images.value_or(QStringList());
    // the counts over both sources; until the records come, the links alone
    const QString title = QStringLiteral("Fotoğraflar");
    auto* card = new DetailCard(title, QStringLiteral("photo_library"));
    m_mediaCard = card;
    card->setProperty("cardName", QStringLiteral("mediaCard"));
    if (!isDesktop())
        card->setAccent(QColor::fromRgba(0xFF1976D2));
    card->setSubtitle(QStringLiteral("%1 fotoğraf").arg(links.size()), kApproveGrey);
    m_mediaColumns = columns;
    m_mediaCaptions = captions;
    m_mediaBox = new QWidget;
    // The first grid has no records, hence no captions, whatever was asked for; the caption
    // setting takes effect on the redraw.
    approveColumn(m_mediaBox)->addWidget(ApprovalViews::mediaGrid(links, {}, columns, false));
    card->rows()->addWidget(m_mediaBox);
    return card;
}

// Places the shared remark field. sendApproval and the saved state read the text from that same
// field, so the card keeps no copy.
DetailCard* ApproveIssueScreen::remarkCard()
{
    auto* card = new DetailCard(QStringLiteral("Yönetici Notu"), QStringLiteral("edit_note"));
    card->setProperty("cardName", QStringLiteral("remarkCard"));
    card->rows()->addWidget(remarkField());
    return card;
}

// ---------------------------------------------------------------- layouts

void ApproveIssueScreen::buildDesktop()
{
    auto* layout = Box::column(this, {0, 0, 0, 0});
    // Has to run before scrollArea() is used on the next line, since it creates that area.
    QVBoxLayout* column = scrollingColumn(this, QColor::fromRgba(0xFFF5F5F5));
    layout->addWidget(scrollArea());
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    // The columns share the width 3 to 2: of 1016 pixels, 16 go to the gap, and 600 and 400 are
    // left for the two sides as far as their minimum widths allow.
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    column->addLayout(columns);
    column->addStretch(1);

    left->addWidget(summaryCard());
    left->addWidget(elevatorInfoCard());
    left->addWidget(checklistCard());
    left->addStretch(1);

    auto* manager = new DetailCard(QStringLiteral("Yönetici Bilgileri"), QStringLiteral("supervisor_account"));
    manager->setProperty("cardName", QStringLiteral("managerCard"));
    m_managerBox = new QWidget;
    approveColumn(m_managerBox);
    manager->rows()->addWidget(m_managerBox);
    // No customer is loaded yet, so the card starts with the line for a building without a
    // manager.
    fillManager();
    right->addWidget(manager);

    auto* notes = new DetailCard(QStringLiteral("Notlar"), QStringLiteral("notes"));
    notes->setProperty("cardName", QStringLiteral("notesCard"));
    // Left empty here; the callback registered further down fills it on the constructor's first
    // refresh.
    m_notesBox = new QWidget;
    approveColumn(m_notesBox);
    notes->rows()->addWidget(m_notesBox);
    right->addWidget(notes);

    auto* pricing = new DetailCard(QStringLiteral("Değiştirilen Parçalar ve Toplam Maliyet"), QStringLiteral("build"));
    pricing->setProperty("cardName", QStringLiteral("pricingCard"));
    pricing->rows()->addWidget(partRows(QStringLiteral("Değiştirilen parça bilgisi girilmemiş.")));
    QWidget* labour = laborRow(true);
    pricing->rows()->addWidget(labour);
    pricing->rows()->addWidget(costSummary(true));
    pricing->rows()->addWidget(freeRow(false, QStringLiteral("Ücretsiz Onarım:")));
    right->addWidget(pricing);
    // The callback may outlive the row, so it holds a guarded pointer and does nothing once the
    // row is gone.
    QPointer<QWidget> labourGuard(labour);
    addRefresher([this, labourGuard] {
        if (!labourGuard)
            return;
        // free: the field stays, disabled, the row half-toned
        laborField()->lineEdit()->setEnabled(!isFree());
        labourGuard->setEnabled(!isFree());
        labourGuard->setStyleSheet(isFree() ? QStringLiteral("QLineEdit { background: #EEEEEE; }") : QString());
        // Clears a message left from an earlier check, as a free repair accepts any labour text.
        if (isFree())
            laborField()->setErrorText(QString());
        fillNotes();
    });

    // Without images there is no card and m_mediaBox stays null, which also keeps loadDetails from
    // asking for the media records.
    if (m_issue.images && !m_issue.images->isEmpty())
        right->addWidget(mediaCard(2, false));
    right->addWidget(remarkCard());
    auto* approval = new DetailCard(QStringLiteral("Onay İşlemi"), QStringLiteral("check_circle"));
    approval->setAccent(kApproveGreen);
    approval->rows()->addWidget(approveButtonView());
    right->addWidget(approval);
    right->addStretch(1);
}

void ApproveIssueScreen::buildSmallScreen()
{
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Arıza Onaylama"), .backgroundColor = AppColors::primary});
    QVBoxLayout* column = nullptr;
    // pageStack sets column to the layout inside the scroll area, so cards added to it land on the
    // form page and not on the page with the ring.
    QWidget* host = pageStack(Qt::white, column);

    column->addWidget(summaryCard());
    column->addWidget(elevatorInfoCard());
    column->addWidget(checklistCard());
    // This layout has no notes box, so the resolution gets a card of its own and fillNotes has
    // nothing to draw into.
    auto* resolution = new DetailCard(QStringLiteral("Çözüm Açıklaması"), QStringLiteral("task_alt"));
    resolution->setAccent(kApproveGreen);
    resolution->rows()->addWidget(approveText(m_issue.resolution ? *m_issue.resolution
                                                                 : QStringLiteral("Çözüm açıklaması girilmemiş")));
    column->addWidget(resolution);
    if (m_issue.images && !m_issue.images->isEmpty())
        column->addWidget(mediaCard(3, true));
    auto* parts = new DetailCard(QStringLiteral("Değiştirilen Parçalar"), QStringLiteral("build"));
    parts->setProperty("cardName", QStringLiteral("pricingCard"));
    parts->rows()->addWidget(partRows(QStringLiteral("Değiştirilen parça bilgisi girilmemiş.")));
    QWidget* labour = laborRow(true);
    parts->rows()->addWidget(labour);
    parts->rows()->addWidget(freeRow(true));
    column->addWidget(parts);
    auto* total = new DetailCard(QStringLiteral("Toplam Maliyet"), QStringLiteral("payments"));
    // Without the VAT note; the free-repair callback inside costSummary is registered all the
    // same.
    total->rows()->addWidget(costSummary(false));
    column->addWidget(total);
    QPointer<QWidget> labourGuard(labour);
    QPointer<DetailCard> totalGuard(total);
    // Here a free repair hides the labour row, where the desktop only disables it, and the total's
    // card changes its accent to green.
    addRefresher([this, labourGuard, totalGuard] {
        if (labourGuard)
            labourGuard->setVisible(!isFree());
        if (totalGuard)
            totalGuard->setAccent(isFree() ? kApproveGreen : AppColors::primary);
    });
    column->addWidget(remarkCard());
    column->addWidget(approveButtonView());
    column->addStretch(1);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    // The busy ring belongs to the host's stack, so it takes the place of the form only and not of
    // the app bar.
    layout->addWidget(new PageScaffold(appBar, host));
}
