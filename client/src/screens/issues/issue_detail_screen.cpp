#include "screens/issues/issue_detail_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/app_dialog.h"
#include "components/checklist_view.h"
#include "components/detail_card.h"
#include "components/detail_export.h"
#include "components/detail_media.h"
#include "components/detail_page.h"
#include "components/detail_sections.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "documents/issue_pdf_service.h"
#include "layouts/page_navigator.h"
#include "providers/auth_provider.h"
#include "providers/qr_session_provider.h"
#include "providers/route_provider.h"
#include "screens/issues/issue_cost_dialog.h"
#include "screens/issues/issue_detail_rules.h"
#include "screens/maintenance/maintenance_detail_rules.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/customer_service.h"
#include "services/elevator_service.h"
#include "services/issue_service.h"
#include "services/maintenance_service.h"
#include "services/media_upload_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/uuid.h"
#include "components/app_bars.h"
#include "components/media_viewer.h"

#include <QHash>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace IDR = IssueDetailRules;

namespace {

const QColor kIdGrey(0x75, 0x75, 0x75);
const QColor kIdLightGrey(0x9E, 0x9E, 0x9E);
const QColor kIdText(0x33, 0x33, 0x33);
const QColor kIdRed(0xF4, 0x43, 0x36);
const QColor kIdApproved(0x38, 0x8E, 0x3C);

// One label and value line: small screen bold only when asked, desktop always bold.
InfoRow* idInfoRow(const QString& label, const QString& value, const QColor& valueColor, bool bold, bool desktop)
{
    return new InfoRow({}, label, value,
                       {.valueColor = valueColor, .noIcon = true, .spacing = 12, .labelWeight = desktop ? 500 : 400,
                        .valueWeight = desktop || bold ? 700 : 400, .margin = 3});
}

QLabel* idBody(const QString& text, const QColor& color = kIdText)
{
    QLabel* l = AppTypography::bodyMedium().withColor(color).label(text);
    l->setWordWrap(true);
    return l;
}

QLabel* idItalic(const QString& text, const QColor& color = kIdGrey)
{
    QLabel* l = idBody(text, color);
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    return l;
}

DetailCard::Note idEmpty() { return {.name = QStringLiteral("idEmptyText")}; }

QPushButton* idTextButton(const QString& text, const QString& icon, const QString& name)
{
    auto* b = new QPushButton(AppIcons::icon(icon, AppColors::primary, 18), text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; font-weight: 600; border: none; "
                                    "padding: 4px 8px; min-height: 0; }"
                                    "QPushButton:hover { background: rgba(151, 0, 31, 0.06); border-radius: 6px; }"
                                    "QPushButton:disabled { background: transparent; color: %2; }")
                         .arg(AppColors::css(AppColors::primary), AppColors::css(kIdLightGrey)));
    return b;
}

MediaItem idMediaItem(const MaintenanceMedia& m)
{
    MediaItem item;
    item.isVideo = m.mediaType == MediaType::video;
    item.url = m.photoUrl;
    item.durationText = m.formattedDuration();
    item.sizeText = m.formattedFileSize();
    item.description = m.description.value_or(QString());
    item.componentType = m.componentType.value_or(QString());
    item.uploadedAt = m.uploadedAt;
    return item;
}

} // namespace

IssueDetailScreen::IssueDetailScreen(QString issueId, bool fromIssueActions, IssueDetailDeps deps,
                                     const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_issueId(std::move(issueId)), m_fromIssueActions(fromIssueActions),
      m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("issueDetailScreen"));
    m_pdf = new DetailPdfExport(this, {.available = [this] { return m_currentIssue.status == IssueStatus::resolved; },
                                       .changed = [this] { rebuild(); },
                                       .attach = [](RouteProvider& r, std::function<void()> run) { r.setIssuePdfExportCallback(run); },
                                       .detach = [](RouteProvider& r) { r.clearIssuePdfExportCallback(); },
                                       .start = [this] { QCoro::connect(exportToPdf(), this, [] {}); }});
    m_page = new DetailPage({.name = QStringLiteral("issueDetail"), .desktop = isDesktop()}, this);
    // 1. the desktop view state of this screen's own entry
    m_entryState = std::make_unique<DetailEntryState>(
        this, m_page,
        DetailEntryState::Options{.saved = {.idKey = QStringLiteral("issueId"), .id = m_issueId, .screen = QStringLiteral("IssueDetailScreen")},
                                  .idKey = QStringLiteral("issueId"),
                                  .id = m_issueId});
    // 2. the user as the screen opens
    if (m_deps.auth)
        m_currentUser = m_deps.auth->currentUser();
    // 3. the placeholder until the first load
    m_currentIssue = Issue{.id = m_issueId, .title = QStringLiteral("Yükleniyor...")};
    // 4. the screen's own facades
    if (m_deps.issues)
        m_issueService = keptByItsTasks<IssueService>(*m_deps.issues, m_deps.hooks);
    if (m_deps.cache && m_deps.elevators)
        m_elevatorService = std::make_unique<ElevatorService>(*m_deps.cache, *m_deps.elevators);
    if (m_deps.customers && m_deps.functions && m_deps.cache)
        m_customerService = keptByItsTasks<CustomerService>(*m_deps.customers, *m_deps.functions, *m_deps.cache);

    // the observed holders: a change redraws the screen and loads the issue again
    if (m_deps.auth)
        connect(m_deps.auth, &AuthProvider::changed, this, &IssueDetailScreen::observedHolderChanged);
    if (m_deps.qrSession)
        connect(m_deps.qrSession, &QrSessionProvider::changed, this, &IssueDetailScreen::observedHolderChanged);

    rebuild();
    QCoro::connect(loadData(true), this, [] {});
}

