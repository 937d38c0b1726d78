/*
 * Paints the cards of issues awaiting approval into a grid and turns taps on them into approve
 * calls. Painting or tapping a full card asks for its cached data; the first request stores a
 * placeholder and schedules a load, which runs after the current event. The load looks up the
 * elevator, then the building's manager, replaces the placeholder and emits a signal that repaints
 * the grid. Painting and hit testing share one button rectangle, so the drawn button and the
 * tappable area stay the same.
 */
#include "screens/issues/approval/pending_approval_card.h"

#include "components/card_painting.h"
#include "components/card_grid.h"
#include "models/building.h"
#include "models/elevator.h"
#include "screens/issues/approval/approval_rules.h"
#include "screens/issues/issue_list_views.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/logger.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

using namespace IssueViews;

namespace {

const QColor kPendingCardGrey = QColor::fromRgba(0xFF757575);
const QColor kPendingCardRed = QColor::fromRgba(0xFFB71C1C);
const QColor kPendingCardGreen = QColor::fromRgba(0xFF388E3C);

} // namespace

// The elevator service must be set, because fetchData calls it without a check; the customer and
// building services may be null, and their lookups are then skipped.
PendingApprovalCard::PendingApprovalCard(Deps deps, QObject* parent) : QObject(parent), m_deps(deps) {}

// The callbacks keep this object and the model as plain pointers, so both must outlive the grid's
// use of them. A row the model no longer has paints nothing and takes no click.
void PendingApprovalCard::install(CardGridView* grid, RowCardModel<Issue>* model,
                                  std::function<void(const Issue&)> approve)
{
    QPointer<CardGridView> view(grid);
    grid->setCardPainter([this, model](QPainter* p, const QRect& card, int row, bool hovered) {
        if (const Issue* issue = model->rowAt(row))
            paint(p, card, *issue, dataFor(*issue), hovered);
    });
    grid->setClickTaker([this, model, grid, approve](int row, const QPoint& at) {
        const Issue* issue = model->rowAt(row);
        if (!issue)
            return false;
        // The tap position is compared in card coordinates, so the card keeps its size but is
        // moved to the origin before the button is worked out.
        const QRect card(QPoint(0, 0), grid->cardRect(row).size());
        const Data& data = dataFor(*issue);
        // the error card has no button; a tap on it is no approval
        if (data.error && !data.loading)
            return true;
        if (!approveRect(card).contains(at))
            return false;
        approve(*issue);
        return true;
    });
    // Each finished load repaints the whole viewport, not a single card, as the signal does not
    // say which issue it was for.
    connect(this, &PendingApprovalCard::changed, grid, [view] {
        if (view)
            view->viewport()->update();
    });
}

// Adds a second, compact look. The compact state is asked again at every paint and click, so
// switching it needs no new install.
void PendingApprovalCard::install(CardGridView* grid, RowCardModel<Issue>* model, std::function<void(const Issue&)> approve,
                                  Compact compact)
{
    // Called first for its connection to the changed signal; the painter and click taker it sets
    // are then replaced by the ones below.
    install(grid, model, approve);
    grid->setCardPainter([this, model, compact](QPainter* p, const QRect& card, int row, bool hovered) {
        const Issue* issue = model->rowAt(row);
        if (!issue)
            return;
        if (compact.shown())
            compact.paint(p, card, *issue, row);
        else
            paint(p, card, *issue, dataFor(*issue), hovered);
    });
    grid->setClickTaker([this, model, grid, approve, compact](int row, const QPoint& at) {
        const Issue* issue = model->rowAt(row);
        if (!issue)
            return false;
        // A compact row has no button, so a tap anywhere on it approves, and the cached data is
        // not consulted.
        if (compact.shown()) {
            approve(*issue);
            return true;
        }
        const QRect card(QPoint(0, 0), grid->cardRect(row).size());
        const Data& data = dataFor(*issue);
        // In the full look only the button approves, and not on an error card. Unlike the other
        // overload, a tap elsewhere on the card still counts as taken.
        if (!(data.error && !data.loading) && approveRect(card).contains(at))
            approve(*issue);
        return true;
    });
}

