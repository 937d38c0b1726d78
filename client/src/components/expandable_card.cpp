/*
 * Builds a card whose header and details start empty, for the subclass to fill. A left release on
 * the header reaches toggleExpansion through the event filter; that flips the open state and
 * brings the arrow, shadow and details in line with it. The optional parts (place buttons, manager
 * rows, elevator rows, note boxes) are appended to the details in the order they are added.
 * offerPlace works on the buttons made by addPlaceActions, and showManager on the rows made by
 * addManagerRows, so the adding call has to come first.
 */
#include "components/expandable_card.h"

#include "layouts/box_layouts.h"
#include "components/expandable_card_parts.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shadow_effect.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

ExpandableCard::ExpandableCard(const QString& objectName, const Look& look, QWidget* parent)
    : QFrame(parent)
    , m_raise(look.raise)
    , m_arrowSize(look.arrowSize)
    , m_arrowColor(QColor::fromRgba(0xFF9E9E9E))
{
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground);
    // The shadow starts with the closed values, matching m_expanded, which is false at first;
    // without a raise no effect is set at all.
    if (m_raise) {
        auto* shadow = new ShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, 40));
        shadow->setBlurRadius(m_raise->closedBlur);
        shadow->setOffset(0, m_raise->closedDrop);
        setGraphicsEffect(shadow);
    }
    auto* column = Box::column(this, {14, 12, 14, 12}, look.spacing);
    m_header = new QWidget;
    m_header->setObjectName(look.header);
    m_header->setCursor(Qt::PointingHandCursor);
    // The header is a plain widget, so its taps are caught here rather than in a subclass of its
    // own.
    m_header->installEventFilter(this);
    m_headerRow = Box::row(m_header, {0, 0, 0, 0}, 12);
    m_arrow = new QLabel;
    column->addWidget(m_header);
    m_details = new QWidget;
    m_details->setObjectName(look.details);
    m_detailsColumn = Box::column(m_details, look.detailsMargins, look.detailsSpacing);
    column->addWidget(m_details);
    m_expander = ExpandableCardParts::makeExpander(m_details, look.durationMs, look.curve);
    showArrow();
}

ExpandableCard::~ExpandableCard() = default;

void ExpandableCard::setArrowColor(const QColor& color)
{
    m_arrowColor = color;
    showArrow();
}

// Draws the arrow from the current state and colour, so it has to run again after either changes.
void ExpandableCard::showArrow()
{
    m_arrow->setPixmap(AppIcons::pixmap(m_expanded ? QStringLiteral("keyboard_arrow_up")
                                                   : QStringLiteral("keyboard_arrow_down"),
                                        m_arrowColor, m_arrowSize));
}

bool ExpandableCard::eventFilter(QObject* watched, QEvent* event)
{
    // A child of the header that accepts the release itself, such as a push button, keeps it from
    // toggling the card. Returning true ends the event here, so the widgets around the header
    // don't handle the same tap.
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        toggleExpansion();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void ExpandableCard::toggleExpansion()
{
    // The state flips first because the arrow, the shadow and the expander all read it. The
    // subclass hook runs before the signal, so listeners find the card's own changes already made.
    m_expanded = !m_expanded;
    showArrow();
    // With the default raise, opening takes the blur from 6 to 16 and the drop from 1 to 4. A
    // widget holds one graphics effect at a time; if another kind has replaced the shadow, the
    // cast gives null and this step is skipped.
    if (m_raise)
        if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect())) {
            shadow->setBlurRadius(m_expanded ? m_raise->openBlur : m_raise->closedBlur);
            shadow->setOffset(0, m_expanded ? m_raise->openDrop : m_raise->closedDrop);
        }
    ExpandableCardParts::runExpander(m_expander, m_details, m_expanded);
    expansionToggled(m_expanded);
    emit expansionChanged(m_expanded);
}

void ExpandableCard::addPlaceActions(const PlaceActionLook& look)
{
    using ExpandableCardParts::actionButton;
    // A names pattern of "row%1" gives the buttons "rowDetail", "rowMap" and "rowRoute".
    m_detailButton = actionButton(look.names.arg(QStringLiteral("Detail")), QStringLiteral("info"), QStringLiteral("Detay"),
                                  AppColors::primary);
    m_mapButton = actionButton(look.names.arg(QStringLiteral("Map")), QStringLiteral("map"), QStringLiteral("Harita"),
                               look.mapColor);
    m_routeButton = actionButton(look.names.arg(QStringLiteral("Route")), QStringLiteral("directions"),
                                 QStringLiteral("Rota"), look.routeColor);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton* b : {m_detailButton, m_mapButton, m_routeButton}) {
        // a later rule of the same weight wins
        if (!look.disabledColors.isEmpty())
            b->setStyleSheet(b->styleSheet() + QStringLiteral(" QPushButton:disabled { %1 }").arg(look.disabledColors));
        // Equal stretch shares the row's spare width evenly among the three buttons.
        buttons->addWidget(b, 1);
    }
    m_detailsColumn->addLayout(buttons);
}

