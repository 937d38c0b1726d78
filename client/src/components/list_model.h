#pragma once

// The list model of the list screens: what a list screen declares once and
// what the kit does from that declaration.
//
// A screen declares its row type, its columns (title, cell, width, visibility
// key, export text), its filters and sorts (each with its saved-state key, its
// choices and what a change does), its groupings and its search fields. The
// model loads the rows through the screen's task, filters, sorts, groups and
// pages them, saves and restores the view state, builds the export table and
// says what the scaffold shows (scaffoldState). ListPresenter
// (components/list_presenter.h) puts it on a ListScreenView: the table, the
// card grid, the grouped table, the small-screen list and the filter controls.
//
// As in Qt's model/view: the loaded rows are the source; the query (search,
// filters, sort) is the filter-and-sort proxy that gives the order of the
// rows that pass; the grouping and the paging work on that order; views only
// show it. As with settings "aspects": a filter is one declaration (key,
// field, codec, choices), and its saved state, its reset, its place in the
// filter count and its controls all come from that declaration.
//
//   m_model = new ListModel<Elevator>({.pageSize = 50}, this);
//   m_model->text({.key = "searchQuery", .resetsPage = true, .skipsSame = true}, m_filters.search);
//   m_district = m_model->optionalText({.key = "selectedDistrict", .name = "district", .icon = "location_city",
//                                       .caption = "İlçe", .counted = true, .choices = [this] { return districts(); }},
//                                      m_filters.district);
//   m_sort = m_model->enumeration<ElevatorSort>({.key = "sortBy", .name = "sort", .resetsPage = true},
//                                               m_filters.sortBy, R::sortNames(), ElevatorSort::name, R::label);
//   m_model->listView({.key = "isListView"});
//   m_model->grouping({.key = "groupByDistrict", .exclusive = true},
//                     {.key = [](const Elevator& e) { return e.district; }, .header = districtHeader});
//   m_model->columnVisibility({.key = "columnVisibility"});
//   m_model->paging({.key = "displayedElevatorCount"});
//   m_model->setColumns(columns());
//   m_model->setOrder([this](const QList<Elevator>& rows) { return R::filterAndSortOrder(rows, m_filters, ...); });
//   m_model->setLoader([this] { return fetchElevators(); });   // a member coroutine
//   m_model->restore(restoredViewState());
//
// A screen whose rules already filter and sort (its *_rules file) hands them
// to setOrder; a screen without such rules declares the tests (where), the
// search fields (searchIn) and the orders (sortBy) instead, and the model
// applies them in that order: search, tests, stable sort.

#include "components/data_table.h"
#include "components/grouped_table.h"
#include "components/list_screen.h"
#include "models/row_page.h"
#include "providers/lists/list_choice.h"
#include "providers/lists/list_target.h"
#include "layouts/view_state_binding.h"
#include "navigation/state_reader.h"
#include "utils/owned_task.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

class ListModelCore;
class QScrollBar;

// One declared value of a list screen: a filter, a sort or its direction, the
// search text. The value itself is the screen's own field (its rules read
// it); the aspect knows its key, how it is saved, how its controls carry it,
// what it resets to and what a change does.
class ListAspect {
public:
    struct Options {
        // The saved-state key; empty: not saved.
        QString key;
        // The object name of its controls (filterBox("district")); empty: the key.
        QString name;
        // The desktop filter card's heading of its control.
        QString icon;
        QString caption;
        // A change through the model asks for a save of the view state at once
        // (else the next save or leaving writes it).
        bool saves = true;
        // A change shows the first page again.
        bool resetsPage = false;
        // A change asks the screen to load again (a filter the backend applies).
        bool reloads = false;
        // A value other than the initial one is an applied filter (the filter
        // badge, the small-screen empty text of a filtered list).
        bool counted = false;
        // The reset of the filters ("Filtreleri Temizle") sets it back.
        bool resettable = true;
        // A change to the value it holds is no change (the search field
        // reporting the restored text).
        bool skipsSame = false;
        // The items of its drop-downs, asked at each redraw (districts come
        // with the rows); none: the codec's (an enumeration's values).
        std::function<QList<ListChoice>()> choices;
        // The small screen's items and hint; none: the desktop's items.
        std::function<QList<ListChoice>()> mobileChoices;
        QString mobileHint;
        // A value that none of the items holds shows no item (else the first
        // item is shown while the value stays in force).
        bool blankWhenUnknown = false;
        // Whether its controls take input now (technicians still loading); none: always.
        std::function<bool()> enabled;
    };

    explicit ListAspect(ListModelCore* model, Options options);
    virtual ~ListAspect() = default;
    ListAspect(const ListAspect&) = delete;
    ListAspect& operator=(const ListAspect&) = delete;

