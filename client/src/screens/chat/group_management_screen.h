#pragma once

#include "layouts/screen.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariant>

#include <optional>

class ChatPeople;
class ChatService;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QHBoxLayout;

// A new group: a name, an optional description and at least one member from
// the technicians and managers. Pops with true once the group exists.
class GroupManagementScreen : public Screen {
    Q_OBJECT
public:
    explicit GroupManagementScreen(const ScreenContext& context, QWidget* parent = nullptr);

    // Without a page stack: as a window of its own, the same result.
    OwnedTask<QVariant> runAsWindow(QWidget* over);

    bool isLoading() const;
    bool isCreating() const { return m_creating; }
    bool isAllowed() const { return m_allowed; }
    const QList<User>& shownUsers() const;
    const QList<User>& selectedMembers() const { return m_selected; }
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* selectedHeading() const { return m_heading; }
    QListWidget* list() const { return m_list; }
    QPushButton* createButton() const { return m_create; }
    void toggleUserSelection(const QString& userId);
    void createGroup();

signals:
    void finished(const QVariant& result);

protected:
    void onFirstFrame() override;

private:
    void redraw();
    // The heading, the chips and the list's ticks: the rows stay where they are.
    void redrawSelection();
    void finish(const QVariant& result);
    OwnedTask<void> create();
    static QCoro::Task<void> createInto(ChatService* chat, QString name, QStringList memberIds,
                                        std::optional<QString> description, QString createId);

    ChatService& m_chat;
    ChatPeople* m_people;
    bool m_allowed;
    QList<User> m_selected;
    bool m_creating = false;
    // the id the group is sent under for the screen's life: a create whose
    // answer was lost is checked as the same group, never made twice
    QString m_createId;
    QStackedWidget* m_area;
    QLineEdit* m_name;
    QPlainTextEdit* m_description;
    QLabel* m_heading;
    QWidget* m_chips;
    QHBoxLayout* m_chipRow;
    QLineEdit* m_search;
    QListWidget* m_list;
    QLabel* m_empty;
    QPushButton* m_create;
    bool m_refreshingList = false;
};
