#pragma once

#include "components/app_dialog.h"
#include "models/elevator.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <optional>

class BusyButton;
class DataCacheService;
class IElevatorService;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A new monthly price (without VAT) for one elevator, with a written reason
// and a confirmation of old and new prices. Closes with Accepted after the
// change.
class ElevatorPriceUpdateDialog : public AppDialog {
    Q_OBJECT
public:
    ElevatorPriceUpdateDialog(Elevator elevator, DataCacheService& cache, IElevatorService& elevators,
                              QWidget* parent = nullptr);

    QLineEdit* priceField() const { return m_price; }
    QPlainTextEdit* reasonField() const { return m_reason; }
    QString priceError() const;
    QString reasonError() const;
    QString vatText() const;
    BusyButton* submitButton() const { return m_submit; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString changeType() const;
    // The open confirmation, or none.
    AppDialog* confirmation() const { return m_confirmation; }

    void submit();

    // "1234.50 TL"
    static QString money(double lira);
    // Keeps the part of the text that reads as a price with at most two decimals.
    static QString allowedPrice(const QString& text);

private:
    void onPriceChanged(const QString& text);
    bool validate();
    OwnedTask<void> handleSubmit();
    OwnedTask<bool> showConfirmationDialog(QString changeType, double current, double next);
    void setBusy(bool busy);

    Elevator m_elevator;
    DataCacheService& m_cache;
    IElevatorService& m_elevators;
    QLineEdit* m_price;
    QPlainTextEdit* m_reason;
    QLabel* m_priceError;
    QLabel* m_reasonError;
    QLabel* m_vat;
    QLabel* m_counter;
    BusyButton* m_submit;
    QPushButton* m_cancel;
    std::optional<double> m_newPrice;
    AppDialog* m_confirmation = nullptr;
    bool m_busy = false;
};
