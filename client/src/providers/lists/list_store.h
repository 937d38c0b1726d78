#pragma once

// A list store: the rows of a list screen and what the list shows beside
// them, loaded through the services that own them and kept for the next
// screen under the list cache rule (services/cache/list_snapshot.h). The
// screen declares its rows as the store's (ListModel::follow) and shows its
// failures; the store knows no views.

#include "utils/owned_task.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

class ListStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isLoading() const { return m_loading; }
    bool isRefreshing() const { return m_refreshing; }

signals:
    // The rows, what lies beside them or the loading flags changed.
    void changed();
    // A load failed: the user's message (the rows stay as they were).
    void failed(const QString& message);

protected:
    // A load's rows are on show: its loading ends (a silent load showed none),
    // then the loads after the rows run while the list refreshes; nothing
    // follows an empty list.
    void rowsShown(bool silent, bool empty, const std::function<QCoro::Task<void>()>& after)
    {
        if (!silent)
            setLoading(false);
        keepCopy();
        if (empty) {
            setRefreshing(false);
            setLoading(false);
            return;
        }
        setRefreshing(true);
        QCoro::connect(after(), this, [] {});
    }
    // The copy for the next list, of what is held now.
    virtual void keepCopy() {}
    void setLoading(bool loading)
    {
        if (m_loading == loading)
            return;
        m_loading = loading;
        emit changed();
    }
    void setRefreshing(bool refreshing)
    {
        if (m_refreshing == refreshing)
            return;
        m_refreshing = refreshing;
        emit changed();
    }

private:
    bool m_loading = false;
    bool m_refreshing = false;
};
