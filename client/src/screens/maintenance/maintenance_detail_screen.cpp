#include "screens/maintenance/maintenance_detail_screen.h"

#include "components/busy_button.h"

#include "components/app_dialog.h"
#include "components/checklist_view.h"
#include "components/detail_card.h"
#include "components/icon_widgets.h"
#include "components/loading_indicators.h"
#include "components/question_dialog.h"
#include "components/snack_bar.h"
#include "documents/maintenance_pdf_service.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "screens/maintenance/maintenance_detail_rules.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/issue_service.h"
#include "services/media_upload_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"
#include "widgets/media_viewer.h"
#include "widgets/network_image.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace MDR = MaintenanceDetailRules;

namespace {

const QColor kMdGrey(0x75, 0x75, 0x75);
const QColor kMdText(0x33, 0x33, 0x33);
const QString kMdDateTime = QStringLiteral("dd.MM.yyyy HH:mm");

// One label and value line of a section.
QWidget* mdInfoRow(const QString& label, const QString& value, const QColor& valueColor, bool desktop)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("mdInfoRow"));
    row->setProperty("label", label);
    row->setProperty("value", value);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 3, 0, 3);
    line->setSpacing(12);
    line->addWidget(
        AppTypography::bodyMedium().withColor(kMdGrey).withWeight(desktop ? 500 : 400).label(label), desktop ? 1 : 0);
    QLabel* v = AppTypography::bodyMedium()
                    .withColor(valueColor.isValid() ? valueColor : kMdText)
                    .withWeight(desktop ? 600 : 500)
                    .label(value);
    v->setObjectName(QStringLiteral("mdValue"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setWordWrap(true);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(v, desktop ? 0 : 1);
    return row;
}

QLabel* mdCaption(const QString& text)
{
    return AppTypography::bodyMedium().withColor(kMdText).withWeight(600).label(text);
}

QLabel* mdBody(const QString& text, const QColor& color = kMdText)
{
    QLabel* l = AppTypography::bodyMedium().withColor(color).label(text);
    l->setWordWrap(true);
    return l;
}

QLabel* mdEmpty(const QString& text, bool italic = false)
{
    QLabel* l = mdBody(text, kMdGrey);
    l->setObjectName(QStringLiteral("mdEmptyText"));
    l->setAlignment(Qt::AlignCenter);
    if (italic) {
        QFont f = l->font();
        f.setItalic(true);
        l->setFont(f);
    }
    l->setContentsMargins(0, 8, 0, 8);
    return l;
}

// A small rounded chip: an optional icon and the text, in a colour on its 10 % tint.
QFrame* mdChip(const QString& text, const QColor& color)
{
    return ChecklistView::tintedChip(QStringLiteral("mdChip"), text, color);
}

QFrame* mdDivider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
    return line;
}

} // namespace

MaintenanceDetailScreen::MaintenanceDetailScreen(QString maintenanceId, MaintenanceDetailDeps deps,
                                                 const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_maintenanceId(std::move(maintenanceId)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("maintenanceDetailScreen"));
    if (m_deps.issues)
        m_issueService = keptByItsTasks<IssueService>(*m_deps.issues);
    // The saved scroll position of this screen's own entry.
    if (isDesktop() && routes()) {
        m_ownEntry = routes()->currentEntryId();
        try {
            const std::optional<QVariantMap> state = routes()->getCurrentNavigationState();
            if (state && !state->isEmpty()) {
                const QVariant offset = state->value(QStringLiteral("scrollOffset"));
                if (offset.isValid() && !offset.isNull()) {
                    const int type = offset.metaType().id();
                    if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong)
                        throw AppException(QStringLiteral("scrollOffset is not a number"));
                    if (offset.toDouble() > 0)
                        m_pendingScroll = offset.toDouble();
                }
            }
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("MaintenanceDetailScreen: Error restoring state"), e);
        }
    }

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("maintenanceDetailBody"));
    body->setStyleSheet(QStringLiteral("#maintenanceDetailBody { background: %1; }").arg(AppColors::css(AppColors::background)));
    m_stack = new QStackedLayout(body);
    m_loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    m_blank = new QWidget;
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("maintenanceDetailScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_blank);
    m_stack->addWidget(m_scroll);
    m_stack->setCurrentWidget(m_loading);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (isDesktop()) {
        layout->addWidget(body);
    } else {
        auto* barHost = new QWidget;
        auto* barLine = new QVBoxLayout(barHost);
        barLine->setContentsMargins(0, 0, 0, 0);
        barHost->setObjectName(QStringLiteral("detailBarHost"));
        layout->addWidget(new PageScaffold(barHost, body));
    }
    rebuild();
    QCoro::connect(loadData(), this, [] {});
}

MaintenanceDetailScreen::~MaintenanceDetailScreen()
{
    if (m_callbackRegistered && routes())
        routes()->clearMaintenancePdfExportCallback();
}

