/*
 * Builds the manager's side column from a brand block, a scrolling list of navigation rows and a
 * user block. The top-level rows are kept in m_rows, and refresh() styles them from m_currentPath
 * and each group's expanded flag, so it has to run after a change to either. A click goes to the
 * route callback or the RouteProvider and leaves the highlight alone, which moves only through
 * setCurrentPath. Labels double as object names and lookup keys, so they must stay unique within
 * the sidebar.
 */
#include "layouts/desktop_sidebar.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "providers/route_provider.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The plain row has a transparent border of the same 1px as the highlighted one, so its content
// doesn't shift when the highlight comes or goes. Only the plain row reacts to hovering.
QString sidebarRowSheet(bool highlighted)
{
    if (!highlighted)
        return QStringLiteral("ClickableFrame { background: transparent; border: 1px solid transparent; border-radius: 10px; }"
                              "ClickableFrame:hover { background: %1; }")
            .arg(AppColors::css(AppColors::withOpacity(AppColors::black, 4)));
    return QStringLiteral("ClickableFrame { background: %1; border: 1px solid %2; border-radius: 10px; }")
        .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 10)),
             AppColors::css(AppColors::withOpacity(AppColors::primary, 30)));
}

} // namespace

DesktopSidebar::DesktopSidebar(const QString& currentPath, const std::optional<QString>& userName,
                               const std::optional<QString>& userEmail, std::function<void()> logout,
                               RouteChoice routeChoice, RouteProvider* routes, QWidget* parent)
    : QFrame(parent)
    , m_currentPath(currentPath)
    , m_logout(std::move(logout))
    , m_routeChoice(std::move(routeChoice))
    , m_routes(routes)
{
    setObjectName(QStringLiteral("desktopSidebar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktopSidebar { background: white; border-right: 1px solid %1; }")
                      .arg(AppColors::css(AppColors::border)));
    setFixedWidth(fixedWidth);
    // The navigation has the only stretch, so it takes the height that brand and user block leave.
    // refresh() comes last because it styles the rows that buildNavigation has put into m_rows.
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    layout->addWidget(buildBrand());
    layout->addWidget(buildNavigation(), 1);
    layout->addWidget(buildUser(userName, userEmail));
    refresh();
}

QWidget* DesktopSidebar::buildBrand()
{
    auto* brand = new QFrame(this);
    brand->setObjectName(QStringLiteral("sidebarBrand"));
    brand->setAttribute(Qt::WA_StyledBackground);
    brand->setStyleSheet(QStringLiteral("#sidebarBrand { background: %1; }").arg(AppColors::css(AppColors::primary)));
    brand->setFixedHeight(76); // level with the page header
    auto* row = Box::row(brand, {20, 0, 20, 0}, 12);
    row->addWidget(new IconBox(QStringLiteral("elevator"), AppColors::white, AppColors::withOpacity(AppColors::white, 20),
                               44, 26, 12, brand));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // Together with the stretch after the texts, this centres the two lines vertically.
    texts->addStretch(1);
    QLabel* title = AppTypography::headlineMedium().withWeight(700).withColor(AppColors::white).label(QStringLiteral("Q&orin"), brand);
    title->setTextFormat(Qt::PlainText);
    texts->addWidget(title);
    texts->addWidget(AppTypography::bodySmall()
                         .withColor(AppColors::withOpacity(AppColors::white, 85))
                         .label(QStringLiteral("Yönetici Paneli"), brand));
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return brand;
}

