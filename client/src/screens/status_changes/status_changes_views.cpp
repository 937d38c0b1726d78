// The two layouts of the status-change dashboard: pure builders over the
// screen's state; only the controls change anything.
#include "screens/status_changes/status_changes_dashboard.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/data_table.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/page_scaffold.h"
#include "screens/status_changes/status_change_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "components/app_bars.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// refresh() discards the page on show and builds a new one from the member state, taking the
// desktop or the mobile builder according to isDesktop(). Each builder looks at m_isLoading first,
// then at m_errorMessage, and only then draws the tab chosen by m_tabIndex from the detailed rows
// and the two stats objects. On mobile the period header is built in all three states; on desktop
// it belongs to the data page. m_scroll and m_tabs point into the current page, so refresh()
// clears them first, and buildDesktopContent() sets m_scroll before a table needs it. Export
// buttons go through startsRequest(), and nothingToExport() is the already finished task they
// return during loading.
QCoro::Task<void> nothingToExport()
{
    co_return;
}

namespace Rules = StatusChangeRules;
namespace W = StatusChangeWidgets;

// A title's position here is the value of m_tabIndex: 0 overview, 1 activations, 2 deactivations.
// buildMobileContent(), buildDesktopHeaderSection() and buildDesktopTabContent() compare against
// these numbers, so moving or inserting a title means changing those comparisons too.
const QStringList kStatusTabs{QStringLiteral("Genel Bakış"), QStringLiteral("Aktivasyonlar"),
                              QStringLiteral("Deaktivasyonlar")};

// The button has no parent when it is returned; the caller must put it into a layout, which hands
// it to the widget that layout sits on. An empty icon name gives a button with text only.
QPushButton* statusOutlinedButton(const QString& name, const QString& text, const QString& icon, const QColor& color,
                                  int textSize = 13)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty())
        button->setIcon(AppIcons::icon(icon, color, 18));
    // QString::arg replaces every occurrence of the lowest remaining marker, so the first call
    // sets both the text and the border colour through %1. The size and the hover tint then go to
    // %2 and %3, which means the calls must stay in marker order.
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 8px;"
                                         " padding: 6px 12px; font-weight: 600; font-size: %2px; }"
                                         "QPushButton:hover { background: %3; }")
                              .arg(AppColors::css(color))
                              .arg(textSize)
                              .arg(AppColors::css(AppColors::withOpacity(color, 8))));
    return button;
}

// The hover background is round because the 16px radius is half of the fixed 32px side; change
// both together. The arrow does nothing until the caller connects its clicked signal.
QPushButton* statusArrow(const QString& name, bool forward, const QColor& color)
{
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcons::icon(forward ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left"), color, 22));
    button->setFixedSize(32, 32);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 16px; }"
                                         "QPushButton:hover { background: rgba(0,0,0,20); }"));
    return button;
}

// One figure card: an icon, the label and one or two figures.
QWidget* statusFigureTile(const QString& icon, const QString& label, const QList<std::pair<QString, QColor>>& figures,
                          const QColor& iconColor, const QColor& border = QColor())
{
    auto* tile = new QFrame;
    tile->setObjectName(QStringLiteral("statusFigure"));
    tile->setProperty("label", label);
    // The figures are repeated as one dynamic property, so the tile's content can be read without
    // searching its labels. The pair "+3" and "2" is stored as "+3|2", and a single figure is
    // stored without a bar.
    QStringList texts;
    for (const auto& f : figures)
        texts.append(f.first);
    tile->setProperty("value", texts.join(QLatin1Char('|')));
    // A default constructed QColor is invalid, which is how a left-out border argument is
    // recognised and replaced by a tint of the icon colour.
    tile->setStyleSheet(QStringLiteral("QFrame#statusFigure { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(AppColors::css(AppColors::withOpacity(iconColor, 5)),
                                 AppColors::css(border.isValid() ? border : AppColors::withOpacity(iconColor, 20))));
    auto* column = Box::column(tile, {10, 12, 10, 12}, 6);
    column->addWidget(new IconView(icon, iconColor, 24), 0, Qt::AlignHCenter);
    QLabel* caption = AppTypography::bodySmall().withColor(W::kGrey).label(label);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // This stretch and the one after the loop take equal shares of the spare width, which keeps
    // the figures centred under the caption.
    row->addStretch(1);
    for (int i = 0; i < figures.size(); ++i) {
        // The thin bar goes in front of every figure but the first, so two figures get one
        // separator and a single figure gets none.
        if (i > 0) {
            auto* bar = new QFrame;
            bar->setFixedSize(1, 18);
            bar->setStyleSheet(QStringLiteral("background: #BDBDBD;"));
            row->addWidget(bar);
        }
        row->addWidget(AppTypography::titleMedium().withSize(15).withWeight(700).withColor(figures[i].second)
                           .label(figures[i].first));
    }
    row->addStretch(1);
    column->addLayout(row);
    return tile;
}

// Both tab styles keep a 3px bottom border on unselected tabs as well, only transparent, so
// choosing a tab changes the colour and does not shift the text. onPrimary picks the
// white-on-colour variant for the mobile header.
QTabBar* statusTabBar(int index, bool onPrimary)
{
    auto* tabs = new QTabBar;
    tabs->setObjectName(QStringLiteral("statusTabs"));
    tabs->setExpanding(true);
    tabs->setDrawBase(false);
    for (const QString& t : kStatusTabs)
        tabs->addTab(t);
    // QTabBar emits currentChanged when the first tab is added and again when this call moves the
    // index. Nothing is connected yet at this point, so building a bar does not count as the user
    // choosing a tab; buildTabBar() connects afterwards for that reason.
    tabs->setCurrentIndex(index);
    tabs->setStyleSheet(onPrimary
                            ? QStringLiteral("QTabBar::tab { background: transparent; color: rgba(255,255,255,180); padding: 10px 2px;"
                                             " border: none; border-bottom: 3px solid transparent; font-size: 12px; }"
                                             "QTabBar::tab:selected { color: white; font-weight: 700; border-bottom-color: white; }")
                            : QStringLiteral("QTabBar::tab { background: transparent; color: #757575; padding: 10px 18px; border: none;"
                                             " border-bottom: 3px solid transparent; font-size: 14px; }"
                                             "QTabBar::tab:selected { color: %1; font-weight: 700; border-bottom-color: %1; }")
                                  .arg(AppColors::css(AppColors::primary)));
    return tabs;
}

