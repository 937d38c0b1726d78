/*
 * Lets the user pick the technician who becomes the primary one for a building, then writes that
 * choice through the two providers. What is shown depends on m_busy, m_selected and the provider
 * lists, and redraw() rebuilds the whole content from them, so code changes a field first and
 * calls redraw() afterwards. On the first frame loadData() fills the lists, then
 * validateSelectedTechnician() settles the pre-selection; completeAssignments() runs the writes
 * and leaves the screen. The non-static coroutines hold a QPointer to the screen and test it after
 * waiting, since the screen can be destroyed while they are suspended.
 */
#include "screens/technicians/building_assignment_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/question_dialog.h"
#include "components/simple_views.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/user.h"
#include "providers/building_provider.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "screens/technicians/technician_page_parts.h"
#include "services/interfaces/i_user_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace TPP = TechnicianPageParts;

namespace {

QString assignmentPlace(const Building& b) { return b.province + QStringLiteral(" / ") + b.district; }

// The name does double duty: it is the object name and the "#name" selector, which keeps the
// border and background off the labels inside. The value label gets the name plus "Value", so
// "buildingNameTile" holds "buildingNameTileValue".
QWidget* assignmentTile(const QString& caption, const QString& value, const QString& name)
{
    auto* tile = new QFrame;
    tile->setObjectName(name);
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(QStringLiteral("#%1 { background: #FAFAFA; border: 1px solid #EEEEEE; border-radius: 8px; }")
                            .arg(name));
    auto* column = new QVBoxLayout(tile);
    column->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(caption));
    QLabel* v = AppTypography::titleMedium().withWeight(700).label(value);
    v->setObjectName(name + QStringLiteral("Value"));
    v->setWordWrap(true);
    column->addWidget(v);
    return tile;
}

} // namespace

// Builds the parts that outlive a redraw: the scroll area, the body layout and, off the desktop,
// the app bar with its refresh button. Nothing is loaded here; that waits for onFirstFrame().
BuildingAssignmentScreen::BuildingAssignmentScreen(TechnicianScreenDeps deps, QString technicianId,
                                                   std::optional<QString> buildingId, const ScreenContext& context,
                                                   QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_technicianId(std::move(technicianId))
    , m_buildingId(std::move(buildingId))
{
    setObjectName(QStringLiteral("buildingAssignmentScreen"));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("buildingAssignmentScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("buildingAssignmentHolder"));
    holder->setAttribute(Qt::WA_StyledBackground);
    holder->setStyleSheet(TPP::pageBackground(QStringLiteral("buildingAssignmentHolder")));
    m_body = new QVBoxLayout(holder);
    m_body->setContentsMargins(isDesktop() ? 24 : 16, 16, isDesktop() ? 24 : 16, 16);
    // QScrollArea wants the widget's layout in place before setWidget(), so m_body is created
    // first. The scroll area owns the holder from here on.
    m_scroll->setWidget(holder);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    if (isDesktop()) {
        layout->addWidget(m_scroll);
    } else {
        m_refresh = new QToolButton;
        m_refresh->setObjectName(QStringLiteral("refreshButton"));
        m_refresh->setToolTip(QStringLiteral("Yenile"));
        m_refresh->setAutoRaise(true);
        m_refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 22));
        startsRequest(m_refresh, [this] { return loadData(); });
        auto* bar = new CustomAppBar({.title = QStringLiteral("Teknisyen Atama"), .actions = {m_refresh}});
        layout->addWidget(new PageScaffold(bar, m_scroll));
    }
    // Shared by both providers' change signals. A screen that has been left skips the rebuild, and
    // passing this as the connection context drops the connections when the screen is destroyed.
    const auto follow = [this] {
        if (!hasLeft())
            redraw();
    };
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, follow);
    if (m_deps.buildingList)
        connect(m_deps.buildingList, &BuildingProvider::changed, this, follow);
    // Must come after m_scroll and m_body are set, because redraw() dereferences both without a
    // check.
    redraw();
}

BuildingAssignmentScreen::~BuildingAssignmentScreen() = default;

