/*
 * Draws grouped rows as a column of cards, a header band above a table in each. A refill runs in a
 * fixed order from setGroups(): clear() takes the old cards out, addGroup() adds a card for each
 * group around a model that is already filled, and finish() reports the changed size. Tables,
 * cards and headers are kept in parallel lists, so one group number indexes all three.
 */
#include "components/grouped_table.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

GroupedTableView::GroupedTableView(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("groupedTable"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    // This stretch stays the last item of the column and takes the spare height, so a few cards
    // sit at the top.
    m_column->addStretch(1);
}

void GroupedTableView::clear()
{
    for (QWidget* card : m_cards) {
        m_column->removeWidget(card);
        card->hide(); // gone at once: a picture taken before the deletion runs must not show it
        card->deleteLater();
    }
    // The models are children of this view, not of the cards, so without this they would pile up
    // with every refill. Their deletion is queued after that of the cards, so each table goes
    // before the model it reads.
    for (DataTableView* table : m_tables)
        table->tableModel()->deleteLater();
    m_cards.clear();
    m_tables.clear();
    m_headers.clear();
}

void GroupedTableView::addGroup(const Header& header, DataTableModel* model)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("groupCard"));
    card->setStyleSheet(QStringLiteral("#groupCard { background: white; border: 1px solid %1; border-radius: 10px; }")
                            .arg(AppColors::css(AppColors::border)));
    auto* column = Box::column(card, {0, 0, 0, 4}, 0);
    auto* band = new QFrame;
    band->setObjectName(QStringLiteral("groupHeader"));
    // The band repeats the card's top radius; square corners would paint over the card's rounded
    // ones.
    band->setStyleSheet(QStringLiteral("#groupHeader { background: %1; border-top-left-radius: 10px; "
                                       "border-top-right-radius: 10px; }")
                            .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 6))));
    auto* row = Box::row(band, {14, 10, 14, 10}, 10);
    if (!header.icon.isEmpty())
        row->addWidget(new IconView(header.icon, AppColors::primary, 20));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* title = AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary).label(header.title);
    title->setObjectName(QStringLiteral("groupTitle"));
    titles->addWidget(title);
    if (!header.subtitle.isEmpty())
        titles->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(header.subtitle));
    row->addLayout(titles, 1);
    QLabel* count = AppTypography::labelMedium().withWeight(600).withColor(AppColors::primary).label(header.count);
    count->setObjectName(QStringLiteral("groupCount"));
    count->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 3px 10px; }")
                             .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 10))));
    row->addWidget(count);
    column->addWidget(band);

    auto* table = new DataTableView(model);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tall enough for all rows, so the table needs no scrolling of its own. The height is set once
    // from rowCount(), which is why the model must have its rows before it comes here.
    table->setFixedHeight(DataTableView::headerHeight + model->rowCount() * DataTableView::rowHeight + 2);
    // Read before the append below, so it is the index this table is about to get: 0 for the
    // first, 1 for the second.
    const int group = static_cast<int>(m_tables.size());
    connect(table, &DataTableView::rowClicked, this, [this, group](int viewRow) { emit rowClicked(group, viewRow); });
    column->addWidget(table);
    // Goes in before the stretch: with two cards in place count() is 3 and the new card takes
    // index 2.
    m_column->insertWidget(m_column->count() - 1, card);
    card->show(); // now, not on the next pass of the event loop (a layout shows new children late)
    m_cards.append(card);
    m_tables.append(table);
    m_headers.append(header);
}

void GroupedTableView::finish() { updateGeometry(); }

// A group past the last one gives an empty text.
QString GroupedTableView::groupTitle(int group) const { return group < m_headers.size() ? m_headers[group].title : QString(); }

QString GroupedTableView::groupCountText(int group) const
{
    return group < m_headers.size() ? m_headers[group].count : QString();
}
