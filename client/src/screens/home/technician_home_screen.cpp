/*
 * Draws the technician's home page from the figures in TechnicianHomeData and routes its taps to
 * other pages. The loaders fill those figures and emit changed(); redraw() then discards the
 * content column and the drawer and builds both again, so a new figure needs no widget to be
 * updated in place. Taps go through openEntry(), push() or a coroutine, and several pages reload
 * the figures they may have altered once they close. Scanning, signing out and reporting an issue
 * share m_busy. Callbacks and coroutines that may outlive the screen hold a QPointer and test it
 * before they touch a member.
 */
#include "screens/home/technician_home_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/common_header.h"
#include "components/pull_to_refresh.h"
#include "navigation/navigation_record.h"
#include "components/flow_layout.h"
#include "layouts/icon_widgets.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/elevator.h"
#include "providers/auth_provider.h"
#include "screens/home/home_cards.h"
#include "components/question_dialog.h"
#include "screens/home/notification_detail_dialog.h"
#include "services/interfaces/i_elevator_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "widgets/app_navigation_drawer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The test is strict, so exactly 600 is still narrow. It is applied to the window's width when
// choosing how many activities to load and to the content column's width when choosing the layout,
// so the two can differ for a moment.
constexpr int kTechWideFrom = 600; // wider than this: the wide layout
constexpr int kTechContentMax = 1200;
const QString kNoTechnician = QStringLiteral("Teknisyen bilgisi alınamadı!");

// Turns a count into badge text: 3 gives "3", while 0 or less gives no value at all instead of a
// "0".
std::optional<QString> techBadge(int count)
{
    return count >= 1 ? std::optional<QString>(QString::number(count)) : std::nullopt;
}

// The frame is made without a parent. The layout it is added to reparents it, so a caller must
// place it in one or delete it.
QFrame* techCard()
{
    auto* card = new QFrame;
    card->setProperty("card", true);
    AppTheme::applyShadow(card, 1);
    return card;
}

// Works on a copy because setAlphaF changes the colour in place and the palette colours are
// shared. Alpha runs from 0 to 1; 0.10 gives a faint wash of the same hue.
QColor techTint(const QColor& color, double alpha)
{
    QColor c = color;
    c.setAlphaF(alpha);
    return c;
}

// One column of the statistics card: icon, bold value, caption. Despite its name, valueLines
// limits the lines of the caption below, not of the value; only the last operation passes 2, since
// its caption is free text that may need the room.
QWidget* techStatItem(const QString& icon, const QString& value, const QString& label, int valueLines = 1)
{
    auto* item = new QWidget;
    auto* column = Box::column(item, {4, 4, 4, 4}, 4);
    column->addWidget(new IconBox(icon, AppColors::primary, techTint(AppColors::primary, 0.10), 44, 24, 22), 0,
                      Qt::AlignHCenter);
    QLabel* valueLabel = AppTypography::headlineSmall().withWeight(700).withColor(AppColors::textPrimary).label(value);
    valueLabel->setObjectName(QStringLiteral("statValue"));
    valueLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(valueLabel);
    auto* labelText = new ElidedLabel(label, valueLines);
    labelText->setObjectName(QStringLiteral("statLabel"));
    labelText->setAlignment(Qt::AlignHCenter);
    labelText->setFont(AppTypography::bodySmall().font());
    labelText->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));
    column->addWidget(labelText);
    return item;
}

} // namespace

// Order matters here: redraw() reads m_data, m_content, m_scroll and m_scaffold, so the first call
// comes after all four exist. The figures still hold their defaults at that point, which gives a
// complete page of zeros and empty texts until onFirstFrame() starts the load.
TechnicianHomeScreen::TechnicianHomeScreen(TechnicianHomeDeps deps, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("technicianHome"));
    m_data = new TechnicianHomeData(m_deps.sources, this);
    // Every loader reports through this one signal, so the screen needs no knowledge of which
    // figure moved; it simply rebuilds.
    connect(m_data, &TechnicianHomeData::changed, this, &TechnicianHomeScreen::redraw);
    connect(m_data, &TechnicianHomeData::loadFailed, this, [this](const QString& message) { showError(message); });

    // The callbacks handed to the bar and to the session watcher are kept outside this class, so
    // they hold a QPointer, which turns null when the screen is destroyed, in place of a bare
    // this.
    QPointer<TechnicianHomeScreen> self(this);
    auto* bar = HomeCards::appBar(
        QStringLiteral("Teknisyen Paneli"), QStringLiteral("engineering"),
        [self] { if (self) QCoro::connect(self->loadData(), self.data(), [] {}); },
        [self] { if (self) QCoro::connect(self->handleLogout(), self.data(), [] {}); });

    // A band of the brand colour behind the top of the content column.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("technicianHomeBody"));
    // The id selector keeps the background on this one widget. A bare "background" rule would be
    // inherited by the children and paint over the cards and the band.
    body->setStyleSheet(QStringLiteral("#technicianHomeBody { background: %1; }").arg(AppColors::background.name()));
    auto* bodyLayout = Box::column(body, {0, 0, 0, 0});
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("technicianHomePage"));
    page->setStyleSheet(QStringLiteral("#technicianHomePage { background: %1; }").arg(AppColors::background.name()));
    auto* band = new QWidget(page);
    band->setObjectName(QStringLiteral("brandBand"));
    band->setStyleSheet(QStringLiteral("#brandBand { background: %1; }").arg(AppColors::primary.name()));
    // The band is placed by hand and belongs to no layout. Its 4000 pixels are clipped to the
    // page, so it spans any narrower window without being resized; it reaches 200 pixels down.
    band->setGeometry(0, 0, 4000, 200);
    band->lower();
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("technicianHomeContent"));
    m_scroll = HomeCards::centredColumn(page, m_content);
    bodyLayout->addWidget(m_scroll);
    // The pull lives on the page's scroll area and dies with it, so `this` holds.
    new PullToRefresh(m_scroll, {.run = [this] { return loadData(); }});

    // An empty holder goes into the scaffold once and stays there. rebuildDrawer() swaps the
    // drawer inside it, so the scaffold never has to be told of a new one.
    auto* drawerHolder = new QWidget;
    drawerHolder->setObjectName(QStringLiteral("drawerHolder"));
    Box::column(drawerHolder, {0, 0, 0, 0});
    m_scaffold = new PageScaffold(bar, body, drawerHolder);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(m_scaffold);

    // A change of user alters the name and address in the header and the drawer, so it redraws
    // without loading anything.
    if (m_deps.sources.auth)
        connect(m_deps.sources.auth, &AuthProvider::changed, this, &TechnicianHomeScreen::redraw);
    m_data->subscribeToConversations();
    if (m_deps.watchQrSession)
        m_deps.watchQrSession(this, [self] { if (self) self->redraw(); });
    // Comes before loadAppVersion() so that the page is already drawn when the version text
    // arrives.
    redraw();
    m_data->loadAppVersion();
}

