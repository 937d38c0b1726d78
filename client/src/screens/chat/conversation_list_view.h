#pragma once

#include "models/chat_conversation.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <optional>

// The rows of the conversation list, as the screen filtered them.
class ConversationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, TimeRole, UnreadRole, OnlineRole, GroupRole, NumberRole };
    using QAbstractListModel::QAbstractListModel;

    struct Row {
        ChatConversation conversation;
        QString title;
        std::optional<QString> subtitle;
        QString time;
        qint64 unread = 0;
        bool online = false;
    };
    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Row> m_rows;
};

// One conversation painted: avatar with its online dot, title, last message,
// time and unread badge; on the desktop as a numbered table row.
class ConversationDelegate : public QStyledItemDelegate {
public:
    ConversationDelegate(bool desktop, QObject* parent) : QStyledItemDelegate(parent), m_desktop(desktop) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, m_desktop ? 60 : 76}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_desktop;
};
