/*
 * Drives the on-site page for one elevator: it checks the QR session, loads the elevator with its
 * manager, block, building and last maintenances, and draws the result as a column of cards. The
 * first frame starts checkQrSession(), which either closes the page or starts loadData();
 * loadData() fills the members and calls rebuild(), which clears the column and creates the cards
 * anew from them. The members are therefore the one source for the cards, and a widget pointer
 * kept from a drawing is valid only until the next rebuild(). Opening maintenance or issue work
 * passes through gate(), which wants a verified building location and a month in the maintenance
 * plan. Coroutines that go on after a wait hold a QPointer to the screen and test it, since the
 * page can be deleted while a request runs.
 */
#include "screens/onsite/elevator_actions_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "enums/label_color.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "providers/qr_session_provider.h"
#include "screens/onsite/elevator_note_edit_dialog.h"
#include "screens/onsite/onsite_kit.h"
#include "services/building_service.h"
#include "services/edge_function_service.h"
#include "services/elevator_service.h"
#include "services/maintenance_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/date_formatter.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "theme/shades.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shown where a value is missing: the manager's name and contact, the technician and the rope
// size.
const QString kEaUnset = QStringLiteral("Belirtilmemiş");

// A card that runs an action when tapped anywhere.
class ElevatorActionsTapCard : public PlainCard {
public:
    // May stay empty; the card then takes taps without doing anything, as the history entries of
    // unfinished maintenances do.
    std::function<void()> onTap;
    using PlainCard::PlainCard;

protected:
    // The action runs on release, not on press, so a finger or mouse that slides off the card
    // before letting go cancels the tap.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        // The base class still handles the event after the action, so onTap must not delete the
        // card while it runs. The actions set here push a page or start a coroutine.
        PlainCard::mouseReleaseEvent(event);
    }
};

// The switch has no default branch, so a compiler that warns about unhandled enumerators can point
// here when a colour is added. A value outside the four falls through to the normal text colour.
QColor eaLabelColour(LabelColor c)
{
    switch (c) {
    case LabelColor::red: return Shades::red500;
    case LabelColor::blue: return Shades::blue500;
    case LabelColor::green: return Shades::green500;
    case LabelColor::yellow: return Shades::amber500;
    }
    return AppColors::textPrimary;
}

// Both building-operations requests share this envelope. For action "getBuildingManager" and
// building "b1" it gives {"action": "getBuildingManager", "data": {"buildingId": "b1"}}.
QJsonObject eaBody(const QString& action, const QString& buildingId)
{
    return {{QStringLiteral("action"), action}, {QStringLiteral("data"), QJsonObject{{QStringLiteral("buildingId"), buildingId}}}};
}

// The defaults are the display texts themselves, so a manager that could not be loaded can be
// shown without further checks.
struct ElevatorActionsManager {
    QString name = kEaUnset;
    QString contact = kEaUnset;
};

