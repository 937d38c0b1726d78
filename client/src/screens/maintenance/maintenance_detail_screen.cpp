/*
 * Shows one maintenance as a page of cards and lets it be completed by hand or exported as a PDF.
 * loadData collects the maintenance, elevator, building and technician in locals, moves them into
 * the members together and calls rebuild, which makes new cards from those members.
 * loadRelatedIssues then runs as a task of its own and redraws when it starts and when it ends. A
 * photos card begins with a spinner and is replaced by fillPhotos once its media are read. Because
 * a redraw makes the cards anew, anything that must outlast it belongs in the members and not in a
 * widget.
 */
#include "screens/maintenance/maintenance_detail_screen.h"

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
#include "components/app_bars.h"
#include "components/media_viewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace MDR = MaintenanceDetailRules;

namespace {

const QString kMdDateTime = QStringLiteral("dd.MM.yyyy HH:mm");

// The label and value rows of the page's sections: the label in grey, the
// value in bold beside it (bolder on the desktop, where the label takes the room).
InfoRow::Options mdRow(const QColor& valueColor, bool desktop)
{
    return {.valueColor = valueColor,
            .noIcon = true,
            .spacing = 12,
            .labelWeight = desktop ? 500 : 400,
            .valueWeight = desktop ? 600 : 500,
            .labelTakesRoom = desktop,
            .margin = 3};
}

// The options shared by the cards' "nothing here" texts. issuesCard sets the same name by hand on
// the desktop, where its text also needs an icon.
DetailCard::Note mdEmpty(bool italic = false) { return {.name = QStringLiteral("mdEmptyText"), .italic = italic}; }

// A small rounded chip: an optional icon and the text, in a colour on its 10 % tint.
QFrame* mdChip(const QString& text, const QColor& color)
{
    return ChecklistView::tintedChip(QStringLiteral("mdChip"), text, color);
}

// Made without a parent; the layout it is added to takes it over.
QFrame* mdDivider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
    return line;
}

} // namespace

// The order in the body matters: m_pdf and m_page must exist before the first rebuild, which uses
// both, and the entry state is given the page. That first rebuild finds no maintenance and shows
// the loading view until loadData has brought one.
MaintenanceDetailScreen::MaintenanceDetailScreen(QString maintenanceId, MaintenanceDetailDeps deps,
                                                 const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_maintenanceId(std::move(maintenanceId)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("maintenanceDetailScreen"));
    // Without this dependency m_issueService stays unset, loadRelatedIssues returns at once and
    // the issues card shows its empty text.
    if (m_deps.issues)
        m_issueService = keptByItsTasks<IssueService>(*m_deps.issues);
    // `available` tests m_maintenance first because it is unset until the first load is through.
    // `changed` redraws the page, since the bar's menu entries are set in rebuild.
    m_pdf = new DetailPdfExport(this, {.available = [this] { return m_maintenance && m_maintenance->status == MaintenanceStatus::COMPLETED; },
                                       .changed = [this] { rebuild(); },
                                       .attach = [](RouteProvider& r, std::function<void()> run) { r.setMaintenancePdfExportCallback(run); },
                                       .detach = [](RouteProvider& r) { r.clearMaintenancePdfExportCallback(); },
                                       .start = [this] { QCoro::connect(exportToPdf(), this, [] {}); }});
    m_page = new DetailPage({.name = QStringLiteral("maintenanceDetail"), .desktop = isDesktop()}, this);
    // the saved scroll position of this screen's own entry
    m_entryState = std::make_unique<DetailEntryState>(
        this, m_page,
        DetailEntryState::Options{.saved = {.screen = QStringLiteral("MaintenanceDetailScreen")},
                                  .idKey = QStringLiteral("maintenanceId"),
                                  .id = m_maintenanceId,
                                  .refreshTime = false});
    rebuild();
    QCoro::connect(loadData(), this, [] {});
}

// Defaulted here, where DetailEntryState is a complete type, as std::unique_ptr needs to delete
// it.
MaintenanceDetailScreen::~MaintenanceDetailScreen() = default;

// Counterpart of the detach in onLeave; the pair sets and clears the export callback in the
// RouteProvider.
void MaintenanceDetailScreen::onFirstFrame() { m_pdf->attach(); }

void MaintenanceDetailScreen::onLeave()
{
    m_entryState->save();
    // Clears the callback that leads into this screen, so the RouteProvider does not go on holding
    // it after the screen was left.
    m_pdf->detach();
}

QVariantMap MaintenanceDetailScreen::viewState() const
{
    // written into the screen's own entry by onLeave, never into a newer one
    if (!isDesktop() || hasLeft())
        return {};
    return m_entryState->state();
}

