/*
 * Shows where an elevator's maintenance stands this month and lets the technician start, continue
 * or edit it. loadData gathers the elevator, its open maintenances and the recent ones, derives
 * from them whether the month is still open, and rebuild draws the cards from those members. A
 * start runs through checks on the page, then through beginPeriodicMaintenance, which works on
 * copies and reports an outcome that the page turns into a message or a new page. Starting and
 * continuing share one busy flag, editing has its own. After the maintenance page closes, data is
 * loaded again, for an edit only when it was saved.
 */
#include "screens/onsite/maintenance_actions_screen.h"

#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/question_dialog.h"
#include "layouts/page_navigator.h"
#include "providers/qr_session_provider.h"
#include "screens/onsite/onsite_kit.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/periodic_maintenance_service.h"
#include "theme/app_colors.h"
#include "utils/date_formatter.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/uuid.h"
#include "theme/shades.h"

#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {


// Formats in the firm's time zone with Turkish month names, whatever zone the value carries and
// whatever locale the device has.
QString maDate(const QDateTime& t, const QString& format)
{
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(t.toTimeZone(FirmTime::zone()), format);
}

// A maintenance counts at the time it ended; without an end time its date stands in. Sorting, the
// period and the shown date of the last maintenance use this one rule.
QDateTime maOrderTime(const Maintenance& m) { return m.endTime ? *m.endTime : m.date; }

} // namespace

MaintenanceActionsScreen::MaintenanceActionsScreen(QString elevatorId, QString buildingName, bool hasMaintenancePermission,
                                                   MaintenanceActionsDeps deps, const ScreenContext& context,
                                                   QWidget* parent)
    : Screen(context, parent), m_elevatorId(std::move(elevatorId)), m_buildingName(std::move(buildingName)),
      m_permission(hasMaintenancePermission), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("MaintenanceActionsScreen"));
    QPointer<MaintenanceActionsScreen> self(this);
    m_content = OnSiteKit::makePage(this, QStringLiteral("Bakım İşlemleri"), [self] {
                    if (self)
                        QCoro::connect(self->loadData(), self.data(), [] {});
                }, [this] { return loadData(); }).content;
    rebuild();
}

void MaintenanceActionsScreen::onFirstFrame()
{
    // The session is the scan's: this page never opens one of its own, and
    // the start refuses while none stands on this elevator.
    QCoro::connect(loadData(), this, [] {});
}

// Gives the month and year a maintenance counts for. The stored fields win, and each falls back on
// its own to the order time's day in the firm's zone. The conversion matters at month ends: in a
// zone three hours ahead of UTC, 31 March 22:30 UTC is already 1 April, so the month is 4.
std::pair<int, int> MaintenanceActionsScreen::periodOf(const Maintenance& m)
{
    const QDate day = maOrderTime(m).toTimeZone(FirmTime::zone()).date();
    return {m.maintenanceMonth.value_or(day.month()), m.maintenanceYear.value_or(day.year())};
}

// Picks the completed periodic maintenance with the latest order time, or none. Extra maintenances
// and unfinished ones do not count: of a periodic one completed on 3 March, an extra one completed
// on 9 March and a periodic one paused on 10 March, the first is returned.
std::optional<Maintenance> MaintenanceActionsScreen::newestCompletedPeriodic(const QList<Maintenance>& recent)
{
    QList<Maintenance> done;
    for (const Maintenance& m : recent)
        if (m.isPeriodic && m.status == MaintenanceStatus::COMPLETED)
            done.append(m);
    // Sorted newest first; the stable sort keeps the given order among equal times, so the same
    // input gives the same answer.
    std::stable_sort(done.begin(), done.end(),
                     [](const Maintenance& a, const Maintenance& b) { return maOrderTime(a) > maOrderTime(b); });
    if (done.isEmpty())
        return std::nullopt;
    return done.first();
}