// Never passes a std::exception on: a failed request is logged and the defaults are returned, so
// the page still opens without the manager. The building id is taken by value because the
// coroutine needs its own copy while it waits.
QCoro::Task<ElevatorActionsManager> eaLoadManager(EdgeFunctionService* functions, QString buildingId)
{
    ElevatorActionsManager manager;
    try {
        const QJsonObject reply = co_await functions->callFunction(QStringLiteral("building-operations"),
                                                                   eaBody(QStringLiteral("getBuildingManager"), buildingId));
        const QJsonValue m = reply.value(QStringLiteral("manager"));
        // Both the success flag and a real object are needed; a reply with "manager": null leaves
        // the defaults in place.
        if (reply.value(QStringLiteral("success")).toBool() && m.isObject()) {
            const QString name = m.toObject().value(QStringLiteral("name")).toString();
            const QString contact = m.toObject().value(QStringLiteral("contact")).toString();
            // Each field falls back by itself: a reply with name "A" and an empty contact gives
            // "A" and "Belirtilmemiş".
            manager.name = name.isEmpty() ? kEaUnset : name;
            manager.contact = contact.isEmpty() ? kEaUnset : contact;
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Yönetici bilgileri alınırken hata oluştu"), e);
    }
    co_return manager;
}

// Finds the block's name in the building's block list, with the name carried by the elevator as
// the fallback. Each way of missing the name has its own text, used only when that fallback is
// empty too: no block id, id not in the list, or no usable reply. The result is thus never empty,
// and the location card can print it as it is.
QCoro::Task<QString> eaLoadBlockName(EdgeFunctionService* functions, Elevator elevator)
{
    const QString fromLabel = elevator.blockName();
    const QString blockId = elevator.blockId.value_or(QString());
    // Without an id there is nothing to look up, so the request is saved.
    if (blockId.isEmpty())
        co_return fromLabel.isEmpty() ? QStringLiteral("Blok Bilgisi Yok") : fromLabel;
    try {
        const QJsonObject reply = co_await functions->callFunction(
            QStringLiteral("building-operations"), eaBody(QStringLiteral("getBlocksByBuilding"), elevator.buildingId));
        const QJsonValue blocks = reply.value(QStringLiteral("blocks"));
        if (reply.value(QStringLiteral("success")).toBool() && blocks.isArray()) {
            for (const QJsonValue& b : blocks.toArray())
                if (b.toObject().value(QStringLiteral("id")).toString() == blockId) {
                    const QString name = b.toObject().value(QStringLiteral("name")).toString();
                    // A block that is found but has no name ends the search here; the elevator's
                    // own block name is not used in this case.
                    co_return name.isEmpty() ? QStringLiteral("Bilinmeyen Blok") : name;
                }
            // The list was read properly but holds no such id, which is told apart from a failed
            // request below.
            co_return fromLabel.isEmpty() ? QStringLiteral("Blok Bulunamadı") : fromLabel;
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Blok bilgisi alınırken hata oluştu"), e);
    }
    // Reached after an exception and also after a reply without success or without a block array.
    co_return fromLabel.isEmpty() ? QStringLiteral("Blok Bilgisi Alınamadı") : fromLabel;
}

// An empty building means there was no building id or the loading gave none; updatable can be true
// only together with a building.
struct ElevatorActionsBuilding {
    std::optional<Building> building;
    bool updatable = false;
};

// Two steps with separate error handling: when the check of the right to correct coordinates
// fails, the building already loaded is still returned and only updatable stays false.
QCoro::Task<ElevatorActionsBuilding> eaLoadBuilding(BuildingService* buildings,
                                                    std::function<QCoro::Task<bool>(QString)> canUpdate,
                                                    QString buildingId, bool forceRefresh)
{
    ElevatorActionsBuilding out;
    if (buildingId.isEmpty())
        co_return out;
    try {
        // The flag is handed over inverted: forceRefresh = true, used after a coordinate
        // correction, arrives as false.
        out.building = co_await buildings->getBuilding(buildingId, !forceRefresh);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading building: ") + Logger::errorText(e));
    }
    // canUpdate is optional, and calling an empty std::function would throw. Without it nobody is
    // offered the correction.
    if (!out.building || !canUpdate)
        co_return out;
    try {
        out.updatable = co_await canUpdate(out.building->id);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error checking coordinate update eligibility: ") + Logger::errorText(e));
    }
    co_return out;
}

// Like the other loaders it turns a failure into a harmless result, here an empty list, so the
// history cannot stop the rest of the page from loading.
QCoro::Task<QList<Maintenance>> eaLoadRecent(MaintenanceService* maintenances, QString elevatorId)
{
    try {
        QList<Maintenance> recent = co_await maintenances->getRecentMaintenancesByElevator(elevatorId);
        // mid() copes with short lists: five records give the first three, two records give both.
        // The order is the one the service returned.
        co_return recent.mid(0, 3);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading recent maintenances: ") + Logger::errorText(e));
    }
    co_return QList<Maintenance>();
}

} // namespace

// Builds the page frame and the clock and draws once, but requests nothing; loading waits for the
// session check of the first frame.
ElevatorActionsScreen::ElevatorActionsScreen(QString elevatorId, QString buildingName, bool hasMaintenancePermission,
                                             ElevatorActionsDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_elevatorId(std::move(elevatorId)), m_buildingName(std::move(buildingName)),
      m_permission(hasMaintenancePermission), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("ElevatorActionsScreen"));
    // The cache and elevators dependencies are dereferenced here without a test, so the caller
    // must set both. The service is shared because the note dialog receives it as well.
    m_elevatorService = std::make_shared<ElevatorService>(*m_deps.cache, *m_deps.elevators);
    QPointer<ElevatorActionsScreen> self(this);
    // The page's reload callback looks through the QPointer, so a call that comes after the screen
    // is gone does nothing.
    OnSiteKit::Page page = OnSiteKit::makePage(this, m_buildingName, [self] {
        if (self)
            QCoro::connect(self->loadData(false), self.data(), [] {});
    });
    m_content = page.content;
    m_bar = page.bar;
    // A session that starts, changes or ends alters more than the session card: the location
    // section depends on it too, hence the full rebuild. During a load this is skipped, because
    // loadData() draws the page itself when it finishes.
    if (m_deps.session)
        connect(m_deps.session, &QrSessionProvider::changed, this, [this] {
            if (!m_loading)
                rebuild();
        });
    // Ticks once a second for the running session time. It is tied to refreshSessionCard(), which
    // only rewrites three labels; a full rebuild at this rate would keep replacing the buttons
    // under the user's hand.
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &ElevatorActionsScreen::refreshSessionCard);
    m_clock->start();
    rebuild();
}

ElevatorActionsScreen::~ElevatorActionsScreen() = default;

// The check starts the first load itself once it has found a session on this elevator, so no load
// is started here beside it.
void ElevatorActionsScreen::onFirstFrame() { QCoro::connect(checkQrSession(), this, [] {}); }