IssueDetailScreen::~IssueDetailScreen() = default;

void IssueDetailScreen::onFirstFrame() { m_pdf->attach(); }

void IssueDetailScreen::onLeave()
{
    m_entryState->save();
    m_pdf->detach();
}

QVariantMap IssueDetailScreen::viewState() const
{
    // written into the screen's own entry by onLeave, never into a newer one
    if (!isDesktop() || hasLeft())
        return {};
    return m_entryState->state();
}

bool IssueDetailScreen::isExportingPdf() const { return m_pdf->isExporting(); }
DetailCard* IssueDetailScreen::card(const QString& title) const { return m_page->card(title); }
QString IssueDetailScreen::rowValue(const QString& cardTitle, const QString& label) const
{
    return m_page->rowValue(cardTitle, label);
}
QScrollArea* IssueDetailScreen::scrollArea() const { return m_page->scrollArea(); }
CustomAppBar* IssueDetailScreen::appBar() const { return m_page->appBar(); }
QWidget* IssueDetailScreen::content() const { return m_page->content(); }

bool IssueDetailScreen::isSettled() const
{
    return m_loads == 0 && m_linkLoads == 0 && m_mediaLoads == 0 && m_nameLookups == 0 && m_loadedOnce;
}

std::optional<User> IssueDetailScreen::signedInUser() const
{
    return m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
}

bool IssueDetailScreen::isBuildingManager() const
{
    const std::optional<User> user = signedInUser();
    return user && user->role == UserRole::buildingManager;
}

void IssueDetailScreen::observedHolderChanged()
{
    rebuild();
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QPointer<IssueDetailScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_reloadPending = false;
        QCoro::connect(self->loadData(), self.data(), [] {});
    });
}

// ------------------------------------------------------------------ loading

OwnedTask<void> IssueDetailScreen::loadData(bool lookups)
{
    ++m_loads;
    m_errorMessage.reset();
    m_elevator.reset();
    m_customer.reset();
    rebuild();
    const QString id = m_issueId;
    Logger::info(QStringLiteral("IssueDetailScreen - Loading data for issue ID: ") + id);
    if (lookups)
        QCoro::connect(loadMedia(), this, [] {});
    try {
        if (!m_issueService)
            throw MessageError(QStringLiteral("Arıza bilgileri getirilirken bir hata oluştu"));
        Issue issue = co_await m_issueService->getIssueById(id);
        Logger::info(QStringLiteral("IssueDetailScreen - Issue data loaded successfully."));
        std::optional<Elevator> elevator;
        if (!issue.elevatorId.isEmpty()) {
            try {
                if (!m_elevatorService)
                    throw MessageError(QStringLiteral("Asansör detayı getirilirken bir hata oluştu"));
                elevator = co_await m_elevatorService->getElevatorById(issue.elevatorId);
                Logger::info(QStringLiteral("IssueDetailScreen - Elevator loaded successfully"));
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("IssueDetailScreen - Failed to load elevator"), e);
            }
        } else {
            Logger::warning(QStringLiteral("IssueDetailScreen - Issue %1 does not have an associated elevator ID.").arg(id));
        }
        std::optional<Customer> customer;
        if (elevator && m_customerService) {
            customer = co_await m_customerService->getCustomerByBuildingId(elevator->buildingId);
            if (customer)
                Logger::info(QStringLiteral("IssueDetailScreen - Customer data loaded via fallback"));
        }
        if (elevator && issue.buildingName.isEmpty() && !elevator->buildingName.isEmpty()) {
            issue = issue.copyWith({.buildingName = elevator->buildingName});
            QCoro::connect(m_issueService->updateIssueBuildingName(id, elevator->buildingName), this, [] {});
        }
        // a name looked up earlier in this opening stays
        if (issue.technicianName.value_or(QString()).isEmpty() && issue.technicianId &&
            !m_technicianNames.value(*issue.technicianId).isEmpty())
            issue.technicianName = m_technicianNames.value(*issue.technicianId);
        m_currentIssue = issue;
        m_elevator = std::move(elevator);
        m_customer = std::move(customer);
        const bool first = !m_loadedOnce;
        m_loadedOnce = true;
        QCoro::connect(loadMaintenanceLinks(m_currentIssue), this, [] {});
        --m_loads;
        rebuild();
        if (lookups || first)
            startLookups();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueDetailScreen - Error loading issue data for ID: ") + id, e);
        m_loadedOnce = true;
        --m_loads;
        m_errorMessage = Logger::errorText(e);
        rebuild();
        SnackBar::info(this, QStringLiteral("Arıza yüklenirken hata oluştu: ") + *m_errorMessage);
    }
}

