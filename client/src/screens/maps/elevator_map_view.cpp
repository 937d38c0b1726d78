// The views of the building maps: loading, empty and map views, the filter
// card, the search box and the counters.
#include "screens/maps/elevator_map_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/tile_map_view.h"
#include "screens/maps/map_view_parts.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shadow_effect.h"
#include "theme/shades.h"

#include <QComboBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

namespace ViewRules = BuildingMapRules;


QFrame* mapViewCard(int radius = 12)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("mapViewCard"));
    card->setStyleSheet(QStringLiteral("QFrame#mapViewCard { background: white; border-radius: %1px; }").arg(radius));
    auto* shadow = new ShadowEffect(card);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 45));
    card->setGraphicsEffect(shadow);
    return card;
}

QLabel* mapViewTinted(const QString& icon, const QColor& color, int box = 34, int size = 20)
{
    auto* tile = new QLabel;
    tile->setFixedSize(box, box);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(icon, color, size));
    tile->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 8px;").arg(AppColors::css(AppColors::withOpacity(color, 12))));
    return tile;
}

QFrame* mapViewDivider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    return line;
}

} // namespace

namespace MapViewParts {

QPushButton* iconButton(const QString& icon, const QString& name)
{
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setFixedSize(44, 44);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(AppIcons::icon(icon, AppColors::primary, 22));
    b->setIconSize(QSize(22, 22));
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; min-width: 0; }"
                                    "QPushButton:hover { background: #F5F5F5; border-radius: 8px; }"));
    return b;
}

AppDialog* dialog(const QString& name, const QString& title, const QString& icon, const QColor& iconColor, int width,
                  QWidget* parent, QVBoxLayout** rows)
{
    auto* d = new AppDialog({.title = title, .icon = icon, .iconColor = iconColor, .width = width}, parent);
    d->setObjectName(name);
    QPushButton* close = iconButton(QStringLiteral("close"), QStringLiteral("dialogClose"));
    QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
    d->addHeaderWidget(close);
    auto* content = new QWidget;
    *rows = new QVBoxLayout(content);
    (*rows)->setContentsMargins(0, 0, 0, 0);
    (*rows)->setSpacing(12);
    d->setContent(content);
    return d;
}

void infoRow(QVBoxLayout* rows, const QString& icon, const QString& label, const QString& value, int labelWidth)
{
    auto* line = new QHBoxLayout;
    if (!icon.isEmpty())
        line->addWidget(new IconView(icon, AppColors::textSecondary, 20));
    QLabel* l = AppTypography::bodyMedium().withWeight(500).withColor(AppColors::textSecondary).label(label + ":");
    l->setFixedWidth(labelWidth);
    line->addWidget(l);
    QLabel* v = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(value);
    v->setWordWrap(true);
    line->addWidget(v, 1);
    rows->addLayout(line);
}

} // namespace MapViewParts

QWidget* ElevatorMapScreen::buildLoadingView()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setAlignment(Qt::AlignCenter);
    QWidget* box = page;
    if (isDesktop()) {
        QFrame* card = mapViewCard();
        outer->addWidget(card, 0, Qt::AlignCenter);
        box = card;
    }
    auto* column = new QVBoxLayout;
    if (box != page)
        box->setLayout(column);
    else
        outer->addLayout(column);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    column->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignCenter);
    column->addWidget(AppTypography::bodyLarge().withColor(AppColors::textSecondary).label(QStringLiteral("Binalar yükleniyor...")),
                      0, Qt::AlignCenter);
    return page;
}

