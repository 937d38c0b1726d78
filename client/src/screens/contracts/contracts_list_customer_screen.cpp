/*
 * Shows the contracts of one customer, narrowed by a status and a search text, and opens the
 * details page of a chosen one. loadContracts fills m_contracts from the contract service, the
 * filter rules derive m_filtered from it, and redraw picks loading, error or list from the shared
 * members. The constructor only builds widgets; the first read waits for onFirstFrame. Reading is
 * asynchronous, so code that resumes later checks a QPointer to the page first.
 */
#include "screens/contracts/contracts_list_customer_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/filter_widgets.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "navigation/navigation_record.h"
#include "screens/contracts/contract_card_list.h"
#include "screens/contracts/contracts_list_rules.h"
#include "screens/contracts/customer_contracts_card.h"
#include "services/contract_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QFrame>
#include <QPointer>
#include <stdexcept>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the widgets once; later changes go through redraw, which switches what m_body shows.
// redraw uses m_body without a check, so the call has to stay after its creation.
CustomerContractsScreen::CustomerContractsScreen(ContractsListDeps deps, QString customerId, const ScreenContext& context,
                                                 QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_customerId(std::move(customerId))
{
    setObjectName(QStringLiteral("customerContractsScreen"));
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Sözleşmelerim"),
                                     .onRefresh = [this] { QCoro::connect(loadContracts(), this, [] {}); }});

    auto* page = new ContractsPageGround(0);
    page->setObjectName(QStringLiteral("customerContractsPage"));
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("customerContractsPanel"));
    panel->setMaximumWidth(1200);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* pageRow = Box::row(page, {0, 0, 0, 0});
    pageRow->addWidget(panel, 1, Qt::AlignHCenter);
    auto* column = Box::column(panel, {0, 0, 0, 0}, 8);
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("customerContractsHeader"));
    header->setStyleSheet(QStringLiteral("#customerContractsHeader { background: %1; }").arg(AppColors::css(AppColors::primary)));
    auto* row = Box::row(header, {16, 8, 12, 14}, 8);
    m_search = new CustomSearchBar({.hintText = QStringLiteral("Sözleşme ara..."), .elevation = 0, .height = 44});
    m_search->setObjectName(QStringLiteral("customerContractsSearch"));
    // Every change, the clear button's too, filters again.
    connect(m_search->field(), &QLineEdit::textChanged, this, [this](const QString&) { applyFilters(); });
    row->addWidget(m_search, 1);
    m_filterButton = new QToolButton;
    m_filterButton->setObjectName(QStringLiteral("customerContractsFilter"));
    m_filterButton->setToolTip(QStringLiteral("Filtreleme Seçenekleri"));
    m_filterButton->setCursor(Qt::PointingHandCursor);
    m_filterButton->setAutoRaise(true);
    m_filterButton->setFixedSize(40, 40);
    m_filterButton->setIconSize(QSize(24, 24));
    m_filterButton->setIcon(AppIcons::icon(QStringLiteral("filter_list"), Qt::white, 24));
    connect(m_filterButton, &QToolButton::clicked, this, [this] { showFilterDialog(); });
    row->addWidget(m_filterButton);
    column->addWidget(header);
    // The click below is connected with the card as its context, so the connection follows the
    // card's life and not the page's. This pointer turns null once the page is destroyed.
    QPointer<CustomerContractsScreen> self(this);
    m_body = new ContractListBody(
        {.emptyTitle = QStringLiteral("Henüz sözleşmeniz bulunmuyor"),
         .emptyHint = QStringLiteral("Sözleşmeleriniz ve belgeleriniz burada görüntülenecektir"),
         .onRetry = [this] { QCoro::connect(loadContracts(), this, [] {}); },
         .onView = [this](const Contract& c) { openContract(c); },
         .makeCard = [self](const Contract& c, const QDateTime& now) -> QWidget* {
             auto* card = new CustomerContractCard(c, now);
             // The contract is captured by value, because the reference c is only good for the
             // call that makes the card, while a click comes later.
             QObject::connect(card, &ClickableFrame::clicked, card, [self, c] {
                 if (self)
                     self->openContract(c);
             });
             return card;
         },
         .elevatorIndicator = true});
    column->addWidget(m_body, 1);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, page));
    redraw();
}

void CustomerContractsScreen::onFirstFrame()
{
    // The empty callback is enough, as loadContracts puts its result or error into the members
    // itself.
    QCoro::connect(loadContracts(), this, [] {});
}