    const Options& options() const { return m_options; }
    const QString& key() const { return m_options.key; }
    QString name() const { return m_options.name.isEmpty() ? m_options.key : m_options.name; }

    // The value as its controls carry it, and a value chosen on a control
    // (reported as a change).
    virtual QVariant data() const = 0;
    virtual void setData(const QVariant& data) = 0;
    // The same without reporting it (the caller redraws once for several).
    virtual void assignData(const QVariant& data) = 0;
    // The value the screen opened with.
    virtual bool atInitial() const = 0;
    // Back to the reset value, without reporting a change.
    virtual void resetValue() = 0;
    virtual bool atResetValue() const = 0;

    // The items of its controls.
    QList<ListChoice> choices() const;
    QList<ListChoice> mobileChoices() const;

protected:
    void reportChange();
    virtual QList<ListChoice> codecChoices() const { return {}; }

private:
    ListModelCore* m_model;
    Options m_options;
};

// How a value of type T is saved and carried by controls.
template <typename T>
struct ListCodec {
    // Declares the key in the saved state (ViewStateBinding's typed entries).
    std::function<void(ViewStateBinding& state, const QString& key, T& field)> bind;
    // The item data of its controls, and back.
    std::function<QVariant(const T&)> toData;
    std::function<T(const QVariant&)> fromData;
    // The items an enumeration offers on its own.
    QList<ListChoice> choices;
};

template <typename T>
class ListValue final : public ListAspect {
public:
    ListValue(ListModelCore* model, Options options, T& field, ListCodec<T> codec)
        : ListAspect(model, std::move(options)), m_field(field), m_initial(field), m_reset(field), m_codec(std::move(codec))
    {
    }

    const T& value() const { return m_field; }
    // Sets the field and reports the change (redraw, save, reload, first page
    // as declared).
    void set(T value)
    {
        if (options().skipsSame && value == m_field)
            return;
        m_field = std::move(value);
        reportChange();
    }
    // The value the reset of the filters sets (default: the initial value).
    void setResetValue(T value) { m_reset = std::move(value); }

    QVariant data() const override { return m_codec.toData ? m_codec.toData(m_field) : QVariant(); }
    void setData(const QVariant& data) override
    {
        if (m_codec.fromData)
            set(m_codec.fromData(data));
    }
    void assignData(const QVariant& data) override
    {
        if (m_codec.fromData)
            m_field = m_codec.fromData(data);
    }
    bool atInitial() const override { return m_field == m_initial; }
    void resetValue() override { m_field = m_reset; }
    bool atResetValue() const override { return m_field == m_reset; }

protected:
    QList<ListChoice> codecChoices() const override { return m_codec.choices; }

private:
    T& m_field;
    const T m_initial;
    T m_reset;
    ListCodec<T> m_codec;
};

namespace ListCodecs {

ListCodec<QString> text();
ListCodec<std::optional<QString>> optionalText();
ListCodec<bool> flag();
ListCodec<int> integer();
// An instant saved as ISO 8601 text with milliseconds. `strict`: a text that
// is no instant stops the restore (as a value of the wrong type); otherwise
// it leaves the field as it is.
ListCodec<std::optional<QDateTime>> isoInstant(bool strict = true);

// Saved by its name (`names`: every value with its name); a name that is no
// value restores `fallback`. Controls carry the value as an integer; the
// items are the values in `names` order with `label(value)`.
template <typename E>
ListCodec<E> enumeration(QList<std::pair<E, QString>> names, E fallback, std::function<QString(E)> label = {})
{
    ListCodec<E> codec;
    codec.bind = [names, fallback](ViewStateBinding& state, const QString& key, E& field) {
        state.enumeration<E>(key, field, names, fallback);
    };
    codec.toData = [](const E& value) { return QVariant(static_cast<int>(value)); };
    codec.fromData = [fallback](const QVariant& data) {
        return data.isValid() && !data.isNull() ? static_cast<E>(data.toInt()) : fallback;
    };
    for (const auto& [value, name] : names)
        codec.choices.append({static_cast<int>(value), label ? label(value) : name, {}});
    return codec;
}

// An optional enumeration saved as its index (none: no value). An integer
// past `last` (or below 0) leaves the field as it is; a text, a flag or no
// number stops the restore (as a value of the wrong type).
template <typename E>
ListCodec<std::optional<E>> optionalIndex(int last)
{
    ListCodec<std::optional<E>> codec;
    codec.bind = [last](ViewStateBinding& state, const QString& key, std::optional<E>& field) {
        state.add({key, [&field] { return field ? QVariant(int(*field)) : QVariant(); },
                   [&field, last](const QVariant& v) {
                       bool ok = false;
                       const int index = v.toInt(&ok);
                       if (!ok || v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::Bool)
                           return false;
                       if (index >= 0 && index <= last)
                           field = static_cast<E>(index);
                       return true;
                   }});
    };
    codec.toData = [](const std::optional<E>& v) { return v ? QVariant(int(*v)) : QVariant(); };
    codec.fromData = [](const QVariant& d) {
        return d.isValid() && !d.isNull() ? std::optional<E>(static_cast<E>(d.toInt())) : std::nullopt;
    };
    return codec;
}

// Saved by its name as enumeration() does and restored by its name or by
// its label; the items are the values with `label(value)`.
template <typename E>
ListCodec<E> labelledEnumeration(const QList<std::pair<E, QString>>& names, E fallback, std::function<QString(E)> label)
{
    QList<std::pair<E, QString>> either = names;
    for (const auto& [value, name] : names)
        either.append({value, label(value)});
    ListCodec<E> codec = enumeration(either, fallback);
    codec.choices.clear();
    for (const auto& [value, name] : names)
        codec.choices.append({static_cast<int>(value), label(value), {}});
    return codec;
}

} // namespace ListCodecs

