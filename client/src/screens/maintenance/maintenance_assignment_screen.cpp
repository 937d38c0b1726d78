/*
 * Loads one maintenance, the technicians and the elevator, lets the user pick a technician and
 * writes the assignment. The constructor shows the loading page and starts loadData, which stores
 * its results in members and calls rebuild. From then on each change of selection or loading state
 * goes through rebuild, which picks one of three stacked pages and recreates the content from the
 * members. The coroutines hold a QPointer to the screen and test it after each wait, because the
 * screen may be destroyed while they are suspended.
 */
#include "screens/maintenance/maintenance_assignment_screen.h"
#include "screens/maintenance/maintenance_detail_rules.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/interfaces/i_user_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/date_formatter.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Returns a card without a parent, so the caller has to place it in a layout. The body argument is
// an output: it receives the card's column, which already holds the header and the rule, and
// callers append their rows below these.
QFrame* assignCard(const QString& icon, const QString& title, QVBoxLayout*& body)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("assignCard"));
    // The selector names the object, so the white background does not spread to the labels inside,
    // which are QFrames too.
    card->setStyleSheet(QStringLiteral("#assignCard { background: white; border-radius: 12px; }"));
    body = Box::column(card, {16, 16, 16, 16}, 10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* tile = new IconView(icon, AppColors::primary, 20);
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: rgba(151,0,31,26); border-radius: 8px;"));
    header->addWidget(tile);
    auto* caption = AppTypography::titleMedium().withColor(AppColors::primary).label(title);
    QFont f = caption->font();
    f.setWeight(QFont::DemiBold);
    caption->setFont(f);
    header->addWidget(caption, 1);
    body->addLayout(header);
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(151,0,31,77);"));
    body->addWidget(line);
    return card;
}

