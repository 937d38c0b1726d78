#pragma once

#include <QFrame>
#include <QList>

#include <functional>

class IconButton;
class IconView;
class QHBoxLayout;
class QLabel;

// The bar above the desktop body: back button, the route's icon and title, a
// gap, the refresh button (dashboard only) and the page actions.
class DesktopPageHeader : public QFrame {
    Q_OBJECT
public:
    static constexpr int height = 76;

    explicit DesktopPageHeader(QWidget* parent = nullptr);

    // Replaces the action views (the header takes ownership).
    void set(const QString& title, const QString& icon, const QList<QWidget*>& actions, bool showRefresh,
             bool canGoBack);

    QString title() const;
    QString iconName() const;
    bool backVisible() const;
    bool refreshVisible() const;
    const QList<QWidget*>& actions() const { return m_actions; }
    IconButton* backButton() const { return m_back; }
    IconButton* refreshButton() const { return m_refresh; }

signals:
    void backClicked();
    void refreshClicked();

private:
    IconButton* m_back;
    IconView* m_icon;
    QLabel* m_title;
    IconButton* m_refresh;
    QHBoxLayout* m_actionsLayout;
    QList<QWidget*> m_actions;
};