namespace ListChoices {

// "none" (no value) and each text; `kept`, a chosen text that is missing from
// them, is put among them in order, so the control still shows it.
QList<ListChoice> texts(const QString& none, QStringList values, const std::optional<QString>& kept = std::nullopt);

// "none" and an item for each record: its id as the value, its name as the text.
template <typename R>
QList<ListChoice> records(const QString& none, const QList<R>& records, std::function<QString(const R&)> id,
                          std::function<QString(const R&)> name)
{
    QList<ListChoice> choices{{QVariant(), none, {}}};
    for (const R& r : records)
        choices.append({id(r), name(r), {}});
    return choices;
}

} // namespace ListChoices

// The policy of a restored column map (each value must be a flag, or the
// restore stops there).
enum class ColumnRestore {
    // The saved map replaces the columns' flags whole.
    replace,
    // The saved map replaces them, and every column it lacks is shown, but
    // those listed in `notAddedBack`.
    replaceAndShowMissing,
    // Only the columns the screen has take the saved flag; other keys are passed over
    // (and are not checked).
    mergeKnown,
};

// The state of a list screen that is the kit's own (not a filter): the view
// mode, the groupings, the column choice, the paging, the loading, and the
// saved state of all declared values. Holds no rows: see ListModel<Row>.
class ListModelCore : public QObject {
    Q_OBJECT
public:
    struct Options {
        int pageSize = DataTableModel::defaultPageSize;
        // Redraws once per turn of the event loop (a restore, a search and a
        // load's steps change the state several times in one turn);
        // flushRedraw() redraws at once. Otherwise each change redraws.
        bool coalesce = false;
    };
    // A view-state entry of the kit's own: its key and whether a change
    // through the model asks for a save at once.
    struct Key {
        QString key;
        bool saves = false;
        // The paging: a change of the view mode, the grouping or the columns
        // goes back to the first page.
        bool resetsPage = false;
    };
    struct GroupingKey {
        QString key;
        bool saves = false;
        // Turning it on turns the other groupings off.
        bool exclusive = true;
        // "Filtreleri Temizle" turns it off.
        bool resettable = true;
        // Toggling it shows the first page again.
        bool resetsPage = true;
    };
    struct ColumnKey {
        QString key = QStringLiteral("columnVisibility");
        ColumnRestore restore = ColumnRestore::replaceAndShowMissing;
        QStringList notAddedBack;
        bool saves = false;
    };
    struct PagingKey {
        QString key;
        // A saved count below 1 leaves the count as it is.
        bool positiveOnly = false;
    };
    // The reset of the filters: what it saves and what it asks for.
    struct ResetPolicy {
        enum class Save { always, never, whenSearchWasSet };
        Save save = Save::always;
        bool reloads = false;
        // The search aspect whose text decides whenSearchWasSet (its key).
        QString searchKey;
    };

    explicit ListModelCore(Options options, QObject* parent = nullptr);
    ~ListModelCore() override;

    const Options& options() const { return m_options; }