TechnicianHomeScreen::~TechnicianHomeScreen() = default;

void TechnicianHomeScreen::onFirstFrame()
{
    // Started here and not in the constructor because the limit depends on the window's width,
    // which means little before the window is laid out. A width of 800 asks for 5 activities, 500
    // for 3.
    QCoro::connect(m_data->loadAll(window()->width() > kTechWideFrom ? 5 : 3, true), this, [] {});
}

// The reload behind the bar's button and the pull gesture. It differs from the first load only in
// passing false for firstLoad, and it measures the window again because it may have been resized
// since.
OwnedTask<void> TechnicianHomeScreen::loadData()
{
    co_await m_data->loadAll(window()->width() > kTechWideFrom ? 5 : 3, false);
}

// Measures the content column and not the window, since the column is what the cards must fit
// into.
bool TechnicianHomeScreen::isWide() const { return m_content->width() > kTechWideFrom; }

void TechnicianHomeScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // Rebuilds only when the width crosses the limit: going from 590 to 610 redraws, going from
    // 610 to 900 does not. m_lastWide is set by redraw(), so it describes the layout now on
    // screen.
    if (isWide() != m_lastWide)
        redraw();
}

// Asks for the session anew at each call, so a caller that needs consistent values takes one copy
// and reads from that. Without a qrSession function it is a default-constructed session.
TechnicianQrSession TechnicianHomeScreen::session() const
{
    return m_deps.qrSession ? m_deps.qrSession() : TechnicianQrSession{};
}

// Empty both when there is no auth provider and when nobody is signed in; callers treat the two
// alike.
std::optional<QString> TechnicianHomeScreen::userId() const
{
    const AuthProvider* auth = m_deps.sources.auth;
    return auth && auth->currentUser() ? std::optional<QString>(auth->currentUser()->id) : std::nullopt;
}

// ------------------------------------------------------------------ views

void TechnicianHomeScreen::redraw()
{
    // Read before the content is cleared, because emptying the column shrinks the scroll range and
    // would pull the value towards 0.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // A widget can have only one layout, so the old column must be gone before Box::column()
    // installs the next.
    HomeCards::clearContent(m_content);
    // Fixed once per redraw and passed to the card builders, so that all of them follow the same
    // layout even if the width changes later.
    m_lastWide = isWide();
    const bool wide = m_lastWide;
    auto* column = Box::column(m_content, {16, 16, 16, 24}, 16);
    column->addWidget(buildHeader());
    column->addWidget(buildStatisticsCard(wide));
    column->addWidget(buildQuickActions());
    // Wide puts notes and activities side by side with equal stretch, above the module grid.
    // Narrow stacks them, with the grid between the two.
    if (wide) {
        auto* side = new QWidget;
        auto* row = Box::row(side, {0, 0, 0, 0}, 16);
        row->addWidget(buildNotesCard(true), 1);
        row->addWidget(buildActivitiesCard(true), 1);
        column->addWidget(side);
        column->addWidget(buildModuleGrid());
    } else {
        column->addWidget(buildNotesCard(false));
        column->addWidget(buildModuleGrid());
        column->addWidget(buildActivitiesCard(false));
    }
    column->addStretch(1);
    rebuildDrawer();
    QPointer<QScrollBar> bar(m_scroll->verticalScrollBar());
    // Queued so that it runs after control returns to the event loop. QScrollBar clamps a value to
    // its current range, so restoring 480 right away, before the new content is laid out, could
    // end at a smaller number. The bar is guarded because the screen may close in between.
    QMetaObject::invokeMethod(this, [bar, scrolled] { if (bar) bar->setValue(scrolled); }, Qt::QueuedConnection);
}

