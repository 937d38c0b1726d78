/*
 * Builds the technicians' list: a table, card grid or status groups on a desktop, paged tiles on a
 * small screen, and Excel or PDF files of the filtered rows. The rows come from the technician
 * provider and the month's figures from the list store; a change signal from either ends in
 * showTechnicians, which makes the model read the rows again. The filter controls work through
 * handles made in declareList, which are bound to m_filters, and filterAndSort reads that for both
 * the screen and the exports. The constructor sets everything up and draws once, while the store's
 * loading waits for onFirstFrame.
 */
#include "screens/technicians/technician_list_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/card_grid.h"
#include "components/card_painting.h"
#include "components/data_table.h"
#include "components/grouped_table.h"
#include "components/list_columns.h"
#include "components/list_export.h"
#include "components/list_filter_dialog.h"
#include "components/list_page.h"
#include "components/list_presenter.h"
#include "components/list_texts.h"
#include "layouts/snack_bar.h"
#include "documents/pdf_export.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "services/cache/record_changes.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>


namespace TLR = TechnicianListRules;

namespace {

const QColor kTechnicianGrey = QColor::fromRgba(0xFF9E9E9E);

// The desktop card: avatar and status, name, e-mail, phone and the four figures.
void paintTechnicianCard(QPainter* p, const QRect& card, const Technician& t, const TLR::Statistics& s)
{
    // A 218 high card, the height set in the constructor, keeps 192 inside these margins. The rows
    // start 46 down, below the 40 high avatar, so 146 remain for the name and the six icon rows.
    // Check cardHeight before adding a row.
    const QRect inner = card.adjusted(16, 14, -16, -12);
    CardPaint::avatar(p, QRect(inner.left(), inner.top(), 40, 40), t.name, QStringLiteral("T"));
    // Starting 8 down centres the 24 high pill on the 40 high avatar: 8 + 24 + 8.
    CardPaint::pill(p, QRect(inner.left(), inner.top() + 8, inner.width(), 24), TLR::statusText(t), TLR::statusColor(t));
    const QColor& grey = kTechnicianGrey;
    const QColor& secondary = AppColors::textSecondary;
    CardPaint::rows(
        p, inner.left(), inner.top() + 46, inner.width(),
        {{.text = t.name, .color = AppColors::textPrimary, .pixelSize = 15, .weight = QFont::Bold, .height = 22, .advance = 24},
         CardPaint::iconRow(QStringLiteral("email"), grey, t.email, secondary, 18, 20),
         CardPaint::iconRow(QStringLiteral("phone"), grey, t.phone, secondary, 18, 20),
         CardPaint::iconRow(QStringLiteral("build"), grey,
                            QStringLiteral("Periyodik Bakım: ") + TLR::statisticText(s, s.completed, t.id) +
                                QStringLiteral(" / ") + TLR::statisticText(s, s.due, t.id),
                            secondary, 18, 20),
         CardPaint::iconRow(QStringLiteral("block"), AppColors::warning,
                            QStringLiteral("Bakım Dışı: ") + TLR::statisticText(s, s.excluded, t.id), secondary, 18, 20),
         CardPaint::iconRow(QStringLiteral("elevator"), AppColors::primary,
                            QStringLiteral("Toplam Asansör: %1").arg(TLR::totalElevators(s, t.id)), secondary, 18, 20, QFont::Bold),
         CardPaint::iconRow(QStringLiteral("business"), grey,
                            QStringLiteral("Toplam Yapı: ") + TLR::statisticText(s, s.buildings, t.id), secondary, 18, 20)});
}

// The small-screen tile: avatar, name, the month's remaining maintenances and
// the buildings, the status above a chevron.
void paintTechnicianTile(QPainter* p, const QRect& card, const Technician& t, const TLR::Statistics& s)
{
    // With the 96 high tile set in the constructor, 72 remain inside the margins; the three text
    // rows take 24 + 20 + 18 = 62 of it.
    const QRect inner = card.adjusted(14, 12, -14, -12);
    CardPaint::avatar(p, QRect(inner.left(), card.center().y() - 22, 44, 44), t.name, QStringLiteral("T"));
    // The text starts after the 44 wide avatar and a gap of 14.
    const int left = inner.left() + 58;
    // The 80 on the right stay free for the status pill and the chevron. On a 360 wide tile the
    // inner width is 332, so the text gets 332 - 58 - 80 = 194.
    const int width = inner.width() - 58 - 80;
    CardPaint::rows(p, left, inner.top(), width,
                    {{.text = t.name, .color = AppColors::textPrimary, .pixelSize = 15, .weight = QFont::Bold, .height = 22,
                      .advance = 24},
                     {.text = QStringLiteral("Bu Ay Kalan: ") + TLR::remainingText(s, t.id), .color = AppColors::textSecondary,
                      .height = 18, .advance = 20},
                     {.text = QStringLiteral("Toplam Yapı: ") + TLR::statisticText(s, s.buildings, t.id),
                      .color = AppColors::textSecondary, .height = 18}});
    // The pill covers the 24 above the tile's middle and the chevron runs from 4 to 24 below it,
    // so the pair is centred vertically. Moving one means moving the other.
    CardPaint::pill(p, QRect(inner.left(), card.center().y() - 24, inner.width(), 24), TLR::statusText(t), TLR::statusColor(t));
    p->drawPixmap(QRect(inner.right() - 30, card.center().y() + 4, 20, 20),
                  AppIcons::pixmap(QStringLiteral("chevron_right"), kTechnicianGrey, 20));
}

} // namespace