// Runs the opening sequence in order: lists first, then the scroll position, then the technician
// check. The key read here has to match the one viewState() writes.
void BuildingAssignmentScreen::onFirstFrame()
{
    QPointer<BuildingAssignmentScreen> self(this);
    const std::optional<double> offset = restoredViewState().real(QStringLiteral("scroll_position"));
    QCoro::connect(loadData(), this, [self, offset] {
        if (!self)
            return;
        // A scroll bar clamps values to its current range, so the offset is applied after the load
        // and not while the short progress view is showing.
        if (offset && self->isDesktop())
            self->m_scroll->verticalScrollBar()->setValue(int(*offset));
        QCoro::connect(self->validateSelectedTechnician(), self.data(), [] {});
    });
}

void BuildingAssignmentScreen::onLeave() {}

// Off the desktop nothing is saved, which fits onFirstFrame() restoring the offset on the desktop
// alone.
QVariantMap BuildingAssignmentScreen::viewState() const
{
    if (!isDesktop())
        return {};
    return {{QStringLiteral("technician_id"), m_technicianId},
            {QStringLiteral("scroll_position"), double(m_scroll ? m_scroll->verticalScrollBar()->value() : 0)}};
}

// ------------------------------------------------------------------ loading

OwnedTask<void> BuildingAssignmentScreen::loadData()
{
    QPointer<BuildingAssignmentScreen> self(this);
    m_busy = true;
    redraw();
    try {
        if (m_deps.technicians && !co_await m_deps.technicians->loadTechnicians())
            Logger::warning(QStringLiteral("BuildingAssignmentScreen: technician list not loaded"));
        if (!self)
            co_return;
        if (m_deps.buildingList)
            co_await m_deps.buildingList->loadBuildings();
    } catch (...) {
        if (self)
            showError(QStringLiteral("Veriler yüklenirken hata oluştu: ") +
                      TPP::failureText(std::current_exception()));
    }
    if (!self)
        co_return;
    m_busy = false;
    redraw();
}

// Pre-selects the technician the screen was opened for, but only if the user record exists and has
// the technician role. A missing user, another role or a failed request all leave chosen empty, so
// the form opens without a selection. An empty id or no user service returns early and leaves
// m_selected as it was.
OwnedTask<void> BuildingAssignmentScreen::validateSelectedTechnician()
{
    if (m_technicianId.isEmpty() || !m_deps.users)
        co_return;
    QPointer<BuildingAssignmentScreen> self(this);
    // A local copy, because the log line after the wait uses the id before the screen is known to
    // be alive.
    const QString id = m_technicianId;
    std::optional<QString> chosen;
    try {
        const std::optional<User> user = co_await m_deps.users->getUser(id);
        if (user && user->role == UserRole::technician)
            chosen = id;
        else
            Logger::warning(QStringLiteral("User %1 is not a technician (role: %2), not pre-selecting")
                                .arg(id, user ? toWire(user->role) : QStringLiteral("null")));
    } catch (...) {
        Logger::error(QStringLiteral("Error validating technician: "), std::current_exception());
    }
    if (!self)
        co_return;
    m_selected = chosen;
    redraw();
}

// Without an m_buildingId the first building matches. With buildings b1 and b2 in the list, no id
// gives b1, "b2" gives b2 and "b9" gives nullopt, which buildContent() turns into the no-building
// state.
std::optional<Building> BuildingAssignmentScreen::shownBuilding() const
{
    if (!m_deps.buildingList)
        return std::nullopt;
    for (const Building& b : m_deps.buildingList->buildings())
        if (!m_buildingId || b.id == *m_buildingId)
            return b;
    return std::nullopt;
}

