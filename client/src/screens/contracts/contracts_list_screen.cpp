#include "screens/contracts/contracts_list_screen.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/icon_widgets.h"
#include "components/mobile_required_dialog.h"
#include "components/pull_to_refresh.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "navigation/navigation_record.h"
#include "providers/route_provider.h"
#include "screens/contracts/contract_card.h"
#include "screens/contracts/contract_card_list.h"
#include "services/contract_service.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QComboBox>
#include <stdexcept>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ContractsLR = ContractsListRules;

namespace {

const QColor kContractsGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kContractsGreen = QColor::fromRgba(0xFF388E3C);
const QColor kContractsRed = QColor::fromRgba(0xFFD32F2F);

QToolButton* contractsToolButton(const QString& name, const QString& icon, const QColor& color, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setFixedSize(36, 36);
    b->setIconSize(QSize(22, 22));
    b->setIcon(AppIcons::icon(icon, color, 22));
    return b;
}

void drawContractsLine(QPainter* p, const QRect& rect, const QString& text, const QColor& color, int size, bool bold = false)
{
    QFont f = p->font();
    f.setPixelSize(size);
    f.setBold(bold);
    p->setFont(f);
    p->setPen(color);
    p->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, rect.width()));
}

void drawContractsIconLine(QPainter* p, const QRect& rect, const QString& icon, const QString& text, const QColor& color,
                           bool bold = false, const QColor& iconColor = kContractsGrey)
{
    p->drawPixmap(QRect(rect.left(), rect.center().y() - 8, 16, 16), AppIcons::pixmap(icon, iconColor, 16));
    drawContractsLine(p, rect.adjusted(22, 0, 0, 0), text, color, 12, bold);
}

// The desktop grid cell of one contract.
void paintContractCard(QPainter* p, const QRect& card, const Contract& c)
{
    const QRect inner = card.adjusted(16, 16, -16, -16);
    const QColor status = ContractsLR::statusColor(c);
    QPainterPath square;
    const QRect tile(inner.left(), inner.top(), 40, 40);
    square.addRoundedRect(tile, 10, 10);
    p->fillPath(square, AppColors::withOpacity(AppColors::primary, 10));
    p->drawPixmap(tile.adjusted(9, 9, -9, -9), AppIcons::pixmap(QStringLiteral("description"), AppColors::primary, 22));
    QFont chipFont = p->font();
    chipFont.setPixelSize(11);
    chipFont.setBold(true);
    const QString label = c.statusDisplay();
    const int chipWidth = QFontMetrics(chipFont).horizontalAdvance(label) + 20;
    const QRect chip(inner.right() - chipWidth, inner.top() + 8, chipWidth, 24);
    QPainterPath pill;
    pill.addRoundedRect(chip, 12, 12);
    p->fillPath(pill, AppColors::withOpacity(status, 12));
    p->setFont(chipFont);
    p->setPen(status);
    p->drawText(chip, Qt::AlignCenter, label);
    int y = inner.top() + 54;
    drawContractsLine(p, QRect(inner.left(), y, inner.width(), 24), c.title, AppColors::textPrimary, 16, true);
    y += 32;
    drawContractsIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("business"), c.buildingName,
                          AppColors::textSecondary);
    y += 24;
    drawContractsIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("person"), c.customerName,
                          AppColors::textSecondary);
    y += 24;
    drawContractsIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("numbers"),
                          QStringLiteral("Belge No: ") + c.documentNumber, AppColors::textSecondary);
    y += 24;
    drawContractsIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("date_range"),
                          ContractsLR::tableDate(c.contractStartDate) + QStringLiteral(" - ") + ContractsLR::tableDate(c.contractEndDate),
                          AppColors::textSecondary);
    y += 24;
    drawContractsIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("payments"),
                          QStringLiteral("Aylık: ") + ContractsLR::fee(c.monthlyMaintenanceFee), AppColors::textPrimary, true);
    y += 28;
    const QColor warranty = c.hasWarranty ? kContractsGreen : kContractsRed;
    drawContractsIconLine(p, QRect(inner.left(), y, inner.width(), 20),
                          c.hasWarranty ? QStringLiteral("verified") : QStringLiteral("cancel"),
                          c.hasWarranty ? QStringLiteral("Garantili") : QStringLiteral("Garantisiz"), warranty, true, warranty);
}

