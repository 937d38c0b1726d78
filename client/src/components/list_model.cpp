/*
 * Implements the part of the list model that does not depend on the row type: declared values,
 * view mode, groupings, column flags, page count and load flags. Each declaration with a non-empty
 * key registers an entry in m_state that reads and writes the live field, so a restore writes
 * fields directly instead of going through the setters. A change made through an aspect runs
 * reportChange(), aspectChanged() and changed(), which marks the row order stale before it asks
 * for a redraw. Save requests are held back while m_restoring is set. Declarations, column keys
 * included, belong before restore().
 */
#include "components/list_model.h"

#include "navigation/navigation_record.h"
#include "utils/date_time_utils.h"
#include "utils/logger.h"

#include <QScopedValueRollback>
#include <QScrollBar>

#include <cmath>

// ------------------------------------------------------------------ aspects

ListAspect::ListAspect(ListModelCore* model, Options options) : m_model(model), m_options(std::move(options)) {}

QList<ListChoice> ListAspect::choices() const
{
    // The callback runs on each call, so its items may depend on rows that were loaded later.
    // Without one, codecChoices() answers, which is empty for codecs that list no items.
    return m_options.choices ? m_options.choices() : codecChoices();
}

QList<ListChoice> ListAspect::mobileChoices() const
{
    // Falls back to choices() and not to the codec, so a desktop callback serves the small screen
    // as well.
    return m_options.mobileChoices ? m_options.mobileChoices() : choices();
}

void ListAspect::reportChange()
{
    // An aspect built with a null model still holds and changes its value, but nobody is told.
    if (m_model)
        m_model->aspectChanged(*this);
}

// ------------------------------------------------------------------- codecs

namespace ListCodecs {

ListCodec<QString> text()
{
    ListCodec<QString> codec;
    codec.bind = [](ViewStateBinding& state, const QString& key, QString& field) { state.text(key, field); };
    codec.toData = [](const QString& value) { return QVariant(value); };
    codec.fromData = [](const QVariant& data) { return data.toString(); };
    return codec;
}

ListCodec<std::optional<QString>> optionalText()
{
    ListCodec<std::optional<QString>> codec;
    codec.bind = [](ViewStateBinding& state, const QString& key, std::optional<QString>& field) {
        state.optionalText(key, field);
    };
    // No value travels as an invalid QVariant, the same data ListChoices::texts() gives its first
    // item. Choosing that item therefore comes back through fromData as nullopt, while an empty
    // but valid text stays a value.
    codec.toData = [](const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); };
    codec.fromData = [](const QVariant& data) {
        return data.isValid() && !data.isNull() ? std::optional<QString>(data.toString()) : std::nullopt;
    };
    return codec;
}

ListCodec<bool> flag()
{
    ListCodec<bool> codec;
    codec.bind = [](ViewStateBinding& state, const QString& key, bool& field) { state.flag(key, field); };
    codec.toData = [](const bool& value) { return QVariant(value); };
    codec.fromData = [](const QVariant& data) { return data.isValid() && !data.isNull() && data.toBool(); };
    return codec;
}

ListCodec<int> integer()
{
    ListCodec<int> codec;
    codec.bind = [](ViewStateBinding& state, const QString& key, int& field) { state.integer(key, field); };
    codec.toData = [](const int& value) { return QVariant(value); };
    // Data that does not convert gives 0, so a 0 here does not prove that a control carried a
    // number.
    codec.fromData = [](const QVariant& data) { return data.toInt(); };
    return codec;
}

ListCodec<std::optional<QDateTime>> isoInstant(bool strict)
{
    ListCodec<std::optional<QDateTime>> codec;
    // The entry keeps a reference to the field, not a copy, so the field must live as long as the
    // state binding can save or restore.
    codec.bind = [strict](ViewStateBinding& state, const QString& key, std::optional<QDateTime>& field) {
        state.add({key, [&field] { return field ? QVariant(DateTimeUtils::toIso(*field)) : QVariant(); },
                   [&field, strict](const QVariant& value) {
                       if (value.metaType().id() != QMetaType::QString)
                           return false;
                       // The text is parsed into a local first, so an unreadable text cannot
                       // overwrite the field. For "abc" the field stays as it was, and the entry
                       // returns false when strict and true otherwise.
                       const QDateTime parsed = DateTimeUtils::parseIsoOrInvalid(value.toString());
                       if (parsed.isValid())
                           field = parsed;
                       return parsed.isValid() || !strict;
                   }});
    };
    // Controls carry the QDateTime itself. Only the saved state uses the ISO text, so the two
    // forms must not be mixed.
    codec.toData = [](const std::optional<QDateTime>& value) { return value ? QVariant(*value) : QVariant(); };
    codec.fromData = [](const QVariant& data) {
        return data.isValid() && !data.isNull() ? std::optional<QDateTime>(data.toDateTime()) : std::nullopt;
    };
    return codec;
}

} // namespace ListCodecs

