/*
 * Builds the page on which a manager approves an issue found during a maintenance, with the cards
 * laid out once and their data taken from the issue. The constructor sets the parts and the
 * issue's own checklist, lays out the page, and then starts an asynchronous read of the linked
 * maintenance. When that read succeeds, its checklist replaces the first one, and just the
 * checklist summary and the maintenance card are redrawn, so what the manager has typed elsewhere
 * stays. The summary and the full-list dialog pass the same member list through one filter, which
 * keeps their contents in step. Approval gathers costs, payment status, remark and part notes into
 * a single service call.
 */
#include "screens/issues/approval/approve_maintenance_issue_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/form_field.h"
#include "layouts/page_scaffold.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/issue_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace AR = ApprovalRules;

namespace {

// The values are 0xAARRGGBB, and fromRgba() keeps the alpha byte, so the leading FF is needed for
// an opaque colour.
const QColor kMaintGreen = QColor::fromRgba(0xFF388E3C);
const QColor kMaintTeal = QColor::fromRgba(0xFF00897B);
const QColor kMaintBlue = QColor::fromRgba(0xFF1976D2);
const QColor kMaintRed = QColor::fromRgba(0xFFD32F2F);
const QColor kMaintGrey = QColor::fromRgba(0xFF757575);
const QColor kMaintOrange = QColor::fromRgba(0xFFF57C00);

// The marks of the full list's rows. Its rows are the suitable, the solved
// and the not applicable ones, so an open problem there is also "Yok".
const ChecklistView::Looks kMaintLooks{
    .solved = {QString(), kMaintTeal, QStringLiteral("build")},
    .suitable = {QString(), kMaintGreen, QStringLiteral("check_circle")},
    .unsuitable = {QString(), kMaintBlue, QStringLiteral("do_not_disturb")},
    .notApplicable = {QString(), kMaintBlue, QStringLiteral("do_not_disturb")},
    .none = {QString(), kMaintGrey, QStringLiteral("help")},
};

// The label is returned without a parent; the layout it is added to gives it one. Word wrap lets
// long technician texts grow downwards instead of widening the card.
QLabel* maintText(const QString& text, const QColor& color = AppColors::textPrimary, int weight = 400)
{
    QLabel* label = AppTypography::bodyMedium().withWeight(weight).withColor(color).label(text);
    label->setWordWrap(true);
    return label;
}

// Shown in the summary: suitable, unsuitable and solved, or not applicable.
QList<ChecklistItem> maintShownItems(const QList<ChecklistItem>& items)
{
    // A flag that was never set counts as false. An item marked unsuitable with no isSolved value
    // is therefore left out, while the same item with isSolved true is kept. The order of the
    // input is preserved.
    QList<ChecklistItem> shown;
    for (const ChecklistItem& i : items)
        if (i.isSuitable.value_or(false) || (i.isUnsuitable.value_or(false) && i.isSolved.value_or(false)) ||
            i.isNotApplicable.value_or(false))
            shown.append(i);
    return shown;
}

// One figure of the summary: icon, number and caption stacked and centred. The number's object
// name is built from the caption, so the caption "Uygun" gives "stat_Uygun"; changing a caption
// also changes the name by which the label can be found.
QWidget* maintStat(const QString& icon, int number, const QString& label, const QColor& color)
{
    auto* box = new QWidget;
    auto* column = Box::column(box, {0, 0, 0, 0}, 2);
    auto* i = new QLabel;
    i->setPixmap(AppIcons::pixmap(icon, color, 22));
    column->addWidget(i, 0, Qt::AlignHCenter);
    QLabel* n = AppTypography::titleMedium().withWeight(700).withColor(color).label(QString::number(number));
    n->setObjectName(QStringLiteral("stat_") + label);
    column->addWidget(n, 0, Qt::AlignHCenter);
    column->addWidget(AppTypography::bodySmall().withColor(kMaintGrey).label(label), 0, Qt::AlignHCenter);
    return box;
}

} // namespace

