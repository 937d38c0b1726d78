#include "screens/qr/qr_location_intelligence_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/card_grid.h"
#include "components/row_cards.h"
#include "components/scroll_end.h"
#include "components/custom_button.h"
#include "components/date_picker_dialog.h"
#include "components/detail_card.h"
#include "components/flow_layout.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/simple_views.h"
#include "screens/qr/qr_surface.h"
#include "services/core/backend_client.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/turkish_number.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kQliGreen(0x2E, 0x7D, 0x32);
const QColor kQliRed(0xD3, 0x2F, 0x2F);
const QColor kQliBlue(0x19, 0x76, 0xD2);
const QColor kQliOrange(0xEF, 0x6C, 0x00);
const QColor kQliGrey(0x42, 0x42, 0x42);
constexpr int kQliDesktopCard = 92;
constexpr int kQliMobileCard = 112;
// one range of the log, as the lists page
constexpr int kQliPage = 50;
constexpr int kQliPagingDistance = 120;

QColor qliValidityColor(const QRLocationEvent& e) { return e.isValid ? kQliGreen : kQliRed; }
QString qliValidityIcon(const QRLocationEvent& e)
{
    return e.isValid ? QStringLiteral("check_circle") : QStringLiteral("error");
}
QString qliValidityLabel(const QRLocationEvent& e)
{
    return e.isValid ? QStringLiteral("Geçerli") : QStringLiteral("Geçersiz");
}
QString qliDistance(qint64 metres) { return QString::number(metres) + QStringLiteral("m"); }
QString qliOneDecimal(double value) { return QString::number(value, 'f', 1); }

QColor qliTint(const QColor& c, double alpha)
{
    QColor t = c;
    t.setAlphaF(alpha);
    return t;
}

// A rounded pill of text at the right edge or from the left; returns its rectangle.
QRect qliPaintPill(QPainter* p, const QPoint& at, bool rightAligned, const QString& text, const QColor& color,
                   int pixelSize)
{
    QFont f = AppTypography::labelSmall().withSize(pixelSize).withWeight(QFont::DemiBold).font();
    const QFontMetrics m(f);
    const int w = m.horizontalAdvance(text) + 16;
    const int h = m.height() + 6;
    QRect r(rightAligned ? at.x() - w : at.x(), at.y() - h / 2, w, h);
    p->setPen(QPen(qliTint(color, 0.3), 1));
    p->setBrush(qliTint(color, 0.1));
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), h / 2.0, h / 2.0);
    p->setFont(f);
    p->setPen(color);
    p->drawText(r, Qt::AlignCenter, text);
    return r;
}