QWidget* ElevatorMapScreen::buildEmptyView()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("mapEmptyView"));
    auto* outer = new QVBoxLayout(page);
    outer->setAlignment(Qt::AlignCenter);
    QFrame* card = isDesktop() ? mapViewCard(16) : new QFrame;
    card->setMaximumWidth(460);
    outer->addWidget(card, 0, Qt::AlignCenter);
    auto* column = Box::column(card, {32, 32, 32, 32}, 14);
    auto* circle = new QLabel;
    circle->setFixedSize(96, 96);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(AppIcons::pixmap(QStringLiteral("map_outlined"), AppColors::primary, 48));
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 48px;")
                              .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 10))));
    column->addWidget(circle, 0, Qt::AlignCenter);
    auto* title = AppTypography::titleLarge().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Koordinatları Doğrulanmış Bina Bulunamadı"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* text = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("Haritada görüntülemek için binaların koordinatlarının doğrulanmış olması gerekmektedir."));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* reload = new QPushButton(QStringLiteral("Yeniden Yükle"));
    reload->setObjectName(QStringLiteral("mapReloadButton"));
    reload->setCursor(Qt::PointingHandCursor);
    reload->setIcon(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 18));
    reload->setMinimumHeight(42);
    reload->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                         " padding: 0 20px; font-weight: 600; }")
                              .arg(AppColors::css(AppColors::primary)));
    connect(reload, &QPushButton::clicked, this, [this] { loadBuildings(); });
    column->addWidget(reload, 0, Qt::AlignCenter);
    return page;
}

QWidget* ElevatorMapScreen::buildFilterDropdown(const QString& icon, const QString& label, QComboBox* box,
                                                QWidget** spinner)
{
    auto* w = new QWidget;
    auto* column = Box::column(w, {0, 0, 0, 0}, 4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new IconView(icon, AppColors::textSecondary, 16));
    auto* text = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label);
    head->addWidget(text, 1);
    column->addLayout(head);
    box->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid #E0E0E0; border-radius: 8px; padding: 5px 8px;"
                                      " background: #FAFAFA; color: #333333; }"
                                      "QComboBox::drop-down { border: none; width: 22px; }"));
    box->setMaximumWidth(isDesktop() ? 288 : 248);
    column->addWidget(box);
    if (spinner) {
        *spinner = new CircularProgress(16, AppColors::primary);
        (*spinner)->setFixedSize(16, 16);
        column->addWidget(*spinner);
        (*spinner)->hide();
    }
    return w;
}