// Loads what the page needs and swaps it in at the end. The maintenance results stay in locals
// until the last request has succeeded, so a failure halfway does not mix old and new maintenance
// data.
OwnedTask<void> MaintenanceActionsScreen::loadData()
{
    QPointer<MaintenanceActionsScreen> self(this);
    m_loading = true;
    rebuild();
    try {
        // The elevator has its own try block: it is needed for the label check, but failing to get
        // it must not keep the maintenances from loading. An elevator from an earlier load then
        // stays in use.
        try {
            const Elevator elevator = co_await m_deps.elevators->getElevator(m_elevatorId);
            if (!self)
                co_return;
            m_elevator = elevator;
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error loading elevator info for red tag check"), e);
        }
        if (!self)
            co_return;
        QList<MaintenanceStatus> openStatuses;
        // These statuses make a maintenance count as open; completed or pending ones do not appear
        // in the active card.
        openStatuses << MaintenanceStatus::ASSIGNED << MaintenanceStatus::IN_PROGRESS << MaintenanceStatus::PAUSED;
        const QList<Maintenance> open =
            co_await m_deps.maintenances->getMaintenancesByStatusesAndElevator(openStatuses, m_elevatorId);
        if (!self)
            co_return;
        const QList<Maintenance> recent = co_await m_deps.maintenances->getRecentMaintenancesForElevator(m_elevatorId, 20);
        if (!self)
            co_return;
        // Searched among the 20 recent maintenances asked for, so an older periodic one is not
        // found here and the service decides about the month instead.
        const std::optional<Maintenance> last = newestCompletedPeriodic(recent);
        bool monthOpen = true;
        if (last) {
            const QDate today = FirmTime::today();
            const auto [month, year] = periodOf(*last);
            // The month is closed only if month and year both match today in the firm's zone. With
            // a last period of 3/2025, the month is closed on 20 March 2025 but open on 1 April
            // 2025 and in March 2026.
            monthOpen = !(month == today.month() && year == today.year());
        } else {
            // Without a completed periodic maintenance to judge by, the service is asked.
            monthOpen = co_await m_deps.periodic->isPeriodicMaintenanceRequiredForCurrentMonth(m_elevatorId);
            if (!self)
                co_return;
        }
        // The page handles one active maintenance; if several are open, the first in the service's
        // order is taken.
        m_active = open.isEmpty() ? std::nullopt : std::optional<Maintenance>(open.first());
        m_monthOpen = monthOpen;
        m_lastPeriodic = last;
        m_loading = false;
        m_loadFailed = false;
        // From now on a failed load has earlier data to fall back on, which the error branch below
        // relies on.
        m_everLoaded = true;
        rebuild();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceActionsScreen - Error loading data"), e);
        if (!self)
            co_return;
        m_loading = false;
        // The retry card is for a page that has never had data. After one good load a later
        // failure keeps the earlier cards and just shows the error message.
        m_loadFailed = !m_everLoaded;
        rebuild();
        showError(QStringLiteral("Veri yüklenirken hata oluştu: ") + Logger::errorText(e));
    }
}

// Red and yellow labels both bar maintenance work. While no elevator has been loaded the answer is
// false, so a failed elevator request does not disable the buttons.
bool MaintenanceActionsScreen::labelBlocked() const
{
    return m_elevator && (m_elevator->labelColor == LabelColor::red || m_elevator->labelColor == LabelColor::yellow);
}