// Turns the status into the Turkish text of the status row. The switch has no default, so
// compilers that check enum switches can report a newly added status; a value outside the cases
// ends in an empty string.
QString ApproveMaintenanceIssueScreen::statusText(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty: return QStringLiteral("Arızalı");
    case IssueStatus::inProgress: return QStringLiteral("Devam Ediyor");
    case IssueStatus::paused: return QStringLiteral("Duraklatıldı");
    case IssueStatus::pendingApproval: return QStringLiteral("Çözüm Onay Bekliyor");
    case IssueStatus::resolved: return QStringLiteral("Çözüldü");
    }
    return {};
}

// The base class is initialised before m_deps, so deps.issues is read before deps is moved from.
// The moved issue is reached through m_issue from here on, not through the parameter.
ApproveMaintenanceIssueScreen::ApproveMaintenanceIssueScreen(Issue selectedMaintenanceApprovalIssue, ApprovalDeps deps,
                                                             const ScreenContext& context, QWidget* parent)
    : ApprovalScreenBase(std::move(selectedMaintenanceApprovalIssue), deps.issues,
                         QStringLiteral("ApproveMaintenanceIssueScreen"), context, parent),
      m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("approveMaintenanceIssueScreen"));
    // Parts and checklist are set before build(), because build() draws the part rows and the
    // first checklist summary right away.
    setParts(AR::partsForMaintenanceApproval(m_issue));
    // The checklist stored on the issue fills the page until the maintenance has been read, and
    // stays if that read fails. An issue without one starts with an empty list.
    m_checklistItems = m_issue.checklistItems.value_or(QList<ChecklistItem>());
    build();
    refresh();
    // loadMaintenanceData() dereferences detectedDuringMaintenanceId without a check of its own,
    // so it is started behind this test. Its completion callback is empty because the coroutine
    // updates the page and reports its errors itself.
    if (AR::isMaintenanceIssue(m_issue))
        QCoro::connect(loadMaintenanceData(), this, [] {});
    else
        Logger::warning(QStringLiteral("Issue %1 is not linked to a maintenance record.").arg(m_issue.id.value_or(QString())));
}

// Reads the linked maintenance and swaps its checklist into the page. Failures end in the catch
// block here, which shows them to the user, so the caller has nothing to handle.
OwnedTask<void> ApproveMaintenanceIssueScreen::loadMaintenanceData()
{
    // The screen can be closed while the read is waiting. The pointer then becomes null, and no
    // member may be touched after the co_await until it has been checked.
    QPointer<ApproveMaintenanceIssueScreen> self(this);
    m_loading = true;
    busyChanged();
    try {
        // Throwing sends a missing service down the same path as a failed read: logged, loading
        // state ended, message shown.
        if (!m_deps.maintenances)
            throw std::runtime_error("Bakım servisi yok");
        const Maintenance maintenance = co_await m_deps.maintenances->getMaintenance(*m_issue.detectedDuringMaintenanceId);
        if (!self)
            co_return;
        // A maintenance without a checklist state leaves this list empty, and the empty list still
        // replaces the issue's own. The summary then shows its "nothing to show" text.
        QList<ChecklistItem> items;
        if (!maintenance.currentChecklistState)
            Logger::warning(QStringLiteral("Maintenance has no checklist state"));
        else
            items = AR::checklistFromMaintenanceState(*maintenance.currentChecklistState);
        // Both members must be set before rebuildDynamic(), which draws from them. The loading
        // flag is likewise changed before busyChanged() is called.
        m_maintenance = maintenance;
        m_checklistItems = items;
        m_loading = false;
        rebuildDynamic();
        busyChanged();
    } catch (const std::exception& e) {
        // Logging uses no member, so it may come before the check. The check is repeated here
        // because a failing co_await jumps straight to this block, past the one above.
        Logger::error(QStringLiteral("Bakım verileri yüklenirken hata"), e);
        if (!self)
            co_return;
        m_loading = false;
        busyChanged();
        showError(QStringLiteral("İlişkili bakım verileri yüklenemedi: ") + Logger::errorText(e));
    }
}

