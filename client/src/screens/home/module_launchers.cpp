/*
 * Builds the two module menus of the home area: a grid of hover-animated cards for managers and a
 * plain column of entry cards for technicians. A manager card calls back into handleModuleTap(),
 * which sends the route provider to the module's route. A technician card passes its index to
 * openEntry(), which looks the entry up, gathers the arguments its page needs and pushes the page
 * made by the injected factory. Both menus are filled from a fixed list, so a new module is a new
 * row there. The grid is laid out again when a resize changes the number of columns; the cards
 * themselves are kept.
 */
#include "screens/home/module_launchers.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "components/menu_entry_card.h"
#include "layouts/page_navigator.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "components/app_bars.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Blends two colours channel by channel, alpha included: t = 0 gives from, t = 1 gives to, and a
// red of 0.2 and 0.6 at t = 0.5 gives 0.4. Keep t within 0 to 1, since fromRgbF() expects its
// channels in that range.
QColor moduleMix(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

QColor moduleTint(double alpha)
{
    // The alpha is set on a copy, so the shared primary colour keeps its own.
    QColor c = AppColors::primary;
    c.setAlphaF(alpha);
    return c;
}

} // namespace

// ------------------------------------------------------------ hover card

HoverableModuleCard::HoverableModuleCard(std::function<void()> onTap, const QString& icon, const QString& title,
                                         const QString& subtitle, QWidget* parent)
    : QFrame(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("moduleCard"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(210);
    auto* column = Box::column(this, {16, 20, 16, 16}, 10);
    // This widget reserves 64 x 64 in the layout and holds the icon, but has no background of its
    // own: paintEvent() draws the disc from its geometry, which keeps the disc under the icon
    // wherever the layout puts it.
    m_iconCircle = new QWidget;
    m_iconCircle->setFixedSize(64, 64);
    auto* circleLayout = Box::column(m_iconCircle, {0, 0, 0, 0});
    auto* glyph = new IconView(icon, AppColors::primary, 32);
    glyph->setAlignment(Qt::AlignCenter);
    circleLayout->addWidget(glyph);
    column->addWidget(m_iconCircle, 0, Qt::AlignHCenter);
    auto* titleLabel = new ElidedLabel(title, 2);
    titleLabel->setObjectName(QStringLiteral("moduleTitle"));
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    QFont titleFont = AppTypography::titleSmall().font();
    titleFont.setWeight(QFont::DemiBold);
    titleLabel->setFont(titleFont);
    titleLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(titleLabel);
    auto* subtitleLabel = new ElidedLabel(subtitle, 3);
    subtitleLabel->setFont(AppTypography::bodySmall().font());
    subtitleLabel->setAlignment(Qt::AlignHCenter);
    subtitleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));
    column->addWidget(subtitleLabel);
    column->addStretch(1);

    m_animation.setDuration(kHoverMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    // scale(), borderColor() and paintEvent() all read m_progress, so storing the step and asking
    // for a repaint is enough to move size, border, shadow and disc together.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
}

// Half way through the animation this is 1.01. The 0.02 belongs together with the 1.02 in
// paintEvent(): at full hover their quotient has to be 1, so that the inset there falls to 0.
double HoverableModuleCard::scale() const { return 1.0 + 0.02 * m_progress; }

QColor HoverableModuleCard::borderColor() const
{
    // Alpha is blended as well, so the border ends as the primary colour at 35 %.
    return moduleMix(AppColors::border, moduleTint(0.35), m_progress);
}

void HoverableModuleCard::setHovered(bool hovered)
{
    // A repeated call with the same state must not restart a running animation.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_animation.stop();
    // Starting from the progress reached so far avoids a jump when the pointer turns back midway:
    // left at 0.6, the card runs from 0.6 to 0, again over the full kHoverMs.
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(hovered ? 1.0 : 0.0);
    m_animation.start();
}

void HoverableModuleCard::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QFrame::enterEvent(event);
}

void HoverableModuleCard::leaveEvent(QEvent* event)
{
    setHovered(false);
    QFrame::leaveEvent(event);
}

void HoverableModuleCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The release still arrives here when the pointer was dragged off the card with the button
    // held, hence the test of the position: letting go outside cancels the tap. An empty callback
    // is allowed and makes the card inert.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QFrame::mouseReleaseEvent(event);
}

void HoverableModuleCard::paintEvent(QPaintEvent*)
{
    // Only the box, its shadow and the disc are painted here. The icon and the labels are child
    // widgets drawn on top afterwards, and they keep their size while the box grows.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At rest the card leaves 2 % of room around it, so that it can grow into it.
    const double inset = (1.0 - scale() / 1.02) * width() / 2.0;
    // At a width of 306 the inset is 3 at rest and 0 at full hover; the further 3 px are room for
    // the shadow. The inset is derived from the width but used on all four sides, so the border
    // moves outwards evenly.
    const QRectF box = QRectF(rect()).adjusted(inset + 3, inset + 3, -inset - 3, -inset - 3);
    // The shadow deepens with the hover.
    for (int i = 3; i >= 1; --i) {
        // Three rounded boxes from the largest to the smallest, each moved 2 px down, overlap into
        // a soft edge. The factor 4 - i makes the inner ones darker: the alphas are 0.02, 0.04 and
        // 0.06 at rest, and 0.05, 0.10 and 0.15 at full hover.
        QColor shade = AppColors::black;
        shade.setAlphaF((0.02 + 0.03 * m_progress) * (4 - i));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(box.adjusted(-i, -i + 2, i, i + 2), AppSpacing::borderRadiusM + i,
                                AppSpacing::borderRadiusM + i);
    }
    painter.setBrush(AppColors::white);
    painter.setPen(QPen(borderColor(), 1));
    painter.drawRoundedRect(box, AppSpacing::borderRadiusM, AppSpacing::borderRadiusM);
    // The circle widget is a direct child of the card, so its geometry is already in the painter's
    // coordinates. The disc has to come after the white box, which would otherwise cover it.
    const QRectF circle = QRectF(m_iconCircle->geometry());
    painter.setPen(Qt::NoPen);
    painter.setBrush(moduleTint(0.10 + 0.06 * m_progress));
    painter.drawEllipse(circle);
}

// --------------------------------------------------------- manager modules

QList<AllModulesScreen::Module> AllModulesScreen::getModules()
{
    using R = ManagerRoute;
    // The order here is the order of the cards, from left to right and then down. The route is
    // what handleModuleTap() opens.
    return {
        {QStringLiteral("Müşteri Yönetimi"),
         QStringLiteral("Müşteri bilgilerini görüntüleme, düzenleme ve yeni müşteri ekleme işlemleri. Müşteri listesi, "
                        "detay sayfaları ve müşteri değiştirme işlemleri."),
         QStringLiteral("people"), R::customers},
        {QStringLiteral("Asansör Yönetimi"),
         QStringLiteral("Tüm asansörlerin listelenmesi, detaylı bilgilerin görüntülenmesi ve yönetimi. Asansör durumu, "
                        "bakım geçmişi ve teknik özellikler."),
         QStringLiteral("elevator"), R::elevators},
        {QStringLiteral("Yapı Yönetimi"),
         QStringLiteral("Yapıların listelenmesi, detaylı bilgilerin görüntülenmesi ve yönetimi. Yapı durumu, asansör "
                        "bilgileri ve teknik özellikler."),
         QStringLiteral("business"), R::buildings},
        {QStringLiteral("Yapı Haritası / Yönlendirme"),
         QStringLiteral("Koordinatları doğrulanmış yapıları haritada görüntüleyin ve yönlendirme (rota) oluşturun."),
         QStringLiteral("map"), R::elevatorMap},
        {QStringLiteral("Bakım Planlaması"),
         QStringLiteral("Bekleyen bakımlar, bakım oluşturma, bakım geçmişi ve periyodik bakım takibi. Bakım programı "
                        "yönetimi ve planlama işlemleri."),
         QStringLiteral("build"), R::maintenance},
        {QStringLiteral("Arıza Yönetimi"),
         QStringLiteral("Aktif arızalar, yeni arıza kaydı, onay bekleyen arızalar ve arıza geçmişi. Arıza bildirimleri "
                        "ve çözüm takibi."),
         QStringLiteral("warning"), R::issues},
        {QStringLiteral("Not Yönetimi"),
         QStringLiteral("Teknisyen notları, görev atamaları ve not takibi. Teknisyenlere görev atama ve not yönetimi "
                        "işlemleri."),
         QStringLiteral("assignment"), R::noteModules},
        {QStringLiteral("Belge ve Raporlar"),
         QStringLiteral("Teknisyen raporları, belge yönetimi ve durum değişiklikleri. Sözleşmeler, dokümanlar ve analiz "
                        "raporları."),
         QStringLiteral("bar_chart"), R::reports},
        {QStringLiteral("Sistem ve Araçlar"),
         QStringLiteral("Sistem ayarları, test araçları, bildirim yönetimi ve sistem konfigürasyonu. Sistem araçları ve "
                        "yönetim işlemleri."),
         QStringLiteral("handyman"), R::systemTools},
    };
}

