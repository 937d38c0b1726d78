#pragma once

#include "layouts/screen.h"
#include "models/elevator.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class QRService;
class QStackedWidget;
class QVBoxLayout;

// The printable QR label of one elevator: the symbol of its payload with
// four lines about it, saved as a one-page PDF, printed, or shared as a
// picture of the label. Desktop: the body of the QR route with its info
// panel; small screen: a page of its own with an app bar.
class QRPrintScreen : public Screen {
    Q_OBJECT
public:
    // The label's lines, the same on screen and in the PDF.
    struct Lines {
        QString elevator; // "Asansör: <name>"
        QString code;     // the code, else the id
        QString identity; // the serial number as shown
        QString building;
    };
    static Lines linesOf(const Elevator& elevator);
    // "asansor_qr_<id>_<ms>.pdf", the id reduced to letters, digits, '-' and '_'.
    static QString pdfFileName(const QString& elevatorId, qint64 epochMs);

    QRPrintScreen(Elevator elevator, const ScreenContext& context, QWidget* parent = nullptr);
    ~QRPrintScreen() override;

    // The three actions; each reports its own outcome.
    OwnedTask<void> downloadQRCode();
    OwnedTask<void> printQRCode();
    OwnedTask<void> shareQRCode();

    // What the screen shows: "loading", "error" or "label".
    QString state() const;
    // The area that a share captures (none until the payload is there).
    QWidget* captureArea() const { return m_capture; }

protected:
    void onFirstFrame() override;

private:
    OwnedTask<void> loadPayload();
    OwnedTask<QByteArray> composeDocument();
    void showLabel(const QString& payload);
    void showFailure(const QString& message);
    QWidget* desktopLabel(const QString& payload);
    QWidget* mobileLabel(const QString& payload);
    void run(QCoro::Task<void> task);

    Elevator m_elevator;
    std::shared_ptr<QRService> m_qr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_capture = nullptr;
    int m_loads = 0;
};