void qliPaintEventCard(QPainter* p, const QRect& card, const QRLocationEvent& e, bool mobile)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QColor color = qliValidityColor(e);
    // the validity border over the kit's card
    p->setPen(QPen(qliTint(color, 0.45), 1.2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(card).adjusted(0.6, 0.6, -0.6, -0.6), 12, 12);

    const QRect inner = card.adjusted(16, 12, -16, -12);
    const int iconBox = 44;
    const QRect box(inner.left(), inner.top() + (mobile ? 4 : (inner.height() - iconBox) / 2), iconBox, iconBox);
    p->setPen(Qt::NoPen);
    p->setBrush(qliTint(color, 0.12));
    if (mobile)
        p->drawEllipse(box);
    else
        p->drawRoundedRect(box, 10, 10);
    p->drawPixmap(box.adjusted(10, 10, -10, -10), AppIcons::pixmap(qliValidityIcon(e), color, 24));

    // right: the validity pill (and a chevron on the small screen)
    const QString validity = qliValidityLabel(e);
    const int right = inner.right() - (mobile ? 18 : 0);
    const QRect pill = qliPaintPill(p, QPoint(right, inner.top() + (mobile ? 14 : inner.height() / 2)), true, validity,
                                    color, 12);
    if (mobile)
        p->drawPixmap(QRect(inner.right() - 16, inner.top() + 6, 16, 16),
                      AppIcons::pixmap(QStringLiteral("chevron_right"), AppColors::textSecondary, 16));

    const int textLeft = box.right() + 14;
    const int textWidth = pill.left() - 12 - textLeft;
    int y = inner.top();
    const QFont title = AppTypography::titleSmall().withWeight(QFont::DemiBold).font();
    p->setFont(title);
    p->setPen(AppColors::textPrimary);
    const QFontMetrics tm(title);
    p->drawText(QRect(textLeft, y, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                tm.elidedText(QRLocationIntelligenceScreen::eventTitle(e), Qt::ElideRight, textWidth));
    y += tm.height() + 4;
    const QFont body = AppTypography::bodySmall().font();
    const QFontMetrics bm(body);
    p->setFont(body);
    p->setPen(AppColors::textSecondary);
    p->drawText(QRect(textLeft, y, textWidth, bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                bm.elidedText(QStringLiteral("Teknisyen: ") + e.technicianName, Qt::ElideRight, textWidth));
    y += bm.height() + 4;
    const QString distance = QStringLiteral("Mesafe: ") + qliDistance(e.distanceMeters);
    p->drawText(QRect(textLeft, y, textWidth, bm.height()), Qt::AlignLeft | Qt::AlignVCenter, distance);
    int x = textLeft + bm.horizontalAdvance(distance) + 10;
    if (e.geocodingConfidence) {
        const QRLocationIntelligenceScreen::StatusLabel status = QRLocationIntelligenceScreen::buildingStatus(e);
        const QRect badge = qliPaintPill(p, QPoint(x, y + bm.height() / 2), false, status.text, status.color,
                                         mobile ? 10 : 11);
        x = badge.right() + 10;
    }
    p->setFont(body);
    p->setPen(AppColors::textSecondary);
    const QString at = QRLocationIntelligenceScreen::formatDateTime(e.createdAt);
    if (mobile) {
        y += bm.height() + 4;
        p->drawText(QRect(textLeft, y, textWidth, bm.height()), Qt::AlignLeft | Qt::AlignVCenter, at);
    } else {
        p->drawText(QRect(x, y, std::max(0, textLeft + textWidth - x), bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    at);
    }
    p->restore();
}

QWidget* qliTile(const QString& label, const QString& icon, const QColor& color, QLabel** valueOut)
{
    auto* tile = new QFrame;
    tile->setObjectName(QStringLiteral("qrStatTile"));
    tile->setAttribute(Qt::WA_StyledBackground, true);
    tile->setStyleSheet(QStringLiteral("QFrame#qrStatTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(qrCss(color, 0.1), qrCss(color, 0.2)));
    auto* column = Box::column(tile, {12, 14, 12, 14}, 4);
    column->addWidget(new IconView(icon, color, 26), 0, Qt::AlignHCenter);
    QLabel* value = AppTypography::headlineSmall().withWeight(QFont::Bold).withColor(color).label(QStringLiteral("0"));
    value->setAlignment(Qt::AlignCenter);
    value->setObjectName(QStringLiteral("qrStatValue_") + label);
    column->addWidget(value);
    QLabel* caption = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    *valueOut = value;
    return tile;
}

QLineEdit* qliDistanceEdit(const QString& text)
{
    auto* field = new QLineEdit(text);
    field->setPlaceholderText(QStringLiteral("1.0"));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setMinimumHeight(40);
    return field;
}

QLabel* qliFieldLabel(const QString& text)
{
    return AppTypography::labelLarge().withWeight(QFont::DemiBold).withColor(AppColors::textPrimary).label(text);
}

// Under the list while it holds fewer than the period's scans: "50 / 1340
// kayıt yüklendi", with its ring while the next range comes.
QWidget* qliMoreRow(QWidget** ring, QLabel** line)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("qrMoreRow"));
    row->setFixedHeight(48);
    auto* layout = Box::row(row, {0, 0, 0, 0}, 8);
    layout->addStretch(1);
    *ring = new CircularProgress(18, AppColors::primary);
    (*ring)->setObjectName(QStringLiteral("qrMoreRing"));
    layout->addWidget(*ring);
    *line = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    (*line)->setObjectName(QStringLiteral("qrMoreLine"));
    layout->addWidget(*line);
    layout->addStretch(1);
    return row;
}

// "Başlangıç Tarihi" / "Bitiş Tarihi" row of the date dialogs.
ClickableFrame* qliDateRow(const QString& label, const std::optional<QDate>& day)
{
    auto* row = new ClickableFrame;
    row->setObjectName(QStringLiteral("qrDateRow_") + label);
    row->setAttribute(Qt::WA_StyledBackground, true);
    row->setStyleSheet(QStringLiteral("ClickableFrame { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* line = Box::row(row, {12, 10, 12, 10});
    auto* texts = new QVBoxLayout;
    texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label));
    QLabel* value = AppTypography::bodyMedium().label(day ? QRLocationIntelligenceScreen::formatDate(*day)
                                                           : QStringLiteral("Seçilmedi"));
    value->setObjectName(QStringLiteral("qrDateValue"));
    texts->addWidget(value);
    line->addLayout(texts, 1);
    line->addWidget(new IconView(QStringLiteral("calendar_today"), AppColors::primary, 20));
    return row;
}

QJsonObject qliReplyObject(const FunctionResponse& reply)
{
    if (!reply.data.json.isObject())
        throw AppException(QStringLiteral("Beklenmeyen yanıt biçimi"));
    return reply.data.json.toObject();
}

QJsonArray qliList(const QJsonObject& reply, const char* key)
{
    const QJsonValue v = reply.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw AppException(QStringLiteral("Beklenmeyen yanıt biçimi: %1").arg(QLatin1String(key)));
    return v.toArray();
}

} // namespace

// ---- pure rules ----------------------------------------------------------

QRLocationIntelligenceScreen::StatusLabel QRLocationIntelligenceScreen::buildingStatus(const QRLocationEvent& e)
{
    const double confidence = e.geocodingConfidence.value_or(0);
    if (e.isConfirmed.value_or(false))
        return {QStringLiteral("Doğrulandı"), kQliGreen};
    if (confidence >= 0.8)
        return {QStringLiteral("Yüksek Güven"), kQliBlue};
    if (confidence >= 0.5)
        return {QStringLiteral("%") + QString::number(std::lround(confidence * 100)), kQliOrange};
    return {QStringLiteral("Düşük"), kQliRed};
}

QString QRLocationIntelligenceScreen::formatDateTime(const QDateTime& at)
{
    return at.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString QRLocationIntelligenceScreen::formatDate(const QDate& day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

QString QRLocationIntelligenceScreen::rangeLine(const std::optional<QDate>& start, const std::optional<QDate>& end)
{
    if (start && end)
        return formatDate(*start) + QStringLiteral(" - ") + formatDate(*end);
    if (start)
        return formatDate(*start) + QStringLiteral(" - ...");
    if (end)
        return QStringLiteral("... - ") + formatDate(*end);
    return QStringLiteral("Tarih aralığı seçin");
}

std::optional<double> QRLocationIntelligenceScreen::parseDistance(const QString& text)
{
    const std::optional<double> value =
        TurkishNumber::parse(text, TurkishNumber::Rule{.maxDecimals = 3, .grouping = false, .negative = false});
    if (!value || !(*value > 0 && *value <= 50))
        return std::nullopt;
    return value;
}

QJsonObject QRLocationIntelligenceScreen::eventsRequestData(const std::optional<QDate>& start,
                                                            const std::optional<QDate>& end,
                                                            const std::optional<QString>& technician,
                                                            double thresholdKm)
{
    QJsonObject data;
    if (start)
        data.insert(QStringLiteral("startDate"), DateTimeUtils::toIso(FirmTime::dayStart(*start)));
    if (end)
        data.insert(QStringLiteral("endDate"), DateTimeUtils::toIso(FirmTime::dayEnd(*end)));
    if (technician && !technician->isEmpty())
        data.insert(QStringLiteral("selectedUserId"), *technician);
    // halves away from zero
    data.insert(QStringLiteral("maxDistanceMeters"), qint64(std::round(thresholdKm * 1000)));
    return data;
}

QString QRLocationIntelligenceScreen::eventTitle(const QRLocationEvent& e)
{
    return e.buildingName.value_or(QStringLiteral("Bilinmeyen Bina")) + QStringLiteral(" - ") +
           e.elevatorLabel.value_or(QStringLiteral("Bilinmeyen Asansör"));
}

int QRLocationIntelligenceScreen::activeFilterCount() const
{
    int count = 0;
    if (m_selectedTechnician)
        ++count;
    if (m_startDate || m_endDate)
        ++count;
    if (m_threshold != 1.0)
        ++count;
    return count;
}

// ---- the screen ----------------------------------------------------------

QRLocationIntelligenceScreen::QRLocationIntelligenceScreen(const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
{
    setObjectName(QStringLiteral("QRLocationIntelligenceScreen"));
    m_model = new RowCardModel<QRLocationEvent>([](const QRLocationEvent& e) { return e.id; }, this);
    m_distanceField = qliDistanceEdit(qliOneDecimal(m_threshold));
    m_distanceField->setObjectName(QStringLiteral("qrDistanceField"));
    connect(m_distanceField, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const std::optional<double> km = parseDistance(text)) {
            m_threshold = *km;
            refresh();
        }
    });
    if (isDesktop())
        buildDesktop();
    else
        buildMobile();
    refresh();
}

QRLocationIntelligenceScreen::~QRLocationIntelligenceScreen() = default;

void QRLocationIntelligenceScreen::onFirstFrame()
{
    QCoro::connect(loadLocationEvents(), this, [] {});
    QCoro::connect(loadUsers(), this, [] {});
}

void QRLocationIntelligenceScreen::reload() { QCoro::connect(loadLocationEvents(), this, [] {}); }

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
            [this] { QCoro::connect(loadMoreEvents(), this, [] {}); });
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
    m_distancePill = pill->findChild<QLabel*>(QStringLiteral("qrPillText"));
    m_distancePill->setObjectName(QStringLiteral("qrDistancePill"));
    header->addWidget(pill);
    column->addLayout(header);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    const struct {
        const char* label;
        const char* icon;
        QColor color;
    } specs[] = {{"Toplam", "qr_code_scanner", kQliGrey},
                 {"Geçerli", "check_circle", kQliGreen},
                 {"Geçersiz", "error", kQliRed},
                 {"Başarı Oranı", "analytics", kQliBlue}};
    for (const auto& s : specs) {
        QLabel* value = nullptr;
        tiles->addWidget(qliTile(QString::fromUtf8(s.label), QString::fromLatin1(s.icon), s.color, &value), 1);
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
    techColumn->addWidget(qliFieldLabel(QStringLiteral("Teknisyen")));
    m_technicianBox = new QComboBox;
    m_technicianBox->setObjectName(QStringLiteral("qrTechnicianBox"));
    m_technicianBox->setMinimumHeight(40);
    connect(m_technicianBox, &QComboBox::activated, this,
            [this](int index) { chooseTechnician(m_technicianBox->itemData(index), true); });
    techColumn->addWidget(m_technicianBox);

    // date range
    auto* dateBox = new QWidget;
    auto* dateColumn = Box::column(dateBox, {0, 0, 0, 0});
    auto* dateHeader = new QHBoxLayout;
    dateHeader->addWidget(qliFieldLabel(QStringLiteral("Tarih Aralığı")));
    dateHeader->addStretch();
    m_clearDates = new IconButton(QStringLiteral("close"), AppColors::textSecondary, QStringLiteral("Temizle"), 16);
    m_clearDates->setObjectName(QStringLiteral("qrClearDates"));
    connect(m_clearDates, &QToolButton::clicked, this, [this] {
        m_startDate.reset();
        m_endDate.reset();
        refresh();
        reload();
    });
    dateHeader->addWidget(m_clearDates);
    dateColumn->addLayout(dateHeader);
    auto* rangeRow = new ClickableFrame;
    rangeRow->setObjectName(QStringLiteral("qrRangeRow"));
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
    distanceColumn->addWidget(qliFieldLabel(QStringLiteral("Mesafe Eşiği")));
    auto* distanceRow = new QHBoxLayout;
    distanceRow->addWidget(m_distanceField, 1);
    distanceRow->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("km")));
    auto* refreshButton = new IconButton(QStringLiteral("refresh"), AppColors::primary, QStringLiteral("Yenile"), 22);
    refreshButton->setObjectName(QStringLiteral("qrRefresh"));
    connect(refreshButton, &QToolButton::clicked, this, [this] { reload(); });
    distanceRow->addWidget(refreshButton);
    distanceColumn->addLayout(distanceRow);

    // one row when wide, else technician and distance over the date range
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("qrFilterBoxes"));
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(16);
    gridLayout->setVerticalSpacing(12);
    const auto arrange = [gridLayout, techBox, dateBox, distanceBox](bool wide) {
        for (QWidget* w : {techBox, dateBox, distanceBox})
            gridLayout->removeWidget(w);
        for (int c = 0; c < 3; ++c)
            gridLayout->setColumnStretch(c, 0);
        if (wide) {
            gridLayout->addWidget(techBox, 0, 0);
            gridLayout->addWidget(dateBox, 0, 1);
            gridLayout->addWidget(distanceBox, 0, 2);
            for (int c = 0; c < 3; ++c)
                gridLayout->setColumnStretch(c, 1);
        } else {
            gridLayout->addWidget(techBox, 0, 0);
            gridLayout->addWidget(distanceBox, 0, 1);
            gridLayout->addWidget(dateBox, 1, 0, 1, 2);
            gridLayout->setColumnStretch(0, 1);
            gridLayout->setColumnStretch(1, 1);
        }
    };
    arrange(true);
    struct Watcher : QObject {
        std::function<void(bool)> arrange;
        bool wide = true;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Resize) {
                const bool now = static_cast<QWidget*>(o)->width() > 800;
                if (now != wide) {
                    wide = now;
                    arrange(now);
                }
            }
            return false;
        }
    };
    auto* watcher = new Watcher;
    watcher->setParent(grid);
    watcher->arrange = arrange;
    grid->installEventFilter(watcher);
    column->addWidget(grid);
    return card;
}