// Returns the cached entry, creating it on first use. Any entry that is found is returned as it
// is, including one holding an error, so repainting does not retry a failed load.
const PendingApprovalCard::Data& PendingApprovalCard::dataFor(const Issue& issue)
{
    const QString id = issue.id.value_or(QString());
    auto it = m_data.find(id);
    if (it != m_data.end())
        return *it;
    // The placeholder goes in before the load starts, so repaints during the wait find it and do
    // not start a second load for the same id.
    it = m_data.insert(id, Data{.buildingName = issue.buildingName});
    // started after the paint that asked for it
    QPointer<PendingApprovalCard> self(this);
    // The delay also protects the returned reference: a load that fails at once would otherwise
    // overwrite the entry and emit changed while the caller is still painting from it. The issue
    // is captured by value because the model's row may be gone by then.
    QTimer::singleShot(0, this, [self, issue] {
        if (self)
            QCoro::connect(self->fetchData(issue), self.data(), [] {});
    });
    return *it;
}

// Takes the issue by value so that the coroutine keeps its own copy across each wait. This object
// may be destroyed during a wait, hence the check of self after every co_await, before members are
// touched.
OwnedTask<void> PendingApprovalCard::fetchData(Issue issue)
{
    QPointer<PendingApprovalCard> self(this);
    const QString id = issue.id.value_or(QString());
    Data data{.buildingName = issue.buildingName};
    // The one way a result is published: it clears the loading flag, replaces the placeholder and
    // only then emits, so the repaint already sees the new data.
    const auto store = [&] {
        if (!self)
            return;
        data.loading = false;
        m_data.insert(id, data);
        emit changed();
    };
    try {
        if (issue.elevatorId.isEmpty()) {
            data.error = QStringLiteral("Arızanın ilişkili asansör ID'si bulunamadı.");
            store();
            co_return;
        }
        Elevator elevator;
        // Without the elevator the card becomes an error card, whereas a failed manager lookup
        // further down is only logged and leaves the card usable.
        try {
            elevator = co_await m_deps.elevators->getElevatorById(issue.elevatorId);
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("PendingApprovalCard - Error fetching elevator: ") + Logger::errorText(e));
            if (!self)
                co_return;
            data.error = QStringLiteral("Asansör bilgileri alınamadı.");
            store();
            co_return;
        }
        if (!self)
            co_return;
        // The elevator's building name wins over the one on the issue, unless it is empty.
        if (!elevator.buildingName.isEmpty())
            data.buildingName = elevator.buildingName;
        std::optional<Customer> manager;
        if (issue.buildingManagerId && !issue.buildingManagerId->isEmpty() && m_deps.customers) {
            try {
                manager = co_await m_deps.customers->getCustomer(*issue.buildingManagerId);
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("PendingApprovalCard - Error fetching manager via issue.buildingManagerId: ") +
                              Logger::errorText(e));
            }
            if (!self)
                co_return;
        }
        // The building's own manager is the fallback, used when the issue names no manager as well
        // as when that lookup failed. If this fails too, the card shows the unspecified text.
        if (!manager && !elevator.buildingId.isEmpty() && m_deps.buildings) {
            try {
                const Building building = co_await m_deps.buildings->getBuilding(elevator.buildingId);
                manager = building.manager;
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("PendingApprovalCard - Error fetching building or its manager: ") +
                              Logger::errorText(e));
            }
            if (!self)
                co_return;
        }
        data.manager = manager;
        store();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PendingApprovalCard - General error fetching data: ") + Logger::errorText(e));
        if (!self)
            co_return;
        data.error = QStringLiteral("Veri yüklenirken hata oluştu.");
        store();
    }
}

QString PendingApprovalCard::buildingLine(const Data& data)
{
    if (data.loading)
        return QStringLiteral("Yükleniyor...");
    return data.buildingName.isEmpty() ? QStringLiteral("Belirtilmemiş") : data.buildingName;
}

QString PendingApprovalCard::technicianLine(const Issue& issue)
{
    return issue.technicianName && !issue.technicianName->isEmpty() ? *issue.technicianName
                                                                     : QStringLiteral("Belirtilmemiş");
}

QString PendingApprovalCard::managerLine(const Data& data)
{
    if (!data.manager)
        return QStringLiteral("Belirtilmemiş - Belirtilmemiş");
    return data.manager->fullName + QStringLiteral(" - ") + data.manager->phone;
}

QString PendingApprovalCard::errorLine(const Data& data)
{
    return QStringLiteral("Bu arıza için detaylar yüklenemedi: ") + data.error.value_or(QString());
}

QString PendingApprovalCard::approveText(const Issue& issue)
{
    return ApprovalRules::isMaintenanceIssue(issue) ? QStringLiteral("Bakım Arızasını Onayla")
                                                     : QStringLiteral("Arızayı Onayla");
}

