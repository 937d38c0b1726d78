/*
 * Builds the geocoding dashboard in a desktop or a small-screen form and keeps it in step with
 * GeocodingDashboardData. Widgets report searches, filters, sorting and scrolling to that object;
 * its changed signal runs redraw(), which reads the state back and fills the lists, and its
 * notices become snack bars. Grouping and column visibility belong to the screen itself, so
 * changing them calls redraw() directly. The page stack holds the spinner at index 0 and the list
 * at index 1, an order other methods rely on. The data object is opened in onFirstFrame(), after
 * the constructor has built the widgets.
 */
#include "screens/maps/geocoding_dashboard_screen.h"

#include "layouts/box_layouts.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "layouts/icon_widgets.h"
#include "components/list_screen.h"
#include "layouts/loading_indicators.h"
#include "components/row_cards.h"
#include "layouts/snack_bar.h"
#include "layouts/page_scaffold.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "theme/shades.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {


// The coordinate state of a building: text, colour and icon.
struct GeoStatus {
    QString text;
    // Used for the state's text in the table and, on a card, also for the border, the avatar and
    // the badge, there in several opacities.
    QColor color;
    // An icon name for AppIcons, not a picture, so the caller chooses size and colour.
    QString icon;
};

// The missing location is tested first and wins: a building marked as confirmed but lacking its
// longitude is still shown as waiting. A confirmation that was never set counts as not verified.
GeoStatus geoStatusOf(const Building& b)
{
    if (!b.latitude || !b.longitude)
        return {QStringLiteral("Bekleyen"), Shades::orange700, QStringLiteral("location_searching")};
    if (b.isConfirmed.value_or(false))
        return {QStringLiteral("Doğrulandı"), Shades::green700, QStringLiteral("verified")};
    return {QStringLiteral("Doğrulanmadı"), Shades::orange500, QStringLiteral("location_on")};
}

// Times are turned into the firm's time zone before formatting, so two users in different zones
// read the same text for the same moment. A missing time becomes a dash.
QString geoTimeCell(const std::optional<QDateTime>& at)
{
    return at ? at->toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QStringLiteral("-");
}

QString geoCoordinateCell(const Building& b, bool latitude)
{
    if (!b.latitude || !b.longitude)
        return QStringLiteral("-");
    return QString::number(latitude ? *b.latitude : *b.longitude, 'f', 6);
}

// Pairs the description of a column with a function that makes its cell from a building. The flat
// table and the grouped table both take their columns from here, so they show the same cells. The
// keys must match columnKeys(), because the visibility map is filled from there and looked up by
// key.
QList<RowTableModel<Building>::Column> geoColumns()
{
    using Column = RowTableModel<Building>::Column;
    const auto plain = [](const QString& text) { return TableCell::plain(text, Shades::grey850); };
    // A plain function pointer, which works because columnDisplayName() is static and needs no
    // screen. Table headings and the column chooser thus share one set of titles.
    const auto name = GeocodingDashboardScreen::columnDisplayName;
    return {
        Column{{QStringLiteral("name"), name(QStringLiteral("name")), 12},
               [](const Building& b) { return TableCell::plain(b.name, Shades::grey850, true); }},
        Column{{QStringLiteral("district"), name(QStringLiteral("district")), 6},
               [plain](const Building& b) { return plain(b.district); }},
        Column{{QStringLiteral("address"), name(QStringLiteral("address")), 12},
               [plain](const Building& b) { return plain(b.address); }},
        Column{{QStringLiteral("status"), name(QStringLiteral("status")), 8},
               [](const Building& b) {
                   // The state is worked out from the building when the cell is made and not
                   // stored, so it follows the coordinates and the confirmation in the rows last
                   // set.
                   const GeoStatus s = geoStatusOf(b);
                   return TableCell::plain(s.text, s.color, true);
               }},
        Column{{QStringLiteral("latitude"), name(QStringLiteral("latitude")), 8},
               [plain](const Building& b) { return plain(geoCoordinateCell(b, true)); }},
        Column{{QStringLiteral("longitude"), name(QStringLiteral("longitude")), 8},
               [plain](const Building& b) { return plain(geoCoordinateCell(b, false)); }},
        Column{{QStringLiteral("geocodedAt"), name(QStringLiteral("geocodedAt")), 10},
               [plain](const Building& b) { return plain(geoTimeCell(b.geocodedAt)); }},
        Column{{QStringLiteral("geocodingSource"), name(QStringLiteral("geocodingSource")), 6},
               [plain](const Building& b) { return plain(b.geocodingSource.value_or(QStringLiteral("-"))); }},
        Column{{QStringLiteral("lastCoordinateUpdate"), name(QStringLiteral("lastCoordinateUpdate")), 10},
               [plain](const Building& b) { return plain(geoTimeCell(b.lastCoordinateUpdate)); }},
        Column{{QStringLiteral("coordinateUpdateCount"), name(QStringLiteral("coordinateUpdateCount")), 6},
               [plain](const Building& b) { return plain(QString::number(b.coordinateUpdateCount)); }},
    };
}