namespace ListChoices {

QList<ListChoice> texts(const QString& none, QStringList values, const std::optional<QString>& kept)
{
    // Sorting happens only when the kept text has to be added; otherwise the caller's order
    // stands. With values A, C and kept B, the list becomes A, C, B, then A, B, C, and the control
    // gets four items with the "none" item first. The sort compares character codes, not the rules
    // of a language.
    if (kept && !values.contains(*kept)) {
        values.append(*kept);
        std::sort(values.begin(), values.end());
    }
    QList<ListChoice> choices{{QVariant(), none, {}}};
    for (const QString& v : std::as_const(values))
        choices.append({v, v, {}});
    return choices;
}

} // namespace ListChoices

// --------------------------------------------------------------------- core

ListModelCore::ListModelCore(Options options, QObject* parent)
    : QObject(parent), m_options(options), m_displayed(std::max(1, options.pageSize))
{
    // A page has at least one row. With a size of 0, growDisplayed() would add nothing and still
    // report that it had grown the list.
    m_options.pageSize = std::max(1, m_options.pageSize);
}

ListModelCore::~ListModelCore() = default;

// The model owns the returned aspect through m_aspects, so callers must not delete it. The field
// is held by reference, and its content at this call becomes both the initial and the reset value,
// so give it its default first.
ListValue<QString>* ListModelCore::text(ListAspect::Options options, QString& field)
{
    return value<QString>(std::move(options), field, ListCodecs::text());
}

ListValue<std::optional<QString>>* ListModelCore::optionalText(ListAspect::Options options, std::optional<QString>& field)
{
    return value<std::optional<QString>>(std::move(options), field, ListCodecs::optionalText());
}

ListValue<bool>* ListModelCore::flag(ListAspect::Options options, bool& field)
{
    return value<bool>(std::move(options), field, ListCodecs::flag());
}

ListValue<std::optional<QDateTime>>* ListModelCore::instant(ListAspect::Options options, std::optional<QDateTime>& field,
                                                            bool strict)
{
    return value<std::optional<QDateTime>>(std::move(options), field, ListCodecs::isoInstant(strict));
}

void ListModelCore::listView(Key key)
{
    // Stored even when the key is empty, because setListView() reads its flags whether or not the
    // mode is saved.
    m_listViewKey = key;
    if (!key.key.isEmpty())
        m_state.flag(key.key, m_listView);
}

void ListModelCore::addGroupingKey(GroupingKey key)
{
    // Appended before the key is checked, so an unsaved grouping takes an index too.
    // ListModel::grouping() appends its own entry right after this call, and groupingAt() relies
    // on both lists having the same indexes.
    m_groupings.append({key, false});
    if (key.key.isEmpty())
        return;
    // The entry captures the index and not a pointer, since a later append may move the elements
    // of the list.
    const int index = static_cast<int>(m_groupings.size()) - 1;
    m_state.add({key.key, [this, index] { return QVariant(m_groupings[index].on); },
                 [this, index](const QVariant& value) {
                     if (value.metaType().id() != QMetaType::Bool)
                         return false;
                     m_groupings[index].on = value.toBool();
                     return true;
                 }});
}

void ListModelCore::columnVisibility(ColumnKey key)
{
    m_columnKey = key;
    if (key.key.isEmpty())
        return;
    // The column keys are read when the restore runs, not here. If setColumnKeys() has not run by
    // then, mergeKnown passes over every saved key and replaceAndShowMissing has nothing to add.
    m_state.add({key.key, [this] { return QVariant(m_columnVisibility); },
                 [this](const QVariant& value) {
                     if (value.metaType().id() != QMetaType::QVariantMap)
                         return false;
                     const QVariantMap saved = value.toMap();
                     if (m_columnKey.restore == ColumnRestore::mergeKnown) {
                         for (auto it = saved.constBegin(); it != saved.constEnd(); ++it) {
                             if (!m_columnKeys.contains(it.key()))
                                 continue;
                             // Merging works entry by entry in key order, so flags taken before a
                             // value of the wrong type stay applied.
                             if (it.value().metaType().id() != QMetaType::Bool)
                                 return false;
                             m_columnVisibility.insert(it.key(), it.value().toBool());
                         }
                         return true;
                     }
                     // The whole map is checked before any of it is taken, so a wrong value leaves
                     // the current flags untouched.
                     for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
                         if (it.value().metaType().id() != QMetaType::Bool)
                             return false;
                     m_columnVisibility = saved;
                     // With columns name, district and phone, a saved map of only name=false and
                     // phone listed in notAddedBack, the result holds name=false and
                     // district=true, and no entry for phone.
                     if (m_columnKey.restore == ColumnRestore::replaceAndShowMissing)
                         for (const QString& column : std::as_const(m_columnKeys))
                             if (!m_columnVisibility.contains(column) && !m_columnKey.notAddedBack.contains(column))
                                 m_columnVisibility.insert(column, true);
                     return true;
                 }});
}