    // ---- values (filters, sorts, search), each saved under its key in the
    // order declared (the restore reads them in that order).
    template <typename T>
    ListValue<T>* value(ListAspect::Options options, T& field, ListCodec<T> codec)
    {
        auto aspect = std::make_unique<ListValue<T>>(this, options, field, codec);
        ListValue<T>* raw = aspect.get();
        if (!options.key.isEmpty() && codec.bind)
            codec.bind(m_state, options.key, field);
        m_aspects.push_back(std::move(aspect));
        return raw;
    }
    ListValue<QString>* text(ListAspect::Options options, QString& field);
    ListValue<std::optional<QString>>* optionalText(ListAspect::Options options, std::optional<QString>& field);
    ListValue<bool>* flag(ListAspect::Options options, bool& field);
    ListValue<std::optional<QDateTime>>* instant(ListAspect::Options options, std::optional<QDateTime>& field,
                                                 bool strict = true);
    template <typename E>
    ListValue<E>* enumeration(ListAspect::Options options, E& field, QList<std::pair<E, QString>> names, E fallback,
                              std::function<QString(E)> label = {})
    {
        return value<E>(std::move(options), field, ListCodecs::enumeration<E>(std::move(names), fallback, std::move(label)));
    }
    // A saved-state entry of the screen's own, in declaration order.
    void addState(ViewStateBinding::Entry entry) { m_state.add(std::move(entry)); }

    // ---- the kit's own view state, in declaration order.
    void listView(Key key);
    void columnVisibility(ColumnKey key);
    void paging(PagingKey key);
    void scroll(const QString& key, std::function<QScrollBar*()> bar);
    void setResetPolicy(ResetPolicy policy) { m_resetPolicy = std::move(policy); }

    const std::vector<std::unique_ptr<ListAspect>>& aspects() const { return m_aspects; }
    // By saved key or control name.
    ListAspect* aspect(const QString& keyOrName) const;
    // Counted values away from their initial value.
    int activeFilterCount() const;
    bool isFiltered() const;
    // The reset of the filters: resettable values to their reset values, the
    // resettable groupings off, the first page; then the save and the reload
    // as the policy says, and resetDone() (the scaffold empties its search field).
    void reset();

    // View mode: the table (or grouped table) or the card grid.
    bool isListView() const { return m_listView; }
    void setListView(bool listView);
    // The scaffold's mode from the view mode and the grouping.
    ListScreenView::Mode mode() const;

    // Groupings, by key.
    QStringList groupingKeys() const;
    bool isGrouped(const QString& key) const;
    // The grouping in force (only in the list view), or -1.
    int activeGrouping() const;
    void setGrouped(const QString& key, bool on);
    void toggleGrouping(const QString& key);

    // Column choice: every column key, shown unless the map says false.
    void setColumnKeys(QStringList keys);
    const QStringList& columnKeys() const { return m_columnKeys; }
    const QVariantMap& columnVisibility() const { return m_columnVisibility; }
    bool isColumnShown(const QString& key) const;
    void setColumnVisible(const QString& key, bool visible);
    void setColumnVisibility(const QVariantMap& visibility);

    // Paging: how many rows the paged views show (a multiple of the page
    // size as a rule).
    int displayedCount() const { return m_displayed; }
    int pageSize() const { return m_options.pageSize; }
    void firstPage();
    void setDisplayedCount(int count) { m_displayed = count; }

    // Loading.
    bool isLoading() const { return m_loading; }
    bool isRefreshing() const { return m_refreshing; }
    const std::optional<QString>& error() const { return m_error; }
    LoadGate& gate() { return m_gate; }
    void setLoading(bool loading);
    void setRefreshing(bool refreshing);
    void setError(std::optional<QString> error);

    // Saved state.
    ViewStateBinding& state() { return m_state; }
    const ViewStateBinding& state() const { return m_state; }
    QVariantMap save() const { return m_state.save(); }
    // Reads a saved map back (no change is reported while it runs); false when
    // a value of the wrong type stopped it.
    bool restore(const StateReader& saved);
    bool restore(const QVariantMap& saved) { return restore(StateReader(saved)); }
    bool isRestoring() const { return m_restoring; }

    // Something the views show changed (a filter, the rows, the screen's own
    // data its cells read): a redraw, at once or at the next turn.
    void changed();
    // The pending redraw now.
    void flushRedraw();
    bool isRedrawPending() const { return m_redrawPending; }

    // Called by an aspect: its value changed.
    void aspectChanged(ListAspect& aspect);

    // The default search match: `text` holds `query`, both lowered ("izmir"
    // finds "İzmir").
    static bool contains(const QString& text, const QString& query);
    // The user's text of a failure.
    static QString failureText(const std::exception& e);

signals:
    // The views redraw from the model now.
    void redrawRequested();
    // The screen saves its view state now (a value declared with saves).
    void saveRequested();
    // A value the backend applies changed: the screen loads again.
    void reloadRequested();
    // A value changed through the model (after the redraw request).
    void aspectValueChanged(ListAspect* aspect);
    // The reset of the filters ran: the scaffold empties its search field.
    void resetDone();

protected:
    // The filtered order is out of date (ListModel<Row> keeps it).
    virtual void invalidate() {}
    // One page more, when fewer than `total` are shown (no redraw yet);
    // false when none was added.
    bool growDisplayed(int total);

private:
    Options m_options;
    ViewStateBinding m_state;
    std::vector<std::unique_ptr<ListAspect>> m_aspects;
    ResetPolicy m_resetPolicy;
    Key m_listViewKey;
    bool m_listView = true;
    struct Grouping {
        GroupingKey key;
        bool on = false;
    };
    QList<Grouping> m_groupings;
    ColumnKey m_columnKey;
    QStringList m_columnKeys;
    QVariantMap m_columnVisibility;
    int m_displayed = DataTableModel::defaultPageSize;
    bool m_loading = false;
    bool m_refreshing = false;
    std::optional<QString> m_error;
    LoadGate m_gate;
    bool m_restoring = false;
    bool m_redrawPending = false;

protected:
    void addGroupingKey(GroupingKey key);
};

