#pragma once

#include <QColor>
#include <QFrame>
#include <QList>

#include <functional>
#include <optional>

class IconButton;
class QHBoxLayout;
class QLabel;

// One entry of an app bar's three-dot menu; `key` is what the handler gets.
struct MenuEntry {
    QString key;
    QString label;
    QString icon; // Material icon name
};

namespace AppBarHelper {
// The shared entries, in this order, each only when its flag is on:
// "refresh", "reset_filters", "print", "export", "map", "logout".
struct CommonMenu {
    bool showRefresh = false;
    bool showResetFilters = false;
    bool showPrint = false;
    bool showExport = false;
    bool showMap = false;
    bool showLogout = false;
};
QList<MenuEntry> buildCommonMenuItems(const CommonMenu& flags);
} // namespace AppBarHelper

// Shared look of the small-screen bars: 64 high, `primary` unless another
// colour is given, the title centred in white, white icon buttons.
class AppBarBase : public QFrame {
    Q_OBJECT
public:
    static constexpr int barHeight = 64;
    using MenuHandler = std::function<void(const QString& key)>;

    QString title() const;
    // A title that follows what the page has loaded.
    void setTitle(const QString& title);
    QWidget* leading() const { return m_leading; }
    IconButton* menuButton() const { return m_menuButton; }
    const QList<MenuEntry>& menuEntries() const { return m_entries; }
    // Runs the handler as a choice of the entry would.
    void chooseMenuEntry(const QString& key);

protected:
    AppBarBase(const QString& title, const std::optional<QColor>& background, QWidget* parent);
    void setLeading(QWidget* leading);
    IconButton* addBackButton();
    void addAction(QWidget* action);
    void addMenu(const QList<MenuEntry>& entries, MenuHandler handler);
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTitle();

    QLabel* m_title;
    QString m_fullTitle;
    QHBoxLayout* m_row;
    QHBoxLayout* m_actions;
    QWidget* m_leading = nullptr;
    IconButton* m_menuButton = nullptr;
    QList<MenuEntry> m_entries;
    MenuHandler m_handler;
};

// The bar of the role homes and of list screens.
class AppBarWithActions : public AppBarBase {
    Q_OBJECT
public:
    struct Options {
        QString title;
        bool showBackButton = false;
        QList<MenuEntry> menuItems;
        MenuHandler onMenuItemSelected;
        std::optional<QColor> backgroundColor;
        std::optional<QString> leadingIcon;
        bool showDrawerButton = false;
        // Buttons at the right end, before the menu.
        QList<QWidget*> actions;
    };
    explicit AppBarWithActions(Options options, QWidget* parent = nullptr);
};

// The bar of detail, form and module screens: always a back button.
class CustomAppBar : public AppBarBase {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QList<MenuEntry> menuItems;
        MenuHandler onMenuItemSelected;
        std::function<void()> onRefresh;
        QList<QWidget*> actions;
        std::optional<QColor> backgroundColor;
    };
    explicit CustomAppBar(Options options, QWidget* parent = nullptr);
};

// The plain bar of history and feed screens: back button and title.
class StandardAppBar : public AppBarBase {
    Q_OBJECT
public:
    explicit StandardAppBar(const QString& title, std::optional<QColor> backgroundColor = std::nullopt,
                            QWidget* parent = nullptr);
};