// Replaces the whole drawer so that its badges, version text and user lines match the current
// figures.
void TechnicianHomeScreen::rebuildDrawer()
{
    QWidget* holder = m_scaffold->drawer();
    // deleteLater() and not delete: the redraw may have been set off by a tap inside this drawer,
    // whose handler would still be on the stack.
    if (m_drawer)
        m_drawer->deleteLater();
    // The conditional yields a temporary optional, and binding it to the const reference keeps it
    // alive to the end of the function.
    const std::optional<User>& user = m_deps.sources.auth ? m_deps.sources.auth->currentUser() : std::nullopt;
    const TechnicianHomeData& d = *m_data;
    QPointer<TechnicianHomeScreen> self(this);
    // Makes a tap handler for one entry. The title is captured by value and doubles as the key
    // that openEntry() compares, so the texts given here must match the ones there exactly.
    const auto entry = [self](const QString& title) {
        return [self, title] {
            if (self)
                self->openEntry(title);
        };
    };
    // The first item stands for this page, so it is marked selected and has no tap handler.
    // sectionTitle and showDividerBefore are set only on the item that opens a section.
    m_drawer = new AppNavigationDrawer(
        {.appName = QStringLiteral("Q&orin"),
         .version = d.versionText,
         .items = {{.title = QStringLiteral("Dashboard"), .icon = QStringLiteral("dashboard"), .isSelected = true},
                   {.title = QStringLiteral("Bakım İşlemleri"), .icon = QStringLiteral("build"),
                    .onTap = entry(QStringLiteral("Bakım İşlemleri")), .badge = techBadge(d.maintenanceCount),
                    .showDividerBefore = true, .sectionTitle = QStringLiteral("İŞLEMLER")},
                   {.title = QStringLiteral("Arıza İşlemleri"), .icon = QStringLiteral("warning"),
                    .onTap = entry(QStringLiteral("Arıza İşlemleri")), .badge = techBadge(d.activeIssueCount)},
                   {.title = QStringLiteral("Notlarım"), .icon = QStringLiteral("note_alt"),
                    .onTap = entry(QStringLiteral("Notlarım")), .badge = techBadge(d.pendingNoteCount),
                    .showDividerBefore = true, .sectionTitle = QStringLiteral("KİŞİSEL")},
                   {.title = QStringLiteral("Ajanda"), .icon = QStringLiteral("event"),
                    .onTap = entry(QStringLiteral("Ajanda"))},
                   {.title = QStringLiteral("Sözleşmeler"), .icon = QStringLiteral("description"),
                    .onTap = entry(QStringLiteral("Sözleşmeler")), .showDividerBefore = true,
                    .sectionTitle = QStringLiteral("SÖZLEŞME İŞLEMLERİ")},
                   {.title = QStringLiteral("Mesajlaşma"), .icon = QStringLiteral("chat"),
                    .onTap = entry(QStringLiteral("Mesajlaşma")), .badge = techBadge(d.unreadMessageCount),
                    .showDividerBefore = true, .sectionTitle = QStringLiteral("İLETİŞİM")},
                   {.title = QStringLiteral("QR Tarayıcı"), .icon = QStringLiteral("qr_code_scanner"),
                    .onTap = entry(QStringLiteral("QR Tarayıcı")), .showDividerBefore = true,
                    .sectionTitle = QStringLiteral("ARAÇLAR")}},
         .onProfileTap = [self] { if (self) self->push(QStringLiteral("TechnicianProfileScreen")); },
         .userName = user ? std::optional<QString>(user->name) : std::nullopt,
         .userSubtitle = user ? std::optional<QString>(user->email) : std::nullopt});
    holder->layout()->addWidget(m_drawer);
}

QWidget* TechnicianHomeScreen::buildHeader()
{
    const std::optional<User>& user = m_deps.sources.auth ? m_deps.sources.auth->currentUser() : std::nullopt;
    const TechnicianQrSession qr = session();
    QWidget* buttons = nullptr;
    // The buttons need a running session and a known elevator. Otherwise buttons stays null and
    // the header receives no bottom row.
    if (qr.state != TechnicianQrSession::State::inactive && !qr.elevatorId.isEmpty()) {
        buttons = new QWidget;
        // the session's buttons wrap onto a second line on the small screen
        // rather than being squeezed past their labels
        auto* row = new FlowLayout(buttons, 8, 8);
        row->setContentsMargins(0, 8, 0, 0);
        auto* active = new QPushButton(AppIcons::icon(QStringLiteral("elevator"), AppColors::white, 18),
                                       QStringLiteral("Aktif Oturum"));
        active->setObjectName(QStringLiteral("activeSessionButton"));
        connect(active, &QPushButton::clicked, this, &TechnicianHomeScreen::navigateToElevatorActions);
        row->addWidget(active);
        // the session's own work left unfinished (the program may have died in
        // it): one tap takes the technician back into it
        if (unfinishedAtSession()) {
            auto* resume = new QPushButton(AppIcons::icon(QStringLiteral("play_arrow"), AppColors::white, 18),
                                           QStringLiteral("Bakıma Devam Et"));
            resume->setObjectName(QStringLiteral("continueMaintenanceButton"));
            connect(resume, &QPushButton::clicked, this, &TechnicianHomeScreen::continueMaintenance);
            row->addWidget(resume);
        }
        // Stricter than the outer test: a session that is merely open has no maintenance to attach
        // an issue to. reportIssueFromActiveMaintenance() tests the same again, since the session
        // can end while the button is still shown.
        if (qr.state == TechnicianQrSession::State::maintenanceActive && qr.activeMaintenanceId) {
            auto* report = new QPushButton(AppIcons::icon(QStringLiteral("report_problem"), AppColors::white, 18),
                                           QStringLiteral("Arıza Bildir"));
            report->setObjectName(QStringLiteral("reportIssueButton"));
            startsRequest(report, [this] { return reportIssueFromActiveMaintenance(); });
            row->addWidget(report);
        }
    }
    QPointer<TechnicianHomeScreen> self(this);
    m_header = new CommonHeader({.userName = user ? std::optional<QString>(user->name) : std::nullopt,
                                 .email = user ? std::optional<QString>(user->email) : std::nullopt,
                                 .icon = QStringLiteral("engineering"),
                                 .roleTitle = QStringLiteral("Teknisyen"),
                                 .bottomRow = buttons,
                                 .onMessagesPressed = [self] { if (self) self->openEntry(QStringLiteral("Mesajlaşma")); },
                                 .unreadMessageCount = m_data->unreadMessageCount});
    return m_header;
}