void MaintenanceDetailScreen::onFirstFrame()
{
    if (isDesktop() && routes()) {
        QPointer<MaintenanceDetailScreen> self(this);
        routes()->setMaintenancePdfExportCallback([self] {
            if (self)
                QCoro::connect(self->exportToPdf(), self.data(), [] {});
        });
        m_callbackRegistered = true;
    }
}

void MaintenanceDetailScreen::onLeave()
{
    saveOwnState();
    if (m_callbackRegistered && routes()) {
        routes()->clearMaintenancePdfExportCallback();
        m_callbackRegistered = false;
    }
}

QVariantMap MaintenanceDetailScreen::viewState() const
{
    // written into the screen's own entry by onLeave, never into a newer one
    if (!isDesktop() || hasLeft())
        return {};
    const QScrollBar* bar = m_scroll ? m_scroll->verticalScrollBar() : nullptr;
    const bool attached = m_stack && m_stack->currentWidget() == m_scroll;
    return {{QStringLiteral("maintenanceId"), m_maintenanceId},
            {QStringLiteral("scrollOffset"), attached && bar ? double(bar->value()) : 0.0}};
}

void MaintenanceDetailScreen::saveOwnState()
{
    if (!isDesktop() || !routes() || !m_ownEntry)
        return;
    try {
        const QScrollBar* bar = m_scroll->verticalScrollBar();
        const bool attached = m_stack->currentWidget() == m_scroll;
        routes()->updateStateForEntry(*m_ownEntry, {{QStringLiteral("maintenanceId"), m_maintenanceId},
                                                    {QStringLiteral("scrollOffset"), attached ? double(bar->value()) : 0.0}});
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceDetailScreen: Error saving state"), e);
    }
}

void MaintenanceDetailScreen::applyPendingScroll()
{
    if (!m_pendingScroll || m_stack->currentWidget() != m_scroll)
        return;
    const double offset = *m_pendingScroll;
    m_pendingScroll.reset();
    QPointer<MaintenanceDetailScreen> self(this);
    QTimer::singleShot(0, this, [self, offset] {
        if (self && !self->hasLeft())
            self->m_scroll->verticalScrollBar()->setValue(int(offset));
    });
}

QString MaintenanceDetailScreen::formatDuration(qint64 seconds) { return MDR::formatDuration(seconds); }

// ------------------------------------------------------------------ loading

void MaintenanceDetailScreen::logLoad(const Maintenance& m) const
{
    const auto text = [](const std::optional<QDateTime>& t) { return t ? DateTimeUtils::toIso(*t) : QStringLiteral("null"); };
    Logger::info(QStringLiteral("MaintenanceDetailScreen - Loaded maintenance: ") + m.id);
    Logger::info(QStringLiteral("MaintenanceDetailScreen - Status: ") + toWire(m.status));
    Logger::info(QStringLiteral("MaintenanceDetailScreen - Start time: ") + text(m.startTime));
    Logger::info(QStringLiteral("MaintenanceDetailScreen - End time: ") + text(m.endTime));
    if (m.status == MaintenanceStatus::COMPLETED && !m.startTime && m.endTime) {
        Logger::warning(QStringLiteral("MaintenanceDetailScreen - Completed maintenance missing start_time: ") + m.id);
        Logger::warning(QStringLiteral("MaintenanceDetailScreen - Using estimated start time: ") +
                        DateTimeUtils::toIso(m.endTime->addSecs(-300)));
    }
    if (!m.startTime || !m.endTime)
        Logger::info(QStringLiteral("MaintenanceDetailScreen - Duration: N/A (missing start or end time)"));
    else
        Logger::info(QStringLiteral("MaintenanceDetailScreen - Duration: ") +
                     MDR::formatDuration(m.startTime->secsTo(*m.endTime)));
}

OwnedTask<void> MaintenanceDetailScreen::loadData()
{
    QPointer<MaintenanceDetailScreen> self(this);
    ++m_loads;
    const QString id = m_maintenanceId;
    std::optional<Maintenance> maintenance;
    try {
        maintenance = co_await m_deps.maintenances->getMaintenance(id);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceDetailScreen - Error loading data"), e);
        if (self)
            --m_loads;
        co_return;
    }
    if (!self)
        co_return;
    std::optional<Elevator> elevator;
    try {
        elevator = co_await m_deps.elevators->getElevator(maintenance->elevatorId);
        Logger::info(QStringLiteral("MaintenanceDetailScreen - Elevator loaded successfully"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceDetailScreen - Failed to load elevator"), e);
    }
    if (!self)
        co_return;
    std::optional<Building> building;
    if (elevator) {
        try {
            building = co_await m_deps.buildings->getBuilding(elevator->buildingId);
            Logger::info(QStringLiteral("MaintenanceDetailScreen - Building loaded via fallback"));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("MaintenanceDetailScreen - Failed to load building"), e);
        }
        if (!self)
            co_return;
    }
    std::optional<User> technician;
    if (maintenance->technicianId) {
        try {
            technician = co_await m_deps.users->getTechnician(*maintenance->technicianId);
            Logger::info(QStringLiteral("MaintenanceDetailScreen - Technician loaded via fallback"));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("MaintenanceDetailScreen - Failed to load technician"), e);
        }
        if (!self)
            co_return;
    }
    logLoad(*maintenance);
    m_maintenance = std::move(maintenance);
    m_elevator = std::move(elevator);
    m_building = std::move(building);
    m_technician = std::move(technician);
    --m_loads;
    rebuild();
    QCoro::connect(loadRelatedIssues(), this, [] {});
}

