#pragma once

#include "layouts/screen.h"

#include <QList>

#include <functional>
#include <optional>

class ClickableFrame;
class QVBoxLayout;

// The managers' launcher of the system tools: three groups that open one at
// a time and the card "Bildirim Gönder". On the desktop its entries move the
// shell's route; as a page they push their screens.
class SystemToolsModulesScreen : public Screen {
    Q_OBJECT
public:
    // A new page for a screen by class name, with its arguments.
    using PageFactory = std::function<QWidget*(const QString& screen, const QVariantMap& args)>;
    // The signed-in user's id of the backend client's session, none without one.
    using SessionUser = std::function<std::optional<QString>()>;

    struct Module {
        QString title;
        QString description;
        QString icon;
        QString screen;                           // the page pushed on small screens
        std::function<void(RouteProvider&)> route; // the desktop move
    };
    struct Group {
        QString title;
        QString icon;
        QList<Module> modules;
    };
    static const QList<Group>& groups();
    static const Module& notificationModule();

    SystemToolsModulesScreen(const ScreenContext& context, PageFactory page = {}, SessionUser sessionUser = {},
                             QWidget* parent = nullptr);

    std::optional<int> expandedGroupIndex() const { return m_expandedGroupIndex; }
    void toggleGroup(int index);
    void openModule(const Module& module);

private:
    void rebuild();
    void openContractImport();

    PageFactory m_page;
    SessionUser m_sessionUser;
    std::optional<int> m_expandedGroupIndex;
    QVBoxLayout* m_list = nullptr;
};