QWidget* DesktopSidebar::buildNavigation()
{
    // the rows are made in place, under the area's content
    QScrollArea* scroll = verticalScrollArea(this);
    QWidget* content = scroll->widget();
    content->setObjectName(QStringLiteral("sidebarItems"));
    content->setStyleSheet(QStringLiteral("#sidebarItems { background: white; }"));
    auto* layout = Box::column(content, {12, 12, 12, 12}, 4);

    // These three helpers return closures that hold this and a copied value, so they stay valid
    // after this function returns. choose leaves the navigation to the routeChoice callback, while
    // call and modules go to the RouteProvider. Callback and provider are tested at the click, so
    // without them a click does nothing.
    const auto choose = [this](ManagerRoute route) {
        return [this, route] {
            if (m_routeChoice)
                m_routeChoice(route);
        };
    };
    // Takes a member function pointer, so it fits only RouteProvider operations without arguments,
    // such as navigateToActiveIssues.
    const auto call = [this](void (RouteProvider::*operation)()) {
        return [this, operation] {
            if (m_routes)
                (m_routes.data()->*operation)();
        };
    };
    const auto modules = [this](ManagerRoute route) {
        return [this, route] {
            if (m_routes)
                m_routes->navigateTo(route, ScreenTypes::modules, {}, true);
        };
    };
    using R = ManagerRoute;
    // Captures by reference, which is fine because it is called only inside this function; the
    // closure it passes on comes from choose and holds no reference. The labels contain Turkish
    // letters, so they are read as UTF-8.
    const auto item = [&](const char* label, R route) {
        addItem(layout, QString::fromUtf8(label), ManagerRoutes::icon(route), ManagerRoutes::path(route), choose(route));
    };
    item("Dashboard", R::dashboard);
    item("Mesajlar", R::chat);
    item("Müşteriler", R::customers);
    item("Teknisyenler", R::technicians);
    item("Asansörler", R::elevators);
    item("Yapılar", R::buildings);
    item("Yapı Haritası", R::elevatorMap);
    addGroup(layout, QStringLiteral("Bakımlar"), ManagerRoutes::icon(R::maintenance), ManagerRoutes::path(R::maintenance),
             modules(R::maintenance),
             {{QStringLiteral("Bekleyen Bakımlar"), call(&RouteProvider::navigateToPendingMaintenance)},
              {QStringLiteral("Bakım Oluştur"), call(&RouteProvider::navigateToCreateMaintenance)},
              {QStringLiteral("Bakım Geçmişi"), call(&RouteProvider::navigateToMaintenanceHistory)}});
    addGroup(layout, QStringLiteral("Arızalar"), ManagerRoutes::icon(R::issues), ManagerRoutes::path(R::issues),
             modules(R::issues),
             {{QStringLiteral("Aktif Arızalar"), call(&RouteProvider::navigateToActiveIssues)},
              {QStringLiteral("Yeni Arıza Kaydı"), call(&RouteProvider::navigateToCreateIssue)},
              {QStringLiteral("Onay Bekleyen Arızalar"), call(&RouteProvider::navigateToPendingApproval)},
              {QStringLiteral("Arıza Geçmişi"), call(&RouteProvider::navigateToIssueHistory)}});
    addGroup(layout, QStringLiteral("Raporlar"), ManagerRoutes::icon(R::reports), ManagerRoutes::path(R::reports),
             modules(R::reports),
             {{QStringLiteral("Teknisyen Raporu"), call(&RouteProvider::navigateToTechnicianReport)},
              {QStringLiteral("Belge Yönetimi"), call(&RouteProvider::navigateToContracts)},
              {QStringLiteral("Durum Değişiklikleri"), call(&RouteProvider::navigateToStatusChangesDashboard)}});
    item("Son İşlemler", R::recentActivities);
    item("Tüm Modüller", R::allModules);
    // Takes up the spare height, so the rows stay together at the top.
    layout->addStretch(1);
    return scroll;
}

// Makes one row and files it in m_rows. Path is what highlighted() later compares with the current
// path. The row gets no colours here, so rows need a refresh() before they look right.
void DesktopSidebar::addItem(QVBoxLayout* layout, const QString& label, const QString& icon, const QString& path,
                             std::function<void()> tap)
{
    Row row{label, icon, path};
    // The layout's parent widget is the scrolling content, which thereby owns the frame; the Row
    // only points to it.
    row.frame = new ClickableFrame(layout->parentWidget());
    row.frame->setObjectName(label);
    auto* line = Box::row(row.frame, {12, 9, 12, 9}, 12);
    row.iconView = new IconView(icon, AppColors::black, 22, row.frame);
    row.text = new QLabel(label, row.frame);
    line->addWidget(row.iconView);
    line->addWidget(row.text, 1);
    connect(row.frame, &ClickableFrame::clicked, this, std::move(tap));
    layout->addWidget(row.frame);
    m_rows.append(row);
}