// The frame has no parent until the caller places it. The #id selector limits the white background
// and the round corners to the card and does not pass them on to its children.
QFrame* geoWhiteCard(const QString& name)
{
    auto* card = new QFrame;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; }").arg(name));
    return card;
}

QPushButton* geoOutlinedButton(const QString& text, const QString& icon, const QString& name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // The button gets no sheet of its own here; the property is something a style sheet can select
    // on. It is set before the button is first shown, since a later change would need the style to
    // be applied again.
    b->setProperty("variant", QStringLiteral("outlined"));
    b->setIcon(AppIcons::icon(icon, AppColors::primary, 18));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// One figure of the statistics card; a placeholder while the figures load.
QWidget* geoStatCard(const QString& label, const QString& icon, QLabel** value)
{
    // Builds one of two forms, decided by the value pointer. With a null pointer the card holds
    // grey blocks; otherwise it holds icon, figure and caption, and the caller gets the figure's
    // label back through the pointer to fill it later.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("geoStatCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#geoStatCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 4)),
                                 AppColors::css(AppColors::withOpacity(AppColors::primary, 12))));
    auto* column = Box::column(card, {8, 12, 8, 12}, 4);
    if (!value) {
        // The three blocks stand where icon, figure and caption will be, so the card keeps a
        // similar shape when the figures arrive.
        for (const QSize size : {QSize(28, 28), QSize(48, 20), QSize(72, 12)}) {
            auto* block = new QFrame;
            block->setObjectName(QStringLiteral("geoStatPlaceholder"));
            block->setFixedSize(size);
            block->setStyleSheet(QStringLiteral("background: #E0E0E0; border-radius: 4px;"));
            column->addWidget(block, 0, Qt::AlignHCenter);
        }
        return card;
    }
    // From here on the pointer is known not to be null. The figure's label is created empty;
    // refreshStatistics() writes the number into it.
    column->addWidget(new IconView(icon, AppColors::primary, 26), 0, Qt::AlignHCenter);
    *value = AppTypography::headlineSmall().withWeight(700).withColor(AppColors::textPrimary).label(QString());
    (*value)->setAlignment(Qt::AlignCenter);
    column->addWidget(*value);
    QLabel* caption = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    // Limits the caption to two lines with 2 pixels to spare: a line spacing of 16 gives 34.
    // Without it a long caption in a narrow card could wrap further and make the row taller.
    caption->setMaximumHeight(QFontMetrics(caption->font()).lineSpacing() * 2 + 2);
    column->addWidget(caption);
    return card;
}

// The small-screen card of one building (avatar, name, address, place,
// badge and chevron; the border in the state's colour).
void paintGeoCard(QPainter* p, const QRect& card, const Building& b)
{
    // The state is asked for once, and border, avatar and badge all take their colour from it.
    const GeoStatus s = geoStatusOf(b);
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // Pulling the outline in by half a pixel keeps the thin stroke, which is centred on the path,
    // from being half cut off at the card's edge.
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p->setPen(QPen(AppColors::withOpacity(s.color, 40), 1.2));
    p->setBrush(Qt::NoBrush);
    p->drawPath(outline);
    // Centred on the card's height. For a card 96 pixels high starting at 0, center().y() is 47,
    // so the circle runs from 27 to 66.
    const QRect avatar(card.left() + 14, card.center().y() - 20, 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(AppColors::withOpacity(s.color, 15));
    p->drawEllipse(avatar);
    // Nine pixels off each side of the 40-pixel circle leave 22, the size the icon is asked for,
    // so it is drawn without scaling.
    p->drawPixmap(avatar.adjusted(9, 9, -9, -9), AppIcons::pixmap(s.icon, s.color, 22));

    QFont badgeFont = p->font();
    badgeFont.setPixelSize(11);
    badgeFont.setBold(true);
    // The badge is measured with the font it is drawn in and gets 18 pixels more, 9 on each side.
    // It has to be measured before it is placed, because it is anchored at the right edge of the
    // card.
    const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(s.text) + 18;
    const QRect badge(card.right() - 14 - badgeWidth, card.top() + 16, badgeWidth, 22);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(badge), 11, 11);
    p->fillPath(pill, AppColors::withOpacity(s.color, 12));
    p->setFont(badgeFont);
    p->setPen(s.color);
    p->drawText(badge, Qt::AlignCenter, s.text);
    // The arrow is 20 pixels wide and starts 10 left of the badge's middle, so it sits centred
    // below a badge of any width.
    p->drawPixmap(QRect(badge.center().x() - 10, badge.bottom() + 8, 20, 20),
                  AppIcons::pixmap(QStringLiteral("chevron_right"), Shades::grey600, 20));

    // The text takes what avatar and badge leave over. On a card from x 0 to 359 the avatar ends
    // at 53 and the text starts at 67; a badge 80 wide starts at 265, which leaves 265 - 10 - 67 =
    // 188 pixels. A longer state text therefore shortens the name.
    const int left = avatar.right() + 14;
    const int width = badge.left() - 10 - left;
    // Draws one line of text and cuts it with an ellipsis when it is too wide. The measuring font
    // is the one set on the painter, so the cut fits what is drawn. The box is 8 pixels higher
    // than the font to leave room for descenders.
    const auto line = [p, left, width](int top, int size, bool bold, const QColor& color, const QString& text) {
        QFont f = p->font();
        f.setPixelSize(size);
        f.setBold(bold);
        p->setFont(f);
        p->setPen(color);
        const QRect r(left, top, width, size + 8);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, width));
    };
    // The boxes of the three lines do not overlap: the name covers 14 to 37 from the card's top,
    // the address 40 to 60 and the place 60 to 80.
    line(card.top() + 14, 15, true, AppColors::textPrimary, b.name);
    line(card.top() + 40, 12, false, AppColors::textSecondary, b.address);
    line(card.top() + 60, 12, false, AppColors::textSecondary, b.district + QStringLiteral(", ") + b.province);
}

