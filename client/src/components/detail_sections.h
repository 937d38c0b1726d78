#pragma once

#include "components/detail_card.h"
#include "components/detail_page.h"
#include "layouts/own_entry.h"
#include "layouts/screen_host.h"
#include "components/app_bars.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class RouteProvider;
class Screen;

// What a tap on a detail page opens: on the desktop the frame's route, on the
// small screen a page pushed by name (made by the page's maker), with what the
// page does when the pushed one comes back.
struct DetailTarget {
    std::function<void(RouteProvider&)> route; // none: nothing on the desktop
    QString page;                              // empty: nothing on the small screen
    QVariantMap args;
    // The pushed page's result; called only while the opening screen is there.
    std::function<void(const QVariant&)> returned;
};
void openDetailTarget(Screen* from, const DetailTarget& target, const ScreenHost::PageMaker& pages);
// The page `make` makes pushed on the small screen's page stack (without a
// stack nothing is made); `returned` with its result, only while `from` is there.
void pushPage(Screen* from, const std::function<QWidget*()>& make, std::function<void(const QVariant&)> returned = {});
// A `returned` that runs only when the pushed page saved (came back with true).
std::function<void(const QVariant&)> whenSaved(std::function<void()> run);

// An entry of a detail page's menu: its text and icon, who may see it, what it runs.
struct DetailMenuEntry {
    QString key;
    QString text;
    QString icon;
    std::function<bool()> shown; // none: everyone
    std::function<void()> run;
};
// The entries shown, and the bar of a small-screen detail page over them: a
// chosen entry runs only while it is still one the user may see.
QList<MenuEntry> detailMenuEntries(const QList<DetailMenuEntry>& menu);
bool runDetailMenu(const QList<DetailMenuEntry>& menu, const QString& key);
CustomAppBar::Options detailAppBar(const QString& title, const QList<DetailMenuEntry>& menu);

// One label and value row of a declared section: an InfoRow, left out unless
// `shown`; with `tap`, the row runs it (a navigation icon at its end in
// `tapIcon` where that is given).
struct DetailRow {
    QString icon;
    QString label;
    QString value;
    InfoRow::Options options = {};
    bool shown = true;
    std::function<void()> tap;
    QColor tapIcon;
    QString name; // the tappable row's object name
};
QWidget* detailTappableRow(InfoRow* row, const QColor& iconColor, const QString& objectName, std::function<void()> onTap);

// The grey note a section shows in place of what it would list.
struct DetailNote {
    QString text;
    DetailCard::Note look;
};

// A section card as its title, icon and contents: its chips (in the header
// on the desktop, on a line of their own on the small screen), the header's
// actions (a row of their own on the small screen), the rows, a note, the
// section's own widgets, and room under them where the card stands beside a
// taller one.
struct DetailSection {
    QString title;
    QString icon;
    QString name; // the card's object name; empty: the card's own
    QList<QWidget*> chips;
    QList<QWidget*> actions;
    bool actionsInHeader = false; // in the header on the small screen too
    QList<DetailRow> rows;
    std::optional<DetailNote> note;
    QList<QWidget*> content;
    bool stretch = false;
};
DetailCard* detailSection(const DetailSection& section, bool desktop);
// The rows shown, in their order.
void addDetailRows(DetailCard* card, const QList<DetailRow>& rows);

// A small rounded chip: an icon and a short text in one colour on its tint.
QWidget* detailChip(const QString& icon, const QString& text, const QColor& color, int pointSize = 12);

// One record of a related list: its icon, a title over lines of detail, a
// badge at its end, and what a tap on it opens.
struct DetailRelatedRow {
    QString icon;
    QColor iconColor;
    QString title;
    QStringList lines;
    QString badge; // empty: none
    std::function<void()> open;
};
// How a related list draws its records.
struct DetailRelatedLook {
    QString name = QStringLiteral("historyRow"); // each row's object name
    QString rowStyle;                            // the row's style sheet
    QMargins margins{10, 8, 10, 8};
    bool iconOnTop = true; // the icon at the row's top (else centred)
    int textSpacing = -1;  // between title and lines; -1: the layout's own
    int titleWeight = 600;
    QColor titleColor;     // invalid: the type's own
    bool elideTitle = true; // the title on one line, cut
    QString lineSeparator;  // the lines joined into one with it; empty: a line each
    std::function<QWidget*(const QString&)> badge;
    Qt::Alignment badgeAlignment = {};
    bool chevron = false;
    // A row of the page's own drawing in place of the above.
    std::function<QWidget*(const DetailRelatedRow&)> paint;
};
// A section of related records: a ring while they load, the note when there
// are none, or the records (a tap opens one), with a caption over each group.
struct DetailRelatedGroup {
    std::function<QWidget*()> caption; // none: no caption
    QList<DetailRelatedRow> rows;
    int spaceBefore = 0;
};
struct DetailRelatedList {
    QString title;
    QString icon;
    QList<QWidget*> actions;
    bool actionsInHeader = false;
    bool loading = false;
    int spinnerSize = 24;
    Qt::Alignment spinnerAlignment = Qt::AlignCenter;
    QList<DetailRelatedGroup> groups;
    DetailNote empty;
    std::function<QWidget*()> emptyView; // in place of the note
    DetailRelatedLook look;
    bool stretch = false;
};
DetailCard* detailRelatedList(const DetailRelatedList& list, bool desktop);
QWidget* detailRelatedRow(const DetailRelatedRow& row, const DetailRelatedLook& look);

// A desktop detail page's place in the navigation entry it opened in: the
// scroll saved there is restored as the page opens, and written back into
// that entry (never into a newer one) when the page is left.
class DetailEntryState {
public:
    struct Options {
        SavedDetailScroll saved; // how the saved state is checked (saved.screen names the page in the log)
        QString idKey;           // what is written: the record's id under it,
        QString id;
        bool refreshTime = true; // and, with this, when
    };
    DetailEntryState(Screen* screen, DetailPage* page, Options options);
    // What the page saves now.
    QVariantMap state() const;
    // Into the page's own entry (the page is being left).
    void save() const;

private:
    DetailPage* m_page;
    Options m_options;
    OwnEntry m_entry;
};