QWidget* ElevatorMapScreen::buildFilterPanel()
{
    m_filterCard = mapViewCard();
    m_filterCard->setFixedWidth(isDesktop() ? 320 : 280);
    auto* column = Box::column(m_filterCard, {14, 10, 14, 12}, 12);

    auto* header = new QPushButton;
    header->setObjectName(QStringLiteral("mapFilterHeader"));
    header->setCursor(Qt::PointingHandCursor);
    header->setFlat(true);
    header->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
    auto* headRow = Box::row(header, {0, 0, 0, 0}, 10);
    headRow->addWidget(mapViewTinted(QStringLiteral("filter_list"), AppColors::primary));
    headRow->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Filtreler")));
    m_badge = new QLabel;
    m_badge->setObjectName(QStringLiteral("mapFilterBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumSize(22, 22);
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 11px; font-weight: 700;"
                                          " font-size: 12px; padding: 0 6px;")
                               .arg(AppColors::css(AppColors::primary)));
    headRow->addWidget(m_badge);
    headRow->addStretch(1);
    m_arrow = new QLabel;
    headRow->addWidget(m_arrow);
    header->setMinimumHeight(40);
    connect(header, &QPushButton::clicked, this, &ElevatorMapScreen::toggleFilterPanel);
    column->addWidget(header);

    m_filterBody = new QWidget;
    auto* body = Box::column(m_filterBody, {0, 0, 0, 0}, 12);
    body->addWidget(mapViewDivider());
    if (isDesktop()) {
        m_statusBox = new QComboBox;
        m_statusBox->setObjectName(QStringLiteral("mapStatusBox"));
        for (BuildingMapRules::BuildingStatusFilter v : {BuildingMapRules::BuildingStatusFilter::all, BuildingMapRules::BuildingStatusFilter::active, BuildingMapRules::BuildingStatusFilter::inactive})
            m_statusBox->addItem(ViewRules::label(v), int(v));
        connect(m_statusBox, &QComboBox::activated, this,
                [this](int index) { setStatusFilter(BuildingMapRules::BuildingStatusFilter(m_statusBox->itemData(index).toInt())); });
        body->addWidget(buildFilterDropdown(QStringLiteral("business"), QStringLiteral("Durum"), m_statusBox, nullptr));
    }
    m_districtBox = new QComboBox;
    m_districtBox->setObjectName(QStringLiteral("mapDistrictBox"));
    connect(m_districtBox, &QComboBox::activated, this, [this](int index) {
        const QVariant v = m_districtBox->itemData(index);
        setDistrict(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    body->addWidget(buildFilterDropdown(QStringLiteral("location_on"), QStringLiteral("İlçe"), m_districtBox, nullptr));
    m_technicianBox = new QComboBox;
    m_technicianBox->setObjectName(QStringLiteral("mapTechnicianBox"));
    connect(m_technicianBox, &QComboBox::activated, this, [this](int index) {
        const QVariant v = m_technicianBox->itemData(index);
        setTechnicianFilter(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    body->addWidget(buildFilterDropdown(QStringLiteral("engineering"), QStringLiteral("Teknisyen"), m_technicianBox,
                                        &m_technicianSpinner));
    m_periodicBox = new QComboBox;
    m_periodicBox->setObjectName(QStringLiteral("mapPeriodicBox"));
    for (BuildingMapRules::PeriodicMaintenanceFilter v :
         {BuildingMapRules::PeriodicMaintenanceFilter::all, BuildingMapRules::PeriodicMaintenanceFilter::completed, BuildingMapRules::PeriodicMaintenanceFilter::notCompleted})
        m_periodicBox->addItem(ViewRules::label(v), int(v));
    connect(m_periodicBox, &QComboBox::activated, this,
            [this](int index) { setPeriodicFilter(BuildingMapRules::PeriodicMaintenanceFilter(m_periodicBox->itemData(index).toInt())); });
    body->addWidget(buildFilterDropdown(QStringLiteral("build"), QStringLiteral("Periyodik Bakım"), m_periodicBox,
                                        &m_periodicSpinner));

    m_layerSwitch = new QPushButton(QStringLiteral("Teknisyen Konumları"));
    m_layerSwitch->setObjectName(QStringLiteral("mapTechnicianLayerSwitch"));
    m_layerSwitch->setCursor(Qt::PointingHandCursor);
    m_layerSwitch->setMinimumHeight(40);
    connect(m_layerSwitch, &QPushButton::clicked, this, [this] { setShowTechnicians(!m_showTechnicians); });
    body->addWidget(m_layerSwitch);

    auto* clear = new QPushButton(QStringLiteral("Filtreleri Temizle"));
    clear->setObjectName(QStringLiteral("mapClearFilters"));
    clear->setCursor(Qt::PointingHandCursor);
    clear->setIcon(AppIcons::icon(QStringLiteral("clear_all"), AppColors::primary, 18));
    clear->setMinimumHeight(38);
    clear->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                        " border-radius: 8px; font-weight: 600; }")
                             .arg(AppColors::css(AppColors::primary)));
    connect(clear, &QPushButton::clicked, this, &ElevatorMapScreen::clearFilters);
    body->addWidget(clear);
    column->addWidget(m_filterBody);
    return m_filterCard;
}

QWidget* ElevatorMapScreen::buildMapView()
{
    m_mapHolder = new QWidget;
    m_map = new TileMapView(m_mapHolder);
    m_map->setLimits(ViewRules::kTurkeyBounds, ViewRules::kMinZoom, ViewRules::kMaxZoom);
    m_map->setBackground(QColor::fromRgba(0xFFE0E0E0));
    connect(m_map, &TileMapView::markerClicked, this, [this](const QString& key) {
        if (key.startsWith(QLatin1String("t:"))) {
            const QString id = key.mid(2);
            for (const TechnicianLocationMarker& t : m_positions->markers())
                if (t.technicianId == id) {
                    onTechnicianLocationTapped(t);
                    return;
                }
        }
        const QString id = key.mid(2);
        for (const BuildingMapMarker& m : m_filteredMarkers)
            if (m.id == id) {
                onMarkerTapped(m);
                return;
            }
    });

    QWidget* filter = buildFilterPanel();
    filter->setParent(m_mapHolder);

    m_searchBox = mapViewCard();
    m_searchBox->setParent(m_mapHolder);
    m_searchBox->setObjectName(QStringLiteral("mapViewCard"));
    m_searchBox->setFixedWidth(isDesktop() ? 400 : 300);
    auto* search = Box::column(m_searchBox, {12, 6, 12, 8}, 6);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new IconView(QStringLiteral("search"), AppColors::primary, 20));
    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("mapSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Yapı adı, adres, ilçe ara..."));
    m_searchField->setFrame(false);
    m_searchField->setMinimumHeight(36);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) { performSearch(text); });
    fieldRow->addWidget(m_searchField, 1);
    m_searchClear = new QPushButton;
    m_searchClear->setObjectName(QStringLiteral("mapSearchClear"));
    m_searchClear->setFlat(true);
    m_searchClear->setFixedSize(24, 24);
    m_searchClear->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::textSecondary, 16));
    m_searchClear->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    connect(m_searchClear, &QPushButton::clicked, this, [this] {
        {
            const QSignalBlocker block(m_searchField);
            m_searchField->clear();
        }
        m_searchResults.clear();
        refreshSearchBox();
    });
    fieldRow->addWidget(m_searchClear);
    search->addLayout(fieldRow);
    m_results = new QWidget;
    m_results->setObjectName(QStringLiteral("mapSearchResults"));
    new QVBoxLayout(m_results);
    m_results->layout()->setContentsMargins(0, 0, 0, 0);
    m_results->layout()->setSpacing(0);
    search->addWidget(m_results);

    QFrame* buttons = mapViewCard();
    buttons->setParent(m_mapHolder);
    m_rightColumn = buttons;
    buttons->setFixedWidth(48);
    auto* stack = Box::column(buttons, {2, 2, 2, 2}, 0);
    m_searchButton = MapViewParts::iconButton(QStringLiteral("search"), QStringLiteral("mapSearchButton"));
    connect(m_searchButton, &QPushButton::clicked, this, &ElevatorMapScreen::toggleSearch);
    stack->addWidget(m_searchButton);
    stack->addWidget(mapViewDivider());
    QPushButton* refreshButton = MapViewParts::iconButton(QStringLiteral("refresh"), QStringLiteral("mapRefreshButton"));
    connect(refreshButton, &QPushButton::clicked, this, [this] { loadBuildings(); });
    stack->addWidget(refreshButton);

    m_counterRow = new QWidget(m_mapHolder);
    auto* counters = Box::row(m_counterRow, {0, 0, 0, 0}, 12);
    QFrame* buildingBox = mapViewCard();
    auto* b = Box::row(buildingBox, {12, 8, 16, 8}, 10);
    b->addWidget(mapViewTinted(QStringLiteral("location_on"), AppColors::primary));
    m_buildingCount = AppTypography::titleLarge().withWeight(700).withColor(AppColors::primary).label(QStringLiteral("0"));
    m_buildingCount->setObjectName(QStringLiteral("mapBuildingCount"));
    b->addWidget(m_buildingCount);
    b->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Bina Gösteriliyor")));
    if (!isDesktop())
        b->addStretch(1);
    counters->addWidget(buildingBox, isDesktop() ? 0 : 1);
    QFrame* techBox = mapViewCard();
    m_technicianCounterBox = techBox;
    techBox->setObjectName(QStringLiteral("mapViewCard"));
    auto* t = Box::row(techBox, {12, 8, 16, 8}, 10);
    t->addWidget(mapViewTinted(QStringLiteral("person_pin"), Shades::blue500));
    m_technicianCount = AppTypography::titleLarge().withWeight(700).withColor(Shades::blue500).label(QStringLiteral("0"));
    m_technicianCount->setObjectName(QStringLiteral("mapTechnicianCount"));
    t->addWidget(m_technicianCount);
    t->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        isDesktop() ? QStringLiteral("Teknisyen Konumu") : QStringLiteral("Teknisyen")));
    counters->addWidget(techBox);
    if (isDesktop())
        counters->addStretch(1);
    return m_mapHolder;
}

void ElevatorMapScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    placeOverlays();
}

void ElevatorMapScreen::placeOverlays()
{
    if (!m_mapHolder)
        return;
    const QSize size = m_mapHolder->size();
    m_map->setGeometry(0, 0, size.width(), size.height());
    const int margin = 16;
    m_filterCard->adjustSize();
    m_filterCard->move(margin, margin);
    // the search box above the two buttons, both at the right edge
    int top = margin;
    if (m_searchBox->isVisibleTo(m_mapHolder)) {
        m_searchBox->adjustSize();
        m_searchBox->move(size.width() - margin - m_searchBox->width(), top);
        top += m_searchBox->height() + 10;
    }
    m_rightColumn->adjustSize();
    m_rightColumn->move(size.width() - margin - m_rightColumn->width(), top);
    const QSize counters = m_counterRow->sizeHint();
    const int counterWidth = isDesktop() ? counters.width() : size.width() - 2 * margin;
    m_counterRow->setGeometry(margin, size.height() - margin - counters.height(), counterWidth, counters.height());
    m_filterCard->raise();
    m_searchBox->raise();
    m_rightColumn->raise();
    m_counterRow->raise();
}

void ElevatorMapScreen::refresh()
{
    const int view = m_buildings->isLoading() ? 0 : m_filteredMarkers.isEmpty() ? 1 : 2;
    m_views->setCurrentIndex(view);
    if (view == 2 && !m_mapPlaced) {
        m_mapPlaced = true;
        m_map->moveTo(m_buildings->center().value_or(ViewRules::turkeyCenter()), ViewRules::kInitialZoom);
    }
    refreshMarkers();
    refreshFilterCard();
    refreshSearchBox();
    refreshCounters();
    placeOverlays();
}