bool MaintenanceDetailScreen::isExportingPdf() const { return m_pdf->isExporting(); }
QList<std::pair<QString, QString>> MaintenanceDetailScreen::menuItems() const { return m_pdf->menuItems(); }
// The card belongs to the current drawing. A later rebuild makes new ones, so the pointer should
// not be kept across a redraw or a wait.
DetailCard* MaintenanceDetailScreen::card(const QString& title) const { return m_page->card(title); }
QString MaintenanceDetailScreen::rowValue(const QString& cardTitle, const QString& label) const
{
    return m_page->rowValue(cardTitle, label);
}
QScrollArea* MaintenanceDetailScreen::scrollArea() const { return m_page->scrollArea(); }
CustomAppBar* MaintenanceDetailScreen::appBar() const { return m_page->appBar(); }

QString MaintenanceDetailScreen::formatDuration(qint64 seconds) { return MDR::formatDuration(seconds); }

// ------------------------------------------------------------------ loading

void MaintenanceDetailScreen::logLoad(const Maintenance& m) const
{
    // A time that is not set is logged as "null" and not left out, so the line shows that it was
    // missing.
    const auto text = [](const std::optional<QDateTime>& t) { return t ? DateTimeUtils::toIso(*t) : QStringLiteral("null"); };
    Logger::info(QStringLiteral("MaintenanceDetailScreen - Loaded maintenance: ") + m.id);
    Logger::info(QStringLiteral("MaintenanceDetailScreen - Status: ") + toWire(m.status));
    Logger::info(QStringLiteral("MaintenanceDetailScreen - Start time: ") + text(m.startTime));
    Logger::info(QStringLiteral("MaintenanceDetailScreen - End time: ") + text(m.endTime));
    // The same condition and the same 300 seconds as startLine in the rules, so that the log names
    // the time the page shows; change both together.
    if (m.status == MaintenanceStatus::COMPLETED && !m.startTime && m.endTime) {
        Logger::warning(QStringLiteral("MaintenanceDetailScreen - Completed maintenance missing start_time: ") + m.id);
        Logger::warning(QStringLiteral("MaintenanceDetailScreen - Using estimated start time: ") +
                        DateTimeUtils::toIso(m.endTime->addSecs(-300)));
    }
    // A duration needs both ends. An end before the start gives negative seconds, which
    // formatDuration turns into "< 1 dakika".
    if (!m.startTime || !m.endTime)
        Logger::info(QStringLiteral("MaintenanceDetailScreen - Duration: N/A (missing start or end time)"));
    else
        Logger::info(QStringLiteral("MaintenanceDetailScreen - Duration: ") +
                     MDR::formatDuration(m.startTime->secsTo(*m.endTime)));
}

// Works on locals until all lookups are done, so a redraw in the meantime still shows the previous
// set of records and not a mix of two. Only a failure to read the maintenance itself ends the
// load, and it leaves the members and the page as they were. The elevator, building and technician
// may each fail on their own: the error is logged and the value stays empty.
OwnedTask<void> MaintenanceDetailScreen::loadData()
{
    // A count and not a flag, because a refresh can start while an earlier load is still waiting.
    // Both ways out of this method take it down again.
    ++m_loads;
    const QString id = m_maintenanceId;
    std::optional<Maintenance> maintenance;
    try {
        maintenance = co_await m_deps.maintenances->getMaintenance(id);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceDetailScreen - Error loading data"), e);
        --m_loads;
        co_return;
    }
    std::optional<Elevator> elevator;
    try {
        elevator = co_await m_deps.elevators->getElevator(maintenance->elevatorId);
        Logger::info(QStringLiteral("MaintenanceDetailScreen - Elevator loaded successfully"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceDetailScreen - Failed to load elevator"), e);
    }
    std::optional<Building> building;
    // The building is found through the elevator's buildingId, so the elevator has to be read
    // first, and without it there is no building to ask for.
    if (elevator) {
        try {
            building = co_await m_deps.buildings->getBuilding(elevator->buildingId);
            Logger::info(QStringLiteral("MaintenanceDetailScreen - Building loaded via fallback"));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("MaintenanceDetailScreen - Failed to load building"), e);
        }
    }
    std::optional<User> technician;
    // The technician is optional; summaryCard leaves the row out if none is assigned or the lookup
    // fails.
    if (maintenance->technicianId) {
        try {
            technician = co_await m_deps.users->getTechnician(*maintenance->technicianId);
            Logger::info(QStringLiteral("MaintenanceDetailScreen - Technician loaded via fallback"));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("MaintenanceDetailScreen - Failed to load technician"), e);
        }
    }
    // Has to come before the moves below, after which the local record no longer holds its values.
    logLoad(*maintenance);
    m_maintenance = std::move(maintenance);
    m_elevator = std::move(elevator);
    m_building = std::move(building);
    m_technician = std::move(technician);
    --m_loads;
    rebuild();
    // Started after the redraw and not awaited, so the page appears without waiting for the
    // issues. m_loads does not cover this task.
    QCoro::connect(loadRelatedIssues(), this, [] {});
}