OwnedTask<void> IssueDetailScreen::loadMaintenanceLinks(Issue issue)
{
    if (!issue.id || issue.id->isEmpty() || !m_deps.maintenances || !m_issueService)
        co_return;
    ++m_linkLoads;
    MaintenanceService* maintenances = m_deps.maintenances;
    QList<Maintenance> found;
    QList<IssueMaintenanceLink> links;
    const QString detected = issue.detectedDuringMaintenanceId.value_or(QString());
    if (!detected.isEmpty()) {
        try {
            Maintenance m = co_await maintenances->getMaintenance(detected);
            found.append(m);
            links.append(IssueMaintenanceLink(*issue.id, detected, LinkType::issueDetected,
                                              {.id = Uuid::v4(),
                                               .createdAt = issue.createdAt.value_or(FirmTime::now()),
                                               .status = LinkStatus::completed}));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error loading maintenance from detected_during_maintenance_id: ") +
                          Logger::errorText(e));
        }
    }
    try {
        const QList<IssueMaintenanceLink> stored = co_await m_issueService->getMaintenanceLinks(*issue.id);
        QSet<QString> known;
        for (const Maintenance& m : found)
            known.insert(m.id);
        for (const IssueMaintenanceLink& link : stored) {
            if (known.contains(link.maintenanceId))
                continue;
            try {
                Maintenance m = co_await maintenances->getMaintenance(link.maintenanceId);
                found.append(m);
                links.append(link);
            } catch (const std::exception& e) {
                Logger::print(QStringLiteral("[ERROR] ") + QStringLiteral("Error loading maintenance %1: %2")
                                                               .arg(link.maintenanceId, Logger::errorText(e)));
            }
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading additional maintenance links: ") + Logger::errorText(e));
    }
    --m_linkLoads;
    if (!found.isEmpty() && !links.isEmpty()) {
        m_maintenanceLink = links.first();
        m_linkedMaintenance = found.first();
    } else {
        m_maintenanceLink.reset();
        m_linkedMaintenance.reset();
    }
    rebuild();
}

// One request of the issue's media; only the newest answer is shown.
OwnedTask<void> IssueDetailScreen::loadMedia()
{
    const quint64 ticket = ++m_mediaTicket;
    ++m_mediaLoads;
    ++m_mediaRequests;
    rebuild();
    QList<MaintenanceMedia> media;
    if (m_deps.media && !m_issueId.isEmpty())
        media = co_await m_deps.media->getIssueMedia(m_issueId);
    --m_mediaLoads;
    if (ticket == m_mediaTicket)
        m_media = media;
    rebuild();
}

void IssueDetailScreen::startLookups()
{
    const QString id = m_currentIssue.technicianId.value_or(QString());
    if (!m_currentIssue.technicianName.value_or(QString()).isEmpty() || id.isEmpty())
        return;
    if (m_technicianNames.contains(id) && !m_technicianNames.value(id).isEmpty())
        return;
    QCoro::connect(lookUpTechnicianName(id), this, [] {});
}

OwnedTask<void> IssueDetailScreen::lookUpTechnicianName(QString technicianId)
{
    ++m_nameLookups;
    ++m_technicianLookups;
    QString name;
    try {
        if (!m_deps.client)
            throw MessageError(QStringLiteral("Sunucu bağlantısı yok"));
        const QJsonObject row = co_await m_deps.client->from(QStringLiteral("profiles"))
                                    .select(QStringLiteral("name"))
                                    .eq(QStringLiteral("id"), technicianId)
                                    .single();
        name = row.value(QLatin1String("name")).toString();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting technician name from ID: ") + technicianId, e);
    }
    --m_nameLookups;
    m_technicianNames.insert(technicianId, name);
    if (!name.isEmpty() && m_currentIssue.technicianId == technicianId)
        m_currentIssue.technicianName = name;
    rebuild();
}

QString IssueDetailScreen::technicianText() const
{
    const QString name = m_currentIssue.technicianName.value_or(QString());
    if (!name.isEmpty())
        return name;
    const QString id = m_currentIssue.technicianId.value_or(QString());
    if (id.isEmpty())
        return IDR::unassignedText();
    if (m_technicianNames.contains(id)) {
        const QString looked = m_technicianNames.value(id);
        return looked.isEmpty() ? IDR::lookupFailedText(id) : looked;
    }
    return QStringLiteral("Yükleniyor...");
}