// Rows and figures are dropped together, so the next visit does not pair new rows with old
// figures. The copies are reached through the store class, not through m_store, so they do not
// belong to one open screen.
void TechnicianListScreen::clearScreenCache()
{
    TechnicianListStore::rowsCopy().forget();
    TechnicianListStore::figuresCopy().forget();
}

// Both copies get the same number of seconds, which keeps their ages in step with each other.
void TechnicianListScreen::ageScreenCache(int seconds)
{
    TechnicianListStore::rowsCopy().age(seconds);
    TechnicianListStore::figuresCopy().age(seconds);
}

// The order of the steps matters: the presenter takes the model and the list view, so it follows
// declareList, and the two build methods use the presenter and the filter handles. The saved state
// is restored after that, and the first draw comes last so that it already shows the restored
// filters.
TechnicianListScreen::TechnicianListScreen(TechnicianScreenDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("technicianListScreen"));

    ListScreenView::Options o;
    o.desktop = isDesktop();
    o.searchHint = QStringLiteral("Teknisyen ara (İsim, Email, Telefon)...");
    // The search runs over rows already in memory, so typing needs no pause before the list is
    // filtered.
    o.searchDebounce = std::chrono::milliseconds(0);
    o.icon = QStringLiteral("engineering");
    o.title = QStringLiteral("Teknisyenler");
    o.withRefresh = false;
    nameListRows(o, QStringLiteral("Teknisyen"), QStringLiteral("engineering"));
    o.mobileEmptyIcon = QStringLiteral("engineering");
    // The empty continuation is enough because exportList reports its own success or failure to
    // the user.
    o.actions = exportActions([this](bool excel) { QCoro::connect(exportList(excel), this, [] {}); });
    o.actions.append({QStringLiteral("Teknisyen Ekle"), QStringLiteral("person_add"), [this] { addTechnician(); }, true});
    // Created without a parent; the layout made in buildDesktop or the page made in
    // buildSmallScreen takes it in.
    m_list = new ListScreenView(std::move(o));

    m_store = new TechnicianListStore({.technicians = m_deps.technicians, .elevators = m_deps.elevators,
                                       .buildings = m_deps.buildings, .client = m_deps.client, .clock = m_deps.clock},
                                      this);
    // A load may finish after the user has left the screen; the change is then ignored instead of
    // redrawing views nobody sees.
    connect(m_store, &ListStore::changed, this, [this] {
        if (!hasLeft())
            showTechnicians();
    });
    declareList();
    m_views = new ListPresenter<Technician>(
        m_model, m_list,
        {.id = [](const Technician& t) { return t.id; },
         .open = [this](Technician t) { openTechnician(t); },
         .tableName = QStringLiteral("technicianTable"),
         .gridName = QStringLiteral("technicianGrid"),
         .grid = {.cardHeight = 218, .columns = 3, .wideColumns = 4, .wideAbove = 1200},
         .gridCard = [](QPainter* p, const QRect& card, const Technician& t) {
             // The figures are asked for at each painting and not captured, so a repaint shows the
             // newest ones.
             paintTechnicianCard(p, card, t, TechnicianListStore::statistics());
         },
         .groupedName = QStringLiteral("technicianGroups"),
         .mobileName = QStringLiteral("technicianCards"),
         .mobile = {.cardHeight = 96, .columns = 1, .wideColumns = 1},
         .mobileCard = [](QPainter* p, const QRect& card, const Technician& t) {
             paintTechnicianTile(p, card, t, TechnicianListStore::statistics());
         },
         .mobilePaged = true,
         .adjustState = [this](ListScreenView::State& state) {
             // A reload counts as loading only while the total is 0. With 12 technicians already
             // listed, they stay visible until the new rows arrive.
             state.loading = m_deps.technicians && m_deps.technicians->isLoading() && state.total == 0;
             // Only the search text sets this flag; a chosen status does not.
             state.filtered = !m_filters.search.isEmpty();
         }},
        this);
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    // Connected before the restore below, so saveState itself has to turn down requests made while
    // the model is restoring.
    connect(m_model, &ListModelCore::saveRequested, this, &TechnicianListScreen::saveState);
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, [this] {
            if (!hasLeft())
                showTechnicians();
        });

    if (isDesktop()) {
        // Matches viewState, which saves something on a desktop only.
        const StateReader saved = restoredViewState();
        if (!saved.isEmpty()) {
            // A state that cannot be restored is logged and no more: the screen still opens and
            // draws its list.
            if (!m_model->restore(saved))
                Logger::error(QStringLiteral("TechnicianListScreen: Error restoring state"), QStringLiteral("wrong type"));
            else
                Logger::info(QStringLiteral("TechnicianListScreen: State restored from navigation"));
        }
    }
    // Comes after the restore, so the handle already holds a restored search text when the search
    // box is bound to it.
    m_views->bindSearch(m_search);
    showTechnicians();
}