OwnedTask<void> MaintenanceDetailScreen::loadRelatedIssues()
{
    QPointer<MaintenanceDetailScreen> self(this);
    if (!m_maintenance || !m_issueService)
        co_return;
    m_loadingRelatedIssues = true;
    rebuild();
    IssueService* issues = m_issueService.get();
    const QString id = m_maintenanceId;
    QList<Issue> linked;
    try {
        linked = co_await issues->getIssuesLinkedToMaintenance(id);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading linked issues from issue_maintenance_links"), e);
    }
    if (!self)
        co_return;
    QList<Issue> all;
    try {
        all = co_await issues->getAllIssues();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading issues from detected_during_maintenance_id"), e);
    }
    if (!self)
        co_return;
    m_relatedIssues = MDR::mergeRelatedIssues(linked, all, id);
    m_loadingRelatedIssues = false;
    Logger::info(QStringLiteral("Total related issues loaded for maintenance %1: %2").arg(id).arg(m_relatedIssues.size()));
    rebuild();
}

// ------------------------------------------------------------------ layout

void MaintenanceDetailScreen::rebuild()
{
    if (!isDesktop()) {
        // The bar: its menu follows the maintenance and the export.
        auto* host = findChild<QWidget*>(QStringLiteral("detailBarHost"));
        if (host) {
            QList<MenuEntry> entries;
            for (const auto& [value, label] : menuItems())
                entries.append({value, label, QStringLiteral("picture_as_pdf")});
            auto* bar = new CustomAppBar({.title = MDR::pageTitle(m_maintenanceId),
                                          .menuItems = entries,
                                          .onMenuItemSelected = [this](const QString& v) { handleMenuSelection(v); },
                                          .onRefresh = [this] { QCoro::connect(loadData(), this, [] {}); }});
            if (m_appBar) {
                host->layout()->removeWidget(m_appBar);
                m_appBar->hide();
                m_appBar->deleteLater();
            }
            m_appBar = bar;
            host->layout()->addWidget(bar);
        }
    }
    if (!m_maintenance) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (!m_elevator) {
        m_stack->setCurrentWidget(isDesktop() ? m_loading : m_blank);
        return;
    }
    const int scroll = m_stack->currentWidget() == m_scroll ? m_scroll->verticalScrollBar()->value() : -1;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("maintenanceDetailContent"));
    content->setStyleSheet(QStringLiteral("#maintenanceDetailContent { background: %1; }")
                               .arg(AppColors::css(AppColors::background)));
    if (isDesktop()) {
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(24, 24, 24, 24);
        row->setSpacing(20);
        auto* left = new QVBoxLayout;
        left->setSpacing(16);
        auto* right = new QVBoxLayout;
        right->setSpacing(16);
        for (DetailCard* c : {summaryCard(), elevatorCard(), checklistCard()})
            left->addWidget(c);
        left->addStretch(1);
        for (DetailCard* c : {managerCard(), notesCard(), issuesCard(), partsCard(), photosCard()})
            right->addWidget(c);
        right->addStretch(1);
        row->addLayout(left, 2);
        row->addLayout(right, 1);
    } else {
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(16, 16, 16, 24);
        column->setSpacing(16);
        for (DetailCard* c : {summaryCard(), elevatorCard(), managerCard(), checklistCard(), partsCard(), notesCard(),
                              photosCard(), issuesCard()})
            column->addWidget(c);
        column->addStretch(1);
    }
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_stack->setCurrentWidget(m_scroll);
    if (scroll >= 0) {
        QPointer<MaintenanceDetailScreen> self(this);
        QTimer::singleShot(0, this, [self, scroll] {
            if (self)
                self->m_scroll->verticalScrollBar()->setValue(scroll);
        });
    }
    applyPendingScroll();
}

DetailCard* MaintenanceDetailScreen::card(const QString& title) const
{
    for (DetailCard* c : findChildren<DetailCard*>())
        if (c->title() == title && (!m_content || m_content->isAncestorOf(c)))
            return c;
    return nullptr;
}