OwnedTask<std::optional<User>> IssueDetailScreen::getTechnician()
{
    const QString id = m_currentIssue.technicianId.value_or(QString());
    if (id.isEmpty() || !m_deps.client)
        co_return std::nullopt;
    try {
        const QJsonObject row =
            co_await m_deps.client->from(QStringLiteral("profiles"))
                .select(QStringLiteral("id,name,phone,email,role,building_ids,is_active,created_at,updated_at,"
                                       "identity_number,certificate_number"))
                .eq(QStringLiteral("id"), id)
                .single();
        const auto textOr = [&row](const char* key, const QString& fallback) {
            const QJsonValue v = row.value(QLatin1String(key));
            return v.isString() ? v : QJsonValue(fallback);
        };
        const QString now = DateTimeUtils::toIso(FirmTime::now());
        const QJsonValue ids = row.value(QLatin1String("building_ids"));
        const QJsonValue active = row.value(QLatin1String("is_active"));
        const QJsonObject user{{QStringLiteral("id"), row.value(QLatin1String("id"))},
                               {QStringLiteral("email"), textOr("email", QString())},
                               {QStringLiteral("name"), textOr("name", QString())},
                               {QStringLiteral("phone"), textOr("phone", QString())},
                               {QStringLiteral("role"), textOr("role", QStringLiteral("technician"))},
                               {QStringLiteral("building_ids"), ids.isArray() ? ids : QJsonValue(QJsonArray())},
                               {QStringLiteral("token"), QJsonValue()},
                               {QStringLiteral("is_active"), active.isBool() ? active : QJsonValue(true)},
                               {QStringLiteral("created_at"), textOr("created_at", now)},
                               {QStringLiteral("updated_at"), textOr("updated_at", now)},
                               {QStringLiteral("identity_number"), textOr("identity_number", QString())},
                               {QStringLiteral("certificate_number"), textOr("certificate_number", QString())}};
        co_return User::fromJson(user);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting technician from ID: ") + id, e);
        co_return std::nullopt;
    }
}

// ------------------------------------------------------------------ actions

QList<std::pair<QString, QString>> IssueDetailScreen::menuItems() const { return m_pdf->menuItems(); }

void IssueDetailScreen::handleMenuSelection(const QString& value)
{
    if (value == DetailPdfExport::menuKey())
        QCoro::connect(exportToPdf(), this, [] {});
}

OwnedTask<void> IssueDetailScreen::exportToPdf()
{
    if (!m_currentIssue.id || m_currentIssue.id->isEmpty() || !m_elevator) {
        showError(QStringLiteral("Arıza bilgileri yüklenemedi"));
        co_return;
    }
    if (m_currentIssue.status != IssueStatus::resolved) {
        showError(QStringLiteral("Sadece çözümlenmiş arızalar için PDF oluşturulabilir"));
        co_return;
    }
    // named: a lambda turned into a std::function inside co_await is destroyed twice (GCC 12)
    DetailPdfExport::Writing writing = [this] { return writePdf(m_currentIssue, *m_elevator, m_customer); };
    co_await m_pdf->run(std::move(writing));
}

// The issue as it was when the export began, with its media and technician as stored.
OwnedTask<std::optional<QString>> IssueDetailScreen::writePdf(Issue issue, Elevator elevator, std::optional<Customer> customer)
{
    const ExportEnvironment env = m_deps.exports;
    PhotoFetcher* fetcher = m_deps.photos;
    QList<MaintenanceMedia> media;
    if (m_deps.media)
        media = co_await m_deps.media->getIssueMedia(*issue.id);
    const std::optional<User> technician = co_await getTechnician();
    co_return co_await IssuePdfService::generateIssuePdf(issue, elevator, customer, media, technician, env, fetcher);
}

bool IssueDetailScreen::showsRepairBar() const
{
    if (isDesktop() || !m_fromIssueActions)
        return false;
    const std::optional<User> user = signedInUser();
    if (!user || user->role != UserRole::technician)
        return false;
    const QrSessionProvider* qr = m_deps.qrSession;
    if (!qr || qr->sessionState() == QRSessionState::inactive || qr->elevatorId() != m_currentIssue.elevatorId ||
        !qr->hasIssuePermission())
        return false;
    return m_currentIssue.status == IssueStatus::faulty;
}