// A column of a list: the table's column, its cell, and its export.
template <typename Row>
struct ListColumn {
    // Key (of the column choice), title, width share or fixed width.
    TableColumn table;
    std::function<TableCell(const Row&)> cell;
    // The export's text of the column; none: not exported.
    std::function<QString(const Row&)> text;
    // The export's heading; empty: the table's title.
    QString exportTitle;
    // The PDF's width share of the column (0: the exporter's default).
    double exportWidth = 0;
    // False: an export-only column.
    bool inTable = true;
    // Its name in the column choice; empty: the table's title.
    QString chooserTitle;
    // False: always as the visibility map says, never offered in the column choice.
    bool inChooser = true;
    // What a click on its cell does with the cell's row (none: the list's cellClicked).
    std::function<void(const Row&)> click;
};

// A grouping of a list: the group key of a row, the order of the groups and
// their header band.
template <typename Row>
struct ListGrouping {
    std::function<QString(const Row&)> key;
    // The text the groups are ordered by (default: the key).
    std::function<QString(const QString& key)> order;
    std::function<GroupedTableView::Header(const RowGroup<Row>&)> header;
    // Only the shown page is grouped (else every filtered row).
    bool paged = false;
};

template <typename Row>
class ListModel : public ListModelCore {
public:
    using Test = std::function<bool(const Row&)>;
    using Less = std::function<bool(const Row&, const Row&)>;
    using Order = std::function<std::vector<int>(const QList<Row>&)>;
    using Loader = std::function<QCoro::Task<QList<Row>>()>;
    using Matcher = std::function<bool(const QString& text, const QString& query)>;
    using PageLoader = std::function<QCoro::Task<RowPage<Row>>(int offset, int limit)>;

    explicit ListModel(Options options, QObject* parent = nullptr) : ListModelCore(options, parent) {}

    // ---- declarations

    void setColumns(QList<ListColumn<Row>> columns)
    {
        m_columns = std::move(columns);
        QStringList keys;
        for (const ListColumn<Row>& c : std::as_const(m_columns))
            if (c.inTable)
                keys.append(c.table.key);
        setColumnKeys(keys);
    }
    const QList<ListColumn<Row>>& columns() const { return m_columns; }

    // The search: a row passes when one of the fields holds the trimmed text
    // of `search` (by default: contains, both lowered).
    void searchIn(ListValue<QString>* search, QList<std::function<QString(const Row&)>> fields, Matcher matcher = {})
    {
        m_search = search;
        m_searchFields = std::move(fields);
        m_matcher = std::move(matcher);
        invalidate();
    }
    // A test every shown row passes (it reads the screen's filter fields).
    void where(Test test)
    {
        m_tests.append(std::move(test));
        invalidate();
    }
    // The orders of a sort value; `ascending` (a flag) turns them round. A
    // value without an order keeps the rows' order.
    template <typename T>
    void sortBy(const ListValue<T>* sort, QList<std::pair<T, Less>> orders, const ListValue<bool>* ascending = nullptr)
    {
        m_less = [sort, orders]() -> Less {
            for (const auto& [value, less] : orders)
                if (value == sort->value())
                    return less;
            return {};
        };
        m_ascending = ascending;
        invalidate();
    }
    // The screen's own rules filter and sort: the indexes of the rows that
    // pass, in their order (search, tests and orders are not used then).
    void setOrder(Order order)
    {
        m_order = std::move(order);
        invalidate();
    }
    // The same with rules that give the rows that pass as a list of their own.
    void setFiltered(std::function<QList<Row>(const QList<Row>&)> filtered)
    {
        m_filteredList = std::move(filtered);
        invalidate();
    }
    void grouping(GroupingKey key, ListGrouping<Row> grouping)
    {
        addGroupingKey(key);
        m_groupings.append(std::move(grouping));
    }
    const ListGrouping<Row>* groupingAt(int index) const
    {
        return index >= 0 && index < m_groupings.size() ? &m_groupings[index] : nullptr;
    }

    // ---- rows