void ListModelCore::paging(PagingKey key)
{
    if (key.key.isEmpty())
        return;
    if (!key.positiveOnly) {
        m_state.integer(key.key, m_displayed);
        return;
    }
    m_state.add({key.key, [this] { return QVariant(m_displayed); },
                 [this](const QVariant& value) {
                     bool ok = false;
                     const int count = value.toInt(&ok);
                     // QVariant::toInt() also converts a text such as "12", so its ok flag alone
                     // does not show that a number was saved.
                     if (!ok || !NavigationRecords::isNumber(value))
                         return false;
                     // A count of 0 or less still returns true: it is passed over without stopping
                     // the restore of the entries that follow.
                     if (count > 0)
                         m_displayed = count;
                     return true;
                 }});
}

void ListModelCore::scroll(const QString& key, std::function<QScrollBar*()> bar)
{
    m_state.scroll(key, std::move(bar));
}

ListAspect* ListModelCore::aspect(const QString& keyOrName) const
{
    // Searched in declaration order, and the first match wins when one aspect's key equals
    // another's name.
    for (const auto& a : m_aspects)
        if (a->key() == keyOrName || a->name() == keyOrName)
            return a.get();
    return nullptr;
}

int ListModelCore::activeFilterCount() const
{
    int count = 0;
    for (const auto& a : m_aspects)
        if (a->options().counted && !a->atInitial())
            ++count;
    return count;
}

bool ListModelCore::isFiltered() const { return activeFilterCount() > 0; }

void ListModelCore::reset()
{
    // Read before the loop below, which may empty the search; afterwards whenSearchWasSet could no
    // longer tell.
    bool searchWasSet = false;
    if (ListAspect* search = aspect(m_resetPolicy.searchKey))
        searchWasSet = !search->data().toString().isEmpty();
    for (const auto& a : m_aspects)
        if (a->options().resettable)
            a->resetValue();
    for (Grouping& g : m_groupings)
        if (g.key.resettable)
            g.on = false;
    firstPage();
    invalidate();
    emit resetDone();
    changed();
    const bool save = m_resetPolicy.save == ResetPolicy::Save::always ||
                      (m_resetPolicy.save == ResetPolicy::Save::whenSearchWasSet && searchWasSet);
    if (save && !m_restoring)
        emit saveRequested();
    if (m_resetPolicy.reloads)
        emit reloadRequested();
}

void ListModelCore::setListView(bool listView)
{
    m_listView = listView;
    if (m_listViewKey.resetsPage)
        firstPage();
    changed();
    if (m_listViewKey.saves && !m_restoring)
        emit saveRequested();
}

ListScreenView::Mode ListModelCore::mode() const
{
    if (!m_listView)
        return ListScreenView::Mode::grid;
    return activeGrouping() >= 0 ? ListScreenView::Mode::grouped : ListScreenView::Mode::table;
}

QStringList ListModelCore::groupingKeys() const
{
    QStringList keys;
    for (const Grouping& g : m_groupings)
        keys.append(g.key.key);
    return keys;
}

bool ListModelCore::isGrouped(const QString& key) const
{
    for (const Grouping& g : m_groupings)
        if (g.key.key == key)
            return g.on;
    return false;
}

int ListModelCore::activeGrouping() const
{
    // The grouping flags survive a switch to the card grid; they are only ignored there and apply
    // again when the list view returns. When several are on, the one declared first wins.
    if (!m_listView)
        return -1;
    for (int i = 0; i < m_groupings.size(); ++i)
        if (m_groupings[i].on)
            return i;
    return -1;
}

void ListModelCore::setGrouped(const QString& key, bool on)
{
    int index = -1;
    for (int i = 0; i < m_groupings.size(); ++i)
        if (m_groupings[i].key.key == key)
            index = i;
    // An unknown key changes nothing and asks for no redraw, which also makes toggleGrouping()
    // harmless for such a key.
    if (index < 0)
        return;
    Grouping& g = m_groupings[index];
    g.on = on;
    // Exclusiveness belongs to the grouping being turned on. If A is exclusive and B is not,
    // turning on A clears B, but turning on B leaves A on.
    if (on && g.key.exclusive)
        for (int i = 0; i < m_groupings.size(); ++i)
            if (i != index)
                m_groupings[i].on = false;
    if (g.key.resetsPage)
        firstPage();
    changed();
    if (g.key.saves && !m_restoring)
        emit saveRequested();
}