TechnicianListScreen::~TechnicianListScreen() = default;

// An injected clock takes precedence and fixes the time stamped on exports; without one the firm's
// time is used.
QDateTime TechnicianListScreen::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

void TechnicianListScreen::onFirstFrame()
{
    // Waits for the first frame because a scroll bar has its real range only once its content has
    // been laid out; a position set earlier would be cut to the range of an empty view.
    m_model->state().applyScroll();
    QCoro::connect(m_store->load(false), this, [] {});
    // From here on a change to a technician or a building refreshes the store, and the result
    // reaches the views through the store's changed signal.
    RecordChanges::follow(this, RecordChanges::technicians | RecordChanges::buildings,
                          [this] { QCoro::connect(m_store->refresh(), this, [] {}); });
}

// ------------------------------------------------------------- the list

void TechnicianListScreen::declareList()
{
    // The items of an enumeration: its values with their labels.
    const auto label = [](auto value) { return TLR::label(value); };
    m_model = new ListModel<Technician>({.pageSize = kPage}, this);
    m_model->setColumns(listColumns());
    // Every saved key, in the order the restore reads them.
    m_search = m_model->text({.key = QStringLiteral("searchQuery"), .resetsPage = true, .skipsSame = true}, m_filters.search);
    // Like the other filter handles, this one is bound to a member of m_filters. Setting the
    // handle updates the member that filterAndSort reads, so nothing has to be copied between
    // them.
    m_sort = m_model->enumeration<TechnicianSort>(
        {.key = QStringLiteral("sortBy"), .name = QStringLiteral("sort"), .resetsPage = true}, m_filters.sortBy,
        TLR::sortNames(), TechnicianSort::nameAsc, label);
    m_status = m_model->enumeration<TechnicianStatusFilter>(
        {.key = QStringLiteral("statusFilter"), .name = QStringLiteral("status"), .icon = QStringLiteral("toggle_on"),
         .caption = QStringLiteral("Durum")},
        m_filters.status, TLR::statusNames(), TechnicianStatusFilter::active, label);
    m_model->listView({.key = QStringLiteral("isListView"), .saves = true});
    // The group key is "0" for active technicians and "1" for the rest. The header sees only the
    // group, so it turns the key back into a title: key "0" with 7 rows gives "Aktif Teknisyenler"
    // and "7 teknisyen". Change the keys in both lambdas together.
    m_model->grouping({.key = QStringLiteral("groupByStatus"), .saves = true},
                      {.key = [](const Technician& t) { return t.isActive ? QStringLiteral("0") : QStringLiteral("1"); },
                       .header = [](const RowGroup<Technician>& g) {
                           const bool active = g.key == QLatin1String("0");
                           return GroupedTableView::Header{
                               QStringLiteral("people"),
                               active ? QStringLiteral("Aktif Teknisyenler") : QStringLiteral("Pasif Teknisyenler"), QString(),
                               QStringLiteral("%1 teknisyen").arg(g.rows.size())};
                       }});
    m_model->columnVisibility({});
    m_model->paging({.key = QStringLiteral("displayedTechnicianCount")});
    // The scroll bar is looked up when it is needed, not stored, since the list can switch between
    // several views.
    m_model->scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    m_ascending = m_model->flag({.key = QStringLiteral("sortAscending"), .resetsPage = true}, m_filters.ascending);
    // The provider holds the list and changes it in place: each redraw reads it.
    m_model->setRowSource([this] { return m_deps.technicians ? m_deps.technicians->technicians() : QList<Technician>{}; });
    // The same function and filters as in filteredTechnicians, which keeps an export in line with
    // what the screen lists.
    m_model->setFiltered([this](const QList<Technician>& rows) { return TLR::filterAndSort(rows, m_filters); });
}

