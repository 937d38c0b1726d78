#pragma once

#include "navigation/state_reader.h"
#include "components/app_bars.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class DetailCard;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// One column of a detail page's section cards, top to bottom; a null card is
// a section the record does not have.
struct DetailColumn {
    QList<QWidget*> cards;
    int stretch = 1; // its share of the width beside the other columns
};

// A card of a grid of equal columns (the desktop's rows of cards).
struct DetailCell {
    QWidget* card = nullptr;
    int row = 0;
    int column = 0;
    int columnSpan = 1;
};

// How the cards stand on the page.
struct DetailArrangement {
    QMargins margins{16, 16, 16, 24};
    int spacing = 16;     // between columns (and between a grid's rows)
    int cardSpacing = 16; // between the cards of a column
    int endSpace = 0;     // room under the last card of a single column
    int maxWidth = 0;     // a single column no wider than this (0: any)
};

struct DetailPageOptions {
    // Names the body ("<name>Body"), its scroll area ("<name>Scroll") and
    // each content shown ("<name>Content").
    QString name;
    bool desktop = true;
    // The view while the record loads; none: the brand-coloured ring of 36.
    std::function<QWidget*()> loading;
    // The small screen's bar over the page (setAppBar replaces it).
    CustomAppBar::Options appBar;
    // The scroll in the plain style, scrolling sideways where a row is wider
    // than the page (pages that always had it so).
    bool plainScroll = false;
};

// The frame of a detail page: the waiting view, a message in place of the
// record, or the record's section cards in a scrolling content (with a bar
// under it where the page has one), on the desktop as the frame's body and
// on the small screen under its app bar. A page redraws by showing new
// sections (also after a waiting view or a message in between): the
// position the reader scrolled to stays, and a position to
// restore waits until the content is tall enough for it (the reader's own
// scrolling drops it).
//
//   m_page = new DetailPage({.name = "maintenanceDetail", .desktop = isDesktop(), .appBar = bar()}, this);
//   m_page->showColumns({{{summaryCard(), elevatorCard()}, 2}, {{notesCard()}, 1}}, {.margins = {24, 24, 24, 24}});
class DetailPage : public QWidget {
    Q_OBJECT
public:
    using Options = DetailPageOptions;
    // Fills the screen it is made for (its layout is the page's).
    DetailPage(Options options, QWidget* screen);

    void showLoading();
    // Nothing in the body (a small-screen page whose record is not all there).
    void showBlank();
    // A view in place of the record (its error, with a way to try again).
    void showMessage(QWidget* view);
    // The sections in columns side by side (one column: the small screen's).
    void showColumns(const QList<DetailColumn>& columns, const DetailArrangement& arrangement);
    // The sections in a grid of `columns` equal columns.
    void showGrid(const QList<DetailCell>& cells, int columns, const DetailArrangement& arrangement);
    // A content of the page's own making, named and tinted as the page's.
    void showContent(QWidget* content);

    bool showsContent() const;
    QWidget* content() const { return m_content; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* body() const { return m_body; }

    // The small screen's bar, replaced by a new one.
    void setAppBar(const CustomAppBar::Options& options);
    CustomAppBar* appBar() const { return m_appBar; }
    // A bar under the content (none: no bar).
    void setBottomBar(QWidget* bar);

    // Where the content is scrolled to (0 while it is not shown).
    double scrollOffset() const;
    // Scrolls there once the content is tall enough.
    void restoreScroll(double offset);

    // A card of the shown content by its title, and the value of one of its rows.
    DetailCard* card(const QString& title) const;
    QString rowValue(const QString& cardTitle, const QString& label) const;

private:
    QWidget* arranged(QLayout* layout) const;
    void applyScroll();

    Options m_options;
    QWidget* m_body = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_blank = nullptr;
    QWidget* m_message = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_content;
    QWidget* m_barHost = nullptr;
    QPointer<CustomAppBar> m_appBar;
    QWidget* m_bottomHost = nullptr;
    std::optional<double> m_pendingScroll;
};

// The scroll offset a detail page saved for its record, from the navigation
// state it restores: none when there is none, when it is no number above 0,
// or when the state names another record under `idKey` (with `idRequired`,
// also when it names none).
struct SavedDetailScroll {
    QString idKey;      // empty: the state is not checked for its record
    QString id;
    bool idRequired = false;
    QString screen;     // names the page in the log
};
std::optional<double> savedDetailScroll(const StateReader& state, const SavedDetailScroll& record);
// What a detail page saves: its record's id, where it is scrolled to and,
// with `refreshTime`, when.
QVariantMap detailScrollState(const QString& idKey, const QString& id, double offset, bool refreshTime = true);
