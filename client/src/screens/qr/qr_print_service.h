#pragma once

#include "models/elevator.h"

class QWidget;

// Opens the QR label screen of an elevator: on the manager desktop as the
// QR route's body, otherwise as a page above the caller.
class QRPrintService {
public:
    static QRPrintService& instance();

    // context: the calling screen (its page stack and messages).
    void printQRCode(QWidget* context, const Elevator& elevator, bool isDesktop);
};
