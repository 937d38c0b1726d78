#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// What belongs to a maintenance's completion rather than to one completion
// page: the keys it sends, so that a second try of the same maintenance (after
// a partial failure and Back) sends the same and the backend keeps one issue
// and one note; and the news that it finished, for a running page of that
// maintenance still open, which then stops its clock and its auto-save.
class MaintenanceCompletions : public QObject {
    Q_OBJECT
public:
    static MaintenanceCompletions& instance();

    static QString issueId(const QString& maintenanceId);
    static QString noteKey(const QString& maintenanceId);

    void markCompleted(const QString& maintenanceId);
    bool isCompleted(const QString& maintenanceId) const { return m_completed.contains(maintenanceId); }

signals:
    void completed(const QString& maintenanceId);

private:
    QSet<QString> m_completed;
};