QList<ListColumn<Technician>> TechnicianListScreen::listColumns() const
{
    // The cells keep a pointer because the columns are declared once, while the figures change
    // later; a copy would freeze them at their values during construction. The pointer stays good
    // only as long as the store updates this one object in place.
    const TLR::Statistics* s = &TechnicianListStore::statistics();
    using T = const Technician&;
    ListColumns<Technician> c;
    c.add("name", "Ad Soyad", 2, [](T t) { return TableCell::plain(t.name, QColor(), true); });
    c.add("email", "Email", 2, [](T t) { return TableCell::plain(t.email); });
    c.add("phone", "Telefon", 2, [](T t) { return TableCell::plain(t.phone); });
    c.add("status", "Durum", 1, [](T t) { return TableCell::plain(TLR::statusText(t), TLR::statusColor(t), true); });
    // Shows completed over due: 12 of 15 reads "12 / 15". A technician without figures yet counts
    // as 0 in both, so the cell reads "0 / 0" and is not left empty.
    c.add("maintenance", "Periyodik Bakım", 2, [s](T t) {
        return TableCell::plain(QStringLiteral("%1 / %2").arg(s->completed.value(t.id, 0)).arg(s->due.value(t.id, 0)), QColor(), true);
    });
    // One excluded elevator is enough for the warning colour; 0 stays grey.
    c.add("excluded", "Bakım Dışı", 1, [s](T t) {
        const int n = s->excluded.value(t.id, 0);
        return TableCell::plain(QString::number(n), n >= 1 ? AppColors::warning : QColor::fromRgba(0xFF616161), n >= 1);
    });
    c.add("total", "Toplam", 1, [s](T t) { return TableCell::plain(QString::number(TLR::totalElevators(*s, t.id)), QColor(), true); });
    c.add("buildings", "Yapı", 1, [s](T t) { return TableCell::plain(QString::number(s->buildings.value(t.id, 0))); },
          {.chooserTitle = "Toplam Yapı"});
    return c;
}

// The provider's list or the month's figures changed: the views read them again.
void TechnicianListScreen::showTechnicians() { m_model->changed(); }

// A small screen returns an empty map, so it leaves nothing to restore.
QVariantMap TechnicianListScreen::viewState() const { return isDesktop() ? m_model->save() : QVariantMap{}; }