void ElevatorMapScreen::refreshMarkers()
{
    QList<TileMapView::Marker> markers;
    const std::optional<UserRole> r = role();
    const QString me = userId();
    for (const BuildingMapMarker& m : m_filteredMarkers)
        markers.append({QStringLiteral("b:") + m.id, {m.latitude, m.longitude}, 40,
                        ViewRules::buildingMarkerColor(m, r, me), QStringLiteral("location_on"), 24,
                        isDesktop() ? m.name : QString(), QColor::fromRgba(0xFF333333)});
    if (m_showTechnicians) {
        const QDateTime t = now();
        for (const TechnicianLocationMarker& m : m_positions->markers())
            markers.append({QStringLiteral("t:") + m.technicianId, {m.latitude, m.longitude}, 50,
                            ViewRules::technicianMarkerColor(m, t), QStringLiteral("person_pin"), 28,
                            isDesktop() ? m.name : QString(), Shades::blue500});
    }
    m_map->setMarkers(markers);
}

void ElevatorMapScreen::refreshFilterCard()
{
    if (!m_filterCard)
        return;
    const int active = ViewRules::activeFilterCount(filters(), m_showTechnicians, isManager());
    m_badge->setText(QString::number(active));
    m_badge->setVisible(active > 0);
    m_arrow->setPixmap(AppIcons::pixmap(m_isFilterPanelExpanded ? QStringLiteral("keyboard_arrow_up")
                                                                : QStringLiteral("keyboard_arrow_down"),
                                        AppColors::textSecondary, 22));
    m_filterBody->setVisible(m_isFilterPanelExpanded);
    if (m_statusBox)
        m_statusBox->setCurrentIndex(m_statusBox->findData(int(m_buildingStatusFilter)));

    m_districtBox->clear();
    m_districtBox->addItem(QStringLiteral("Tüm İlçeler"));
    for (const QString& d : m_buildings->districts())
        m_districtBox->addItem(d, d);
    m_districtBox->setCurrentIndex(m_selectedDistrict ? std::max(0, m_districtBox->findData(*m_selectedDistrict)) : 0);

    m_technicianBox->clear();
    m_technicianBox->addItem(QStringLiteral("Tüm Teknisyenler"));
    for (const Technician& t : m_technicians)
        m_technicianBox->addItem(t.name, t.id);
    // a chosen technician no longer listed shows "Tüm Teknisyenler"; the filter stays
    m_technicianBox->setCurrentIndex(
        m_selectedTechnicianId ? std::max(0, m_technicianBox->findData(*m_selectedTechnicianId)) : 0);
    m_technicianBox->setVisible(!m_isLoadingTechnicians);
    m_technicianSpinner->setVisible(m_isLoadingTechnicians);

    m_periodicBox->setCurrentIndex(m_periodicBox->findData(int(m_periodicMaintenanceFilter)));
    m_periodicBox->setVisible(!m_buildings->isLoadingStatuses());
    m_periodicSpinner->setVisible(m_buildings->isLoadingStatuses());

    m_layerSwitch->setVisible(isManager());
    m_layerSwitch->setIcon(AppIcons::icon(m_showTechnicians ? QStringLiteral("check_circle")
                                                            : QStringLiteral("radio_button_unchecked"),
                                          m_showTechnicians ? Shades::blue500 : AppColors::textSecondary, 18));
    const QColor ink = m_showTechnicians ? Shades::blue500 : AppColors::textSecondary;
    m_layerSwitch->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                                " border-radius: 8px; text-align: left; padding: 0 10px;"
                                                " font-weight: 600; }")
                                     .arg(AppColors::css(AppColors::withOpacity(ink, 10)), AppColors::css(ink),
                                          AppColors::css(m_showTechnicians ? Shades::blue500 : AppColors::border)));
    m_filterCard->adjustSize();
}

