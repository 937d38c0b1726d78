/*
 * Frames a detail page as a stack of four views (waiting, blank, message, scrolling content) and
 * switches between them as the record's state changes. showColumns and showGrid lay the cards out
 * in a fresh widget and hand it to showContent, which replaces the old content. The scroll
 * position outlives such a replacement through m_pendingScroll: showContent or restoreScroll sets
 * it, and applyScroll retries it each time the scroll range changes. The two free functions at the
 * end write and check the navigation state from which that position can come back.
 */
#include "components/detail_page.h"

#include "layouts/box_layouts.h"
#include "components/detail_card.h"
#include "layouts/loading_indicators.h"
#include "layouts/page_scaffold.h"
#include "theme/app_colors.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

DetailPage::DetailPage(Options options, QWidget* screen) : QWidget(screen), m_options(std::move(options))
{
    m_body = new QWidget;
    m_body->setObjectName(m_options.name + QStringLiteral("Body"));
    m_body->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(m_body->objectName(), AppColors::css(AppColors::background)));
    auto* bodyColumn = Box::column(m_body, {0, 0, 0, 0}, 0);
    auto* stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    m_loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(m_options.loading ? m_options.loading() : new CircularProgress(36, AppColors::primary), 0,
                             Qt::AlignCenter);
    loadingColumn->addStretch(1);
    m_blank = new QWidget;
    m_message = new QWidget;
    (new QVBoxLayout(m_message))->setContentsMargins(24, 24, 24, 24);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(m_options.name + QStringLiteral("Scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    if (!m_options.plainScroll) {
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    }
    for (QWidget* view : {m_loading, m_blank, m_message, static_cast<QWidget*>(m_scroll)})
        m_stack->addWidget(view);
    m_stack->setCurrentWidget(m_loading);
    bodyColumn->addWidget(stackHost, 1);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // New content gets its real height at a later layout pass. The range change that follows is
    // the moment a waiting position may become reachable.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { applyScroll(); });
    // Qt emits this for the user's scrolling but not for setValue, so applyScroll does not cancel
    // its own pending position.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_pendingScroll.reset(); });

    auto* fill = Box::column(screen, {0, 0, 0, 0});
    fill->addWidget(this);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    // The desktop has no bar host. m_barHost stays null there, which makes setAppBar do nothing.
    if (m_options.desktop) {
        layout->addWidget(m_body);
        return;
    }
    m_barHost = new QWidget;
    (new QVBoxLayout(m_barHost))->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(m_barHost, m_body));
    setAppBar(m_options.appBar);
}

void DetailPage::showLoading() { m_stack->setCurrentWidget(m_loading); }

void DetailPage::showBlank() { m_stack->setCurrentWidget(m_blank); }

void DetailPage::showMessage(QWidget* view)
{
    QLayout* column = m_message->layout();
    // takeAt gives up the layout item but not its widget, so both are disposed of here. The widget
    // goes by deleteLater because a button inside the old view may be what led to this call.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    column->addWidget(view);
    m_stack->setCurrentWidget(m_message);
}

bool DetailPage::showsContent() const { return m_stack->currentWidget() == m_scroll && m_content; }

// Setting the layout on the new widget also makes it the parent of the cards already in that
// layout.
QWidget* DetailPage::arranged(QLayout* layout) const
{
    auto* content = new QWidget;
    content->setLayout(layout);
    return content;
}

void DetailPage::showColumns(const QList<DetailColumn>& columns, const DetailArrangement& a)
{
    // Builds one column and skips null cards. The stretch at the end takes the spare height, so
    // the cards stay together at the top instead of spreading out.
    const auto stack = [&a](const DetailColumn& c) {
        auto* column = new QVBoxLayout;
        column->setSpacing(a.cardSpacing);
        for (QWidget* card : c.cards)
            if (card)
                column->addWidget(card);
        if (a.endSpace > 0)
            column->addSpacing(a.endSpace);
        column->addStretch(1);
        return column;
    };
    if (columns.size() == 1 && a.maxWidth > 0) {
        auto* outer = new QHBoxLayout;
        // The margins sit on the outer layout, so maxWidth limits the cards alone: with maxWidth
        // 800 and side margins of 16, the whole takes up to 832.
        outer->setContentsMargins(a.margins);
        auto* inner = new QWidget;
        inner->setMaximumWidth(a.maxWidth);
        QVBoxLayout* column = stack(columns.first());
        column->setContentsMargins(0, 0, 0, 0);
        inner->setLayout(column);
        outer->addWidget(inner, 1);
        showContent(arranged(outer));
        return;
    }
    if (columns.size() == 1) {
        QVBoxLayout* column = stack(columns.first());
        column->setContentsMargins(a.margins);
        showContent(arranged(column));
        return;
    }
    auto* row = new QHBoxLayout;
    row->setContentsMargins(a.margins);
    row->setSpacing(a.spacing);
    // Columns with stretch 2 and 1 share the width left after margins and spacing as two thirds
    // and one third.
    for (const DetailColumn& c : columns)
        row->addLayout(stack(c), c.stretch);
    showContent(arranged(row));
}