// Three figures always, and a fourth item for the last operation when there is room for it.
QWidget* TechnicianHomeScreen::buildStatisticsCard(bool wide)
{
    QFrame* card = techCard();
    card->setObjectName(QStringLiteral("statisticsCard"));
    auto* column = Box::column(card, {16, 12, 16, 12});
    QLabel* title = AppTypography::titleMedium()
                        .withWeight(600)
                        .withColor(AppColors::textPrimary)
                        .label(m_data->monthName + QStringLiteral(" İstatistikleri"));
    title->setObjectName(QStringLiteral("statisticsTitle"));
    column->addWidget(title);
    auto* row = new QHBoxLayout;
    // Completed over due for the month, so 7 of 12 reads "7/12".
    row->addWidget(techStatItem(QStringLiteral("elevator"),
                                QStringLiteral("%1/%2").arg(m_data->completedPeriodic).arg(m_data->duePeriodic),
                                QStringLiteral("Periyodik Bakım.")),
                   1);
    row->addWidget(techStatItem(QStringLiteral("note_alt"), QString::number(m_data->pendingNoteCount),
                                QStringLiteral("Bekleyen Notlar")),
                   1);
    row->addWidget(techStatItem(QStringLiteral("business"), QString::number(m_data->activeBuildingCount),
                                QStringLiteral("Aktif Yapı")),
                   1);
    // The card makes the width test on its own inner width.
    const int inner = m_content->width() - 32 - 32;
    if (wide && inner > kTechWideFrom) {
        // Any kind other than "maintenance" or "issue", including the initial "none", falls
        // through to the info icon.
        const QString kind = m_data->lastOperationKind;
        const QString icon = kind == QLatin1String("maintenance") ? QStringLiteral("build")
                             : kind == QLatin1String("issue")     ? QStringLiteral("warning")
                                                                  : QStringLiteral("info");
        auto* last = new ClickableFrame;
        last->setObjectName(QStringLiteral("lastOperationItem"));
        last->setCursor(Qt::PointingHandCursor);
        auto* lastLayout = Box::column(last, {0, 0, 0, 0});
        lastLayout->addWidget(techStatItem(icon, QStringLiteral("Son İşlem"), m_data->lastOperationCaption, 2));
        // The item can be tapped even when there is no last operation; navigateToLastOperation()
        // then answers with a message.
        connect(last, &ClickableFrame::clicked, this, [this] { QCoro::connect(navigateToLastOperation(), this, [] {}); });
        row->addWidget(last, 1);
    }
    column->addLayout(row);
    return card;
}

QWidget* TechnicianHomeScreen::buildQuickActions()
{
    auto* box = new QWidget;
    auto* row = Box::row(box, {0, 0, 0, 0}, 12);
    QPointer<TechnicianHomeScreen> self(this);
    row->addWidget(HomeCards::actionTile(QStringLiteral("qr_code_scanner"), QStringLiteral("QR Kod Tarayıcı"),
                                         QStringLiteral("Asansör tara"),
                                         [self] { if (self) self->openEntry(QStringLiteral("QR Tarayıcı")); }),
                   1);
    row->addWidget(HomeCards::actionTile(QStringLiteral("map"), QStringLiteral("Yapı Haritası"),
                                         QStringLiteral("Haritayı görüntüle"),
                                         [self] { if (self) self->push(QStringLiteral("ElevatorMapScreenMobile")); }),
                   1);
    return box;
}

