#pragma once

#include "models/building.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

class BackendClient;
class QAction;
class QFrame;
class QLabel;
class QTimer;
class QVBoxLayout;
class TextInput;

// The building-manager search of the managers' wizards. 300 ms after the last
// change of the text: an empty text offers every active building manager, one
// character filters them locally by name or e-mail, two or more ask the
// procedure search_managers_with_buildings (its failure, or a row of another
// shape, falls back to the local filter). The list under the field lives
// while the field has the focus and goes 200 ms after it lost it; a manager's
// line names up to three of the buildings the search answered for him.
// The field holds the wizard's chosen manager: taken from the list (or by
// `take`), dropped by the clear button, by `drop` or by typing the text away.
class ManagerSearchField : public QWidget {
    Q_OBJECT
public:
    explicit ManagerSearchField(BackendClient* client, QWidget* parent = nullptr);

    // Every active building manager (the empty text's list).
    void setManagers(QList<User> managers);
    // Shows the clear button while a manager is chosen.
    void setChosen(bool chosen);
    // The text as the wizard sets it (a change that starts a search like a typed one).
    void setText(const QString& text);
    QString text() const;
    // Restarts the pause (a typed change calls it).
    void restartPause();
    // What the pause ends in.
    OwnedTask<void> runSearch();
    // Takes the manager as if his line was tapped.
    void choose(const User& manager);
    void hideList();

    const std::optional<QString>& chosenId() const { return m_chosenId; }
    // A restored choice (the clear button is the wizard's to show).
    void setChosenId(std::optional<QString> id) { m_chosenId = std::move(id); }
    // The manager chosen: his name in the field, the list closed.
    void take(const User& manager);
    // No manager: the field emptied, every manager offered again, the list closed.
    void drop();
    // The step's check of the field: its message while no manager is chosen.
    bool checkChosen();

    TextInput* field() const { return m_field; }
    const QList<User>& managers() const { return m_managers; }
    const QList<User>& filteredManagers() const { return m_filtered; }
    void clearFiltered();
    const QHash<QString, QList<Building>>& managerBuildings() const { return m_buildings; }
    // The lines of the list, as shown: "name | e-mail[ | 📍 ...]" or "Sonuç bulunamadı".
    QStringList listLines() const;
    bool isListShown() const { return m_listShown; }
    int remoteSearches() const { return m_remoteSearches; }

signals:
    // A manager's line was tapped.
    void managerChosen(const User& manager);
    // The chosen manager went: the clear button, or typing left the field empty.
    void managerDropped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLocalFilter(const QString& text);
    void redrawList();
    void setListShown(bool shown);

    BackendClient* m_client;
    std::optional<QString> m_chosenId;
    QList<User> m_managers;
    QList<User> m_filtered;
    QHash<QString, QList<Building>> m_buildings;
    int m_remoteSearches = 0;
    bool m_listShown = false;
    TextInput* m_field = nullptr;
    QAction* m_clear = nullptr;
    QTimer* m_pause = nullptr;
    QTimer* m_hide = nullptr;
    QFrame* m_list = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QList<QLabel*> m_lines;
};
