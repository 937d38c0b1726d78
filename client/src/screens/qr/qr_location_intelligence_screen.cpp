/*
 * Shows the log of QR scans with its figures, filters and paged list, in one layout for desktop
 * and another for mobile. m_filters is the single state the controls write: a change there calls
 * refresh to redraw the labels, and usually reload to ask the store for the first range again. The
 * store answers through signals, which fill the row model and call refresh, so the widgets never
 * take data straight from a load. The constructor must create the store, the model and the
 * distance field before it builds a layout, and must build the layout before the first refresh.
 */
#include "screens/qr/qr_location_intelligence_screen.h"

#include "layouts/box_layouts.h"
#include "components/card_grid.h"
#include "components/custom_button.h"
#include "components/detail_card.h"
#include "components/flow_layout.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/row_cards.h"
#include "components/scroll_end.h"
#include "components/simple_views.h"
#include "screens/qr/qr_location_log_cards.h"
#include "screens/qr/qr_location_log_dialogs.h"
#include "screens/qr/qr_location_log_rules.h"
#include "screens/qr/qr_surface.h"
#include "services/core/backend_client.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Rules = QrLocationLogRules;
namespace Cards = QrLocationLogCards;

namespace {

// Handed to both scroll watchers, the desktop body's and the mobile list's, so the two layouts ask
// for the next range at the same distance from the end.
constexpr int kQliPagingDistance = 120;

// Prefers the client of the context's service locator and falls back to the shared one when the
// context carries no services.
BackendClient& qliClient(const ScreenContext& context)
{
    return context.services ? context.services->get<BackendClient>() : BackendClient::shared();
}

} // namespace

QRLocationIntelligenceScreen::QRLocationIntelligenceScreen(const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
{
    setObjectName(QStringLiteral("QRLocationIntelligenceScreen"));
    m_store = new QrLocationLogStore(qliClient(context), this);
    m_model = new RowCardModel<QRLocationEvent>([](const QRLocationEvent& e) { return e.id; }, this);
    // Rows and figures travel on separate signals: eventsChanged replaces the model's rows, while
    // changed redraws everything around the list, such as totals, spinners and the technician
    // choices.
    connect(m_store, &QrLocationLogStore::eventsChanged, this, [this] { m_model->setRows(m_store->events()); });
    connect(m_store, &ListStore::changed, this, &QRLocationIntelligenceScreen::refresh);
    connect(m_store, &ListStore::failed, this, [this](const QString& failure) {
        showError(QStringLiteral("QR validation verileri yüklenirken hata oluştu: ") + failure);
    });
    // Created before either layout because both use it: the desktop puts it into the filter card,
    // the mobile layout keeps it hidden. It has no parent until one of them takes it.
    m_distanceField = Cards::distanceEdit(Rules::oneDecimal(m_filters.thresholdKm));
    m_distanceField->setObjectName(QStringLiteral("qrDistanceField"));
    // textEdited fires for typing only, so the setText calls elsewhere in this class do not come
    // back through here. Text that does not parse leaves the last valid threshold in place. Typing
    // only redraws the labels; the store gets the new threshold with the next reload.
    connect(m_distanceField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const std::optional<double> km = Rules::parseDistance(text)) {
            m_filters.thresholdKm = *km;
            refresh();
        }
    });
    if (isDesktop())
        buildDesktop();
    else
        buildMobile();
    // Fills the labels and picks the stack pages from the store's state before the first load has
    // been started. It needs the finished layout, as several widgets are used in it without a null
    // check.
    refresh();
}

QRLocationIntelligenceScreen::~QRLocationIntelligenceScreen() = default;

// Starts both loads without waiting for either, so the events can arrive before the users. Until
// the technicians are known, the box offers only its first entry.
void QRLocationIntelligenceScreen::onFirstFrame()
{
    reload();
    QCoro::connect(m_store->loadUsers(), this, [] {});
}

// Starts over from the first range with the current filters. The callback is empty because the
// outcome arrives through the store's signals; passing this ties the callback to the screen's
// lifetime.
void QRLocationIntelligenceScreen::reload() { QCoro::connect(m_store->loadFirst(m_filters), this, [] {}); }

void QRLocationIntelligenceScreen::loadMore() { QCoro::connect(m_store->loadMore(), this, [] {}); }

