#pragma once

#include "layouts/screen.h"

#include <QList>

#include <functional>

// The managers' entry to the note area: assignment, the notes view and the
// reports launcher. On the desktop an entry navigates; as a page it pushes.
class NoteModulesScreen : public Screen {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(const QString& screen)>;
    struct Entry {
        QString title;
        QString description;
        QString icon;
        ManagerRoute route;
        QString screen;
    };
    static const QList<Entry>& entries();

    explicit NoteModulesScreen(const ScreenContext& context, PageFactory page = {}, QWidget* parent = nullptr);

    QList<QWidget*> entryCards() const { return m_cards; }
    void openEntry(int index);

private:
    PageFactory m_page;
    QList<QWidget*> m_cards;
};