// The desktop tables' columns; `kind` 0 recent changes (the row's `type`), 1 activations, 2 deactivations.
QList<RowTableModel<QJsonObject>::Column> statusTableColumns(int kind, QDateTime now)
{
    // In the mixed list each row decides for itself, and anything other than "activation", a
    // missing type included, counts as a deactivation. In the other two lists kind settles it and
    // the row's type is not read. The click handler in buildDesktopTable() repeats this test and
    // has to agree with it, or the detail would open with a different status than the table shows.
    const auto isActivation = [kind](const QJsonObject& row) {
        return kind == 0 ? row.value(QStringLiteral("type")).toString() == QLatin1String("activation") : kind == 1;
    };
    const auto colour = [isActivation](const QJsonObject& row) { return isActivation(row) ? W::kActivation : W::kDeactivation; };
    QList<RowTableModel<QJsonObject>::Column> columns{
        {{QStringLiteral("type_icon"), QString(), 0, 40},
         [colour](const QJsonObject& r) { return TableCell::withIcon(Rules::entityIcon(Rules::entityType(r)), {}, colour(r)); }},
        {{QStringLiteral("name"), QStringLiteral("Ad"), 2},
         [](const QJsonObject& r) { return TableCell::plain(Rules::text(r, "entity_name", QStringLiteral("Bilinmeyen")), {}, true); }},
        {{QStringLiteral("kind"), QStringLiteral("Tür"), 1},
         [](const QJsonObject& r) { return TableCell::plain(Rules::entityLabel(Rules::entityType(r))); }},
        {{QStringLiteral("status"), QStringLiteral("Durum"), 1},
         [isActivation](const QJsonObject& r) {
             TableCell cell = isActivation(r) ? TableCell::withIcon(QStringLiteral("check_circle"), QStringLiteral("Aktif"), W::kActivation)
                                              : TableCell::withIcon(QStringLiteral("cancel"), QStringLiteral("Pasif"), W::kDeactivation);
             // Bold is set afterwards on the finished cell, once for both outcomes.
             cell.bold = true;
             return cell;
         }},
    };
    if (kind == 2)
        columns.append({{QStringLiteral("reason"), QStringLiteral("Deaktivasyon Sebebi"), 2}, [](const QJsonObject& r) {
                            return TableCell::plain(Rules::text(r, "deactivation_reason", QStringLiteral("Belirtilmemiş")));
                        }});
    columns.append({{QStringLiteral("customer"), QStringLiteral("Müşteri"), 2},
                    [](const QJsonObject& r) { return TableCell::plain(Rules::text(r, "customer_name", QStringLiteral("Bilinmeyen"))); }});
    // Times are worked out against the moment the table was built, not the moment a cell is
    // painted, so all rows share one reference and the texts stay as they are until the page is
    // rebuilt.
    columns.append({{QStringLiteral("date"), QStringLiteral("Tarih"), 2},
                    [now](const QJsonObject& r) { return TableCell::plain(Rules::shownTime(r, now)); }});
    columns.append({{QStringLiteral("elevators"), QStringLiteral("Asansör Sayısı"), 1},
                    [isActivation](const QJsonObject& r) {
                        return TableCell::plain(QString::number(Rules::elevatorCountForEntity(r, isActivation(r))), {}, true);
                    }});
    // The column is built as a named object first because its alignment has to be changed to the
    // right before it is appended.
    TableColumn fee{QStringLiteral("fee"), QStringLiteral("Ücret"), 1};
    fee.alignment = Qt::AlignRight | Qt::AlignVCenter;
    columns.append({fee, [](const QJsonObject& r) {
                        // Only a positive fee is printed as money. A fee of 0, or a negative one,
                        // appears as "-", so a dash does not tell whether the row had no fee or a
                        // zero fee.
                        const double amount = Rules::fee(r);
                        return amount > 0 ? TableCell::plain(Rules::plainMoney(amount), {}, true) : TableCell::plain(QStringLiteral("-"));
                    }});
    return columns;
}

} // namespace

// --------------------------------------------------------------------- frame

void StatusChangesDashboard::refresh()
{
    if (hasLeft())
        return;
    // The position is read before the old scroll area is dropped. Loading and error pages have no
    // scroll area, so a refresh that follows one of them starts from 0 and the new page opens at
    // the top.
    const int offset = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // Both pointers refer to children of the page about to go. The builders set them again only in
    // the states that have a scroll area or tabs, so without this reset a loading page would leave
    // m_scroll aimed at a widget waiting for deletion.
    m_scroll = nullptr;
    m_tabs = nullptr;
    // The old body is taken out of the layout and hidden at once, but destroyed only when control
    // is back in the event loop. The call may come from a click on a button inside that body, and
    // deleting it here would destroy the sender while its handler is still running.
    if (m_body) {
        m_page->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = isDesktop() ? buildDesktopContent() : buildMobileContent();
    m_page->addWidget(m_body);
    // A new scroll bar has no range until its page has been laid out, and setValue() clamps to the
    // range, so setting the offset right here would end up at 0. The zero timer waits for the
    // event loop. If the new page is shorter, the clamp works in our favour: offset 900 in a range
    // of 0 to 400 becomes 400.
    if (m_scroll)
        QTimer::singleShot(0, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll), offset] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(offset);
        });
}

// Used by both headers; it also records the bar in m_tabs, which stays valid until the next
// refresh() clears it. Passing this as the timer's context drops the pending tab switch if the
// dashboard is destroyed before it fires.
QTabBar* StatusChangesDashboard::buildTabBar(bool onPrimary)
{
    m_tabs = statusTabBar(m_tabIndex, onPrimary);
    // the switch rebuilds the page, this bar included: after the signal
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        QTimer::singleShot(0, this, [this, index] { selectTab(index); });
    });
    return m_tabs;
}

