#pragma once

#include <QFrame>

#include <functional>
#include <optional>

class IconButton;
class QLabel;

// The welcome block of a role home: icon, "Hoş Geldiniz,", the name (or the
// role title), the e-mail, an optional chat button with an unread badge, and
// an optional row below.
class CommonHeader : public QFrame {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> userName;
        std::optional<QString> email;
        QString icon; // Material icon name
        QString roleTitle;
        QWidget* bottomRow = nullptr;
        std::function<void()> onMessagesPressed;
        int unreadMessageCount = 0;
    };
    explicit CommonHeader(Options options, QWidget* parent = nullptr);

    IconButton* messagesButton() const { return m_messages; }
    // "99+" from 100 on; none without unread messages or without the button.
    std::optional<QString> badgeText() const;

    // The badge text for a count.
    static QString badgeFor(int count);

private:
    IconButton* m_messages = nullptr;
    QLabel* m_badge = nullptr;
};