// Called with the labour and costs already worked out. The field values are read into locals
// before the co_await, and nothing of the screen is used after it, so the write does not depend on
// the page still being open at that point.
OwnedTask<void> ApproveMaintenanceIssueScreen::sendApproval(std::optional<double> labour, AR::Costs costs)
{
    // the costs, payment status, remark and parts in one write: a second
    // write after the approval would find the issue resolved and be refused,
    // and a failure between the two left the approval without them
    const QString id = m_issue.id.value_or(QString());
    const PaymentStatus payment = isFree() ? PaymentStatus::free : PaymentStatus::unpaid;
    // An empty field is sent as no remark at all rather than as an empty string.
    std::optional<QString> remark;
    if (!remarkField()->text().isEmpty())
        remark = remarkField()->text();
    // notes that are no parts list stay as the technician wrote them
    std::optional<QString> notes;
    // With parts in the list, the notes are rewritten from them. With no parts, they are rewritten
    // too, unless the existing notes count as kept text; then the optional stays empty and no
    // notes are passed on.
    if (!parts().isEmpty() || !AR::notesAreKeptText(m_issue))
        notes = AR::partsNotesOf(parts());
    // The local shared pointer lives in the coroutine's frame and keeps the service alive until
    // the write has finished.
    std::shared_ptr<IssueService> issues = service();
    co_await issues->approveIssue(id, labour, costs.partsCost, remark, payment, notes);
}

// Brings the approve button and the page in line with isLoading(). The button is checked first
// because there may not be one yet.
void ApproveMaintenanceIssueScreen::busyChanged()
{
    if (approveButton())
        approveButton()->setBusy(isLoading());
    showBusyPage(isLoading());
}

// Makes the empty frame of a section. On a small screen the given icon is ignored and info_outline
// is used. Callers cast the result back to DetailCard with static_cast, so this must go on
// creating exactly that type or one derived from it.
QWidget* ApproveMaintenanceIssueScreen::card(const QString& title, const QString& icon, const QColor& accent,
                                             const QString& name)
{
    auto* c = new DetailCard(title, isDesktop() ? icon : QStringLiteral("info_outline"));
    c->setProperty("cardName", name);
    c->setAccent(accent);
    return c;
}