// Returns the five summary tiles without a parent, in display order, for the mobile grid and the
// desktop row. Ownership passes to the caller, who must add every tile to a layout. The counts
// come from the stats objects, while the money comes from summing the detailed rows.
QList<QWidget*> StatusChangesDashboard::buildOverviewTiles()
{
    const double added = Rules::feeTotal(m_detailedActivations);
    const double removed = Rules::feeTotal(m_detailedDeactivations);
    // With 500 added and 800 removed the net is -300, which gives the deactivation colour and the
    // falling arrow. A net of exactly 0 takes the positive side.
    const double net = added - removed;
    const QColor netColour = net >= 0 ? W::kActivation : W::kDeactivation;
    // Builds the two figures for one entity key. Activations get a plus sign even at zero ("+0");
    // deactivations are shown without a sign whichever way the count is stored, so both -2 and 2
    // appear as "2".
    const auto pair = [this](const QString& key) {
        return QList<std::pair<QString, QColor>>{
            {QStringLiteral("+") + QString::number(Rules::count(m_activationStats, key)), W::kActivation},
            {QString::number(std::abs(Rules::count(m_deactivationStats, key))), W::kDeactivation}};
    };
    return {statusFigureTile(QStringLiteral("business"), QStringLiteral("Binalar"), pair(QStringLiteral("building")), W::kDark),
            statusFigureTile(QStringLiteral("elevator"), QStringLiteral("Asansörler"), pair(QStringLiteral("elevator")), W::kDark),
            statusFigureTile(QStringLiteral("add_circle"), QStringLiteral("Bakıma Eklenen"),
                             {{Rules::plainMoney(added), W::kActivation}}, W::kActivation),
            statusFigureTile(QStringLiteral("remove_circle"), QStringLiteral("Bakımdan Çıkan"),
                             {{Rules::plainMoney(removed), W::kDeactivation}}, W::kDeactivation),
            statusFigureTile(net >= 0 ? QStringLiteral("trending_up") : QStringLiteral("trending_down"),
                             QStringLiteral("Net Değişim"), {{Rules::plainMoney(net), netColour}}, netColour, netColour)};
}

// Gives "2024 Yılı" in the yearly view, and the month's name followed by the year otherwise. The
// heading over the mobile recent changes uses it; the chip in the mobile header writes its own
// text without the "Yılı" suffix.
QString StatusChangesDashboard::mobilePeriodName() const
{
    return m_period.yearly ? QString::number(m_period.year) + QStringLiteral(" Yılı")
                           : Rules::monthName(m_period.month) + QLatin1Char(' ') + QString::number(m_period.year);
}

// -------------------------------------------------------------- small screen

QWidget* StatusChangesDashboard::buildMobileContent()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("statusMobilePage"));
    page->setStyleSheet(QStringLiteral("#statusMobilePage { background: %1; }").arg(AppColors::background.name()));
    auto* column = Box::column(page, {0, 0, 0, 0}, 0);
    column->addWidget(buildMobileHeader());
    // Loading wins over an error, so a message left from an earlier request stays hidden while a
    // new one runs.
    if (m_isLoading) {
        column->addWidget(new LoadingIndicator(30), 1, Qt::AlignCenter);
    } else if (!m_errorMessage.isEmpty()) {
        QLabel* error = AppTypography::bodyMedium().withColor(W::kDark).label(m_errorMessage);
        error->setObjectName(QStringLiteral("statusErrorText"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        column->addWidget(error, 1);
    } else {
        // Index 0 is the overview; the other two tabs share one builder, whose argument is true
        // only for index 2, the deactivations.
        QWidget* tab = m_tabIndex == 0 ? buildOverviewTab() : buildListTab(m_tabIndex == 2);
        // Only this branch sets m_scroll. In the other two it stays null, which tells refresh()
        // that there is no position to restore.
        m_scroll = verticalScrollArea(tab, page);
        column->addWidget(m_scroll, 1);
    }
    auto* bar = new CustomAppBar({.title = QStringLiteral("Durum Değişiklikleri")});
    return new PageScaffold(bar, page);
}

// Stacks the period selector above the tab bar. The selector needs just one pair of arrows because
// the current view decides whether a step is a year or a month.
QWidget* StatusChangesDashboard::buildMobileHeader()
{
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("statusMobileHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#statusMobileHeader { background: %1; }").arg(AppColors::css(AppColors::primary)));
    auto* column = Box::column(header, {8, 0, 8, 0}, 4);
    auto* selector = new QHBoxLayout;
    QPushButton* back = statusArrow(QStringLiteral("statusPeriodBack"), false, Qt::white);
    QPushButton* forward = statusArrow(QStringLiteral("statusPeriodForward"), true, Qt::white);
    const QString text = m_period.yearly ? QString::number(m_period.year)
                                         : Rules::monthName(m_period.month) + QLatin1Char(' ') + QString::number(m_period.year);
    auto* chipButton = new QPushButton(text);
    chipButton->setObjectName(QStringLiteral("statusPeriodChip"));
    chipButton->setCursor(Qt::PointingHandCursor);
    // Right-to-left direction is used here only to swap the order of icon and text within the
    // button.
    chipButton->setLayoutDirection(Qt::RightToLeft); // the icon after the text
    chipButton->setIcon(AppIcons::icon(m_period.yearly ? QStringLiteral("unfold_more") : QStringLiteral("unfold_less"),
                                       Qt::white, 18));
    // The 17px radius in the style below is half of this height, which gives the chip its fully
    // rounded ends.
    chipButton->setFixedHeight(34);
    chipButton->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,40); color: white; border: none;"
                                             " border-radius: 17px; padding: 0px 14px; font-size: 15px; font-weight: 600; }"));
    // The view is checked at the moment of the click and not when the button is built, so the step
    // follows the period in force then.
    connect(back, &QPushButton::clicked, this, [this] { m_period.yearly ? previousYear() : previousMonth(); });
    connect(forward, &QPushButton::clicked, this, [this] { m_period.yearly ? nextYear() : nextMonth(); });
    connect(chipButton, &QPushButton::clicked, this, [this] { toggleYearlyView(); });
    selector->addStretch(1);
    selector->addWidget(back);
    selector->addWidget(chipButton);
    selector->addWidget(forward);
    selector->addStretch(1);
    column->addLayout(selector);
    column->addWidget(buildTabBar(true));
    return header;
}

// The trailing stretch takes the spare height, so the two cards stay at the top instead of
// spreading over a tall window.
QWidget* StatusChangesDashboard::buildOverviewTab()
{
    auto* tab = new QWidget;
    auto* column = Box::column(tab, {12, 12, 12, 24}, 12);
    column->addWidget(buildCombinedStatusCards());
    column->addWidget(buildRecentChangesTable());
    column->addStretch(1);
    return tab;
}

