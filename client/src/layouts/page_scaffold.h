#pragma once

#include <QWidget>

class QFrame;

// A small-screen page: app bar on top, the body below, and an optional drawer
// that slides over the page from the left. Choosing a drawer entry leaves the
// drawer open (the homes push the target page on top of it).
class PageScaffold : public QWidget {
    Q_OBJECT
public:
    PageScaffold(QWidget* appBar, QWidget* body, QWidget* drawer = nullptr, QWidget* parent = nullptr);

    // The scaffold that holds `widget`, or none.
    static PageScaffold* of(QWidget* widget);

    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const { return m_open; }
    QWidget* drawer() const { return m_drawer; }
    QWidget* appBar() const { return m_appBar; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* m_appBar;
    QWidget* m_drawer;
    QWidget* m_scrim = nullptr;
    bool m_open = false;
};