// Lists today's notes first and the other pending ones after them, then a line with the overdue
// count. Only the number of rows and the scrolling box depend on the width.
QWidget* TechnicianHomeScreen::buildNotesCard(bool wide)
{
    QPointer<TechnicianHomeScreen> self(this);
    HomeCards::Section section = HomeCards::section(QStringLiteral("Bekleyen Notlarım"), QStringLiteral("Tümü"), [self] {
        // Tests the user before pushForUser() does, so without one this link does nothing, where
        // the drawer's notes entry shows an error.
        if (self && self->userId())
            self->pushForUser(QStringLiteral("TechnicianNotesScreen"), QStringLiteral("technicianId"), [self] {
                if (self)
                    QCoro::connect(self->m_data->loadNoteData(true), self.data(), [] {});
            });
    });
    section.card->setObjectName(QStringLiteral("notesCard"));
    // Applies to each of the two lists separately, so the wide card can hold up to 10 rows and the
    // narrow one 6.
    const int limit = wide ? 5 : 3;
    const TechnicianHomeData& d = *m_data;
    auto* list = new QWidget;
    auto* entries = Box::column(list, {0, 0, 0, 0}, 0);
    // Taken once for the whole card, so that every row is judged against the same moment. Without
    // an injected clock it falls back to the firm's time.
    const QDateTime now = m_deps.sources.clock ? m_deps.sources.clock() : FirmTime::now();
    // Builds one row for either list. It captures by reference, which holds because it is called
    // only inside this function; the click handler below outlives it and therefore takes its own
    // copy.
    const auto noteRow = [&](const TechnicianNote& note, bool today) {
        auto* row = new ClickableFrame;
        row->setObjectName(today ? QStringLiteral("todayNote") : QStringLiteral("pendingNote"));
        row->setCursor(Qt::PointingHandCursor);
        auto* line = Box::row(row, {0, 8, 0, 8});
        // Only rows of today's list can turn red: at 14:00 a note due at 09:30 is late, one due at
        // 16:00 is not. An undated note is never late, and the pending list signals lateness
        // through the count at the bottom instead.
        const bool late = today && note.dueDate && *note.dueDate < now;
        const QColor tone = late ? AppColors::error : AppColors::primary;
        line->addWidget(new IconView(QStringLiteral("note_alt"), tone, 22));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new ElidedLabel(note.title, 2);
        title->setFont(AppTypography::bodyMedium().withWeight(600).font());
        if (late)
            title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error.name()));
        texts->addWidget(title);
        auto* content = new ElidedLabel(note.content.value_or(QString()), 1);
        content->setFont(AppTypography::bodySmall().font());
        texts->addWidget(content);
        line->addLayout(texts, 1);
        QString when;
        // Today's rows show the hour, since the day is known, and nothing when no due date is set.
        // The others show the date, or a text saying that there is no deadline.
        if (today)
            when = note.dueDate ? note.dueDate->toString(QStringLiteral("HH:mm")) : QString();
        else
            when = note.dueDate ? note.dueDate->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("Süresiz");
        QLabel* time = AppTypography::bodySmall().withWeight(late ? 700 : 400)
                           .withColor(late ? AppColors::error : AppColors::textSecondary)
                           .label(when);
        time->setObjectName(QStringLiteral("noteTime"));
        line->addWidget(time);
        // The reference points into the temporary list that mid() returns, which is gone after the
        // loop, so the handler must own a copy to open the note later.
        const TechnicianNote copy = note;
        connect(row, &ClickableFrame::clicked, this, [this, copy] { openNote(copy); });
        // Counts every item in the layout, the heading and the spacing included. The first row of
        // today's list therefore gets a line under the heading, while a card with pending notes
        // only starts without one.
        if (entries->count() > 0)
            entries->addWidget(HomeCards::divider());
        entries->addWidget(row);
    };
    if (!d.todayNotes.isEmpty()) {
        // Shows the full number and not the rows drawn: 7 notes on a narrow screen read "(7)"
        // above 3 rows.
        QLabel* heading = AppTypography::bodyMedium().withWeight(600).withColor(AppColors::primary)
                              .label(QStringLiteral("Bugün Yapılacaklar (%1)").arg(d.todayNotes.size()));
        heading->setObjectName(QStringLiteral("todayHeading"));
        entries->addWidget(heading);
        // mid() stops at the end of a shorter list, so no length test is needed.
        for (const TechnicianNote& note : d.todayNotes.mid(0, limit))
            noteRow(note, true);
        if (!d.pendingNotes.isEmpty())
            entries->addSpacing(12);
    }
    if (d.todayNotes.isEmpty() && d.pendingNotes.isEmpty())
        entries->addWidget(HomeCards::emptyText(QStringLiteral("Bekleyen notunuz bulunmamaktadır.")));
    else
        for (const TechnicianNote& note : d.pendingNotes.mid(0, limit))
            noteRow(note, false);
    // Stands apart from the rows because overdue notes may lie beyond the limit and so not be
    // drawn.
    if (d.overdueNoteCount > 0) {
        QLabel* late = AppTypography::bodySmall().withColor(AppColors::error)
                           .label(QStringLiteral("%1 gecikmiş notunuz var.").arg(d.overdueNoteCount));
        late->setObjectName(QStringLiteral("overdueLine"));
        entries->addWidget(late);
    }
    if (wide) {
        // A box of its own height that scrolls by itself.
        auto* box = new QScrollArea;
        box->setWidgetResizable(true);
        box->setFrameShape(QFrame::NoFrame);
        box->setFixedHeight(320);
        // The list already has its layout and rows here, as QScrollArea requires the layout to be
        // set before the widget is handed over. The area then owns the list.
        box->setWidget(list);
        section.body->addWidget(box);
    } else {
        section.body->addWidget(list);
    }
    return section.card;
}