// Draws the page from the members, after clearing it: active maintenance first, then the warnings,
// then the month's card or the retry. While loading, the loading view takes the place of all of
// them. The warnings do not end the method, so the maintenance state stays readable for someone
// who may not act on it.
void MaintenanceActionsScreen::rebuild()
{
    OnSiteKit::clear(m_content);
    if (m_loading) {
        m_content->addWidget(OnSiteKit::loadingView());
        m_content->addStretch(1);
        return;
    }
    if (m_active)
        m_content->addWidget(buildActiveMaintenanceCard());
    if (!m_permission) {
        auto* card = new PlainCard({.tint = AppColors::withOpacity(Shades::red500, 10), .frame = Shades::red500});
        card->setObjectName(QStringLiteral("permissionWarning"));
        card->addText(QStringLiteral("Bu asansör için bakım yetkiniz bulunmamaktadır."), Shades::red500, false, true);
        m_content->addWidget(card);
    }
    if (labelBlocked()) {
        // labelBlocked is true only with an elevator present, so it can be dereferenced here; a
        // label that is not red must be yellow.
        const bool red = m_elevator->labelColor == LabelColor::red;
        const QColor colour = red ? Shades::red500 : Shades::orange500;
        auto* card = new PlainCard({.tint = AppColors::withOpacity(colour, 10), .frame = colour});
        card->setObjectName(QStringLiteral("labelWarning"));
        card->addHeader(QStringLiteral("warning"),
                        red ? QStringLiteral("Kırmızı Etiketli Asansör") : QStringLiteral("Sarı Etiketli Asansör"), colour);
        card->addText(QStringLiteral("Bu asansörde bakım işlemleri yapılamaz. Lütfen yöneticinizle iletişime geçin."));
        m_content->addWidget(card);
    }
    if (m_loadFailed) {
        // Nothing is known of this month yet: a retry, never a status.
        auto* card = new PlainCard({.tint = AppColors::withOpacity(Shades::red500, 8), .frame = Shades::red500});
        card->setObjectName(QStringLiteral("loadFailedCard"));
        card->addHeader(QStringLiteral("error_outline"), QStringLiteral("Bakım bilgileri yüklenemedi"), Shades::red500);
        card->addText(QStringLiteral("Bağlantınızı kontrol edip tekrar deneyin."));
        BusyButton* retry = OnSiteKit::actionButton(QStringLiteral("Tekrar Dene"), QStringLiteral("refresh"), AppColors::primary);
        retry->setObjectName(QStringLiteral("retryButton"));
        // The retry button goes straight back into loadData, whose first rebuild replaces this
        // card with the loading view.
        startsRequest(retry, [this] { return loadData(); });
        card->column()->addWidget(retry);
        m_content->addWidget(card);
    } else {
        m_content->addWidget(buildPeriodicMaintenanceCard());
    }
    m_content->addStretch(1);
}

