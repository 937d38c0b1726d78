#include "screens/buildings/expandable_building_card.h"

#include "components/box_layouts.h"
#include "components/busy_button.h"

#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "screens/buildings/building_view_rules.h"
#include "services/maps/map_utils.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shadow_effect.h"
#include "utils/logger.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

const QColor kBuildingCardBlue = QColor::fromRgba(0xFF1976D2);
const QColor kBuildingCardGreen = QColor::fromRgba(0xFF388E3C);
const QColor kBuildingCardGrey = QColor::fromRgba(0xFF9E9E9E);

QString buildingCardRgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QWidget* buildingCardDetailRow(const QString& icon, const QString& caption, const QString& text)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 2, 0, 2}, 10);
    auto* glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(icon, kBuildingCardGrey, 18));
    line->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(AppTypography::labelSmall().withColor(kBuildingCardGrey).label(caption));
    QLabel* value = AppTypography::bodyMedium().withColor(QColor(0x42, 0x42, 0x42)).label(text);
    value->setWordWrap(true);
    texts->addWidget(value);
    line->addLayout(texts, 1);
    return row;
}

QPushButton* buildingCardButton(const QString& name, const QString& icon, const QString& text, const QColor& color)
{
    auto* b = new QPushButton(AppIcons::icon(icon, AppColors::white, 18), text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(38);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                    "font-weight: 600; } QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }")
                         .arg(color.name()));
    return b;
}

} // namespace

ExpandableBuildingCard::ExpandableBuildingCard(Building building, Texts texts,
                                               std::optional<BuildingViewRules::PeriodicSummary> summary, bool excluded,
                                               std::optional<QString> technicianName, std::function<void()> onDetail,
                                               ExpandableBuildingCardDeps deps, QWidget* parent)
    : QFrame(parent)
    , m_building(std::move(building))
    , m_technicianName(std::move(technicianName))
    , m_onDetail(std::move(onDetail))
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("expandableBuildingCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#expandableBuildingCard { background: white; border-radius: 12px; }"));
    auto* shadow = new ShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 40));
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(6);
    setGraphicsEffect(shadow);
    build(texts, summary, excluded);
}

ExpandableBuildingCard::~ExpandableBuildingCard() = default;

bool ExpandableBuildingCard::coordinatesConfirmed() const
{
    return BuildingViewRules::coordinatesConfirmed(m_building);
}

void ExpandableBuildingCard::build(const Texts& texts, const std::optional<BuildingViewRules::PeriodicSummary>& summary,
                                   bool excluded)
{
    const bool confirmed = coordinatesConfirmed();
    auto* column = Box::column(this, {14, 12, 14, 12}, 8);

    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("buildingCardHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto* row = Box::row(m_header, {0, 0, 0, 0}, 12);
    auto* tile = new QLabel;
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(QStringLiteral("business"), AppColors::primary, 24));
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }")
                            .arg(buildingCardRgba(AppColors::primary, 0.1)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    QLabel* name = AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary).label(texts.name);
    name->setObjectName(QStringLiteral("buildingCardName"));
    lines->addWidget(name);
    auto* place = new QHBoxLayout;
    place->setSpacing(4);
    auto* pin = new QLabel;
    pin->setPixmap(AppIcons::pixmap(QStringLiteral("location_on"), kBuildingCardGrey, 14));
    place->addWidget(pin);
    const QString placeText = texts.district + QStringLiteral("/") + texts.province +
                              (confirmed ? QStringLiteral(" (Doğrulandı)") : QStringLiteral(" (Bekliyor)"));
    m_place = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    m_place->setObjectName(QStringLiteral("buildingCardPlace"));
    m_place->setText(m_place->fontMetrics().elidedText(placeText, Qt::ElideRight, 240));
    m_place->setToolTip(placeText);
    m_place->setProperty("fullText", placeText);
    place->addWidget(m_place, 1);
    lines->addLayout(place);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    if (m_technicianName) {
        QLabel* technician = AppTypography::labelSmall().withColor(QColor(0x61, 0x61, 0x61)).label(
            QStringLiteral("👤 ") + *m_technicianName);
        technician->setObjectName(QStringLiteral("buildingCardTechnician"));
        technician->setStyleSheet(QStringLiteral("QLabel { background: #EEEEEE; border-radius: 6px; padding: 2px 6px; }"));
        chips->addWidget(technician);
    }
    const BuildingViewRules::Chip chip =
        summary ? BuildingViewRules::maintenanceChip(summary->completed, summary->total, excluded)
                : BuildingViewRules::summaryUnavailableChip();
    m_chip = AppTypography::labelSmall().withWeight(600).withColor(chip.color).label(chip.text);
    m_chip->setObjectName(QStringLiteral("buildingCardChip"));
    m_chip->setProperty("icon", chip.icon);
    m_chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 6px; "
                                         "padding: 2px 6px; }")
                              .arg(buildingCardRgba(chip.color, 0.1), buildingCardRgba(chip.color, 0.4)));
    auto* chipIcon = new QLabel;
    chipIcon->setPixmap(AppIcons::pixmap(chip.icon, chip.color, 14));
    chips->addWidget(chipIcon);
    chips->addWidget(m_chip);
    chips->addStretch(1);
    lines->addLayout(chips);
    row->addLayout(lines, 1);
    m_arrow = new QLabel;
    m_arrow->setPixmap(AppIcons::pixmap(QStringLiteral("keyboard_arrow_down"), kBuildingCardGrey, 24));
    row->addWidget(m_arrow);
    column->addWidget(m_header);

    m_details = new QWidget;
    m_details->setObjectName(QStringLiteral("buildingCardDetails"));
    auto* details = Box::column(m_details, {0, 8, 0, 0}, 6);
    m_rows.append({QStringLiteral("Adres"),
                   texts.address + (confirmed ? QStringLiteral(" (Konum Doğrulandı)")
                                              : QStringLiteral(" (Konum Doğrulama Bekliyor)"))});
    m_rows.append({QStringLiteral("İlçe/Şehir"), texts.district + QStringLiteral(" / ") + texts.province});
    if (m_technicianName)
        m_rows.append({QStringLiteral("Teknisyen"), *m_technicianName});
    if (m_building.manager) {
        m_rows.append({QStringLiteral("Yapı Yöneticisi"), m_building.manager->fullName});
        m_rows.append({QStringLiteral("Telefon"), m_building.manager->phone});
    }
    const QHash<QString, QString> icons{{QStringLiteral("Adres"), QStringLiteral("location_on")},
                                        {QStringLiteral("İlçe/Şehir"), QStringLiteral("map")},
                                        {QStringLiteral("Teknisyen"), QStringLiteral("engineering")},
                                        {QStringLiteral("Yapı Yöneticisi"), QStringLiteral("person")},
                                        {QStringLiteral("Telefon"), QStringLiteral("phone")}};
    for (const auto& [caption, value] : std::as_const(m_rows))
        details->addWidget(buildingCardDetailRow(icons.value(caption), caption, value));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_detailButton = buildingCardButton(QStringLiteral("buildingCardDetail"), QStringLiteral("info"),
                                        QStringLiteral("Detay"), AppColors::primary);
    m_mapButton = buildingCardButton(QStringLiteral("buildingCardMap"), QStringLiteral("map"), QStringLiteral("Harita"),
                                     kBuildingCardBlue);
    m_routeButton = buildingCardButton(QStringLiteral("buildingCardRoute"), QStringLiteral("directions"),
                                       QStringLiteral("Rota"), kBuildingCardGreen);
    for (QPushButton* b : {m_detailButton, m_mapButton, m_routeButton})
        buttons->addWidget(b, 1);
    m_detailButton->setEnabled(bool(m_onDetail));
    m_mapButton->setEnabled(confirmed);
    m_routeButton->setEnabled(confirmed);
    connect(m_detailButton, &QPushButton::clicked, this, [this] {
        if (m_onDetail)
            m_onDetail();
    });
    connect(m_mapButton, &QPushButton::clicked, this, &ExpandableBuildingCard::showOnMap);
    startsRequest(m_routeButton, [this] { return openRoute(); });
    details->addLayout(buttons);
    column->addWidget(m_details);
    m_details->setMaximumHeight(0);
    m_details->hide();

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_details->setMaximumHeight(static_cast<int>(m_details->sizeHint().height() * v.toDouble()));
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_expanded)
            m_details->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            m_details->hide();
    });
}