QList<RowTableModel<Contract>::Column> contractTableColumns()
{
    using C = RowTableModel<Contract>::Column;
    return {
        C{TableColumn{QStringLiteral("documentNumber"), QStringLiteral("Belge No"), 1},
          [](const Contract& c) { return TableCell::plain(c.documentNumber); }},
        C{TableColumn{QStringLiteral("title"), QStringLiteral("Başlık"), 2},
          [](const Contract& c) { return TableCell::plain(c.title, QColor(), true); }},
        C{TableColumn{QStringLiteral("customer"), QStringLiteral("Müşteri"), 2},
          [](const Contract& c) { return TableCell::plain(c.customerName); }},
        C{TableColumn{QStringLiteral("building"), QStringLiteral("Bina"), 2},
          [](const Contract& c) { return TableCell::plain(c.buildingName); }},
        C{TableColumn{QStringLiteral("status"), QStringLiteral("Durum"), 1},
          [](const Contract& c) { return TableCell::plain(c.statusDisplay(), ContractsLR::statusColor(c), true); }},
        C{TableColumn{QStringLiteral("start"), QStringLiteral("Başlangıç"), 1},
          [](const Contract& c) { return TableCell::plain(ContractsLR::tableDate(c.contractStartDate)); }},
        C{TableColumn{QStringLiteral("end"), QStringLiteral("Bitiş"), 1},
          [](const Contract& c) { return TableCell::plain(ContractsLR::tableDate(c.contractEndDate)); }},
        C{TableColumn{QStringLiteral("fee"), QStringLiteral("Aylık Ücret"), 1},
          [](const Contract& c) { return TableCell::plain(ContractsLR::fee(c.monthlyMaintenanceFee), QColor(), true); }},
        C{TableColumn{QStringLiteral("warranty"), QStringLiteral("Garanti"), 1},
          [](const Contract& c) {
              return c.hasWarranty ? TableCell::plain(QStringLiteral("Var"), kContractsGreen, true)
                                   : TableCell::plain(QStringLiteral("Yok"), kContractsRed, true);
          }},
    };
}

template <typename E>
QList<std::pair<QVariant, QString>> contractsChoices(const QList<std::pair<E, QString>>& names)
{
    QList<std::pair<QVariant, QString>> out;
    for (const auto& [value, name] : names)
        out.append({int(value), ContractsLR::label(value)});
    return out;
}

// The saved names of an enumeration, then its labels: saved by name, restored by either.
template <typename E>
QList<std::pair<E, QString>> contractsNamesAndLabels(const QList<std::pair<E, QString>>& names)
{
    QList<std::pair<E, QString>> out = names;
    for (const auto& [value, name] : names)
        out.append({value, ContractsLR::label(value)});
    return out;
}

} // namespace

ContractsListScreen::ContractsListScreen(ContractsListDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("contractsListScreen"));
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    bindViewState();
    restoreState();
    loadCurrentUserRole();
    redraw();
}

ContractsListScreen::~ContractsListScreen() = default;

void ContractsListScreen::onFirstFrame()
{
    startLoad(false);
}

void ContractsListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    if (m_fab) {
        m_fab->move(width() - m_fab->width() - 20, height() - m_fab->height() - 20);
        m_fab->raise();
    }
}

// ------------------------------------------------------------- saved state

void ContractsListScreen::bindViewState()
{
    m_state.text(QStringLiteral("searchText"), m_filters.search);
    m_state.enumeration(QStringLiteral("statusFilter"), m_filters.status, contractsNamesAndLabels(ContractsLR::statusNames()),
                        ContractsLR::ContractStatusFilter::all);
    m_state.enumeration(QStringLiteral("warrantyFilter"), m_filters.warranty,
                        contractsNamesAndLabels(ContractsLR::warrantyNames()), ContractsLR::WarrantyFilter::all);
    m_state.enumeration(QStringLiteral("sortBy"), m_filters.sort, contractsNamesAndLabels(ContractsLR::sortNames()),
                        ContractsLR::ContractSort::createdAt);
    m_state.flag(QStringLiteral("sortAscending"), m_filters.ascending);
    m_state.flag(QStringLiteral("isListView"), m_isListView);
    m_state.add({QStringLiteral("displayedContractCount"), [this] { return QVariant(m_displayedCount); },
                 [this](const QVariant& v) {
                     bool ok = false;
                     const int count = v.toInt(&ok);
                     if (!ok)
                         return false;
                     if (count > 0)
                         m_displayedCount = count;
                     return true;
                 }});
    m_state.scroll(QStringLiteral("scrollOffset"), [this] { return m_list ? m_list->scrollBar() : nullptr; });
}