    void setRows(QList<Row> rows)
    {
        m_rows = std::move(rows);
        invalidate();
        changed();
    }
    // The rows are a holder's own list (a provider's, changed in place
    // elsewhere): read again whenever the order is out of date (each change).
    void setRowSource(std::function<QList<Row>()> source)
    {
        m_rowSource = std::move(source);
        invalidate();
    }
    // The rows are a store's (providers/lists): each of its changes reads
    // them again, takes its loading flags and redraws.
    template <typename Store>
    void follow(Store* store, std::function<QList<Row>()> rows)
    {
        setRowSource(std::move(rows));
        followLoadState(store);
    }
    // Only the store's loading flags and failures (a store whose rows come in pages).
    template <typename Store>
    void followLoadState(Store* store)
    {
        // a failed load's sentence stands until the next load starts
        auto busy = std::make_shared<bool>(false);
        const auto take = [this, store, busy] {
            const bool now = store->isLoading() || store->isRefreshing();
            if (now && !*busy)
                setError(std::nullopt);
            *busy = now;
            setLoading(store->isLoading());
            setRefreshing(store->isRefreshing());
            changed();
        };
        take();
        QObject::connect(store, &Store::changed, this, take);
        QObject::connect(store, &Store::failed, this, [this](const QString& message) { setError(message); });
    }
    const QList<Row>& rows() const
    {
        if (m_rowSource && !m_orderValid)
            m_rows = m_rowSource();
        return m_rows;
    }

    // The indexes into source() of the rows that pass, in the order shown.
    const std::vector<int>& order() const
    {
        if (!m_orderValid) {
            if (m_rowSource)
                m_rows = m_rowSource();
            m_filtered = computeOrder();
            m_orderValid = true;
        }
        return m_filtered;
    }
    // The list order() indexes: the rows, or the rules' own list of those that pass.
    const QList<Row>& source() const
    {
        order();
        return m_filteredList ? m_passed : m_rows;
    }
    int filteredCount() const { return static_cast<int>(order().size()); }
    // Every row of the list: the server's count when it pages, else the rows that pass.
    int totalCount() const { return m_pageLoader ? std::max(m_total, int(m_rows.size())) : filteredCount(); }
    QList<Row> filteredRows() const
    {
        const QList<Row>& from = source();
        QList<Row> list;
        list.reserve(filteredCount());
        for (int i : order())
            list.append(from[i]);
        return list;
    }
    // The rows a paged view shows now (the table, a paged grid or group).
    int shownCount() const { return std::min(displayedCount(), filteredCount()); }
    // Rows the paged views have still to show, held or not read yet.
    bool hasMore() const { return shownCount() < totalCount(); }
    std::vector<int> shownOrder() const
    {
        std::vector<int> shown = order();
        shown.resize(static_cast<std::size_t>(shownCount()));
        return shown;
    }
    // The end of a paged view: one page more, read first when it is not held.
    bool showMore()
    {
        if (!growDisplayed(totalCount()))
            return false;
        readShownRows();
        changed();
        return true;
    }
    // The end of a view that shows every held row: the server's next range.
    void readMore()
    {
        if (!hasUnreadRows() || m_reading)
            return;
        readRange(int(m_rows.size()), pageSize());
        changed();
    }

    // ---- rows read from the server a range at a time

    // The server filters, searches and orders the rows and counts them: the
    // rows are the ranges read so far, in its order (the screen's own rules
    // are not applied to them), and paging past them reads the next range.
    // A page set with setPage starts the list again.
    void setPageLoader(PageLoader loader)
    {
        m_pageLoader = std::move(loader);
        invalidate();
    }
    bool pagesFromServer() const { return bool(m_pageLoader); }
    // The first range of a new read (its rows and the count of all).
    void setPage(RowPage<Row> page)
    {
        ++m_pageGeneration;
        m_reading = false;
        m_total = page.total;
        setRows(std::move(page.rows));
    }
    // Rows of the list the server has that are not read yet.
    bool hasUnreadRows() const { return m_pageLoader && m_rows.size() < m_total; }
    bool isReadingRows() const { return m_reading; }
    // The rows held and those of the range on its way: as far as the list is
    // read once that range is in.
    int readExtent() const { return m_reading ? std::max(int(m_rows.size()), m_readingTo) : int(m_rows.size()); }

    // The groups of the grouping in force (none: empty).
    QList<RowGroup<Row>> groups() const
    {
        const ListGrouping<Row>* g = groupingAt(activeGrouping());
        if (!g)
            return {};
        QList<Row> rows = filteredRows();
        if (g->paged)
            rows = rows.mid(0, shownCount());
        return groupRows<Row>(rows, g->key, g->order);
    }
    // The header band of a group of the grouping in force.
    GroupedTableView::Header groupHeader(const RowGroup<Row>& group) const
    {
        const ListGrouping<Row>* g = groupingAt(activeGrouping());
        return g && g->header ? g->header(group) : GroupedTableView::Header{{}, group.key, {}, QString::number(group.rows.size())};
    }