void DetailPage::showGrid(const QList<DetailCell>& cells, int columns, const DetailArrangement& a)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(a.margins);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(a.spacing);
    grid->setVerticalSpacing(a.spacing);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    // A cell without a card is passed over and the others keep their row and column, so its place
    // stays empty.
    for (const DetailCell& cell : cells)
        if (cell.card)
            grid->addWidget(cell.card, cell.row, cell.column, 1, cell.columnSpan);
    column->addLayout(grid);
    column->addStretch(1);
    showContent(arranged(column));
}

void DetailPage::showContent(QWidget* content)
{
    // the position to keep (or the one to restore) waits for the new content's height;
    // a waiting view or a message in between keeps it (the old content stays in the scroll)
    const int kept = m_content ? m_scroll->verticalScrollBar()->value() : 0;
    // A position already waiting wins over the bar's present value. If 800 is waiting and short
    // content has held the bar at 300, 800 is kept for the next content.
    if (!m_pendingScroll && kept > 0)
        m_pendingScroll = kept;
    content->setObjectName(m_options.name + QStringLiteral("Content"));
    content->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(content->objectName(), AppColors::css(AppColors::background)));
    // Deleted later rather than now, since the redraw may have been started from a widget inside
    // the old content.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    // Must come before setWidget, which would otherwise delete the old widget on the spot.
    m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_stack->setCurrentWidget(m_scroll);
    // Succeeds at once if the range is already large enough; otherwise the position waits for
    // rangeChanged.
    applyScroll();
}

void DetailPage::setAppBar(const CustomAppBar::Options& options)
{
    if (!m_barHost)
        return;
    auto* bar = new CustomAppBar(options);
    if (m_appBar) {
        m_barHost->layout()->removeWidget(m_appBar);
        // deleteLater works only when control returns to the event loop, so the old bar is hidden
        // to keep it from showing beside the new one.
        m_appBar->hide();
        m_appBar->deleteLater();
    }
    m_appBar = bar;
    m_barHost->layout()->addWidget(bar);
}

void DetailPage::setBottomBar(QWidget* bar)
{
    // The host is made with the first real bar. A later null empties it but keeps it for the next
    // bar.
    if (!m_bottomHost) {
        if (!bar)
            return;
        m_bottomHost = new QWidget;
        (new QVBoxLayout(m_bottomHost))->setContentsMargins(0, 0, 0, 0);
        m_body->layout()->addWidget(m_bottomHost);
    }
    while (QLayoutItem* item = m_bottomHost->layout()->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (bar)
        m_bottomHost->layout()->addWidget(bar);
}

double DetailPage::scrollOffset() const { return showsContent() ? double(m_scroll->verticalScrollBar()->value()) : 0.0; }

void DetailPage::restoreScroll(double offset)
{
    if (offset <= 0)
        return;
    m_pendingScroll = offset;
    applyScroll();
}

// Tries the waiting position and keeps it until it is reached. With 900 waiting and a maximum of
// 500, setValue clamps to 500 and 900 stays pending; once the maximum is 900 or more, the value
// matches and the wait ends.
void DetailPage::applyScroll()
{
    if (!m_pendingScroll || !showsContent())
        return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    bar->setValue(int(*m_pendingScroll));
    if (bar->value() >= int(*m_pendingScroll))
        m_pendingScroll.reset();
}

// Gives the first card with that title. The old content stays in place behind a waiting view or a
// message, so its cards are still found then.
DetailCard* DetailPage::card(const QString& title) const
{
    if (!m_content)
        return nullptr;
    for (DetailCard* c : m_content->findChildren<DetailCard*>())
        if (c->title() == title)
            return c;
    return nullptr;
}

// An empty result can mean no such card, no such row, or a row whose value is empty.
QString DetailPage::rowValue(const QString& cardTitle, const QString& label) const
{
    const DetailCard* c = card(cardTitle);
    if (!c)
        return {};
    for (const InfoRow* row : c->findChildren<InfoRow*>())
        if (row->label() == label)
            return row->value();
    return {};
}

std::optional<double> savedDetailScroll(const StateReader& state, const SavedDetailScroll& record)
{
    if (state.isEmpty())
        return std::nullopt;
    if (!record.idKey.isEmpty()) {
        const std::optional<QString> saved = state.text(record.idKey);
        // A different id rejects the state. A missing id does so only with idRequired, and then
        // without a warning in the log.
        if ((saved && *saved != record.id) || (!saved && record.idRequired)) {
            if (saved)
                Logger::warning(record.screen + QStringLiteral(": State ID mismatch, ignoring state"));
            return std::nullopt;
        }
    }
    const std::optional<double> offset = state.real(QStringLiteral("scrollOffset"));
    if (!offset || *offset <= 0)
        return std::nullopt;
    Logger::info(record.screen + QStringLiteral(": State restored from navigation"));
    return offset;
}

// The "scrollOffset" key must match the one savedDetailScroll reads.
QVariantMap detailScrollState(const QString& idKey, const QString& id, double offset, bool refreshTime)
{
    QVariantMap state{{idKey, id}, {QStringLiteral("scrollOffset"), offset}};
    if (refreshTime)
        state.insert(QStringLiteral("lastRefreshTime"), DateTimeUtils::toIso(FirmTime::now()));
    return state;
}