void ContractsListScreen::restoreState()
{
    const StateReader saved = restoredViewState();
    if (saved.isEmpty())
        return;
    Logger::info(QStringLiteral("ContractsListScreen: State restored from navigation"));
    m_restoring = true;
    if (!m_state.restore(saved))
        Logger::error(QStringLiteral("ContractsListScreen: Error restoring state: "), QStringLiteral("wrong type"));
    m_restoring = false;
    if (m_list)
        m_list->setSearchText(m_filters.search);
}

QVariantMap ContractsListScreen::viewState() const { return m_state.save(); }

void ContractsListScreen::saveState()
{
    if (m_restoring || hasLeft())
        return;
    try {
        viewStateChanged();
    } catch (...) {
        Logger::error(QStringLiteral("ContractsListScreen: Error saving state: ") +
                      Logger::errorText(std::current_exception()));
    }
}

// ------------------------------------------------------------------ loading

void ContractsListScreen::startLoad(bool forceRefresh)
{
    QCoro::connect(loadContracts(forceRefresh), this, [] {});
}

QCoro::Task<void> ContractsListScreen::loadContracts(bool forceRefresh)
{
    QPointer<ContractsListScreen> self(this);
    m_loading = true;
    redraw();
    try {
        if (!m_deps.contracts)
            throw std::runtime_error("ContractService is not registered");
        if (forceRefresh)
            m_deps.contracts->clearAllContractsCache();
        QList<Contract> loaded = co_await m_deps.contracts->getContracts(!forceRefresh);
        if (!self || hasLeft())
            co_return;
        m_contracts = std::move(loaded);
        m_loading = false;
        m_error.reset();
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("Error loading contracts"), error);
        if (!self || hasLeft())
            co_return;
        m_loading = false;
        m_error = QStringLiteral("Sözleşmeler yüklenirken hata oluştu: ") + error;
    }
    redraw();
    // A saved position, once the rows it belongs to are shown (the first load only).
    m_state.applyScroll();
}

QCoro::Task<void> ContractsListScreen::refreshData()
{
    QPointer<ContractsListScreen> self(this);
    m_refreshing = true;
    redraw();
    co_await loadContracts(true);
    if (!self || hasLeft())
        co_return;
    m_refreshing = false;
    redraw();
    saveState();
}

void ContractsListScreen::loadCurrentUserRole()
{
    if (!m_deps.client)
        return;
    const std::optional<BackendSession> session = m_deps.client->auth().currentSession();
    if (!session)
        return;
    const QJsonValue role = session->user.userMetadata.value(QStringLiteral("role"));
    if (role.isUndefined() || role.isNull()) {
        m_role.reset();
        return;
    }
    if (!role.isString()) {
        Logger::error(QStringLiteral("Error loading current user role"), QStringLiteral("role is not text"));
        return;
    }
    m_role = role.toString();
}

// ------------------------------------------------------------------ filters

QList<Contract> ContractsListScreen::filteredContracts() const { return ContractsLR::filterAndSort(m_contracts, m_filters); }

