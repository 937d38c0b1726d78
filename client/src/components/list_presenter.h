#pragma once

// Puts a ListModel (components/list_model.h) on a ListScreenView: builds the
// views the screen asks for (the table, the card grid, the grouped table, the
// small-screen list), the controls of its declared values (drop-downs of the
// desktop filter card, the sort row with its direction button, the red
// header's drop-downs), the grouping and column tools of the results panel,
// and redraws them whenever the model asks. The scaffold's search field,
// reset, view switch and scroll end reach the model through it.
//
//   m_views = new ListPresenter<Elevator>(m_model, m_list, {
//       .id = [](const Elevator& e) { return e.id; },
//       .open = [this](Elevator e) { openElevator(e); },
//       .tableName = "elevatorTable",
//       .gridName = "elevatorGrid", .grid = {.cardHeight = 260}, .gridPainter = paintCard,
//       .groupedName = "elevatorGroups"}, this);
//   m_views->bindSearch(m_search);
//   m_list->setFilters({m_views->control(m_district), m_views->sortControl(m_sort, m_ascending, "sort", "Sıralama")});
//   m_views->groupingTool("groupByDistrict", {.icon = "location_city", .tip = "İlçeye Göre Grupla"});
//   m_views->columnsTool({});

#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "components/list_model.h"
#include "components/list_screen.h"
#include "components/row_cards.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <functional>
#include <optional>
#include <tuple>
#include <utility>

// How a tool button of the results panel looks, on and off.
struct ListToolLook {
    QString icon;
    QString iconOn; // empty: icon
    QString tip;
    QString tipOn;  // empty: tip
    QColor color = QColor::fromRgba(0xFF9E9E9E);
    QColor colorOn = AppColors::primary;
    // Shown only in the list view (not over the card grid).
    bool listViewOnly = true;
};

template <typename Row>
class ListPresenter : public QObject {
public:
    // A card drawn from its row, its index in the view and whether the list
    // form is on (the view switch); a place with no row is left as the kit
    // draws it. A painter that needs only the row takes the first three.
    class RowPainter {
    public:
        using Paint = std::function<void(QPainter*, const QRect& card, const Row& row, int index, bool listView)>;
        RowPainter() = default;
        template <typename F>
            requires std::is_invocable_v<F&, QPainter*, const QRect&, const Row&, int, bool>
        RowPainter(F paint) : m_paint(std::move(paint))
        {
        }
        template <typename F>
            requires(std::is_invocable_v<F&, QPainter*, const QRect&, const Row&> &&
                     !std::is_invocable_v<F&, QPainter*, const QRect&, const Row&, int, bool>)
        RowPainter(F paint)
            : m_paint([paint = std::move(paint)](QPainter* p, const QRect& card, const Row& row, int, bool) mutable {
                  paint(p, card, row);
              })
        {
        }
        explicit operator bool() const { return bool(m_paint); }
        void operator()(QPainter* p, const QRect& card, const Row& row, int index, bool listView) const
        {
            m_paint(p, card, row, index, listView);
        }

    private:
        Paint m_paint;
    };

    struct Options {
        // The key of a row (cards keep their place when a list grows).
        std::function<QString(const Row&)> id;
        // A click on a row or a card, with a copy of the row (the next load
        // replaces the model's rows).
        std::function<void(Row)> open;
        // A click on a cell whose column takes its own clicks.
        std::function<void(Row, QString column)> cellClicked;
        // Desktop views; an empty name: no such view.
        QString tableName;
        bool rowNumbers = true;
        QString gridName;
        CardGridView::Options grid;
        CardGridView::CardPainter gridPainter;
        RowPainter gridCard; // in place of gridPainter
        // The card grid shows a page at a time, the next at its end (else
        // every held row). The table always pages; a grouping pages as its
        // declaration says (ListGrouping::paged).
        bool gridPaged = true;
        QString groupedName;
        // The small-screen list (with desktop = false).
        QString mobileName;
        CardGridView::Options mobile{.cardHeight = 118, .columns = 1, .wideColumns = 1};
        CardGridView::CardPainter mobilePainter;
        RowPainter mobileCard; // in place of mobilePainter
        // The small-screen list shows a page at a time (else every held row).
        bool mobilePaged = false;
        // The small-screen list's shape while it shows cards (the view
        // switch); none: `mobile` in both views.
        std::optional<CardGridView::Options> mobileCards;
        // Back to the top of the views when the paging starts again.
        bool topOnFirstPage = false;
        // The scaffold's reset button runs the model's reset.
        bool wireReset = true;
        // The sort direction button's tips.
        QString ascendingTip = QStringLiteral("Artan Sıra");
        QString descendingTip = QStringLiteral("Azalan Sıra");
        // The scaffold's state as the screen shows it (its own loading rule).
        std::function<void(ListScreenView::State& state)> adjustState;
        // After each redraw (the screen's own views: an error page, a badge).
        std::function<void()> afterRedraw;
    };