void ExpandableCard::openMapPage(const std::function<QWidget*(const QString&)>& page, const QString& buildingId)
{
    PageNavigator* navigator = PageNavigator::of(this);
    // The page is made only once a navigator is found, so no widget is left without an owner. A
    // missing navigator, an empty page function and a null page all end in the same error.
    QWidget* map = navigator && page ? page(buildingId) : nullptr;
    if (!map) {
        SnackBar::error(this, QStringLiteral("Harita açılırken hata oluştu"));
        return;
    }
    navigator->push(map, [](const QVariant&) {});
}

QList<QUrl> ExpandableCard::routeLinks(const CardPlaceLinks& links, const std::optional<Building>& building)
{
    return building ? ExpandableCardParts::routeLinks(*building, links.mapsHost, links.shortMapsHost) : QList<QUrl>{};
}

void ExpandableCard::openRoute(const CardPlaceLinks& links, const std::optional<Building>& building)
{
    // Without a building the call still goes ahead, with no links and an empty name.
    ExpandableCardParts::openRoute(this, links.urls ? *links.urls : UrlOpener::shared(), routeLinks(links, building),
                                   building ? building->name : QString());
}

void ExpandableCard::addManagerRows()
{
    // Both rows sit in one container, so showManager can show or hide them together. They stay
    // hidden until it is given a building with a manager.
    m_managerRows = new QWidget;
    auto* rows = Box::column(m_managerRows, {0, 0, 0, 0}, 6);
    rows->addWidget(ExpandableCardParts::detailRow(QStringLiteral("person"), QStringLiteral("Yapı Yöneticisi"), m_managerName,
                                                   QString()));
    rows->addWidget(ExpandableCardParts::detailRow(QStringLiteral("phone"), QStringLiteral("Telefon"), m_managerPhone, QString()));
    m_managerRows->hide();
    m_detailsColumn->addWidget(m_managerRows);
}

void ExpandableCard::offerPlace(const std::optional<Building>& building)
{
    // Only the map and route buttons depend on the position; the detail button is left as it is.
    const bool located = ExpandableCardParts::hasConfirmedPosition(building);
    m_mapButton->setEnabled(located);
    m_routeButton->setEnabled(located);
}

ExpandableCard::ElevatorRows ExpandableCard::addElevatorRows()
{
    using ExpandableCardParts::detailRow;
    // detailRow fills in each label pointer. The labels belong to the card's widgets, so the
    // caller sets their texts but doesn't delete them.
    ElevatorRows rows;
    m_detailsColumn->addWidget(detailRow(QStringLiteral("business"), QStringLiteral("Bina ve Asansör"), rows.both, QString()));
    m_detailsColumn->addWidget(detailRow(QStringLiteral("location_on"), QStringLiteral("Adres"), rows.address, QString()));
    m_detailsColumn->addWidget(detailRow(QStringLiteral("map"), QStringLiteral("İlçe"), rows.district, QString()));
    m_detailsColumn->addWidget(detailRow(QStringLiteral("qr_code"), QStringLiteral("Asansör Kimlik No"), rows.serial, QString()));
    return rows;
}

QFrame* ExpandableCard::addNoteBox(const QString& objectName, const QString& icon, const QString& heading, QLabel*& text)
{
    auto* box = new QFrame;
    box->setObjectName(objectName);
    // Selecting by object name keeps the background and rounding off the labels inside the box.
    box->setStyleSheet(QStringLiteral("#%1 { background: #F5F5F5; border-radius: 8px; }").arg(objectName));
    auto* column = Box::column(box, {10, 8, 10, 8});
    QLabel* title = AppTypography::labelMedium().withWeight(600).withColor(AppColors::textSecondary).label(heading);
    if (icon.isEmpty()) {
        column->addWidget(title);
    } else {
        auto* head = new QHBoxLayout;
        auto* glyph = new QLabel;
        glyph->setPixmap(AppIcons::pixmap(icon, AppColors::textSecondary, 16));
        head->addWidget(glyph);
        head->addWidget(title);
        // The stretch takes the spare width, keeping the icon and heading together at the start of
        // the line.
        head->addStretch(1);
        column->addLayout(head);
    }
    // The text starts empty and is handed back through the reference, for the caller to fill in
    // later.
    text = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(QString());
    text->setWordWrap(true);
    column->addWidget(text);
    m_detailsColumn->addWidget(box);
    return box;
}

void ExpandableCard::showManager(const std::optional<Building>& building)
{
    const bool manager = building && building->manager;
    m_managerRows->setVisible(manager);
    // Without a manager the labels keep their former texts, out of sight in the hidden container.
    if (manager) {
        m_managerName->setText(building->manager->fullName);
        m_managerPhone->setText(building->manager->phone);
    }
}

namespace CardTile {

QLabel* make(const QString& icon, const QColor& color, double tint)
{
    auto* tile = new QLabel;
    // A 24 pixel icon centred in 44 leaves 10 on each side.
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    paint(tile, icon, color, tint);
    return tile;
}

void paint(QLabel* tile, const QString& icon, const QColor& color, double tint)
{
    // The icon and the whole style sheet are replaced, so a tile can be painted again when its
    // state changes.
    tile->setPixmap(AppIcons::pixmap(icon, color, 24));
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }")
                            .arg(ExpandableCardParts::rgba(color, tint)));
}

} // namespace CardTile