// The switch has no default label, so a compiler that checks switches can point out a kind added
// later. Until it gets a case, such a kind is shown as plain information.
SnackKind geoSnackKind(GeocodingDashboardData::NoticeKind kind)
{
    switch (kind) {
    case GeocodingDashboardData::NoticeKind::success:
        return SnackKind::success;
    case GeocodingDashboardData::NoticeKind::warning:
        return SnackKind::warning;
    case GeocodingDashboardData::NoticeKind::error:
        return SnackKind::error;
    }
    return SnackKind::info;
}

} // namespace

// The order here is the order in the column chooser. The constructor also fills the visibility map
// from this list, so a new column needs its key here, in geoColumns() and in the titles below.
QStringList GeocodingDashboardScreen::columnKeys()
{
    return {QStringLiteral("name"),       QStringLiteral("district"),        QStringLiteral("address"),
            QStringLiteral("status"),     QStringLiteral("latitude"),        QStringLiteral("longitude"),
            QStringLiteral("geocodedAt"), QStringLiteral("geocodingSource"), QStringLiteral("lastCoordinateUpdate"),
            QStringLiteral("coordinateUpdateCount")};
}

QString GeocodingDashboardScreen::columnDisplayName(const QString& key)
{
    // Built at the first call and shared by the later ones.
    static const QHash<QString, QString> names{
        {QStringLiteral("name"), QStringLiteral("Yapı Adı")},
        {QStringLiteral("district"), QStringLiteral("İlçe")},
        {QStringLiteral("address"), QStringLiteral("Adres")},
        {QStringLiteral("status"), QStringLiteral("Durum")},
        {QStringLiteral("latitude"), QStringLiteral("Enlem")},
        {QStringLiteral("longitude"), QStringLiteral("Boylam")},
        {QStringLiteral("geocodedAt"), QStringLiteral("Geocoding Tarihi")},
        {QStringLiteral("geocodingSource"), QStringLiteral("Kaynak")},
        {QStringLiteral("lastCoordinateUpdate"), QStringLiteral("Son Güncelleme")},
        {QStringLiteral("coordinateUpdateCount"), QStringLiteral("Güncelleme Sayısı")},
    };
    // A key without a title is returned as it is, so a forgotten entry shows up as its raw key and
    // not as an empty heading.
    return names.value(key, key);
}