    ListPresenter(ListModel<Row>* model, ListScreenView* list, Options options, QObject* parent = nullptr)
        : QObject(parent), m_model(model), m_list(list), m_options(std::move(options))
    {
        if (m_list->isDesktop())
            buildDesktop();
        else
            buildMobile();
        connect(m_model, &ListModelCore::redrawRequested, this, [this] { redraw(); });
        connect(m_list, &ListScreenView::modeRequested, this,
                [this](ListScreenView::Mode mode) { m_model->setListView(mode != ListScreenView::Mode::grid); });
        // The end of any view: a paged view's next page (read first when the
        // server has it), a whole view's next range of the server's rows; an
        // end reached again while a range is on its way waits for it.
        connect(m_list, &ListScreenView::nearEnd, this, [this] {
            m_model->flushRedraw();
            if (m_model->isReadingRows())
                return;
            if (pagedView())
                m_model->showMore();
            else
                m_model->readMore();
        });
        if (m_options.wireReset)
            connect(m_list, &ListScreenView::resetRequested, this, [this] { m_model->reset(); });
        connect(m_model, &ListModelCore::resetDone, this, [this] {
            m_list->cancelPendingSearch();
            m_list->setSearchText(QString());
        });
    }

    ListModel<Row>* model() const { return m_model; }
    ListScreenView* list() const { return m_list; }

    // The scaffold's search field sets `search`; the field shows its value now
    // (a restored search).
    void bindSearch(ListValue<QString>* search)
    {
        m_search = search;
        connect(m_list, &ListScreenView::searchChanged, this, [search](const QString& text) { search->set(text); });
        m_list->setSearchText(search->value());
    }

    // ---- controls

    // The desktop drop-down of a value, made once (named by the value's name).
    QComboBox* box(ListAspect* aspect)
    {
        if (QComboBox* made = m_boxes.value(aspect->name()))
            return made;
        auto* b = new QComboBox;
        b->setObjectName(aspect->name());
        m_boxes.insert(aspect->name(), b);
        m_boxAspects.insert(b, aspect);
        connect(b, &QComboBox::activated, this, [aspect, b](int i) { aspect->setData(b->itemData(i)); });
        fillBox(b, aspect);
        return b;
    }
    QComboBox* filterBox(const QString& name) const { return m_boxes.value(name); }
    // The labelled control of the desktop filter card.
    ListFilterControl control(ListAspect* aspect)
    {
        return {aspect->options().icon, aspect->options().caption, box(aspect)};
    }
    // The sort drop-down with the direction button beside it.
    ListFilterControl sortControl(ListAspect* sort, ListValue<bool>* ascending, const QString& icon = QStringLiteral("sort"),
                                  const QString& caption = QStringLiteral("Sıralama"))
    {
        m_ascending = ascending;
        m_direction = ListScreenView::panelToolButton(QStringLiteral("sortDirection"), QString());
        connect(m_direction, &QToolButton::clicked, this, [ascending] { ascending->set(!ascending->value()); });
        auto* row = new QWidget;
        row->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(box(sort), 1);
        line->addWidget(m_direction);
        fillDirection();
        return {icon, caption, row};
    }
    QToolButton* directionButton() const { return m_direction; }

    // The small-screen drop-down of a value, made once.
    CommonFilterDropdown* dropdown(ListAspect* aspect)
    {
        if (CommonFilterDropdown* made = m_dropdowns.value(aspect->name()))
            return made;
        auto* d = new CommonFilterDropdown({.value = aspect->data(), .hint = aspect->options().mobileHint,
                                            .items = filterChoices(aspect->mobileChoices()),
                                            .onChanged = [aspect](const QVariant& v) { aspect->setData(v); }});
        d->setObjectName(aspect->name());
        m_dropdowns.insert(aspect->name(), d);
        m_dropdownAspects.insert(d, aspect);
        return d;
    }
    CommonFilterDropdown* mobileDropdown(const QString& name) const { return m_dropdowns.value(name); }