AllModulesScreen::AllModulesScreen(const ScreenContext& context, QWidget* parent) : Screen(context, parent)
{
    setObjectName(QStringLiteral("allModulesScreen"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("allModulesContent"));
    // The selector names the object, because a bare background rule would also reach the child
    // widgets.
    content->setStyleSheet(QStringLiteral("#allModulesContent { background: %1; }").arg(AppColors::background.name()));
    auto* column = Box::column(content, {24, 24, 24, 24});
    m_grid = new QGridLayout;
    m_grid->setSpacing(12);
    column->addLayout(m_grid);
    column->addStretch(1);
    // The callback holds its own copy of the module, since the list returned by getModules() is
    // gone after this loop while the cards live on.
    for (const Module& module : getModules())
        m_cards.append(new HoverableModuleCard([this, module] { handleModuleTap(module); }, module.icon, module.title,
                                               module.subtitle, content));
    auto* outer = Box::column(this, {0, 0, 0, 0});
    outer->addWidget(verticalScrollArea(content, this));
    // m_columns is still 0 and so differs from whatever columnsFor() gives: this first call does
    // place the cards.
    placeCards();
}

void AllModulesScreen::placeCards()
{
    // 48 is the content's left and right margin of 24 each. The fifth column therefore comes at a
    // screen width of 1448: 1447 - 48 = 1399 gives 4, 1448 - 48 = 1400 gives 5.
    const int columns = columnsFor(width() - 48);
    // With an unchanged count the grid stretches its columns by itself, so dragging the window
    // edge does not rebuild it at each step.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // This takes the cards out of their old cells but does not delete them.
    for (HoverableModuleCard* card : m_cards)
        m_grid->removeWidget(card);
    // Card 7 lands in row 1, column 3 with four columns, and in row 1, column 2 with five.
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], i / columns, i % columns);
    // The loop covers the largest possible count, not just the current one: after going from five
    // columns to four, the empty fifth would otherwise keep its share of the width.
    for (int c = 0; c < 5; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}

void AllModulesScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    placeCards();
}

void AllModulesScreen::handleModuleTap(const Module& module)
{
    // A module without a route answers with a notice. One with a route but no route provider does
    // nothing.
    if (module.route) {
        if (routes())
            routes()->navigateTo(*module.route);
        return;
    }
    showInfo(QStringLiteral("Bu özellik yakında eklenecek"));
}

// ------------------------------------------------------ technician modules