// Restoring sets the filters one after another, and saving in the middle of that would overwrite
// the stored state with a half-restored one. Without routes, or once the screen has been left,
// there is no entry of its own to update.
void TechnicianListScreen::saveState()
{
    if (!isDesktop() || m_model->isRestoring() || !routes() || hasLeft())
        return;
    viewStateChanged();
}

// ------------------------------------------------------------------ filters

QList<Technician> TechnicianListScreen::filteredTechnicians() const
{
    // Filters the provider's whole list afresh, not the page on display, so an export also covers
    // rows not yet shown.
    return m_deps.technicians ? TLR::filterAndSort(m_deps.technicians->technicians(), m_filters) : QList<Technician>{};
}

// The setters go through the handles and do not write m_filters directly, so the effects declared
// with each handle, such as going back to the first page, still take place.
void TechnicianListScreen::setSearch(const QString& text) { m_search->set(text); }
void TechnicianListScreen::chooseStatus(TechnicianStatusFilter status) { m_status->set(status); }
void TechnicianListScreen::chooseSort(TechnicianSort sort) { m_sort->set(sort); }
// Reads the current direction from m_filters, which the handle keeps up to date, so two calls in a
// row return to the first order.
void TechnicianListScreen::toggleSortDirection() { m_ascending->set(!m_filters.ascending); }

void TechnicianListScreen::openTechnician(const Technician& technician)
{
    // A desktop returns here even without routes, so it never falls through to the small screen's
    // page navigator.
    if (isDesktop()) {
        if (routes())
            routes()->navigateToTechnicianDetail(technician);
        return;
    }
    // Needs both the navigator and the page factory; if one is absent, a tap does nothing. The
    // page gets the id and the wrapped record, so it has the technician's data at hand from the
    // start.
    if (PageNavigator* navigator = pages(); navigator && m_deps.page)
        navigator->push(m_deps.page(QStringLiteral("TechnicianDetailScreen"),
                                    {{QStringLiteral("technicianId"), technician.id},
                                     {QStringLiteral("technician"), NavigationRecords::wrap(technician)},
                                     {QStringLiteral("isDesktop"), false}}));
}

// Works through the desktop's routes only; on a small screen, or without routes, the call has no
// effect.
void TechnicianListScreen::addTechnician()
{
    if (isDesktop() && routes())
        routes()->navigateToTechnicianForm();
}


// ------------------------------------------------------------------- views

void TechnicianListScreen::buildDesktop()
{
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(m_list);
    m_list->setFilters({m_views->control(m_status), m_views->sortControl(m_sort, m_ascending)});
    m_views->groupingTool(QStringLiteral("groupByStatus"),
                          {.icon = QStringLiteral("people"), .tip = QStringLiteral("Duruma Göre Grupla"),
                           .color = kTechnicianGrey});
    m_views->columnsTool({.icon = QStringLiteral("view_column"), .tip = QStringLiteral("Sütun Görünürlüğü"),
                          .color = AppColors::primary});
}

void TechnicianListScreen::buildSmallScreen()
{
    // The number of active filters is passed as a function, so the button can ask for it again
    // after a filter has changed.
    m_views->addMobileFilterButton([this] { showFilterDialog(); }, [this] { return TLR::activeFilterCount(m_filters); });
    addListPage(this, QStringLiteral("Teknisyenler"), m_list,
                {.refresh = [this] { QCoro::connect(m_store->refresh(), this, [] {}); },
                 .resetFilters = [this] { resetFilters(); },
                 .exports = [this](bool excel) { QCoro::connect(exportList(excel), this, [] {}); }});
}

// ------------------------------------------------------------------ dialogs

QDialog* TechnicianListScreen::showColumnVisibilityDialog()
{
    // The choice is kept for the next visit only when closed with "Kapat".
    QPointer<TechnicianListScreen> self(this);
    // The callback runs when the chooser closes, possibly after this screen has been deleted, so
    // it holds a guarded pointer and checks it first.
    return m_views->openColumnChooser(this, [self] {
        if (self)
            self->saveState();
    });
}