// Needs m_active to be set; rebuild tests it before the call. The status decides title, colour and
// button text together.
QWidget* MaintenanceActionsScreen::buildActiveMaintenanceCard()
{
    const Maintenance& m = *m_active;
    QString title = QStringLiteral("Bakım");
    QColor colour = Shades::grey500;
    QString button;
    switch (m.status) {
    case MaintenanceStatus::ASSIGNED:
        title = QStringLiteral("Bakım Atandı");
        colour = Shades::blue500;
        button = QStringLiteral("Bakımı Başlat");
        break;
    case MaintenanceStatus::IN_PROGRESS:
        title = QStringLiteral("Bakım Devam Ediyor");
        colour = Shades::purple500;
        button = QStringLiteral("Bakıma Devam Et");
        break;
    case MaintenanceStatus::PAUSED:
        title = QStringLiteral("Bakım Duraklatıldı");
        colour = Shades::orange500;
        button = QStringLiteral("Bakıma Devam Et");
        break;
    // Other statuses keep the neutral title and colour, and their empty button text means that no
    // button is built below.
    default:
        break;
    }
    auto* card = new PlainCard;
    card->setObjectName(QStringLiteral("activeMaintenanceCard"));
    card->addText(m.isPeriodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım"), AppColors::textSecondary);
    card->addHeader(QStringLiteral("build"), title, colour);
    card->addRow(QStringLiteral("Bakım Tarihi"), maDate(m.date, QStringLiteral("dd.MM.yyyy")));
    // A missing and an empty technician name are treated alike, so the row is never blank.
    const QString technician = m.technicianName.value_or(QString());
    card->addRow(QStringLiteral("Teknisyen"), technician.isEmpty() ? QStringLiteral("Atanmamış") : technician);
    if (m.startTime)
        card->addRow(QStringLiteral("Başlama Zamanı"), maDate(*m.startTime, QStringLiteral("dd.MM.yyyy HH:mm")));
    if (m.description && !m.description->isEmpty())
        card->addRow(QStringLiteral("Açıklama"), *m.description);
    if (!button.isEmpty()) {
        BusyButton* action = OnSiteKit::actionButton(button, QStringLiteral("play_arrow"), colour);
        action->setObjectName(QStringLiteral("continueButton"));
        // The flag is shared with the start of a periodic maintenance, so neither action can begin
        // while the other is running.
        action->setBusy(m_startBusy);
        // Blocked by the label as well; continueMaintenance repeats that check before it acts.
        action->setEnabled(!m_startBusy && !labelBlocked());
        startsRequest(action, [this] { return continueMaintenance(); });
        card->column()->addWidget(action);
    }
    return card;
}

// Tells whether this month's periodic maintenance is done and shows the last completed one. At
// most one action fits: editing when the month is closed, starting when it is open, because the
// two conditions exclude each other.
QWidget* MaintenanceActionsScreen::buildPeriodicMaintenanceCard()
{
    const bool completed = !m_monthOpen;
    const QColor colour = completed ? Shades::blue500 : Shades::green500;
    auto* card = new PlainCard;
    card->setObjectName(QStringLiteral("periodicCard"));
    card->addHeader(completed ? QStringLiteral("check_circle") : QStringLiteral("schedule"),
                    completed ? QStringLiteral("Periyodik Bakım Tamamlandı") : QStringLiteral("Periyodik Bakım Bekleniyor"),
                    colour);
    card->addText(completed ? QStringLiteral("Bu asansör için bu ay periyodik bakım tamamlanmış.")
                            : QStringLiteral("Bu asansör için bu ay periyodik bakım yapılması gerekiyor."));
    auto* info = new PlainCard({.tint = AppColors::background, .frame = AppColors::border});
    info->setObjectName(QStringLiteral("lastMaintenanceInfo"));
    // The last periodic maintenance may be from an earlier month; it is shown as information even
    // while this month is still open.
    if (m_lastPeriodic) {
        const Maintenance& m = *m_lastPeriodic;
        info->addText(QStringLiteral("Son Periyodik Bakım"), AppColors::textPrimary, false, true);
        info->addRow(QStringLiteral("Tarih"), maDate(maOrderTime(m), QStringLiteral("dd MMMM yyyy")));
        const QString technician = m.technicianName.value_or(QString());
        info->addRow(QStringLiteral("Teknisyen"), technician.isEmpty() ? QStringLiteral("Belirtilmemiş") : technician);
        if (m.notes && !m.notes->isEmpty())
            info->addRow(QStringLiteral("Notlar"), *m.notes);
    } else {
        info->addText(QStringLiteral("Son tamamlanan periyodik bakım bilgisi bulunamadı."), AppColors::textSecondary);
    }
    card->column()->addWidget(info);
    // The service can report the month as done while no completed maintenance was found among the
    // recent ones. Then there is nothing to edit and the button is left out.
    if (completed && m_lastPeriodic && m_permission) {
        BusyButton* edit = OnSiteKit::actionButton(QStringLiteral("Periyodik Bakımı Düzenle"), QStringLiteral("edit"), Shades::blue500);
        edit->setObjectName(QStringLiteral("editButton"));
        edit->setBusy(m_editBusy);
        edit->setEnabled(!m_editBusy);
        startsRequest(edit, [this] { return editLastPeriodicMaintenance(); });
        card->column()->addWidget(edit);
    }
    // With an open maintenance no new one is offered, since the active card above already has the
    // button to go on with it.
    if (m_monthOpen && m_permission && !m_active) {
        BusyButton* start = OnSiteKit::actionButton(QStringLiteral("Periyodik Bakım Başlat"), QStringLiteral("play_arrow"), Shades::green500);
        start->setObjectName(QStringLiteral("startButton"));
        start->setBusy(m_startBusy);
        start->setEnabled(!m_startBusy && !labelBlocked());
        startsRequest(start, [this] { return startPeriodicMaintenance(); });
        card->column()->addWidget(start);
    }
    return card;
}

// Prepares and creates this month's maintenance using only its by-value arguments and no member of
// the screen. Standard exceptions do not leave it: they come back as the failed outcome with a
// text, so the caller has one result to switch on. The other outcomes are already done, no
// signed-in user, and created, which alone comes with a maintenance.
QCoro::Task<MaintenanceActionsScreen::PeriodicStart>
MaintenanceActionsScreen::beginPeriodicMaintenance(MaintenanceActionsDeps deps, QString elevatorId,
                                                   QString maintenanceId)
{
    PeriodicStart start;
    try {
        // A failure to set up the configuration is logged and passed over; the check that follows
        // decides whether the start can go on.
        try {
            co_await deps.periodic->setupPeriodicMaintenanceForElevator(elevatorId);
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error ensuring configuration exists"), e);
        }
        // Asked again at the moment of starting, because the page's own answer dates from its last
        // load and someone else may have finished the month since.
        const bool required = co_await deps.periodic->isPeriodicMaintenanceRequiredForCurrentMonth(elevatorId);
        if (!required) {
            start.outcome = PeriodicStart::alreadyDone;
            co_return start;
        }
        const std::optional<User> user = co_await deps.auth->getCurrentUser();
        if (!user) {
            start.outcome = PeriodicStart::noUser;
            co_return start;
        }
        // Marks the point from which a failure concerns the creation itself. The log entry and the
        // caller's message both depend on it.
        start.creating = true;
        const QDateTime now = FirmTime::now();
        Maintenance m;
        // The id is chosen by the caller, which keeps it for a repeated attempt.
        m.id = maintenanceId;
        m.elevatorId = elevatorId;
        // One reading of the clock feeds the dates, the description and the period. Separate
        // readings around midnight at a month's end could give a record dated in one month and
        // counted in the next.
        m.date = m.createdAt = m.updatedAt = now;
        m.status = MaintenanceStatus::PENDING;
        m.description = QStringLiteral("Aylık Periyodik Bakım - ") + maDate(now, QStringLiteral("MMMM yyyy"));
        m.technicianId = user->id;
        m.technicianName = user->name;
        m.isPeriodic = true;
        // Month and year are stored explicitly, and periodOf prefers them: a maintenance created
        // on 31 March and finished on 1 April still counts for March.
        m.maintenanceMonth = now.date().month();
        m.maintenanceYear = now.date().year();
        m.replacedParts = QJsonArray();
        start.maintenance = co_await deps.maintenances->createPeriodicMaintenance(m);
        Logger::info(QStringLiteral("Successfully created periodic maintenance: ") + start.maintenance->id);
        start.outcome = PeriodicStart::created;
    } catch (const std::exception& e) {
        Logger::error(start.creating ? QStringLiteral("Error in maintenance creation")
                                     : QStringLiteral("Error starting periodic maintenance"),
                      e);
        start.outcome = PeriodicStart::failed;
        start.failure = Logger::errorText(e);
    }
    co_return start;
}

// Failures of the creation are shown as errors, those before it as plain information. If the text
// mentions the elevator_id field, the user gets a readable sentence in place of the technical one.
void MaintenanceActionsScreen::showStartFailure(bool creating, const QString& text)
{
    if (creating)
        showError(text.contains(QLatin1String("elevator_id"))
                      ? QStringLiteral("Periyodik bakım oluşturulurken asansör bilgisi kaydedilemedi. Lütfen tekrar deneyin.")
                      : QStringLiteral("Periyodik bakım başlatılamadı: ") + text);
    else
        showInfo(QStringLiteral("Periyodik bakım başlatılamadı: ") + text);
}

// Runs the page's checks, then the creation, then opens the maintenance page. All branches meet at
// the end, where the busy flag is cleared, so a refused start gives the button back as well.
OwnedTask<void> MaintenanceActionsScreen::startPeriodicMaintenance()
{
    if (m_startBusy)
        co_return;
    // Set before the first wait and drawn at once, so that a second tap finds the button disabled
    // and the guard above closed.
    m_startBusy = true;
    rebuild();
    if (m_elevatorId.isEmpty()) {
        Logger::error(QStringLiteral("Empty elevator ID detected when starting periodic maintenance"));
        showError(QStringLiteral("Asansör ID bilgisi geçersiz"));
    } else if (m_elevator && m_elevator->labelColor == LabelColor::red) {
        showError(QStringLiteral("Kırmızı etiketli asansörlerde periyodik bakım başlatılamaz"));
    } else if (m_elevator && m_elevator->labelColor == LabelColor::yellow) {
        showError(QStringLiteral("Sarı etiketli asansörlerde periyodik bakım başlatılamaz"));
    } else if (!m_deps.session || !m_deps.session->isSessionActive() ||
               m_deps.session->elevatorId().value_or(QString()) != m_elevatorId) {
        Logger::error(QStringLiteral("QR session invalid or mismatched elevator ID"));
        showError(QStringLiteral("QR oturumu geçersiz. Lütfen asansör QR kodunu tekrar tarayın."));
    } else {
        // the configuration, the month's check and the creation go to their end with or without the page
        if (m_periodicId.isEmpty())
            m_periodicId = Uuid::v4();
        auto beginning = beginPeriodicMaintenance(m_deps, m_elevatorId, m_periodicId);
        const PeriodicStart start = co_await std::move(beginning);
        switch (start.outcome) {
        case PeriodicStart::alreadyDone:
            showWarning(QStringLiteral("Bu asansör için bu ay periyodik bakım zaten gerçekleştirilmiş."));
            break;
        case PeriodicStart::noUser:
            showError(QStringLiteral("Kullanıcı bilgisi alınamadı"));
            break;
        case PeriodicStart::failed:
            showStartFailure(start.creating, start.failure);
            break;
        // The maintenance exists from here on. Errors while opening its page are caught
        // separately, and the page is loaded again once the opened one has closed.
        case PeriodicStart::created:
            if (PageNavigator* navigator = pages(); navigator && m_deps.maintenancePage) {
                try {
                    QWidget* shown = m_deps.maintenancePage({{QStringLiteral("maintenanceId"), start.maintenance->id},
                                                             {QStringLiteral("isEditMode"), false}});
                    co_await pushAndWait(navigator, shown);
                    QCoro::connect(loadData(), this, [] {});
                } catch (const std::exception& e) {
                    Logger::error(QStringLiteral("Error in maintenance creation"), e);
                    showStartFailure(true, Logger::errorText(e));
                }
            }
            break;
        }
    }
    m_startBusy = false;
    // While a load is running the loading view stays; the rebuild at its end draws the button from
    // the cleared flag.
    if (!m_loading)
        rebuild();
}

// Asks for confirmation, opens the last periodic maintenance in edit mode and reloads if it was
// saved. Busy begins after the confirmation, so answering no leaves the page as it was.
OwnedTask<void> MaintenanceActionsScreen::editLastPeriodicMaintenance()
{
    if (!m_lastPeriodic || m_editBusy)
        co_return;
    QPointer<MaintenanceActionsScreen> self(this);
    const Question question{.title = QStringLiteral("Periyodik Bakımı Düzenle"),
                            .text = QStringLiteral("Bu ekrandan yapacağınız değişiklikler mevcut arıza kayıtlarını otomatik "
                                                   "etkilemez. Arıza çözümü için arıza kaydı üzerinden ilerleyin veya "
                                                   "yönetime not bırakın."),
                            .yes = QStringLiteral("Düzenlemeye başla")};
    const bool yes = co_await askQuestion(this, question);
    // The last maintenance is tested a second time, because a load may have finished while the
    // question was open and left none.
    if (!self || !yes || !m_lastPeriodic)
        co_return;
    m_editBusy = true;
    rebuild();
    try {
        PageNavigator* navigator = pages();
        if (navigator && m_deps.maintenancePage) {
            QWidget* shown = m_deps.maintenancePage({{QStringLiteral("maintenanceId"), m_lastPeriodic->id},
                                                   {QStringLiteral("isEditMode"), true}});
            const QVariant saved = co_await pushAndWait(navigator, shown);
            // Only a real boolean true counts as saved; a page closed without a result leaves the
            // data as it is and saves a load.
            if (self && saved.typeId() == QMetaType::Bool && saved.toBool()) {
                // Cleared before the load, whose final rebuild draws the edit button from this
                // flag; left set, the button would first come back busy.
                m_editBusy = false;
                co_await loadData();
            }
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error opening edit mode for periodic maintenance"), e);
        if (self)
            showInfo(QStringLiteral("Düzenleme açılamadı: ") + Logger::errorText(e));
    }
    if (!self)
        co_return;
    m_editBusy = false;
    if (!m_loading)
        rebuild();
}

// Opens the active maintenance in normal mode and reloads afterwards, whatever the page returned,
// because its status may have changed there. Used for assigned, running and paused maintenances
// alike.
OwnedTask<void> MaintenanceActionsScreen::continueMaintenance()
{
    if (m_startBusy || !m_active)
        co_return;
    if (m_elevator && m_elevator->labelColor == LabelColor::red) {
        showError(QStringLiteral("Kırmızı etiketli asansörlerde bakım işlemlerine devam edilemez"));
        co_return;
    }
    if (m_elevator && m_elevator->labelColor == LabelColor::yellow) {
        showError(QStringLiteral("Sarı etiketli asansörlerde bakım işlemlerine devam edilemez"));
        co_return;
    }
    QPointer<MaintenanceActionsScreen> self(this);
    // Copied before the rebuild and the waits, since a load can replace or clear m_active
    // meanwhile.
    const QString id = m_active->id;
    if (id.isEmpty()) {
        Logger::error(QStringLiteral("MaintenanceActionsScreen - Maintenance ID is null"));
        co_return;
    }
    m_startBusy = true;
    rebuild();
    try {
        // The session is tied to this maintenance before the page opens. Without a session that
        // step is skipped and the page opens all the same.
        if (m_deps.session) {
            m_deps.session->startMaintenanceSession(m_permission, id);
            Logger::info(QStringLiteral("QR session updated for maintenance: ") + id);
        }
        PageNavigator* navigator = pages();
        if (navigator && m_deps.maintenancePage) {
            QWidget* shown = m_deps.maintenancePage({{QStringLiteral("maintenanceId"), id},
                                                                    {QStringLiteral("isEditMode"), false}});
            co_await pushAndWait(navigator, shown);
            if (self) {
                Logger::info(QStringLiteral("Maintenance updated, refreshing status..."));
                // As with editing, cleared first so that the rebuild inside loadData draws a
                // usable button.
                m_startBusy = false;
                co_await loadData();
            }
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceActionsScreen - Error continuing maintenance"), e);
        if (self)
            showInfo(QStringLiteral("Hata: ") + Logger::errorText(e));
    }
    if (!self)
        co_return;
    // Also reached when no page could be opened or an exception was shown, so the button does not
    // stay busy.
    m_startBusy = false;
    if (!m_loading)
        rebuild();
}