// Leaves out the building's present primary technician, since assigning him again would change
// nothing, unless he is the selected one. Example: t1 is primary, t2 is active, t3 is inactive.
// With no selection the result is t2; with t1 selected it is t1 and t2.
QList<Technician> BuildingAssignmentScreen::availableTechnicians() const
{
    QList<Technician> offered;
    if (!m_deps.technicians)
        return offered;
    // Stays empty when no building id was given or the id is not in the list; then no technician
    // is held back as the current primary.
    QString primary;
    if (m_deps.buildingList && m_buildingId)
        for (const Building& b : m_deps.buildingList->buildings())
            if (b.id == *m_buildingId) {
                primary = b.primaryTechnicianId;
                break;
            }
    // a deactivated technician takes no new building; the selected one stays shown
    for (const Technician& t : m_deps.technicians->technicians())
        if ((m_selected && t.id == *m_selected) || (t.id != primary && t.isActive))
            offered.append(t);
    return offered;
}

// Raises m_unsaved, which makes onBackRequested() ask before leaving. The redraw replaces the
// drop-down the pick came from and brings in the box with the technician's details.
void BuildingAssignmentScreen::chooseTechnician(const QString& id)
{
    m_selected = id;
    m_unsaved = true;
    redraw();
}

// ------------------------------------------------------------- completing

QCoro::Task<void> BuildingAssignmentScreen::assign(BuildingProvider* buildings, TechnicianProvider* technicians,
                                                   QString building, QString technician)
{
    if (buildings)
        co_await buildings->updateBuildingTechnician(building, technician);
    if (technicians)
        co_await technicians->assignToBuildingAsPrimary(technician, building);
}

// Checks the selection before going busy, so a missing choice leaves the form as it stands.
// Failures in the writes come back through the catch, which shows the message and lets the form
// return with m_selected intact for another try.
OwnedTask<void> BuildingAssignmentScreen::completeAssignments()
{
    if (!m_selected || m_selected->isEmpty()) {
        SnackBar::error(this, QStringLiteral("Lütfen bir teknisyen seçin"), 4000);
        co_return;
    }
    QPointer<BuildingAssignmentScreen> self(this);
    // Both ids are fixed before the first wait, so a later change of m_selected cannot alter an
    // assignment already under way.
    const QString technician = *m_selected;
    const QString building = m_buildingId.value_or(QString());
    m_busy = true;
    redraw();
    try {
        // Thrown inside the try so that a missing building id takes the same route as a failed
        // write: message shown, m_busy cleared.
        if (building.isEmpty())
            throw AppException(QStringLiteral("Bina bulunamadı"));
        co_await assign(m_deps.buildingList, m_deps.technicians, building, technician);
        if (!self)
            co_return;
        // Fetched before navigating, because leaving may destroy this screen while the success
        // message still needs a living parent.
        QWidget* messageHost = window();
        if (isDesktop()) {
            if (routes())
                routes()->navigateTo(ManagerRoute::buildings);
        } else if (PageNavigator* nav = pages()) {
            // Set before the pop: m_unsaved is still true after a pick, and without this flag
            // onBackRequested() would answer with the question.
            m_closing = true;
            nav->pop(true);
        }
        SnackBar::success(messageHost, QStringLiteral("Teknisyen ataması başarıyla tamamlandı"), 4000);
        if (!self)
            co_return;
    } catch (...) {
        if (!self)
            co_return;
        showError(QStringLiteral("Hata: ") + TPP::failureText(std::current_exception()));
    }
    if (!self)
        co_return;
    m_busy = false;
    redraw();
}

// ------------------------------------------------------------- leave guard

bool BuildingAssignmentScreen::onBackRequested()
{
    if (isDesktop() || m_closing || !m_unsaved)
        return false;
    if (!m_asking)
        QCoro::connect(askBeforeLeaving(), this, [] {});
    return true;
}

OwnedTask<void> BuildingAssignmentScreen::askBeforeLeaving()
{
    QPointer<BuildingAssignmentScreen> self(this);
    m_asking = true;
    const Question question{.title = QStringLiteral("Değişiklikler Kaydedilmedi"),
                            .text = QStringLiteral("Yaptığınız değişiklikler kaydedilmedi. Çıkmak istediğinize emin misiniz?"),
                            .yes = QStringLiteral("Çık")};
    const bool leave = co_await askQuestion(this, question);
    if (!self)
        co_return;
    m_asking = false;
    if (leave && pages()) {
        m_closing = true;
        pages()->pop();
    }
}