// The order matters: the visibility map and the data object come first, then the pages and the
// widgets, and redraw() last, because it uses all of them.
GeocodingDashboardScreen::GeocodingDashboardScreen(Deps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("geocodingDashboardScreen"));
    // Columns start visible. setColumnVisible() ignores keys that are not in this map, so a column
    // left out here could not be switched through it.
    for (const QString& key : columnKeys())
        m_columnVisibility.insert(key, true);
    // Uses m_deps because deps has been moved from by now. The client and the functions object are
    // dereferenced, so both must be set, while the clock may be empty. As a child of the screen,
    // the data object is deleted with it.
    m_data = new GeocodingDashboardData(*m_deps.client, *m_deps.functions, m_deps.clock, this);
    // redraw() needs the pages and the list, which do not exist yet. Nothing between here and the
    // end of the constructor may therefore make the data object emit changed.
    connect(m_data, &GeocodingDashboardData::changed, this, &GeocodingDashboardScreen::redraw);
    connect(m_data, &GeocodingDashboardData::notice, this, &GeocodingDashboardScreen::noticeShown);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("geocodingBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QStringLiteral("#geocodingBody { background: %1; }").arg(AppColors::css(AppColors::background)));
    m_pages = new QStackedLayout(body);
    auto* spinnerPage = new QWidget;
    auto* spinnerColumn = new QVBoxLayout(spinnerPage);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignCenter);
    spinnerColumn->addStretch(1);
    // Added first and so at index 0. The builders below add the list as the second page, which
    // redraw() and showsSpinner() count on.
    m_pages->addWidget(spinnerPage);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    // The form is chosen once, here. redraw() asks isDesktop() again to decide which model to
    // fill, so the answer has to stay the same for the life of the screen.
    if (isDesktop()) {
        buildDesktop(body);
        layout->addWidget(body);
    } else {
        buildMobile(body);
        // The first text of an entry is the value that reaches handleMenuAction(). It has to match
        // one of the cases there, otherwise the entry does nothing.
        const QList<MenuEntry> menu{
            {QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("refresh")},
            {QStringLiteral("reset_filters"), QStringLiteral("Filtreleri Temizle"), QStringLiteral("clear_all")},
            {QStringLiteral("bulk_geocoding"), QStringLiteral("Toplu Geocoding"), QStringLiteral("my_location")},
            {QStringLiteral("reset_geocoding"), QStringLiteral("Verileri Sıfırla"), QStringLiteral("delete_forever")},
            {QStringLiteral("clear_cache"), QStringLiteral("Cache Temizle"), QStringLiteral("cleaning_services")},
        };
        QPointer<GeocodingDashboardScreen> self(this);
        auto* bar = new CustomAppBar({.title = QStringLiteral("Koordinat Durumları"),
                                      .menuItems = menu,
                                      .onMenuItemSelected = [self](const QString& value) {
                                          if (self)
                                              QCoro::connect(self->handleMenuAction(value), self.data(), [] {});
                                      }});
        layout->addWidget(new PageScaffold(bar, body));
    }
    // Fills filters and lists from the data object's state before loading, so the first frame
    // already has its choices and the right page.
    redraw();
}

GeocodingDashboardScreen::~GeocodingDashboardScreen() = default;

void GeocodingDashboardScreen::onFirstFrame() { m_data->open(); }

// Answers from the page that is shown and not from the data object, so it tells what the user
// sees.
bool GeocodingDashboardScreen::showsSpinner() const { return m_pages->currentIndex() == 0; }

// ------------------------------------------------------------------ desktop