OwnedTask<void> IssueDetailScreen::startIssueResolution()
{
    const QString id = m_issueId;
    try {
        if (!m_issueService)
            throw MessageError(QStringLiteral("Arıza durumu güncellenirken bir hata oluştu"));
        co_await m_issueService->updateStatus(id);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueDetailScreen - Error starting issue resolution"), e);
        showError(QStringLiteral("Hata: ") + Logger::errorText(e));
        co_return;
    }
    m_currentIssue = m_currentIssue.copyWith({.startTime = FirmTime::now(), .status = IssueStatus::inProgress});
    rebuild();
    SnackBar::show(this, QStringLiteral("Arıza giderme işlemi başlatıldı"), SnackKind::brand, 4000);
}

OwnedTask<void> IssueDetailScreen::openCostUpdateDialog()
{
    QPointer<IssueDetailScreen> self(this);
    if (!m_currentIssue.id || m_currentIssue.id->isEmpty()) {
        showError(QStringLiteral("Arıza bilgileri yüklenemedi."));
        co_return;
    }
    // the dialog starts from the issue as stored
    co_await loadData();
    if (!self)
        co_return;
    auto* dialog = new IssueCostDialog(m_currentIssue, this);
    m_costDialog = dialog;
    const int answer = co_await runDialog(dialog);
    if (!self)
        co_return;
    const IssueCostDialog::Result result = dialog->result();
    dialog->deleteLater();
    if (answer != QDialog::Accepted)
        co_return;

    m_updatingCosts = true;
    rebuild();
    const QString id = m_issueId;
    try {
        co_await m_issueService->updateApprovedIssueCosts(id, result.managerRemarks, result.paymentStatus,
                                                          result.replacedPartsNotes, result.laborCost, result.partsCost);
        if (!self)
            co_return;
        co_await loadData();
        if (self)
            SnackBar::info(this, QStringLiteral("Maliyet bilgileri güncellendi"), 4000);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueDetailScreen - Error updating approved issue costs"), e);
        if (self)
            SnackBar::info(this, QStringLiteral("Hata: ") + Logger::errorText(e));
    }
    if (self) {
        m_updatingCosts = false;
        rebuild();
    }
}

// ------------------------------------------------------------------ layout

void IssueDetailScreen::rebuild()
{
    m_page->setAppBar({.title = isLoading() ? QStringLiteral("Arıza Detayı") : m_currentIssue.title,
                       .menuItems = m_pdf->menuEntries(),
                       .onMenuItemSelected = [this](const QString& v) { handleMenuSelection(v); },
                       .onRefresh = [this] { QCoro::connect(loadData(true), this, [] {}); }});
    // the repair bar at the bottom of the page
    m_page->setBottomBar(showsRepairBar() && !isLoading() ? buildRepairBar() : nullptr);
    if (isLoading()) {
        m_page->showLoading();
        return;
    }
    if (!isDesktop() && m_errorMessage) {
        m_page->showMessage(buildErrorView());
        return;
    }
    const bool manager = isBuildingManager();
    if (isDesktop()) {
        m_page->showColumns({{{summaryCard(), m_elevator ? elevatorCard() : nullptr, checklistCard()}, 2},
                             {{manager ? nullptr : customerCard(), notesCard(), costCard(), desktopPhotosCard(), maintenanceCard()}, 1}},
                            {.margins = {24, 24, 24, 24}, .spacing = 20});
        return;
    }
    m_page->showColumns({{{summaryCard(), m_elevator ? elevatorCard() : nullptr, checklistCard(), costCard(), notesCard(),
                           mobilePhotosCard(), maintenanceCard(), m_customer && !manager ? customerCard() : nullptr}}},
                        {});
}

QWidget* IssueDetailScreen::buildErrorView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("issueDetailError"));
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(new IconView(QStringLiteral("error_outline"), kIdRed, 56), 0, Qt::AlignCenter);
    QLabel* text = idBody(QStringLiteral("Arıza yüklenirken hata oluştu: ") + m_errorMessage.value_or(QString()));
    text->setObjectName(QStringLiteral("issueDetailErrorText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), AppColors::white, 18), QStringLiteral("Tekrar Dene"));
    retry->setObjectName(QStringLiteral("issueDetailRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setMinimumHeight(40);
    retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 0 18px; "
                                        "font-weight: 600; }")
                             .arg(AppColors::css(AppColors::primary)));
    startsRequest(retry, [this] { return loadData(true); });
    column->addSpacing(12);
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return view;
}

QWidget* IssueDetailScreen::buildRepairBar()
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("issueRepairBar"));
    bar->setStyleSheet(QStringLiteral("#issueRepairBar { background: white; border-top: 1px solid %1; }")
                           .arg(AppColors::css(AppColors::border)));
    auto* line = Box::row(bar, {16, 10, 16, 12});
    auto* start = new QPushButton(AppIcons::icon(QStringLiteral("play_arrow"), AppColors::white, 22),
                                  QStringLiteral("Arıza Gidermeyi Başlat"));
    start->setObjectName(QStringLiteral("startRepairButton"));
    start->setCursor(Qt::PointingHandCursor);
    start->setMinimumHeight(48);
    start->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px; font-weight: 600; "
                                        "font-size: 15px; }")
                             .arg(AppColors::css(AppColors::primary)));
    startsRequest(start, [this] { return startIssueResolution(); });
    line->addWidget(start);
    return bar;
}