void ListModelCore::toggleGrouping(const QString& key) { setGrouped(key, !isGrouped(key)); }

void ListModelCore::setColumnKeys(QStringList keys)
{
    m_columnKeys = std::move(keys);
    // Only missing keys are added, so flags already restored or chosen survive when the columns
    // are set again.
    for (const QString& key : std::as_const(m_columnKeys))
        if (!m_columnVisibility.contains(key))
            m_columnVisibility.insert(key, true);
}

bool ListModelCore::isColumnShown(const QString& key) const { return m_columnVisibility.value(key, true).toBool(); }

void ListModelCore::setColumnVisible(const QString& key, bool visible)
{
    if (m_columnKey.restore == ColumnRestore::mergeKnown && !m_columnKeys.contains(key))
        return;
    m_columnVisibility.insert(key, visible);
    changed();
    if (m_columnKey.saves && !m_restoring)
        emit saveRequested();
}

void ListModelCore::setColumnVisibility(const QVariantMap& visibility)
{
    // Merges into the current flags instead of replacing them, with one redraw and at most one
    // save for the whole map.
    for (auto it = visibility.constBegin(); it != visibility.constEnd(); ++it)
        if (m_columnKey.restore != ColumnRestore::mergeKnown || m_columnKeys.contains(it.key()))
            m_columnVisibility.insert(it.key(), it.value().toBool());
    changed();
    if (m_columnKey.saves && !m_restoring)
        emit saveRequested();
}

bool ListModelCore::growDisplayed(int total)
{
    // Grows by a whole page and may pass the total: with a page of 50 and 70 rows, 50 becomes 100
    // and the next call returns false. ListModel::shownCount() caps what is shown. The redraw is
    // left to the caller, which may have rows to read first.
    if (m_displayed >= total)
        return false;
    m_displayed += m_options.pageSize;
    return true;
}

void ListModelCore::firstPage() { m_displayed = m_options.pageSize; }

void ListModelCore::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    changed();
}

void ListModelCore::setRefreshing(bool refreshing)
{
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    changed();
}

void ListModelCore::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    changed();
}

bool ListModelCore::restore(const StateReader& saved)
{
    // The flag falls back on every way out, an exception included. It is still set during
    // changed(), so setters called from a direct redraw do not ask for a save.
    const QScopedValueRollback restoring(m_restoring, true);
    const bool complete = m_state.restore(saved);
    // Done even when the restore stopped early, because entries read before the stop have already
    // changed their fields.
    invalidate();
    changed();
    return complete;
}

void ListModelCore::changed()
{
    // Must come before the signal: a directly connected view reads the order at once and would
    // otherwise get the old one.
    invalidate();
    if (!m_options.coalesce) {
        emit redrawRequested();
        return;
    }
    // Three changes in one turn queue one call, and so lead to one redraw.
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    QMetaObject::invokeMethod(this, &ListModelCore::flushRedraw, Qt::QueuedConnection);
}

void ListModelCore::flushRedraw()
{
    // The queued call cannot be withdrawn after a flush by hand, so it arrives later, finds the
    // flag down and does nothing.
    if (!m_redrawPending)
        return;
    // Cleared before the signal, so a change made by a receiver queues a new redraw instead of
    // being taken for one still pending.
    m_redrawPending = false;
    emit redrawRequested();
}

void ListModelCore::aspectChanged(ListAspect& aspect)
{
    const ListAspect::Options& o = aspect.options();
    // The page count is set before changed(), since a direct redraw reads it right away.
    if (o.resetsPage)
        firstPage();
    changed();
    emit aspectValueChanged(&aspect);
    if (o.saves && !m_restoring)
        emit saveRequested();
    if (o.reloads)
        emit reloadRequested();
}

bool ListModelCore::contains(const QString& text, const QString& query)
{
    // "İ" lowers to "i" and a combining dot; without the dot "izmir" finds "İzmir".
    const auto folded = [](const QString& value) { return value.toLower().remove(QChar(0x0307)); };
    // Both sides are folded the same way, so a query typed with "İ" also finds a plain "i". An
    // empty query matches every text.
    return folded(text).contains(folded(query));
}

QString ListModelCore::failureText(const std::exception& e) { return Logger::errorText(e); }