void GeocodingDashboardScreen::buildDesktop(QWidget*)
{
    // The body parameter has no name because the list reaches the body through m_pages, the
    // stacked layout installed on it. The spinner page must already be in that layout.
    ListScreenView::Options o;
    o.desktop = true;
    o.searchHint = QStringLiteral("Yapı ara (İsim, Adres)...");
    // the dashboard's own debounce applies the text
    o.searchDebounce = std::chrono::milliseconds(0);
    o.withViewSwitch = false;
    o.withRefresh = false;
    o.icon = QStringLiteral("location_city");
    o.title = QStringLiteral("Yapı Listesi");
    o.countText = [](int n) { return QStringLiteral("%1 Yapı").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 yapı yüklendi").arg(shown).arg(total); };
    o.empty = {QStringLiteral("location_off"), QStringLiteral("Yapı Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun yapı bulunamadı.")};
    m_list = new ListScreenView(std::move(o));
    m_list->setObjectName(QStringLiteral("geocodingList"));
    m_pages->addWidget(m_list);
    // This also creates the row and the spinner that refreshStatistics() works on. On small
    // screens they do not exist, and that method returns at once.
    m_list->addTopCard(buildStatisticsCard());

    // Both boxes stay empty here; redraw() fills them with choices and selects the current one. It
    // also takes the existence of this box as the sign that the desktop controls are in use.
    m_statusBox = new QComboBox;
    m_statusBox->setObjectName(QStringLiteral("geocodingStatus"));
    m_sortBox = new QComboBox;
    m_sortBox->setObjectName(QStringLiteral("geocodingSort"));
    m_list->setFilters({{QStringLiteral("location_on"), QStringLiteral("Durum"), m_statusBox},
                        {QStringLiteral("sort"), QStringLiteral("Sıralama"), m_sortBox}});

    // This button gets no icon here, unlike the next one, because its colour shows whether
    // grouping is on. redraw() sets it.
    m_groupButton = ListScreenView::panelToolButton(QStringLiteral("groupByDistrict"), QStringLiteral("İlçeye Göre Grupla"));
    connect(m_groupButton, &QToolButton::clicked, this, &GeocodingDashboardScreen::toggleGroupByDistrict);
    m_columnsButton = ListScreenView::panelToolButton(QStringLiteral("columnVisibility"), QStringLiteral("Sütun Görünürlüğü"));
    m_columnsButton->setIcon(AppIcons::icon(QStringLiteral("view_column"), Shades::grey600, 22));
    connect(m_columnsButton, &QToolButton::clicked, this, [this] { showColumnVisibilityDialog(); });
    m_list->addPanelTool(m_groupButton);
    m_list->addPanelTool(m_columnsButton);

    m_tableModel = new RowTableModel<Building>(geoColumns(), this);
    m_tableModel->setShowRowNumbers(true);
    m_tableView = new DataTableView(m_tableModel);
    m_tableView->setObjectName(QStringLiteral("geocodingTable"));
    // The view reports a row number and the model turns it back into the building, so the detail
    // opens for the row the model holds at that moment.
    connect(m_tableView, &DataTableView::rowClicked, this, [this](int row) { openDetail(m_tableModel->row(row)); });
    // The table grows by its page scroll; the dashboard's count follows it.
    connect(m_tableModel, &DataTableModel::shownCountChanged, this, [this](int, int) {
        // redraw() passes displayedCount() as the table's limit, so after a redraw the two agree
        // and nothing happens. When the table grows from 50 to 100 rows by itself, its limit is
        // above the count and the data object is told to follow. The connection is queued, so this
        // runs from the event loop, after the model has finished its change. Grouped mode shows
        // all rows and needs no such count.
        if (m_syncing || m_groupByDistrict || m_tableModel->shownLimit() <= m_data->displayedCount())
            return;
        // the table asks for more only at its end
        m_data->onScroll(0, 0);
    }, Qt::QueuedConnection);
    m_list->setTable(m_tableView);

    m_grouped = new GroupedTableView;
    m_grouped->setObjectName(QStringLiteral("geocodingGroups"));
    // The numbers point into m_groupRows, which redraw() fills in the same order as the groups
    // given to the view. A click on a group or row beyond the current lists is ignored.
    connect(m_grouped, &GroupedTableView::rowClicked, this, [this](int group, int row) {
        if (group < m_groupRows.size() && row < m_groupRows[group].size())
            openDetail(m_groupRows[group][row]);
    });
    m_list->setGrouped(m_grouped);

    connect(m_list, &ListScreenView::searchChanged, this, [this](const QString& text) { m_data->onSearchChanged(text); });
    // The pending search is cancelled before the text is cleared, so that a text typed just before
    // cannot be applied after the reset and bring the old search back.
    connect(m_list, &ListScreenView::resetRequested, this, [this] {
        m_list->cancelPendingSearch();
        m_list->setSearchText(QString());
        m_data->resetFilters();
    });
    // activated() comes from a choice by the user and not from changes made in code. redraw() can
    // therefore refill the box without setting off a new filter. An entry without data falls back
    // to showing everything.
    connect(m_statusBox, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_statusBox->itemData(i);
        m_data->chooseFilter(v.isValid() ? static_cast<GeocodingFilter>(v.toInt()) : GeocodingFilter::all);
    });
    // Works like the filter box; an entry without data falls back to sorting by name, ascending.
    connect(m_sortBox, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_sortBox->itemData(i);
        m_data->chooseSort(v.isValid() ? static_cast<GeocodingSort>(v.toInt()) : GeocodingSort::nameAsc);
    });
}

QWidget* GeocodingDashboardScreen::buildStatisticsCard()
{
    // Builds the heading with its buttons and an empty row for the figures. The cards in that row
    // are left to refreshStatistics(), because they differ between loading and loaded.
    QFrame* card = geoWhiteCard(QStringLiteral("geocodingStatistics"));
    auto* column = Box::column(card, {20, 16, 20, 18}, 14);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconView(QStringLiteral("analytics"), AppColors::primary, 22));
    header->addWidget(
        AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary).label(QStringLiteral("Koordinat Özeti")));
    header->addStretch(1);
    QPushButton* qrDistance = geoOutlinedButton(QStringLiteral("QR Mesafe Ayarı"), QStringLiteral("qr_code"),
                                                QStringLiteral("qrDistanceButton"));
    connect(qrDistance, &QPushButton::clicked, this, [this] { showQrDistanceSettingsDialog(); });
    header->addWidget(qrDistance);
    QPushButton* dataSettings = geoOutlinedButton(QStringLiteral("Veri Ayarları"), QStringLiteral("settings"),
                                                  QStringLiteral("dataSettingsButton"));
    auto* menu = new QMenu(dataSettings);
    menu->setObjectName(QStringLiteral("geocodingDataMenu"));
    // The first text of a pair is the value for handleMenuAction(). The reset is called reset_data
    // here and reset_geocoding in the small-screen menu; both are accepted there and do the same.
    const QList<std::pair<QString, QString>> entries{{QStringLiteral("bulk_geocoding"), QStringLiteral("Toplu Geocoding")},
                                                     {QStringLiteral("clear_cache"), QStringLiteral("Cache Temizle")},
                                                     {QStringLiteral("reset_data"), QStringLiteral("Verileri Sıfırla")}};
    for (const auto& [value, label] : entries) {
        QAction* action = menu->addAction(label);
        action->setObjectName(value);
        // The value is captured by copy, as the list of entries is local and gone when the menu is
        // used.
        connect(action, &QAction::triggered, this,
                [this, value] { QCoro::connect(handleMenuAction(value), this, [] {}); });
    }
    dataSettings->setMenu(menu);
    header->addWidget(dataSettings);
    m_statsSpinner = new CircularProgress(16, AppColors::primary);
    header->addWidget(m_statsSpinner);
    column->addLayout(header);
    m_statsRow = new QWidget;
    // A layout created with a widget as parent installs itself on it, so the pointer need not be
    // kept; later code reaches it through layout().
    new QHBoxLayout(m_statsRow);
    m_statsRow->layout()->setContentsMargins(0, 0, 0, 0);
    m_statsRow->layout()->setSpacing(12);
    column->addWidget(m_statsRow);
    return card;
}