QList<std::pair<QString, QString>> ExpandableBuildingCard::detailRows() const
{
    return m_rows;
}

bool ExpandableBuildingCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        toggleExpansion();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void ExpandableBuildingCard::toggleExpansion()
{
    m_expanded = !m_expanded;
    m_arrow->setPixmap(AppIcons::pixmap(m_expanded ? QStringLiteral("keyboard_arrow_up")
                                                   : QStringLiteral("keyboard_arrow_down"),
                                        kBuildingCardGrey, 24));
    // raised higher while open
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect())) {
        shadow->setBlurRadius(m_expanded ? 16 : 6);
        shadow->setOffset(0, m_expanded ? 4 : 1);
    }
    m_animation->stop();
    if (m_expanded) {
        m_details->show();
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
    } else {
        m_animation->setStartValue(1.0);
        m_animation->setEndValue(0.0);
    }
    m_animation->start();
}

void ExpandableBuildingCard::showOnMap()
{
    PageNavigator* navigator = PageNavigator::of(this);
    QWidget* page = navigator && m_deps.mapPage ? m_deps.mapPage(m_building.id) : nullptr;
    if (!page) {
        SnackBar::error(this, QStringLiteral("Harita açılırken hata oluştu"), 4000);
        return;
    }
    navigator->push(page, [](const QVariant&) {});
}

UrlOpener& ExpandableBuildingCard::urls() const
{
    return m_deps.urls ? *m_deps.urls : UrlOpener::shared();
}

QList<QUrl> ExpandableBuildingCard::routeLinks() const
{
    if (!m_building.latitude || !m_building.longitude)
        return {};
    return MapUtils::drivingRouteLinks(*m_building.latitude, *m_building.longitude, m_deps.mapsHost,
                                       m_deps.shortMapsHost);
}

OwnedTask<void> ExpandableBuildingCard::openRoute()
{
    try {
        const QList<QUrl> links = routeLinks();
        if (links.isEmpty())
            co_return;
        for (const QUrl& url : links) {
            if (urls().open(url)) {
                SnackBar::success(this, m_building.name + QStringLiteral(" için rota açıldı"));
                co_return;
            }
        }
        SnackBar::error(this, QStringLiteral("Harita uygulaması açılamadı"), 4000);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Rota açılırken hata"), e);
        SnackBar::error(this, QStringLiteral("Rota açılırken hata: ") + Logger::errorText(e), 4000);
    }
}