// --------------------------------------------------------------- sections

DetailCard* IssueDetailScreen::summaryCard()
{
    const Issue& issue = m_currentIssue;
    const bool desktop = isDesktop();
    auto* c = new DetailCard(QStringLiteral("Arıza Özeti"), QStringLiteral("info"));
    QVBoxLayout* rows = c->rows();
    if (!issue.description.isEmpty()) {
        c->addParagraph(QStringLiteral("Arıza Açıklaması:"), issue.description);
        rows->addSpacing(8);
    }
    const IDR::Coloured status = IDR::statusOf(issue.status);
    rows->addWidget(idInfoRow(QStringLiteral("Durum"), status.text, status.color, true, desktop));
    rows->addWidget(idInfoRow(QStringLiteral("Bildirim Zamanı"), IDR::dateTime(issue.reportTime), {}, false, desktop));
    if (issue.startTime)
        rows->addWidget(idInfoRow(QStringLiteral("Başlangıç"), IDR::dateTime(*issue.startTime), {}, false, desktop));
    const bool openedByBuildingManager = m_currentUser && m_currentUser->role == UserRole::buildingManager;
    if (issue.endTime && !openedByBuildingManager)
        rows->addWidget(idInfoRow(QStringLiteral("Bitiş"), IDR::dateTime(*issue.endTime), {}, false, desktop));
    const QString technician = technicianText();
    rows->addWidget(idInfoRow(QStringLiteral("Teknisyen"), technician,
                              IDR::isGreyTechnicianText(technician) ? kIdLightGrey : AppColors::primary, false, desktop));
    rows->addWidget(idInfoRow(QStringLiteral("Kategori"), issue.shownCategory(), {}, false, desktop));
    if (issue.isUrgent)
        rows->addWidget(idInfoRow(QStringLiteral("Aciliyet"), QStringLiteral("ACİL"), kIdRed, true, desktop));
    return c;
}

DetailCard* IssueDetailScreen::elevatorCard()
{
    auto* c = new DetailCard(QStringLiteral("Asansör Bilgileri"), QStringLiteral("elevator"));
    for (const auto& [label, value] : IDR::elevatorLines(*m_elevator))
        c->rows()->addWidget(idInfoRow(label, value, {}, false, isDesktop()));
    return c;
}

DetailCard* IssueDetailScreen::checklistCard()
{
    const QList<ChecklistItem> items = m_currentIssue.checklistItems.value_or(QList<ChecklistItem>());
    if (items.isEmpty())
        return nullptr;
    auto* c = new DetailCard(QStringLiteral("Kontrol Listesi (%1)").arg(items.size()), QStringLiteral("checklist"));
    if (QWidget* chips = ChecklistView::countChips(
            items, {.chipName = QStringLiteral("idChip"), .forSuitableAlone = isDesktop()})) {
        // the small screen shows the counts with the header, the desktop under the divider
        if (isDesktop()) {
            c->rows()->addWidget(chips);
            c->rows()->addSpacing(8);
        } else {
            c->addAboveDivider(chips);
        }
    }
    c->rows()->addLayout(ChecklistView::tileGrid(
        items, {.looks = IDR::checklistLooks(),
                .titleColor = kIdText,
                .infoColor = AppColors::withOpacity(AppColors::primary, 70),
                .verticalSpacing = isDesktop() ? 2 : 8,
                .open = [this](const ChecklistItem& item) { showChecklistItemDetails(item); }}));
    return c;
}

void IssueDetailScreen::showChecklistItemDetails(const ChecklistItem& item)
{
    ChecklistView::showDetails(this, item,
                               {.name = QStringLiteral("issueChecklistItemDialog"),
                                .looks = IDR::checklistLooks(),
                                .textColor = kIdText,
                                .captionColor = kIdGrey});
}

DetailCard* IssueDetailScreen::notesCard()
{
    auto* c = new DetailCard(QStringLiteral("Notlar"), QStringLiteral("note"));
    const QString resolution = m_currentIssue.resolution.value_or(QString());
    const QString remarks = m_currentIssue.managerRemarks.value_or(QString());
    if (resolution.isEmpty() && remarks.isEmpty()) {
        c->addNote(QStringLiteral("Bu arıza için not eklenmemiştir."), idEmpty());
        return c;
    }
    if (!resolution.isEmpty()) {
        c->addParagraph(QStringLiteral("Arıza Çözüm Açıklaması:"), resolution);
    }
    if (!remarks.isEmpty()) {
        if (!resolution.isEmpty())
            c->rows()->addSpacing(10);
        c->addParagraph(QStringLiteral("Yönetici Notları:"), remarks);
    }
    return c;
}