void ContractsListScreen::filtersChanged()
{
    // Every change of search, filter or sort starts again at the first page.
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void ContractsListScreen::setSearch(const QString& text)
{
    if (text == m_filters.search)
        return;
    m_filters.search = text;
    filtersChanged();
}

void ContractsListScreen::chooseStatus(ContractsLR::ContractStatusFilter status)
{
    m_filters.status = status;
    filtersChanged();
}

void ContractsListScreen::chooseWarranty(ContractsLR::WarrantyFilter warranty)
{
    m_filters.warranty = warranty;
    filtersChanged();
}

void ContractsListScreen::chooseSort(ContractsLR::ContractSort sort)
{
    m_filters.sort = sort;
    filtersChanged();
}

void ContractsListScreen::toggleSortDirection()
{
    m_filters.ascending = !m_filters.ascending;
    filtersChanged();
}

void ContractsListScreen::setListView(bool listView)
{
    m_isListView = listView;
    redraw();
    saveState();
}

void ContractsListScreen::resetFilters()
{
    const bool listView = m_isListView;
    m_filters = ContractsLR::Filters{};
    m_isListView = listView;
    m_displayedCount = kPage;
    m_restoring = true; // one save below, not one per cleared control
    if (m_list) {
        m_list->cancelPendingSearch();
        m_list->setSearchText(QString());
    }
    if (m_mobileSearch)
        m_mobileSearch->field()->clear();
    m_restoring = false;
    redraw();
    saveState();
}

AppDialog* ContractsListScreen::showFilterDialog()
{
    // Working copies: only "Uygula" hands them to the list.
    auto working = std::make_shared<ContractsLR::Filters>(m_filters);
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 380}, this);
    dialog->setObjectName(QStringLiteral("contractFilterDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const auto section = [column](const QString& heading, const QString& label, QComboBox* box, bool divider) {
        column->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(heading));
        box->setToolTip(label);
        box->setPlaceholderText(label);
        column->addWidget(box);
        if (!divider)
            return;
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        column->addWidget(line);
    };
    const auto combo = [](const QString& name, const QList<std::pair<QVariant, QString>>& items, int current) {
        auto* box = new QComboBox;
        box->setObjectName(name);
        setComboChoices(box, items, current);
        return box;
    };
    QComboBox* status = combo(QStringLiteral("status"), contractsChoices(ContractsLR::statusNames()), int(working->status));
    QComboBox* warranty = combo(QStringLiteral("warranty"), contractsChoices(ContractsLR::warrantyNames()), int(working->warranty));
    QComboBox* sort = combo(QStringLiteral("sort"), contractsChoices(ContractsLR::sortNames()), int(working->sort));
    section(QStringLiteral("Durum"), QStringLiteral("Durum Seçin"), status, true);
    section(QStringLiteral("Garanti"), QStringLiteral("Garanti Durumu Seçin"), warranty, true);
    section(QStringLiteral("Sıralama"), QStringLiteral("Sıralama Seçin"), sort, false);
    connect(status, &QComboBox::activated, dialog, [working, status](int i) {
        if (status->itemData(i).isValid())
            working->status = static_cast<ContractsLR::ContractStatusFilter>(status->itemData(i).toInt());
    });
    connect(warranty, &QComboBox::activated, dialog, [working, warranty](int i) {
        if (warranty->itemData(i).isValid())
            working->warranty = static_cast<ContractsLR::WarrantyFilter>(warranty->itemData(i).toInt());
    });
    connect(sort, &QComboBox::activated, dialog, [working, sort](int i) {
        if (sort->itemData(i).isValid())
            working->sort = static_cast<ContractsLR::ContractSort>(sort->itemData(i).toInt());
    });
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<ContractsListScreen> self(this);
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [self, dialog, working] {
        dialog->accept();
        if (!self)
            return;
        self->m_filters.status = working->status;
        self->m_filters.warranty = working->warranty;
        self->m_filters.sort = working->sort;
        self->filtersChanged();
    });
    dialog->openAndForget();
    return dialog;
}

// ----------------------------------------------------------------- actions

void ContractsListScreen::viewContract(const Contract& contract)
{
    if (isDesktop()) {
        if (routes())
            routes()->navigateToContractDetail(contract);
        return;
    }
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.page)
        return;
    QPointer<ContractsListScreen> self(this);
    navigator->push(m_deps.page(QStringLiteral("ContractDetailsScreen"),
                                {{QStringLiteral("contract"), NavigationRecords::wrap(contract)},
                                 {QStringLiteral("isDesktop"), false}}),
                    [self](const QVariant&) {
                        if (self)
                            self->startLoad(true);
                    });
}

void ContractsListScreen::createNewContract()
{
    if (m_role != QStringLiteral("manager"))
        return;
    if (isDesktop()) {
        showMobileRequiredDialog();
        return;
    }
    const std::optional<BackendSession> session =
        m_deps.client ? m_deps.client->auth().currentSession() : std::nullopt;
    if (!session || session->user.id.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Kullanıcı oturumu bulunamadı!"), SnackKind::info, 4000);
        return;
    }
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.page)
        return;
    QPointer<ContractsListScreen> self(this);
    // The wizard's page holds its own new contract form for as long as it is open.
    navigator->push(m_deps.page(QStringLiteral("ContractStepperScreen"),
                                {{QStringLiteral("existingCustomerId"), QVariant()},
                                 {QStringLiteral("isExistingCustomer"), false},
                                 {QStringLiteral("technicianId"), session->user.id},
                                 {QStringLiteral("withContractFormProvider"), true}}),
                    [self](const QVariant&) {
                        if (self)
                            self->startLoad(true);
                    });
}