// Adds a normal row first, then turns it into a group with a chevron and a list of children below.
// A click on the row runs tap, while the chevron opens or closes the list.
void DesktopSidebar::addGroup(QVBoxLayout* layout, const QString& label, const QString& icon, const QString& prefix,
                              std::function<void()> tap, const QList<Child>& children)
{
    addItem(layout, label, icon, prefix, std::move(tap));
    // The reference holds only until the next append to m_rows, which may move the rows. That is
    // why the chevron's closure captures the label and looks the row up again.
    Row& row = m_rows.last();
    row.group = true;
    // Set from the path at construction: with a prefix "/x", the path "/x/y" starts the group
    // open. After that only toggleGroup changes the flag.
    row.expanded = m_currentPath.startsWith(prefix);
    auto* chevronButton = new ClickableFrame(row.frame);
    chevronButton->setObjectName(label + QStringLiteral("_chevron"));
    // The row's own sheet also applies to ClickableFrames inside it. A sheet set on the chevron
    // itself takes precedence, so it shows no second border or background within a highlighted
    // row.
    chevronButton->setStyleSheet(QStringLiteral("ClickableFrame { background: transparent; border: none; }"));
    auto* chevronLayout = Box::row(chevronButton, {4, 0, 0, 0});
    row.chevron = new IconView(QStringLiteral("expand_more"), AppColors::black, 20, chevronButton);
    chevronLayout->addWidget(row.chevron);
    // The cast relies on addItem having given the frame a horizontal box. The label there has the
    // stretch, so the chevron ends up at the right edge.
    static_cast<QHBoxLayout*>(row.frame->layout())->addWidget(chevronButton);
    connect(chevronButton, &ClickableFrame::clicked, this, [this, label] { toggleGroup(label); });

    // One container for all children, placed right below the group's row, lets refresh() show or
    // hide them in a single step. The children are not filed in m_rows and so are never
    // highlighted.
    row.children = new QWidget(layout->parentWidget());
    auto* list = Box::column(row.children, {28, 0, 0, 4}, 0);
    for (const Child& child : children) {
        auto* frame = new ClickableFrame(row.children);
        frame->setObjectName(child.label);
        frame->setStyleSheet(QStringLiteral("ClickableFrame { background: transparent; border-radius: 8px; }"
                                            "ClickableFrame:hover { background: %1; }")
                                 .arg(AppColors::css(AppColors::withOpacity(AppColors::black, 4))));
        auto* line = Box::row(frame, {12, 8, 12, 8}, 10);
        auto* dot = new QFrame(frame);
        dot->setFixedSize(6, 6);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(AppColors::css(AppColors::primary)));
        line->addWidget(dot, 0, Qt::AlignVCenter);
        line->addWidget(AppTypography::bodySmall().withColor(AppColors::textPrimary).label(child.label, frame), 1);
        connect(frame, &ClickableFrame::clicked, this, child.tap);
        list->addWidget(frame);
    }
    layout->addWidget(row.children);
}

// Null and empty are treated alike: a missing name becomes "Yönetici". Both labels must exist, so
// buildUser creates them before it calls this. The texts are shortened to a width derived from
// fixedWidth, and the tooltips keep the full versions.
void DesktopSidebar::setUser(const std::optional<QString>& userName, const std::optional<QString>& userEmail)
{
    const QString name = userName && !userName->isEmpty() ? *userName : QStringLiteral("Yönetici");
    m_userName->setText(m_userName->fontMetrics().elidedText(name, Qt::ElideRight, fixedWidth - 100));
    m_userName->setToolTip(name);
    // without an e-mail the second line is left out
    const bool hasEmail = userEmail && !userEmail->isEmpty();
    m_userEmail->setVisible(hasEmail);
    m_userEmail->setText(hasEmail ? m_userEmail->fontMetrics().elidedText(*userEmail, Qt::ElideRight, fixedWidth - 100)
                                  : QString());
    m_userEmail->setToolTip(hasEmail ? *userEmail : QString());
}