// Builds a new summary from the current m_checklistItems at each call; it does not follow later
// changes. rebuildDynamic() calls it again once the list has been replaced.
QWidget* ApproveMaintenanceIssueScreen::checklistSummary()
{
    auto* box = new QWidget;
    auto* column = Box::column(box, {0, 0, 0, 0}, 6);
    const QList<ChecklistItem> shown = maintShownItems(m_checklistItems);
    // With nothing to show, the method ends here, so there are no figures and no button for the
    // full list either.
    if (shown.isEmpty()) {
        column->addWidget(maintText(QStringLiteral("Kontrol listesinde gösterilecek uygun veya çözülmüş madde bulunamadı.")));
        return box;
    }
    // The three counts are independent: an item flagged both suitable and not applicable adds one
    // to each. Their sum can thus be higher than the number of items on the button below.
    int suitable = 0, solved = 0, missing = 0;
    QList<ChecklistItem> solvedItems;
    for (const ChecklistItem& i : shown) {
        suitable += i.isSuitable.value_or(false);
        if (i.isUnsuitable.value_or(false) && i.isSolved.value_or(false)) {
            ++solved;
            solvedItems.append(i);
        }
        missing += i.isNotApplicable.value_or(false);
    }
    auto* stats = new QFrame;
    stats->setStyleSheet(QStringLiteral("QFrame { background: #F5F5F5; border-radius: 8px; }"));
    auto* statRow = new QHBoxLayout(stats);
    statRow->addWidget(maintStat(QStringLiteral("check_circle"), suitable, QStringLiteral("Uygun"), kMaintGreen));
    statRow->addWidget(maintStat(QStringLiteral("build"), solved, QStringLiteral("Çözüldü"), kMaintTeal));
    statRow->addWidget(maintStat(QStringLiteral("do_not_disturb"), missing, QStringLiteral("Yok"), kMaintBlue));
    column->addWidget(stats);
    if (solved > 0) {
        column->addWidget(maintText(QStringLiteral("Çözülen Sorunlar (%1):").arg(solved), kMaintTeal, 600));
        // The heading gives the full count but at most three rows follow: with five solved items
        // it reads 5 and shows the first three. The rest can be seen in the dialog.
        for (int i = 0; i < std::min<qsizetype>(3, solvedItems.size()); ++i) {
            const ChecklistItem item = solvedItems[i];
            auto* row = new QFrame;
            row->setObjectName(QStringLiteral("solvedRow"));
            row->setStyleSheet(QStringLiteral("#solvedRow { background: #E0F2F1; border-radius: 6px; }"));
            auto* line = Box::row(row, {8, 4, 8, 4});
            auto* icon = new QLabel;
            icon->setPixmap(AppIcons::pixmap(QStringLiteral("build"), kMaintTeal, 16));
            line->addWidget(icon);
            line->addWidget(maintText(item.title), 1);
            // The info button appears just for items that have a solution text.
            if (item.solutionNotes && !item.solutionNotes->isEmpty()) {
                auto* info = new QToolButton;
                info->setIcon(AppIcons::icon(QStringLiteral("info_outline"), kMaintTeal, 16));
                info->setObjectName(QStringLiteral("solvedInfo"));
                info->setAutoRaise(true);
                // The lambda holds its own copy of the item, so a click does not depend on
                // m_checklistItems, which loading may replace.
                connect(info, &QToolButton::clicked, this,
                        [this, item] { ApprovalViews::showChecklistItemDetails(this, item); });
                line->addWidget(info);
            }
            column->addWidget(row);
        }
    }
    // The number is that of the filtered items, the same ones the dialog lists. Of ten items with
    // two unsolved problems, the button says 8.
    auto* all = new QPushButton(AppIcons::icon(QStringLiteral("list"), AppColors::primary, 18),
                                QStringLiteral("Tüm kontrol listesini görüntüle (%1 madde)").arg(shown.size()));
    all->setObjectName(QStringLiteral("allChecklist"));
    all->setFlat(true);
    connect(all, &QPushButton::clicked, this, &ApproveMaintenanceIssueScreen::showAllChecklistDialog);
    column->addWidget(all, 0, Qt::AlignHCenter);
    return box;
}

