#pragma once

// What every list screen answers about its list, once: the state of its
// model and the views of its presenter. A list screen derives from it beside
// Screen, sets m_model and m_views when it declares its list, and writes
// only what is its own.
//
//   class ElevatorListScreen : public Screen, public ListScreenHandles<Elevator> { ... };

#include "components/list_model.h"
#include "components/list_presenter.h"
#include "navigation/state_reader.h"
#include "utils/logger.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class ProgressDialog;

template <typename Row>
class ListScreenHandles {
public:
    // State.
    bool isLoading() const { return m_model->isLoading(); }
    bool isRefreshing() const { return m_model->isRefreshing(); }
    bool isListView() const { return m_model->isListView(); }
    int displayedCount() const { return m_model->displayedCount(); }
    const QVariantMap& columnVisibility() const { return m_model->columnVisibility(); }
    QList<Row> filteredRows() const { return m_model->filteredRows(); }
    bool isGrouped(const QString& key) const { return m_model->isGrouped(key); }

    // The user's view choices.
    void setListView(bool listView) { m_model->setListView(listView); }
    void setColumnVisible(const QString& key, bool visible) { m_model->setColumnVisible(key, visible); }
    void toggleGrouping(const QString& key) { m_model->toggleGrouping(key); }
    void resetFilters() { m_model->reset(); }
    // The views as the state now is, without waiting for the next turn of
    // the event loop (the views are rebuilt once per turn).
    void flushRedraw() { m_model->flushRedraw(); }

    // Views; none where the list has no presenter (a small screen of views of its own).
    ListScreenView* listView() const { return m_views ? m_views->list() : nullptr; }
    DataTableView* tableView() const { return m_views ? m_views->tableView() : nullptr; }
    RowTableModel<Row>* tableModel() const { return m_views ? m_views->tableModel() : nullptr; }
    CardGridView* gridView() const { return m_views ? m_views->gridView() : nullptr; }
    RowCardModel<Row>* gridModel() const { return m_views ? m_views->gridModel() : nullptr; }
    GroupedTableView* groupedView() const { return m_views ? m_views->groupedView() : nullptr; }
    CardGridView* mobileList() const { return m_views ? m_views->mobileList() : nullptr; }
    RowCardModel<Row>* mobileModel() const { return m_views ? m_views->mobileModel() : nullptr; }

    // The progress dialog of the export that runs; none otherwise.
    ProgressDialog* exportProgress() const { return m_exportDialog.data(); }
    QComboBox* filterBox(const QString& name) const { return m_views ? m_views->filterBox(name) : nullptr; }
    CommonFilterDropdown* mobileDropdown(const QString& name) const { return m_views ? m_views->mobileDropdown(name) : nullptr; }
    QToolButton* directionButton() const { return m_views ? m_views->directionButton() : nullptr; }
    QToolButton* groupingButton(const QString& key) const { return m_views ? m_views->groupingButton(key) : nullptr; }
    QToolButton* columnsButton() const { return m_views ? m_views->columnsButton() : nullptr; }

protected:
    ListScreenHandles() = default;
    ~ListScreenHandles() = default;

    // The view state the navigation kept, taken back into the model (nothing
    // when there is none); `who` names the screen in the log.
    void restoreKeptState(const StateReader& saved, const QString& who)
    {
        if (saved.isEmpty())
            return;
        if (m_model->restore(saved))
            Logger::info(who + QStringLiteral(": State restored from navigation"));
        else
            Logger::error(who + QStringLiteral(": Error restoring state"), QStringLiteral("a saved value of the wrong type"));
    }

    // A record's list (a building's history): the record's id goes with the
    // view state under `key` (read back as anything), and a kept state is
    // taken back only when it names that record: the screens of one route
    // share one state map.
    void keepRecordId(const QString& key, const QString& id)
    {
        m_model->addState({key, [id] { return QVariant(id); }, [](const QVariant&) { return true; }});
    }
    void restoreRecordState(const StateReader& saved, const QString& key, const QString& id, const QString& who)
    {
        if (saved.text(key).value_or(QString()) == id)
            restoreKeptState(saved, who);
    }

    ListModel<Row>* m_model = nullptr;
    ListPresenter<Row>* m_views = nullptr;
    // Where a running export keeps its progress dialog.
    QPointer<ProgressDialog> m_exportDialog;
};
