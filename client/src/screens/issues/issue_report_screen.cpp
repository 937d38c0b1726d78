#include "screens/issues/issue_report_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/screen_host.h"
#include "components/busy_button.h"
#include "components/filter_widgets.h"
#include "components/form_fields.h"
#include "layouts/icon_widgets.h"
#include "components/issue_severity_picker.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/issue.h"
#include "providers/auth_provider.h"
#include "services/core/service_locator.h"
#include "services/create_check.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/supabase/elevator_rows.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/uuid.h"
#include "components/app_bars.h"
#include "utils/text_limits.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The name serves as object name and as the style sheet's id selector, so the border stays on the
// card and is not inherited by the labels inside it. The card comes back without a parent, and the
// layout it is added to takes it over. The column is written unconditionally, so callers must pass
// a real address; the heading row is already its first entry.
QFrame* issueReportCard(const QString& name, const QString& icon, const QString& title, QVBoxLayout** column)
{
    auto* card = new QFrame;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; border: 1px solid #EEEEEE; }").arg(name));
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(16, 14, 16, 14);
    (*column)->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconView(icon, AppColors::primary, 22));
    QLabel* heading = AppTypography::titleSmall().withColor(AppColors::textPrimary).label(title);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    head->addWidget(heading, 1);
    (*column)->addLayout(head);
    return card;
}

} // namespace

// The issue service is required, while the elevator service may be null, in which case
// checkElevator() lets every elevator with a usable name through. Without a current ScreenHost the
// user callback stays empty and submitIssue() reports that no user was found. The callback asks at
// each call, so it gives whoever is signed in at that moment, and it holds a bare pointer to the
// host.
ReportIssueDeps ReportIssueDeps::fromRegistry(ServiceLocator& registry)
{
    ReportIssueDeps deps;
    deps.issues = &registry.get<IIssueService>();
    deps.elevators = registry.tryGet<IElevatorService>();
    if (ScreenHost* app = ScreenHost::current())
        deps.signedInUser = [app] { return app->authProvider().currentUser(); };
    return deps;
}