// Filters the list anew when opened, so after loading it shows the maintenance's items rather than
// those the issue came with.
void ApproveMaintenanceIssueScreen::showAllChecklistDialog()
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Kontrol Listesi Detayları"), .width = 600}, this);
    dialog->setObjectName(QStringLiteral("allChecklistDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(6);
    for (const ChecklistItem& item : maintShownItems(m_checklistItems)) {
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("checkRow"));
        row->setStyleSheet(QStringLiteral("#checkRow { border: 1px solid #E0E0E0; border-radius: 6px; }"));
        auto* line = new QHBoxLayout(row);
        // Problem and solution texts are added just for solved items; the other rows show the mark
        // and the title.
        const bool solved = ChecklistView::stateOf(item) == ChecklistView::State::solved;
        const ChecklistView::Look& look = kMaintLooks.of(item);
        auto* i = new QLabel;
        i->setPixmap(AppIcons::pixmap(look.icon, look.color, 20));
        line->addWidget(i, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->addWidget(maintText(item.title, AppColors::textPrimary, 600));
        if (solved && item.description && !item.description->isEmpty())
            texts->addWidget(maintText(QStringLiteral("Sorun: ") + *item.description, kMaintGrey));
        if (solved && item.solutionNotes && !item.solutionNotes->isEmpty())
            texts->addWidget(maintText(QStringLiteral("Çözüm: ") + *item.solutionNotes, kMaintTeal.darker(130)));
        line->addLayout(texts, 1);
        column->addWidget(row);
    }
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    // A resizable content widget follows the width of the scroll area, so the wrapped texts break
    // at the dialog's edge. setWidget() also hands the content over to the scroll area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setMinimumHeight(400);
    dialog->setContent(scroll);
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    dialog->openAndForget();
}

// Redraws the two parts that depend on the maintenance. The rest of the page, including the remark
// field and the part rows, is left alone so that typed input survives.
void ApproveMaintenanceIssueScreen::rebuildDynamic()
{
    if (m_checklistBox) {
        QLayout* layout = m_checklistBox->layout();
        // takeAt() passes ownership of the layout item to the caller, and deleting the item does
        // not delete its widget, so both are released separately. deleteLater() puts off the
        // widget's end until control is back in the event loop.
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        layout->addWidget(checklistSummary());
    }
    // The card is added once: m_maintenanceCard is set below and stops a second call from adding
    // another. Before the maintenance has been read, the slot stays empty.
    if (m_maintenanceSlot && m_maintenance && !m_maintenanceCard) {
        auto* c = static_cast<DetailCard*>(card(QStringLiteral("İlişkili Bakım Bilgileri"), QStringLiteral("build_circle"),
                                                kMaintBlue, QStringLiteral("maintenanceCard")));
        c->rows()->addWidget(ApprovalViews::infoRow(QStringLiteral("tag"), QStringLiteral("Bakım ID"), m_maintenance->id));
        c->rows()->addWidget(ApprovalViews::infoRow(QStringLiteral("event"), QStringLiteral("Bakım Tarihi"),
                                                    AR::dayText(m_maintenance->date)));
        m_maintenanceSlot->layout()->addWidget(c);
        m_maintenanceCard = c;
    }
}

// Lays out both forms of the page in one pass and remembers the two containers that
// rebuildDynamic() fills later. It runs once, from the constructor, followed by refresh().
void ApproveMaintenanceIssueScreen::build()
{
    const bool desktop = isDesktop();
    QVBoxLayout* column = nullptr;
    QWidget* host = pageStack(desktop ? QColor::fromRgba(0xFFF5F5F5) : QColor(Qt::white), column);

    // On a small screen both names point to the same column, so the order of the addWidget() calls
    // below is the order on the page. On desktop they become two separate columns, and moving a
    // card matters just within its own side.
    QVBoxLayout* left = column;
    QVBoxLayout* right = column;
    if (desktop) {
        auto* columns = new QHBoxLayout;
        columns->setSpacing(16);
        left = new QVBoxLayout;
        right = new QVBoxLayout;
        left->setSpacing(12);
        right->setSpacing(12);
        // The stretch factors share the width 3 to 2: 1016 pixels less the spacing of 16 gives
        // about 600 and 400, as far as the contents' minimum widths allow.
        columns->addLayout(left, 3);
        columns->addLayout(right, 2);
        column->addLayout(columns);
        column->addStretch(1);
    }

    // the issue
    auto* info = static_cast<DetailCard*>(card(QStringLiteral("Arıza Bilgileri"), QStringLiteral("report_problem"),
                                               AppColors::primary, QStringLiteral("issueCard")));
    if (desktop) {
        QLabel* badge = AppTypography::labelSmall().withWeight(700).withColor(Qt::white).label(
            m_issue.isUrgent ? QStringLiteral("ACİL ARIZA") : QStringLiteral("NORMAL ARIZA"));
        badge->setObjectName(QStringLiteral("urgencyBadge"));
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 3px 10px;")
                                 .arg((m_issue.isUrgent ? kMaintRed : AppColors::primary).name()));
        info->addHeaderWidget(badge);
    }
    // Just the desktop page puts a placeholder for a missing building name; the small screen shows
    // the empty value.
    const QString building = desktop && m_issue.buildingName.isEmpty() ? QStringLiteral("Belirtilmemiş") : m_issue.buildingName;
    info->rows()->addWidget(ApprovalViews::infoRow(QStringLiteral("business"), QStringLiteral("Bina"), building));
    info->rows()->addWidget(ApprovalViews::infoRow(QStringLiteral("elevator"), QStringLiteral("Asansör ID"), m_issue.elevatorId));
    if (desktop)
        info->rows()->addWidget(ApprovalViews::infoRow(QStringLiteral("info"), QStringLiteral("Durum"), statusText(m_issue.status)));
    const QString urgency = m_issue.isUrgent ? QStringLiteral("Acil") : QStringLiteral("Normal");
    if (desktop)
        info->rows()->addWidget(ApprovalViews::infoRow(QStringLiteral("priority_high"), QStringLiteral("Aciliyet"), urgency));
    info->rows()->addWidget(ApprovalViews::infoRow(QStringLiteral("schedule"), QStringLiteral("Bildirim Tarihi"),
                                                   AR::timeText(m_issue.reportTime)));
    // Desktop leaves the row out when there is no technician id, and shows the id when the name is
    // missing. The small screen keeps the row in every case and falls back to "Belirtilmemiş".
    if (!desktop || m_issue.technicianId)
        info->rows()->addWidget(ApprovalViews::infoRow(
            QStringLiteral("engineering"), QStringLiteral("Teknisyen"),
            m_issue.technicianName.value_or(desktop ? m_issue.technicianId.value_or(QString()) : QStringLiteral("Belirtilmemiş"))));
    if (!desktop) {
        info->rows()->addWidget(ApprovalViews::infoRow(m_issue.isUrgent ? QStringLiteral("warning") : QStringLiteral("info"),
                                                       QStringLiteral("Aciliyet"), urgency));
        info->rows()->addWidget(ApprovalViews::infoRow(QStringLiteral("info"), QStringLiteral("Durum"), statusText(m_issue.status)));
    }
    left->addWidget(info);
    // An empty holder keeps the place between the issue and its description, so the maintenance
    // card lands there although it arrives after the later cards have been added.
    m_maintenanceSlot = new QWidget;
    Box::column(m_maintenanceSlot, {0, 0, 0, 0});
    left->addWidget(m_maintenanceSlot);

    auto* description = static_cast<DetailCard*>(card(QStringLiteral("Asıl Arıza Açıklaması"), QStringLiteral("description"),
                                                      desktop ? AppColors::primary : QColor::fromRgba(0xFF424242),
                                                      QStringLiteral("descriptionCard")));
    description->rows()->addWidget(
        maintText(m_issue.description.isEmpty() ? QStringLiteral("Açıklama girilmemiş.") : m_issue.description));
    left->addWidget(description);

    auto* checklist = static_cast<DetailCard*>(card(QStringLiteral("Kontrol Listesi Sonucu"), QStringLiteral("checklist"),
                                                    desktop ? AppColors::primary : kMaintOrange, QStringLiteral("checklistCard")));
    // The box stays in the card for good and just its content is exchanged, which keeps the card's
    // position when the checklist is reloaded.
    m_checklistBox = new QWidget;
    auto* checklistLayout = Box::column(m_checklistBox, {0, 0, 0, 0});
    checklistLayout->addWidget(checklistSummary());
    checklist->rows()->addWidget(m_checklistBox);
    left->addWidget(checklist);

    auto* resolution = static_cast<DetailCard*>(card(QStringLiteral("Teknisyen Çözüm Açıklaması"), QStringLiteral("task_alt"),
                                                     desktop ? AppColors::primary : kMaintGreen, QStringLiteral("resolutionCard")));
    resolution->rows()->addWidget(maintText(m_issue.resolution && !m_issue.resolution->isEmpty()
                                                ? *m_issue.resolution
                                                : QStringLiteral("Çözüm açıklaması girilmemiş.")));
    left->addWidget(resolution);

    const QStringList photos = m_issue.images.value_or(QStringList());
    // Without photos, desktop drops the card altogether, while the small screen shows it with a
    // line saying that none were added.
    if (!desktop || !photos.isEmpty()) {
        auto* photoCard = static_cast<DetailCard*>(card(QStringLiteral("Fotoğraflar"), QStringLiteral("photo_library"),
                                                        desktop ? AppColors::primary : kMaintBlue, QStringLiteral("photosCard")));
        if (photos.isEmpty()) {
            QLabel* none = maintText(QStringLiteral("Teknisyen tarafından fotoğraf eklenmedi."), kMaintGrey);
            QFont f = none->font();
            f.setItalic(true);
            none->setFont(f);
            photoCard->rows()->addWidget(none);
        } else {
            // No media records are passed, so the tiles come from the issue's own links, three to
            // a row and without captions.
            photoCard->rows()->addWidget(ApprovalViews::mediaGrid(photos, {}, 3, false));
        }
        left->addWidget(photoCard);
    }
    // Pushes the left cards to the top when the right column is taller. On a small screen left is
    // the whole page, and a stretch here would open a gap before the parts card.
    if (desktop)
        left->addStretch(1);

    auto* partsCard = static_cast<DetailCard*>(card(desktop ? QStringLiteral("Kullanılan Malzemeler")
                                                            : QStringLiteral("Kullanılan Malzemeler ve Fiyatlandırma"),
                                                    QStringLiteral("inventory_2"),
                                                    desktop ? AppColors::primary : QColor::fromRgba(0xFF616161),
                                                    QStringLiteral("pricingCard")));
    partsCard->rows()->addWidget(partRows(QStringLiteral("Malzeme kullanılmadı.")));
    // The row is kept in a variable because the refresher below hides and shows it.
    QWidget* labour = laborRow(desktop);
    partsCard->rows()->addWidget(labour);
    partsCard->rows()->addWidget(freeRow(desktop));
    right->addWidget(partsCard);

    auto* cost = static_cast<DetailCard*>(card(QStringLiteral("Toplam Maliyet"), QStringLiteral("payments"),
                                               AppColors::primary, QStringLiteral("costCard")));
    cost->rows()->addWidget(costSummary(false));
    right->addWidget(cost);
    // The refresher is stored and run later, so it watches the two widgets through guarded
    // pointers and skips one that has been deleted.
    QPointer<QWidget> labourGuard(labour);
    QPointer<DetailCard> costGuard(cost);
    // Marking the repair as free hides the labour row and turns the cost card green; taking the
    // mark back restores both. sendApproval() reads the same isFree() for the payment status.
    addRefresher([this, labourGuard, costGuard] {
        if (labourGuard)
            labourGuard->setVisible(!isFree());
        if (costGuard)
            costGuard->setAccent(isFree() ? kMaintGreen : AppColors::primary);
    });

    auto* remark = static_cast<DetailCard*>(card(desktop ? QStringLiteral("Yönetici Notu")
                                                         : QStringLiteral("Yönetici Notu / Açıklama"),
                                                 QStringLiteral("edit_note"), AppColors::primary, QStringLiteral("remarkCard")));
    remark->rows()->addWidget(remarkField());
    right->addWidget(remark);
    // The approve button gets a card of its own at the end of the right column on desktop; on a
    // small screen it stands directly below the remark.
    if (desktop) {
        auto* approval = static_cast<DetailCard*>(card(QStringLiteral("Onay İşlemi"), QStringLiteral("check_circle"),
                                                       kMaintGreen, QStringLiteral("approvalCard")));
        approval->rows()->addWidget(approveButtonView());
        right->addWidget(approval);
        right->addStretch(1);
    } else {
        column->addWidget(approveButtonView());
        column->addStretch(1);
    }

    // The page content goes into the screen's own layout last. Just the small screen wraps it in a
    // scaffold with a title bar.
    auto* layout = Box::column(this, {0, 0, 0, 0});
    if (desktop) {
        layout->addWidget(host);
    } else {
        auto* appBar = new CustomAppBar({.title = QStringLiteral("Bakım Arızası Onaylama"), .backgroundColor = AppColors::primary});
        layout->addWidget(new PageScaffold(appBar, host));
    }
}