void ElevatorMapScreen::refreshSearchBox()
{
    if (!m_searchBox)
        return;
    m_searchBox->setVisible(m_showSearchResults);
    m_searchButton->setIcon(AppIcons::icon(m_showSearchResults ? QStringLiteral("close") : QStringLiteral("search"),
                                           AppColors::primary, 22));
    const bool hasText = !m_searchField->text().isEmpty();
    m_searchClear->setVisible(hasText);
    QLayout* list = m_results->layout();
    while (QLayoutItem* item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_results->setVisible(hasText);
    if (hasText) {
        auto* rows = new QWidget;
        auto* column = Box::column(rows, {0, 0, 0, 0}, 0);
        column->addWidget(mapViewDivider());
        if (m_searchResults.isEmpty()) {
            auto* none = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
                QStringLiteral("Sonuç bulunamadı"));
            none->setContentsMargins(4, 10, 4, 6);
            column->addWidget(none);
        }
        const int shown = std::min<int>(int(m_searchResults.size()), ViewRules::kSearchListLimit);
        for (int i = 0; i < shown; ++i) {
            const BuildingMapMarker m = m_searchResults[i];
            auto* row = new QPushButton;
            row->setObjectName(QStringLiteral("mapSearchResult"));
            row->setCursor(Qt::PointingHandCursor);
            row->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"
                                              "QPushButton:hover { background: #F5F5F5; }"));
            auto* lines = Box::column(row, {4, 6, 4, 6}, 1);
            lines->addWidget(AppTypography::bodyMedium().withWeight(700).withColor(AppColors::textPrimary).label(m.name));
            if (!m.address.isEmpty()) {
                auto* a = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
                a->setText(a->fontMetrics().elidedText(m.address, Qt::ElideRight, isDesktop() ? 360 : 260));
                lines->addWidget(a);
            }
            if (!m.district.isEmpty())
                lines->addWidget(AppTypography::labelSmall().withColor(QColor::fromRgba(0xFF9E9E9E)).label(
                    m.district + QStringLiteral(", ") + m.province));
            // a push button does not size itself by its layout
            row->setFixedHeight(16 + 20 + (m.address.isEmpty() ? 0 : 18) + (m.district.isEmpty() ? 0 : 16));
            connect(row, &QPushButton::clicked, this, [this, m] { onSearchResultTapped(m); });
            column->addWidget(row);
        }
        if (m_searchResults.size() > ViewRules::kSearchListLimit) {
            auto* more = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                QString::number(m_searchResults.size() - ViewRules::kSearchListLimit) + QStringLiteral(" sonuç daha..."));
            QFont f = more->font();
            f.setItalic(true);
            more->setFont(f);
            more->setContentsMargins(4, 6, 4, 2);
            column->addWidget(more);
        }
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(rows);
        rows->adjustSize();
        scroll->setFixedHeight(std::min(column->sizeHint().height(), 400 - 60));
        list->addWidget(scroll);
        // a child added to a shown parent is shown only later, and until then
        // the layouts leave it out of the box's size
        scroll->show();
    }
    // the new rows count only once the layouts have taken them
    m_results->layout()->activate();
    m_searchBox->layout()->activate();
    m_searchBox->adjustSize();
    placeOverlays();
}

void ElevatorMapScreen::refreshCounters()
{
    if (!m_buildingCount)
        return;
    m_buildingCount->setText(QString::number(m_filteredMarkers.size()));
    m_technicianCount->setText(QString::number(m_positions->markers().size()));
    m_technicianCounterBox->setVisible(isManager() && m_showTechnicians && !m_positions->markers().isEmpty());
}