QString MaintenanceDetailScreen::rowValue(const QString& cardTitle, const QString& label) const
{
    DetailCard* c = card(cardTitle);
    if (!c)
        return QString();
    for (QWidget* row : c->findChildren<QWidget*>(QStringLiteral("mdInfoRow")))
        if (row->property("label").toString() == label)
            return row->property("value").toString();
    return QString();
}

// --------------------------------------------------------- summary section

DetailCard* MaintenanceDetailScreen::summaryCard()
{
    const Maintenance& m = *m_maintenance;
    const bool desktop = isDesktop();
    auto* c = new DetailCard(QStringLiteral("Bakım Özeti"), QStringLiteral("info"));
    QVBoxLayout* rows = c->rows();
    if (m.description && !m.description->isEmpty()) {
        rows->addWidget(mdCaption(QStringLiteral("Bakım Açıklaması:")));
        rows->addWidget(mdBody(*m.description));
        rows->addSpacing(8);
    }
    const MDR::Coloured status = MDR::statusOf(m.status);
    rows->addWidget(mdInfoRow(QStringLiteral("Durum"), status.text, status.color, desktop));
    rows->addWidget(mdInfoRow(QStringLiteral("Planlanan Tarih"), m.date.toString(QStringLiteral("dd.MM.yyyy")), {}, desktop));
    if (const std::optional<MDR::StartLine> start = MDR::startLine(m))
        rows->addWidget(mdInfoRow(QStringLiteral("Başlangıç"), start->text,
                                  start->estimated ? QColor(0xFF, 0x98, 0x00) : QColor(), desktop));
    const bool buildingManager = m_deps.currentUser && m_deps.currentUser->role == UserRole::buildingManager;
    if (m.endTime && !buildingManager)
        rows->addWidget(mdInfoRow(QStringLiteral("Bitiş"), m.endTime->toString(kMdDateTime), {}, desktop));
    if (m_technician)
        rows->addWidget(mdInfoRow(QStringLiteral("Teknisyen"), m_technician->name, {}, desktop));
    rows->addWidget(mdInfoRow(QStringLiteral("Kategori"),
                              m.isPeriodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım"), {}, desktop));
    if (m.status == MaintenanceStatus::PAUSED && m_deps.currentUser && m_deps.currentUser->role == UserRole::manager) {
        rows->addSpacing(4);
        rows->addWidget(mdDivider());
        auto* button = new QPushButton(AppIcons::icon(QStringLiteral("check_circle"), AppColors::white, 20),
                                       QStringLiteral("Manuel Tamamla"));
        button->setObjectName(QStringLiteral("manualCompleteButton"));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(44);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; "
                                             "font-weight: 600; }")
                                  .arg(AppColors::css(AppColors::primary)));
        startsRequest(button, [this] { return completeMaintenanceManually(); });
        rows->addWidget(button);
        QLabel* note = AppTypography::bodySmall().withColor(kMdGrey).label(QStringLiteral("Konum doğrulaması yapılmayacak"));
        QFont f = note->font();
        f.setItalic(true);
        note->setFont(f);
        note->setAlignment(Qt::AlignCenter);
        rows->addWidget(note);
    }
    return c;
}

QWidget* MaintenanceDetailScreen::completionDataBox() const
{
    const Maintenance& m = *m_maintenance;
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("completionDataBox"));
    box->setStyleSheet(QStringLiteral("#completionDataBox { background: #F5F5F5; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    const auto line = [column](const QString& icon, const QColor& color, const QString& text) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new IconView(icon, color, 18));
        QLabel* label = AppTypography::bodyMedium().withColor(kMdText).label(text);
        label->setObjectName(QStringLiteral("completionLine"));
        row->addWidget(label, 1);
        column->addLayout(row);
    };
    line(QStringLiteral("checklist"), QColor(0x21, 0x96, 0xF3),
         QStringLiteral("Kontrol Listesi: %1 madde").arg(MDR::completionChecklistCount(m)));
    line(QStringLiteral("photo"), QColor(0x4C, 0xAF, 0x50), QStringLiteral("Fotoğraf: %1").arg(MDR::completionPhotoCount(m)));
    line(QStringLiteral("note"), QColor(0xFF, 0x98, 0x00),
         QStringLiteral("Not: ") + (MDR::completionHasNotes(m) ? QStringLiteral("Var") : QStringLiteral("Yok")));
    return box;
}