DetailCard* IssueDetailScreen::costCard()
{
    const Issue& issue = m_currentIssue;
    if (!IDR::showsCostSection(issue))
        return nullptr;
    const bool desktop = isDesktop();
    auto* c = new DetailCard(QStringLiteral("Maliyet Bilgileri"), QStringLiteral("receipt"));
    if (IDR::canEditResolvedCosts(issue, signedInUser())) {
        QPushButton* edit = idTextButton(m_updatingCosts ? QStringLiteral("Güncelleniyor...") : QStringLiteral("Ücreti Güncelle"),
                                         QStringLiteral("edit"), QStringLiteral("updateCostsButton"));
        edit->setEnabled(!m_updatingCosts);
        if (m_updatingCosts) {
            edit->setIcon(QIcon());
            auto* busy = new QWidget;
            auto* busyLine = Box::row(busy, {0, 0, 0, 0}, 4);
            busyLine->addWidget(new CircularProgress(14, kIdLightGrey));
            busyLine->addWidget(edit);
            c->addHeaderWidget(busy);
        } else {
            startsRequest(edit, [this] { return openCostUpdateDialog(); });
            c->addHeaderWidget(edit);
        }
    }
    QVBoxLayout* rows = c->rows();
    rows->addWidget(idInfoRow(QStringLiteral("İşçilik Ücreti"), IDR::money(issue.laborCost.value_or(0)), {}, false, desktop));
    rows->addWidget(idInfoRow(QStringLiteral("Malzeme Bedeli"), IDR::money(IDR::shownPartsCost(issue)), {}, false, desktop));
    const QList<QJsonObject> lines = IDR::partLines(issue);
    for (int i = 0; i < lines.size() && i < 8; ++i) {
        QLabel* l = idBody(IDR::partLineText(lines[i]), kIdGrey);
        l->setObjectName(QStringLiteral("costPartLine"));
        rows->addWidget(l);
    }
    if (lines.size() > 8) {
        QLabel* more = idItalic(QStringLiteral("+ %1 malzeme daha").arg(lines.size() - 8));
        more->setObjectName(QStringLiteral("costMoreParts"));
        rows->addWidget(more);
    }
    QWidget* total = idInfoRow(QStringLiteral("Toplam"), IDR::money(issue.totalCost()), {}, true, desktop);
    if (desktop)
        for (QLabel* l : total->findChildren<QLabel*>())
            l->setFont(AppTypography::titleMedium().withWeight(700).font());
    rows->addWidget(total);
    rows->addWidget(idItalic(QStringLiteral("* KDV dahil değildir")));
    QLabel* payment = idItalic(QStringLiteral("Ödeme Durumu: ") + IDR::paymentStatusText(issue), kIdText);
    payment->setObjectName(QStringLiteral("costPaymentText"));
    rows->addWidget(payment);
    if (issue.isManagerApproved.value_or(false)) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("costApprovalBox"));
        box->setStyleSheet(QStringLiteral("#costApprovalBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(AppColors::css(AppColors::withOpacity(kIdApproved, 10)),
                                    AppColors::css(AppColors::withOpacity(kIdApproved, 40))));
        auto* column = Box::column(box, {desktop ? 14 : 10, desktop ? 12 : 8, desktop ? 14 : 10, desktop ? 12 : 8}, 4);
        auto* head = new QHBoxLayout;
        head->addWidget(new IconView(QStringLiteral("verified"), kIdApproved, desktop ? 24 : 18));
        head->addWidget(AppTypography::bodyMedium().withColor(kIdApproved).withWeight(600).label(
                            QStringLiteral("Yönetici Onayı Alındı")),
                        1);
        column->addLayout(head);
        if (issue.managerApprovalDate) {
            QLabel* date = AppTypography::bodySmall().withColor(kIdApproved).label(
                QStringLiteral("Onay Tarihi: ") + IDR::dateTime(*issue.managerApprovalDate));
            date->setObjectName(QStringLiteral("costApprovalDate"));
            column->addWidget(date);
        }
        rows->addSpacing(6);
        rows->addWidget(box);
    }
    return c;
}

