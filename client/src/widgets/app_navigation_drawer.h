#pragma once

#include <QFrame>
#include <QList>

#include <functional>
#include <optional>

// One entry of the drawer.
struct DrawerItem {
    QString title;
    QString icon; // Material icon name
    std::function<void()> onTap;
    bool isSelected = false;
    std::optional<QString> badge;
    bool showDividerBefore = false; // never above the first entry
    std::optional<QString> sectionTitle;
};

// The drawer of the technician and building-manager homes: user block,
// entries (with section headings, dividers and badges) and the foot with the
// program name and version. Put it in a PageScaffold.
class AppNavigationDrawer : public QFrame {
    Q_OBJECT
public:
    static constexpr int drawerWidth = 304;

    struct Options {
        QString appName;
        QString version;
        QList<DrawerItem> items;
        std::function<void()> onProfileTap;
        std::optional<QString> userName;
        std::optional<QString> userSubtitle;
    };
    explicit AppNavigationDrawer(Options options, QWidget* parent = nullptr);

    bool hasUserBlock() const { return m_userBlock != nullptr; }
    // The letter in the avatar ("?" without a name).
    QString avatarText() const;
    int dividerCount() const { return m_dividers; }

private:
    void closeOwnDrawer();
    QWidget* buildUserBlock(const Options& options);
    QWidget* buildFoot(const Options& options);

    QWidget* m_userBlock = nullptr;
    QString m_avatarText;
    int m_dividers = 0;
};