OwnedTask<void> MaintenanceDetailScreen::completeMaintenanceManually()
{
    QPointer<MaintenanceDetailScreen> self(this);
    if (!m_maintenance || m_maintenance->status != MaintenanceStatus::PAUSED) {
        showError(QStringLiteral("Sadece duraklatılmış bakımlar manuel tamamlanabilir"));
        co_return;
    }
    auto* dialog = new AppDialog({.title = QStringLiteral("Bakımı Manuel Tamamla"), .width = 400}, this);
    dialog->setObjectName(QStringLiteral("manualCompletionDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(AppTypography::bodyMedium().withWeight(700).withColor(kMdText).label(
        QStringLiteral("Bu bakım manuel olarak tamamlanacak:")));
    column->addWidget(completionDataBox());
    column->addWidget(mdDivider());
    column->addWidget(AppTypography::bodySmall().withColor(QColor(0xFF, 0x98, 0x00)).label(
        QStringLiteral("⚠️ Konum doğrulaması yapılmayacak")));
    column->addWidget(AppTypography::bodySmall().withColor(QColor(0x4C, 0xAF, 0x50)).label(
        QStringLiteral("✉️ Müşteriye bildirim ve SMS gönderilecek")));
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Tamamla"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    m_confirmation = dialog;
    const int answer = co_await runDialog(dialog);
    if (!self || answer != QDialog::Accepted)
        co_return;

    auto* progress = new AppDialog({.title = QString(), .dismissible = false, .width = 160}, this);
    progress->setObjectName(QStringLiteral("manualCompletionProgress"));
    progress->setContent(new CircularProgress(40, AppColors::primary));
    progress->open();
    QPointer<AppDialog> progressGuard(progress);
    const auto closeProgress = [progressGuard] {
        if (progressGuard) {
            progressGuard->accept();
            progressGuard->deleteLater();
        }
    };
    IMaintenanceService* service = m_deps.maintenances;
    const QString id = m_maintenanceId;
    try {
        co_await service->completeMaintenanceManually(id);
    } catch (const std::exception& e) {
        closeProgress();
        if (self)
            showError(QStringLiteral("Hata: ") + Logger::errorText(e));
        co_return;
    }
    closeProgress();
    if (!self)
        co_return;
    SnackBar::success(this, QStringLiteral("Bakım başarıyla tamamlandı"), 3000);
    co_await loadData();
}

// ---------------------------------------------------- elevator and manager

DetailCard* MaintenanceDetailScreen::elevatorCard()
{
    auto* c = new DetailCard(QStringLiteral("Asansör Bilgileri"), QStringLiteral("elevator"));
    for (const auto& [label, value] : MDR::elevatorLines(*m_elevator, isDesktop()))
        c->rows()->addWidget(mdInfoRow(label, value, {}, isDesktop()));
    return c;
}

DetailCard* MaintenanceDetailScreen::managerCard()
{
    auto* c = new DetailCard(QStringLiteral("Yönetici Bilgileri"), QStringLiteral("person"));
    for (const auto& [label, value] : MDR::managerLines(m_building))
        c->rows()->addWidget(mdInfoRow(label, value, {}, isDesktop()));
    return c;
}

DetailCard* MaintenanceDetailScreen::notesCard()
{
    const Maintenance& m = *m_maintenance;
    auto* c = new DetailCard(QStringLiteral("Notlar"), QStringLiteral("note"));
    const bool notes = m.notes && !m.notes->isEmpty();
    const bool next = m.nextMaintenanceNotes && !m.nextMaintenanceNotes->isEmpty();
    if (!notes && !next) {
        c->rows()->addWidget(mdEmpty(QStringLiteral("Bu bakım için not eklenmemiştir.")));
        return c;
    }
    if (notes) {
        c->rows()->addWidget(mdCaption(isDesktop() ? QStringLiteral("Teknisyen Notları:") : QStringLiteral("Bakım Notları:")));
        c->rows()->addWidget(mdBody(*m.notes));
    }
    if (next) {
        if (notes)
            c->rows()->addSpacing(10);
        c->rows()->addWidget(mdCaption(isDesktop() ? QStringLiteral("Bir Sonraki Bakım İçin Notlar:")
                                                   : QStringLiteral("Sonraki Bakım için Notlar:")));
        c->rows()->addWidget(mdBody(*m.nextMaintenanceNotes));
    }
    return c;
}

// ---------------------------------------------------------------- checklist

DetailCard* MaintenanceDetailScreen::checklistCard()
{
    const QList<ChecklistItem> items = MDR::checklistItems(*m_maintenance);
    auto* c = new DetailCard(items.isEmpty() ? QStringLiteral("Kontrol Listesi")
                                             : QStringLiteral("Kontrol Listesi (%1)").arg(items.size()),
                             QStringLiteral("checklist"));
    if (items.isEmpty()) {
        c->rows()->addWidget(mdEmpty(QStringLiteral("Bu bakım için kontrol listesi bulunmamaktadır."), isDesktop()));
        return c;
    }
    if (QWidget* chips = ChecklistView::countChips(
            items, {.chipName = QStringLiteral("mdChip"), .forSuitableAlone = isDesktop()})) {
        c->rows()->addWidget(chips);
        c->rows()->addSpacing(8);
    }
    const bool wide = isDesktop() || std::min(width(), height()) >= 600;
    c->rows()->addLayout(ChecklistView::tileGrid(
        items, {.looks = MDR::checklistLooks(),
                .stateProperty = QStringLiteral("evaluation"),
                .titleColor = kMdText,
                .infoColor = AppColors::withOpacity(AppColors::primary, 70),
                .horizontalSpacing = wide ? 8 : 6,
                .verticalSpacing = wide ? 2 : 8,
                .open = [this](const ChecklistItem& item) { showChecklistItemDetails(item); }}));
    return c;
}

