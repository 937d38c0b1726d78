#pragma once

#include "components/qr_label_export.h"
#include "models/elevator.h"

#include <QDateTime>
#include <QList>

class QRService;

// The printed QR labels of elevators: each one's label (its name, its code or
// else its id, its serial number as shown, its building) and the payload the
// QR service makes for it, the question before many of them and the texts of
// a failure, and the file's name of the time `now`. The caller adds where
// the file goes and what shows it busy.
QrLabelJob elevatorLabels(const QList<Elevator>& elevators, QRService* qr, const QDateTime& now);