QWidget* DesktopSidebar::buildUser(const std::optional<QString>& userName, const std::optional<QString>& userEmail)
{
    auto* section = new QFrame(this);
    section->setObjectName(QStringLiteral("sidebarUser"));
    section->setStyleSheet(QStringLiteral("#sidebarUser { background: white; border-top: 1px solid %1; }")
                               .arg(AppColors::css(AppColors::border)));
    auto* layout = Box::column(section, {16, 14, 16, 12}, 10);

    auto* person = new QHBoxLayout;
    person->setSpacing(12);
    person->addWidget(new IconBox(QStringLiteral("person"), AppColors::primary,
                                  AppColors::withOpacity(AppColors::primary, 10), 40, 22, 20, section));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_userName = AppTypography::titleMedium().withColor(AppColors::textPrimary).label(QString(), section);
    m_userName->setObjectName(QStringLiteral("sidebarUserName"));
    texts->addWidget(m_userName);
    m_userEmail = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString(), section);
    m_userEmail->setObjectName(QStringLiteral("sidebarUserEmail"));
    texts->addWidget(m_userEmail);
    setUser(userName, userEmail);
    person->addLayout(texts, 1);
    layout->addLayout(person);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    auto* settings = new ClickableFrame(section);
    settings->setObjectName(QStringLiteral("Ayarlar"));
    settings->setStyleSheet(QStringLiteral("ClickableFrame { background: %1; border-radius: 8px; }")
                                .arg(AppColors::css(AppColors::background)));
    auto* settingsLayout = Box::row(settings, {12, 8, 12, 8}, 8);
    settingsLayout->addWidget(new IconView(QStringLiteral("settings"), AppColors::textSecondary, 18, settings));
    settingsLayout->addWidget(AppTypography::labelLarge().withColor(AppColors::textPrimary).label(QStringLiteral("Ayarlar"), settings), 1);
    // Reads m_routes at the click, as the logout button does with m_logout, so a sidebar built
    // without them can still be shown.
    connect(settings, &ClickableFrame::clicked, this, [this] {
        if (m_routes)
            m_routes->navigateToManagerProfile();
    });
    bar->addWidget(settings, 1);
    auto* divider = new QFrame(section);
    divider->setFixedSize(1, 24);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
    bar->addWidget(divider, 0, Qt::AlignVCenter);
    auto* logout = new IconButton(QStringLiteral("logout"), AppColors::error, QStringLiteral("Çıkış Yap"), 22, section);
    logout->setObjectName(QStringLiteral("sidebarLogout"));
    connect(logout, &IconButton::clicked, this, [this] {
        if (m_logout)
            m_logout();
    });
    bar->addWidget(logout);
    layout->addLayout(bar);
    return section;
}

// A plain row needs the exact path, a group only the beginning. With the current path "/x/y", a
// group with the path "/x" is highlighted and a plain row with the path "/x" is not.
bool DesktopSidebar::highlighted(const Row& row) const
{
    return row.group ? m_currentPath.startsWith(row.path) : m_currentPath == row.path;
}

void DesktopSidebar::refresh()
{
    for (Row& row : m_rows) {
        const bool on = highlighted(row);
        // The sheet doesn't select on this property; the look comes from the new sheet set next.
        row.frame->setProperty("highlighted", on);
        row.frame->setStyleSheet(sidebarRowSheet(on));
        row.iconView->setIconColor(on ? AppColors::primary : AppColors::black);
        (on ? AppTypography::labelLarge().withWeight(600).withColor(AppColors::primary)
            : AppTypography::labelLarge().withWeight(400).withColor(AppColors::black))
            .applyTo(row.text);
        // Chevron and children are set only by addGroup, so they must not be touched for a plain
        // row.
        if (row.group) {
            row.chevron->setIcon(row.expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                 on ? AppColors::primary : AppColors::black, 20);
            row.children->setVisible(row.expanded);
        }
    }
}

// An unchanged path returns early and spares restyling all the rows. A new path moves the
// highlight but leaves open groups open and closed ones closed.
void DesktopSidebar::setCurrentPath(const QString& path)
{
    if (path == m_currentPath)
        return;
    m_currentPath = path;
    refresh();
}

// Searches all descendants by object name, so it also finds group children, the "Ayarlar" button
// and, with "_chevron" added to the label, a group's chevron. Returns null when nothing matches.
ClickableFrame* DesktopSidebar::entry(const QString& label) const
{
    return findChild<ClickableFrame*>(label);
}

// Knows the top-level rows only; the label of a group child gives false, like an unknown one.
bool DesktopSidebar::isHighlighted(const QString& label) const
{
    for (const Row& row : m_rows)
        if (row.label == label)
            return highlighted(row);
    return false;
}

// Gives false for a plain row or an unknown label as well as for a closed group.
bool DesktopSidebar::isExpanded(const QString& groupLabel) const
{
    for (const Row& row : m_rows)
        if (row.group && row.label == groupLabel)
            return row.expanded;
    return false;
}

// Flips the one group and leaves the others as they are, so several can be open at once. The
// refresh then updates the chevron and the visibility of the children.
void DesktopSidebar::toggleGroup(const QString& groupLabel)
{
    for (Row& row : m_rows)
        if (row.group && row.label == groupLabel)
            row.expanded = !row.expanded;
    refresh();
}