    // A grouping's toggle in the results panel heading.
    QToolButton* groupingTool(const QString& key, ListToolLook look)
    {
        auto* b = ListScreenView::panelToolButton(key, look.tip);
        connect(b, &QToolButton::clicked, this, [this, key] { m_model->toggleGrouping(key); });
        m_list->addPanelTool(b);
        m_tools.append({b, key, std::move(look)});
        fillTools();
        return b;
    }
    QToolButton* groupingButton(const QString& key) const
    {
        for (const Tool& t : m_tools)
            if (t.grouping == key)
                return t.button;
        return nullptr;
    }
    // The column choice's button in the results panel heading.
    QToolButton* columnsTool(ListToolLook look = {.icon = QStringLiteral("view_column"), .tip = QStringLiteral("Sütun Görünürlüğü")})
    {
        m_columnsButton = ListScreenView::panelToolButton(QStringLiteral("columnVisibility"), look.tip);
        connect(m_columnsButton, &QToolButton::clicked, this, [this] { openColumnChooser(); });
        m_list->addPanelTool(m_columnsButton);
        m_tools.append({m_columnsButton, QString(), std::move(look)});
        fillTools();
        return m_columnsButton;
    }
    QToolButton* columnsButton() const { return m_columnsButton; }
    // The column choice over `parent` (default: the scaffold); each toggle
    // reaches the model; "Kapat" runs `onCloseButton` (a screen that keeps
    // the choice for the next visit only then saves there).
    ColumnChooserDialog* openColumnChooser(QWidget* parent = nullptr, std::function<void()> onCloseButton = {})
    {
        QList<TableColumn> specs;
        for (const ListColumn<Row>& c : m_model->columns())
            if (c.inTable && c.inChooser) {
                TableColumn spec = c.table;
                if (!c.chooserTitle.isEmpty())
                    spec.title = c.chooserTitle;
                specs.append(spec);
            }
        QStringList fixed;
        for (const ListColumn<Row>& c : m_model->columns())
            if (!c.inChooser)
                fixed.append(c.table.key);
        QPointer<ListModel<Row>> model(m_model);
        ColumnChooserDialog* dialog = ListScreenView::openColumnChooser(
            parent ? parent : m_list, specs, m_model->columnVisibility(), [model, fixed](QVariantMap shown) {
                for (const QString& key : fixed)
                    shown.remove(key);
                if (model)
                    model->setColumnVisibility(shown);
            });
        if (onCloseButton)
            dialog->setOnCloseButton(std::move(onCloseButton));
        return dialog;
    }

    // The small screen's view switch beside its search (list or cards):
    // `set` turns the view (the screen may reshape its cards first).
    QToolButton* addMobileViewSwitch(std::function<void(bool listView)> set)
    {
        QToolButton* button = ListScreenView::panelToolButton(QStringLiteral("viewMode"), QString());
        m_list->addMobileSearchTool(button);
        bindMobileViewSwitch(button, std::move(set));
        return button;
    }
    // A view switch of the screen's own look: its icon and tip follow the
    // view, a click turns the view through `set`; the screen places it.
    void bindMobileViewSwitch(QToolButton* button, std::function<void(bool listView)> set)
    {
        m_viewSwitch = button;
        connect(button, &QToolButton::clicked, this, [this, set] { set(!m_model->isListView()); });
        fillMobileTools();
    }
    // A count badge on a filter button of the screen's own: the count of the
    // filters applied, shown while above 0.
    void bindFilterBadge(QLabel* badge, std::function<int()> count)
    {
        m_badge = badge;
        m_badgeCount = std::move(count);
        fillMobileTools();
    }
    // The small screen's filter button beside its search, with the count
    // of the filters applied beside its icon.
    QToolButton* addMobileFilterButton(std::function<void()> open, std::function<int()> count)
    {
        m_filterButton = ListScreenView::panelToolButton(QStringLiteral("filterButton"), QStringLiteral("Filtreleme Seçenekleri"));
        m_filterCount = std::move(count);
        connect(m_filterButton, &QToolButton::clicked, this, [open] { open(); });
        m_list->addMobileSearchTool(m_filterButton);
        fillMobileTools();
        return m_filterButton;
    }

    // ---- views

