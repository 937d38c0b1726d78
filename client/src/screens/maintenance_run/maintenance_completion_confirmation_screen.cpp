/*
 * Asks the technician what to do with the unsolved items of a maintenance and then completes it.
 * The constructor collects the unsuitable checklist items and gives each a choice in m_options;
 * the cards are redrawn from that state after every change. On confirmation, confirmCompletion()
 * copies the state into a Completion and hands it to writeCompletion(), which checks the place,
 * then writes the issue, the note, the persistent issues and last the completion itself. The
 * returned Outcome or a thrown error decides whether the page closes or offers its buttons again.
 */
#include "screens/maintenance_run/maintenance_completion_confirmation_screen.h"

#include "layouts/box_layouts.h"
#include "screens/maintenance_run/maintenance_completions.h"

#include "components/app_dialog.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "components/simple_views.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "services/edge_function_service.h"
#include "screens/onsite/work_location_check.h"
#include "screens/maintenance_run/work_edits.h"
#include "services/google_maps_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/interfaces/i_system_configuration_service.h"
#include "services/issue_service.h"
#include "services/qr_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/uuid.h"
#include "components/app_bars.h"
#include "theme/shades.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {


// A choice box: radio mark and label; the chosen one tinted in its colour.
QPushButton* doneChoice(const QString& text, bool chosen, const QColor& color)
{
    // Only the look depends on chosen: the click handlers are connected by the caller, and a
    // changed choice appears because rebuild() creates new boxes. The background is written as
    // HexArgb since the plain colour name would drop the opacity, while the border and text use
    // the full colour.
    auto* box = new QPushButton((chosen ? QStringLiteral("◉  ") : QStringLiteral("○  ")) + text);
    box->setCheckable(true);
    box->setChecked(chosen);
    box->setMinimumHeight(56);
    box->setStyleSheet(
        chosen ? QStringLiteral("QPushButton { background: %1; border: 2px solid %2; border-radius: 8px; color: %2; "
                                "font-weight: 700; padding: 6px; }")
                     .arg(AppColors::withOpacity(color, 12).name(QColor::HexArgb), color.name())
               : QStringLiteral("QPushButton { background: white; border: 1px solid #BDBDBD; border-radius: 8px; "
                                "color: #424242; padding: 6px; }"));
    return box;
}

// One handed-on item: its title and what the technician wrote of it.
QString handOverLine(const ChecklistItem& item)
{
    // A missing description and one of blanks only are treated alike. Title "Kapı" with " ses
    // yapıyor " gives "- Kapı: ses yapıyor"; with "  " it gives "- Kapı", without a dangling
    // colon.
    const QString description = item.description.value_or(QString()).trimmed();
    return QStringLiteral("- ") + item.title + (description.isEmpty() ? QString() : QStringLiteral(": ") + description);
}

} // namespace