OwnedTask<void> MaintenanceDetailScreen::loadRelatedIssues()
{
    // Needs a loaded maintenance and the issue service; otherwise the list and the flag stay as
    // they are.
    if (!m_maintenance || !m_issueService)
        co_return;
    // Set before the redraw, because the desktop issues card decides by this flag whether to draw
    // a spinner.
    m_loadingRelatedIssues = true;
    rebuild();
    IssueService* issues = m_issueService.get();
    const QString id = m_maintenanceId;
    QList<Issue> linked;
    // The two sources fail separately: a list whose read throws stays empty and the other one is
    // still merged.
    try {
        linked = co_await issues->getIssuesLinkedToMaintenance(id);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading linked issues from issue_maintenance_links"), e);
    }
    QList<Issue> all;
    // Reads all issues, not only those of this maintenance; mergeRelatedIssues picks the ones
    // detected during it and drops those already linked.
    try {
        all = co_await issues->getAllIssues();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading issues from detected_during_maintenance_id"), e);
    }
    m_relatedIssues = MDR::mergeRelatedIssues(linked, all, id);
    // Cleared before the last redraw, otherwise the desktop card would keep its spinner.
    m_loadingRelatedIssues = false;
    Logger::info(QStringLiteral("Total related issues loaded for maintenance %1: %2").arg(id).arg(m_relatedIssues.size()));
    rebuild();
}

// ------------------------------------------------------------------ layout

void MaintenanceDetailScreen::rebuild()
{
    // the bar's menu follows the maintenance and the export
    m_page->setAppBar({.title = MDR::pageTitle(m_maintenanceId),
                       .menuItems = m_pdf->menuEntries(),
                       .onMenuItemSelected = [this](const QString& v) { handleMenuSelection(v); },
                       .onRefresh = [this] { QCoro::connect(loadData(), this, [] {}); }});
    // The bar is set before the early returns, so refresh can be reached while there is nothing
    // else to show.
    if (!m_maintenance) {
        m_page->showLoading();
        return;
    }
    // elevatorCard reads m_elevator without a test, so the columns must not be built without one.
    // A missing building needs no such stop, because managerLines accepts it.
    if (!m_elevator) {
        if (isDesktop())
            m_page->showLoading();
        else
            m_page->showBlank();
        return;
    }
    // The same eight cards in both layouts, in another order. They are made anew on each pass, and
    // photosCard starts a media read each time.
    if (isDesktop())
        m_page->showColumns({{{summaryCard(), elevatorCard(), checklistCard()}, 2},
                             {{managerCard(), notesCard(), issuesCard(), partsCard(), photosCard()}, 1}},
                            {.margins = {24, 24, 24, 24}, .spacing = 20});
    else
        m_page->showColumns({{{summaryCard(), elevatorCard(), managerCard(), checklistCard(), partsCard(), notesCard(),
                               photosCard(), issuesCard()}}},
                            {});
}

// --------------------------------------------------------- summary section

DetailCard* MaintenanceDetailScreen::summaryCard()
{
    // Relies on rebuild, which does not come here before m_maintenance is set.
    const Maintenance& m = *m_maintenance;
    const bool desktop = isDesktop();
    auto* c = new DetailCard(QStringLiteral("Bakım Özeti"), QStringLiteral("info"));
    if (m.description && !m.description->isEmpty()) {
        c->addParagraph(QStringLiteral("Bakım Açıklaması:"), *m.description);
        c->rows()->addSpacing(8);
    }
    const MDR::Coloured status = MDR::statusOf(m.status);
    // Status, planned date and the category added further down are there for any maintenance; the
    // rows between them depend on what was recorded.
    QList<InfoRowSpec> rows{{{}, QStringLiteral("Durum"), status.text, mdRow(status.color, desktop)},
                            {{}, QStringLiteral("Planlanan Tarih"), m.date.toString(QStringLiteral("dd.MM.yyyy")), mdRow({}, desktop)}};
    // An estimated start is shown in orange, to set it apart from a recorded one.
    if (const std::optional<MDR::StartLine> start = MDR::startLine(m))
        rows.append({{}, QStringLiteral("Başlangıç"), start->text,
                     mdRow(start->estimated ? QColor(0xFF, 0x98, 0x00) : QColor(), desktop)});
    // The end time is left out for a building manager only. With no current user the test is false
    // and the row is shown.
    const bool buildingManager = m_deps.currentUser && m_deps.currentUser->role == UserRole::buildingManager;
    if (m.endTime && !buildingManager)
        rows.append({{}, QStringLiteral("Bitiş"), m.endTime->toString(kMdDateTime), mdRow({}, desktop)});
    if (m_technician)
        rows.append({{}, QStringLiteral("Teknisyen"), m_technician->name, mdRow({}, desktop)});
    rows.append({{}, QStringLiteral("Kategori"), m.isPeriodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım"),
                 mdRow({}, desktop)});
    c->addRows(rows);
    // Two conditions for the button: the status must allow a manual completion and the user must
    // have the manager role.
    if (manuallyCompletable(m.status) && m_deps.currentUser && m_deps.currentUser->role == UserRole::manager) {
        QVBoxLayout* column = c->rows();
        column->addSpacing(4);
        column->addWidget(mdDivider());
        auto* button = new QPushButton(AppIcons::icon(QStringLiteral("check_circle"), AppColors::white, 20),
                                       QStringLiteral("Manuel Tamamla"));
        button->setObjectName(QStringLiteral("manualCompleteButton"));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(44);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; "
                                             "font-weight: 600; }")
                                  .arg(AppColors::css(AppColors::primary)));
        // Handed over as a function that returns the task, so nothing of the completion runs while
        // the card is being built.
        startsRequest(button, [this] { return completeMaintenanceManually(); });
        column->addWidget(button);
        QLabel* note = AppTypography::bodySmall()
                           .withColor(AppColors::textSecondary)
                           .withItalic()
                           .label(QStringLiteral("Konum doğrulaması yapılmayacak"));
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
    }
    return c;
}