// Places the shared overview tiles in a grid. The number per row depends on the dashboard's width
// at the time of building, so a resize by itself does not rewrap them; the next refresh does.
QWidget* StatusChangesDashboard::buildCombinedStatusCards()
{
    QVBoxLayout* column = nullptr;
    QFrame* card = W::card(QStringLiteral("statusSummaryCard"), 12, 12, &column);
    column->addWidget(W::titleLine({}, QStringLiteral("Durum Değişiklikleri Özeti"), W::kDark, 15));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    const QList<QWidget*> tiles = buildOverviewTiles();
    // one row of five on a wide page, wrapped on a narrow one
    const int perRow = width() >= 700 ? 5 : 3;
    // Integer division gives the row and the remainder gives the column. With three per row, tile
    // 4 lands in row 1, column 1, leaving the last cell of that row empty; with five per row all
    // the tiles stay in row 0.
    for (int i = 0; i < tiles.size(); ++i)
        grid->addWidget(tiles[i], i / perRow, i % perRow);
    column->addLayout(grid);
    return card;
}

// Merges activations and deactivations through Rules::recentChanges(), limited by
// kRecentOnSmallScreens, and lays them out as a plain grid of labels rather than the desktop's
// table view.
QWidget* StatusChangesDashboard::buildRecentChangesTable()
{
    const Rules::Rows recent =
        Rules::recentChanges(m_detailedActivations, m_detailedDeactivations, kRecentOnSmallScreens, true, now());
    QVBoxLayout* column = nullptr;
    QFrame* card = W::card(QStringLiteral("statusRecentCard"), 12, 12, &column);
    // Set before the early return below, so the card carries its row count for an empty period
    // too, as 0.
    card->setProperty("rows", int(recent.size()));
    if (recent.isEmpty()) {
        QLabel* none = AppTypography::bodyMedium().withColor(W::kGrey).label(QStringLiteral("Bu dönemde durum değişikliği bulunmamaktadır."));
        none->setWordWrap(true);
        column->addWidget(none);
        return card;
    }
    column->addWidget(W::titleLine({}, mobilePeriodName() + QStringLiteral(" Durum Değişiklikleri"), W::kDark, 15));
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    const QStringList headers{QStringLiteral("Tarih"), QStringLiteral("İsim"), QStringLiteral("Tür"), QStringLiteral("Değişiklik"),
                              QStringLiteral("Müşteri")};
    for (int c = 0; c < headers.size(); ++c)
        grid->addWidget(AppTypography::bodySmall().withWeight(700).withColor(W::kDark).label(headers[c]), 0, c);
    // The clock is read once for the whole loop, so two rows with the same timestamp cannot show
    // different texts because time passed between them.
    const QDateTime at = now();
    for (int r = 0; r < recent.size(); ++r) {
        const QJsonObject& row = recent[r];
        // The status here comes from is_active, unlike the desktop table, which reads type for its
        // mixed list. A row without the field reads as false and is labelled "Pasif".
        const bool active = row.value(QStringLiteral("is_active")).toBool();
        const QStringList cells{Rules::shownTime(row, at), Rules::text(row, "entity_name", QStringLiteral("Bilinmeyen")),
                                Rules::entityLabel(Rules::entityType(row))};
        // Grid row 0 holds the headers, so entry r goes to row r + 1. This loop fills columns 0 to
        // 2; the status chip and the customer are added separately as columns 3 and 4, and all
        // five must stay in the order of the headers above.
        for (int c = 0; c < cells.size(); ++c)
            grid->addWidget(AppTypography::bodySmall().withColor(W::kDark).label(cells[c]), r + 1, c);
        grid->addWidget(W::chip(active ? QStringLiteral("Aktif") : QStringLiteral("Pasif"),
                                active ? W::kActivation : QColor(0xC6, 0x28, 0x28),
                                active ? QColor(0xE8, 0xF5, 0xE9) : QColor(0xFF, 0xEB, 0xEE)),
                        r + 1, 3);
        grid->addWidget(AppTypography::bodySmall().withColor(W::kDark).label(Rules::text(row, "customer_name")), r + 1, 4);
    }
    auto* sideways = new QScrollArea;
    sideways->setObjectName(QStringLiteral("statusRecentScroll"));
    // The scroll area takes ownership of the table here. The table goes in its own sideways
    // scroller so that long names widen the table and not the page.
    sideways->setWidget(table);
    sideways->setWidgetResizable(true);
    sideways->setFrameShape(QFrame::NoFrame);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideways->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The vertical bar is switched off, so the area has to be tall enough for all the rows or the
    // last ones could not be reached. The extra 16 pixels leave room for the horizontal bar: a
    // table 200 high gets at least 216. This must come after the grid is filled, since the size
    // hint depends on its rows.
    sideways->setMinimumHeight(table->sizeHint().height() + 16);
    sideways->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column->addWidget(sideways);
    return card;
}

