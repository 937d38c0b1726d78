/*
 * Drives a ListScreenView from made-up rows, with no server behind it. A new search calls
 * startLoad(), whose load() draws the loading state, waits out a timer, stores the answer in rows
 * and draws again. redraw() carries rows, mode and the loading flag to the views, and a change of
 * mode goes straight there without a new load. The constructor wires the list, declares the view
 * state, restores it and then starts the first load; in that order the first load already asks for
 * the restored search. Its answer needs a turn of the event loop, even at 0 ms.
 */
#pragma once

// A small list screen on the kit for the kit's own tests: rows of a district
// and a name, loaded by a timer-driven source whose answer time each test
// chooses, filtered by the search text, shown as a table, cards or grouped by
// district, with its view state declared in one binding.

#include "components/card_grid.h"
#include "components/grouped_table.h"
#include "components/list_screen.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"

#include <QCoroTimer>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kit_test {

struct ProbeRow {
    QString id;
    QString name;
    QString district;
};

// Ids are the bare index, names carry it padded to three digits, and districts go round the four
// names: row 5 is "5", "Asansör 005", "Bornova". The same count and prefix give the same rows, so
// a test can name them in advance.
inline QList<ProbeRow> probeRows(int count, const QString& prefix = QStringLiteral("Asansör"))
{
    static const QStringList districts{"Konak", "Bornova", "Buca", "Çiğli"};
    QList<ProbeRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QString::number(i), QStringLiteral("%1 %2").arg(prefix).arg(i, 3, 10, QLatin1Char('0')),
                     districts[i % districts.size()]});
    return rows;
}

inline QList<RowTableModel<ProbeRow>::Column> probeColumns()
{
    return {{{"name", "Asansör", 3}, [](const ProbeRow& r) { return TableCell::plain(r.name); }},
            {{"district", "İlçe", 2}, [](const ProbeRow& r) { return TableCell::plain(r.district); }}};
}

class ProbeListScreen : public Screen {
public:
    // How long the source takes to answer a search (ms), and what it answers.
    std::function<int(const QString& search)> answerTime = [](const QString&) { return 0; };
    // Called after the wait, so one replaced right after construction still serves the first load,
    // while answerTime is read in the constructor and a new one counts from the next load. The
    // match is case-sensitive and on the name alone: "01" keeps 12 of the 120 rows (001, 010 to
    // 019 and 101).
    std::function<QList<ProbeRow>(const QString& search)> answer = [](const QString& search) {
        QList<ProbeRow> rows;
        for (const ProbeRow& row : probeRows(120))
            if (search.isEmpty() || row.name.contains(search))
                rows.append(row);
        return rows;
    };