    // What the scaffold shows for the list as it is (mode, counts, flags); a
    // table that pages itself corrects shown and hasMore from its own count.
    ListScreenView::State scaffoldState() const
    {
        ListScreenView::State state;
        state.total = totalCount();
        state.mode = mode();
        state.shown = state.mode == ListScreenView::Mode::grouped && !pagedGrouping() ? filteredCount() : shownCount();
        state.hasMore = (state.mode != ListScreenView::Mode::grouped && hasMore()) || hasUnreadRows();
        state.loading = isLoading();
        state.refreshing = isRefreshing();
        state.filtered = isFiltered();
        if (error() && !isLoading())
            state.failure = *error();
        return state;
    }

    // ---- the table's columns

    QList<typename RowTableModel<Row>::Column> tableColumns() const
    {
        QList<typename RowTableModel<Row>::Column> list;
        for (const ListColumn<Row>& c : m_columns)
            if (c.inTable)
                list.append({c.table, c.cell});
        return list;
    }

    // ---- exports: the columns with an export text, in column order, shown
    // or not (the file holds every column the screen exports).

    QStringList exportHeaders() const
    {
        QStringList headers;
        for (const ListColumn<Row>& c : m_columns)
            if (c.text)
                headers.append(c.exportTitle.isEmpty() ? c.table.title : c.exportTitle);
        return headers;
    }
    QStringList exportRow(const Row& row) const
    {
        QStringList cells;
        for (const ListColumn<Row>& c : m_columns)
            if (c.text)
                cells.append(c.text(row));
        return cells;
    }
    QList<QStringList> exportRows() const
    {
        const QList<Row>& from = source();
        QList<QStringList> rows;
        rows.reserve(filteredCount());
        for (int i : order())
            rows.append(exportRow(from[i]));
        return rows;
    }
    // Column index -> width share, for the columns that set one.
    QMap<int, double> exportWidths() const
    {
        QMap<int, double> widths;
        int index = 0;
        for (const ListColumn<Row>& c : m_columns) {
            if (!c.text)
                continue;
            if (c.exportWidth > 0)
                widths.insert(index, c.exportWidth);
            ++index;
        }
        return widths;
    }

    // ---- loading

    // The task that reads the rows (a member coroutine of the screen, wrapped
    // in a lambda that only calls it).
    void setLoader(Loader loader) { m_loader = std::move(loader); }

    struct Load {
        // The rows on screen stay while it runs, and no loading state shows.
        bool silent = false;
    };
    // Runs the loader: loading (when nothing is shown and it is not silent)
    // and refreshing while it runs; the rows of the newest load only; a
    // failure keeps the rows and sets error(). True when its rows were taken.
    OwnedTask<bool> load(Load how = {})
    {
        QPointer<ListModelCore> self(this);
        if (!m_loader)
            co_return false;
        const LoadGate::Ticket ticket = gate().begin();
        if (!how.silent && m_rows.isEmpty())
            setLoading(true);
        setRefreshing(true);
        setError(std::nullopt);
        QList<Row> rows;
        std::optional<QString> failure;
        try {
            rows = co_await m_loader();
        } catch (const std::exception& e) {
            failure = errorText(e);
        } catch (...) {
            failure = QStringLiteral("Bilinmeyen hata");
        }
        if (!self || !gate().isCurrent(ticket))
            co_return false;
        gate().end(ticket);
        if (failure) {
            setLoading(false);
            setRefreshing(false);
            setError(failure);
            co_return false;
        }
        m_rows = std::move(rows);
        invalidate();
        setLoading(false);
        setRefreshing(false);
        changed();
        co_return true;
    }

    // The grouping in force groups the shown page only.
    bool pagedGrouping() const
    {
        const ListGrouping<Row>* g = groupingAt(activeGrouping());
        return g && g->paged;
    }

protected:
    void invalidate() override { m_orderValid = false; }

private:
    static QString errorText(const std::exception& e) { return ListModelCore::failureText(e); }

