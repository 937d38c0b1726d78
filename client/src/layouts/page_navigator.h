#pragma once

#include <QList>
#include <QPropertyAnimation>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <functional>

// The page stack of the small-screen form (and of the start pages of both
// forms): push a page, pop it with a result, replace it, or start over.
//
//   pages()->push(new EditCustomerScreen(customer, ScreenContext::page()),
//                 [this](const QVariant& result) { if (result.toBool()) reload(); });
//   pages()->pop(true);                   // inside the pushed page
//
// A page popped by the back button (or without a result) hands an invalid
// QVariant to its handler. Pages are owned by the navigator and deleted when
// they leave it.
class PageNavigator : public QStackedWidget {
    Q_OBJECT
public:
    using ResultHandler = std::function<void(const QVariant& result)>;

    explicit PageNavigator(QWidget* parent = nullptr);
    ~PageNavigator() override;

    // The navigator that holds `widget` (searching up its parents), or none.
    static PageNavigator* of(QWidget* widget);

    void push(QWidget* page, ResultHandler onResult = {});
    // Closes the top page; false (and nothing happens) at the root page.
    bool pop(const QVariant& result = {});
    // Back button: the top page may refuse (Screen::onBackRequested); then pop.
    bool maybePop();
    // The new page takes the place of the top page (start pages replace each
    // other); the old page's handler gets `result`.
    void replace(QWidget* page, const QVariant& result = {}, ResultHandler onResult = {});
    // The page becomes the only one (sign-out to the login page).
    void pushAndRemoveAll(QWidget* page);
    // Removes every page above the first, then pushes the page.
    void pushAboveFirst(QWidget* page);
    // The shown page slides in from the right edge to its place in 500 ms
    // (the way from a start page to a home); the stack's own layout does not
    // put it in its place before the slide does.
    void slideIn(QWidget* page);

    bool canPop() const { return m_pages.size() > 1; }
    int depth() const { return static_cast<int>(m_pages.size()); }
    QWidget* top() const { return m_pages.isEmpty() ? nullptr : m_pages.last().page.data(); }

signals:
    void pagesChanged();

protected:
    // Escape and Alt+Left (and the back key) go back on a pushed page, as
    // its back button does; the first page stays.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page {
        QPointer<QWidget> page;
        ResultHandler onResult;
    };
    void removeTop(const QVariant& result, bool deliver);
    void show(QWidget* page);

    QList<Page> m_pages;
    QPointer<QPropertyAnimation> m_slide;
};