// ------------------------------------------------------------------ views

void BuildingAssignmentScreen::redraw()
{
    const int offset = m_scroll->verticalScrollBar()->value();
    if (m_content) {
        m_body->removeWidget(m_content);
        // Deferred deletion matters here: a pick in the drop-down reaches this line from inside
        // that combo box's own signal, so deleting it at once would destroy the sender while it is
        // still running.
        m_content->deleteLater();
    }
    // Both widgets belong to the content being dropped. buildContent() may return before creating
    // new ones, so they are null while the progress or an empty state is shown.
    m_choice = nullptr;
    m_complete = nullptr;
    m_content = buildContent();
    m_body->addWidget(m_content, 1);
    if (m_refresh)
        m_refresh->setEnabled(!m_busy);
    m_scroll->verticalScrollBar()->setValue(offset);
}

QWidget* BuildingAssignmentScreen::technicianBox(const Technician& t)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("selectedTechnicianBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // Alpha 20 of 255 gives a tint of about 8 percent. HexArgb puts the alpha first, so the colour
    // text starts with "#14", 20 in hexadecimal.
    box->setStyleSheet(QStringLiteral("#selectedTechnicianBox { background: %1; border-radius: 8px; }")
                           .arg(QColor(AppColors::primary.red(), AppColors::primary.green(), AppColors::primary.blue(), 20)
                                    .name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    row->addWidget(TPP::letterAvatar(t.name, 40, AppColors::primary, Qt::white));
    QLabel* name = AppTypography::titleMedium().withWeight(700).label(t.name);
    name->setObjectName(QStringLiteral("selectedTechnicianName"));
    row->addWidget(name, 1);
    QLabel* count = AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                        .label(QStringLiteral("%1 Bina").arg(t.primaryBuildingIds.size()));
    count->setObjectName(QStringLiteral("selectedTechnicianBuildings"));
    row->addWidget(count);
    return box;
}

// Tries the cases in order: loading, no building, no technician, then the form. Loading comes
// first so that lists not yet filled are not reported as empty.
QWidget* BuildingAssignmentScreen::buildContent()
{
    const bool loading = m_busy || (m_deps.technicians && m_deps.technicians->isLoading()) ||
                         (m_deps.buildingList && m_deps.buildingList->isLoading());
    if (loading)
        return TPP::centredProgress(QStringLiteral("assignmentProgress"));
    const std::optional<Building> building = shownBuilding();
    const QList<Technician> offered = availableTechnicians();
    const auto emptyBox = [this](const QString& text, const QString& icon, const QString& name) -> QWidget* {
        if (!isDesktop()) {
            auto* e = new EmptyState(text, icon);
            e->setObjectName(name);
            return e;
        }
        QVBoxLayout* column = nullptr;
        QFrame* card = TPP::whiteCard(name, column, 24);
        QLabel* l = AppTypography::bodyLarge().withColor(AppColors::textSecondary).label(text);
        l->setAlignment(Qt::AlignCenter);
        column->addWidget(l);
        return card;
    };
    if (!building)
        return emptyBox(QStringLiteral("Atanabilecek bina bulunmamaktadır."), QStringLiteral("business"),
                        QStringLiteral("noBuildingState"));
    // An existing selection keeps the form open even when nobody is offered.
    if (offered.isEmpty() && !m_selected)
        return emptyBox(QStringLiteral("Atanabilecek teknisyen bulunmamaktadır."), QStringLiteral("engineering"),
                        QStringLiteral("noTechnicianState"));

    m_choice = new QComboBox;
    m_choice->setObjectName(QStringLiteral("technicianChoice"));
    m_choice->setMinimumHeight(40);
    m_choice->setPlaceholderText(isDesktop() ? QStringLiteral("Atanacak teknisyeni seçin") : QString());
    std::optional<Technician> selected;
    for (const Technician& t : offered) {
        m_choice->addItem(QStringLiteral("%1 (%2 bina)").arg(t.name).arg(t.primaryBuildingIds.size()), t.id);
        if (m_selected && t.id == *m_selected)
            selected = t;
    }
    // findData() gives -1 for an id that is not among the items, the same index that stands for no
    // selection.
    m_choice->setCurrentIndex(m_selected ? m_choice->findData(*m_selected) : -1);
    // The activated signal comes from user action and not from setCurrentIndex(), so rebuilding
    // the list does not call chooseTechnician() and start another redraw.
    connect(m_choice, &QComboBox::activated, this, [this](int index) {
        if (m_choice && index >= 0)
            chooseTechnician(m_choice->itemData(index).toString());
    });
    QLabel* required = AppTypography::bodySmall().withColor(AppColors::textSecondary)
                           .label(QStringLiteral("Teknisyen seçimi zorunludur"));
    m_complete = TPP::filledButton(QStringLiteral("completeAssignmentButton"), QStringLiteral("Atamayı Tamamla"),
                                   QStringLiteral("check"));
    m_complete->setEnabled(m_selected.has_value());
    startsRequest(m_complete, [this] { return completeAssignments(); });

    // The drop-down, the hint and the button have no parent yet; they get one when a layout below
    // takes them in. Each branch therefore has to place all three.
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 16);
    if (isDesktop()) {
        QVBoxLayout* infoColumn = nullptr;
        QFrame* info = TPP::whiteCard(QStringLiteral("buildingInfoCard"), infoColumn, 20);
        infoColumn->addWidget(AppTypography::titleLarge().withWeight(700).withColor(AppColors::primary).label(QStringLiteral("Bina Bilgileri")));
        auto* tiles = new QHBoxLayout;
        tiles->setSpacing(12);
        tiles->addWidget(assignmentTile(QStringLiteral("Bina Adı"), building->name, QStringLiteral("buildingNameTile")), 1);
        tiles->addWidget(assignmentTile(QStringLiteral("Konum"), assignmentPlace(*building), QStringLiteral("buildingPlaceTile")), 1);
        infoColumn->addLayout(tiles);
        column->addWidget(info);
        QVBoxLayout* pickColumn = nullptr;
        QFrame* pick = TPP::whiteCard(QStringLiteral("technicianPickCard"), pickColumn, 20);
        pickColumn->addWidget(AppTypography::titleLarge().withWeight(700).withColor(AppColors::primary).label(QStringLiteral("Teknisyen Atama")));
        pickColumn->addWidget(AppTypography::bodyMedium().withWeight(700).label(QStringLiteral("Teknisyen Seçin")));
        pickColumn->addWidget(m_choice);
        pickColumn->addWidget(required);
        if (selected)
            pickColumn->addWidget(technicianBox(*selected));
        column->addWidget(pick);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(m_complete);
        column->addLayout(buttons);
    } else {
        QVBoxLayout* cardColumn = nullptr;
        QFrame* card = TPP::whiteCard(QStringLiteral("assignmentCard"), cardColumn, 16);
        auto* head = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("business"), AppColors::primary, 32));
        head->addWidget(icon, 0, Qt::AlignTop);
        auto* names = new QVBoxLayout;
        QLabel* name = AppTypography::titleLarge().withWeight(700).label(building->name);
        name->setObjectName(QStringLiteral("assignmentBuildingName"));
        name->setWordWrap(true);
        names->addWidget(name);
        QLabel* place = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(assignmentPlace(*building));
        place->setObjectName(QStringLiteral("assignmentBuildingPlace"));
        names->addWidget(place);
        head->addLayout(names, 1);
        cardColumn->addLayout(head);
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        cardColumn->addWidget(line);
        cardColumn->addWidget(AppTypography::bodyMedium().withWeight(700).label(QStringLiteral("Teknisyen")));
        cardColumn->addWidget(m_choice);
        cardColumn->addWidget(required);
        if (selected) {
            cardColumn->addWidget(AppTypography::titleMedium().withWeight(700).label(QStringLiteral("Teknisyen Bilgileri")));
            cardColumn->addWidget(technicianBox(*selected));
        }
        column->addWidget(card);
        column->addWidget(m_complete);
    }
    // Takes up the spare height, so the cards stay at the top of a tall window.
    column->addStretch(1);
    return content;
}