    RowTableModel<Row>* tableModel() const { return m_tableModel; }
    DataTableView* tableView() const { return m_tableView; }
    RowCardModel<Row>* gridModel() const { return m_gridModel; }
    CardGridView* gridView() const { return m_gridView; }
    GroupedTableView* groupedView() const { return m_grouped; }
    RowCardModel<Row>* mobileModel() const { return m_mobileModel; }
    CardGridView* mobileList() const { return m_mobileList; }
    // The rows of each group shown by the grouped table.
    const QList<QList<Row>>& groupRows() const { return m_groupRows; }

    // Whether the view shown now shows a page at a time (else every held row).
    bool pagedView() const
    {
        if (!m_list->isDesktop())
            return m_options.mobilePaged;
        switch (m_model->mode()) {
        case ListScreenView::Mode::table:
            return true;
        case ListScreenView::Mode::grid:
            return m_options.gridPaged;
        case ListScreenView::Mode::grouped:
            return m_model->pagedGrouping();
        }
        return true;
    }

    // The small-screen list as the view it shows is shaped.
    void shapeMobileList()
    {
        const bool cards = !m_model->isListView();
        if (m_mobileShapedAsCards == cards)
            return;
        m_mobileShapedAsCards = cards;
        CardGridView::Options shape = cards ? *m_options.mobileCards : m_options.mobile;
        const int height = shape.cardHeight;
        // a new height resets the view's cached card size
        shape.cardHeight = m_mobileList->options().cardHeight;
        m_mobileList->setOptions(shape);
        m_mobileList->setCardHeight(height);
    }

    // The views from the model now.
    void redraw()
    {
        ListScreenView::State state = m_model->scaffoldState();
        const bool paged = pagedView();
        state.shown = paged ? m_model->shownCount() : m_model->filteredCount();
        state.hasMore = paged ? m_model->hasMore() : m_model->hasUnreadRows();
        state.reading = m_model->isReadingRows();
        const QList<Row> all = m_model->source();
        if (!m_list->isDesktop()) {
            if (m_mobileModel) {
                if (m_options.mobileCards)
                    shapeMobileList();
                m_mobileModel->setRows(all, paged ? m_model->shownOrder() : m_model->order(), state.hasMore);
                // a list ends in the count of what is shown, cards in a tile
                m_mobileModel->setTile(m_model->isListView() ? m_list->options().loadingText(state.shown, state.total)
                                                             : QStringLiteral("Yükleniyor..."),
                                       state.reading);
                m_mobileList->viewport()->update();
            }
        } else {
            if (m_options.topOnFirstPage && m_model->displayedCount() < m_pagedCount) {
                // Back to the first page (a new filter or sort): back to the top
                // too, or a scroll left at the old end would page every row in again.
                if (QScrollArea* scroll = m_list->tableScroll())
                    scroll->verticalScrollBar()->setValue(0);
                if (m_gridView)
                    m_gridView->verticalScrollBar()->setValue(0);
            }
            if (m_tableModel)
                m_tableModel->setColumnVisibility(m_model->columnVisibility());
            switch (state.mode) {
            case ListScreenView::Mode::table:
                if (m_tableModel) {
                    m_tableModel->setRows(all, m_model->order());
                    m_tableModel->setShownLimit(m_model->displayedCount());
                }
                break;
            case ListScreenView::Mode::grid:
                if (m_gridModel) {
                    m_gridModel->setRows(all, paged ? m_model->shownOrder() : m_model->order(), state.hasMore);
                    m_gridModel->setTile(QStringLiteral("Yükleniyor..."), state.reading);
                    m_gridView->viewport()->update();
                }
                break;
            case ListScreenView::Mode::grouped:
                if (m_grouped)
                    fillGroups();
                break;
            }
            m_pagedCount = m_model->displayedCount();
        }
        fillControls();
        if (m_options.adjustState)
            m_options.adjustState(state);
        m_list->setState(state);
        if (m_options.afterRedraw)
            m_options.afterRedraw();
    }

    // The controls from the model's values now (after a change of their
    // choices outside a redraw).
    void fillControls()
    {
        for (auto it = m_boxAspects.constBegin(); it != m_boxAspects.constEnd(); ++it)
            fillBox(it.key(), it.value());
        for (auto it = m_dropdownAspects.constBegin(); it != m_dropdownAspects.constEnd(); ++it) {
            it.key()->setItems(filterChoices(it.value()->mobileChoices()));
            it.key()->setValue(it.value()->data());
            if (it.value()->options().enabled)
                it.key()->setEnabled(it.value()->options().enabled());
        }
        fillDirection();
        fillTools();
        fillMobileTools();
    }

private:
    struct Tool {
        QToolButton* button;
        QString grouping; // empty: the column choice
        ListToolLook look;
    };