ReportIssueScreen::ReportIssueScreen(QString elevatorId, QString elevatorName, QString buildingName, ReportIssueDeps deps,
                                     const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_elevatorId(std::move(elevatorId))
    , m_elevatorName(std::move(elevatorName))
    , m_buildingName(std::move(buildingName))
    , m_deps(std::move(deps))
    , m_issueId(Uuid::v4())
{
    setObjectName(QStringLiteral("reportIssueScreen"));
    // the on-site actions hand on the stand-in's name when their read failed
    Elevator named;
    named.id = m_elevatorId;
    named.name = m_elevatorName;
    named.buildingName = ElevatorRows::notFoundElevator(m_elevatorId).buildingName;
    m_standInName = ElevatorRows::isNotFoundElevator(named);
    if (m_standInName)
        m_elevatorReadable = false;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reportIssueContent"));
    content->setStyleSheet(QStringLiteral("#reportIssueContent { background: %1; }").arg(AppColors::background.name()));
    auto* column = Box::column(content, {16, 16, 16, 24}, 14);
    column->addWidget(buildElevatorCard());
    column->addWidget(buildDetailsCard());
    column->addWidget(buildSeverityCard());
    m_submit = filledBusyButton(QStringLiteral("Arıza Bildir"), AppColors::primary, QStringLiteral("send"));
    m_submit->setObjectName(QStringLiteral("reportIssueSubmit"));
    m_submit->setMinimumHeight(48);
    m_submit->setBusyLabel(QStringLiteral("Gönderiliyor..."));
    startsRequest(m_submit, [this] { return submitIssue(); });
    column->addWidget(m_submit);
    column->addStretch(1);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    auto* bar = new CustomAppBar({.title = QStringLiteral("Arıza Bildirimi Oluştur")});
    layout->addWidget(new PageScaffold(bar, verticalScrollArea(content, this)));
    redraw();
    if (!m_elevatorReadable)
        QCoro::connect(checkElevator(), this, [](bool) {});
}

QWidget* ReportIssueScreen::buildElevatorCard()
{
    QVBoxLayout* column = nullptr;
    QFrame* card = issueReportCard(QStringLiteral("reportIssueElevatorCard"), QStringLiteral("elevator"),
                                   QStringLiteral("Asansör Bilgileri"), &column);
    QLabel* buildingLine =
        AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(QStringLiteral("Bina: ") + m_buildingName);
    buildingLine->setWordWrap(true);
    column->addWidget(buildingLine);
    const bool standIn = m_elevatorReadable == false;
    m_elevatorLine = AppTypography::bodyMedium()
                         .withColor(AppColors::textPrimary)
                         .label(QStringLiteral("Asansör: ") +
                                (m_elevatorName.isEmpty() || standIn ? m_elevatorId : m_elevatorName));
    m_elevatorLine->setWordWrap(true);
    column->addWidget(m_elevatorLine);
    // The notice is created for every elevator and left to redraw(), which shows it only once the
    // read state is known to be false.
    m_unreadable = AppTypography::bodyMedium()
                       .withColor(AppColors::error)
                       .label(QStringLiteral("Asansör bilgileri yüklenemedi. Bu asansör için arıza bildirilemez."));
    m_unreadable->setObjectName(QStringLiteral("elevatorUnreadable"));
    m_unreadable->setWordWrap(true);
    column->addWidget(m_unreadable);
    return card;
}

QWidget* ReportIssueScreen::buildDetailsCard()
{
    QVBoxLayout* column = nullptr;
    QFrame* card = issueReportCard(QStringLiteral("reportIssueDetailsCard"), QStringLiteral("description"),
                                   QStringLiteral("Arıza Detayları"), &column);
    QList<FilterChoice> choices;
    // The text is both the stored value and the label, so what the user reads is exactly what
    // submitIssue() writes into the category and the title.
    for (const QString& c : issueFaultCategories())
        choices.append({c, c});
    m_category = new EnumDropdown(QStringLiteral("category"), QStringLiteral("Arıza Kategorisi"), choices,
                                  QStringLiteral("Kategori seçin"));
    column->addWidget(m_category);
    m_description = new TextInput(QStringLiteral("description"), QStringLiteral("Arıza Açıklaması"),
                                  {.hint = QStringLiteral("Lütfen sorunu detaylı bir şekilde açıklayın"), .lines = 4,
                                   .maxLength = TextLimits::description, .counted = false});
    column->addWidget(m_description);
    return card;
}

QWidget* ReportIssueScreen::buildSeverityCard()
{
    QVBoxLayout* column = nullptr;
    QFrame* card = issueReportCard(QStringLiteral("reportIssueSeverityCard"), QStringLiteral("priority_high"),
                                   QStringLiteral("Arıza Şiddeti"), &column);
    m_urgent = new IssueUrgencyBox;
    // The tick changes nothing but the display. submitIssue() reads the box again when it builds
    // the issue.
    connect(m_urgent, &IssueUrgencyBox::toggled, this, [this] { redraw(); });
    column->addWidget(m_urgent);
    m_severityArea = new QWidget;
    m_severityArea->setObjectName(QStringLiteral("reportIssueSeverityOptions"));
    auto* area = Box::column(m_severityArea, {0, 4, 0, 0}, 8);
    area->addWidget(AppTypography::bodyMedium()
                        .withColor(AppColors::textSecondary)
                        .label(QStringLiteral("Arızanın ciddiyetini belirtin")));
    m_severity = new IssueSeverityPicker(issueSeverityChoices(false));
    area->addWidget(m_severity);
    column->addWidget(m_severityArea);
    return card;
}

// Gives the picker's choice even while the urgency box is ticked and the picker is hidden; the
// issue sent in that case carries HIGH instead.
IssueSeverity ReportIssueScreen::selectedSeverity() const { return m_severity->severity(); }

void ReportIssueScreen::redraw()
{
    // ticked, the options are hidden; the choice stays as it was
    m_severityArea->setVisible(!m_urgent->isChecked());
    m_unreadable->setVisible(m_elevatorReadable == false);
    m_submit->setBusy(m_busy);
    m_submit->setEnabled(!m_busy && !m_standInName);
}

OwnedTask<bool> ReportIssueScreen::checkElevator()
{
    if (m_standInName)
        co_return false;
    if (m_elevatorReadable == true)
        co_return true;
    if (!m_deps.elevators)
        co_return true;
    // The user can close the page while the read is running, so the members may be used after the
    // wait only if this pointer is still set.
    QPointer<ReportIssueScreen> self(this);
    bool readable = false;
    try {
        const Elevator elevator = co_await m_deps.elevators->getElevator(m_elevatorId);
        readable = !ElevatorRows::isNotFoundElevator(elevator);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ReportIssueScreen - Error loading elevator"), e);
    }
    if (!self)
        co_return false;
    // a read that failed does not take back one that succeeded
    if (m_elevatorReadable != true)
        m_elevatorReadable = readable;
    if (!readable)
        m_elevatorLine->setText(QStringLiteral("Asansör: ") + m_elevatorId);
    redraw();
    // The optional surely holds a value here: it was either true before or has just been assigned.
    // When the opening read and the one from a submit overlap, a success followed by a failure
    // still returns true.
    co_return *m_elevatorReadable;
}

// Both fields are checked before returning, so the user sees both messages at once. An empty error
// text clears the message of an earlier attempt.
bool ReportIssueScreen::validate()
{
    const QVariant category = m_category->value();
    const bool hasCategory = category.isValid() && !category.isNull() && !category.toString().isEmpty();
    m_category->setErrorText(hasCategory ? QString() : QStringLiteral("Lütfen bir kategori seçin"));
    // counted as typed: ten spaces are a description
    const QString text = m_description->text();
    // The empty case comes first because it has its own message. Nine characters are refused, ten
    // pass.
    const QString description = text.isEmpty()     ? QStringLiteral("Lütfen arıza açıklaması girin")
                                : text.size() < 10 ? QStringLiteral("Açıklama en az 10 karakter olmalıdır")
                                                   : QString();
    m_description->setErrorText(description);
    return hasCategory && description.isEmpty();
}

// Every early exit after the busy flag is set must clear it and redraw, or the form would stay
// locked. Only the successful path keeps it, as the page is about to close.
OwnedTask<void> ReportIssueScreen::submitIssue()
{
    if (m_busy || !validate())
        co_return;
    QPointer<ReportIssueScreen> self(this);
    // Set before the first wait, so a second call made meanwhile returns at the top and cannot
    // send a parallel report.
    m_busy = true;
    redraw();
    const std::optional<User> user = m_deps.signedInUser ? m_deps.signedInUser() : std::nullopt;
    if (!user) {
        showError(QStringLiteral("Kullanıcı bilgisi bulunamadı"));
        m_busy = false;
        redraw();
        co_return;
    }
    // Returns without a request when the opening read succeeded. Otherwise this is where the
    // elevator gets its further chance.
    const bool readable = co_await checkElevator();
    if (!self)
        co_return;
    if (!readable) {
        showError(QStringLiteral("Asansör bilgileri yüklenemedi. Bu asansör için arıza bildirilemez."));
        m_busy = false;
        redraw();
        co_return;
    }
    Issue issue;
    // Reusing the id fixed at construction lets a second press after a failure refer to the same
    // report.
    issue.id = m_issueId;
    issue.elevatorId = m_elevatorId;
    issue.buildingName = m_buildingName.isEmpty() ? QStringLiteral("Belirtilmemiş") : m_buildingName;
    const QString category = m_category->value().toString();
    // Uses the building name after its fallback, so the title never starts blank. Building "Lale"
    // with category "Kapı" gives "Lale - Kapı Bildirimi"; without a building it begins with
    // "Belirtilmemiş".
    issue.title = issue.buildingName + QStringLiteral(" - ") + category + QStringLiteral(" Bildirimi");
    issue.description = m_description->text();
    // For any other role the technician fields and the detector keep their defaults, so an office
    // user is not entered as the technician.
    if (user->role == UserRole::technician) {
        issue.technicianId = user->id;
        issue.technicianName = user->name;
        issue.detectedBy = user->id;
    }
    issue.reportTime = FirmTime::now();
    issue.category = category;
    issue.isUrgent = m_urgent->isChecked();
    // The picker keeps its old choice while hidden, so the tick has to override it here.
    issue.severity = issue.isUrgent ? IssueSeverity::HIGH : m_severity->severity();
    issue.status = IssueStatus::faulty;
    issue.isArchived = false;
    try {
        // a report whose answer was lost is checked under its own id, never sent as a new one
        // named before the wait: GCC frees a temporary of a co_await's expression twice
        const std::function<QCoro::Task<void>()> create = [issues = m_deps.issues, issue] {
            return QCoro::Task<void>(issues->addIssue(issue));
        };
        const std::function<void()> checking = [self] {
            if (self)
                self->showInfo(CreateCheck::checking);
        };
        co_await CreateCheck::send(create, checking);
        if (!self)
            co_return;
        showInfo(QStringLiteral("Arıza bildirimi başarıyla oluşturuldu"));
        // busy until the page is gone
        if (PageNavigator* navigator = pages())
            navigator->pop(true);
    } catch (const std::exception& e) {
        // Logged before the check on the screen, so a failure leaves a trace even if the page was
        // closed during the wait.
        Logger::error(QStringLiteral("Arıza bildirimi oluşturulurken hata"), e);
        if (!self)
            co_return;
        // An unknown outcome is only a warning, since the report may have been stored. Either way
        // the form is unlocked with its input intact, and a new attempt carries the same id.
        if (const auto* unknown = dynamic_cast<const CreateCheck::UnknownOutcome*>(&e))
            showWarning(unknown->message());
        else
            showIssueCreationFailure(this, Logger::errorText(e));
        m_busy = false;
        redraw();
    }
}