// Built like the notes card, but its link needs no signed-in user, so it goes straight through
// push().
QWidget* TechnicianHomeScreen::buildActivitiesCard(bool wide)
{
    QPointer<TechnicianHomeScreen> self(this);
    HomeCards::Section section = HomeCards::section(QStringLiteral("Son İşlemler"), QStringLiteral("Tümü"), [self] {
        if (self)
            self->push(QStringLiteral("RecentActivitiesScreen"), {}, [self] {
                // The width is measured when the page closes, not when the card is built, as the
                // window may have been resized meanwhile.
                if (self)
                    QCoro::connect(self->m_data->loadRecentActivities(self->window()->width() > kTechWideFrom ? 5 : 3, true),
                                   self.data(), [] {});
            });
    });
    section.card->setObjectName(QStringLiteral("activitiesCard"));
    auto* list = new QWidget;
    auto* entries = Box::column(list, {0, 0, 0, 0}, 0);
    if (m_data->recentActivities.isEmpty())
        entries->addWidget(HomeCards::emptyText(QStringLiteral("Henüz bildirim bulunmamaktadır.")));
    // Cut again although the loader had a limit: five activities loaded in a wide window must show
    // as three once the layout turns narrow.
    for (const ManagerActivityItem& item : m_data->recentActivities.mid(0, wide ? 5 : 3)) {
        if (entries->count() > 0)
            entries->addWidget(HomeCards::divider());
        // Captures the item by value, because the loop's temporary list does not outlive the
        // function.
        entries->addWidget(HomeCards::activityRow(item, [self, item] { if (self) self->openActivity(item); }));
    }
    if (wide) {
        auto* box = new QScrollArea;
        box->setWidgetResizable(true);
        box->setFrameShape(QFrame::NoFrame);
        box->setFixedHeight(320);
        box->setWidget(list);
        section.body->addWidget(box);
    } else {
        section.body->addWidget(list);
    }
    return section.card;
}

// Four tiles in two rows. The caption on a tile is shorter than its key: the tile reading "Bakım"
// opens the entry "Bakım İşlemleri", and it is the key that openEntry() must recognise.
QWidget* TechnicianHomeScreen::buildModuleGrid()
{
    const auto [grid, layout] = HomeCards::tileGrid(12);
    QPointer<TechnicianHomeScreen> self(this);
    const auto tap = [self](const QString& entry) {
        return [self, entry] {
            if (self)
                self->openEntry(entry);
        };
    };
    layout->addWidget(HomeCards::actionTile(QStringLiteral("assignment"), QStringLiteral("Bakım"),
                                            QStringLiteral("%1 bakım bekliyor").arg(m_data->maintenanceCount),
                                            tap(QStringLiteral("Bakım İşlemleri"))),
                      0, 0);
    layout->addWidget(HomeCards::actionTile(QStringLiteral("warning"), QStringLiteral("Arıza"),
                                            QStringLiteral("%1 arıza bildirildi").arg(m_data->activeIssueCount),
                                            tap(QStringLiteral("Arıza İşlemleri"))),
                      0, 1);
    layout->addWidget(HomeCards::actionTile(QStringLiteral("description"), QStringLiteral("Sözleşme"),
                                            QStringLiteral("Sözleşme işlemleri"), tap(QStringLiteral("Sözleşmeler"))),
                      1, 0);
    layout->addWidget(HomeCards::actionTile(QStringLiteral("dashboard"), QStringLiteral("Tüm Modüller"),
                                            QStringLiteral("Tüm özellikler"), tap(QStringLiteral("Tüm Modüller"))),
                      1, 1);
    return grid;
}

// ------------------------------------------------------------- navigation

void TechnicianHomeScreen::push(const QString& screen, const QVariantMap& args, std::function<void()> afterClose)
{
    HomeCards::pushPage(pages(), m_deps.page, screen, args, std::move(afterClose));
}

// Adds the user's id to the arguments under the given key. With nobody signed in it shows an
// error, returns false and never runs afterClose.
bool TechnicianHomeScreen::pushForUser(const QString& screen, const QString& key, std::function<void()> afterClose)
{
    const std::optional<QString> id = userId();
    if (!id) {
        showError(kNoTechnician);
        return false;
    }
    push(screen, {{key, *id}}, std::move(afterClose));
    return true;
}

// Shared by the drawer, the tiles and the header, with the visible Turkish title as the key. A
// title that matches no branch does nothing, so renaming an entry means changing it here and at
// each caller.
void TechnicianHomeScreen::openEntry(const QString& title)
{
    QPointer<TechnicianHomeScreen> self(this);
    // Used by the maintenance entry alone. Both loads start together without waiting for each
    // other, and each is bound to the screen so that it is dropped from there on when the screen
    // goes.
    const auto reloadCounts = [self] {
        if (!self)
            return;
        QCoro::connect(self->m_data->loadMaintenances(), self.data(), [] {});
        QCoro::connect(self->m_data->loadIssues(true), self.data(), [] {});
    };
    if (title == QStringLiteral("Bakım İşlemleri"))
        push(QStringLiteral("MaintenanceSelectionScreen"), {}, reloadCounts);
    else if (title == QStringLiteral("Arıza İşlemleri"))
        push(QStringLiteral("AssignedIssuesScreen"));
    else if (title == QStringLiteral("Notlarım"))
        pushForUser(QStringLiteral("TechnicianNotesScreen"), QStringLiteral("technicianId"));
    else if (title == QLatin1String("Ajanda"))
        pushForUser(QStringLiteral("TechnicianAgendaScreen"), QStringLiteral("technicianId"));
    else if (title == QStringLiteral("Sözleşmeler"))
        pushForUser(QStringLiteral("ContractsScreen"), QStringLiteral("technicianId"));
    else if (title == QStringLiteral("Mesajlaşma"))
        push(QStringLiteral("ChatListScreen"), {{QStringLiteral("isDesktop"), false}});
    else if (title == QStringLiteral("QR Tarayıcı"))
        QCoro::connect(scanQRCode(), this, [] {});
    else if (title == QStringLiteral("Tüm Modüller"))
        push(QStringLiteral("TechnicianModulesScreen"));
}

