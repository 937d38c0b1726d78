#pragma once

#include "layouts/screen.h"
#include "models/user.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QVBoxLayout;

// The launcher of the issue area: one card per issue screen the signed-in
// user's role may open. Inside the desktop frame an entry moves the frame's
// route (the assigned issues excepted: they are always a page of their own);
// as a page it pushes the entry's page.
class IssueModulesScreen : public Screen {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(const QString& screen, const QVariantMap& args)>;
    enum class Entry { activeIssues, createIssue, assignedIssues, pendingApproval, issueHistory };
    struct EntryText {
        Entry entry;
        QString title;
        QString description;
        QString icon;
    };
    // The entries a role sees, in their order; none signed in: the ones of everybody.
    static QList<EntryText> entriesFor(std::optional<UserRole> role);

    // signedInUser: read each time the list is drawn, never followed.
    IssueModulesScreen(const ScreenContext& context, PageFactory page,
                       std::function<std::optional<User>()> signedInUser, QWidget* parent = nullptr);

    // Draws the list again for the role signed in now.
    void redrawList();
    const QList<EntryText>& shownEntries() const { return m_shown; }
    QList<QWidget*> entryCards() const { return m_cards; }
    void openEntry(Entry entry);

private:
    PageFactory m_page;
    std::function<std::optional<User>()> m_signedInUser;
    QVBoxLayout* m_column = nullptr;
    QList<EntryText> m_shown;
    QList<QWidget*> m_cards;
};