// Shows what a completion would take along, so the user can judge it before agreeing. It reads
// m_maintenance as it is when the dialog is built and does not follow later changes.
QWidget* MaintenanceDetailScreen::completionDataBox() const
{
    const Maintenance& m = *m_maintenance;
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("completionDataBox"));
    box->setStyleSheet(QStringLiteral("#completionDataBox { background: #F5F5F5; border-radius: 8px; }"));
    auto* column = Box::column(box, {12, 10, 12, 10}, 6);
    // The row has no parent while it is filled; addLayout at the end gives its widgets to the box.
    // The lambda copies the column pointer, which stays valid because the box owns that layout.
    const auto line = [column](const QString& icon, const QColor& color, const QString& text) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new IconView(icon, color, 18));
        QLabel* label = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(text);
        label->setObjectName(QStringLiteral("completionLine"));
        row->addWidget(label, 1);
        column->addLayout(row);
    };
    line(QStringLiteral("checklist"), QColor(0x21, 0x96, 0xF3),
         QStringLiteral("Kontrol Listesi: %1 madde").arg(MDR::completionChecklistCount(m)));
    // Counts all saved current photos, including local paths that legacyPhotos would leave out, so
    // the number can be higher than what the photos card shows.
    line(QStringLiteral("photo"), QColor(0x4C, 0xAF, 0x50), QStringLiteral("Fotoğraf: %1").arg(MDR::completionPhotoCount(m)));
    line(QStringLiteral("note"), QColor(0xFF, 0x98, 0x00),
         QStringLiteral("Not: ") + (MDR::completionHasNotes(m) ? QStringLiteral("Var") : QStringLiteral("Yok")));
    return box;
}