// Passes the note both as its id and as a wrapped record. Without a user it returns silently. The
// notes are reloaded on return, since the detail page may have altered this one.
void TechnicianHomeScreen::openNote(const TechnicianNote& note)
{
    const std::optional<QString> id = userId();
    if (!id)
        return;
    QPointer<TechnicianHomeScreen> self(this);
    push(QStringLiteral("NoteDetailScreen"), {{QStringLiteral("noteId"), note.id}, {QStringLiteral("note"), NavigationRecords::wrap(note)}, {QStringLiteral("technicianId"), *id}},
         [self] {
             if (self)
                 QCoro::connect(self->m_data->loadNoteData(true), self.data(), [] {});
         });
}

void TechnicianHomeScreen::openActivity(const ManagerActivityItem& item)
{
    // No view here follows the route provider: the feed's detail dialog.
    auto* dialog = new NotificationDetailDialog(item.id, nullptr, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and does not block the caller, so the dialog must outlive this
    // function; WA_DeleteOnClose frees it when the user closes it.
    dialog->open();
}

// Opens the detail page of the last completed maintenance or issue. The id and kind are read
// before the wait, so a reload while the page is open does not affect it.
OwnedTask<void> TechnicianHomeScreen::navigateToLastOperation()
{
    QPointer<TechnicianHomeScreen> self(this);
    if (!m_data->lastOperationId) {
        showError(QStringLiteral("Henüz tamamlanmış işlem bulunmamaktadır"));
        co_return;
    }
    try {
        PageNavigator* navigator = pages();
        if (!navigator || !m_deps.page)
            co_return;
        // Everything but "maintenance" is treated as an issue. That choice selects the page, the
        // name of the id argument and whether isManager is sent, so the three must stay in step.
        const bool maintenance = m_data->lastOperationKind == QLatin1String("maintenance");
        QVariantMap args;
        args.insert(maintenance ? QStringLiteral("maintenanceId") : QStringLiteral("issueId"), *m_data->lastOperationId);
        args.insert(QStringLiteral("isDesktop"), false);
        if (!maintenance)
            args.insert(QStringLiteral("isManager"), false);
        QWidget* page = m_deps.page(maintenance ? QStringLiteral("MaintenanceDetailScreen") : QStringLiteral("IssueDetailScreen"),
                                    args);
        co_await pushAndWait(navigator, page);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("TechnicianHomeScreen - Error navigating to last operation"), e);
        // The failure may arrive after a long wait on the page, when this screen could be gone;
        // logging needs no screen, but showing the message does.
        if (self)
            showError(QStringLiteral("Hata: ") + Logger::errorText(e));
    }
}

// ------------------------------------------------------- QR and sign-out

OwnedTask<void> TechnicianHomeScreen::scanQRCode()
{
    if (m_busy)
        co_return;
    m_busy = true;
    QPointer<TechnicianHomeScreen> self(this);
    try {
        const std::optional<User> user = m_deps.sources.auth ? m_deps.sources.auth->currentUser() : std::nullopt;
        const TechnicianQrSession qr = session();
        if (!user) {
            showError(QStringLiteral("Oturum hatası"));
            m_busy = false;
            co_return;
        }
        // The user agrees to lose the session before anything is ended. Declining leaves it
        // running and only releases m_busy.
        if (qr.state != TechnicianQrSession::State::inactive) {
            const Question question{
                .title = QStringLiteral("Aktif Oturum"),
                .text = QStringLiteral("Zaten aktif bir bakım oturumunuz var. Yeni bir QR tarama işlemi mevcut "
                                       "oturumu sonlandıracaktır. Devam etmek istiyor musunuz?"),
                .yes = QStringLiteral("Devam Et")};
            const bool yes = co_await askQuestion(this, question);
            if (!self)
                co_return;
            if (!yes) {
                m_busy = false;
                co_return;
            }
            // Awaited before the scan starts, so the old session is closed first. If this throws,
            // the scan is skipped: control goes to the catch block and then to the release at the
            // end.
            if (m_deps.endQrSession)
                co_await m_deps.endQrSession();
            if (!self)
                co_return;
        }
        if (m_deps.scanQr)
            co_await m_deps.scanQr(this);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("TechnicianHomeScreen - QR scan failed"), e);
    }
    if (self)
        m_busy = false;
}

// Picks the maintenance to resume at the session's elevator. A started one wins over a paused one:
// for paused A, started B, paused C the result is B. With paused ones only, the first stays; with
// several started, the last is taken.
std::optional<Maintenance> TechnicianHomeScreen::unfinishedAtSession() const
{
    const TechnicianQrSession qr = session();
    if (qr.state == TechnicianQrSession::State::inactive || qr.elevatorId.isEmpty())
        return std::nullopt;
    std::optional<Maintenance> found;
    for (const Maintenance& m : m_data->unfinishedMaintenances)
        if (m.elevatorId == qr.elevatorId && (!found || m.status == MaintenanceStatus::IN_PROGRESS))
            found = m;
    return found;
}