// Builds two pages, and refresh switches between them by index: 0 is the spinner, 1 the scrolling
// body. The whole body, filters included, therefore gives way to the spinner while the store is
// loading.
void QRLocationIntelligenceScreen::buildDesktop()
{
    auto* layout = Box::column(this, {0, 0, 0, 0});
    m_stack = new QStackedWidget;
    auto* spinner = new QWidget;
    (new QVBoxLayout(spinner))->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignCenter);
    m_stack->addWidget(spinner);
    auto* body = new QWidget;
    auto* column = Box::column(body, {24, 24, 24, 24}, 20);
    column->addWidget(buildStatisticsCard());
    column->addWidget(buildFiltersCard());
    column->addWidget(buildEventListCard());
    column->addStretch();
    QScrollArea* scroll = verticalScrollArea(body, nullptr);
    scroll->setObjectName(QStringLiteral("qrLogScroll"));
    // the body scrolls as a whole: its end brings the next range
    connect(new ScrollEndWatch(scroll, kQliPagingDistance, this), &ScrollEndWatch::endReached, this,
            &QRLocationIntelligenceScreen::loadMore);
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack);
}
QWidget* QRLocationIntelligenceScreen::buildStatisticsCard()
{
    auto* card = new PlainCard({.radius = 16, .margins = {20, 20, 20, 20}, .spacing = 16, .shadow = true});
    card->setObjectName(QStringLiteral("qrStatsCard"));
    QVBoxLayout* column = card->column();
    auto* header = new QHBoxLayout;
    header->addWidget(new IconView(QStringLiteral("analytics"), AppColors::primary, 24));
    header->addWidget(AppTypography::titleMedium().withWeight(QFont::Bold).label(QStringLiteral("QR Tarama İstatistikleri")));
    header->addStretch();
    QFrame* pill = qrPill(QString(), AppColors::primary, 12);
    // The label is found by the name qrPill gives it and renamed only afterwards. The new name
    // tells this pill apart from the count pill, which is made the same way.
    m_distancePill = pill->findChild<QLabel*>(QStringLiteral("qrPillText"));
    m_distancePill->setObjectName(QStringLiteral("qrDistancePill"));
    header->addWidget(pill);
    column->addLayout(header);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    // The order is a contract with refresh, which writes by index: m_tiles[0] total, [1] valid,
    // [2] invalid, [3] success rate. A tile added or moved here needs the same change there,
    // including its check for exactly four tiles.
    const struct {
        const char* label;
        const char* icon;
        QColor color;
    } specs[] = {{"Toplam", "qr_code_scanner", Rules::kGrey},
                 {"Geçerli", "check_circle", Rules::kGreen},
                 {"Geçersiz", "error", Rules::kRed},
                 {"Başarı Oranı", "analytics", Rules::kBlue}};
    for (const auto& s : specs) {
        QLabel* value = nullptr;
        tiles->addWidget(Cards::statTile(QString::fromUtf8(s.label), QString::fromLatin1(s.icon), s.color, &value), 1);
        m_tiles.append(value);
    }
    column->addLayout(tiles);
    return card;
}