// The issue id and note key are taken once, so every confirmation on this page sends the same two
// values, also after an error. They are read from m_handOver, as the parameter has been moved from
// by then; m_handOver therefore has to be declared before them in the class.
MaintenanceCompletionConfirmationScreen::MaintenanceCompletionConfirmationScreen(MaintenanceHandOver handOver,
                                                                                 MaintenanceRunDeps deps,
                                                                                 const ScreenContext& context,
                                                                                 QWidget* parent)
    : Screen(context, parent), m_handOver(std::move(handOver)), m_deps(std::move(deps)), m_issueId(MaintenanceCompletions::issueId(m_handOver.maintenanceId)),
      m_noteKey(MaintenanceCompletions::noteKey(m_handOver.maintenanceId))
{
    setObjectName(QStringLiteral("MaintenanceCompletionConfirmationScreen"));
    if (m_deps.issues)
        m_issueService = keptByItsTasks<IssueService>(*m_deps.issues);
    // An item without an isUnsuitable value counts as suitable. Choices are keyed by title, so two
    // items with the same title share one choice. Solved items are entered as well, because the
    // checklist sent later carries an option for every unsuitable item.
    for (const ChecklistItem& item : m_handOver.checklist)
        if (item.isUnsuitable.value_or(false)) {
            m_unsuitable.append(item);
            m_options.insert(item.title, QString::fromLatin1(noteOnly));
        }

    auto* outer = Box::column(this, {0, 0, 0, 0});
    auto* page = new QWidget;
    auto* pageLayout = Box::column(page, {0, 0, 0, 0}, 0);
    auto* bodyHost = new QWidget;
    m_stack = new QStackedLayout(bodyHost);
    auto* loading = new QWidget;
    auto* center = new QVBoxLayout(loading);
    center->addStretch();
    center->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    center->addStretch();
    // The order of the two pages matters: setProcessing() switches by index, 0 for the loading
    // view and 1 for the cards. The first page added becomes the current one, which is why the
    // scroll area is selected explicitly below.
    m_stack->addWidget(loading);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("doneColumn"));
    m_cards = Box::column(m_content, {12, 12, 12, 12}, 12);
    QScrollArea* scroll = verticalScrollArea(m_content, nullptr);
    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
    pageLayout->addWidget(bodyHost, 1);

    auto* buttons = new QWidget;
    auto* row = Box::row(buttons, {12, 8, 12, 8});
    m_cancel = new QPushButton(QStringLiteral("İptal"));
    m_cancel->setObjectName(QStringLiteral("doneCancel"));
    m_cancel->setMinimumHeight(44);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #BDBDBD; border-radius: 8px; background: white; color: #424242; font-weight: 600; }"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (PageNavigator* navigator = pages())
            navigator->pop();
    });
    m_confirm = new BusyButton(QStringLiteral("Bakımı Tamamla"));
    m_confirm->setObjectName(QStringLiteral("doneConfirm"));
    m_confirm->setMinimumHeight(44);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; "
                                            "font-weight: 700; } QPushButton:disabled { background: #A5D6A7; }")
                                 .arg(Shades::green500.name()));
    startsRequest(m_confirm, [this] { return confirmCompletion(); });
    row->addWidget(m_cancel, 1);
    row->addWidget(m_confirm, 2);
    pageLayout->addWidget(new SafeBottomBar(buttons));
    outer->addWidget(new PageScaffold(new CustomAppBar({.title = QStringLiteral("Bakım Tamamlama")}), page));
    rebuild();
}

MaintenanceCompletionConfirmationScreen::~MaintenanceCompletionConfirmationScreen() = default;

QWidget* MaintenanceCompletionConfirmationScreen::body() const
{
    return m_content;
}

// A missing isSolved value counts as not solved, here and in every other place that filters
// m_unsuitable.
bool MaintenanceCompletionConfirmationScreen::hasUnresolvedItems() const
{
    for (const ChecklistItem& item : m_unsuitable)
        if (!item.isSolved.value_or(false))
            return true;
    return false;
}

bool MaintenanceCompletionConfirmationScreen::hasItemsForIssueCreation() const
{
    for (const ChecklistItem& item : m_unsuitable)
        if (!item.isSolved.value_or(false) && m_options.value(item.title) == QLatin1String(createIssue))
            return true;
    return false;
}

void MaintenanceCompletionConfirmationScreen::setOption(const QString& title, const QString& option)
{
    // Choices are frozen while a completion runs, and an unknown title is ignored instead of
    // adding an entry. The same choice again still rebuilds: the click has toggled the checkable
    // button, and the new one gets its proper checked state.
    if (m_processing || !m_options.contains(title))
        return;
    m_options.insert(title, option);
    rebuild();
}

void MaintenanceCompletionConfirmationScreen::setSeverity(IssueSeverity severity)
{
    if (m_processing)
        return;
    m_severity = severity;
    rebuild();
}

// The flag, the visible page and the buttons change together. confirmCompletion(), setOption() and
// setSeverity() all test the flag, so it must be cleared on each path that leaves the user on this
// page.
void MaintenanceCompletionConfirmationScreen::setProcessing(bool processing)
{
    m_processing = processing;
    m_stack->setCurrentIndex(processing ? 0 : 1);
    m_cancel->setEnabled(!processing);
    m_confirm->setEnabled(!processing);
    m_confirm->setBusy(processing);
}

// The cards ------------------------------------------------------------------------------