void ContractsListScreen::showMobileRequiredDialog()
{
    openMobileRequiredDialog(
        this, QStringLiteral("Yeni müşteri sözleşmesi oluşturma işlemi sadece mobil cihazlar üzerinden gerçekleştirilebilir."),
        QStringLiteral("Bu işlem dijital imza gerektirdiği için mobil uygulama kullanılmalıdır."));
}

// ------------------------------------------------------------------- views

void ContractsListScreen::redraw()
{
    const QList<Contract> filtered = filteredContracts();
    if (isDesktop())
        redrawDesktop(filtered);
    else
        redrawMobile(filtered);
}

void ContractsListScreen::syncShownCount()
{
    if (!m_tableModel || !m_isListView)
        return;
    m_displayedCount = std::max(m_displayedCount, m_tableModel->shownLimit());
    ListScreenView::State state = m_list->state();
    if (state.mode == ListScreenView::Mode::table) {
        state.shown = m_tableModel->shownCount();
        state.hasMore = m_tableModel->hasMore();
        m_list->setState(state);
    }
}

void ContractsListScreen::redrawDesktop(const QList<Contract>& filtered)
{
    const int total = static_cast<int>(filtered.size());
    ListScreenView::State state;
    state.total = total;
    state.loading = m_loading && !m_refreshing;
    state.refreshing = m_refreshing;
    state.filtered = ContractsLR::activeFilterCount(m_filters) > 0;
    state.mode = m_isListView ? ListScreenView::Mode::table : ListScreenView::Mode::grid;
    if (m_isListView) {
        m_tableModel->setRows(filtered);
        m_tableModel->setShownLimit(m_displayedCount);
        state.shown = m_tableModel->shownCount();
        state.hasMore = m_tableModel->hasMore();
    } else {
        const int shown = std::min(m_displayedCount, total);
        m_gridModel->setRows(filtered.mid(0, shown), shown < total);
        state.shown = shown;
        state.hasMore = shown < total;
    }
    fillDesktopFilters();
    if (m_newContract)
        m_newContract->setVisible(m_role == QStringLiteral("manager"));
    m_list->setState(state);
}

void ContractsListScreen::fillDesktopFilters()
{
    setComboChoices(m_boxes[QStringLiteral("status")], contractsChoices(ContractsLR::statusNames()), int(m_filters.status));
    setComboChoices(m_boxes[QStringLiteral("warranty")], contractsChoices(ContractsLR::warrantyNames()), int(m_filters.warranty));
    setComboChoices(m_boxes[QStringLiteral("sort")], contractsChoices(ContractsLR::sortNames()), int(m_filters.sort));
    m_directionButton->setIcon(AppIcons::icon(m_filters.ascending ? QStringLiteral("arrow_upward")
                                                                  : QStringLiteral("arrow_downward"),
                                              AppColors::primary, 20));
    m_directionButton->setToolTip(m_filters.ascending ? QStringLiteral("Artan Sıra") : QStringLiteral("Azalan Sıra"));
}

void ContractsListScreen::redrawMobile(const QList<Contract>& filtered)
{
    const bool manager = m_role == QStringLiteral("manager");
    m_addButton->setVisible(manager);
    m_fab->setVisible(manager);
    const int active = ContractsLR::activeFilterCount(m_filters);
    m_filterBadge->setText(QString::number(active));
    m_filterBadge->setVisible(active > 0);
    if (m_loading)
        m_body->showLoading();
    else if (m_error)
        m_body->showError(*m_error);
    else
        m_body->showContracts(filtered);
}

QWidget* ContractsListScreen::mobileBody() const { return m_body ? m_body->shown() : nullptr; }