void MaintenanceDetailScreen::showChecklistItemDetails(const ChecklistItem& item)
{
    ChecklistView::showDetails(this, item,
                               {.name = QStringLiteral("checklistItemDialog"),
                                .looks = MDR::checklistDialogLooks(),
                                .textColor = kMdText,
                                .captionColor = kMdGrey,
                                .stateInItsColor = true,
                                .boldSectionCaptions = true});
}

// ------------------------------------------------------------------- media

DetailCard* MaintenanceDetailScreen::photosCard()
{
    auto* c = new DetailCard(QStringLiteral("Medya Dosyaları"), QStringLiteral("photo_library"));
    auto* progress = new QWidget;
    progress->setObjectName(QStringLiteral("photosLoading"));
    auto* line = new QHBoxLayout(progress);
    line->addWidget(new CircularProgress(28, AppColors::primary), 0, Qt::AlignCenter);
    c->rows()->addWidget(progress);
    ++m_mediaLoads;
    QCoro::connect(fillPhotos(QPointer<DetailCard>(c), MDR::legacyPhotos(*m_maintenance)), this, [] {});
    return c;
}

OwnedTask<void> MaintenanceDetailScreen::fillPhotos(QPointer<DetailCard> c, QList<QString> legacy)
{
    QPointer<MaintenanceDetailScreen> self(this);
    QList<MaintenanceMedia> media;
    try {
        if (m_deps.media)
            media = co_await m_deps.media->getMaintenanceMedia(m_maintenanceId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading maintenance media"), e);
    }
    if (!self)
        co_return;
    --m_mediaLoads;
    if (!c)
        co_return;
    m_shownMedia = media;
    if (QWidget* loading = c->findChild<QWidget*>(QStringLiteral("photosLoading")))
        loading->deleteLater();
    const bool desktop = isDesktop();
    if (media.isEmpty() && !legacy.isEmpty()) {
        // older records kept plain photo addresses on the maintenance
        auto* replacement = new DetailCard(QStringLiteral("Fotoğraflar (Eski Sistem)"), QStringLiteral("photo_library"));
        auto* grid = new QGridLayout;
        const int columns = desktop ? 2 : 3;
        grid->setSpacing(desktop ? 12 : 8);
        for (int i = 0; i < legacy.size(); ++i) {
            const QString url = legacy[i];
            auto* tile = new ClickableFrame;
            tile->setObjectName(QStringLiteral("legacyPhotoTile"));
            tile->setMinimumHeight(desktop ? 120 : 96);
            auto* inner = new QVBoxLayout(tile);
            inner->setContentsMargins(0, 0, 0, 0);
            inner->addWidget(new NetworkImage(QUrl(url), {.fit = NetworkImage::Fit::cover,
                                                          .errorText = QString(),
                                                          .logPrefix = QStringLiteral("Error displaying network image: "),
                                                          .radius = desktop ? 12 : 8,
                                                          .errorColor = QColor::fromRgba(0xFFE57373)}));
            connect(tile, &ClickableFrame::clicked, this, [this, url] {
                MediaItem item;
                item.url = url;
                auto* viewer = new FullScreenMediaViewer(item);
                if (PageNavigator* navigator = pages()) {
                    navigator->push(viewer);
                } else {
                    viewer->setAttribute(Qt::WA_DeleteOnClose);
                    viewer->resize(window()->size());
                    viewer->show();
                }
            });
            grid->addWidget(tile, i / columns, i % columns);
        }
        for (int col = 0; col < columns; ++col)
            grid->setColumnStretch(col, 1);
        replacement->rows()->addLayout(grid);
        if (QLayout* parentLayout = c->parentWidget() ? c->parentWidget()->layout() : nullptr) {
            QLayoutItem* replaced = parentLayout->replaceWidget(c, replacement);
            delete replaced;
        }
        c->deleteLater();
        co_return;
    }
    const MDR::MediaHeader header = MDR::mediaHeader(media);
    auto* replacement = new DetailCard(header.title, header.hasVideo ? QStringLiteral("perm_media")
                                                                     : QStringLiteral("photo_library"));
    if (!header.subtitle.isEmpty())
        replacement->setSubtitle(header.subtitle, kMdGrey);
    if (media.isEmpty()) {
        replacement->rows()->addWidget(mdEmpty(QStringLiteral("Bu bakım için fotoğraf veya video eklenmemiştir.")));
    } else {
        QList<MediaItem> items;
        for (const MaintenanceMedia& m : media) {
            MediaItem item;
            item.isVideo = m.mediaType == MediaType::video;
            item.url = m.photoUrl;
            item.durationText = m.formattedDuration();
            item.sizeText = m.formattedFileSize();
            item.description = m.description.value_or(QString());
            item.componentType = m.componentType.value_or(QString());
            item.uploadedAt = m.uploadedAt;
            items.append(item);
        }
        replacement->rows()->addWidget(new MediaViewerWidget(items, desktop ? 2 : 3, {}, true));
    }
    if (QLayout* parentLayout = c->parentWidget() ? c->parentWidget()->layout() : nullptr) {
        QLayoutItem* replaced = parentLayout->replaceWidget(c, replacement);
        delete replaced;
    }
    c->deleteLater();
}

// ------------------------------------------------------- parts and issues

DetailCard* MaintenanceDetailScreen::partsCard()
{
    auto* c = new DetailCard(QStringLiteral("Değiştirilen Malzemeler"), QStringLiteral("build"));
    const QList<MDR::PartLine> parts = MDR::partLines(m_maintenance->replacedParts);
    if (parts.isEmpty()) {
        c->rows()->addWidget(mdEmpty(QStringLiteral("Bu bakımda malzeme değişimi yapılmamıştır.")));
        return c;
    }
    for (const MDR::PartLine& part : parts) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("partRow"));
        row->setProperty("name", part.name);
        row->setProperty("quantity", part.quantity);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(8);
        line->addWidget(new IconView(QStringLiteral("handyman"), AppColors::primary, 18));
        line->addWidget(AppTypography::bodyMedium().withColor(kMdText).withWeight(500).label(part.name), 1);
        if (!part.quantity.isEmpty())
            line->addWidget(AppTypography::bodyMedium().withColor(kMdGrey).label(part.quantity));
        c->rows()->addWidget(row);
    }
    return c;
}