QWidget* QRLocationIntelligenceScreen::buildFiltersCard()
{
    auto* card = new PlainCard({.radius = 16, .margins = {20, 20, 20, 20}, .spacing = 14, .shadow = true});
    card->setObjectName(QStringLiteral("qrFiltersCard"));
    QVBoxLayout* column = card->column();
    auto* header = new QHBoxLayout;
    header->addWidget(new IconView(QStringLiteral("filter_list"), AppColors::primary, 24));
    header->addWidget(AppTypography::titleMedium().withWeight(QFont::Bold).label(QStringLiteral("Filtreler ve Arama")));
    header->addStretch();
    auto* reset = new CustomButton({.text = QStringLiteral("Filtreleri Temizle"),
                                    .onPressed = [this] { resetFilters(); },
                                    .style = CustomButtonStyle::outline,
                                    .width = 170,
                                    .height = 40});
    reset->setObjectName(QStringLiteral("qrResetFilters"));
    header->addWidget(reset);
    column->addLayout(header);

    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("qrSearchField"));
    search->setPlaceholderText(QStringLiteral("QR tarama ara (Teknisyen, Bina, Asansör)..."));
    search->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 20), QLineEdit::LeadingPosition);
    search->setMinimumHeight(42);
    column->addWidget(search);

    // technician
    auto* techBox = new QWidget;
    auto* techColumn = Box::column(techBox, {0, 0, 0, 0});
    techColumn->addWidget(Cards::fieldLabel(QStringLiteral("Teknisyen")));
    m_technicianBox = new QComboBox;
    m_technicianBox->setObjectName(QStringLiteral("qrTechnicianBox"));
    m_technicianBox->setMinimumHeight(40);
    // activated reports the user's choice and not a setCurrentIndex from code. The item's data,
    // not its label, is passed on: a technician's id, or an invalid value for the entry that
    // stands for all.
    connect(m_technicianBox, &QComboBox::activated, this,
            [this](int index) { chooseTechnician(m_technicianBox->itemData(index), true); });
    techColumn->addWidget(m_technicianBox);

    // date range
    auto* dateBox = new QWidget;
    auto* dateColumn = Box::column(dateBox, {0, 0, 0, 0});
    auto* dateHeader = new QHBoxLayout;
    dateHeader->addWidget(Cards::fieldLabel(QStringLiteral("Tarih Aralığı")));
    dateHeader->addStretch();
    m_clearDates = new IconButton(QStringLiteral("close"), AppColors::textSecondary, QStringLiteral("Temizle"), 16);
    m_clearDates->setObjectName(QStringLiteral("qrClearDates"));
    // Clears both ends together, then refreshes before reloading, so the button hides itself and
    // the range line changes without waiting for the backend.
    connect(m_clearDates, &QToolButton::clicked, this, [this] {
        m_filters.start.reset();
        m_filters.end.reset();
        refresh();
        reload();
    });
    dateHeader->addWidget(m_clearDates);
    dateColumn->addLayout(dateHeader);
    auto* rangeRow = new ClickableFrame;
    rangeRow->setObjectName(QStringLiteral("qrRangeRow"));
    // Lets the frame paint the background and border of its style sheet, which a plain QWidget
    // subclass does not do by itself.
    rangeRow->setAttribute(Qt::WA_StyledBackground, true);
    rangeRow->setStyleSheet(QStringLiteral("ClickableFrame { border: 1px solid #BDBDBD; border-radius: 6px; background: white; }"));
    rangeRow->setMinimumHeight(40);
    auto* rangeLayout = Box::row(rangeRow, {12, 6, 8, 6});
    m_rangeLine = new QLabel;
    m_rangeLine->setObjectName(QStringLiteral("qrRangeLine"));
    rangeLayout->addWidget(m_rangeLine, 1);
    rangeLayout->addWidget(new IconView(QStringLiteral("arrow_drop_down"), AppColors::textSecondary, 20));
    connect(rangeRow, &ClickableFrame::clicked, this, [this] { showDesktopDateRangeDialog(); });
    dateColumn->addWidget(rangeRow);

    // distance
    auto* distanceBox = new QWidget;
    auto* distanceColumn = Box::column(distanceBox, {0, 0, 0, 0});
    distanceColumn->addWidget(Cards::fieldLabel(QStringLiteral("Mesafe Eşiği")));
    auto* distanceRow = new QHBoxLayout;
    // The layout takes the field made in the constructor and gives it a parent here, so this card
    // can be built only once for each screen.
    distanceRow->addWidget(m_distanceField, 1);
    distanceRow->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("km")));
    auto* refreshButton = new IconButton(QStringLiteral("refresh"), AppColors::primary, QStringLiteral("Yenile"), 22);
    refreshButton->setObjectName(QStringLiteral("qrRefresh"));
    connect(refreshButton, &QToolButton::clicked, this, [this] { reload(); });
    distanceRow->addWidget(refreshButton);
    distanceColumn->addLayout(distanceRow);

    column->addWidget(Cards::filterBoxes(techBox, dateBox, distanceBox));
    return card;
}

