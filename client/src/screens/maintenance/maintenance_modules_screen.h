#pragma once

#include "layouts/screen.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

// The managers' menu of the maintenance area: pending maintenances, a new
// extra maintenance, the history. On the desktop an entry moves the frame's
// route; as a page it pushes the screen's page.
class MaintenanceModulesScreen : public Screen {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(const QString& screen, const QVariantMap& args)>;
    struct Entry {
        QString title;
        QString description;
        QString icon;
    };
    static const QList<Entry>& entries();

    explicit MaintenanceModulesScreen(const ScreenContext& context, PageFactory page = {},
                                      std::function<QString()> newId = {}, QWidget* parent = nullptr);

    QList<QWidget*> entryCards() const { return m_cards; }
    void openEntry(int index);

private:
    PageFactory m_page;
    std::function<QString()> m_newId;
    QList<QWidget*> m_cards;
};