void GeocodingDashboardScreen::refreshStatistics()
{
    if (!m_statsRow)
        return;
    const bool loading = m_data->isLoadingStatistics();
    m_statsSpinner->setVisible(loading);
    // There is no separate flag for the form on display. Cards without value labels mean that the
    // placeholders are up, because geoStatCard() hands out no label in that form.
    const bool shownLoading = m_statValues.isEmpty() && m_statsRow->layout()->count() > 0;
    // The cards are rebuilt only when the form changes or the row is empty. A first call while
    // loading builds the placeholders, a second one leaves them, the first call after loading
    // swaps them for real cards, and later calls just write new numbers.
    if (loading != shownLoading || m_statsRow->layout()->count() == 0) {
        QLayout* row = m_statsRow->layout();
        // takeAt() hands the layout item over but leaves the widget a child of the row, so both
        // have to be deleted, or the old cards would stay visible beside the new ones.
        while (QLayoutItem* item = row->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The labels in this list were deleted with their cards. Clearing it keeps the loop below
        // and statisticText() from using pointers to them.
        m_statValues.clear();
        static const QList<std::pair<QString, QString>> figures{
            {QStringLiteral("Toplam Yapı"), QStringLiteral("apartment")},
            {QStringLiteral("Doğrulandı"), QStringLiteral("verified")},
            {QStringLiteral("Doğrulanmadı"), QStringLiteral("location_on")},
            {QStringLiteral("Bekleyen"), QStringLiteral("schedule")},
            {QStringLiteral("Tek. Güncellemeleri"), QStringLiteral("engineering")},
            {QStringLiteral("6 Ay Kısıtı"), QStringLiteral("schedule")}};
        for (const auto& [label, icon] : figures) {
            QLabel* value = nullptr;
            // QLayout has no addWidget() with a stretch, hence the cast, which is valid because
            // buildStatisticsCard() put a QHBoxLayout there. The equal stretch of 1 shares the
            // width evenly.
            static_cast<QHBoxLayout*>(row)->addWidget(geoStatCard(label, icon, loading ? nullptr : &value), 1);
            if (value)
                m_statValues.append({label, value});
        }
    }
    // Leads from a card's label to the key of its figure. The labels must be spelled exactly as in
    // the list above, or a card would not find its number.
    static const QHash<QString, QString> keys{{QStringLiteral("Toplam Yapı"), QStringLiteral("total")},
                                              {QStringLiteral("Doğrulandı"), QStringLiteral("verified")},
                                              {QStringLiteral("Doğrulanmadı"), QStringLiteral("unverified")},
                                              {QStringLiteral("Bekleyen"), QStringLiteral("pending")},
                                              {QStringLiteral("Tek. Güncellemeleri"), QStringLiteral("technician_updates")},
                                              {QStringLiteral("6 Ay Kısıtı"), QStringLiteral("restricted_buildings")}};
    // While the placeholders are up the list is empty and nothing is written. A figure missing
    // from the statistics is shown as 0.
    for (const auto& [label, value] : std::as_const(m_statValues))
        value->setText(QString::number(m_data->statistics().value(keys.value(label), 0)));
}

QString GeocodingDashboardScreen::statisticText(const QString& label) const
{
    // Gives the text on display and not the data behind it. The result is empty for an unknown
    // label, while the placeholders are up, and on small screens, which have no cards.
    for (const auto& [name, value] : m_statValues)
        if (name == label)
            return value->text();
    return {};
}

// ------------------------------------------------------------- small screen

void GeocodingDashboardScreen::buildMobile(QWidget*)
{
    // The counterpart of buildDesktop(): it sets the same m_list and page but other filters and
    // another model. Statistics, grouping and the column tools are not built, and m_statusBox
    // stays unset, which redraw() tests.
    ListScreenView::Options o;
    o.desktop = false;
    o.mobileSearchHint = QStringLiteral("Yapı Ara...");
    o.searchDebounce = std::chrono::milliseconds(0);
    o.mobileEmpty = QStringLiteral("Yapı bulunamadı");
    o.mobileEmptyFiltered = QStringLiteral("Yapı bulunamadı");
    o.mobileEmptyIcon = QStringLiteral("location_off");
    m_list = new ListScreenView(std::move(o));
    m_list->setObjectName(QStringLiteral("geocodingList"));
    m_pages->addWidget(m_list);
    QList<FilterChoice> statuses, sorts;
    // The choices carry the enum as a number, and the callbacks below cast it back. They are set
    // once here; redraw() then changes only the selected value.
    for (GeocodingFilter f : GeocodingRules::filters())
        statuses.append({int(f), GeocodingRules::label(f)});
    for (GeocodingSort v : GeocodingRules::sorts())
        sorts.append({int(v), GeocodingRules::label(v)});
    m_mobileStatus = new CommonFilterDropdown({.value = int(GeocodingFilter::all), .hint = QStringLiteral("Durum"),
                                               .items = statuses, .onChanged = [this](const QVariant& v) {
                                                   // A dropdown value that is not valid, as when
                                                   // nothing is chosen, means no filter.
                                                   m_data->chooseFilter(v.isValid() ? static_cast<GeocodingFilter>(v.toInt())
                                                                                    : GeocodingFilter::all);
                                               }});
    m_mobileStatus->setObjectName(QStringLiteral("geocodingStatus"));
    m_mobileSort = new CommonFilterDropdown({.value = int(GeocodingSort::nameAsc), .hint = QStringLiteral("Sıralama"),
                                             .items = sorts, .onChanged = [this](const QVariant& v) {
                                                 m_data->chooseSort(v.isValid() ? static_cast<GeocodingSort>(v.toInt())
                                                                                : GeocodingSort::nameAsc);
                                             }});
    m_mobileSort->setObjectName(QStringLiteral("geocodingSort"));
    m_list->setMobileFilters({m_mobileStatus, m_mobileSort});
    m_mobileModel = new RowCardModel<Building>([](const Building& b) { return b.id; }, this);
    // paintGeoCard() uses fixed offsets, with its last line of text ending 80 pixels below the
    // card's top, so this height and those offsets have to be changed together.
    m_mobileList = new CardGridView({.cardHeight = 96, .columns = 1, .wideColumns = 1}, m_mobileModel);
    m_mobileList->setObjectName(QStringLiteral("geocodingCards"));
    RowCards::paint<Building>(m_mobileList, m_mobileModel,
                              [this](QPainter* p, const QRect& card, const Building& b) { paintGeoCard(p, card, b); });
    // A tapped card opens the same detail dialog as a row of the desktop tables.
    RowCards::open<Building>(m_mobileList, m_mobileModel, this, [this](const Building& b) { openDetail(b); });
    m_list->setMobileList(m_mobileList);
    connect(m_list, &ListScreenView::searchChanged, this, [this](const QString& text) { m_data->onSearchChanged(text); });
}

// Carries out the commands of both menus, and the refresh after a coordinate edit comes through
// here too. The value is taken as a copy because the coroutine can outlive the caller's string. An
// unknown value does nothing.
OwnedTask<void> GeocodingDashboardScreen::handleMenuAction(QString value)
{
    QPointer<GeocodingDashboardScreen> self(this);
    if (value == QLatin1String("refresh")) {
        co_await m_data->loadBuildings();
        // The screen may have been closed during the first load, and m_data is its member, so the
        // guard is tested before the statistics are loaded. They come second, after the buildings
        // are done.
        if (self)
            co_await m_data->loadStatistics();
    } else if (value == QLatin1String("reset_filters")) {
        // Same order as the desktop reset: first the waiting search, then the text, then the
        // filters.
        m_list->cancelPendingSearch();
        m_list->setSearchText(QString());
        m_data->resetFilters();
    } else if (value == QLatin1String("bulk_geocoding")) {
        co_await m_data->performBulkGeocoding();
    } else if (value == QLatin1String("reset_geocoding") || value == QLatin1String("reset_data")) {
        // The two values come from the two menus and share the confirmation dialog, which still
        // has to be accepted before data is erased.
        co_await resetAllGeocodingData();
    } else if (value == QLatin1String("clear_cache")) {
        co_await clearGeocodingCache();
    }
}

// ------------------------------------------------------------------ drawing

void GeocodingDashboardScreen::redraw()
{
    // Chooses between spinner and list. The rest runs in both cases, so the list is already filled
    // when it becomes visible.
    m_pages->setCurrentIndex(m_data->isLoading() ? 0 : 1);
    QList<std::pair<QVariant, QString>> statuses, sorts;
    for (GeocodingFilter f : GeocodingRules::filters())
        statuses.append({int(f), GeocodingRules::label(f)});
    for (GeocodingSort s : GeocodingRules::sorts())
        sorts.append({int(s), GeocodingRules::label(s)});
    // The box exists just on the desktop. The small screen has the two dropdowns instead, whose
    // choices are already in place.
    if (m_statusBox) {
        setComboChoices(m_statusBox, statuses, int(m_data->selectedFilter()));
        setComboChoices(m_sortBox, sorts, int(m_data->selectedSort()));
    } else {
        m_mobileStatus->setValue(int(m_data->selectedFilter()));
        m_mobileSort->setValue(int(m_data->selectedSort()));
    }

    const QList<Building> shown = m_data->filteredBuildings();
    const int total = static_cast<int>(shown.size());
    ListScreenView::State state;
    state.total = total;
    // Search text and state filter can hide buildings and so count as filtering. Sorting hides
    // nothing and is left out.
    state.filtered = !m_data->searchQuery().isEmpty() || m_data->selectedFilter() != GeocodingFilter::all;
    if (!isDesktop()) {
        // every matching building: the page count is the desktop table's
        m_mobileModel->setRows(shown);
        // Shown equals total because the cards are not paged, so the list has nothing more to
        // announce.
        state.shown = total;
        m_list->setState(state);
        return;
    }
    refreshStatistics();
    m_groupButton->setIcon(AppIcons::icon(QStringLiteral("location_city"),
                                          m_groupByDistrict ? AppColors::primary : Shades::grey600, 22));
    if (m_groupByDistrict) {
        state.mode = ListScreenView::Mode::grouped;
        const QList<RowGroup<Building>> groups =
            groupRows<Building>(shown, [](const Building& b) { return b.district; });
        // Rebuilt together with the groups and in the same order, since the click handler finds a
        // building by group and row number. Filling one without the other would open the wrong
        // building.
        m_groupRows.clear();
        for (const RowGroup<Building>& g : groups)
            m_groupRows.append(g.rows);
        m_grouped->setGroups<Building>(
            groups, geoColumns(),
            [](const RowGroup<Building>& g) {
                return GroupedTableView::Header{QStringLiteral("location_city"), g.key, QString(),
                                                QStringLiteral("%1 yapı").arg(g.rows.size())};
            },
            m_columnVisibility);
        // Grouped mode shows all matches at once, so the page count of the flat table plays no
        // part.
        state.shown = total;
    } else {
        state.mode = ListScreenView::Mode::table;
        // Marks the model changes that follow as coming from the redraw and not from the user's
        // scrolling; the handler for the shown count looks at this flag.
        m_syncing = true;
        m_tableModel->setColumnVisibility(m_columnVisibility);
        m_tableModel->setRows(shown);
        // The limit comes from the data object, which keeps the count across redraws. A reload
        // therefore does not throw a user who has scrolled down back to the first page.
        m_tableModel->setShownLimit(m_data->displayedCount());
        m_syncing = false;
        // Read from the model after the limit is set, because the limit is not the number of rows
        // on display: it may be 50 when only 12 buildings match.
        state.shown = m_tableModel->shownCount();
        state.hasMore = m_tableModel->hasMore();
    }
    m_list->setState(state);
}

// The data object shows no messages itself. It emits a kind, a text and a duration, and this slot
// turns them into a snack bar on the screen.
void GeocodingDashboardScreen::noticeShown(GeocodingDashboardData::NoticeKind kind, const QString& text, int durationMs)
{
    SnackBar::show(this, text, geoSnackKind(kind), durationMs);
}

void GeocodingDashboardScreen::toggleGroupByDistrict()
{
    m_groupByDistrict = !m_groupByDistrict;
    // The count goes back to its start before the redraw, so that the flat table does not return
    // with the length it was scrolled to before grouping.
    m_data->resetDisplayedCount();
    redraw();
}

void GeocodingDashboardScreen::setColumnVisible(const QString& key, bool visible)
{
    // Unknown keys are dropped, so this method cannot add an entry to the map that has no column
    // behind it.
    if (!m_columnVisibility.contains(key))
        return;
    m_columnVisibility.insert(key, visible);
    redraw();
}

QDialog* GeocodingDashboardScreen::showColumnVisibilityDialog()
{
    QList<TableColumn> specs;
    for (const QString& key : columnKeys())
        specs.append({key, columnDisplayName(key), 1});
    // The chooser gets the current map and hands back a whole new one, which replaces the old. Its
    // keys come from columnKeys(), so setColumnVisible() still finds them afterwards.
    return ListScreenView::openColumnChooser(this, specs, m_columnVisibility, [this](const QVariantMap& visibility) {
        m_columnVisibility = visibility;
        redraw();
    });
}

// The common way in for table rows, grouped rows and cards. The reference has to last just for
// this call, because the dialog's handlers keep their own copies of the building.
void GeocodingDashboardScreen::openDetail(const Building& building) { showBuildingDetailDialog(building); }