// One builder for both list tabs: the flag selects colour, counts, rows and wording together at
// the top, so the rest need not care which list it draws. The summary card comes first, then the
// cards for the individual rows.
QWidget* StatusChangesDashboard::buildListTab(bool deactivations)
{
    const QColor colour = deactivations ? W::kDeactivation : W::kActivation;
    const EntityStatusCounts& stats = deactivations ? m_deactivationStats : m_activationStats;
    const Rules::Rows& rows = deactivations ? m_detailedDeactivations : m_detailedActivations;
    auto* tab = new QWidget;
    auto* column = Box::column(tab, {12, 12, 12, 24}, 12);
    QVBoxLayout* summary = nullptr;
    QFrame* card = W::card(QStringLiteral("statusListSummary"), 12, 12, &summary);
    const QString what = deactivations ? QStringLiteral("Deaktivasyon İstatistikleri") : QStringLiteral("Aktivasyon İstatistikleri");
    // The yearly view puts the year in front, as in "2024 Yılı Aktivasyon İstatistikleri"; the
    // monthly view shows the bare title, as the header's chip already names the month.
    summary->addWidget(W::titleLine({}, m_period.yearly ? QString::number(m_period.year) + QStringLiteral(" Yılı ") + what : what,
                                    W::kDark, 15));
    auto* counters = new QHBoxLayout;
    // The strings are narrow literals. The labels contain Turkish letters and are therefore
    // decoded as UTF-8, while the icon names and keys are plain ASCII and can be read as Latin-1.
    // A label decoded as Latin-1 would come out garbled.
    const struct {
        const char* icon;
        const char* label;
        const char* key;
    } items[] = {{"people", "Müşteriler", "customer"}, {"business", "Binalar", "building"}, {"elevator", "Asansörler", "elevator"}};
    for (const auto& item : items) {
        const int n = Rules::count(stats, QString::fromLatin1(item.key));
        // the double counter in its one-figure form
        auto* counter = new QWidget;
        counter->setObjectName(QStringLiteral("statusCounter"));
        counter->setProperty("label", QString::fromUtf8(item.label));
        // A deactivation count is shown without its sign, so -4 becomes "4". The visible figure
        // below is read back from this property, which keeps the two from drifting apart.
        counter->setProperty("value", QString::number(deactivations ? std::abs(n) : n));
        auto* c = new QVBoxLayout(counter);
        c->setSpacing(4);
        c->addWidget(new IconBox(QString::fromLatin1(item.icon), W::kDeactivation, AppColors::withOpacity(W::kDeactivation, 10),
                                 40, 22, 20),
                     0, Qt::AlignHCenter);
        QLabel* label = AppTypography::bodySmall().withColor(W::kGrey).label(QString::fromUtf8(item.label));
        label->setAlignment(Qt::AlignCenter);
        c->addWidget(label);
        QLabel* figure = AppTypography::titleMedium().withSize(18).withWeight(700).withColor(colour)
                             .label(counter->property("value").toString());
        figure->setAlignment(Qt::AlignCenter);
        c->addWidget(figure);
        counters->addWidget(counter, 1);
    }
    summary->addLayout(counters);
    summary->addWidget(W::divider());
    auto* total = new QHBoxLayout;
    total->addWidget(AppTypography::bodyMedium().withColor(W::kDark).label(QStringLiteral("Toplam: ")));
    // The total is summed from the detailed rows, while the counters above come from the stats
    // object, so the two depend on different data being loaded for the same period.
    QLabel* amount = AppTypography::titleMedium().withWeight(700).withColor(colour).label(Rules::currency(Rules::feeTotal(rows)));
    amount->setObjectName(QStringLiteral("statusListTotal"));
    total->addWidget(amount);
    total->addStretch(1);
    summary->addLayout(total);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* excel = new QPushButton(AppIcons::icon(QStringLiteral("download"), Qt::white, 18), QStringLiteral("Excel"));
    excel->setObjectName(QStringLiteral("statusMobileExcel"));
    auto* pdf = new QPushButton(AppIcons::icon(QStringLiteral("picture_as_pdf"), Qt::white, 18), QStringLiteral("PDF"));
    pdf->setObjectName(QStringLiteral("statusMobilePdf"));
    // Pairs each button with its fill colour so that both share one style. The two pairs must
    // deduce to the same type for the braced list to compile, which is why the second colour is
    // written as a QColor.
    for (auto [b, c] : {std::pair{excel, W::kActivation}, std::pair{pdf, QColor(0xD3, 0x2F, 0x2F)}}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(40);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                        " padding: 8px; font-weight: 600; }")
                             .arg(AppColors::css(c)));
        buttons->addWidget(b, 1);
    }
    // The second argument of exportList() picks the format: false for Excel, true for PDF. The
    // list is fixed by the captured flag when the button is built, not looked up from the current
    // tab on a click.
    startsRequest(excel, [this, deactivations] { return exportList(deactivations, false); });
    startsRequest(pdf, [this, deactivations] { return exportList(deactivations, true); });
    summary->addLayout(buttons);
    column->addWidget(card);
    column->addWidget(buildListCards(deactivations));
    column->addStretch(1);
    return tab;
}