QWidget* QRLocationIntelligenceScreen::buildEventListCard()
{
    auto* card = new PlainCard({.radius = 16, .margins = {20, 20, 20, 20}, .spacing = 14, .shadow = true});
    card->setObjectName(QStringLiteral("qrEventsCard"));
    QVBoxLayout* column = card->column();
    m_listStack = new QStackedWidget;

    auto* empty = new QWidget;
    auto* emptyColumn = Box::column(empty, {0, 32, 0, 32});
    emptyColumn->addWidget(new IconBox(QStringLiteral("qr_code_scanner"), AppColors::textSecondary,
                                       QColor(0xF0, 0xF0, 0xF0), 88, 48, 20),
                           0, Qt::AlignHCenter);
    QLabel* emptyTitle = AppTypography::titleMedium().withWeight(QFont::Bold).label(QStringLiteral("QR Tarama Kaydı Bulunamadı"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    QLabel* emptyLine = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("Filtreleme kriterlerinize uygun QR tarama kaydı bulunamadı."));
    emptyLine->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyLine);
    m_listStack->addWidget(empty);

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
    m_list = new CardGridView({.cardHeight = kQliDesktopCard, .columns = 1, .wideColumns = 1, .gap = 8, .listMargin = 12},
                              m_model);
    m_list->setObjectName(QStringLiteral("qrEventList"));
    m_list->setStyleSheet(QStringLiteral("QListView { background: #F7F7F9; border-radius: 12px; }"));
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RowCards::paint<QRLocationEvent>(m_list, m_model, [](QPainter* p, const QRect& rect, const QRLocationEvent& e) {
        qliPaintEventCard(p, rect, e, false);
    });
    RowCards::open<QRLocationEvent>(m_list, m_model, this, [this](const QRLocationEvent& e) { showEventDetails(e); });
    filledColumn->addWidget(m_list);
    m_moreRow = qliMoreRow(&m_moreRing, &m_moreLine);
    filledColumn->addWidget(m_moreRow);
    m_listStack->addWidget(filled);
    column->addWidget(m_listStack);
    return card;
}