void ContractsListScreen::buildDesktop()
{
    ListScreenView::Options o;
    o.desktop = true;
    o.searchHint = QStringLiteral("Sözleşme ara (Başlık, Belge No, Müşteri, Bina)...");
    o.searchDebounce = std::chrono::milliseconds(0);
    o.icon = QStringLiteral("description");
    o.title = QStringLiteral("Sözleşmeler");
    o.refreshInPanel = true;
    o.wideAbove = 1000;
    o.narrowColumns = 2;
    o.countText = [](int n) { return QStringLiteral("%1 Sözleşme").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 sözleşme yüklendi").arg(shown).arg(total); };
    o.empty = {QStringLiteral("description"), QStringLiteral("Sözleşme Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun sözleşme bulunamadı.")};
    o.actions = {{QStringLiteral("Yeni Sözleşme"), QStringLiteral("add"), [this] { createNewContract(); }, true}};
    m_list = new ListScreenView(std::move(o));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    if (!m_list->actionButtons().isEmpty()) {
        m_newContract = m_list->actionButtons().first();
        m_newContract->setObjectName(QStringLiteral("newContractButton"));
        m_newContract->setVisible(false);
    }

    const auto box = [this](const QString& name) {
        auto* b = new QComboBox;
        b->setObjectName(name);
        m_boxes.insert(name, b);
        return b;
    };
    QComboBox* status = box(QStringLiteral("status"));
    connect(status, &QComboBox::activated, this, [this, status](int i) {
        const QVariant v = status->itemData(i);
        chooseStatus(v.isValid() ? static_cast<ContractsLR::ContractStatusFilter>(v.toInt()) : ContractsLR::ContractStatusFilter::all);
    });
    QComboBox* warranty = box(QStringLiteral("warranty"));
    connect(warranty, &QComboBox::activated, this, [this, warranty](int i) {
        const QVariant v = warranty->itemData(i);
        chooseWarranty(v.isValid() ? static_cast<ContractsLR::WarrantyFilter>(v.toInt()) : ContractsLR::WarrantyFilter::all);
    });
    QComboBox* sort = box(QStringLiteral("sort"));
    connect(sort, &QComboBox::activated, this, [this, sort](int i) {
        const QVariant v = sort->itemData(i);
        if (v.isValid())
            chooseSort(static_cast<ContractsLR::ContractSort>(v.toInt()));
    });
    m_directionButton = contractsToolButton(QStringLiteral("sortDirection"), QStringLiteral("arrow_downward"),
                                            AppColors::primary, QString());
    connect(m_directionButton, &QToolButton::clicked, this, &ContractsListScreen::toggleSortDirection);
    auto* sortRow = new QWidget;
    auto* sortLine = new QHBoxLayout(sortRow);
    sortLine->setContentsMargins(0, 0, 0, 0);
    sortLine->setSpacing(8);
    sortLine->addWidget(sort, 1);
    sortLine->addWidget(m_directionButton);
    m_list->setFilters({{QStringLiteral("toggle_on"), QStringLiteral("Durum"), status},
                        {QStringLiteral("verified"), QStringLiteral("Garanti"), warranty},
                        {QStringLiteral("sort"), QStringLiteral("Sıralama"), sortRow}});

    m_tableModel = new RowTableModel<Contract>(contractTableColumns(), this);
    m_tableModel->setShowRowNumbers(true);
    m_tableModel->setRowNumberStyle(AppColors::withOpacity(AppColors::primary, 70), true);
    m_tableView = new DataTableView(m_tableModel);
    m_tableView->setObjectName(QStringLiteral("contractTable"));
    connect(m_tableView, &DataTableView::rowClicked, this, [this](int row) { viewContract(m_tableModel->row(row)); });
    connect(m_tableModel, &DataTableModel::shownCountChanged, this, [this](int, int) { syncShownCount(); });
    m_list->setTable(m_tableView);

    m_gridModel = new RowCardModel<Contract>([](const Contract& c) { return c.id; }, this);
    m_gridView = new CardGridView({.cardHeight = 280, .columns = 3, .wideColumns = 4, .wideAbove = 1200, .gap = 12},
                                  m_gridModel);
    m_gridView->setObjectName(QStringLiteral("contractGrid"));
    m_gridView->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        if (const Contract* c = m_gridModel->rowAt(row))
            paintContractCard(p, card, *c);
    });
    connect(m_gridView, &CardGridView::cardClicked, this, [this](int row) {
        if (const Contract* c = m_gridModel->rowAt(row))
            viewContract(*c);
    });
    m_list->setGrid(m_gridView);

    connect(m_list, &ListScreenView::searchChanged, this, [this](const QString& text) { setSearch(text); });
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { QCoro::connect(refreshData(), this, [] {}); });
    connect(m_list, &ListScreenView::resetRequested, this, &ContractsListScreen::resetFilters);
    connect(m_list, &ListScreenView::modeRequested, this,
            [this](ListScreenView::Mode mode) { setListView(mode != ListScreenView::Mode::grid); });
    connect(m_list, &ListScreenView::nearEnd, this, [this] {
        // The table pages itself; the grid grows here.
        if (m_isListView || m_displayedCount >= filteredContracts().size())
            return;
        m_displayedCount += kPage;
        redraw();
    });
}