QWidget* QRLocationIntelligenceScreen::buildEventListCard()
{
    auto* card = new PlainCard({.radius = 16, .margins = {20, 20, 20, 20}, .spacing = 14, .shadow = true});
    card->setObjectName(QStringLiteral("qrEventsCard"));
    QVBoxLayout* column = card->column();
    // Page 0 is the empty note and page 1 the filled list. The mobile stack has a spinner in front
    // of these, so the indexes differ between the layouts and refresh chooses them separately.
    m_listStack = new QStackedWidget;

    m_listStack->addWidget(Cards::emptyEvents());

    auto* filled = new QWidget;
    auto* filledColumn = Box::column(filled, {0, 0, 0, 0}, 12);
    auto* header = new QHBoxLayout;
    header->addWidget(new IconView(QStringLiteral("qr_code_scanner"), AppColors::primary, 24));
    header->addWidget(AppTypography::titleMedium().withWeight(QFont::Bold).label(QStringLiteral("QR Tarama Geçmişi")));
    header->addStretch();
    QFrame* pill = qrPill(QString(), AppColors::primary, 12);
    m_countPill = pill->findChild<QLabel*>(QStringLiteral("qrPillText"));
    m_countPill->setObjectName(QStringLiteral("qrCountPill"));
    header->addWidget(pill);
    filledColumn->addLayout(header);
    m_list = new CardGridView({.cardHeight = Cards::kDesktopCardHeight, .columns = 1, .wideColumns = 1, .gap = 8, .listMargin = 12},
                              m_model);
    m_list->setObjectName(QStringLiteral("qrEventList"));
    m_list->setStyleSheet(QStringLiteral("QListView { background: #F7F7F9; border-radius: 12px; }"));
    // refresh makes the list as tall as all its cards and the outer area does the scrolling, so
    // the list needs no bar of its own.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The last argument of paintEvent is the only difference from the mobile painter: false here,
    // true there. It goes together with the card height given to the view, so change the two as a
    // pair.
    RowCards::paint<QRLocationEvent>(m_list, m_model, [](QPainter* p, const QRect& rect, const QRLocationEvent& e) {
        Cards::paintEvent(p, rect, e, false);
    });
    RowCards::open<QRLocationEvent>(m_list, m_model, this, [this](const QRLocationEvent& e) { showEventDetails(e); });
    filledColumn->addWidget(m_list);
    // moreRow returns the row and hands out its ring and text line through the two pointers.
    // refresh uses all three unchecked, so each layout has to create them.
    m_moreRow = Cards::moreRow(&m_moreRing, &m_moreLine);
    filledColumn->addWidget(m_moreRow);
    m_listStack->addWidget(filled);
    column->addWidget(m_listStack);
    return card;
}

void QRLocationIntelligenceScreen::buildMobile()
{
    // the threshold is edited in the filter dialog here: the field stays the screen's, unseen
    m_distanceField->setParent(this);
    // Hidden but still alive, so resetFilters, the distance chip and the filter dialog can write
    // its text without asking which layout is in use.
    m_distanceField->hide();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(palette);
    // Without this the widget would not fill itself with the palette's window colour set just
    // above.
    setAutoFillBackground(true);
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    auto* bar = new AppBarWithActions(
        {.title = QStringLiteral("QR Kod İşlem Geçmişi"),
         .showBackButton = true,
         .menuItems = {{QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("refresh")},
                       {QStringLiteral("reset_filters"), QStringLiteral("Filtreleri Temizle"), QStringLiteral("clear_all")}},
         .onMenuItemSelected =
             [this](const QString& key) {
                 // The keys must match the first strings of the menu items above; a key that
                 // matches neither branch does nothing.
                 if (key == QLatin1String("refresh"))
                     reload();
                 else if (key == QLatin1String("reset_filters"))
                     resetFilters();
             },
         .backgroundColor = AppColors::primary});
    layout->addWidget(bar);

    // the red band behind the top of the panel
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* band = new QFrame;
    band->setAttribute(Qt::WA_StyledBackground, true);
    band->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::primary.name()));
    band->setFixedHeight(56);
    grid->addWidget(band, 0, 0, Qt::AlignTop);
    auto* panel = new QWidget;
    panel->setMaximumWidth(1200);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* panelColumn = Box::column(panel, {12, 8, 12, 0}, 8);
    panelColumn->addWidget(buildMobileFilterHeader());

    // refresh relies on this page order: 0 spinner, 1 empty note, 2 list. Only the list area waits
    // for a load here, so the filter header stays usable.
    m_listStack = new QStackedWidget;
    auto* spinner = new QWidget;
    (new QVBoxLayout(spinner))->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignCenter);
    m_listStack->addWidget(spinner);
    auto* empty = new EmptyState(QStringLiteral("QR tarama kaydı bulunamadı"), QStringLiteral("qr_code_scanner"));
    m_listStack->addWidget(empty);
    m_list = new CardGridView({.cardHeight = Cards::kMobileCardHeight, .columns = 1, .wideColumns = 1, .gap = 8, .listMargin = 0},
                              m_model);
    m_list->setObjectName(QStringLiteral("qrEventList"));
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    RowCards::paint<QRLocationEvent>(m_list, m_model, [](QPainter* p, const QRect& rect, const QRLocationEvent& e) {
        Cards::paintEvent(p, rect, e, true);
    });
    RowCards::open<QRLocationEvent>(m_list, m_model, this, [this](const QRLocationEvent& e) { showEventDetails(e); });
    // Here the list scrolls by itself, so the watcher sits on the list and not on an area around
    // it as on the desktop.
    connect(new ScrollEndWatch(m_list, kQliPagingDistance, this), &ScrollEndWatch::endReached, this,
            &QRLocationIntelligenceScreen::loadMore);
    m_listStack->addWidget(m_list);
    panelColumn->addWidget(m_listStack, 1);
    m_moreRow = Cards::moreRow(&m_moreRing, &m_moreLine);
    panelColumn->addWidget(m_moreRow);
    auto* centred = new QHBoxLayout;
    // The panel takes the width first, up to its maximum of 1200, and the two side stretches share
    // what is left. A body 1600 wide leaves 200 on either side.
    centred->addStretch(0);
    centred->addWidget(panel, 1);
    centred->addStretch(0);
    // Shares cell 0,0 with the band, so the two overlap. The band joined the body first and
    // therefore lies underneath; adding the panel before it would let the band cover the filter
    // header.
    grid->addLayout(centred, 0, 0);
    grid->setRowStretch(0, 1);
    layout->addWidget(body, 1);
}