// Returns either one notice card or a column with a card per row, so the caller can add the result
// without checking for an empty list.
QWidget* StatusChangesDashboard::buildListCards(bool deactivations)
{
    const Rules::Rows& rows = deactivations ? m_detailedDeactivations : m_detailedActivations;
    if (rows.isEmpty()) {
        QVBoxLayout* column = nullptr;
        QFrame* card = W::card(QStringLiteral("statusListEmpty"), 12, 16, &column);
        // The period is a sentence opening that the notice completes: "2024 yılında aktivasyon
        // bulunmamaktadır." for a year, or "2024 yılı", the month's name and "ayında" for a month.
        const QString period = m_period.yearly ? QString::number(m_period.year) + QStringLiteral(" yılında")
                                               : QString::number(m_period.year) + QStringLiteral(" yılı ") +
                                                     Rules::monthName(m_period.month) + QStringLiteral(" ayında");
        auto* row = new QHBoxLayout;
        row->addWidget(new IconView(QStringLiteral("info_outline"), W::kGrey, 22));
        QLabel* text = AppTypography::bodyMedium().withColor(W::kGrey)
                           .label(period + (deactivations ? QStringLiteral(" deaktivasyon bulunmamaktadır.")
                                                          : QStringLiteral(" aktivasyon bulunmamaktadır.")));
        text->setObjectName(QStringLiteral("statusListEmptyText"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addLayout(row);
        return card;
    }
    auto* list = new QWidget;
    auto* column = Box::column(list, {0, 0, 0, 0}, 10);
    for (const QJsonObject& row : rows)
        column->addWidget(buildListCard(row, deactivations));
    return list;
}

// The whole card is clickable and opens the detail of its row. Missing texts fall back to "-" or a
// fixed wording, so a sparse row still produces a complete card.
QWidget* StatusChangesDashboard::buildListCard(const QJsonObject& row, bool deactivations)
{
    const QColor colour = deactivations ? W::kDeactivation : W::kActivation;
    auto* card = new ClickableFrame;
    card->setObjectName(QStringLiteral("statusChangeCard"));
    card->setStyleSheet(QStringLiteral("QFrame#statusChangeCard { background: white; border: 1px solid %1; border-left: 4px solid %2;"
                                       " border-radius: 10px; }")
                            .arg(AppColors::css(AppColors::withOpacity(colour, 25)), AppColors::css(colour)));
    auto* column = Box::column(card, {12, 10, 12, 10}, 6);
    const QString type = Rules::entityType(row);
    // A deactivation is titled with the building's name whatever the entity type is, whereas an
    // activation uses Rules::displayName(). The title is also stored as a property, since the
    // label showing it may be elided.
    const QString name = deactivations ? Rules::text(row, "building_name", QStringLiteral("-"))
                                       : Rules::displayName(row, QStringLiteral("-"));
    card->setProperty("title", name);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconView(Rules::entityIcon(type), colour, 22));
    // This label is created by hand because label() on a typography style makes its own widget;
    // applyTo() puts the same style on an existing one, here one that shortens long names to fit
    // beside the chip.
    auto* title = new ElidedLabel(name, 1);
    AppTypography::titleMedium().withColor(W::kDark).applyTo(title);
    head->addWidget(title, 1);
    head->addWidget(W::chip(Rules::entityLabel(type), colour));
    column->addLayout(head);
    // Adds one grey line with an icon to the card. It holds column by reference, which is fine
    // because it is called only while this function runs; lines appear in the order of the calls.
    const auto line = [&column](const QString& icon, const QString& text) {
        auto* l = new QHBoxLayout;
        l->setSpacing(6);
        l->addWidget(new IconView(icon, W::kGrey, 16));
        l->addWidget(AppTypography::bodySmall().withColor(W::kGrey).label(text), 1);
        column->addLayout(l);
    };
    line(QStringLiteral("person"), Rules::text(row, "customer_name", QStringLiteral("-")));
    line(QStringLiteral("location_on"), Rules::location(row));
    auto* last = new QHBoxLayout;
    last->setSpacing(6);
    last->addWidget(new IconView(QStringLiteral("calendar_today"), W::kGrey, 16));
    last->addWidget(AppTypography::bodySmall().withColor(W::kGrey).label(Rules::shownTime(row, now())), 1);
    last->addWidget(new IconView(QStringLiteral("payments"), colour, 16));
    last->addWidget(AppTypography::bodySmall().withWeight(700).withColor(colour).label(Rules::currency(Rules::fee(row))));
    column->addLayout(last);
    // A deactivation gets this box even when no reason was recorded, with "Belirtilmemiş" in its
    // place. The note below behaves differently: it may appear on either kind of card, and an
    // empty one is left out.
    if (deactivations)
        column->addWidget(W::tintedBox(QStringLiteral("statusCardReason"),
                                       Rules::text(row, "deactivation_reason", QStringLiteral("Belirtilmemiş")), W::kDeactivation));
    const QString note = Rules::text(row, "additional_note");
    if (!note.isEmpty())
        column->addWidget(W::tintedBox(QStringLiteral("statusCardNote"), note, W::kGrey));
    // The row is captured by value, so the card keeps its own data even if the lists behind it are
    // replaced before the click. The flag is inverted because openDetail() is given true for an
    // activation, as in buildDesktopTable().
    connect(card, &ClickableFrame::clicked, this, [this, row, deactivations] { openDetail(row, !deactivations); });
    return card;
}

// ------------------------------------------------------------------- desktop

QWidget* StatusChangesDashboard::buildDesktopContent()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("statusDesktopPage"));
    page->setStyleSheet(QStringLiteral("#statusDesktopPage { background: %1; }").arg(AppColors::background.name()));
    auto* column = Box::column(page, {0, 0, 0, 0});
    if (m_isLoading) {
        column->addWidget(new LoadingIndicator(36), 1, Qt::AlignCenter);
        return page;
    }
    // Reached only when nothing is loading. The stretches above and below centre the icon, the
    // message and the retry button vertically.
    if (!m_errorMessage.isEmpty()) {
        auto* box = new QVBoxLayout;
        box->setSpacing(12);
        box->addStretch(1);
        box->addWidget(new IconView(QStringLiteral("error_outline"), AppColors::primary, 56), 0, Qt::AlignHCenter);
        QLabel* text = AppTypography::bodyLarge().withColor(W::kDark).label(QStringLiteral("Hata: ") + m_errorMessage);
        text->setObjectName(QStringLiteral("statusErrorText"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        box->addWidget(text);
        QPushButton* retryButton = statusOutlinedButton(QStringLiteral("statusRetryButton"), QStringLiteral("Yeniden Dene"),
                                                        QStringLiteral("refresh"), AppColors::primary);
        connect(retryButton, &QPushButton::clicked, this, [this] { retry(); });
        box->addWidget(retryButton, 0, Qt::AlignHCenter);
        box->addStretch(1);
        column->addLayout(box, 1);
        return page;
    }
    // the one page scroll exists before the tables, which grow inside it
    m_scroll = new QScrollArea(page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("statusDesktopInner"));
    inner->setStyleSheet(QStringLiteral("#statusDesktopInner { background: %1; }").arg(AppColors::background.name()));
    auto* cards = Box::column(inner, {24, 24, 24, 24}, 24);
    QVBoxLayout* header = nullptr;
    QFrame* headerCard = W::card(QStringLiteral("statusHeaderCard"), 16, 24, &header);
    header->addWidget(buildDesktopHeaderSection());
    cards->addWidget(headerCard);
    QVBoxLayout* content = nullptr;
    QFrame* contentCard = W::card(QStringLiteral("statusContentCard"), 16, 24, &content);
    // The table inside this content hands m_scroll to its view as the scroll host, so this call
    // has to stay below the creation of the scroll area.
    content->addWidget(buildDesktopTabContent());
    cards->addWidget(contentCard);
    cards->addStretch(1);
    m_scroll->setWidget(inner);
    column->addWidget(m_scroll);
    return page;
}

// The title row holds the export buttons and the period navigator; below it come the tabs and the
// summary of the chosen tab. The matching table is built separately by buildDesktopTabContent(),
// so both must read the same m_tabIndex.
QWidget* StatusChangesDashboard::buildDesktopHeaderSection()
{
    auto* section = new QWidget;
    auto* column = Box::column(section, {0, 0, 0, 0}, 0);
    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(new IconView(QStringLiteral("analytics"), AppColors::primary, 28));
    title->addWidget(AppTypography::titleLarge().withSize(20).withWeight(700).withColor(AppColors::primary)
                         .label(QStringLiteral("Durum Değişiklikleri Analizi")));
    title->addStretch(1);
    QPushButton* pdf = statusOutlinedButton(QStringLiteral("statusPdfButton"), QStringLiteral("PDF"),
                                            QStringLiteral("picture_as_pdf"), AppColors::primary);
    QPushButton* excel = statusOutlinedButton(QStringLiteral("statusExcelButton"), QStringLiteral("Excel"),
                                              QStringLiteral("table_chart"), W::kActivation);
    QPushButton* thisMonth = statusOutlinedButton(QStringLiteral("statusThisMonthButton"), QStringLiteral("Bu Ay"),
                                                  QStringLiteral("today"), W::kDark, 12);
    // an export while the figures load has nothing to write: it ends at once
    startsRequest(pdf, [this] { return m_isLoading ? QCoro::Task<void>(nothingToExport()) : exportShownTab(true); });
    // m_isLoading is read at the click. The header is built only while it is false, but loading
    // can start while these buttons are still on screen.
    startsRequest(excel, [this] { return m_isLoading ? QCoro::Task<void>(nothingToExport()) : exportShownTab(false); });
    connect(thisMonth, &QPushButton::clicked, this, [this] { showThisMonth(); });
    title->addWidget(pdf);
    title->addWidget(excel);
    title->addWidget(thisMonth);
    title->addWidget(buildDesktopFiltersCard());
    column->addLayout(title);
    column->addSpacing(20);
    auto* tabsRow = new QHBoxLayout;
    // The stretch after the bar takes the rest of the row, so the tabs stay together on the left
    // although the bar is set to expand.
    tabsRow->addWidget(buildTabBar(false));
    tabsRow->addStretch(1);
    column->addLayout(tabsRow);
    column->addWidget(W::divider());
    column->addSpacing(24);
    // Tab 0 shows the overview tiles; the other two share one summary. The fee total is computed
    // here from the rows of the chosen list and passed in, and the same index test selects both
    // the list and the flag.
    if (m_tabIndex == 0)
        column->addWidget(buildDesktopCombinedStatusCards());
    else
        column->addWidget(buildDesktopListStats(m_tabIndex == 2, Rules::feeTotal(m_tabIndex == 2 ? m_detailedDeactivations
                                                                                                  : m_detailedActivations)));
    return section;
}

// Unlike the mobile selector, which has one pair of arrows, this one offers the year and the month
// side by side, each with its own pair and its own handlers.
QWidget* StatusChangesDashboard::buildDesktopFiltersCard()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("statusNavigator"));
    frame->setStyleSheet(QStringLiteral("QFrame#statusNavigator { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"));
    auto* row = Box::row(frame, {6, 4, 6, 4}, 4);
    QPushButton* yearBack = statusArrow(QStringLiteral("statusYearBack"), false, W::kDark);
    QPushButton* yearForward = statusArrow(QStringLiteral("statusYearForward"), true, W::kDark);
    QLabel* year = AppTypography::titleMedium().withSize(15).withWeight(700).withColor(AppColors::primary)
                       .label(QString::number(m_period.year));
    year->setObjectName(QStringLiteral("statusYearText"));
    connect(yearBack, &QPushButton::clicked, this, [this] { desktopPreviousYear(); });
    connect(yearForward, &QPushButton::clicked, this, [this] { desktopNextYear(); });
    row->addWidget(yearBack);
    row->addWidget(year);
    row->addWidget(yearForward);
    // In the yearly view the separator, the month's name and its arrows are not created at all.
    // They return when the page is rebuilt in the monthly view.
    if (!m_period.yearly) {
        auto* bar = new QFrame;
        bar->setFixedSize(1, 22);
        bar->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
        row->addWidget(bar);
        QPushButton* monthBack = statusArrow(QStringLiteral("statusMonthBack"), false, W::kDark);
        QPushButton* monthForward = statusArrow(QStringLiteral("statusMonthForward"), true, W::kDark);
        QLabel* month = AppTypography::bodyMedium().withWeight(600).withColor(W::kDark).label(Rules::shortMonthName(m_period.month));
        month->setObjectName(QStringLiteral("statusMonthText"));
        // A minimum width with centred text keeps the arrows from moving when short month names
        // differ slightly in length.
        month->setMinimumWidth(36);
        month->setAlignment(Qt::AlignCenter);
        connect(monthBack, &QPushButton::clicked, this, [this] { desktopPreviousMonth(); });
        connect(monthForward, &QPushButton::clicked, this, [this] { desktopNextMonth(); });
        row->addWidget(monthBack);
        row->addWidget(month);
        row->addWidget(monthForward);
    }
    // The text, icon and colour tell which view is in force now, not the one a click leads to:
    // "Yıllık" means the yearly view is showing.
    auto* toggle = new QPushButton(m_period.yearly ? QStringLiteral("Yıllık") : QStringLiteral("Aylık"));
    toggle->setObjectName(QStringLiteral("statusViewToggle"));
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setIcon(AppIcons::icon(m_period.yearly ? QStringLiteral("date_range") : QStringLiteral("calendar_view_month"),
                                   Qt::white, 16));
    toggle->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                         " padding: 6px 12px; font-weight: 600; }")
                              .arg(AppColors::css(m_period.yearly ? W::kActivation : W::kDeactivation)));
    connect(toggle, &QPushButton::clicked, this, [this] { desktopToggleView(); });
    row->addWidget(toggle);
    return frame;
}