// One technician of the list; a click picks it unless it is disabled.
class AssignTechnicianTile : public QFrame {
public:
    AssignTechnicianTile(std::function<void()> onClick) : m_onClick(std::move(onClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt delivers the release to the widget that took the press, so the rect test drops a
        // press that was dragged off the tile. The callback may rebuild the whole list, this tile
        // included, which works because rebuild only schedules the old widgets for deletion.
        if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// The pages must be in the stack before rebuild runs, since it switches between them. m_isLoading
// starts as true, so this first rebuild shows the loading page and builds no content.
MaintenanceAssignmentScreen::MaintenanceAssignmentScreen(QString maintenanceId, MaintenanceAssignmentDeps deps,
                                                         const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_maintenanceId(std::move(maintenanceId)), m_deps(deps)
{
    setObjectName(QStringLiteral("maintenanceAssignmentScreen"));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("assignBody"));
    body->setStyleSheet(QStringLiteral("#assignBody { background: #F5F5F5; }"));
    m_stack = new QStackedLayout(body);
    m_loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new LoadingIndicator(30), 0, Qt::AlignCenter);
    m_notFound = AppTypography::bodyLarge().withColor(Shades::grey600).label(QStringLiteral("Bakım bulunamadı"));
    static_cast<QLabel*>(m_notFound)->setAlignment(Qt::AlignCenter);
    m_notFound->setObjectName(QStringLiteral("assignNotFound"));
    m_content = new QWidget;
    m_contentColumn = Box::column(m_content, {16, 16, 16, 16}, 16);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_notFound);
    m_stack->addWidget(m_content);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    // one layout everywhere: the page's own bar, also over the desktop frame
    layout->addWidget(new PageScaffold(new StandardAppBar(QStringLiteral("Bakım Ata")), body));
    rebuild();
    QCoro::connect(loadData(), this, [] {});
}

// Returns false while no maintenance is loaded or it has no technician, so it can be called at any
// time. With technicianId "t1", user "t1" gives true and "t2" gives false.
bool MaintenanceAssignmentScreen::isAlreadyAssigned(const User& user) const
{
    return m_maintenance && m_maintenance->technicianId && *m_maintenance->technicianId == user.id;
}

// Gathers everything in locals and moves it into the members only after the last request
// succeeded, so a failure leaves the earlier data untouched. If the very first load fails,
// m_maintenance is still empty and rebuild shows the not-found page along with the error message.
OwnedTask<void> MaintenanceAssignmentScreen::loadData()
{
    QPointer<MaintenanceAssignmentScreen> self(this);
    std::optional<Maintenance> maintenance;
    QList<User> technicians;
    std::optional<Elevator> elevator;
    try {
        maintenance = co_await m_deps.maintenances->getMaintenance(m_maintenanceId);
        // The QPointer turns null when the screen is destroyed during the wait. Members may be
        // read only after this test, and the next request already reads m_deps.
        if (!self)
            co_return;
        technicians = co_await m_deps.users->getUsersByRole(UserRole::technician);
        if (!self)
            co_return;
        // Without an elevator id the local stays empty, and buildSummary then leaves out the
        // elevator rows.
        if (!maintenance->elevatorId.isEmpty())
            elevator = co_await m_deps.elevators->getElevator(maintenance->elevatorId);
    } catch (const std::exception& e) {
        // Logging comes before the self test because it touches no member, so the failure is
        // recorded even if the screen is gone.
        Logger::error(QStringLiteral("Bakım atama verisi yüklenirken hata oluştu"), e);
        if (!self)
            co_return;
        // The flag has to fall before rebuild, which would otherwise stay on the loading page.
        m_isLoading = false;
        rebuild();
        showError(QStringLiteral("Veriler yüklenirken bir hata oluştu"));
        co_return;
    }
    if (!self)
        co_return;
    m_maintenance = std::move(maintenance);
    m_elevator = std::move(elevator);
    m_technicians = std::move(technicians);
    m_selected.reset();
    // The current holder becomes the selection, which leaves the assign button disabled until
    // someone else is picked. If the holder is not in the list, the first technician is taken:
    // with technicianId "t9" and the list t1, t2 the selection is t1 and the button is enabled.
    // Without a holder nothing is selected.
    if (m_maintenance->technicianId && !m_maintenance->technicianId->isEmpty()) {
        for (const User& u : m_technicians)
            if (u.id == *m_maintenance->technicianId)
                m_selected = u;
        if (!m_selected && !m_technicians.isEmpty())
            m_selected = m_technicians.first();
    }
    m_isLoading = false;
    rebuild();
}

// An unknown id or the id of the current holder changes nothing, and the previous selection stays.
void MaintenanceAssignmentScreen::selectTechnician(const QString& userId)
{
    for (const User& u : m_technicians)
        if (u.id == userId && !isAlreadyAssigned(u)) {
            m_selected = u;
            rebuild();
            return;
        }
}

OwnedTask<void> MaintenanceAssignmentScreen::assignMaintenance()
{
    // Both optionals are dereferenced below, so this test has to come first.
    if (!m_selected || !m_maintenance) {
        showWarning(QStringLiteral("Lütfen bir teknisyen seçin"));
        co_return;
    }
    QPointer<MaintenanceAssignmentScreen> self(this);
    // A copy, so the request does not depend on m_selected staying the same while it runs.
    const User technician = *m_selected;
    // In the loading state rebuild switches the page and returns before it clears the content, so
    // the button that started this request stays alive. Hiding the content also keeps the user
    // from picking or assigning again meanwhile.
    m_isLoading = true;
    rebuild();
    Logger::info(QStringLiteral("MaintenanceAssignmentScreen - Assigning maintenance %1 to technician %2 (%3)")
                     .arg(m_maintenance->id, technician.id, technician.name));
    try {
        // only the assignment is written: a visit started meanwhile keeps its run
        co_await m_deps.maintenances->assignMaintenance(m_maintenance->id, technician.id, technician.name);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceAssignmentScreen - Error assigning maintenance"), e);
        if (!self)
            co_return;
        // The selection and the maintenance are unchanged after a failure, so the rebuilt page
        // offers the same assignment for another try.
        m_isLoading = false;
        rebuild();
        showError(QStringLiteral("Bakım atanırken bir hata oluştu"));
        co_return;
    }
    if (!self)
        co_return;
    // m_isLoading stays true on success: the page is about to close and the content does not come
    // back.
    showSuccess(QStringLiteral("Bakım başarıyla atandı"));
    close(true);
}

// Does nothing when the screen has no navigator.
void MaintenanceAssignmentScreen::close(bool result)
{
    if (PageNavigator* nav = pages())
        nav->pop(result);
}

// Holds what the last buildSummary recorded, so it is empty until content was shown once and keeps
// the old rows while the loading page is up.
QList<QPair<QString, QString>> MaintenanceAssignmentScreen::summaryRows() const { return m_rows; }

// The order of the tests matters: loading hides everything else, and a missing maintenance must be
// caught before the builders dereference it. Building content replaces its widgets, m_assign among
// them, so a pointer from assignButton() must not be kept across a call.
void MaintenanceAssignmentScreen::rebuild()
{
    if (m_isLoading) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (!m_maintenance) {
        m_stack->setCurrentWidget(m_notFound);
        return;
    }
    // takeAt hands over the layout item but not its widget, so both need deleting. The widget goes
    // through deleteLater because this can run inside the click handler of a tile in this very
    // column.
    while (QLayoutItem* item = m_contentColumn->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    m_contentColumn->addWidget(buildSummary());
    m_contentColumn->addWidget(buildTechnicians(), 1);
    m_assign = new QPushButton(QStringLiteral("Bakımı Ata"));
    m_assign->setObjectName(QStringLiteral("assignButton"));
    m_assign->setCursor(Qt::PointingHandCursor);
    m_assign->setFixedHeight(48);
    m_assign->setStyleSheet(QStringLiteral(
        "QPushButton { background: #97001F; color: white; border: none; border-radius: 12px; font-weight: 600; }"
        "QPushButton:disabled { background: rgba(151,0,31,110); color: rgba(255,255,255,180); }"));
    // Disabled with no selection and also when the selection is the current holder, as it is right
    // after loading an assigned maintenance.
    m_assign->setEnabled(m_selected && !isAlreadyAssigned(*m_selected));
    startsRequest(m_assign, [this] { return assignMaintenance(); });
    m_contentColumn->addWidget(m_assign);
    m_stack->setCurrentWidget(m_content);
}

// Needs m_maintenance to be set, which rebuild ensures.
QWidget* MaintenanceAssignmentScreen::buildSummary()
{
    QVBoxLayout* body = nullptr;
    QFrame* card = assignCard(QStringLiteral("info"), QStringLiteral("Bakım Bilgileri"), body);
    m_rows.clear();
    const auto row = [&](const QString& icon, const QString& label, const QString& value, const QColor& color) {
        // Each row is recorded where it is drawn, so summaryRows() matches the card in content and
        // order.
        m_rows.append({label, value});
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new IconView(icon, AppColors::primary, 18));
        line->addWidget(AppTypography::bodyMedium().withColor(Shades::grey600).label(label));
        auto* v = AppTypography::bodyMedium().withColor(color).label(value);
        QFont f = v->font();
        f.setWeight(QFont::Medium);
        v->setFont(f);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setWordWrap(true);
        line->addWidget(v, 1);
        body->addLayout(line);
    };
    const Maintenance& m = *m_maintenance;
    // The divider belongs to the elevator block, so without an elevator the card starts directly
    // with the status.
    if (m_elevator) {
        const Elevator& e = *m_elevator;
        row(QStringLiteral("elevator"), QStringLiteral("Asansör"), e.name.isEmpty() ? e.id : e.name, Shades::grey850);
        row(QStringLiteral("apartment"), QStringLiteral("Bina"),
            e.buildingName.isEmpty() ? QStringLiteral("Bilinmiyor") : e.buildingName, Shades::grey850);
        // The elevator's own address wins over the building's. With an empty address and a
        // buildingAddress of "X" the row shows "X"; with neither there is no row.
        if (!e.address.isEmpty() || e.buildingAddress)
            row(QStringLiteral("place"), QStringLiteral("Adres"),
                !e.address.isEmpty() ? e.address : e.buildingAddress.value_or(QString()), Shades::grey850);
        auto* divider = new QFrame;
        divider->setObjectName(QStringLiteral("elevatorDivider"));
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
        body->addWidget(divider);
    }
    const MaintenanceDetailRules::Coloured status = MaintenanceDetailRules::statusOf(m.status);
    row(QStringLiteral("check_circle"), QStringLiteral("Durum"), status.text, status.color);
    row(QStringLiteral("calendar_today"), QStringLiteral("Bakım Tarihi"), DateFormatter::formatDate(m.date), Shades::grey850);
    // The name alone is shown, yet the row needs the id as well.
    if (m.technicianId && m.technicianName)
        row(QStringLiteral("person"), QStringLiteral("Mevcut Teknisyen"), *m.technicianName, AppColors::primary);
    return card;
}

// Builds one tile per technician from two independent flags. Where a single look has to be chosen,
// selected wins over held. After loading an assigned maintenance the holder is both: it gets the
// selected border and check mark, but keeps the grey name and the note. Once another technician is
// picked, it falls back to the grey border and the person icon.
QWidget* MaintenanceAssignmentScreen::buildTechnicians()
{
    QVBoxLayout* body = nullptr;
    QFrame* card = assignCard(QStringLiteral("people"), QStringLiteral("Teknisyen Seçin"), body);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("technicianList"));
    auto* column = Box::column(list, {0, 0, 0, 0}, 8);
    for (const User& u : m_technicians) {
        const bool selected = m_selected && m_selected->id == u.id;
        const bool held = isAlreadyAssigned(u);
        const QString id = u.id;
        // The id is captured by value because u refers to an element of m_technicians, which a
        // later loadData replaces.
        auto* tile = new AssignTechnicianTile([this, id] { selectTechnician(id); });
        tile->setObjectName(QStringLiteral("technicianTile"));
        tile->setProperty("userId", u.id);
        tile->setProperty("selected", selected);
        // the holder takes no tap (selectTechnician refuses it); the tile keeps its colours
        tile->setProperty("held", held);
        tile->setCursor(held ? Qt::ArrowCursor : Qt::PointingHandCursor);
        const QString border = selected ? QStringLiteral("2px solid #97001F")
                               : held   ? QStringLiteral("2px solid #757575")
                                        : QStringLiteral("1px solid #E0E0E0");
        const QString fill = selected ? QStringLiteral("rgba(151,0,31,13)") : held ? QStringLiteral("#F5F5F5") : QStringLiteral("white");
        tile->setStyleSheet(QStringLiteral("#technicianTile { border: %1; background: %2; border-radius: 12px; }").arg(border, fill));
        auto* line = Box::row(tile, {12, 10, 12, 10}, 12);
        const QColor avatarColor = selected ? AppColors::primary : held ? Shades::grey600 : Shades::grey300;
        // The avatar shows the first letter in upper case, so "mehmet" gives "M", and a question
        // mark stands in for an empty name.
        auto* avatar = new QLabel(u.name.isEmpty() ? QStringLiteral("?") : u.name.left(1).toUpper());
        avatar->setFixedSize(40, 40);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 20px; font-weight: 600;")
                                  .arg(avatarColor.name()));
        line->addWidget(avatar);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = AppTypography::bodyLarge().withColor(held ? Shades::grey600 : Shades::grey850).label(u.name);
        QFont f = name->font();
        f.setWeight(selected || held ? QFont::DemiBold : QFont::Medium);
        name->setFont(f);
        texts->addWidget(name);
        texts->addWidget(AppTypography::bodySmall().withColor(Shades::grey600).label(u.email));
        if (held) {
            auto* note =
                AppTypography::bodySmall().withColor(AppColors::primary).label(QStringLiteral("Bu teknisyen zaten bu bakıma atanmış"));
            note->setObjectName(QStringLiteral("alreadyAssigned"));
            QFont nf = note->font();
            nf.setWeight(QFont::Medium);
            note->setFont(nf);
            texts->addWidget(note);
        }
        line->addLayout(texts, 1);
        if (selected)
            line->addWidget(new IconView(QStringLiteral("check_circle"), AppColors::primary, 22));
        else if (held)
            line->addWidget(new IconView(QStringLiteral("person"), Shades::grey600, 22));
        column->addWidget(tile);
    }
    // Takes the spare height, so a short list stays at the top instead of spreading its tiles.
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    // QScrollArea wants the widget's layout in place before setWidget, and it takes ownership of
    // the list here.
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #technicianList { background: transparent; }"));
    body->addWidget(scroll, 1);
    return card;
}