// Formats as HH:MM:SS. Parts of a second are cut off and a negative duration counts as zero:
// 3,725,900 ms becomes 3725 s, shown as 01:02:05. Hours are not wrapped into days; the width of 2
// is a minimum, so 100 hours read 100:00:00.
QString ElevatorActionsScreen::formatDuration(std::chrono::milliseconds duration)
{
    const qint64 total = std::max<qint64>(0, duration.count() / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

// A missing and an invalid date both read as "never done". Day and month carry no leading zero.
QString ElevatorActionsScreen::formatDate(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return QStringLiteral("Hiç yapılmadı");
    // The calendar day is taken in the firm's time zone, since near midnight it can differ from
    // the stored one: 22:30 UTC on 31 May is already 1 June in a zone three hours ahead, shown as
    // 1/6 and the year.
    const QDate d = date->toTimeZone(FirmTime::zone()).date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

// Cuts only above 100 characters: a note of exactly 100 stays whole, one of 101 becomes its first
// 100 plus three dots. buildElevatorNoteCard() tests the same limit for its hint, so the two
// numbers must change together.
QString ElevatorActionsScreen::notePreview(const QString& note)
{
    return note.size() > 100 ? note.left(100) + QStringLiteral("...") : note;
}

// Leaves the page and then tells why. m_closing is set first so that a loadData() called from now
// on returns at once instead of working for a page on its way out.
void ElevatorActionsScreen::closeWithMessage(const QString& message, bool warning)
{
    m_closing = true;
    PageNavigator* navigator = pages();
    // The message is hung on the navigator, not on this screen, because the screen is being popped
    // and would take the message with it. The host is picked before pop(), while pages() can still
    // be asked.
    QWidget* host = navigator ? static_cast<QWidget*>(navigator) : window();
    if (navigator)
        navigator->pop();
    warning ? SnackBar::warning(host, message) : SnackBar::error(host, message);
}

// Decides whether the page may stay. The order matters: first a signed-in user, then the removal
// of a session that belongs to somebody else, and last the test that an active session is on
// exactly this elevator.
OwnedTask<void> ElevatorActionsScreen::checkQrSession()
{
    QPointer<ElevatorActionsScreen> self(this);
    // currentUser is an optional callback; when it is not set the case is treated like nobody
    // being signed in, and the page closes.
    const std::optional<User> user = m_deps.currentUser ? m_deps.currentUser() : std::nullopt;
    if (!user) {
        Logger::error(QStringLiteral("ElevatorActionsScreen - No authenticated user"));
        closeWithMessage(QStringLiteral("Oturum hatası. Lütfen tekrar giriş yapın."), false);
        co_return;
    }
    QrSessionProvider* session = m_deps.session;
    try {
        // A session left by another user is ended before the test below, so that test sees the
        // state after the clearing and not the other user's session.
        if (session && session->isSessionActive() && !session->isSessionValidForUser(user->id)) {
            Logger::warning(QStringLiteral("ElevatorActionsScreen - Session belongs to different user, clearing"));
            co_await session->endSession();
            if (!self)
                co_return;
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ElevatorActionsScreen - Error in _checkQrSession"), e);
    }
    // Only the scan (or the link) opens a session, through the backend that
    // checks role and distance: without one on this elevator there is no
    // on-site work here.
    if (!session || !session->isSessionActive() || session->elevatorId().value_or(QString()) != m_elevatorId) {
        Logger::warning(QStringLiteral("ElevatorActionsScreen - No QR session for elevator: ") + m_elevatorId);
        closeWithMessage(QStringLiteral("Bu asansör için aktif QR oturumu bulunamadı. Lütfen asansörün QR kodunu okutun."),
                         true);
        co_return;
    }
    // The load is started on its own and not awaited, so this check counts as finished while the
    // data is still on its way.
    QCoro::connect(loadData(false), this, [] {});
}

// Loads everything the cards need and swaps it in at once. The elevator comes first, because the
// other requests need its building and block and because a disabled elevator ends the visit before
// they are sent. The old members stay untouched until all answers are in.
OwnedTask<void> ElevatorActionsScreen::loadData(bool forceRefresh)
{
    QPointer<ElevatorActionsScreen> self(this);
    if (m_closing)
        co_return;
    // Set before rebuild(), which then draws the loading view in place of the cards. Every way out
    // that keeps the page has to clear the flag and rebuild, or the loading view stays.
    m_loading = true;
    rebuild();
    try {
        const Elevator loaded = co_await m_elevatorService->getElevator(m_elevatorId);
        if (!self)
            co_return;
        // "active" is the registry's word for an elevator in service, as the scan accepts it
        const bool running = loaded.status == QLatin1String("operational") || loaded.status == QLatin1String("active");
        // A record with both of these texts stands for an elevator that was not found. It is no
        // real elevator, so it is handled below like one out of service.
        const bool placeholder = loaded.buildingName == QLatin1String("Error loading building info") &&
                                 loaded.name == QLatin1String("Error: Elevator Not Found");
        if (!loaded.isActive || !running || placeholder) {
            Logger::warning(QStringLiteral("Elevator is inactive or not operational: %1 - Status: %2, Active: %3")
                                .arg(m_elevatorId, loaded.status, loaded.isActive ? QStringLiteral("true") : QStringLiteral("false")));
            // The session goes before the user is sent away; otherwise it would remain active on
            // an elevator that cannot be worked on.
            if (m_deps.session)
                co_await m_deps.session->endSession();
            if (!self)
                co_return;
            m_closing = true;
            // The host is taken before toStart() runs, because that call leaves this page and may
            // delete widgets. The QPointer then tells whether the host itself is still there to
            // carry the message.
            QWidget* host = pages() ? static_cast<QWidget*>(pages()) : window();
            QPointer<QWidget> hostAlive(host);
            if (m_deps.toStart)
                m_deps.toStart(this);
            if (hostAlive)
                SnackBar::warning(hostAlive, QStringLiteral("Bu asansör şu anda devre dışıdır. Ana ekrana yönlendiriliyorsunuz."));
            co_return;
        }
        // A QCoro task starts running when it is created, so all four requests are under way
        // before the first co_await. The awaits below only collect the results in turn, and the
        // wait is about as long as the slowest request rather than the sum. The loaders catch
        // their own errors, so one failure does not lose the other three results.
        auto managerTask = eaLoadManager(m_deps.functions, loaded.buildingId);
        auto blockTask = eaLoadBlockName(m_deps.functions, loaded);
        auto buildingTask = eaLoadBuilding(m_deps.buildings, m_deps.canUpdateCoordinates, loaded.buildingId, forceRefresh);
        auto recentTask = eaLoadRecent(m_deps.maintenances, m_elevatorId);
        const ElevatorActionsManager manager = co_await managerTask;
        const QString block = co_await blockTask;
        const ElevatorActionsBuilding building = co_await buildingTask;
        const QList<Maintenance> recent = co_await recentTask;
        // One test after the last await is enough here: the values awaited above live in this
        // coroutine, and no member is touched before this point.
        if (!self)
            co_return;
        // The manager comes from a separate request, so its two fields are written over those in a
        // copy of the loaded record.
        Elevator kept = loaded;
        kept.managerName = manager.name;
        kept.managerContact = manager.contact;
        // Asked again after the waiting, as the session may have ended or moved to another
        // elevator meanwhile. Only a session still on this elevator is given the freshly loaded
        // name.
        if (QrSessionProvider* s = m_deps.session;
            s && s->isSessionActive() && s->elevatorId().value_or(QString()) == m_elevatorId) {
            const std::optional<User> user = m_deps.currentUser ? m_deps.currentUser() : std::nullopt;
            s->validateSession(m_elevatorId, m_buildingName, kept.name, s->technicianName().value_or(QString()),
                               user ? std::optional<QString>(user->id) : std::nullopt);
        }
        // Verified needs both coordinates and an explicit confirmation. A building with latitude
        // 41.0 and longitude 29.0 but no isConfirmed value counts as not verified, and so does a
        // building that could not be loaded.
        const bool verified = building.building && building.building->latitude && building.building->longitude &&
                              building.building->isConfirmed.value_or(false);
        if (building.building) {
            if (verified)
                Logger::info(QStringLiteral("Location verified for building: ") + building.building->name);
            else
                Logger::warning(QStringLiteral("Building coordinates not verified or missing"));
        }
        // From here to rebuild() nothing is awaited, so no timer tick or session signal can see
        // new and old values mixed.
        m_elevator = kept;
        m_building = building.building;
        m_recent = recent;
        m_blockName = block;
        m_coordinatesUpdatable = building.updatable;
        m_locationVerified = verified;
        m_loading = false;
        rebuild();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading elevator data"), e);
        // The failure may arrive after the page is gone, so the screen is tested before its
        // members are used.
        if (!self)
            co_return;
        // The members of the last good load are kept, so after a failed reload the earlier cards
        // come back. If the very first load fails there is no elevator, and rebuild() shows the
        // page without the cards that describe it.
        m_loading = false;
        rebuild();
        showInfo(QStringLiteral("Veri yüklenirken hata: ") + Logger::errorText(e));
    }
}

// Only the month counts, read from the firm's calendar. With no elevator loaded the answer is yes,
// which leaves the location as the deciding condition in gate().
bool ElevatorActionsScreen::isMaintenanceMonthNow() const
{
    return !m_elevator || m_elevator->isMaintenanceMonth(FirmTime::today().month());
}

void ElevatorActionsScreen::tapMaintenance() { gate(true); }
void ElevatorActionsScreen::tapIssue() { gate(false); }

// The grey buttons stay clickable, so this is where the conditions are enforced. The location is
// tested first because its dialog offers a way forward; the month comes second.
void ElevatorActionsScreen::gate(bool maintenance)
{
    if (!m_locationVerified) {
        showLocationVerificationWarning();
        return;
    }
    // No message here: outside the maintenance months the page already carries the card from
    // buildOffSeasonWarning().
    if (!isMaintenanceMonthNow())
        return;
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.page)
        return;
    // The permission flag travels only to the maintenance page; the issue page gets just the
    // elevator id and the building name.
    if (maintenance)
        navigator->push(m_deps.page(QStringLiteral("MaintenanceActionsScreen"),
                                    {{QStringLiteral("elevatorId"), m_elevatorId},
                                     {QStringLiteral("buildingName"), m_buildingName},
                                     {QStringLiteral("hasMaintenancePermission"), m_permission}}));
    else
        navigator->push(m_deps.page(QStringLiteral("IssueActionsScreen"), {{QStringLiteral("elevatorId"), m_elevatorId},
                                                                          {QStringLiteral("buildingName"), m_buildingName}}));
}

void ElevatorActionsScreen::showLocationVerificationWarning()
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Konum Doğrulaması Gerekli"), .icon = QStringLiteral("location_off"),
                                  .iconColor = Shades::orange500, .dismissible = true, .width = 380},
                                 this);
    dialog->setObjectName(QStringLiteral("locationWarningDialog"));
    auto* body = new QWidget;
    auto* column = Box::column(body, {0, 0, 0, 0});
    // Picks between two texts: "missing" when there is no building or one coordinate is absent,
    // and "not yet verified" when both are there but unconfirmed.
    const bool missing = !m_building || !m_building->latitude || !m_building->longitude;
    for (const QString& text : {missing ? QStringLiteral("Bu binanın koordinat bilgileri eksik.")
                                        : QStringLiteral("Bu binanın konum bilgileri henüz doğrulanmamış."),
                                QStringLiteral("Bakım veya arıza işlemlerine başlayabilmek için önce \"Konum Düzelt\" "
                                               "butonunu kullanarak binanın konumunu doğrulayın.")}) {
        auto* label = new QLabel(text);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    dialog->setContent(body);
    dialog->addAction(QStringLiteral("Tamam"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    // The correction is offered only to a user who may change this building and only if the
    // callback exists; others can just close the dialog.
    if (m_coordinatesUpdatable && m_deps.correctCoordinates)
        dialog->addAction(QStringLiteral("Konum Düzelt"), AppDialog::ActionStyle::filled, [this, dialog] {
            // This dialog is closed first so that the correction dialog does not open on top of
            // it.
            dialog->accept();
            QCoro::connect(showCoordinateCorrectionDialog(), this, [] {});
        });
    dialog->openAndForget();
}

// Needs a loaded building and an active session with an elevator id, since both go to the
// correction dialog. Location buttons drawn earlier may still be tapped after the session has
// ended, so the conditions are tested again here.
OwnedTask<void> ElevatorActionsScreen::showCoordinateCorrectionDialog()
{
    QPointer<ElevatorActionsScreen> self(this);
    if (!m_building) {
        Logger::warning(QStringLiteral("Cannot show coordinate correction dialog: building is null"));
        co_return;
    }
    QrSessionProvider* s = m_deps.session;
    if (!s || !s->isSessionActive() || !s->elevatorId()) {
        Logger::warning(QStringLiteral("Cannot show coordinate correction dialog: QR session not active"));
        showError(QStringLiteral("QR oturumu aktif değil"));
        co_return;
    }
    if (!m_deps.correctCoordinates)
        co_return;
    try {
        Logger::info(QStringLiteral("Showing coordinate correction dialog for building: ") + m_building->name);
        const bool saved = co_await m_deps.correctCoordinates(this, *m_building, *s->elevatorId());
        Logger::info(QStringLiteral("Coordinate correction dialog closed, reloading data..."));
        if (!self)
            co_return;
        // Reloads whether or not something was saved, and with forceRefresh so that the building
        // is asked for anew. It is awaited, so the success message appears over the finished page,
        // where the maintenance and issue buttons already have their new look.
        co_await loadData(true);
        if (saved) {
            Logger::info(QStringLiteral("Coordinates updated successfully"));
            // The reload was a second wait, so the screen has to be tested once more.
            if (self)
                SnackBar::success(this, QStringLiteral("Konum doğrulandı. Bakım ve arıza işlemlerine başlayabilirsiniz."), 3000);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error showing coordinate correction dialog: ") + Logger::errorText(e));
        if (self)
            showError(QStringLiteral("Konum düzeltme ekranı açılamadı: ") + Logger::errorText(e));
    }
}

// Reached from a tap on the note card and from its pencil. The new text is put into the loaded
// elevator and the page redrawn, without another request for the data.
OwnedTask<void> ElevatorActionsScreen::showNoteEditDialog()
{
    if (!m_elevator)
        co_return;
    QPointer<ElevatorActionsScreen> self(this);
    const std::optional<QString> note = co_await ElevatorNoteEditDialog::edit(
        this, m_elevator->id, m_elevator->notes.value_or(QString()), m_elevator->name, m_elevatorService);
    // No value means there is no new note to take over; an empty string is a value and clears the
    // note. The elevator is tested again because time has passed since the first test.
    if (!self || !note || !m_elevator)
        co_return;
    Elevator::Changes changes;
    changes.notes = *note;
    m_elevator = m_elevator->copyWith(changes);
    m_elevator->notes = *note; // an emptied note stays empty
    rebuild();
}

// Opens the edit page with the current record and reloads only if that page reports a saved
// change.
OwnedTask<void> ElevatorActionsScreen::openEdit()
{
    if (!m_elevator || !m_deps.page)
        co_return;
    QPointer<ElevatorActionsScreen> self(this);
    PageNavigator* navigator = pages();
    if (!navigator)
        co_return;
    QWidget* shown = m_deps.page(QStringLiteral("EditElevatorScreen"), {{QStringLiteral("elevator"), NavigationRecords::wrap(*m_elevator)},
                                                                     {QStringLiteral("isDesktop"), false}});
    const QVariant saved = co_await pushAndWait(navigator, shown);
    // The type is tested as well as the value, because a QVariant converts freely: one holding the
    // number 1 gives true from toBool() but is no report of saving. A page closed without a result
    // gives no bool and causes no reload.
    if (self && saved.typeId() == QMetaType::Bool && saved.toBool())
        QCoro::connect(loadData(false), this, [] {});
}

// The page is left only after the session has ended. If ending it fails, the page stays open with
// a message, so the user can try again. Without a session provider it simply closes.
OwnedTask<void> ElevatorActionsScreen::endSession()
{
    QPointer<ElevatorActionsScreen> self(this);
    try {
        if (m_deps.session)
            co_await m_deps.session->endSession();
        if (self && pages())
            pages()->pop();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ElevatorActionsScreen - Error ending session"), e);
        if (self)
            showInfo(QStringLiteral("Oturum sonlandırılırken hata: ") + Logger::errorText(e));
    }
}

// Throws away all cards and builds them from the members. Call it after each change of those
// members; widgets from an earlier drawing must not be used afterwards.
void ElevatorActionsScreen::rebuild()
{
    // Cleared before the widgets go, as these pointers lead into them. While the loading view is
    // shown they stay null, and the clock's tick then finds nothing to write to.
    m_sessionClock = m_sessionElevator = m_sessionBuilding = nullptr;
    m_locationSection = nullptr;
    OnSiteKit::clear(m_content);
    if (m_bar)
        m_bar->setTitle(m_elevator ? m_elevator->name : m_buildingName);
    if (m_loading) {
        m_content->addWidget(OnSiteKit::loadingView());
        m_content->addStretch(1);
        return;
    }
    if (m_elevator) {
        m_content->addWidget(buildLabelColorInfo());
        // Only for an elevator within the maintenance plan; one outside it gets the restricted
        // view below instead, where the month says nothing.
        if (m_elevator->includeInMaintenance && !isMaintenanceMonthNow())
            m_content->addWidget(buildOffSeasonWarning());
    }
    // An elevator that could not be loaded is treated like one within the plan, so the action
    // buttons are still drawn.
    m_content->addWidget(!m_elevator || m_elevator->includeInMaintenance ? buildMaintenanceActionsView()
                                                                         : buildMaintenanceRestrictedView());
    if (m_elevator) {
        m_content->addWidget(buildElevatorNoteCard());
        addElevatorDetails();
    }
    m_content->addWidget(buildMaintenanceHistory());
    m_content->addWidget(buildSessionInfo());
    m_content->addStretch(1);
    // Fills the new session labels at once; otherwise they would be blank until the next tick, up
    // to a second later.
    refreshSessionCard();
}

// Needs a loaded elevator, as do the season warning, the note card and the details; rebuild()
// calls these four only then.
QWidget* ElevatorActionsScreen::buildLabelColorInfo()
{
    const QColor colour = eaLabelColour(m_elevator->labelColor);
    auto* card = new PlainCard;
    card->setObjectName(QStringLiteral("labelColorCard"));
    auto* row = new QHBoxLayout;
    row->addWidget(new IconView(QStringLiteral("label"), colour, 22));
    auto* label = new QLabel(QStringLiteral("Etiket Rengi"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::textSecondary)));
    row->addWidget(label, 1);
    auto* value = new QLabel(displayName(m_elevator->labelColor));
    value->setObjectName(QStringLiteral("labelColorText"));
    value->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(AppColors::css(colour)));
    row->addWidget(value);
    card->column()->addLayout(row);
    if (m_elevator->labelColor == LabelColor::red) {
        auto* warn = new PlainCard({.tint = AppColors::withOpacity(Shades::red500, 8), .frame = Shades::red500});
        warn->addHeader(QStringLiteral("warning"), QStringLiteral("Kırmızı etiketli asansörlerde bakım işlemleri kısıtlıdır"), Shades::red500);
        card->column()->addWidget(warn);
    }
    return card;
}

QWidget* ElevatorActionsScreen::buildOffSeasonWarning()
{
    auto* card = new PlainCard({.tint = AppColors::withOpacity(Shades::orange500, 10), .frame = Shades::orange500});
    card->setObjectName(QStringLiteral("offSeasonWarning"));
    card->addHeader(QStringLiteral("warning"),
                    QStringLiteral("Bu asansör %1 ayında bakım kapsamında değil").arg(DateFormatter::monthName(FirmTime::today().month())),
                    Shades::orange900);
    card->addText(QStringLiteral("Bakım ve arıza bildirimi yapılamaz. Sadece asansör bilgilerini görüntüleyebilir ve düzenleyebilirsiniz."));
    // A missing or empty month list adds no line at all. A list of 3 and 9 names both months,
    // while a list holding only 0 still adds the line, with "Yok".
    if (m_elevator->maintenanceMonths && !m_elevator->maintenanceMonths->isEmpty()) {
        QStringList names;
        for (int m : *m_elevator->maintenanceMonths)
            if (m >= 1 && m <= 12)
                names << DateFormatter::monthName(m);
        // the marker 0 (no month at all) names none
        card->addText(QStringLiteral("Bakım Ayları: ") + (names.isEmpty() ? QStringLiteral("Yok") : names.join(QStringLiteral(", "))))
            ->setObjectName(QStringLiteral("maintenanceMonthsLine"));
    }
    return card;
}

// Draws the three action buttons and, where the user may correct the position, the location
// section under them.
QWidget* ElevatorActionsScreen::buildMaintenanceActionsView()
{
    auto* card = new PlainCard;
    card->setObjectName(QStringLiteral("actionsView"));
    auto* row = new QHBoxLayout;
    // The same two conditions as in gate(), so the look and the effect of the buttons agree.
    // Change them in both places.
    const bool active = isMaintenanceMonthNow() && m_locationVerified;
    const QColor look = active ? AppColors::primary : QColor::fromRgba(0xFFE0E0E0);
    struct EaButton {
        QString text, icon, name;
        std::function<void()> run;
        bool alwaysActive;
    };
    const QList<EaButton> buttons{{QStringLiteral("Bakım"), QStringLiteral("build"), QStringLiteral("maintenanceButton"),
                                   [this] { tapMaintenance(); }, false},
                                  {QStringLiteral("Arıza"), QStringLiteral("report_problem"), QStringLiteral("issueButton"),
                                   [this] { tapIssue(); }, false},
                                  {QStringLiteral("Düzenle"), QStringLiteral("edit"), QStringLiteral("editButton"),
                                   [this] { QCoro::connect(openEdit(), this, [] {}); }, true}};
    for (const EaButton& b : buttons) {
        // Editing is lit regardless of month and location, because openEdit() does not pass
        // through gate().
        const bool lit = b.alwaysActive || active;
        BusyButton* button = OnSiteKit::actionButton(b.text, b.icon, lit ? AppColors::primary : look);
        // Only the look changes; the button is not disabled. A tap on a grey one must still reach
        // gate(), which explains the missing location.
        if (!lit)
            button->setStyleSheet(button->styleSheet() + QStringLiteral("QPushButton { color: #757575; }"));
        button->setObjectName(b.name);
        button->setProperty("activeLook", lit);
        connect(button, &QPushButton::clicked, this, b.run);
        row->addWidget(button, 1);
    }
    card->column()->addLayout(row);
    // These are the conditions showCoordinateCorrectionDialog() needs, so the button is not
    // offered where it could only end in an error. The session's changed signal triggers a
    // rebuild, which brings the section in or takes it away.
    if (m_building && m_coordinatesUpdatable && m_deps.session && m_deps.session->isSessionActive()) {
        auto* section = new QWidget;
        section->setObjectName(QStringLiteral("locationSection"));
        auto* column = Box::column(section, {0, 4, 0, 0});
        BusyButton* fix = nullptr;
        // An unverified location gets a framed warning with its button inside, as it blocks the
        // work; a verified one gets the plain button for later corrections. Both share the object
        // name and the handler set below.
        if (!m_locationVerified) {
            auto* box = new PlainCard({.tint = AppColors::withOpacity(Shades::orange500, 10), .frame = Shades::orange500});
            box->addHeader(QStringLiteral("warning"),
                           QStringLiteral("Bakım ve arıza işlemlerini başlatmak için konum doğrulaması gereklidir"), Shades::orange900);
            fix = OnSiteKit::actionButton(QStringLiteral("Konumu Doğrula"), QStringLiteral("my_location"), Shades::orange900);
            box->column()->addWidget(fix);
            column->addWidget(box);
        } else {
            fix = OnSiteKit::actionButton(QStringLiteral("Konum Düzelt"), QStringLiteral("my_location"), Shades::orange500);
            column->addWidget(fix);
        }
        fix->setObjectName(QStringLiteral("locationButton"));
        startsRequest(fix, [this] { return showCoordinateCorrectionDialog(); });
        card->column()->addWidget(section);
        m_locationSection = section;
    }
    return card;
}

// Stands in the place of the action buttons, so for an elevator outside the plan the edit button
// and the location section are absent too.
QWidget* ElevatorActionsScreen::buildMaintenanceRestrictedView()
{
    auto* card = new PlainCard;
    card->setObjectName(QStringLiteral("restrictedView"));
    card->addHeader(QStringLiteral("warning"), QStringLiteral("Bakım Kapsamı Dışında"), Shades::orange500);
    card->addText(QStringLiteral("Bu asansör şu anda bakım kapsamında değildir. İşlemler kısıtlıdır."));
    card->addText(QStringLiteral("Asansörün bakım kapsamına alınması için yöneticinizle iletişime geçiniz."),
                  AppColors::textSecondary, true);
    return card;
}

QWidget* ElevatorActionsScreen::buildElevatorNoteCard()
{
    auto* card = new ElevatorActionsTapCard;
    card->setObjectName(QStringLiteral("noteCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->onTap = [this] { QCoro::connect(showNoteEditDialog(), this, [] {}); };
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Asansör Notu"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(AppColors::css(AppColors::primary)));
    head->addWidget(title, 1);
    auto* pencil = new IconButton(QStringLiteral("edit"), AppColors::primary, QStringLiteral("Notu düzenle"), 20);
    pencil->setObjectName(QStringLiteral("notePencil"));
    startsRequest(pencil, [this] { return showNoteEditDialog(); });
    head->addWidget(pencil);
    card->column()->addLayout(head);
    const QString note = m_elevator->notes.value_or(QString());
    if (note.isEmpty()) {
        card->addText(QStringLiteral("Henüz not eklenmedi. Asansör hakkında not eklemek için tıklayın."), AppColors::textSecondary, true)
            ->setObjectName(QStringLiteral("noteText"));
    } else {
        QLabel* text = card->addText(notePreview(note));
        text->setObjectName(QStringLiteral("noteText"));
        // Room for two lines of text plus 4 pixels. A preview of up to 103 characters can need
        // more lines on a narrow page, and the rest is then cut off.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 4);
        // a long word must not widen the page
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Tested against the full note, not the preview, so the hint appears exactly when
        // notePreview() has shortened the text.
        if (note.size() > 100)
            card->addText(QStringLiteral("Tüm notu görmek için tıklayın"), AppColors::primary)
                ->setObjectName(QStringLiteral("noteMoreHint"));
    }
    return card;
}

// Adds four cards straight to the page column instead of returning one widget. The manager's
// fields and the block name were already given their fallback texts by the loaders.
void ElevatorActionsScreen::addElevatorDetails()
{
    const Elevator& e = *m_elevator;
    const QDate today = FirmTime::today();
    // Month and year must both match, in the firm's zone: a maintenance in May of last year does
    // not count for this May. With no last maintenance the result is false.
    const bool doneThisMonth = e.lastMaintenance && e.lastMaintenance->toTimeZone(FirmTime::zone()).date().month() == today.month() &&
                               e.lastMaintenance->toTimeZone(FirmTime::zone()).date().year() == today.year();
    // The technician shown is the one of the current session, not the one who did the last
    // maintenance.
    const QString technician = m_deps.session ? m_deps.session->technicianName().value_or(QString()) : QString();

    auto* maintenance = new PlainCard;
    maintenance->setObjectName(QStringLiteral("maintenanceInfoCard"));
    maintenance->addHeader(QStringLiteral("build"), QStringLiteral("Bakım Bilgileri"), AppColors::primary);
    maintenance->addDivider();
    maintenance->addRow(QStringLiteral("Son Bakım"), formatDate(e.lastMaintenance));
    maintenance->addRow(QStringLiteral("Bu Ay Periyodik Bakım"), doneThisMonth ? QStringLiteral("Tamamlandı") : QStringLiteral("Tamamlanmadı"),
                        doneThisMonth ? Shades::green500 : Shades::red500);
    maintenance->addRow(QStringLiteral("Teknisyen"), technician.isEmpty() ? kEaUnset : technician);
    m_content->addWidget(maintenance);

    auto* basic = new PlainCard;
    basic->setObjectName(QStringLiteral("basicInfoCard"));
    basic->addHeader(QStringLiteral("info"), QStringLiteral("Genel Bilgiler"), AppColors::primary);
    basic->addDivider();
    basic->addRow(QStringLiteral("Marka/Model"), DisplayUtils::getDisplayValue(e.brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(e.model));
    basic->addRow(QStringLiteral("Cinsi"), QStringLiteral("İnsan"));
    basic->addRow(QStringLiteral("Kapasite"), DisplayUtils::getDisplayValueForCapacity(e.capacity));
    basic->addRow(QStringLiteral("Bakım Kapsamında"), e.includeInMaintenance ? QStringLiteral("Evet") : QStringLiteral("Hayır"),
                  e.includeInMaintenance ? Shades::green500 : Shades::red500);
    basic->addRow(QStringLiteral("Yapı Yöneticisi"), e.managerName);
    basic->addRow(QStringLiteral("İletişim"), e.managerContact);
    m_content->addWidget(basic);

    auto* technical = new PlainCard;
    technical->setObjectName(QStringLiteral("technicalInfoCard"));
    technical->addHeader(QStringLiteral("settings"), QStringLiteral("Teknik Bilgiler"), AppColors::primary);
    technical->addDivider();
    technical->addRow(QStringLiteral("Kimlik No"), DisplayUtils::getDisplayValue(e.serialNumber));
    technical->addRow(QStringLiteral("Hız"), DisplayUtils::getDisplayValueForSpeed(e.speed));
    technical->addRow(QStringLiteral("Durak Sayısı"), DisplayUtils::getDisplayValueForStops(e.numberOfStops));
    technical->addRow(QStringLiteral("Dişli"), DisplayUtils::formatHasGearForDisplay(e.hasGear));
    const QString rope = DisplayUtils::getDisplayValue(e.ropeSize);
    technical->addRow(QStringLiteral("Halat Ölçüsü"), rope.isEmpty() ? kEaUnset : rope);
    technical->addRow(QStringLiteral("Mot Bilgisi"), DisplayUtils::formatHasMotorForDisplay(e.hasMotor));
    m_content->addWidget(technical);

    auto* location = new PlainCard;
    location->setObjectName(QStringLiteral("locationInfoCard"));
    location->addHeader(QStringLiteral("location_on"), QStringLiteral("Konum Bilgileri"), AppColors::primary);
    location->addDivider();
    location->addRow(QStringLiteral("Bina"), e.buildingName);
    location->addRow(QStringLiteral("İl/İlçe"), e.province + QStringLiteral("/") + e.district);
    location->addRow(QStringLiteral("Açık Adres"), e.address);
    location->addRow(QStringLiteral("Blok"), m_blockName);
    m_content->addWidget(location);
}

// Lists the at most three records kept by loadData(), numbered from 1 in the order they came.
QWidget* ElevatorActionsScreen::buildMaintenanceHistory()
{
    auto* card = new PlainCard;
    card->setObjectName(QStringLiteral("historyCard"));
    card->addHeader(QStringLiteral("history"), QStringLiteral("Son Bakımlar"), AppColors::primary);
    if (m_recent.isEmpty()) {
        QLabel* empty = card->addText(QStringLiteral("Henüz bakım kaydı bulunmamaktadır."), AppColors::textSecondary);
        empty->setAlignment(Qt::AlignCenter);
        return card;
    }
    for (int i = 0; i < m_recent.size(); ++i) {
        const Maintenance& m = m_recent.at(i);
        if (i > 0)
            card->addDivider();
        auto* entry = new ElevatorActionsTapCard({.tint = AppColors::white, .frame = AppColors::white});
        entry->setObjectName(QStringLiteral("history:") + m.id);
        entry->column()->setContentsMargins(0, 2, 0, 2);
        // The default text replaces only a missing description; one that is present but empty
        // leaves the number alone on the line. For the technician below, missing and empty are
        // treated alike.
        entry->addText(QStringLiteral("%1. ").arg(i + 1) + m.description.value_or(QStringLiteral("Bakım Kaydı")), AppColors::textPrimary, false, true);
        const QString technician = m.technicianName.value_or(QString());
        entry->addText(QStringLiteral("Teknisyen: ") + (technician.isEmpty() ? QStringLiteral("Atanmadı") : technician), AppColors::textSecondary);
        entry->addText(QStringLiteral("Tarih: ") + DateFormatter::formatDate(m.date), AppColors::textSecondary);
        if (m.nextMaintenanceNotes && !m.nextMaintenanceNotes->isEmpty()) {
            auto* box = new PlainCard(
                {.tint = AppColors::withOpacity(Shades::blue500, 8), .frame = AppColors::withOpacity(Shades::blue500, 40)});
            box->addText(QStringLiteral("Gelecek Bakım Notları:"), Shades::blue500, false, true);
            box->addText(*m.nextMaintenanceNotes);
            entry->column()->addWidget(box);
        }
        // Only a completed maintenance leads to the detail page. The other entries keep an empty
        // onTap and the normal cursor, so they neither look nor act tappable.
        if (m.status == MaintenanceStatus::COMPLETED) {
            entry->setCursor(Qt::PointingHandCursor);
            // The id is copied for the lambda, because m refers into m_recent and the next load
            // replaces that list while the card may still be there.
            const QString id = m.id;
            entry->onTap = [this, id] {
                if (PageNavigator* navigator = pages(); navigator && m_deps.page)
                    navigator->push(m_deps.page(QStringLiteral("MaintenanceDetailScreen"),
                                                {{QStringLiteral("maintenanceId"), id}, {QStringLiteral("isDesktop"), false}}));
            };
        }
        card->column()->addWidget(entry);
    }
    return card;
}

// Creates the rows empty and keeps pointers to the three labels; refreshSessionCard() writes the
// texts, so their rules stand in one place only.
QWidget* ElevatorActionsScreen::buildSessionInfo()
{
    auto* card = new PlainCard;
    card->setObjectName(QStringLiteral("sessionCard"));
    auto* head = new QHBoxLayout;
    head->addWidget(new IconView(QStringLiteral("qr_code"), AppColors::primary, 22));
    auto* title = new QLabel(QStringLiteral("Aktif QR Oturumu"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(AppColors::css(AppColors::primary)));
    head->addWidget(title, 1);
    m_sessionClock = new QLabel;
    m_sessionClock->setObjectName(QStringLiteral("sessionClock"));
    m_sessionClock->setStyleSheet(QStringLiteral("font-weight: bold;"));
    head->addWidget(m_sessionClock);
    card->column()->addLayout(head);
    m_sessionElevator = card->addRow(QStringLiteral("Asansör"), QString());
    m_sessionBuilding = card->addRow(QStringLiteral("Bina"), QString());
    auto* end = new QPushButton(QStringLiteral("Oturumu Sonlandır"));
    end->setObjectName(QStringLiteral("endSessionButton"));
    end->setIcon(AppIcons::icon(QStringLiteral("logout"), AppColors::primary, 18));
    end->setFixedWidth(200);
    end->setMinimumHeight(40);
    end->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; color: %1; border-radius: 8px; background: white; }")
                           .arg(AppColors::css(AppColors::primary)));
    startsRequest(end, [this] { return endSession(); });
    card->column()->addWidget(end, 0, Qt::AlignHCenter);
    return card;
}

// Called by the one-second timer and at the end of rebuild(). It changes label texts only, so it
// is cheap enough for each tick.
void ElevatorActionsScreen::refreshSessionCard()
{
    // The three labels are created together and reset together, so testing the clock answers for
    // the other two.
    if (!m_sessionClock)
        return;
    QrSessionProvider* s = m_deps.session;
    const bool active = s && s->isSessionActive();
    const std::optional<std::chrono::milliseconds> duration = active ? s->getSessionDuration() : std::nullopt;
    // No session, or one without a duration, reads 00:00:00.
    m_sessionClock->setText(formatDuration(duration.value_or(std::chrono::milliseconds(0))));
    QString elevator = active ? s->elevatorName().value_or(QString()) : QString();
    // A session without an elevator name shows the elevator's id instead; "N/A" remains for when
    // neither is known or no session is active.
    if (elevator.isEmpty() && active)
        elevator = s->elevatorId().value_or(QString());
    const QString building = active ? s->buildingName().value_or(QString()) : QString();
    m_sessionElevator->setText(elevator.isEmpty() ? QStringLiteral("N/A") : elevator);
    m_sessionBuilding->setText(building.isEmpty() ? QStringLiteral("N/A") : building);
}