// Shows the same tiles as the mobile summary, but in a single row that does not wrap; the equal
// stretch factors divide the width evenly among them.
QWidget* StatusChangesDashboard::buildDesktopCombinedStatusCards()
{
    auto* section = new QWidget;
    auto* column = Box::column(section, {0, 0, 0, 0}, 12);
    column->addWidget(AppTypography::titleMedium().withWeight(700).withColor(W::kDark).label(QStringLiteral("Durum Değişiklikleri Özeti")));
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    for (QWidget* tile : buildOverviewTiles())
        row->addWidget(tile, 1);
    column->addLayout(row);
    return section;
}

// Three tiles for one list: buildings, elevators and the fee total. The caller supplies the total,
// so this function reads only the stats object.
QWidget* StatusChangesDashboard::buildDesktopListStats(bool deactivations, double feeTotal)
{
    const QColor colour = deactivations ? W::kDeactivation : W::kActivation;
    const EntityStatusCounts& stats = deactivations ? m_deactivationStats : m_activationStats;
    auto* section = new QWidget;
    auto* column = Box::column(section, {0, 0, 0, 0}, 12);
    column->addWidget(AppTypography::titleMedium().withWeight(700).withColor(W::kDark)
                          .label(deactivations ? QStringLiteral("Deaktivasyon Özeti") : QStringLiteral("Aktivasyon Özeti")));
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    // The absolute value is taken for both lists here, so a negative count for deactivations loses
    // its sign and one for activations would too.
    row->addWidget(statusFigureTile(QStringLiteral("business"), QStringLiteral("Binalar"),
                                    {{QString::number(std::abs(Rules::count(stats, QStringLiteral("building")))), colour}}, colour),
                   1);
    row->addWidget(statusFigureTile(QStringLiteral("elevator"), QStringLiteral("Asansörler"),
                                    {{QString::number(std::abs(Rules::count(stats, QStringLiteral("elevator")))), colour}}, colour),
                   1);
    row->addWidget(statusFigureTile(QStringLiteral("payments"), QStringLiteral("Toplam Ücret"), {{Rules::plainMoney(feeTotal), colour}},
                                    colour),
                   1);
    column->addLayout(row);
    return section;
}