// The button sits 14 pixels in from each side. For a 320 by 300 card at the origin, bottom() is
// 299, so the button starts at (14, 249), measures 292 by 40 and leaves 11 pixel rows free beneath
// it.
QRect PendingApprovalCard::approveRect(const QRect& card)
{
    return QRect(card.left() + 14, card.bottom() - 50, card.width() - 28, 40);
}

void PendingApprovalCard::paint(QPainter* p, const QRect& card, const Issue& issue, const Data& data, bool hovered)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(card).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(outline, 12, 12);
    // An error card has its own layout and returns early, so it must restore the painter itself.
    if (data.error && !data.loading) {
        p->fillPath(shape, QColor::fromRgba(0xFFFFEBEE));
        p->setPen(QPen(QColor::fromRgba(0xFFE57373), 1));
        p->drawPath(shape);
        const QRect inner = card.adjusted(16, 14, -16, -14);
        CardPaint::text(p, QRect(inner.left(), inner.top(), inner.width(), 24), issue.title, AppColors::textPrimary, 14, QFont::DemiBold);
        p->setPen(QPen(QColor::fromRgba(0xFFEF9A9A), 1));
        p->drawLine(inner.left(), inner.top() + 32, inner.right(), inner.top() + 32);
        p->drawPixmap(QRect(inner.left(), inner.top() + 44, 20, 20),
                      AppIcons::pixmap(QStringLiteral("error_outline"), QColor::fromRgba(0xFFD32F2F), 20));
        QFont f = p->font();
        f.setPixelSize(13);
        p->setFont(f);
        p->setPen(QColor::fromRgba(0xFFC62828));
        p->drawText(QRect(inner.left() + 28, inner.top() + 42, inner.width() - 28, 60), Qt::TextWordWrap,
                    errorLine(data));
        p->restore();
        return;
    }
    p->fillPath(shape, Qt::white);
    // header on a light tint of the primary colour
    const QRect header(card.left(), card.top(), card.width(), 62);
    QPainterPath headerPath;
    // Winding fill merges the rounded rectangle with the plain one that starts 20 pixels lower,
    // giving round top corners and square bottom ones. With the default odd-even rule the overlap
    // would stay unpainted.
    headerPath.setFillRule(Qt::WindingFill);
    headerPath.addRoundedRect(QRectF(header).adjusted(1, 1, -1, 0), 12, 12);
    headerPath.addRect(QRectF(header.left() + 1, header.top() + 20, header.width() - 2, header.height() - 20));
    p->fillPath(headerPath.simplified(), CardPaint::tint(AppColors::primary, hovered ? 30 : 18));
    p->setPen(QPen(AppColors::primary, hovered ? 1.6 : 1));
    p->drawPath(shape);
    const QRect inner = card.adjusted(14, 0, -14, 0);
    p->drawPixmap(QRect(inner.left(), header.top() + 19, 24, 24),
                  AppIcons::pixmap(QStringLiteral("assignment"), AppColors::primary, 24));
    // The 32 pixels are the 24 pixel icon and a gap of 8. With an inner width of 292 the title
    // gets 260, and an urgent pill 40 wide reduces that to 212.
    int titleWidth = inner.width() - 32;
    if (issue.isUrgent) {
        const int pill = CardPaint::pill(p, QRect(inner.left(), header.top() + 19, inner.width(), 24), QStringLiteral("Acil"), kPendingCardRed, 51);
        titleWidth -= pill + 8;
    }
    CardPaint::text(p, QRect(inner.left() + 32, header.top() + 6, titleWidth, 50), issue.title, AppColors::textPrimary, 14, QFont::DemiBold, 2);

    int y = header.bottom() + 10;
    const auto infoRow = [&](const QString& icon, const QString& label, const QString& value) {
        p->drawPixmap(QRect(inner.left(), y + 6, 20, 20), AppIcons::pixmap(icon, kPendingCardGrey, 20));
        CardPaint::text(p, QRect(inner.left() + 30, y, inner.width() - 30, 16), label, kPendingCardGrey, 12, QFont::Normal);
        CardPaint::text(p, QRect(inner.left() + 30, y + 16, inner.width() - 30, 20), value, AppColors::textPrimary, 14, QFont::Medium);
        y += 42;
    };
    infoRow(QStringLiteral("business"), QStringLiteral("Bina:"), buildingLine(data));
    infoRow(QStringLiteral("person"), QStringLiteral("Teknisyen:"), technicianLine(issue));
    // the manager row: a progress mark while loading
    p->drawPixmap(QRect(inner.left(), y + 6, 20, 20), AppIcons::pixmap(QStringLiteral("supervisor_account"), kPendingCardGrey, 20));
    CardPaint::text(p, QRect(inner.left() + 30, y, inner.width() - 30, 16), QStringLiteral("Bina Yöneticisi:"), kPendingCardGrey, 12, QFont::Normal);
    if (data.loading) {
        p->setPen(QPen(AppColors::primary, 2));
        // Qt counts arc angles in sixteenths of a degree: this starts at twelve o'clock and sweeps
        // three quarters of a circle counter-clockwise.
        p->drawArc(QRect(inner.left() + 30, y + 18, 14, 14), 90 * 16, 270 * 16);
        y += 42;
    } else {
        CardPaint::text(p, QRect(inner.left() + 30, y + 16, inner.width() - 30, 36), managerLine(data), AppColors::textPrimary, 14, QFont::Medium, 2);
        // A loaded manager may wrap to two lines, so this row advances by 54 instead of 42.
        y += 54;
    }
    if (issue.resolution && !issue.resolution->isEmpty()) {
        p->setPen(QPen(QColor::fromRgba(0xFFE0E0E0), 1));
        p->drawLine(inner.left(), y, inner.right(), y);
        y += 8;
        p->drawPixmap(QRect(inner.left(), y, 18, 18), AppIcons::pixmap(QStringLiteral("build"), kPendingCardGrey, 18));
        CardPaint::text(p, QRect(inner.left() + 26, y, inner.width() - 26, 18), QStringLiteral("Teknisyen Çözümü:"), kPendingCardGrey, 12, QFont::Normal);
        y += 22;
        QFont f = p->font();
        f.setPixelSize(13);
        f.setWeight(QFont::Normal);
        p->setFont(f);
        p->setPen(AppColors::textPrimary);
        const QFontMetrics m(f);
        const int bottom = approveRect(card).top() - 18;
        // Fits as many lines as there is room for above the button, between none and three. With
        // 52 pixels left and a line spacing of 16 that is three lines; with a spacing of 20 it is
        // two.
        const int lines = std::max(0, std::min(3, (bottom - y) / m.lineSpacing()));
        QRect text(inner.left(), y, inner.width(), lines * m.lineSpacing());
        // three lines at most, the last one cut
        QString body = *issue.resolution;
        if (m.boundingRect(text, Qt::TextWordWrap, body).height() > text.height()) {
            // The ellipsis is measured along with the text so that adding it cannot cause another
            // line. Each pass drops a twentieth of what is left, at least one character, so 200
            // characters first lose 10 and long texts need few measurements.
            while (!body.isEmpty() && m.boundingRect(text, Qt::TextWordWrap, body + QStringLiteral("…")).height() > text.height())
                body.chop(std::max<qsizetype>(1, body.size() / 20));
            body += QStringLiteral("…");
        }
        p->drawText(text, Qt::TextWordWrap, body);
    }
    // the approve strip
    const QRect strip(card.left() + 1, card.bottom() - 62, card.width() - 2, 61);
    QPainterPath stripPath;
    // The header's shape upside down: square on top, round at the bottom to follow the card's
    // corners.
    stripPath.setFillRule(Qt::WindingFill);
    stripPath.addRoundedRect(QRectF(strip), 11, 11);
    stripPath.addRect(QRectF(strip.left(), strip.top(), strip.width(), 20));
    p->fillPath(stripPath.simplified(), QColor::fromRgba(0xFFFAFAFA));
    const QRect button = approveRect(card);
    QPainterPath buttonPath;
    buttonPath.addRoundedRect(QRectF(button), 8, 8);
    p->fillPath(buttonPath, kPendingCardGreen);
    QFont f = p->font();
    f.setPixelSize(14);
    f.setWeight(QFont::Bold);
    const QString text = approveText(issue);
    const int textWidth = QFontMetrics(f).horizontalAdvance(text);
    // Centres icon and label as one group, where 26 is the 18 pixel icon plus a gap of 8. A label
    // 134 wide makes a group of 160, which starts 80 left of the centre.
    const int left = button.center().x() - (textWidth + 26) / 2;
    p->drawPixmap(QRect(left, button.center().y() - 9, 18, 18), AppIcons::pixmap(QStringLiteral("check"), Qt::white, 18));
    p->setFont(f);
    p->setPen(Qt::white);
    p->drawText(QRect(left + 26, button.top(), textWidth + 4, button.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    p->restore();
}