void MaintenanceCompletionConfirmationScreen::rebuild()
{
    // takeAt() hands over the layout item but does not delete its widget, so both are removed
    // here. The final stretch has no widget and only its item is deleted. Widgets go through
    // deleteLater() so that one still handling an event is not destroyed under it.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_cards->addWidget(headerCard());
    m_cards->addWidget(infoCard());
    // Three cases: nothing unsuitable shows the all-clear card, at least one unsolved item shows
    // the list, and unsuitable items that are all solved show neither.
    if (m_unsuitable.isEmpty())
        m_cards->addWidget(noIssuesCard());
    else if (hasUnresolvedItems())
        m_cards->addWidget(unsuitableItemsCard());
    // Severity belongs to the issue alone, so the card comes and goes with the choices. As every
    // item starts as noteOnly, it is absent when the page opens.
    if (hasItemsForIssueCreation())
        m_cards->addWidget(severityCard());
    m_cards->addStretch();
}

QWidget* MaintenanceCompletionConfirmationScreen::headerCard()
{
    auto* card = new DetailCard(QStringLiteral("Bakım Tamamlama Onayı"), QStringLiteral("task_alt"));
    QLabel* text = AppTypography::bodyMedium().label(
        QStringLiteral("Bakımı tamamlamak üzeresiniz. Çözülmemiş madde bulunmuyorsa bakım doğrudan tamamlanacaktır. "
                       "Eğer çözülmemiş maddeler varsa, bu maddeler için otomatik olarak bir arıza kaydı "
                       "oluşturulacaktır."));
    text->setWordWrap(true);
    card->rows()->addWidget(text);
    return card;
}

QWidget* MaintenanceCompletionConfirmationScreen::infoCard()
{
    auto* box = new TintedBox(Shades::blue500);
    auto* line = new QHBoxLayout;
    line->addWidget(new IconView(QStringLiteral("info"), Shades::blue500, 22), 0, Qt::AlignTop);
    QLabel* text = AppTypography::bodyMedium().label(
        QStringLiteral("Çözülmeyen sorunlar için otomatik olarak tek bir arıza kaydı oluşturulacaktır."));
    text->setWordWrap(true);
    line->addWidget(text, 1);
    box->rows()->addLayout(line);
    return box;
}

QWidget* MaintenanceCompletionConfirmationScreen::noIssuesCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("doneNoIssues"));
    // The selector names this one object, so the white background and rounding are not inherited
    // by the icon and labels inside.
    card->setStyleSheet(QStringLiteral("#doneNoIssues { background: white; border-radius: 12px; }"));
    auto* column = Box::column(card, {16, 16, 16, 16});
    column->addWidget(new IconView(QStringLiteral("check_circle"), Shades::green500, 48), 0, Qt::AlignHCenter);
    column->addWidget(AppTypography::titleMedium().label(QStringLiteral("Tüm kontroller uygun durumda")), 0,
                      Qt::AlignHCenter);
    column->addWidget(AppTypography::bodyMedium()
                          .withColor(AppColors::textSecondary)
                          .label(QStringLiteral("Bakım tamamlanmaya hazır")),
                      0, Qt::AlignHCenter);
    return card;
}