DetailCard* MaintenanceDetailScreen::issuesCard()
{
    if (isDesktop()) {
        auto* c = new DetailCard(QStringLiteral("Bakım Sonucu Tespit"), QStringLiteral("build_circle"));
        if (m_loadingRelatedIssues) {
            auto* holder = new QWidget;
            auto* line = new QHBoxLayout(holder);
            line->addWidget(new CircularProgress(28, AppColors::primary), 0, Qt::AlignCenter);
            c->rows()->addWidget(holder);
            return c;
        }
        if (m_relatedIssues.isEmpty()) {
            c->rows()->addWidget(new IconView(QStringLiteral("check_circle_outline"), QColor(0xBD, 0xBD, 0xBD), 48), 0,
                                 Qt::AlignCenter);
            c->rows()->addWidget(mdEmpty(QStringLiteral("Bu bakım esnasında herhangi bir arıza tespit edilmemiştir.")));
            return c;
        }
        const Issue issue = m_relatedIssues.first();
        const MDR::Coloured status = MDR::issueStatusDesktop(issue.status);
        auto* box = new ClickableFrame;
        box->setObjectName(QStringLiteral("issueCard"));
        box->setStyleSheet(QStringLiteral("#issueCard { background: #FAFAFA; border-radius: 10px; }"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->addWidget(new IconBox(MDR::issueStatusDesktopIcon(issue.status), status.color,
                                    AppColors::withOpacity(status.color, 10), 32, 20, 8));
        QLabel* title = AppTypography::titleMedium().withColor(kMdText).withWeight(600).label(issue.title);
        title->setWordWrap(true);
        head->addWidget(title, 1);
        head->addWidget(mdChip(status.text, status.color));
        column->addLayout(head);
        QLabel* description = mdBody(issue.description, QColor(0x61, 0x61, 0x61));
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(description);
        auto* link = new QFrame;
        link->setObjectName(QStringLiteral("issueLink"));
        link->setStyleSheet(QStringLiteral("#issueLink { background: white; border: 1px solid %1; border-radius: 8px; }")
                                .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 30))));
        auto* linkRow = new QHBoxLayout(link);
        linkRow->setContentsMargins(8, 8, 8, 8);
        linkRow->addStretch(1);
        linkRow->addWidget(AppTypography::bodyMedium().withColor(AppColors::primary).withWeight(600).label(
            QStringLiteral("Arıza Detaylarını Görüntüle")));
        linkRow->addWidget(new IconView(QStringLiteral("arrow_forward"), AppColors::primary, 16));
        linkRow->addStretch(1);
        column->addWidget(link);
        connect(box, &ClickableFrame::clicked, this, [this, issue] {
            if (issue.id.value_or(QString()).isEmpty()) {
                Logger::warning(QStringLiteral("Attempted to navigate to issue detail with null or empty ID."));
                showError(QStringLiteral("Arıza detayları görüntülenemiyor: Geçersiz ID."));
                return;
            }
            openIssue(issue);
        });
        c->rows()->addWidget(box);
        return c;
    }
    auto* c = new DetailCard(m_relatedIssues.isEmpty() ? QStringLiteral("İlişkili Arızalar")
                                                       : QStringLiteral("İlişkili Arızalar (%1)").arg(m_relatedIssues.size()),
                             QStringLiteral("report_problem"));
    if (m_relatedIssues.isEmpty()) {
        c->rows()->addWidget(mdEmpty(QStringLiteral("Bu bakımda arıza tespit edilmemiştir.")));
        return c;
    }
    for (int i = 0; i < m_relatedIssues.size(); ++i) {
        const Issue issue = m_relatedIssues[i];
        if (i > 0)
            c->rows()->addWidget(mdDivider());
        const MDR::Coloured status = MDR::issueStatusSmall(issue.status);
        auto* row = new ClickableFrame;
        row->setObjectName(QStringLiteral("issueRow"));
        row->setProperty("issueId", issue.id.value_or(QString()));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        line->setSpacing(10);
        line->addWidget(new IconBox(QStringLiteral("report_problem"), AppColors::primary,
                                    AppColors::withOpacity(AppColors::primary, 10), 32, 18, 8));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* title = AppTypography::bodyMedium().withColor(kMdText).withWeight(500).label(issue.title);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
        texts->addWidget(AppTypography::bodySmall().withColor(kMdGrey).label(QStringLiteral("Bildirim: ") +
                                                                             issue.reportTime.toString(kMdDateTime)));
        line->addLayout(texts, 1);
        line->addWidget(mdChip(status.text, status.color));
        connect(row, &ClickableFrame::clicked, this, [this, issue] {
            if (!issue.id.value_or(QString()).isEmpty())
                openIssue(issue);
        });
        c->rows()->addWidget(row);
    }
    return c;
}