void QRLocationIntelligenceScreen::buildMobile()
{
    // the threshold is edited in the filter dialog here: the field stays the screen's, unseen
    m_distanceField->setParent(this);
    m_distanceField->hide();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(palette);
    setAutoFillBackground(true);
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    auto* bar = new AppBarWithActions(
        {.title = QStringLiteral("QR Kod İşlem Geçmişi"),
         .showBackButton = true,
         .menuItems = {{QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("refresh")},
                       {QStringLiteral("reset_filters"), QStringLiteral("Filtreleri Temizle"), QStringLiteral("clear_all")}},
         .onMenuItemSelected =
             [this](const QString& key) {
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

    m_listStack = new QStackedWidget;
    auto* spinner = new QWidget;
    (new QVBoxLayout(spinner))->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignCenter);
    m_listStack->addWidget(spinner);
    auto* empty = new EmptyState(QStringLiteral("QR tarama kaydı bulunamadı"), QStringLiteral("qr_code_scanner"));
    m_listStack->addWidget(empty);
    m_list = new CardGridView({.cardHeight = kQliMobileCard, .columns = 1, .wideColumns = 1, .gap = 8, .listMargin = 0},
                              m_model);
    m_list->setObjectName(QStringLiteral("qrEventList"));
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    RowCards::paint<QRLocationEvent>(m_list, m_model, [](QPainter* p, const QRect& rect, const QRLocationEvent& e) {
        qliPaintEventCard(p, rect, e, true);
    });
    RowCards::open<QRLocationEvent>(m_list, m_model, this, [this](const QRLocationEvent& e) { showEventDetails(e); });
    connect(new ScrollEndWatch(m_list, kQliPagingDistance, this), &ScrollEndWatch::endReached, this,
            [this] { QCoro::connect(loadMoreEvents(), this, [] {}); });
    m_listStack->addWidget(m_list);
    panelColumn->addWidget(m_listStack, 1);
    m_moreRow = qliMoreRow(&m_moreRing, &m_moreLine);
    panelColumn->addWidget(m_moreRow);
    auto* centred = new QHBoxLayout;
    centred->addStretch(0);
    centred->addWidget(panel, 1);
    centred->addStretch(0);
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
    m_chips = new FlowLayout(m_chipRow, 6, 6);
    m_chips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipRow);
    return card;
}

void QRLocationIntelligenceScreen::refreshTechnicianChoices()
{
    if (!m_technicianBox)
        return;
    QList<std::pair<QVariant, QString>> items{{QVariant(), QStringLiteral("Tüm Teknisyenler")}};
    for (const User& u : m_technicians)
        items.append({u.id, u.name});
    const QSignalBlocker block(m_technicianBox);
    m_technicianBox->clear();
    int current = 0;
    for (const auto& [value, label] : items) {
        if (value.isValid() && m_selectedTechnician && value.toString() == *m_selectedTechnician)
            current = m_technicianBox->count();
        m_technicianBox->addItem(label, value);
    }
    m_technicianBox->setCurrentIndex(current);
}

void QRLocationIntelligenceScreen::chooseTechnician(const QVariant& value, bool reloadNow)
{
    m_selectedTechnician = value.isValid() && !value.toString().isEmpty() ? std::optional<QString>(value.toString())
                                                                          : std::nullopt;
    refresh();
    if (reloadNow)
        reload();
}

void QRLocationIntelligenceScreen::refresh()
{
    // the figures are the period's, counted by the backend; the list holds what is loaded of it
    const int total = m_total;
    const int valid = m_validCount;
    const int loaded = int(m_events.size());
    if (m_stack)
        m_stack->setCurrentIndex(m_loading ? 0 : 1);
    if (m_tiles.size() == 4) {
        m_tiles[0]->setText(QString::number(total));
        m_tiles[1]->setText(QString::number(valid));
        m_tiles[2]->setText(QString::number(total - valid));
        m_tiles[3]->setText(qliOneDecimal(total == 0 ? 0.0 : valid * 100.0 / total) + QStringLiteral("%"));
    }
    if (m_distancePill)
        m_distancePill->setText(QStringLiteral("Mesafe: ") + qliOneDecimal(m_threshold) + QStringLiteral("km"));
    if (m_countPill)
        m_countPill->setText(QString::number(total) + QStringLiteral(" Kayıt"));
    if (m_rangeLine) {
        m_rangeLine->setText(rangeLine(m_startDate, m_endDate));
        const bool set = m_startDate || m_endDate;
        AppTypography::bodyMedium().withColor(set ? AppColors::textPrimary : AppColors::textSecondary).applyTo(m_rangeLine);
        m_clearDates->setVisible(set);
    }
    refreshTechnicianChoices();
    m_moreRow->setVisible(!m_loading && loaded < total);
    m_moreRing->setVisible(m_loadingMore);
    m_moreLine->setText(QStringLiteral("%1 / %2 kayıt yüklendi").arg(loaded).arg(total));
    if (isDesktop()) {
        m_listStack->setCurrentIndex(loaded == 0 ? 0 : 1);
        // the body scrolls as a whole: the list is as tall as its cards
        const int gap = m_list->options().gap;
        m_list->setFixedHeight(std::max(1, loaded) * (kQliDesktopCard + gap) + gap + 4);
    } else {
        m_listStack->setCurrentIndex(m_loading ? 0 : loaded == 0 ? 1 : 2);
        const int count = activeFilterCount();
        m_badge->setText(QString::number(count));
        m_badge->setVisible(count > 0);
        refreshChips();
    }
}

void QRLocationIntelligenceScreen::refreshChips()
{
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const auto addChip = [this](const QString& key, const QString& text, std::function<void()> clear) {
        auto* chip = new QFrame;
        chip->setObjectName(QStringLiteral("qrChip_") + key);
        chip->setAttribute(Qt::WA_StyledBackground, true);
        chip->setStyleSheet(QStringLiteral("QFrame#qrChip_%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                                .arg(key, qrCss(AppColors::primary, 0.08), qrCss(AppColors::primary, 0.3)));
        auto* row = Box::row(chip, {10, 2, 4, 2}, 2);
        QLabel* label = AppTypography::labelMedium().withColor(AppColors::primary).label(text);
        label->setObjectName(QStringLiteral("qrChipText"));
        row->addWidget(label);
        auto* cross = new IconButton(QStringLiteral("close"), AppColors::primary, QStringLiteral("Kaldır"), 14);
        cross->setObjectName(QStringLiteral("qrChipClear"));
        connect(cross, &QToolButton::clicked, this, [this, clear] {
            clear();
            refresh();
            reload();
        });
        row->addWidget(cross);
        m_chips->addWidget(chip);
    };
    if (m_selectedTechnician) {
        QString name = QStringLiteral("Bilinmeyen");
        for (const User& u : m_technicians)
            if (u.id == *m_selectedTechnician)
                name = u.name;
        addChip(QStringLiteral("technician"), QStringLiteral("Teknisyen: ") + name,
                [this] { m_selectedTechnician.reset(); });
    }
    if (m_startDate && m_endDate)
        addChip(QStringLiteral("dates"), formatDate(*m_startDate) + QStringLiteral(" - ") + formatDate(*m_endDate), [this] {
            m_startDate.reset();
            m_endDate.reset();
        });
    if (m_threshold != 1.0)
        addChip(QStringLiteral("distance"), QStringLiteral("Mesafe: ") + qliOneDecimal(m_threshold) + QStringLiteral("km"),
                [this] {
                    m_threshold = 1.0;
                    m_distanceField->setText(QStringLiteral("1.0"));
                });
    m_chipRow->setVisible(m_chips->count() > 0);
}

void QRLocationIntelligenceScreen::resetFilters()
{
    m_startDate.reset();
    m_endDate.reset();
    m_selectedTechnician.reset();
    m_threshold = 1.0;
    m_distanceField->setText(QStringLiteral("1.0"));
    refresh();
    reload();
}

QJsonObject QRLocationIntelligenceScreen::rangeRequest(int offset) const
{
    QJsonObject data = eventsRequestData(m_startDate, m_endDate, m_selectedTechnician, m_threshold);
    data.insert(QStringLiteral("offset"), offset);
    data.insert(QStringLiteral("limit"), kQliPage);
    return QJsonObject{{QStringLiteral("action"), QStringLiteral("getQRLocationEvents")}, {QStringLiteral("data"), data}};
}

QList<QRLocationEvent> QRLocationIntelligenceScreen::readRange(const QJsonObject& answer, int offset)
{
    if (answer.value(QLatin1String("success")) != QJsonValue(true))
        throw AppException(QStringLiteral("Failed to load QR location events: ") +
                           answer.value(QLatin1String("error")).toString());
    QList<QRLocationEvent> events;
    for (const QJsonValue& row : qliList(answer, "events")) {
        if (!row.isObject())
            throw AppException(QStringLiteral("QR konum kaydı okunamadı"));
        events.append(QRLocationEvent::fromJson(row.toObject()));
    }
    if (answer.value(QLatin1String("total")).isDouble()) {
        m_total = answer.value(QLatin1String("total")).toInt();
        m_validCount = answer.value(QLatin1String("validCount")).toInt();
    } else {
        // a backend without the period's figures: what came is all there is
        m_total = offset + int(events.size());
        m_validCount = 0;
        for (qsizetype i = 0; i < std::min<qsizetype>(offset, m_events.size()); ++i)
            m_validCount += m_events.at(i).isValid ? 1 : 0;
        for (const QRLocationEvent& e : events)
            m_validCount += e.isValid ? 1 : 0;
    }
    return events;
}

OwnedTask<void> QRLocationIntelligenceScreen::loadLocationEvents()
{
    QPointer<QRLocationIntelligenceScreen> self(this);
    const int load = ++m_eventLoads;
    m_loading = true;
    m_loadingMore = false;
    refresh();
    Logger::info(QStringLiteral("QRLocationIntelligence: Loading QR location events..."));
    QJsonObject answer;
    QString failure;
    try {
        BackendClient& client = context().services ? context().services->get<BackendClient>() : BackendClient::shared();
        const FunctionResponse reply = co_await client.invokeFunction(QStringLiteral("manager-operations"), rangeRequest(0));
        answer = qliReplyObject(reply);
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
    }
    // a newer load answers for the filters now set
    if (!self || load != m_eventLoads)
        co_return;
    QList<QRLocationEvent> events;
    if (failure.isEmpty()) {
        try {
            events = readRange(answer, 0);
            Logger::info(
                QStringLiteral("QRLocationIntelligence: Successfully loaded %1 QR location events").arg(events.size()));
        } catch (const std::exception& e) {
            failure = Logger::errorText(e);
        }
    }
    if (!failure.isEmpty()) {
        Logger::error(QStringLiteral("QRLocationIntelligence: Failed to load events: ") + failure);
        events.clear();
        m_total = 0;
        m_validCount = 0;
    }
    m_events = events;
    m_loading = false;
    m_model->setRows(m_events);
    refresh();
    if (!failure.isEmpty())
        showError(QStringLiteral("QR validation verileri yüklenirken hata oluştu: ") + failure);
}

OwnedTask<void> QRLocationIntelligenceScreen::loadMoreEvents()
{
    if (m_loading || m_loadingMore || m_events.size() >= m_total)
        co_return;
    QPointer<QRLocationIntelligenceScreen> self(this);
    const int load = m_eventLoads;
    const int offset = int(m_events.size());
    m_loadingMore = true;
    refresh();
    QJsonObject answer;
    QString failure;
    try {
        BackendClient& client = context().services ? context().services->get<BackendClient>() : BackendClient::shared();
        const FunctionResponse reply =
            co_await client.invokeFunction(QStringLiteral("manager-operations"), rangeRequest(offset));
        answer = qliReplyObject(reply);
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
    }
    // the filters changed meanwhile: the new first range stands
    if (!self || load != m_eventLoads)
        co_return;
    m_loadingMore = false;
    if (failure.isEmpty()) {
        try {
            const QList<QRLocationEvent> more = readRange(answer, offset);
            m_events.append(more);
            m_model->setRows(m_events);
        } catch (const std::exception& e) {
            failure = Logger::errorText(e);
        }
    }
    refresh();
    // a range that fails is asked again by the next gesture
    if (!failure.isEmpty()) {
        Logger::error(QStringLiteral("QRLocationIntelligence: Failed to load more events: ") + failure);
        showError(QStringLiteral("QR validation verileri yüklenirken hata oluştu: ") + failure);
    }
}

OwnedTask<void> QRLocationIntelligenceScreen::loadUsers()
{
    QPointer<QRLocationIntelligenceScreen> self(this);
    Logger::info(QStringLiteral("QRLocationIntelligence: Loading users..."));
    QList<User> users;
    try {
        BackendClient& client = context().services ? context().services->get<BackendClient>() : BackendClient::shared();
        QJsonObject body;
        body.insert(QStringLiteral("action"), QStringLiteral("getQRLocationUsers"));
        body.insert(QStringLiteral("data"), QJsonObject());
        const FunctionResponse reply = co_await client.invokeFunction(QStringLiteral("manager-operations"), body);
        const QJsonObject answer = qliReplyObject(reply);
        if (answer.value(QLatin1String("success")) != QJsonValue(true))
            throw AppException(QStringLiteral("Failed to load users: ") + answer.value(QLatin1String("error")).toString());
        for (const QJsonValue& row : qliList(answer, "users")) {
            try {
                users.append(User::fromJson(row.toObject()));
            } catch (const std::exception& e) {
                Logger::print(QStringLiteral("[ERROR] QRLocationIntelligence: Failed to parse user: ") +
                              Logger::errorText(e));
            }
        }
        Logger::info(QStringLiteral("QRLocationIntelligence: Found %1 users").arg(users.size()));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QRLocationIntelligence: Failed to load users: ") + Logger::errorText(e));
        users.clear();
    }
    if (!self)
        co_return;
    m_technicians = users;
    refresh();
}

void QRLocationIntelligenceScreen::pickDate(const std::optional<QDate>& current, std::function<void(const QDate&)> onPicked)
{
    const QDate last = FirmTime::now().addSecs(24 * 3600).date();
    DatePickerDialog::open(this, current.value_or(FirmTime::today()), QDate(2020, 1, 1), last, std::move(onPicked));
}

void QRLocationIntelligenceScreen::showDesktopDateRangeDialog()
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Tarih Aralığı Seçin"), .width = 380}, this);
    dialog->setObjectName(QStringLiteral("qrDateRangeDialog"));
    QVBoxLayout* column = dialog->contentColumn();
    QPointer<AppDialog> guard(dialog);
    const auto fill = [this, column, guard](auto&& self) -> void {
        while (QLayoutItem* item = column->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        const struct {
            QString label;
            bool start;
        } rows[] = {{QStringLiteral("Başlangıç Tarihi"), true}, {QStringLiteral("Bitiş Tarihi"), false}};
        for (const auto& r : rows) {
            ClickableFrame* row = qliDateRow(r.label, r.start ? m_startDate : m_endDate);
            const bool start = r.start;
            connect(row, &ClickableFrame::clicked, this, [this, start, guard, self] {
                pickDate(start ? m_startDate : m_endDate, [this, start, guard, self](const QDate& day) {
                    (start ? m_startDate : m_endDate) = day;
                    if (guard)
                        self(self);
                });
            });
            column->addWidget(row);
        }
    };
    fill(fill);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [this, dialog] {
        dialog->accept();
        refresh();
        reload();
    });
    dialog->openAndForget();
}

void QRLocationIntelligenceScreen::showMobileFilterDialog()
{
    struct Copies {
        std::optional<QDate> start;
        std::optional<QDate> end;
        double threshold;
    };
    auto copies = std::make_shared<Copies>(Copies{m_startDate, m_endDate, m_threshold});
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 360}, this);
    dialog->setObjectName(QStringLiteral("qrMobileFilterDialog"));
    QVBoxLayout* column = dialog->contentColumn(8);
    auto* dates = new QWidget;
    auto* dateColumn = Box::column(dates, {0, 0, 0, 0});
    QPointer<AppDialog> guard(dialog);
    const auto fill = [this, dateColumn, copies, guard](auto&& self) -> void {
        while (QLayoutItem* item = dateColumn->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        dateColumn->addWidget(qliFieldLabel(QStringLiteral("Tarih Aralığı")));
        for (const bool start : {true, false}) {
            ClickableFrame* row = qliDateRow(start ? QStringLiteral("Başlangıç Tarihi") : QStringLiteral("Bitiş Tarihi"),
                                             start ? copies->start : copies->end);
            connect(row, &ClickableFrame::clicked, this, [this, start, copies, guard, self] {
                pickDate(start ? copies->start : copies->end, [start, copies, guard, self](const QDate& day) {
                    (start ? copies->start : copies->end) = day;
                    if (guard)
                        self(self);
                });
            });
            dateColumn->addWidget(row);
        }
        if (copies->start || copies->end) {
            auto* clear = new QPushButton(QStringLiteral("Tarih Filtresini Temizle"));
            clear->setObjectName(QStringLiteral("qrClearDateFilter"));
            clear->setFlat(true);
            connect(clear, &QPushButton::clicked, this, [copies, guard, self] {
                copies->start.reset();
                copies->end.reset();
                if (guard)
                    self(self);
            });
            dateColumn->addWidget(clear, 0, Qt::AlignLeft);
        }
    };
    fill(fill);
    column->addWidget(dates);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);
    column->addWidget(qliFieldLabel(QStringLiteral("Mesafe Eşiği")));
    column->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Mesafe (km)")));
    QLineEdit* field = qliDistanceEdit(qliOneDecimal(copies->threshold));
    field->setObjectName(QStringLiteral("qrDialogDistance"));
    connect(field, &QLineEdit::textEdited, this, [copies](const QString& text) {
        if (const std::optional<double> km = parseDistance(text))
            copies->threshold = *km;
    });
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(field, 1);
    fieldRow->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("km")));
    column->addLayout(fieldRow);
    column->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Max: 50km")));
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [this, dialog, copies] {
        m_startDate = copies->start;
        m_endDate = copies->end;
        m_threshold = copies->threshold;
        m_distanceField->setText(qliOneDecimal(m_threshold));
        refresh();
        dialog->accept();
        reload();
    });
    dialog->openAndForget();
}