    explicit ProbeListScreen(const ScreenContext& context, QWidget* parent = nullptr) : Screen(context, parent)
    {
        ListScreenView::Options o;
        o.desktop = context.desktop;
        o.searchDebounce = std::chrono::milliseconds(0);
        o.title = QStringLiteral("Asansörler");
        o.countText = [](int n) { return QStringLiteral("%1 Asansör").arg(n); };
        o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 asansör yüklendi").arg(shown).arg(total); };
        o.empty = {QStringLiteral("elevator"), QStringLiteral("Asansör Bulunamadı"),
                   QStringLiteral("Arama kriterlerinize uygun asansör bulunamadı.")};
        o.actions = {{QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"), [this] { ++exports; }}};
        o.mobileEmpty = QStringLiteral("Asansör bulunamadı");
        list = new ListScreenView(o, this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
        model = new RowTableModel<ProbeRow>(probeColumns(), this);
        model->setShowRowNumbers(true);
        // Off the desktop, cards and grouped stay null, which redraw() checks before it fills
        // them.
        if (context.desktop) {
            list->setTable(new DataTableView(model));
            cards = new RowCardModel<ProbeRow>([](const ProbeRow& r) { return r.id; }, this);
            list->setGrid(new CardGridView({.cardHeight = 120}, cards));
            grouped = new GroupedTableView;
            list->setGrouped(grouped);
        }
        connect(list, &ListScreenView::searchChanged, this, [this](const QString& text) {
            search = text;
            startLoad();
        });
        connect(list, &ListScreenView::modeRequested, this, [this](ListScreenView::Mode m) {
            mode = m;
            redraw();
        });
        state.text(QStringLiteral("searchQuery"), [this] { return list->searchText(); },
                   [this](const QString& text) {
                       // load() reads this member and not the list's text, so it is set here too
                       // and the first load does not depend on a searchChanged signal.
                       search = text;
                       list->setSearchText(text);
                   });
        state.flag(QStringLiteral("groupByDistrict"), groupByDistrict);
        // Grouped mode is saved as a list view, so a screen saved while grouped comes back as a
        // table. A value that is not a bool is refused and leaves mode as it was.
        state.add({QStringLiteral("isListView"), [this] { return QVariant(mode != ListScreenView::Mode::grid); },
                   [this](const QVariant& v) {
                       if (v.metaType().id() != QMetaType::Bool)
                           return false;
                       mode = v.toBool() ? ListScreenView::Mode::table : ListScreenView::Mode::grid;
                       return true;
                   }});
        state.optionalText(QStringLiteral("selectedDistrict"), district);
        state.scroll(QStringLiteral("scrollOffset"), [this] { return list->scrollBar(); });
        state.restore(restoredViewState());
        startLoad();
    }

    void startLoad() { QCoro::connect(load(), this, [] {}); }
    QCoro::Task<void> load()
    {
        QPointer<ProbeListScreen> self(this);
        const LoadGate::Ticket ticket = gate.begin();
        // A copy, as search may change during the wait: answerTime, answer and answeredFor then
        // all concern one text.
        const QString asked = search;
        redraw();
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(answerTime(asked));
        co_await wait;
        // self comes first, since gate is a member and cannot be read once the screen is deleted.
        // A load overtaken by a newer one stops here and leaves rows alone: if "a" takes 50 ms and
        // a later "ab" takes 10, the late answer for "a" is dropped.
        if (!self || !gate.isCurrent(ticket))
            co_return;
        gate.end(ticket);
        rows = answer(asked);
        answeredFor = asked;
        redraw();
        // The restored offset waits for the first rows and their layout.
        if (!scrollApplied) {
            // Done once per screen, after the first answer that was not overtaken, so later
            // searches do not move the list back to the old offset. With this as context, the call
            // is dropped if the screen goes first.
            scrollApplied = true;
            QTimer::singleShot(0, this, [this] { state.applyScroll(); });
        }
    }
    void redraw()
    {
        // Filled before the state is built, because shownCount() and hasMore() below are read from
        // this model.
        model->setRows(rows);
        // Cards get at most 50 rows and a flag for more: 120 rows give 50 and true, exactly 50
        // give false.
        if (cards)
            cards->setRows(rows.mid(0, 50), rows.size() > 50);
        // Groups are built in grouped mode alone; modeRequested sets mode before it redraws, so
        // switching builds them from the rows already loaded.
        if (grouped && mode == ListScreenView::Mode::grouped)
            grouped->setGroups<ProbeRow>(groupRows<ProbeRow>(rows, [](const ProbeRow& r) { return r.district; }), probeColumns(),
                                         [](const RowGroup<ProbeRow>& g) {
                                             return GroupedTableView::Header{QStringLiteral("location_city"), g.key, {},
                                                                             QStringLiteral("%1 asansör").arg(g.rows.size())};
                                         });
        ListScreenView::State s;
        s.total = static_cast<int>(rows.size());
        s.shown = model->shownCount();
        s.loading = gate.isLoading();
        s.hasMore = model->hasMore();
        s.mode = mode;
        list->setState(s);
    }
    QVariantMap viewState() const override { return state.save(); }

    ListScreenView* list = nullptr;
    RowTableModel<ProbeRow>* model = nullptr;
    RowCardModel<ProbeRow>* cards = nullptr;
    GroupedTableView* grouped = nullptr;
    ViewStateBinding state;
    LoadGate gate;
    QList<ProbeRow> rows;
    QString search;
    // Differs from an empty string, so a test can tell "no answer yet" from an answer to the empty
    // search.
    QString answeredFor = QStringLiteral("<none>");
    bool groupByDistrict = false;
    std::optional<QString> district;
    ListScreenView::Mode mode = ListScreenView::Mode::table;
    int exports = 0;
    bool scrollApplied = false;
};

} // namespace kit_test