QWidget* MaintenanceCompletionConfirmationScreen::unsuitableItemsCard()
{
    auto* card = new DetailCard(QStringLiteral("Uygunsuz Bulunan Maddeler"), QStringLiteral("warning"));
    card->setProperty("section", QStringLiteral("doneUnsuitable"));
    card->setTitleColor(Shades::orange500);
    card->setIconTint(Shades::orange500);
    card->rows()->addWidget(AppTypography::bodyMedium().label(QStringLiteral("Aşağıdaki maddeler için işlem seçin:")));
    for (const ChecklistItem& item : m_unsuitable) {
        // Solved items need no decision and get no box; confirmCompletion() skips them in the same
        // way when it divides the items.
        if (item.isSolved.value_or(false))
            continue;
        auto* box = new TintedBox(Shades::orange500);
        box->setObjectName(QStringLiteral("doneItem"));
        box->setProperty("title", item.title);
        auto* head = new QHBoxLayout;
        head->addWidget(new IconView(QStringLiteral("warning_amber"), Shades::orange500, 20), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        QLabel* title = AppTypography::bodyMedium().withWeight(700).label(item.title);
        title->setWordWrap(true);
        texts->addWidget(title);
        if (item.description && !item.description->isEmpty()) {
            QLabel* d = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(*item.description);
            d->setWordWrap(true);
            texts->addWidget(d);
        }
        head->addLayout(texts, 1);
        box->rows()->addLayout(head);
        box->rows()->addWidget(AppTypography::bodySmall().withWeight(600).label(QStringLiteral("İşlem Seçin:")));
        auto* choices = new QHBoxLayout;
        const QString current = m_options.value(item.title);
        QPushButton* issue = doneChoice(QStringLiteral("Arıza Kaydı\nOluştur"),
                                        current == QLatin1String(createIssue), AppColors::primary);
        issue->setObjectName(QStringLiteral("doneCreateIssue"));
        QPushButton* note = doneChoice(QStringLiteral("Arızaları\nNot Al"), current == QLatin1String(noteOnly), Shades::blue500);
        note->setObjectName(QStringLiteral("doneNoteOnly"));
        // The handlers run after this loop is over, so they keep their own copy of the title
        // instead of a reference to the item.
        const QString t = item.title;
        // setOption() rebuilds the cards and thereby discards the clicked button. The zero timer
        // lets the click finish first, and with this as its context the call is dropped if the
        // screen is destroyed before it fires.
        connect(issue, &QPushButton::clicked, this,
                [this, t] { QTimer::singleShot(0, this, [this, t] { setOption(t, QString::fromLatin1(createIssue)); }); });
        connect(note, &QPushButton::clicked, this,
                [this, t] { QTimer::singleShot(0, this, [this, t] { setOption(t, QString::fromLatin1(noteOnly)); }); });
        choices->addWidget(issue);
        choices->addWidget(note);
        box->rows()->addLayout(choices);
        card->rows()->addWidget(box);
    }
    return card;
}

QWidget* MaintenanceCompletionConfirmationScreen::severityCard()
{
    auto* card = new DetailCard(QStringLiteral("Arıza Şiddeti"), QStringLiteral("priority_high"));
    card->setProperty("section", QStringLiteral("doneSeverity"));
    QLabel* text = AppTypography::bodyMedium().label(
        QStringLiteral("Arıza kaydı oluşturulacak maddeler için arıza şiddetini seçin:"));
    text->setWordWrap(true);
    card->rows()->addWidget(text);
    auto* row = new QHBoxLayout;
    const struct {
        IssueSeverity severity;
        const char* text;
        QColor color;
    } options[] = {{IssueSeverity::LOW, "Düşük", Shades::green500},
                   {IssueSeverity::MEDIUM, "Orta", Shades::orange500},
                   {IssueSeverity::HIGH, "Yüksek", Shades::red500}};
    for (const auto& o : options) {
        const bool chosen = m_severity == o.severity;
        QPushButton* box = doneChoice(QString::fromUtf8(o.text), chosen, chosen ? o.color : Shades::grey500);
        // Replaces the radio mark that doneChoice() put in front. With MEDIUM chosen the row reads
        // "Düşük", "✓  Orta", "Yüksek", and only the middle box is tinted.
        box->setText((chosen ? QStringLiteral("✓  ") : QString()) + QString::fromUtf8(o.text));
        box->setObjectName(QStringLiteral("doneSeverityOption"));
        box->setProperty("severity", int(o.severity));
        const IssueSeverity s = o.severity;
        connect(box, &QPushButton::clicked, this, [this, s] { QTimer::singleShot(0, this, [this, s] { setSeverity(s); }); });
        row->addWidget(box);
    }
    card->rows()->addLayout(row);
    return card;
}

// The completion -----------------------------------------------------------------------------

QJsonObject MaintenanceCompletionConfirmationScreen::noteMap(const MaintenanceHandOver& handOver, const QString& key,
                                                             const QList<ChecklistItem>& items, const User& user,
                                                             const Elevator& elevator, const Building& building)
{
    // The same items go out twice: as readable lines inside the content and as full JSON in
    // sourceMaintenanceChecklistItems. Both lists are filled in one loop, so they keep the same
    // order.
    QStringList lines;
    QJsonArray source;
    for (const ChecklistItem& item : items) {
        lines.append(handOverLine(item));
        source.append(item.toJson());
    }
    const QString content = QStringLiteral("Bakım sırasında tespit edilen ancak çözülmeyen sorunlar:\n") +
        lines.join(QLatin1Char('\n')) +
        QStringLiteral("\n\nBu sorunlar gelecek bakımlarda otomatik olarak kontrol edilecektir.");
    // A building without a manager sends an explicit JSON null, so the customer_code key is
    // present in every note.
    const QJsonValue customerCode =
        building.manager ? QJsonValue(building.manager->customerCode) : QJsonValue(QJsonValue::Null);
    // Built from the arguments alone. The items are those chosen for the note, so
    // unsuitable_items_count leaves out items that go into the issue: with three unsolved items of
    // which one becomes an issue, it is 2. An elevator without a name is sent under its serial
    // number.
    return QJsonObject{
        {QStringLiteral("technicianId"), user.id},
        {QStringLiteral("title"), QStringLiteral("Bakım Sırasında Tespit Edilen Sorunlar - ") + building.name},
        {QStringLiteral("content"), content},
        {QStringLiteral("noteType"), QStringLiteral("system_generated")},
        {QStringLiteral("priority"), QStringLiteral("medium")},
        {QStringLiteral("category"), QStringLiteral("maintenance")},
        {QStringLiteral("buildingId"), building.id},
        {QStringLiteral("elevatorId"), handOver.elevatorId},
        {QStringLiteral("maintenanceId"), handOver.maintenanceId},
        {QStringLiteral("addToAgenda"), false},
        {QStringLiteral("issueHandlingOption"), QStringLiteral("note_only")},
        {QStringLiteral("sourceMaintenanceChecklistItems"), source},
        {QStringLiteral("sourceMaintenanceId"), handOver.maintenanceId},
        {QStringLiteral("relatedBuildingInfo"),
         QJsonObject{{QStringLiteral("name"), building.name},
                     {QStringLiteral("address"), building.address},
                     {QStringLiteral("customer_code"), customerCode}}},
        {QStringLiteral("relatedElevatorInfo"),
         QJsonObject{{QStringLiteral("name"), elevator.name.isEmpty() ? elevator.serialNumber : elevator.name},
                     {QStringLiteral("serial_number"), elevator.serialNumber},
                     {QStringLiteral("brand"), elevator.brand},
                     {QStringLiteral("model"), elevator.model}}},
        {QStringLiteral("relatedMaintenanceInfo"),
         QJsonObject{{QStringLiteral("maintenance_id"), handOver.maintenanceId},
                     {QStringLiteral("date"), DateTimeUtils::toIso(FirmTime::now())},
                     {QStringLiteral("unsuitable_items_count"), int(items.size())}}},
        // a retry of this completion finds the note of the first attempt
        {QStringLiteral("idempotencyKey"), key},
    };
}

// The arguments are taken by value because the coroutine's frame must own them across its waits.
// Errors end here and are logged, so a failure in this step does not stop writeCompletion() from
// completing the maintenance.
QCoro::Task<void> MaintenanceCompletionConfirmationScreen::updatePersistentIssues(MaintenanceRunDeps deps,
                                                                                  MaintenanceHandOver handOver,
                                                                                  QList<ChecklistItem> items,
                                                                                  QString userId)
{
    try {
        // One request per item, each waited for before the next. A reply without a true success is
        // logged and the loop goes on, while an exception ends the loop and leaves the remaining
        // items unsent. The count logged at the end is the number of items handled, refused ones
        // included.
        for (const ChecklistItem& item : items) {
            QJsonObject data;
            data.insert(QStringLiteral("elevatorId"), handOver.elevatorId);
            data.insert(QStringLiteral("checklistItemTitle"), item.title);
            data.insert(QStringLiteral("detectedBy"), userId);
            data.insert(QStringLiteral("maintenanceId"), handOver.maintenanceId);
            QJsonObject body;
            body.insert(QStringLiteral("action"), QStringLiteral("upsertPersistentIssue"));
            body.insert(QStringLiteral("data"), data);
            const QJsonObject reply =
                co_await deps.functions->callFunction(QStringLiteral("maintenance-operations"), body);
            if (reply.value(QStringLiteral("success")).toBool() != true)
                Logger::warning(QStringLiteral("Persistent issue güncellenemedi: %1 - %2")
                                    .arg(item.title, reply.value(QStringLiteral("error")).toString()));
        }
        Logger::info(QStringLiteral("Persistent issues güncellendi: %1 madde").arg(items.size()));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Persistent issues güncellenirken hata"), e);
    }
}

QCoro::Task<MaintenanceCompletionConfirmationScreen::Outcome>
MaintenanceCompletionConfirmationScreen::writeCompletion(Completion work, QPointer<QWidget> page,
                                                         std::function<void()> beforeDialog)
{
    // Both references point into work, which is a by-value parameter and so lives in the
    // coroutine's frame until the end. Work only with it and the arguments here, not with the
    // screen, which may be closed during any of the waits.
    const MaintenanceHandOver& handOver = work.handOver;
    const MaintenanceRunDeps& deps = work.deps;
    // The place is checked for technicians and managers; other roles, or no user at all, go
    // straight on. It comes before every write, so a refusal leaves no issue, note or completion
    // behind.
    if (work.user && (work.user->role == UserRole::technician || work.user->role == UserRole::manager)) {
        // the refusals are shown over the page while it is open
        WorkLocationCheck check{.maps = deps.maps,
                                .configuration = deps.configuration,
                                .elevators = deps.elevators,
                                .buildings = deps.buildings,
                                .purpose = QStringLiteral("Bakımı tamamlamak"),
                                .subject = QStringLiteral("maintenance completion"),
                                .beforeDialog = std::move(beforeDialog)};
        // the call made before the wait: no temporaries of a suspended expression
        auto checking = checkWorkLocation(page, check, handOver.elevatorId, work.user->id);
        if (!co_await std::move(checking))
            co_return Outcome::notAtTheBuilding;
    }
    // All items chosen for an issue become one issue with one line each, at the single severity
    // picked on the page. An exception from this call is not caught here: it reaches
    // confirmCompletion(), and the maintenance stays uncompleted.
    if (!work.issueItems.isEmpty()) {
        Logger::info(QStringLiteral("%1 madde için arıza kaydı oluşturuluyor...").arg(work.issueItems.size()));
        QStringList lines;
        for (const ChecklistItem& item : std::as_const(work.issueItems))
            lines.append(handOverLine(item));
        Issue issue;
        issue.id = work.issueId;
        issue.elevatorId = handOver.elevatorId;
        issue.buildingName = handOver.buildingName;
        issue.title = QStringLiteral("Bakım sırasında tespit edilen sorunlar (%1)").arg(handOver.elevatorName);
        issue.description = QStringLiteral("Bakım sırasında tespit edilen sorunlar:\n") + lines.join(QLatin1Char('\n'));
        issue.isUrgent = false;
        issue.reportTime = FirmTime::now();
        issue.detectedDuringMaintenanceId = handOver.maintenanceId;
        issue.severity = work.severity;
        issue.status = IssueStatus::faulty;
        issue.isArchived = false;
        co_await work.issues->createIssueFromMaintenance(issue, handOver.maintenanceId);
        Logger::info(QStringLiteral("Arıza kaydı oluşturuldu"));
    }
    if (!work.noteItems.isEmpty()) {
        Logger::info(QStringLiteral("%1 madde teknisyen notlarına ekleniyor...").arg(work.noteItems.size()));
        // The note needs a technicianId and the persistent issues a detectedBy, so without a user
        // the work ends before completeMaintenance(). With no items to note this test is not
        // reached.
        if (!work.user) {
            Logger::error(QStringLiteral("Current user is null, cannot create technician notes"));
            co_return Outcome::noUser;
        }
        // The elevator is read first because it supplies the building's id, and both are needed
        // for the names in the note. A failed read, call or refused reply is only logged: losing
        // the note does not hold up the completion, unlike a failed issue.
        try {
            const Elevator elevator = co_await deps.elevators->getElevator(handOver.elevatorId);
            const Building building = co_await deps.buildings->getBuilding(elevator.buildingId);
            QJsonObject body;
            body.insert(QStringLiteral("action"), QStringLiteral("createNote"));
            body.insert(QStringLiteral("data"), noteMap(handOver, work.noteKey, work.noteItems, *work.user, elevator, building));
            const QJsonObject reply =
                co_await deps.functions->callFunction(QStringLiteral("technician-notes-operations"), body);
            if (reply.value(QStringLiteral("success")).toBool())
                Logger::info(QStringLiteral("Teknisyen notları oluşturuldu"));
            else
                Logger::error(QStringLiteral("Teknisyen notu oluşturulamadı: ") +
                              reply.value(QStringLiteral("error")).toString());
            Logger::info(QStringLiteral("Persistent issues güncelleniyor..."));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Teknisyen notları oluşturulurken hata"), e);
            Logger::info(QStringLiteral("Hata rağmen persistent issues güncelleniyor..."));
        }
        // Stands after the try block so that it runs whether or not the note succeeded. It could
        // not move into the handler, since C++ does not allow co_await inside a catch.
        co_await updatePersistentIssues(deps, handOver, work.noteItems, work.user->id);
    }
    QJsonArray parts;
    for (const ReplacedPart& part : handOver.replacedParts)
        parts.append(part.toJson());
    // The last write on purpose of order: once it succeeds the maintenance counts as completed, so
    // the issue and note steps must already be behind it. If it throws, markCompleted() below is
    // not reached.
    co_await deps.maintenances->completeMaintenance(handOver.maintenanceId, work.checklist, handOver.notes,
                                                    handOver.nextMaintenanceNotes, handOver.mediaUrls, parts);
    // told whether or not the page is still open: the running page stops
    MaintenanceCompletions::instance().markCompleted(handOver.maintenanceId);
    co_return Outcome::completed;
}

OwnedTask<void> MaintenanceCompletionConfirmationScreen::confirmCompletion()
{
    // A second call while one is running ends here. The flag is set by setProcessing(true) before
    // the first wait, so no other confirmation can slip in between.
    if (m_processing)
        co_return;
    // A snapshot of the page's state. writeCompletion() works on these copies, so later changes to
    // the screen, or its closing, do not alter what is written.
    Completion work{.handOver = m_handOver,
                    .deps = m_deps,
                    .issues = m_issueService,
                    .issueId = m_issueId,
                    .noteKey = m_noteKey,
                    .severity = m_severity};
    for (const ChecklistItem& item : std::as_const(m_unsuitable)) {
        if (item.isSolved.value_or(false))
            continue;
        (m_options.value(item.title) == QLatin1String(createIssue) ? work.issueItems : work.noteItems).append(item);
    }
    // The whole checklist is sent, not just the unsuitable part. The option is set on a copy,
    // which leaves m_handOver as it was for another attempt; suitable items go out unchanged.
    for (const ChecklistItem& item : std::as_const(m_handOver.checklist)) {
        ChecklistItem sent = item;
        if (item.isUnsuitable.value_or(false))
            sent.issueHandlingOption = m_options.value(item.title, QString::fromLatin1(noteOnly));
        work.checklist.append(sent.toJson());
    }
    if (hasUnresolvedItems())
        Logger::info(QStringLiteral("Çözülmemiş maddeler mevcut, işlemler başlatılıyor..."));
    setProcessing(true);
    Logger::info(QStringLiteral("Bakım tamamlanıyor: ") + m_handOver.maintenanceId);
    QString failure;
    try {
        // Read at each confirmation, not when the page opens, so a retry uses the user signed in
        // at that time. No function gives no user, which writeCompletion() handles.
        work.user = m_deps.signedInUser ? m_deps.signedInUser() : std::nullopt;
        QPointer<MaintenanceCompletionConfirmationScreen> self(this);
        // the place check and the writes go to their end, with or without the page
        const std::function<void()> beforeDialog = [self] {
            if (self)
                self->setProcessing(false);
        };
        auto writing = writeCompletion(std::move(work), QPointer<QWidget>(this), beforeDialog);
        const Outcome outcome = co_await std::move(writing);
        // Does not call setProcessing(false) itself: this path relies on beforeDialog having
        // brought the cards back when the refusal was shown.
        if (outcome == Outcome::notAtTheBuilding)
            co_return;
        if (outcome == Outcome::noUser) {
            setProcessing(false);
            co_return;
        }
        // From here on the buttons are not enabled again, so a completed maintenance cannot be
        // confirmed twice while the page closes. The navigator receives true as the page's result,
        // whereas the cancel button pops without one.
        emit completionFinished(true);
        SnackBar::show(this, QStringLiteral("Bakım başarıyla tamamlandı"), SnackKind::success, 4000);
        if (PageNavigator* navigator = pages())
            navigator->pop(true);
        co_return;
    } catch (const std::exception& e) {
        failure = SnackBar::messageOf(e, QStringLiteral("Bilinmeyen hata"));
        Logger::error(QStringLiteral("Error completing maintenance"), e);
    }
    // After an error the page stays open with the choices intact, as they live in m_options and
    // m_severity. Another confirmation builds a new Completion with the same issue id and note
    // key.
    SnackBar::show(this, QStringLiteral("Hata: ") + failure, SnackKind::info, 4000);
    setProcessing(false);
}