    // Reads the next range while fewer rows are read than are shown.
    void readShownRows()
    {
        if (!hasUnreadRows() || m_reading || displayedCount() <= int(m_rows.size()))
            return;
        const int offset = int(m_rows.size());
        readRange(offset, std::max(pageSize(), displayedCount() - offset));
    }
    void readRange(int offset, int limit)
    {
        m_reading = true;
        m_readingTo = offset + limit;
        readRows(this, m_pageGeneration, offset, limit);
    }
    // The range from offset on; dropped when a new read started meanwhile, and
    // on a failure (which the loader reports) the rows stay as they are.
    static OwnedTask<void> readRows(ListModel* self, int generation, int offset, int limit)
    {
        std::optional<RowPage<Row>> page;
        try {
            page = co_await self->m_pageLoader(offset, limit);
        } catch (...) {
        }
        if (generation != self->m_pageGeneration)
            co_return;
        self->m_reading = false;
        if (!page) {
            self->setDisplayedCount(std::max(self->pageSize(), int(self->m_rows.size())));
            self->changed();
            co_return;
        }
        self->m_total = page->total;
        self->m_rows.append(page->rows);
        self->invalidate();
        self->readShownRows();
        self->changed();
    }

    std::vector<int> computeOrder() const
    {
        if (m_pageLoader) {
            std::vector<int> all(static_cast<std::size_t>(m_rows.size()));
            std::iota(all.begin(), all.end(), 0);
            return all;
        }
        if (m_filteredList) {
            m_passed = m_filteredList(m_rows);
            std::vector<int> all(static_cast<std::size_t>(m_passed.size()));
            std::iota(all.begin(), all.end(), 0);
            return all;
        }
        if (m_order)
            return m_order(m_rows);
        std::vector<int> order;
        order.reserve(static_cast<std::size_t>(m_rows.size()));
        const QString query = m_search ? m_search->value().trimmed() : QString();
        for (int i = 0; i < m_rows.size(); ++i) {
            const Row& row = m_rows[i];
            if (!query.isEmpty() && !matchesSearch(row, query))
                continue;
            if (!std::all_of(m_tests.begin(), m_tests.end(), [&row](const Test& test) { return test(row); }))
                continue;
            order.push_back(i);
        }
        if (m_less) {
            if (const Less less = m_less()) {
                const bool ascending = !m_ascending || m_ascending->value();
                std::stable_sort(order.begin(), order.end(), [this, &less, ascending](int a, int b) {
                    return ascending ? less(m_rows[a], m_rows[b]) : less(m_rows[b], m_rows[a]);
                });
            }
        }
        return order;
    }
    bool matchesSearch(const Row& row, const QString& query) const
    {
        for (const auto& field : m_searchFields) {
            const QString text = field(row);
            if (m_matcher ? m_matcher(text, query) : ListModelCore::contains(text, query))
                return true;
        }
        return false;
    }

    QList<ListColumn<Row>> m_columns;
    QList<ListGrouping<Row>> m_groupings;
    mutable QList<Row> m_rows;
    std::function<QList<Row>()> m_rowSource;
    const ListValue<QString>* m_search = nullptr;
    QList<std::function<QString(const Row&)>> m_searchFields;
    Matcher m_matcher;
    QList<Test> m_tests;
    std::function<Less()> m_less;
    const ListValue<bool>* m_ascending = nullptr;
    Order m_order;
    std::function<QList<Row>(const QList<Row>&)> m_filteredList;
    mutable QList<Row> m_passed;
    Loader m_loader;
    PageLoader m_pageLoader;
    int m_total = 0;
    int m_pageGeneration = 0;
    bool m_reading = false;
    int m_readingTo = 0;
    mutable std::vector<int> m_filtered;
    mutable bool m_orderValid = false;
};

// The model as the target a store loads into (providers/lists/list_target.h).
template <typename Row>
class ListModelTarget final : public ListTarget<Row> {
public:
    explicit ListModelTarget(ListModel<Row>& model) : m_model(model) {}

    bool hasRows() const override { return !m_model.rows().isEmpty(); }
    int pageSize() const override { return m_model.pageSize(); }
    LoadGate& gate() override { return m_model.gate(); }
    void setLoading(bool loading) override { m_model.setLoading(loading); }
    void setRefreshing(bool refreshing) override { m_model.setRefreshing(refreshing); }
    void setError(std::optional<QString> error) override { m_model.setError(std::move(error)); }
    void setPage(RowPage<Row> page) override { m_model.setPage(std::move(page)); }
    void changed() override { m_model.changed(); }
    QList<Row> heldRows() const override { return m_model.rows(); }
    int readExtent() const override { return m_model.readExtent(); }
    void editRows(const std::function<void(Row&)>& edit) override
    {
        QList<Row> rows = m_model.rows();
        for (Row& row : rows)
            edit(row);
        m_model.setRows(std::move(rows));
    }
    void removeRows(const std::function<bool(const Row&)>& drop) override
    {
        QList<Row> rows = m_model.rows();
        const qsizetype removed = rows.removeIf(drop);
        if (removed == 0)
            return;
        m_model.setPage({std::move(rows), std::max(0, m_model.totalCount() - int(removed))});
    }

private:
    ListModel<Row>& m_model;
};