void TechnicianHomeScreen::continueMaintenance()
{
    // Looked up again at the tap rather than captured when the button was made, as the session or
    // the loaded list may have changed; then there may be nothing left to resume.
    const std::optional<Maintenance> unfinished = unfinishedAtSession();
    if (!unfinished)
        return;
    // as the on-site page's "Bakıma Devam Et" does: the session runs this maintenance
    if (m_deps.continueInQrSession)
        m_deps.continueInQrSession(unfinished->id);
    QPointer<TechnicianHomeScreen> self(this);
    push(QStringLiteral("MaintenanceStartScreen"),
         {{QStringLiteral("maintenanceId"), unfinished->id}, {QStringLiteral("isEditMode"), false}}, [self] {
             if (self)
                 QCoro::connect(self->m_data->loadMaintenances(), self.data(), [] {});
         });
}

void TechnicianHomeScreen::navigateToElevatorActions()
{
    // One copy supplies all three arguments, so they describe the same session even if it changes
    // meanwhile.
    const TechnicianQrSession qr = session();
    push(QStringLiteral("ElevatorActionsScreen"), {{QStringLiteral("elevatorId"), qr.elevatorId},
                                                    {QStringLiteral("buildingName"), qr.buildingName},
                                                    {QStringLiteral("canPerformMaintenance"), qr.maintenancePermission}});
}

// Reads the elevator for its names, opens the report page and waits for its result. The session
// copy taken at the start is used throughout, so the issue goes to the maintenance that was active
// at the tap.
OwnedTask<void> TechnicianHomeScreen::reportIssueFromActiveMaintenance()
{
    const TechnicianQrSession qr = session();
    if (qr.state != TechnicianQrSession::State::maintenanceActive || !qr.activeMaintenanceId || qr.elevatorId.isEmpty()) {
        showError(QStringLiteral("Aktif bakım oturumu bulunamadı"));
        co_return;
    }
    QPointer<TechnicianHomeScreen> self(this);
    // Held only for the elevator read, during which a scan or sign-out is refused. It is released
    // before the page opens, because that page can stay open for any length of time.
    m_busy = true;
    try {
        const Elevator elevator = co_await m_deps.sources.elevators->getElevatorById(qr.elevatorId);
        if (!self)
            co_return;
        m_busy = false;
        PageNavigator* navigator = pages();
        if (!navigator || !m_deps.page)
            co_return;
        QWidget* page = m_deps.page(QStringLiteral("MaintenanceIssueReportScreen"),
                                    {{QStringLiteral("maintenanceId"), *qr.activeMaintenanceId},
                                     {QStringLiteral("elevatorId"), elevator.id},
                                     {QStringLiteral("elevatorName"), elevator.name},
                                     {QStringLiteral("buildingName"), elevator.buildingName}});
        const QVariant result = co_await pushAndWait(navigator, page);
        // Only a boolean true counts as reported. Leaving the page without a result gives a
        // QVariant of another type, and no message is shown.
        if (self && result.typeId() == QMetaType::Bool && result.toBool())
            showSuccess(QStringLiteral("Arıza başarıyla bildirildi"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error reporting issue from active maintenance"), e);
        if (self) {
            // Needed when the elevator read itself fails, as the release after it is then never
            // reached. If the failure comes later the flag is already false and this changes
            // nothing.
            m_busy = false;
            showError(QStringLiteral("Hata: ") + Logger::errorText(e));
        }
    }
}

// Reached from the bar's button and from the back gesture. m_busy stops a second question from
// opening over the first and keeps a sign-out from starting during a scan.
OwnedTask<void> TechnicianHomeScreen::handleLogout()
{
    if (m_busy)
        co_return;
    m_busy = true;
    QPointer<TechnicianHomeScreen> self(this);
    try {
        const Question question{.title = QStringLiteral("Çıkış"),
                                    .text = QStringLiteral("Oturumu kapatmak istiyor musunuz?"),
                                    .yes = QStringLiteral("Çıkış Yap"),
                                    .titleColor = AppColors::primary};
        const bool yes = co_await askQuestion(this, question);
        if (!self)
            co_return;
        if (yes && m_deps.sources.auth) {
            co_await m_deps.sources.auth->logout();
            if (!self)
                co_return;
            if (PageNavigator* navigator = pages(); navigator && m_deps.loginPage) {
                // Released before the navigation because pushAndRemoveAll() takes the existing
                // pages away, this screen among them. Returning straight after it avoids the
                // member access at the end.
                m_busy = false;
                navigator->pushAndRemoveAll(m_deps.loginPage());
                co_return;
            }
        }
    } catch (const std::exception& e) {
        // A failed sign-out is only logged; the user stays on this page and can try again once the
        // flag below is released.
        Logger::error(QStringLiteral("TechnicianHomeScreen - Sign-out failed"), e);
    }
    if (self)
        m_busy = false;
}

bool TechnicianHomeScreen::onBackRequested()
{
    // The home never closes by going back: it offers the sign-out.
    if (!m_busy)
        QCoro::connect(handleLogout(), this, [] {});
    // True in both cases: the request counts as handled even while m_busy keeps the question from
    // being asked, so going back cannot close the page during a scan.
    return true;
}