// Runs in three stages: ask, call the service behind a progress dialog, then load everything
// again. Nothing is changed in m_maintenance here; the new status comes from the reload.
OwnedTask<void> MaintenanceDetailScreen::completeMaintenanceManually()
{
    // Tested again at this point because a refresh may have changed the record since the button
    // was drawn.
    if (!m_maintenance || !manuallyCompletable(m_maintenance->status)) {
        showError(QStringLiteral("Sadece devam eden veya duraklatılmış bakımlar manuel tamamlanabilir"));
        co_return;
    }
    // Only a maintenance that is still IN_PROGRESS gets the extra warning about a technician at
    // work; a paused one does not.
    const bool running = m_maintenance->status == MaintenanceStatus::IN_PROGRESS;
    auto* dialog = new AppDialog({.title = QStringLiteral("Bakımı Manuel Tamamla"), .width = 400}, this);
    dialog->setObjectName(QStringLiteral("manualCompletionDialog"));
    QVBoxLayout* column = dialog->contentColumn(10);
    column->addWidget(AppTypography::bodyMedium().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Bu bakım manuel olarak tamamlanacak:")));
    column->addWidget(completionDataBox());
    column->addWidget(mdDivider());
    column->addWidget(AppTypography::bodySmall().withColor(QColor(0xFF, 0x98, 0x00)).label(
        QStringLiteral("⚠️ Konum doğrulaması yapılmayacak")));
    if (running) {
        QLabel* note = AppTypography::bodySmall().withColor(QColor(0xFF, 0x98, 0x00)).label(
            QStringLiteral("⚠️ Bakım hâlâ devam ediyor görünüyor. Teknisyen çalışmayı sürdürüyorsa tamamlamadan önce "
                           "kendisiyle görüşün."));
        note->setObjectName(QStringLiteral("stillRunningNote"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
    column->addWidget(AppTypography::bodySmall().withColor(QColor(0x4C, 0xAF, 0x50)).label(
        QStringLiteral("✉️ Müşteriye bildirim ve SMS gönderilecek")));
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Tamamla"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    m_confirmation = dialog;
    // The coroutine rests here until the dialog is closed. Any answer but Accepted, closing it
    // included, ends the method before the service is called.
    const int answer = co_await runDialog(dialog);
    if (answer != QDialog::Accepted)
        co_return;

    // Not dismissible, so the code below must close it on success and on failure alike.
    auto* progress = new AppDialog({.title = QString(), .dismissible = false, .width = 160}, this);
    progress->setObjectName(QStringLiteral("manualCompletionProgress"));
    progress->setContent(new CircularProgress(40, AppColors::primary));
    progress->open();
    // The dialog is a child of this screen and can be deleted while the service call is awaited.
    // The QPointer is then null and closeProgress does nothing.
    QPointer<AppDialog> progressGuard(progress);
    const auto closeProgress = [progressGuard] {
        if (progressGuard) {
            progressGuard->accept();
            // Deleted later and not at once, so that the dialog can finish handling its own
            // closing first.
            progressGuard->deleteLater();
        }
    };
    IMaintenanceService* service = m_deps.maintenances;
    const QString id = m_maintenanceId;
    try {
        co_await service->completeMaintenanceManually(id);
    } catch (const std::exception& e) {
        // Closed before the error is shown, otherwise a dialog the user cannot dismiss would stay
        // in front of it.
        closeProgress();
        showError(QStringLiteral("Hata: ") + Logger::errorText(e));
        co_return;
    }
    closeProgress();
    SnackBar::success(this, QStringLiteral("Bakım başarıyla tamamlandı"), 3000);
    // Status, end time, the button and the PDF entry all follow from the records, so they are read
    // again. This stands outside the try block: a failed reload is logged by loadData and is not
    // reported as a failed completion.
    co_await loadData();
}

// ---------------------------------------------------- elevator and manager

DetailCard* MaintenanceDetailScreen::elevatorCard()
{
    auto* c = new DetailCard(QStringLiteral("Asansör Bilgileri"), QStringLiteral("elevator"));
    // Needs m_elevator, which rebuild has tested. The desktop list has one row more, "İl/İlçe".
    for (const auto& [label, value] : MDR::elevatorLines(*m_elevator, isDesktop()))
        c->addRows({{{}, label, value, mdRow({}, isDesktop())}});
    return c;
}

DetailCard* MaintenanceDetailScreen::managerCard()
{
    auto* c = new DetailCard(QStringLiteral("Yönetici Bilgileri"), QStringLiteral("person"));
    // Takes the optional building as it is; without one the card still has its three rows, each
    // with the fallback text.
    for (const auto& [label, value] : MDR::managerLines(m_building))
        c->addRows({{{}, label, value, mdRow({}, isDesktop())}});
    return c;
}

DetailCard* MaintenanceDetailScreen::notesCard()
{
    const Maintenance& m = *m_maintenance;
    auto* c = new DetailCard(QStringLiteral("Notlar"), QStringLiteral("note"));
    // Set and not empty are tested together, so an empty saved text does not leave a caption with
    // nothing under it.
    const bool notes = m.notes && !m.notes->isEmpty();
    const bool next = m.nextMaintenanceNotes && !m.nextMaintenanceNotes->isEmpty();
    if (!notes && !next) {
        c->addNote(QStringLiteral("Bu bakım için not eklenmemiştir."), mdEmpty());
        return c;
    }
    if (notes)
        c->addParagraph(isDesktop() ? QStringLiteral("Teknisyen Notları:") : QStringLiteral("Bakım Notları:"), *m.notes);
    if (next) {
        // The gap separates two paragraphs, so it is left out when the notes for the next
        // maintenance stand alone.
        if (notes)
            c->rows()->addSpacing(10);
        c->addParagraph(isDesktop() ? QStringLiteral("Bir Sonraki Bakım İçin Notlar:") : QStringLiteral("Sonraki Bakım için Notlar:"),
                        *m.nextMaintenanceNotes);
    }
    return c;
}

// ---------------------------------------------------------------- checklist

DetailCard* MaintenanceDetailScreen::checklistCard()
{
    // Taken from the rules and not from m_maintenance->checklist, because a paused maintenance
    // shows its saved run. Title count, chips and tiles all use this one list and so agree.
    const QList<ChecklistItem> items = MDR::checklistItems(*m_maintenance);
    auto* c = new DetailCard(items.isEmpty() ? QStringLiteral("Kontrol Listesi")
                                             : QStringLiteral("Kontrol Listesi (%1)").arg(items.size()),
                             QStringLiteral("checklist"));
    if (items.isEmpty()) {
        c->addNote(QStringLiteral("Bu bakım için kontrol listesi bulunmamaktadır."), mdEmpty(isDesktop()));
        return c;
    }
    // countChips may return no widget, and the spacing under the chips is then left out as well.
    if (QWidget* chips = ChecklistView::countChips(
            items, {.chipName = QStringLiteral("mdChip"), .forSuitableAlone = isDesktop()})) {
        c->rows()->addWidget(chips);
        c->rows()->addSpacing(8);
    }
    // Off the desktop the shorter side decides, so turning the device does not change the result:
    // 800 by 600 is wide, 1200 by 500 is not. It is worked out when the card is drawn.
    const bool wide = isDesktop() || std::min(width(), height()) >= 600;
    c->rows()->addLayout(ChecklistView::tileGrid(
        items, {.looks = MDR::checklistLooks(),
                .stateProperty = QStringLiteral("evaluation"),
                .titleColor = AppColors::textPrimary,
                .infoColor = AppColors::withOpacity(AppColors::primary, 70),
                .horizontalSpacing = wide ? 8 : 6,
                .verticalSpacing = wide ? 2 : 8,
                .open = [this](const ChecklistItem& item) { showChecklistItemDetails(item); }}));
    return c;
}

void MaintenanceDetailScreen::showChecklistItemDetails(const ChecklistItem& item)
{
    // Uses the dialog looks, which differ from those of the tiles in the icon of a not applicable
    // line.
    ChecklistView::showDetails(this, item,
                               {.name = QStringLiteral("checklistItemDialog"),
                                .looks = MDR::checklistDialogLooks(),
                                .textColor = AppColors::textPrimary,
                                .captionColor = AppColors::textSecondary,
                                .stateInItsColor = true,
                                .boldSectionCaptions = true});
}

// ------------------------------------------------------------------- media

DetailCard* MaintenanceDetailScreen::photosCard()
{
    auto* c = new DetailCard(QStringLiteral("Medya Dosyaları"), QStringLiteral("photo_library"));
    c->addSpinner(28, QStringLiteral("photosLoading"));
    // Counted up before the task is made; fillPhotos counts it down when its read is over.
    ++m_mediaLoads;
    // The task gets a guarded pointer to this card and its own copy of the photo addresses, so a
    // later change of m_maintenance does not reach a read already under way.
    QCoro::connect(fillPhotos(QPointer<DetailCard>(c), MDR::legacyPhotos(*m_maintenance)), this, [] {});
    return c;
}

OwnedTask<void> MaintenanceDetailScreen::fillPhotos(QPointer<DetailCard> c, QList<QString> legacy)
{
    QList<MaintenanceMedia> media;
    // Without a media service, or after a failed read, the list stays empty and the card falls
    // back to the older photo addresses or to the empty text.
    try {
        if (m_deps.media)
            media = co_await m_deps.media->getMaintenanceMedia(m_maintenanceId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading maintenance media"), e);
    }
    // Stands before the test of the card because the read is over even if nobody needs its result
    // any more.
    --m_mediaLoads;
    // a redraw meanwhile replaced the card with a new one of its own
    if (!c)
        co_return;
    // Set only for a card that still exists, so a late answer for a replaced card does not
    // overwrite what the newer one shows.
    m_shownMedia = media;
    const bool desktop = isDesktop();
    DetailCard* replacement = nullptr;
    // The older addresses are a fallback only: one media entry is enough for them not to be shown.
    if (media.isEmpty() && !legacy.isEmpty()) {
        // older records kept plain photo addresses on the maintenance
        replacement = new DetailCard(QStringLiteral("Fotoğraflar (Eski Sistem)"), QStringLiteral("photo_library"));
        replacement->rows()->addWidget(legacyPhotoGrid(legacy, {.columns = desktop ? 2 : 3,
                                                                .spacing = desktop ? 12 : 8,
                                                                .tileHeight = desktop ? 120 : 96,
                                                                .radius = desktop ? 12 : 8}));
    } else {
        // Title and icon depend on what was found, which is why a new card is made instead of
        // filling the one with the spinner.
        const MDR::MediaHeader header = MDR::mediaHeader(media);
        replacement = new DetailCard(header.title, header.hasVideo ? QStringLiteral("perm_media") : QStringLiteral("photo_library"));
        if (!header.subtitle.isEmpty())
            replacement->setSubtitle(header.subtitle, AppColors::textSecondary);
        if (media.isEmpty())
            replacement->addNote(QStringLiteral("Bu bakım için fotoğraf veya video eklenmemiştir."), mdEmpty());
        else
            replacement->rows()->addWidget(new MediaViewerWidget(mediaItemsOf(media), desktop ? 2 : 3, {}, true));
    }
    // replaceWidget takes the old card out of the layout and returns its layout item, which now
    // belongs to the caller; hence the delete. The card itself is not deleted by this and goes
    // with deleteLater below.
    if (QLayout* parentLayout = c->parentWidget() ? c->parentWidget()->layout() : nullptr)
        delete parentLayout->replaceWidget(c, replacement);
    c->deleteLater();
}

// ------------------------------------------------------- parts and issues

DetailCard* MaintenanceDetailScreen::partsCard()
{
    auto* c = new DetailCard(QStringLiteral("Değiştirilen Malzemeler"), QStringLiteral("build"));
    const QList<MDR::PartLine> parts = MDR::partLines(m_maintenance->replacedParts);
    if (parts.isEmpty()) {
        c->addNote(QStringLiteral("Bu bakımda malzeme değişimi yapılmamıştır."), mdEmpty());
        return c;
    }
    for (const MDR::PartLine& part : parts) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("partRow"));
        // Name and quantity are also kept as properties on the row, where they can be read without
        // searching its labels.
        row->setProperty("name", part.name);
        row->setProperty("quantity", part.quantity);
        auto* line = Box::row(row, {0, 4, 0, 4}, 8);
        line->addWidget(new IconView(QStringLiteral("handyman"), AppColors::primary, 18));
        line->addWidget(AppTypography::bodyMedium().withColor(AppColors::textPrimary).withWeight(500).label(part.name), 1);
        // An empty quantity means that none was recorded, so no second label is added.
        if (!part.quantity.isEmpty())
            line->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(part.quantity));
        c->rows()->addWidget(row);
    }
    return c;
}

DetailCard* MaintenanceDetailScreen::issuesCard()
{
    if (isDesktop()) {
        auto* c = new DetailCard(QStringLiteral("Bakım Sonucu Tespit"), QStringLiteral("build_circle"));
        // Only the desktop card shows the loading state; the small screen draws the list as it
        // stands and is drawn again when the issues arrive.
        if (m_loadingRelatedIssues) {
            c->addSpinner(28);
            return c;
        }
        if (m_relatedIssues.isEmpty()) {
            c->addNote(QStringLiteral("Bu bakım esnasında herhangi bir arıza tespit edilmemiştir."),
                       {.name = QStringLiteral("mdEmptyText"), .icon = QStringLiteral("check_circle_outline")});
            return c;
        }
        // The desktop shows just the first issue, and as linked issues come first in the merged
        // list, a linked one has precedence. It is a copy because the click handler below needs it
        // after m_relatedIssues may have been replaced.
        const Issue issue = m_relatedIssues.first();
        const MDR::Coloured status = MDR::issueStatusDesktop(issue.status);
        auto* box = new ClickableFrame;
        box->setObjectName(QStringLiteral("issueCard"));
        box->setStyleSheet(QStringLiteral("#issueCard { background: #FAFAFA; border-radius: 10px; }"));
        auto* column = Box::column(box, {12, 12, 12, 12}, 8);
        auto* head = new QHBoxLayout;
        head->addWidget(new IconBox(MDR::issueStatusDesktopIcon(issue.status), status.color,
                                    AppColors::withOpacity(status.color, 10), 32, 20, 8));
        QLabel* title = AppTypography::titleMedium().withColor(AppColors::textPrimary).withWeight(600).label(issue.title);
        title->setWordWrap(true);
        head->addWidget(title, 1);
        head->addWidget(mdChip(status.text, status.color));
        column->addLayout(head);
        QLabel* description = AppTypography::bodyMedium().withColor(QColor(0x61, 0x61, 0x61)).label(issue.description);
        description->setWordWrap(true);
        // Limits the text to two lines plus 2 pixels: a line spacing of 17 gives 36. A longer
        // description is cut off there.
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(description);
        // Only looks like a link; the click is handled by the box around it, so the whole card
        // opens the issue.
        auto* link = new QFrame;
        link->setObjectName(QStringLiteral("issueLink"));
        link->setStyleSheet(QStringLiteral("#issueLink { background: white; border: 1px solid %1; border-radius: 8px; }")
                                .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 30))));
        auto* linkRow = Box::row(link, {8, 8, 8, 8});
        linkRow->addStretch(1);
        linkRow->addWidget(AppTypography::bodyMedium().withColor(AppColors::primary).withWeight(600).label(
            QStringLiteral("Arıza Detaylarını Görüntüle")));
        linkRow->addWidget(new IconView(QStringLiteral("arrow_forward"), AppColors::primary, 16));
        linkRow->addStretch(1);
        column->addWidget(link);
        connect(box, &ClickableFrame::clicked, this, [this, issue] {
            // An absent id and an empty one are treated alike. The desktop tells the user, while
            // the small screen's rows simply do nothing.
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
        c->addNote(QStringLiteral("Bu bakımda arıza tespit edilmemiştir."), mdEmpty());
        return c;
    }
    for (int i = 0; i < m_relatedIssues.size(); ++i) {
        // Copied for the click handler, which holds its own issue and so does not depend on the
        // index or the list.
        const Issue issue = m_relatedIssues[i];
        // Puts the line between rows only, with none above the first.
        if (i > 0)
            c->rows()->addWidget(mdDivider());
        const MDR::Coloured status = MDR::issueStatusSmall(issue.status);
        auto* row = new ClickableFrame;
        row->setObjectName(QStringLiteral("issueRow"));
        row->setProperty("issueId", issue.id.value_or(QString()));
        auto* line = Box::row(row, {0, 6, 0, 6}, 10);
        line->addWidget(new IconBox(QStringLiteral("report_problem"), AppColors::primary,
                                    AppColors::withOpacity(AppColors::primary, 10), 32, 18, 8));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* title = AppTypography::bodyMedium().withColor(AppColors::textPrimary).withWeight(500).label(issue.title);
        // With the Ignored policy the width of a long title does not count in the layout, so it
        // cannot push the page wider than the screen.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
        texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("Bildirim: ") + issue.reportTime.toString(kMdDateTime)));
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
    // The page factory is optional; without it, or without a navigator, a click has no effect.
    if (!m_deps.issuePage)
        return;
    if (PageNavigator* navigator = pages())
        navigator->push(m_deps.issuePage(issue.id.value_or(QString())));
}

