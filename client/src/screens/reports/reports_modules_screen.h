#pragma once

#include "layouts/screen.h"

#include <QList>
#include <QString>

#include <functional>

// The managers' menu of documents and reports: the technician report, the
// contract list and the status-change dashboard. On the desktop an entry asks
// the route provider to navigate; as a page it pushes the screen's page.
class ReportsModulesScreen : public Screen {
    Q_OBJECT
public:
    // A page of another screen by class name (small screens).
    using PageFactory = std::function<QWidget*(const QString& screen)>;
    struct Entry {
        QString title;
        QString description;
        QString icon;
        QString screen; // the page pushed on small screens
    };
    static const QList<Entry>& entries();

    explicit ReportsModulesScreen(const ScreenContext& context, PageFactory page = {}, QWidget* parent = nullptr);

    QList<QWidget*> entryCards() const { return m_cards; }
    void openEntry(int index);

private:
    PageFactory m_page;
    QList<QWidget*> m_cards;
};