DetailCard* IssueDetailScreen::mobilePhotosCard()
{
    if (m_mediaLoads > 0 || !m_media) {
        auto* c = new DetailCard(QStringLiteral("Medya Dosyaları"), QStringLiteral("photo_library"));
        c->addSpinner(28, QStringLiteral("idProgress"), 12);
        return c;
    }
    const QList<MaintenanceMedia> media = IDR::distinctMedia(*m_media);
    const QStringList images = m_currentIssue.images.value_or(QStringList());
    if (media.isEmpty() && !images.isEmpty()) {
        auto* c = new DetailCard(QStringLiteral("Fotoğraflar"), QStringLiteral("photo_library"));
        c->setSubtitle(QStringLiteral("%1 fotoğraf").arg(images.size()), kIdGrey);
        c->rows()->addWidget(legacyPhotoGrid(images, {}));
        return c;
    }
    const IDR::MediaHeader header = IDR::mediaHeader(IDR::photoCount(media), IDR::videoCount(media));
    auto* c = new DetailCard(header.title, header.hasVideo ? QStringLiteral("perm_media") : QStringLiteral("photo_library"));
    if (!header.subtitle.isEmpty())
        c->setSubtitle(header.subtitle, kIdGrey);
    if (media.isEmpty()) {
        c->addNote(QStringLiteral("Bu arıza için fotoğraf veya video eklenmemiştir."), idEmpty());
        return c;
    }
    QList<MediaItem> items;
    for (const MaintenanceMedia& m : media)
        items.append(idMediaItem(m));
    c->rows()->addWidget(new MediaViewerWidget(items, 3, {}, true));
    return c;
}

DetailCard* IssueDetailScreen::desktopPhotosCard()
{
    // no waiting view: the previous answer (or none) stays until the next arrives
    const QList<MaintenanceMedia> media = IDR::distinctMedia(m_media.value_or(QList<MaintenanceMedia>()));
    const QStringList legacy = IDR::distinctAddresses(m_currentIssue.images.value_or(QStringList()));
    const IDR::MediaHeader header =
        IDR::mediaHeader(IDR::photoCount(media) + int(legacy.size()), IDR::videoCount(media));
    auto* c = new DetailCard(header.title, header.hasVideo ? QStringLiteral("perm_media") : QStringLiteral("photo_library"));
    if (!header.subtitle.isEmpty())
        c->setSubtitle(header.subtitle, kIdGrey);
    if (media.isEmpty() && legacy.isEmpty()) {
        c->addNote(QStringLiteral("Fotoğraf veya video eklenmemiş."), idEmpty());
    } else if (!media.isEmpty()) {
        QList<MediaItem> items;
        for (const MaintenanceMedia& m : media)
            items.append(idMediaItem(m));
        c->rows()->addWidget(new MediaViewerWidget(items, 2, {}, false));
    } else {
        c->rows()->addWidget(legacyPhotoGrid(legacy, {.columns = 2, .spacing = 12, .tileHeight = 120}));
    }
    return c;
}

DetailCard* IssueDetailScreen::maintenanceCard()
{
    if (!m_maintenanceLink || !m_linkedMaintenance)
        return nullptr;
    const bool detected = m_maintenanceLink->linkType == LinkType::issueDetected;
    auto* c = new DetailCard(QStringLiteral("Bakım Kaynağı"), detected ? QStringLiteral("build") : QStringLiteral("engineering"));
    QPushButton* view = idTextButton(QStringLiteral("Görüntüle"), QStringLiteral("visibility"),
                                     QStringLiteral("viewMaintenanceButton"));
    connect(view, &QPushButton::clicked, this, [this] { openMaintenance(); });
    c->addHeaderWidget(view);
    c->rows()->addWidget(idInfoRow(QStringLiteral("Tür"),
                                   detected ? QStringLiteral("Bakım Sırasında Tespit Edildi") : QStringLiteral("Bakım İle İlişkili"),
                                   AppColors::primary, true, isDesktop()));
    c->rows()->addWidget(idInfoRow(QStringLiteral("Bakım Tarihi"),
                                   m_linkedMaintenance->date.toString(QStringLiteral("dd.MM.yyyy")), {}, false, isDesktop()));
    return c;
}

void IssueDetailScreen::openMaintenance()
{
    if (!m_linkedMaintenance)
        return;
    const QString id = m_linkedMaintenance->id;
    if (PageNavigator* navigator = pages(); navigator && m_deps.maintenancePage) {
        navigator->push(m_deps.maintenancePage(id));
        return;
    }
    // a desktop frame without a page stack opens it in its own body
    if (isDesktop() && routes())
        routes()->navigateToMaintenanceDetail(id);
}

DetailCard* IssueDetailScreen::customerCard()
{
    auto* c = new DetailCard(QStringLiteral("Yönetici Bilgileri"), QStringLiteral("person"));
    if (!m_customer) {
        c->addNote(QStringLiteral("Bina yöneticisi atanmamış."), idEmpty());
        return c;
    }
    c->rows()->addWidget(idInfoRow(QStringLiteral("Ad Soyad"), m_customer->fullName, {}, false, isDesktop()));
    c->rows()->addWidget(idInfoRow(QStringLiteral("Telefon"),
                                   m_customer->phone.isEmpty() ? QStringLiteral("Belirtilmemiş") : m_customer->phone, {},
                                   false, isDesktop()));
    if (!m_customer->email.isEmpty())
        c->rows()->addWidget(idInfoRow(QStringLiteral("E-posta"), m_customer->email, {}, false, isDesktop()));
    return c;
}