void MaintenanceDetailScreen::openIssue(const Issue& issue)
{
    if (!m_deps.issuePage)
        return;
    if (PageNavigator* navigator = pages())
        navigator->push(m_deps.issuePage(issue.id.value_or(QString())));
}

// ------------------------------------------------------------- the export

QList<std::pair<QString, QString>> MaintenanceDetailScreen::menuItems() const
{
    if (!m_maintenance || m_maintenance->status != MaintenanceStatus::COMPLETED)
        return {};
    return {{QStringLiteral("export_pdf"),
             m_exportingPdf ? QStringLiteral("PDF Oluşturuluyor...") : QStringLiteral("PDF Olarak İndir")}};
}

void MaintenanceDetailScreen::handleMenuSelection(const QString& value)
{
    if (value == QLatin1String("export_pdf"))
        QCoro::connect(exportToPdf(), this, [] {});
}

OwnedTask<void> MaintenanceDetailScreen::exportToPdf()
{
    QPointer<MaintenanceDetailScreen> self(this);
    if (!m_maintenance || !m_elevator) {
        showError(QStringLiteral("Bakım bilgileri yüklenemedi"));
        co_return;
    }
    if (m_maintenance->status != MaintenanceStatus::COMPLETED) {
        showError(QStringLiteral("Sadece tamamlanmış bakımlar için PDF oluşturulabilir"));
        co_return;
    }
    m_exportingPdf = true;
    rebuild();
    const Maintenance maintenance = *m_maintenance;
    const Elevator elevator = *m_elevator;
    const std::optional<Building> building = m_building;
    const std::optional<User> technician = m_technician;
    const std::optional<QList<Issue>> issues =
        m_relatedIssues.isEmpty() ? std::nullopt : std::optional<QList<Issue>>(m_relatedIssues);
    const ExportEnvironment env = m_deps.exports;
    PhotoFetcher* fetcher = m_deps.photos;
    try {
        QList<MaintenanceMedia> media;
        try {
            if (m_deps.media)
                media = co_await m_deps.media->getMaintenanceMedia(maintenance.id);
        } catch (const std::exception& e) {
            Logger::warning(QStringLiteral("Could not load media for PDF: ") + Logger::errorText(e));
        }
        const std::optional<QString> path = co_await MaintenancePdfService::generateMaintenancePdf(
            maintenance, elevator, building, media, issues, technician, env, fetcher);
        if (self) {
            if (!path)
                showError(QStringLiteral("PDF kaydetme işlemi iptal edildi"));
            else
                SnackBar::success(this, QStringLiteral("PDF başarıyla kaydedildi:\n") + *path, 3000);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error generating PDF: ") + Logger::errorText(e));
        if (self)
            showError(QStringLiteral("PDF oluşturulurken hata oluştu: ") + Logger::errorText(e));
    }
    if (self) {
        m_exportingPdf = false;
        rebuild();
    }
}