void QRLocationIntelligenceScreen::showEventDetails(const QRLocationEvent& e)
{
    auto* dialog = new AppDialog({.title = QStringLiteral("QR Tarama Detayları"),
                                  .icon = qliValidityIcon(e),
                                  .iconColor = qliValidityColor(e),
                                  .width = 460},
                                 this);
    dialog->setObjectName(QStringLiteral("qrEventDetails"));
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 8);
    const auto coordinates = [](double lat, double lng) {
        return QString::number(lat, 'f', 6) + QStringLiteral(", ") + QString::number(lng, 'f', 6);
    };
    QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Teknisyen"), e.technicianName},
        {QStringLiteral("Bina"), e.buildingName.value_or(QStringLiteral("Bilinmeyen Bina"))},
        {QStringLiteral("Asansör"), e.elevatorLabel.value_or(QStringLiteral("Bilinmeyen Asansör"))},
        {QStringLiteral("Tarama Zamanı"), formatDateTime(e.createdAt)},
        {QStringLiteral("Mesafe"), qliDistance(e.distanceMeters)},
        {QStringLiteral("Durum"), e.validationSource},
        {QStringLiteral("Kullanıcı Koordinatı"), coordinates(e.deviceLatitude, e.deviceLongitude)},
    };
    if (e.buildingLatitude && e.buildingLongitude)
        rows.append({QStringLiteral("Bina Koordinatı"), coordinates(*e.buildingLatitude, *e.buildingLongitude)});
    if (e.geocodingConfidence)
        rows.append({QStringLiteral("Bina Doğrulanma"), buildingStatus(e).text + QStringLiteral(" (") +
                                                            qliOneDecimal(*e.geocodingConfidence * 100) +
                                                            QStringLiteral("%)")});
    for (const auto& [label, value] : rows) {
        auto* line = new QHBoxLayout;
        QLabel* name = AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(label + QStringLiteral(":"));
        name->setFixedWidth(120);
        name->setWordWrap(true);
        name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        line->addWidget(name, 0, Qt::AlignTop);
        QLabel* text = AppTypography::bodyMedium().label(value);
        text->setObjectName(QStringLiteral("qrDetail_") + label);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        line->addWidget(text, 1, Qt::AlignTop);
        column->addLayout(line);
    }
    if (!e.isValid) {
        auto* warning = new QFrame;
        warning->setObjectName(QStringLiteral("qrInvalidBox"));
        warning->setAttribute(Qt::WA_StyledBackground, true);
        warning->setStyleSheet(QStringLiteral("QFrame#qrInvalidBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                   .arg(qrCss(kQliRed, 0.08), qrCss(kQliRed, 0.3)));
        auto* line = new QHBoxLayout(warning);
        line->addWidget(new IconView(QStringLiteral("warning"), kQliRed, 20));
        line->addWidget(AppTypography::bodyMedium().withWeight(QFont::Bold).withColor(kQliRed).label(QStringLiteral("Geçersiz Aktivite")), 1);
        column->addWidget(warning);
    }
    auto* scroll = verticalScrollArea(content, nullptr);
    scroll->setMinimumHeight(std::min(420, content->sizeHint().height() + 8));
    dialog->setContent(scroll);
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    if (!e.isValid)
        dialog->addAction(QStringLiteral("Raporla"), AppDialog::ActionStyle::danger, [this, dialog] {
            dialog->accept();
            showSuccess(QStringLiteral("Geçersiz aktivite raporlandı"));
        });
    dialog->openAndForget();
}