OwnedTask<void> CustomerContractsScreen::loadContracts()
{
    // Kept as a local in the coroutine's frame, so it can still be tested after the wait if the
    // page was destroyed meanwhile.
    QPointer<CustomerContractsScreen> self(this);
    m_loading = true;
    redraw();
    try {
        // Thrown inside the try, so a missing service is logged and shown just like a failed read.
        if (!m_deps.contracts)
            throw std::runtime_error("ContractService is not registered");
        QList<Contract> loaded = co_await m_deps.contracts->getContractsByCustomer(m_customerId);
        if (!self)
            co_return;
        m_contracts = std::move(loaded);
        // The status and search text are read after the wait, so whatever was typed during loading
        // already counts.
        m_filtered = ContractsListRules::customerContracts(m_contracts, m_status, m_search->text());
        m_loading = false;
        m_error.reset();
    } catch (...) {
        // Logging needs no member and comes before the check on self, so a failure is logged even
        // when the page is gone. The contracts of an earlier load stay in m_contracts.
        const QString error = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("Error loading customer contracts: ") + error);
        if (!self)
            co_return;
        m_loading = false;
        m_error = error;
    }
    redraw();
}

// Starts from the full m_contracts each time, so widening a filter brings contracts back without
// another read. While a load runs or an error stands, redraw keeps showing that instead of the
// list.
void CustomerContractsScreen::applyFilters()
{
    m_filtered = ContractsListRules::customerContracts(m_contracts, m_status, m_search->text());
    redraw();
}

void CustomerContractsScreen::setStatusFilter(const QString& status)
{
    m_status = status;
    applyFilters();
}

// Opens the dialog and returns it without waiting for an answer; the choice arrives later through
// the radio button's handler. Picking another status closes the dialog and filters, while Kapat
// leaves the filter as it was.
AppDialog* CustomerContractsScreen::showFilterDialog()
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Sözleşme Durumu Filtrele"), .width = 340}, this);
    dialog->setObjectName(QStringLiteral("customerContractsFilterDialog"));
    QVBoxLayout* column = dialog->contentColumn(2);
    const QList<std::pair<QString, QString>> choices{{QStringLiteral("Tümü"), QStringLiteral("all")},
                                                     {QStringLiteral("Aktif"), QStringLiteral("active")},
                                                     {QStringLiteral("Süresi Dolmuş"), QStringLiteral("expired")},
                                                     {QStringLiteral("İptal Edilmiş"), QStringLiteral("cancelled")}};
    QPointer<CustomerContractsScreen> self(this);
    for (const auto& [label, value] : choices) {
        const bool chosen = value == m_status;
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        // only the radio button reacts; its label is text
        auto* radio = new QRadioButton;
        radio->setObjectName(QStringLiteral("statusChoice_") + value);
        radio->setCursor(Qt::PointingHandCursor);
        radio->setChecked(chosen);
        // Radio buttons under one parent exclude each other by default. With that off, a click on
        // the checked button clears it, so the handler sets it again. A click on another leaves
        // two marked, but it also closes the dialog.
        radio->setAutoExclusive(false);
        line->addWidget(radio);
        QLabel* text = AppTypography::bodyMedium().withWeight(chosen ? 700 : 400).withColor(AppColors::textPrimary).label(label);
        text->setObjectName(QStringLiteral("statusChoiceLabel_") + value);
        line->addWidget(text, 1);
        // A named copy for the lambda, since a structured binding such as value cannot be captured
        // before C++20.
        const QString status = value;
        connect(radio, &QRadioButton::clicked, dialog, [self, dialog, radio, status, chosen] {
            if (chosen) {
                radio->setChecked(true);
                return;
            }
            dialog->accept();
            if (self)
                self->setStatusFilter(status);
        });
        column->addLayout(line);
    }
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->openAndForget();
    return dialog;
}

// Loading wins over an error and an error over the list. A retry therefore hides the old message
// at once, although m_error is cleared only when a load succeeds.
void CustomerContractsScreen::redraw()
{
    if (m_loading)
        m_body->showLoading();
    else if (m_error)
        m_body->showError(*m_error);
    else
        m_body->showContracts(m_filtered);
}

// Does nothing without a navigator or a page factory in m_deps. The callback runs only when the
// details page closes, so it holds a QPointer, and it ignores that page's result.
void CustomerContractsScreen::openContract(const Contract& contract)
{
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.page)
        return;
    navigator->push(m_deps.page(QStringLiteral("ContractDetailsScreen"),
                                {{QStringLiteral("contract"), NavigationRecords::wrap(contract)},
                                 {QStringLiteral("isDesktop"), false}}),
                    [self = QPointer<CustomerContractsScreen>(this)](const QVariant&) {
                        // closed by any way: the list is read again
                        if (self)
                            QCoro::connect(self->loadContracts(), self.data(), [] {});
                    });
}
