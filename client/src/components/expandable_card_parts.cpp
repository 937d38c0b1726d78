/*
 * Builds small widgets for cards that open and close, and finds a way to show a building on a map.
 * makeExpander creates the animation and leaves the details closed; runExpander sets its start and
 * end values, so it has to do every start. For a route, routeLinks turns the coordinates into
 * candidate URLs and openRoute works through them until one opens. Rows and buttons are created
 * without a parent, so the caller has to place them in one that takes ownership.
 */
#include "components/expandable_card_parts.h"

#include "layouts/box_layouts.h"
#include "layouts/snack_bar.h"
#include "platform/core/file_facilities.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <utility>

namespace ExpandableCardParts {

QString rgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QWidget* detailRow(const QString& icon, const QString& caption, QLabel*& value, const QString& text)
{
    return detailRow({AppColors::primary, AppColors::textSecondary, AppColors::textPrimary}, icon, caption, value, text);
}

// The labels become children of the row, so value stays valid only as long as the row lives.
QWidget* detailRow(const RowLook& look, const QString& icon, const QString& caption, QLabel*& value, const QString& text)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, look.margins, 10);
    auto* glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(icon, look.icon, 18));
    // Top alignment keeps the icon beside the caption when a long value wraps over several lines.
    line->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(AppTypography::labelSmall().withColor(look.caption).label(caption));
    value = AppTypography::bodyMedium().withColor(look.value).label(text);
    value->setWordWrap(true);
    texts->addWidget(value);
    line->addLayout(texts, 1);
    return row;
}

QPushButton* actionButton(const QString& objectName, const QString& icon, const QString& text, const QColor& color)
{
    auto* b = new QPushButton(AppIcons::icon(icon, AppColors::white, 18), text);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(38);
    // color.name() gives #rrggbb without alpha, so a translucent colour comes out opaque.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                    "font-weight: 600; } QPushButton:disabled { background: #BDBDBD; color: #F5F5F5; }")
                         .arg(color.name()));
    return b;
}

QVariantAnimation* makeExpander(QWidget* details, int durationMs, const QEasingCurve& curve)
{
    // details owns the animation and is the context of both connections, so no step runs after it
    // is destroyed.
    auto* animation = new QVariantAnimation(details);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    // The size hint is read anew at each step: with a hint of 200, a value of 0.25 caps the height
    // at 50.
    QObject::connect(animation, &QVariantAnimation::valueChanged, details, [details](const QVariant& v) {
        details->setMaximumHeight(static_cast<int>(details->sizeHint().height() * v.toDouble()));
    });
    // The end value tells which way the run went. After opening, the cap is lifted so that content
    // growing later still fits; after closing, the widget is hidden so that it takes no room in
    // its layout.
    QObject::connect(animation, &QVariantAnimation::finished, details, [animation, details] {
        if (animation->endValue().toDouble() > 0.5)
            details->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            details->hide();
    });
    details->setMaximumHeight(0);
    details->hide();
    return animation;
}

void runExpander(QVariantAnimation* expander, QWidget* details, bool open)
{
    // Stopping midway does not emit finished, so an interrupted close cannot hide details that are
    // about to open.
    expander->stop();
    if (open)
        details->show();
    expander->setStartValue(open ? 0.0 : 1.0);
    expander->setEndValue(open ? 1.0 : 0.0);
    expander->start();
}

// An unset isConfirmed counts as not confirmed.
bool hasConfirmedPosition(const std::optional<Building>& building)
{
    return building && building->latitude && building->longitude && building->isConfirmed.value_or(false);
}

QList<QUrl> routeLinks(const Building& building, const QString& mapsHost, const QString& shortMapsHost)
{
    if (!building.latitude || !building.longitude)
        return {};
    // Fifteen digits keep the full position: 41.1234567 would shrink to 41.1235 with the default
    // six. QString::number always writes a decimal point, so the comma can only separate the two
    // values.
    const QString position = QString::number(*building.latitude, 'g', 15) + QStringLiteral(",") +
                             QString::number(*building.longitude, 'g', 15);
    // The host is parsed as a URL and its path is replaced by the given one.
    const auto link = [](const QString& host, const QString& path, const QList<std::pair<QString, QString>>& query) {
        QUrl url(host);
        url.setPath(path);
        if (!query.isEmpty()) {
            QUrlQuery q;
            for (const auto& [k, v] : query)
                q.addQueryItem(k, v);
            url.setQuery(q);
        }
        return url;
    };
    return {link(mapsHost, QStringLiteral("/maps/dir/"),
                 {{"api", "1"}, {"destination", position}, {"travelmode", "driving"}}),
            link(mapsHost, QStringLiteral("/maps"), {{"q", position}, {"z", "17"}}),
            link(mapsHost, QStringLiteral("/maps/search/") + position, {}),
            link(shortMapsHost, QStringLiteral("/"), {{"q", position}})};
}

// An empty list ends silently; the error message appears only when every link was refused.
// Standard exceptions end here as a message and do not reach the caller.
void openRoute(QWidget* where, UrlOpener& urls, const QList<QUrl>& links, const QString& buildingName)
{
    try {
        if (links.isEmpty())
            return;
        for (const QUrl& url : links) {
            if (urls.open(url)) {
                SnackBar::success(where, buildingName + QStringLiteral(" için rota açıldı"));
                return;
            }
        }
        SnackBar::error(where, QStringLiteral("Harita uygulaması açılamadı"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Rota açılırken hata"), e);
        SnackBar::error(where, QStringLiteral("Rota açılırken hata: ") + Logger::errorText(e));
    }
}

} // namespace ExpandableCardParts
