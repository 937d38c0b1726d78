#pragma once

#include "models/technician.h"

#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class EdgeFunctionService;
class QComboBox;
class QLabel;
class QStackedWidget;

// The active technicians a manager may make responsible for a contract, each
// with the number of buildings he serves.
struct TechnicianRoster {
    QList<Technician> technicians;
    QHash<QString, int> buildingCounts;

    int buildingCount(const QString& technicianId) const { return buildingCounts.value(technicianId, 0); }
};

// How the roster counts each technician's buildings: one building-operations
// call a technician, each awaited before the next.
struct BuildingCountRead {
    QString action;
    bool asManager = false; // the manager's role header on each call
    // strict: only a reply that says success counts, and a reply whose
    // buildings are no list ends the counting (the counts so far stay); else
    // such a failure gives its own technician 0 and the counting goes on
    bool strict = false;
};

// customer-operations' active technicians in the reply's order, then their
// counts. None when the reply is no success or has no users; a failure is
// logged and gives none. Never throws.
QCoro::Task<std::optional<TechnicianRoster>> readTechnicianRoster(EdgeFunctionService* functions, BuildingCountRead counts);

// The drop-down of the responsible technician under its three states: an
// indicator while the roster loads, the entries "<name> (<n> aktif bina)",
// or the warning "Aktif teknisyen bulunamadı.". The screens draw it each in
// their own type and colours (`Looks`); the choice itself is the screen's
// form's, so the widget keeps no copy of it.
class TechnicianChooser : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, choosing, none };

    struct Looks {
        // object names of the drop-down, its error and the warning box
        QString choiceName;
        QString errorName;
        QString noneName;
        // between the caption, the drop-down and the error; -1: the style's
        int spacing = -1;
        int spinnerSize = 30;
        // the kit's LoadingIndicator in a page with the style's margins, else
        // the bare circle across the top
        bool paddedSpinner = false;
        // an engineering icon before every entry, after a blank first entry;
        // else plain entries under the placeholder "Teknisyen Seçin"
        bool entryIcons = false;
        // the caption "Teknisyen Seçin", the error and the warning's text
        std::function<QLabel*(const QString&)> caption;
        std::function<QLabel*(const QString&)> error;
        std::function<QLabel*(const QString&)> warning;
        QString warningIcon = QStringLiteral("warning");
        QColor warningFill;
        QColor warningBorder; // invalid: no border
        // keeps the height of its tallest state, else follows the one shown
        bool tallestState = false;
    };

    explicit TechnicianChooser(Looks looks, QWidget* parent = nullptr);

    void showLoading();
    // The roster's entries with chosenId selected; the warning when it is empty.
    void showRoster(const TechnicianRoster& roster, const QString& chosenId);
    // The entry of chosenId; the blank entry or the placeholder when it has none.
    void select(const QString& chosenId);
    // While the drop-down is shown, an empty chosenId fails and shows the error.
    bool validate(const QString& chosenId);
    void hideError();

    State state() const { return m_state; }
    QString currentId() const;
    QComboBox* choice() const { return m_choice; }
    QLabel* error() const { return m_error; }

signals:
    // An entry with a technician was picked.
    void chosen(const QString& technicianId);

private:
    void showState(State state);

    Looks m_looks;
    State m_state = State::loading;
    QStackedWidget* m_pages = nullptr;
    QComboBox* m_choice = nullptr;
    QLabel* m_error = nullptr;
};