    static QList<FilterChoice> filterChoices(const QList<ListChoice>& choices)
    {
        QList<FilterChoice> list;
        for (const ListChoice& c : choices)
            list.append({c.value, c.label});
        return list;
    }

    void fillBox(QComboBox* b, ListAspect* aspect)
    {
        const QList<ListChoice> choices = aspect->choices();
        QList<std::pair<QVariant, QString>> items;
        for (const ListChoice& c : choices)
            items.append({c.value, c.label});
        const QVariant current = aspect->data();
        setComboChoices(b, items, current);
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].dot.isValid())
                b->setItemIcon(i, AppIcons::icon(QStringLiteral("circle"), choices[i].dot, 14));
        if (aspect->options().blankWhenUnknown && current.isValid() && !current.isNull() && b->findData(current) < 0)
            b->setCurrentIndex(-1);
        if (aspect->options().enabled)
            b->setEnabled(aspect->options().enabled());
    }

    void fillDirection()
    {
        if (!m_direction || !m_ascending)
            return;
        const bool up = m_ascending->value();
        m_direction->setIcon(AppIcons::icon(up ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"),
                                            AppColors::primary, 20));
        m_direction->setToolTip(up ? m_options.ascendingTip : m_options.descendingTip);
    }

    void fillTools()
    {
        for (const Tool& t : std::as_const(m_tools)) {
            const bool on = !t.grouping.isEmpty() && m_model->isGrouped(t.grouping);
            const ListToolLook& l = t.look;
            const QString icon = on && !l.iconOn.isEmpty() ? l.iconOn : l.icon;
            t.button->setIcon(AppIcons::icon(icon, on ? l.colorOn : l.color, 22));
            t.button->setToolTip(on && !l.tipOn.isEmpty() ? l.tipOn : l.tip);
            if (l.listViewOnly)
                t.button->setVisible(m_model->isListView());
        }
    }

    void fillMobileTools()
    {
        if (m_viewSwitch) {
            const bool listView = m_model->isListView();
            m_viewSwitch->setIcon(AppIcons::icon(listView ? QStringLiteral("grid_view") : QStringLiteral("view_list"), Qt::white, 22));
            m_viewSwitch->setToolTip(listView ? QStringLiteral("Kart Görünümü") : QStringLiteral("Liste Görünümü"));
        }
        if (m_badge && m_badgeCount) {
            const int active = m_badgeCount();
            m_badge->setText(QString::number(active));
            m_badge->setVisible(active > 0);
        }
        if (m_filterButton) {
            const int active = m_filterCount ? m_filterCount() : 0;
            m_filterButton->setIcon(AppIcons::icon(QStringLiteral("filter_list"), Qt::white, 22));
            m_filterButton->setText(active > 0 ? QString::number(active) : QString());
            m_filterButton->setToolButtonStyle(active > 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
            m_filterButton->setFixedSize(active > 0 ? 56 : 36, 36);
            m_filterButton->setStyleSheet(active > 0 ? QStringLiteral("QToolButton { color: white; font-weight: bold; }")
                                                     : QString());
        }
    }

    void fillGroups()
    {
        const QList<RowGroup<Row>> groups = m_model->groups();
        m_groupRows.clear();
        for (const RowGroup<Row>& g : groups)
            m_groupRows.append(g.rows);
        QPointer<ListModel<Row>> model(m_model);
        m_grouped->setGroups<Row>(
            groups, m_model->tableColumns(),
            [model](const RowGroup<Row>& g) { return model ? model->groupHeader(g) : GroupedTableView::Header{}; },
            m_model->columnVisibility());
        for (int g = 0; g < m_grouped->groupCount(); ++g)
            connect(m_grouped->table(g), &DataTableView::cellClicked, this, [this, g](int row, const QString& key) {
                if (g < m_groupRows.size() && row < m_groupRows[g].size())
                    clickCell(m_groupRows[g][row], key);
            });
    }

    // A cell's click: its column's own, else the list's (on a copy of the row:
    // what it opens may reload the list).
    void clickCell(Row row, const QString& key)
    {
        for (const ListColumn<Row>& column : m_model->columns())
            if (column.table.key == key && column.click) {
                const std::function<void(const Row&)> click = column.click;
                return click(row);
            }
        if (m_options.cellClicked)
            m_options.cellClicked(row, key);
    }

    void buildDesktop()
    {
        if (!m_options.tableName.isEmpty()) {
            m_tableModel = new RowTableModel<Row>(m_model->tableColumns(), this);
            m_tableModel->setShowRowNumbers(m_options.rowNumbers);
            m_tableView = new DataTableView(m_tableModel);
            m_tableView->setObjectName(m_options.tableName);
            connect(m_tableView, &DataTableView::rowClicked, this, [this](int row) {
                if (m_options.open)
                    m_options.open(m_tableModel->row(row));
            });
            connect(m_tableView, &DataTableView::cellClicked, this,
                    [this](int row, const QString& key) { clickCell(m_tableModel->row(row), key); });
            // the presenter pages the table at the scroll's end, as every view
            m_tableView->setPagesByScroll(false);
            m_list->setTable(m_tableView);
        }
        if (!m_options.gridName.isEmpty()) {
            std::tie(m_gridModel, m_gridView) =
                cards(m_options.gridName, m_options.grid, m_options.gridPainter, m_options.gridCard);
            m_list->setGrid(m_gridView);
        }
        if (!m_options.groupedName.isEmpty()) {
            m_grouped = new GroupedTableView;
            m_grouped->setObjectName(m_options.groupedName);
            connect(m_grouped, &GroupedTableView::rowClicked, this, [this](int group, int row) {
                if (group < m_groupRows.size() && row < m_groupRows[group].size() && m_options.open)
                    m_options.open(m_groupRows[group][row]);
            });
            m_list->setGrouped(m_grouped);
        }
    }

    void buildMobile()
    {
        if (m_options.mobileName.isEmpty())
            return;
        std::tie(m_mobileModel, m_mobileList) =
            cards(m_options.mobileName, m_options.mobile, m_options.mobilePainter, m_options.mobileCard);
        m_list->setMobileList(m_mobileList);
    }

    // A card view of the rows; a click opens a copy of the card's row.
    std::pair<RowCardModel<Row>*, CardGridView*> cards(const QString& name, const CardGridView::Options& look,
                                                         CardGridView::CardPainter painter,
                                                         const RowPainter& rowPainter)
    {
        auto* model = new RowCardModel<Row>(m_options.id, this);
        auto* view = new CardGridView(look, model);
        view->setObjectName(name);
        if (rowPainter)
            painter = [this, model, rowPainter](QPainter* p, const QRect& card, int index, bool) {
                if (const Row* row = model->rowAt(index))
                    rowPainter(p, card, *row, index, m_model->isListView());
            };
        // the kit's card (its height, its loading tile) even without a painter
        view->setCardPainter(painter);
        RowCards::open<Row>(view, model, this, [this](const Row& row) {
            if (m_options.open)
                m_options.open(row);
        });
        return {model, view};
    }

    ListModel<Row>* m_model;
    ListScreenView* m_list;
    Options m_options;
    ListValue<QString>* m_search = nullptr;
    ListValue<bool>* m_ascending = nullptr;
    int m_pagedCount = 0;
    QHash<QString, QComboBox*> m_boxes;
    QHash<QComboBox*, ListAspect*> m_boxAspects;
    QHash<QString, CommonFilterDropdown*> m_dropdowns;
    QHash<CommonFilterDropdown*, ListAspect*> m_dropdownAspects;
    QToolButton* m_direction = nullptr;
    QToolButton* m_columnsButton = nullptr;
    QToolButton* m_viewSwitch = nullptr;
    QToolButton* m_filterButton = nullptr;
    std::function<int()> m_filterCount;
    QPointer<QLabel> m_badge;
    std::function<int()> m_badgeCount;
    QList<Tool> m_tools;
    RowTableModel<Row>* m_tableModel = nullptr;
    DataTableView* m_tableView = nullptr;
    RowCardModel<Row>* m_gridModel = nullptr;
    CardGridView* m_gridView = nullptr;
    GroupedTableView* m_grouped = nullptr;
    QList<QList<Row>> m_groupRows;
    RowCardModel<Row>* m_mobileModel = nullptr;
    CardGridView* m_mobileList = nullptr;
    std::optional<bool> m_mobileShapedAsCards;
};