void ContractsListScreen::buildSmallScreen()
{
    m_addButton = contractsToolButton(QStringLiteral("contractsAdd"), QStringLiteral("add"), Qt::white,
                                      QStringLiteral("Yeni Sözleşme"));
    connect(m_addButton, &QToolButton::clicked, this, &ContractsListScreen::createNewContract);
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Sözleşmeler"),
                                     .onRefresh = [this] { startLoad(true); },
                                     .actions = {m_addButton}});

    auto* page = new ContractsPageGround(200);
    page->setObjectName(QStringLiteral("contractsListPage"));
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    auto* centred = new QWidget;
    centred->setMaximumWidth(1200);
    auto* column = new QVBoxLayout(centred);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("contractsSearchHeader"));
    header->setFixedHeight(75);
    header->setStyleSheet(QStringLiteral("#contractsSearchHeader { background: %1; border-bottom-left-radius: 20px; "
                                         "border-bottom-right-radius: 20px; }")
                              .arg(AppColors::css(AppColors::primary)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 12, 25);
    headerRow->setSpacing(8);
    m_mobileSearch = new CustomSearchBar({.hintText = QStringLiteral("Sözleşme ara..."),
                                          .backgroundColor = QColor(255, 255, 255, 40),
                                          .textColor = Qt::white,
                                          .borderColor = QColor(255, 255, 255, 90),
                                          .elevation = 0,
                                          .height = 40});
    m_mobileSearch->setObjectName(QStringLiteral("contractsSearch"));
    // Every change of the field's text is a search, a cleared field too.
    connect(m_mobileSearch->field(), &QLineEdit::textChanged, this, [this](const QString& text) { setSearch(text); });
    headerRow->addWidget(m_mobileSearch, 1);
    auto* filterHost = new QWidget;
    filterHost->setFixedSize(42, 40);
    m_filterButton = contractsToolButton(QStringLiteral("contractsFilterButton"), QStringLiteral("filter_list"), Qt::white,
                                         QStringLiteral("Filtreleme Seçenekleri"));
    m_filterButton->setParent(filterHost);
    m_filterButton->move(0, 2);
    connect(m_filterButton, &QToolButton::clicked, this, [this] { showFilterDialog(); });
    m_filterBadge = new QLabel(filterHost);
    m_filterBadge->setObjectName(QStringLiteral("contractsFilterBadge"));
    m_filterBadge->setAlignment(Qt::AlignCenter);
    m_filterBadge->setFixedSize(16, 16);
    m_filterBadge->move(24, 0);
    m_filterBadge->setStyleSheet(QStringLiteral("QLabel { background: #F44336; color: white; border-radius: 8px; "
                                                "font-size: 10px; font-weight: bold; }"));
    m_filterBadge->hide();
    headerRow->addWidget(filterHost);
    column->addWidget(header);

    m_body = new ContractListBody({.emptyTitle = QStringLiteral("Sözleşme bulunamadı"),
                                   .emptyHint = QStringLiteral("Arama kriterlerinize uygun sözleşme bulunamadı."),
                                   .onRetry = [this] { startLoad(true); },
                                   .onView = [this](const Contract& c) { viewContract(c); }});
    column->addWidget(m_body, 1);
    // the list and the empty message in its place can be pulled, not the loading or error views
    for (QWidget* surface : {static_cast<QWidget*>(m_body->cards()), m_body->emptyView()}) {
        PullToRefresh::Options pull;
        pull.run = [this] { return loadContracts(true); };
        new PullToRefresh(surface, pull);
    }
    auto* centring = new QHBoxLayout;
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(centred, 1);
    pageColumn->addLayout(centring, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, page));

    m_fab = new QToolButton(this);
    m_fab->setObjectName(QStringLiteral("contractsFab"));
    m_fab->setToolTip(QStringLiteral("Yeni Sözleşme"));
    m_fab->setCursor(Qt::PointingHandCursor);
    m_fab->setFixedSize(56, 56);
    m_fab->setIconSize(QSize(28, 28));
    m_fab->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white, 28));
    m_fab->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 28px; }")
                             .arg(AppColors::primary.name()));
    connect(m_fab, &QToolButton::clicked, this, &ContractsListScreen::createNewContract);
}
