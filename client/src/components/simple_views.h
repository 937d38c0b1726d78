#pragma once

#include <QFrame>
#include <QList>

class QLabel;

// While loading: a dark cover (black at 40 %) over the child that takes all
// input, with a card holding a progress indicator.
class LoaderOverlay : public QWidget {
    Q_OBJECT
public:
    explicit LoaderOverlay(QWidget* child, bool isLoading = false, QWidget* parent = nullptr);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    QWidget* cover() const { return m_cover; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_child;
    QWidget* m_cover;
    bool m_loading = false;
};

// The empty-list placeholder: a large light-grey icon over the message.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& message, const QString& icon, QWidget* parent = nullptr);
};

// A card with a heading, a divider and the children below.
class InfoCard : public QFrame {
    Q_OBJECT
public:
    InfoCard(const QString& title, const QList<QWidget*>& children, QWidget* parent = nullptr);
};

// Keeps the child clear of the bottom system inset (a bottom margin on the desktop).
class SafeBottomBar : public QWidget {
    Q_OBJECT
public:
    explicit SafeBottomBar(QWidget* child, QWidget* parent = nullptr);
};