QWidget* QRLocationIntelligenceScreen::buildMobileFilterHeader()
{
    auto* card = new PlainCard({.radius = 12, .margins = {12, 10, 12, 10}, .spacing = 8, .shadow = true});
    card->setObjectName(QStringLiteral("qrMobileFilters"));
    QVBoxLayout* column = card->column();
    auto* row = new QHBoxLayout;
    m_technicianBox = new QComboBox;
    m_technicianBox->setObjectName(QStringLiteral("qrTechnicianBox"));
    m_technicianBox->setPlaceholderText(QStringLiteral("Teknisyen Seç..."));
    m_technicianBox->setMinimumHeight(40);
    connect(m_technicianBox, &QComboBox::activated, this,
            [this](int index) { chooseTechnician(m_technicianBox->itemData(index), false); });
    row->addWidget(m_technicianBox, 1);
    auto* filterButton = new IconButton(QStringLiteral("tune"), AppColors::primary, QStringLiteral("Filtreleme Seçenekleri"), 24);
    filterButton->setObjectName(QStringLiteral("qrFilterButton"));
    filterButton->setFixedSize(44, 44);
    connect(filterButton, &QToolButton::clicked, this, [this] { showMobileFilterDialog(); });
    // A child of the button outside any layout, placed by hand: the button is 44 wide and the
    // badge 18, so x 26 puts it flush with the right edge. Changing either size means changing the
    // move, and the 9px radius is half the badge's size.
    m_badge = new QLabel(filterButton);
    m_badge->setObjectName(QStringLiteral("qrFilterBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFixedSize(18, 18);
    m_badge->move(26, 0);
    m_badge->setStyleSheet(QStringLiteral("background: #D32F2F; color: white; border-radius: 9px; font-size: 10px; "
                                          "font-weight: bold;"));
    row->addWidget(filterButton);
    column->addLayout(row);
    m_chipRow = new QWidget;
    // refreshChips empties and refills this layout; the surrounding row is a widget of its own so
    // that it can be hidden when there are no chips.
    m_chips = new FlowLayout(m_chipRow, 6, 6);
    m_chips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipRow);
    return card;
}

// Rebuilds the box from the store's technicians and selects the entry that matches m_filters. An
// id that is not in the list selects entry 0 and leaves the filter itself untouched.
void QRLocationIntelligenceScreen::refreshTechnicianChoices()
{
    if (!m_technicianBox)
        return;
    QList<std::pair<QVariant, QString>> items{{QVariant(), QStringLiteral("Tüm Teknisyenler")}};
    for (const User& u : m_store->technicians())
        items.append({u.id, u.name});
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // from reaching listeners of the box.
    const QSignalBlocker block(m_technicianBox);
    m_technicianBox->clear();
    int current = 0;
    for (const auto& [value, label] : items) {
        // The count is read before the item is added, so it is the index that item will get. With
        // the entry for all and one technician already in the box, a match on the next one gives
        // 2.
        if (value.isValid() && m_filters.technician && value.toString() == *m_filters.technician)
            current = m_technicianBox->count();
        m_technicianBox->addItem(label, value);
    }
    m_technicianBox->setCurrentIndex(current);
}

void QRLocationIntelligenceScreen::chooseTechnician(const QVariant& value, bool reloadNow)
{
    // An invalid or an empty value both mean no technician filter. With reloadNow false the choice
    // is shown at once and waits in m_filters for the next reload; the mobile box calls it this
    // way, the desktop box with true.
    m_filters.technician = value.isValid() && !value.toString().isEmpty() ? std::optional<QString>(value.toString())
                                                                          : std::nullopt;
    refresh();
    if (reloadNow)
        reload();
}


// Redraws everything from the store and m_filters and starts no load, so it can run after each
// change of either. Widgets that belong to one layout are guarded by a null check, by the tile
// count or by the isDesktop branch.
void QRLocationIntelligenceScreen::refresh()
{
    // the figures are the period's, counted by the backend; the list holds what is loaded of it
    const int total = m_store->total();
    const int valid = m_store->validCount();
    const int loaded = int(m_store->events().size());
    const bool loading = m_store->isLoading();
    if (m_stack)
        m_stack->setCurrentIndex(loading ? 0 : 1);
    if (m_tiles.size() == 4) {
        m_tiles[0]->setText(QString::number(total));
        m_tiles[1]->setText(QString::number(valid));
        m_tiles[2]->setText(QString::number(total - valid));
        // The 100.0 makes the division a floating one: 6 valid of 8 gives 75, and 1 of 3 keeps its
        // fraction. A total of 0 is answered with 0 instead of being divided by.
        m_tiles[3]->setText(Rules::oneDecimal(total == 0 ? 0.0 : valid * 100.0 / total) + QStringLiteral("%"));
    }
    const QString distance = QStringLiteral("Mesafe: ") + Rules::oneDecimal(m_filters.thresholdKm) + QStringLiteral("km");
    if (m_distancePill)
        m_distancePill->setText(distance);
    if (m_countPill)
        m_countPill->setText(QString::number(total) + QStringLiteral(" Kayıt"));
    if (m_rangeLine) {
        m_rangeLine->setText(Rules::rangeLine(m_filters.start, m_filters.end));
        // One end of the range is enough to show the line in the stronger colour and to offer the
        // clear button. m_clearDates is made together with m_rangeLine, so the one check covers
        // both.
        const bool set = m_filters.start || m_filters.end;
        AppTypography::bodyMedium().withColor(set ? AppColors::textPrimary : AppColors::textSecondary).applyTo(m_rangeLine);
        m_clearDates->setVisible(set);
    }
    refreshTechnicianChoices();
    // The row shows while part of the period is still to be loaded, as with 50 of 120, and stays
    // away during a first load. The ring inside it turns only while a further range is on its way.
    m_moreRow->setVisible(!loading && loaded < total);
    m_moreRing->setVisible(m_store->isLoadingMore());
    m_moreLine->setText(QStringLiteral("%1 / %2 kayıt yüklendi").arg(loaded).arg(total));
    if (isDesktop()) {
        // The desktop stack has no spinner page because m_stack already covers the whole body
        // while loading. The height below counts at least one card, so an empty list does not
        // collapse to nothing.
        m_listStack->setCurrentIndex(loaded == 0 ? 0 : 1);
        // the body scrolls as a whole: the list is as tall as its cards (each card's row holds its gap)
        m_list->setFixedHeight(std::max(1, loaded) * Cards::kDesktopCardHeight + m_list->options().gap + 4);
    } else {
        // Loading is tested before emptiness, otherwise the empty note would show while the first
        // events are still on their way.
        m_listStack->setCurrentIndex(loading ? 0 : loaded == 0 ? 1 : 2);
        const int count = m_filters.activeCount();
        m_badge->setText(QString::number(count));
        m_badge->setVisible(count > 0);
        refreshChips();
    }
}

void QRLocationIntelligenceScreen::refreshChips()
{
    // takeAt hands over the layout item but not its widget, so both are released here. The chip
    // goes through deleteLater because its own cross may have started this refresh: deleting it at
    // once would destroy the button while its click is still being delivered.
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The clear action is captured by value since it runs at a later click, long after addChip has
    // returned. It only changes the filter; the shared handler then redraws and reloads for each
    // kind of chip.
    const auto addChip = [this](const QString& key, const QString& text, std::function<void()> clear) {
        QToolButton* cross = nullptr;
        QFrame* chip = Cards::filterChip(key, text, &cross);
        connect(cross, &QToolButton::clicked, this, [this, clear] {
            clear();
            refresh();
            reload();
        });
        m_chips->addWidget(chip);
    };
    if (m_filters.technician) {
        // Stays as the label until the store's technicians include the chosen id; the next refresh
        // after that puts the name in.
        QString name = QStringLiteral("Bilinmeyen");
        for (const User& u : m_store->technicians())
            if (u.id == *m_filters.technician)
                name = u.name;
        addChip(QStringLiteral("technician"), QStringLiteral("Teknisyen: ") + name,
                [this] { m_filters.technician.reset(); });
    }
    // The chip needs both ends of the range, unlike the desktop line, which reacts to either one.
    if (m_filters.start && m_filters.end)
        addChip(QStringLiteral("dates"), Rules::rangeLine(m_filters.start, m_filters.end), [this] {
            m_filters.start.reset();
            m_filters.end.reset();
        });
    // An exact comparison of doubles works for the reset, because the chip's action assigns the
    // very constant that is compared here.
    if (m_filters.thresholdKm != QrLocationLogFilters::kDefaultThresholdKm)
        addChip(QStringLiteral("distance"),
                QStringLiteral("Mesafe: ") + Rules::oneDecimal(m_filters.thresholdKm) + QStringLiteral("km"), [this] {
                    m_filters.thresholdKm = QrLocationLogFilters::kDefaultThresholdKm;
                    m_distanceField->setText(QStringLiteral("1.0"));
                });
    m_chipRow->setVisible(m_chips->count() > 0);
}

// Drops the technician, the dates and the threshold in one assignment. The field's text has to be
// written separately, as refresh does not touch it; the technician box needs nothing here because
// refresh reselects its first entry.
void QRLocationIntelligenceScreen::resetFilters()
{
    m_filters = {};
    m_distanceField->setText(QStringLiteral("1.0"));
    refresh();
    reload();
}

void QRLocationIntelligenceScreen::showDesktopDateRangeDialog()
{
    // Opens with the current range. Both dates come back as optionals and are stored as they are,
    // so a result without dates removes the filter.
    QrLocationLogDialogs::openDateRange(this, m_filters.start, m_filters.end,
                                        [this](std::optional<QDate> start, std::optional<QDate> end) {
                                            m_filters.start = start;
                                            m_filters.end = end;
                                            refresh();
                                            reload();
                                        });
}

void QRLocationIntelligenceScreen::showMobileFilterDialog()
{
    // Copies the dates and the threshold one by one and leaves the technician alone, since that is
    // chosen in the header's box. The reload sends the whole of m_filters, so it also applies a
    // technician picked there earlier.
    QrLocationLogDialogs::openFilters(this, m_filters, [this](const QrLocationLogFilters& chosen) {
        m_filters.start = chosen.start;
        m_filters.end = chosen.end;
        m_filters.thresholdKm = chosen.thresholdKm;
        m_distanceField->setText(Rules::oneDecimal(m_filters.thresholdKm));
        refresh();
        reload();
    });
}

void QRLocationIntelligenceScreen::showEventDetails(const QRLocationEvent& e)
{
    // The dialog receives the event and a callback; the screen's part is the success message shown
    // when that callback runs. The list and the filters are not reloaded.
    QrLocationLogDialogs::openEventDetails(this, e, [this] { showSuccess(QStringLiteral("Geçersiz aktivite raporlandı")); });
}