AppDialog* TechnicianListScreen::showFilterDialog()
{
    // A value picked applies at once; both buttons only close the dialog.
    return openListFilterDialog(this, {.objectName = QStringLiteral("technicianFilterDialog"),
                                       .sections = {{m_status, QStringLiteral("Durum"), QStringLiteral("Durum Seçin")},
                                                    {m_sort, QStringLiteral("Sıralama"), QStringLiteral("Sıralama Seçin")}},
                                       .hintAsPlaceholder = false,
                                       .lineAfterLast = false,
                                       .immediate = true,
                                       .model = m_model});
}

// ------------------------------------------------------------------ exports

OwnedTask<void> TechnicianListScreen::exportList(bool excel)
{
    // The filter text and the time are taken once, before anything is awaited. File name, title
    // and info lines therefore agree, even if the user changes a filter or midnight passes during
    // the export.
    const QString info = TLR::filterInfo(m_filters);
    const QDateTime stamp = now();
    ListExport<Technician> file;
    file.excelOrPdf(excel, TLR::excelHeaders(), TLR::pdfHeaders());
    // The export works on its own list, so a change at the provider while the file is being
    // written does not alter its rows.
    file.rows = filteredTechnicians();
    const int total = static_cast<int>(file.rows.size());
    // Exactly kBatchSize rows still count as one file. The flag only chooses the closing message
    // for a PDF; it does not split the rows.
    const bool batch = total > PdfExport::kBatchSize;
    // The figures are copied here, unlike in listColumns, so a store refresh during the export
    // cannot give the first and last rows figures from different moments.
    file.cells = [stats = TechnicianListStore::statistics(), excel](const Technician& t) {
        return excel ? TLR::excelRow(t, stats) : TLR::pdfRow(t, stats);
    };
    nameExportRows(file, QStringLiteral("Teknisyen"));
    // No message before its rows are built.
    file.preparing.clear();
    file.kindSteps = false;
    file.chunk = 20;
    // The file name uses only the date, while the info lines below get the full time.
    file.fileStem = excel ? TLR::excelFileStem(info, stamp.date()) : TLR::pdfFileStem(info, stamp.date());
    file.title = TLR::pdfTitle(info);
    file.lines = TLR::pdfInfoLines(total, info, stamp);
    file.toFolder = true;
    file.env = m_deps.exports;
    // This callback and the one for failure use the screen itself, so they may run only while it
    // exists. Three PDF files end with "(3 adet)", counted from the paths really written.
    file.done = [this, excel, batch](const ExportOutcome& outcome) {
        // The file is written into the export folder; nothing is shared.
        if (excel)
            SnackBar::show(this, QStringLiteral("Excel dosyası başarıyla oluşturuldu"), SnackKind::success, 4000);
        else if (!batch)
            SnackBar::show(this, QStringLiteral("PDF dosyası başarıyla kaydedildi"), SnackKind::success, 4000);
        else
            SnackBar::show(this, QStringLiteral("PDF dosyaları başarıyla kaydedildi (%1 adet)").arg(outcome.paths.size()),
                           SnackKind::success, 4000);
    };
    // The log names the kind of export in both cases; the user's message names it for a PDF and
    // says just "Hata: " for Excel.
    file.failed = [this, excel](const QString& error) {
        Logger::error(excel ? QStringLiteral("Excel export hatası") : QStringLiteral("PDF export hatası"), error);
        SnackBar::show(this, (excel ? QStringLiteral("Hata: ") : QStringLiteral("PDF export hatası: ")) + error,
                       SnackKind::error, 4000);
    };
    // The export gets the member's address, so the screen has to outlive the export's use of the
    // dialog.
    file.dialog = &m_exportDialog;
    // The rows and callbacks move into the export here; file must not be read after this line.
    co_await runListExport(this, std::move(file));
}

// Awaits the whole export, so a caller awaiting this task continues only after the export has
// ended.
OwnedTask<void> TechnicianListScreen::exportToExcel() { co_await exportList(true); }
OwnedTask<void> TechnicianListScreen::exportToPdf() { co_await exportList(false); }