// ------------------------------------------------------------- the export

void MaintenanceDetailScreen::handleMenuSelection(const QString& value)
{
    // Other menu keys are ignored. The export is started the same way as from the RouteProvider
    // callback.
    if (value == DetailPdfExport::menuKey())
        QCoro::connect(exportToPdf(), this, [] {});
}

namespace {

// The service form as the export writes it: the media read first (a failed
// read leaves them out), then the PDF.
QCoro::Task<std::optional<QString>> writeMaintenancePdf(MediaUploadService* mediaService, Maintenance maintenance,
                                                        Elevator elevator, std::optional<Building> building,
                                                        std::optional<QList<Issue>> issues, std::optional<User> technician,
                                                        ExportEnvironment env, PhotoFetcher* fetcher)
{
    // The records come in by value, so the coroutine owns them for as long as it runs, even if the
    // screen reloads meanwhile. The media service and the fetcher are plain pointers and must
    // outlive the task.
    QList<MaintenanceMedia> media;
    try {
        if (mediaService)
            media = co_await mediaService->getMaintenanceMedia(maintenance.id);
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Could not load media for PDF: ") + Logger::errorText(e));
    }
    co_return co_await MaintenancePdfService::generateMaintenancePdf(maintenance, elevator, building, media, issues, technician,
                                                                     env, fetcher);
}

} // namespace

