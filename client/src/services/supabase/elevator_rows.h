#pragma once

#include "models/elevator.h"
#include "utils/firm_time.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The reading of elevator rows (edge-function replies and table rows alike)
// by the elevator backend service. A row with a value of the wrong kind is
// read with that value's default (and logged) instead of failing the list it
// stands in; only a row that cannot be read even so becomes the error elevator.
namespace ElevatorRows {

// The elevator of a row. Fails (AppException) only when id or building_id is
// present but not a text; a row with odd values gives its reason in *failure
// and is read with their defaults.
Elevator mapFromDatabase(const QJsonObject& row, QString* failure = nullptr,
                         const QDateTime& now = FirmTime::now());

// The rows a chunk of a long list holds; a list of more than one chunk is read
// on the thread pool.
inline constexpr qsizetype kListChunkRows = 1000;

// The elevators of a list, one instant for all: each element that is a map
// read by mapFromDatabase, in order (other elements are left out); fails as
// the first row that fails. A long list's rows are read on the thread pool
// while this thread goes on; a row that does not read cleanly there is read
// here again in its place, so the log, its order and the failure stay those
// of reading the rows one by one.
QCoro::Task<QList<Elevator>> mapList(QJsonArray rows, QDateTime now);

// A whole list's reply as its text, parsed and read on the thread pool in
// chunks: the map around the list (the list under `key` left empty) and the
// list's rows, those that read cleanly already read.
struct ListReply {
    QJsonObject envelope;
    QList<QJsonArray> rows;                          // by chunk
    QList<QList<std::optional<Elevator>>> clean;     // by chunk, a value for each clean row
    QDateTime now;
};
// None when the text is no JSON map with one list under `key`, or does not
// parse: the caller then reads it whole, as before.
QCoro::Task<std::optional<ListReply>> readListReply(QByteArray json, QByteArray key, QDateTime now);
// The reply's elevators, as mapList gives them for its list: the clean rows,
// each other map read here (logging and failing) in its place.
QList<Elevator> finishList(ListReply reply);

// Stands in for an unreadable row: "Error Elevator" with a red label.
Elevator errorElevator(const QJsonObject& row, const QDateTime& now);
// Stands in for an elevator that cannot be read at all, carrying the id asked for.
Elevator notFoundElevator(const QString& id);
// Is this the stand-in of notFoundElevator (no elevator read)?
bool isNotFoundElevator(const Elevator& elevator);

// Midnight of the same calendar date a year later (29 February gives 1 March).
QDateTime oneYearLater(const QDate& today);

// Takes part in periodic maintenance: active, not out of service, included.
bool isActiveForMaintenance(const Elevator& elevator);

} // namespace ElevatorRows