const QList<TechnicianModulesScreen::Entry>& TechnicianModulesScreen::entries()
{
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid. A card is bound to its position in this list. The last field, where filled, is the
    // argument name under which openEntry() passes the signed-in user's id.
    static const QList<Entry> list{
        {"Yapılarım", "Atanan yapılar ve asansörler", "business", "TechnicianBuildingsScreen", {}},
        {"Asansörlerim", "Atanan asansörleri görüntüle", "elevator", "TechnicianElevatorsScreen", {}},
        {"Tüm Yapılar", "Tüm teknisyenlerin yapılarını görüntüle", "location_city", "TechnicianBuildingsListScreen", {}},
        {"Yapı Haritası", "Haritadan tüm yapıları görüntüle", "map", "ElevatorMapScreenMobile", {}},
        {"Bakım İşlemleri", "Bakım işlemleri ve istatistikleri", "assignment", "MaintenanceSelectionScreen", {}},
        {"Arıza İşlemleri", "Arıza bildirimleri ve takibi", "warning", "AssignedIssuesScreen", {}},
        {"Sözleşme İşlemleri", "Sözleşme yönetimi ve takibi", "description", "ContractsScreen", "technicianId"},
        {"Ajanda", "Planlanan görevler ve notlar", "calendar_month", "TechnicianAgendaScreen", "technicianId"},
        {"İstatistiklerim", "Performans ve çalışma istatistikleri", "bar_chart", "TechnicianStatisticsScreen", {}},
        {"Uygulama Rehberi", "Uygulama kullanım kılavuzu", "menu_book", "TechnicianAppGuideScreen", {}},
        {"Mesajlar", "Teknisyen ve yöneticilerle iletişim", "chat", "ChatListScreen", {}},
    };
    return list;
}

TechnicianModulesScreen::TechnicianModulesScreen(Deps deps, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("technicianModulesScreen"));
    auto* bar = new CustomAppBar({.title = QStringLiteral("Tüm Modüller")});
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("technicianModulesContent"));
    content->setStyleSheet(
        QStringLiteral("#technicianModulesContent { background: %1; }").arg(AppColors::background.name()));
    auto* column = Box::column(content, {16, 16, 16, 32}, 8);
    for (int i = 0; i < entries().size(); ++i) {
        const Entry& entry = entries()[i];
        ClickableFrame* card = menuEntryCard({.icon = entry.icon, .title = entry.title, .description = entry.description});
        // The handler keeps the position, and openEntry() looks the entry up again.
        connect(card, &ClickableFrame::clicked, this, [this, i] { openEntry(i); });
        column->addWidget(card);
        m_entryCards.append(card);
    }
    column->addStretch(1);
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    layout->addWidget(bar);
    layout->addWidget(verticalScrollArea(content, this), 1);
}

void TechnicianModulesScreen::onFirstFrame()
{
    // Both dependencies are optional; without either of them no position update is asked for.
    if (!m_deps.auth || !m_deps.triggerLocationUpdate)
        return;
    const std::optional<User>& user = m_deps.auth->currentUser();
    // Other roles can open this screen too, but the update is meant for technicians.
    if (user && user->role == UserRole::technician)
        m_deps.triggerLocationUpdate(user->id);
}

void TechnicianModulesScreen::openEntry(int index)
{
    // Without a page factory there is nothing to push, so the tap is dropped before an error about
    // the user could appear.
    if (index < 0 || index >= entries().size() || !m_deps.page)
        return;
    const Entry& entry = entries()[index];
    QVariantMap args;
    if (!entry.userIdKey.isEmpty()) {
        // The contracts entry (index 6) gets here with the key "technicianId" and leaves with that
        // key set to the user's id. With nobody signed in the page is not opened at all, as it
        // would lack the id it needs.
        const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
        if (!user) {
            showError(QStringLiteral("Teknisyen bilgisi alınamadı!"));
            return;
        }
        args.insert(entry.userIdKey, user->id);
    }
    // The chat list is told its form explicitly, because this menu opens it as a page of its own.
    if (entry.screen == QLatin1String("ChatListScreen"))
        args.insert(QStringLiteral("isDesktop"), false);
    // The page is created inside this test, so that no widget is built that nobody would take
    // over.
    if (PageNavigator* navigator = pages())
        navigator->push(m_deps.page(entry.screen, args));
}
