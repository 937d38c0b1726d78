#pragma once

#include "models/elevator_technical_specs.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <functional>

#include <optional>

class FormTextField;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The form of one elevator's technical specification in the elevator step.
// It writes every change at once (specChanged) and takes back what the
// contract form then holds (setSpec); on the last elevator it also holds the
// contract's start and end. In import mode every field offers "9123" for a
// missing value.
class ElevatorSpecsForm : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        int elevatorIndex = 0;
        ElevatorTechnicalSpecs spec;
        bool isLastElevator = false;
        bool importMode = false;
        QDateTime contractStart; // the form's start, or now
        QDateTime contractEnd;   // the form's end, or now + 365 days
    };

    explicit ElevatorSpecsForm(Inputs inputs, QWidget* parent = nullptr);

    // Runs every field's check and shows the messages under the fields.
    bool validate();
    // "Devam et" is enabled.
    bool canContinue() const;
    // The specification the contract form now holds for this elevator: the
    // fields follow when it differs by value from the one handed before.
    void setSpec(const ElevatorTechnicalSpecs& spec);
    void setContractDates(const QDateTime& start, const QDateTime& end);

    int elevatorIndex() const { return m_in.elevatorIndex; }
    // Fields by name: brand, model, capacity, speed, stops, rope, fee.
    FormTextField* field(const QString& name) const { return m_fields.value(name); }
    QComboBox* typeChoice() const { return m_type; }
    QCheckBox* gearBox() const { return m_gear; }
    QCheckBox* motorBox() const { return m_motor; }
    QCheckBox* warrantyBox() const { return m_warranty; }
    QPushButton* warrantyDateTile() const { return m_warrantyTile; }
    QPushButton* startTile() const { return m_startTile; }
    QPushButton* endTile() const { return m_endTile; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* backButton() const { return m_back; }
    QLabel* freeNote() const { return m_freeNote; }
    QWidget* vatBox() const { return m_vatBox; }
    QWidget* durationCard() const { return m_duration; }
    std::optional<QDateTime> warrantyUntil() const { return m_warrantyUntil; }

    // The pickers' earliest day: 1 January 2000 in import mode, else today.
    QDate earliestDay() const;
    static QDate latestDay();
    void pickWarrantyEnd(const QDate& day);
    void pickContractStart(const QDate& day);
    void pickContractEnd(const QDate& day);

    // A stored speed or fee as the field shows it ("1,6", "1500").
    static QString formatDecimal(double value);

signals:
    void specChanged(const ElevatorTechnicalSpecs& spec);
    void contractStartPicked(const QDateTime& start);
    void contractEndPicked(const QDateTime& end);
    void nextRequested();
    void backRequested();

private:
    FormTextField* addField(const QString& name, const QString& label, const QString& hint, const QString& unit,
                            const QString& help, int maxLength, std::function<bool(const QString&)> accepts,
                            std::function<QString(const QString&)> check);
    QWidget* pair(QWidget* left, QWidget* right);
    void writeSpec();
    void refresh();
    void openPicker(int which);

    Inputs m_in;
    ElevatorTechnicalSpecs m_shown;
    QHash<QString, FormTextField*> m_fields;
    QComboBox* m_type = nullptr;
    QCheckBox* m_gear = nullptr;
    QCheckBox* m_motor = nullptr;
    QCheckBox* m_warranty = nullptr;
    QPushButton* m_warrantyTile = nullptr;
    QLabel* m_freeNote = nullptr;
    QWidget* m_vatBox = nullptr;
    QLabel* m_vatExcl = nullptr;
    QLabel* m_vatIncl = nullptr;
    QWidget* m_duration = nullptr;
    QPushButton* m_startTile = nullptr;
    QPushButton* m_endTile = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_back = nullptr;
    std::optional<QDateTime> m_warrantyUntil;
    bool m_loadingFromProvider = false;
};