OwnedTask<void> MaintenanceDetailScreen::exportToPdf()
{
    // The form needs the maintenance and the elevator. Building, technician and issues may be
    // missing and are handed on as empty optionals.
    if (!m_maintenance || !m_elevator) {
        showError(QStringLiteral("Bakım bilgileri yüklenemedi"));
        co_return;
    }
    // The same rule as `available` in the constructor, tested here as well because the status can
    // change between drawing the menu and choosing the entry.
    if (m_maintenance->status != MaintenanceStatus::COMPLETED) {
        showError(QStringLiteral("Sadece tamamlanmış bakımlar için PDF oluşturulabilir"));
        co_return;
    }
    // An empty list becomes nullopt, so "no issues found" and "issues not loaded yet" look the
    // same to the PDF service.
    const std::optional<QList<Issue>> issues =
        m_relatedIssues.isEmpty() ? std::nullopt : std::optional<QList<Issue>>(m_relatedIssues);
    // named: a lambda turned into a std::function inside co_await is destroyed twice (GCC 12)
    DetailPdfExport::Writing writing = [media = m_deps.media, maintenance = *m_maintenance, elevator = *m_elevator,
                                        building = m_building, issues, technician = m_technician, env = m_deps.exports,
                                        fetcher = m_deps.photos] {
        // The captures are copies made when the export starts, so a refresh during the writing
        // cannot mix two states of the records in one form.
        return writeMaintenancePdf(media, maintenance, elevator, building, issues, technician, env, fetcher);
    };
    co_await m_pdf->run(std::move(writing));
}