// Pairs the title with the content for the current tab. Index 0 and 1 are tested and everything
// else falls to the deactivations, so body is set on all paths before it is added below.
QWidget* StatusChangesDashboard::buildDesktopTabContent()
{
    const QString period = Rules::periodText(m_period);
    QString title;
    QWidget* body = nullptr;
    if (m_tabIndex == 0) {
        title = period + QStringLiteral(" Durum Değişiklikleri");
        body = buildDesktopRecentChangesTable();
    } else if (m_tabIndex == 1) {
        title = period + QStringLiteral(" Aktivasyon Listesi");
        body = buildDesktopList(false);
    } else {
        title = period + QStringLiteral(" Deaktivasyon Listesi");
        body = buildDesktopList(true);
    }
    auto* section = new QWidget;
    auto* column = Box::column(section, {0, 0, 0, 0}, 16);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new IconBox(QStringLiteral("table_chart"), AppColors::primary, AppColors::withOpacity(AppColors::primary, 10), 36,
                                20, 8));
    QLabel* text = AppTypography::titleMedium().withWeight(700).withColor(W::kDark).label(title);
    text->setObjectName(QStringLiteral("statusContentTitle"));
    head->addWidget(text, 1);
    column->addLayout(head);
    column->addWidget(body);
    return section;
}

// Uses the desktop's own limit, kRecentOnDesktop, and hands the merged rows over as kind 0, which
// makes the table judge each row by its type. An empty result gives a notice instead of a table
// with only a header.
QWidget* StatusChangesDashboard::buildDesktopRecentChangesTable()
{
    const Rules::Rows recent = Rules::recentChanges(m_detailedActivations, m_detailedDeactivations, kRecentOnDesktop, false, now());
    if (recent.isEmpty()) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("statusEmptyNotice"));
        auto* row = Box::row(box, {16, 24, 16, 24});
        row->addStretch(1);
        row->addWidget(new IconView(QStringLiteral("info_outline"), W::kGrey, 22));
        row->addWidget(AppTypography::bodyMedium().withColor(W::kGrey).label(QStringLiteral("Henüz durum değişikliği bulunamadı")));
        row->addStretch(1);
        return box;
    }
    return buildDesktopTable(recent, 0);
}

// The rows of the whole period are shown, with no limit as for the recent changes. An empty list
// gives a notice worded for the list that was asked for.
QWidget* StatusChangesDashboard::buildDesktopList(bool deactivations)
{
    const Rules::Rows& rows = deactivations ? m_detailedDeactivations : m_detailedActivations;
    if (rows.isEmpty()) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("statusEmptyNotice"));
        auto* column = Box::column(box, {16, 32, 16, 32}, 8);
        const QColor colour = deactivations ? W::kDeactivation : W::kActivation;
        column->addWidget(new IconView(deactivations ? QStringLiteral("cancel") : QStringLiteral("check_circle"), colour, 56), 0,
                          Qt::AlignHCenter);
        QLabel* title = AppTypography::titleMedium().withWeight(700).withColor(W::kDark)
                            .label(deactivations ? QStringLiteral("Bu dönemde deaktivasyon bulunamadı")
                                                 : QStringLiteral("Bu dönemde aktivasyon bulunamadı"));
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel* text = AppTypography::bodyMedium().withColor(W::kGrey)
                           .label(deactivations ? QStringLiteral("Seçilen dönemde deaktivasyon işlemi gerçekleşmemiş.")
                                                : QStringLiteral("Seçilen dönemde aktivasyon işlemi gerçekleşmemiş."));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        return box;
    }
    // The flag becomes the table's kind: 2 for deactivations, which adds the reason column, and 1
    // for activations. Kind 0 is left to the mixed list.
    return buildDesktopTable(rows, deactivations ? 2 : 1);
}

// Builds the view and its model together. The kind has to match the rows, because for 1 and 2 the
// status is taken from it and not checked against the data.
QWidget* StatusChangesDashboard::buildDesktopTable(const Rules::Rows& rows, int kind)
{
    auto* model = new RowTableModel<QJsonObject>(statusTableColumns(kind, now()));
    model->setShowRowNumbers(true);
    model->setRows(rows);
    model->setShownLimit(int(rows.size())); // every row of the period, inside the page's one scroll
    auto* view = new DataTableView(model);
    // The view becomes the model's owner, so both go when refresh() deletes the page. This also
    // covers the raw model pointer in the click handler: the view is the sender, and the model
    // lives as long as it does.
    model->setParent(view);
    view->setObjectName(QStringLiteral("statusTable"));
    view->setProperty("kind", kind);
    // buildDesktopContent() has set m_scroll by the time it builds the content, so the table is
    // tied to the page's scroll area; without one the view is left as it is.
    if (m_scroll)
        view->setScrollHost(m_scroll);
    connect(view, &DataTableView::rowClicked, this, [this, model, kind](int viewRow) {
        // The row is copied into a local before the detail opens, so it stays intact even if the
        // page, and the model with it, is replaced meanwhile.
        const QJsonObject row = model->row(viewRow);
        const bool activation =
            kind == 0 ? row.value(QStringLiteral("type")).toString() == QLatin1String("activation") : kind == 1;
        openDetail(row, activation);
    });
    return view;
}
