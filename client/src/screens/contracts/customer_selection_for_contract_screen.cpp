#include "screens/contracts/customer_selection_for_contract_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/custom_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/building.h"
#include "services/customer_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kSelectionBatch = 30;

enum SelectionPage { selectionLoading, selectionError, selectionNone, selectionNoMatch, selectionList };

// A whole card that answers a tap.
class SelectionCustomerCard : public QFrame {
public:
    explicit SelectionCustomerCard(std::function<void()> onTap) : m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("customerCard"));
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QFrame#customerCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"
                                     "QFrame#customerCard:hover { border-color: %1; }")
                          .arg(AppColors::primary.name()));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QWidget* selectionMessage(const QString& icon, const QColor& color, const QString& title, const QString& text,
                          QPushButton* button, QLabel** titleOut = nullptr)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    auto* view = new IconView(icon, color, 64);
    column->addWidget(view, 0, Qt::AlignHCenter);
    QLabel* head = AppTypography::titleMedium().label(title);
    head->setAlignment(Qt::AlignCenter);
    head->setWordWrap(true);
    column->addWidget(head);
    if (titleOut)
        *titleOut = head;
    if (!text.isEmpty()) {
        QLabel* line = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(text);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    if (button)
        column->addWidget(button, 0, Qt::AlignHCenter);
    return box;
}

QPushButton* selectionButton(const QString& text, const char* name)
{
    auto* button = new CustomButton({.text = text, .width = 200, .height = 44});
    button->setObjectName(QLatin1String(name));
    return button;
}

void selectionDetailRow(QVBoxLayout* rows, const QString& label, const QString& value)
{
    if (value.isEmpty())
        return;
    auto* row = new QHBoxLayout;
    row->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label));
    QLabel* v = AppTypography::bodySmall().withWeight(500).label(value);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(v, 1);
    rows->addLayout(row);
}

} // namespace

CustomerSelectionForContractScreen::CustomerSelectionForContractScreen(QString technicianId,
                                                                       CustomerContractPageDeps deps,
                                                                       const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_technicianId(std::move(technicianId)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("CustomerSelectionForContractScreen"));
    m_customers = m_deps.customerService(context, m_ownCustomers);

    auto* body = new QWidget;
    auto* outer = Box::row(body, {16, 16, 16, 16});
    auto* centre = new QWidget;
    centre->setMaximumWidth(1200);
    outer->addWidget(centre);
    auto* column = Box::column(centre, {0, 0, 0, 0}, 16);

    auto* searchCard = new QFrame;
    searchCard->setObjectName(QStringLiteral("customerSearchCard"));
    searchCard->setStyleSheet(QStringLiteral("QFrame#customerSearchCard { background: white; border-radius: 12px;"
                                             " border: 1px solid #EEEEEE; }"));
    auto* searchColumn = Box::column(searchCard, {16, 16, 16, 16});
    searchColumn->addWidget(AppTypography::titleMedium().withColor(AppColors::primary).label(QStringLiteral("Müşteri Ara")));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("customerSearch"));
    m_search->setMinimumHeight(44);
    m_search->setPlaceholderText(QStringLiteral("İsim, telefon, müşteri kodu veya TC ile ara..."));
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 20), QLineEdit::LeadingPosition);
    QAction* clear = m_search->addAction(AppIcons::icon(QStringLiteral("clear"), AppColors::textSecondary, 20),
                                         QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("customerSearchClear"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        filterCustomers(text);
    });
    searchColumn->addWidget(m_search);
    m_count = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    m_count->setObjectName(QStringLiteral("customerCount"));
    searchColumn->addWidget(m_count);
    column->addWidget(searchCard);

    m_content = new QStackedWidget;
    m_content->addWidget(new LoadingMessage(QStringLiteral("Müşteriler yükleniyor...")));
    QPushButton* retry = selectionButton(QStringLiteral("Tekrar Dene"), "customerRetry");
    startsRequest(retry, [this] { return loadCustomers(); });
    m_content->addWidget(selectionMessage(QStringLiteral("error_outline"), AppColors::error, QString(), {}, retry, &m_errorText));
    m_content->addWidget(selectionMessage(QStringLiteral("people_outline"), AppColors::textSecondary,
                                          QStringLiteral("Henüz aktif müşteri bulunmuyor"),
                                          QStringLiteral("Sözleşme oluşturmak için önce müşteri kaydı yapılması gerekiyor."),
                                          nullptr));
    QPushButton* clearSearch = selectionButton(QStringLiteral("Aramayı Temizle"), "customerClearSearch");
    connect(clearSearch, &QPushButton::clicked, m_search, &QLineEdit::clear);
    m_content->addWidget(selectionMessage(QStringLiteral("search_off"), AppColors::textSecondary,
                                          QStringLiteral("Aradığınız kriterlere uygun müşteri bulunamadı"),
                                          QStringLiteral("Farklı arama terimleri ile deneyiniz."), clearSearch));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("customerList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    m_cards = Box::column(list, {0, 0, 0, 0}, 12);
    m_cards->addStretch();
    m_scroll->setWidget(list);
    // cards are built as the list nears its end
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v >= m_scroll->verticalScrollBar()->maximum() - 400)
            buildMoreCards();
    });
    m_content->addWidget(m_scroll);
    column->addWidget(m_content, 1);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(new CustomAppBar({.title = QStringLiteral("Mevcut Müşteri Seç")}), body));
    redraw();
}

CustomerSelectionForContractScreen::~CustomerSelectionForContractScreen() = default;

void CustomerSelectionForContractScreen::onFirstFrame()
{
    if (m_started)
        return;
    m_started = true;
    QCoro::connect(loadCustomers(), this, [] {});
}

OwnedTask<void> CustomerSelectionForContractScreen::loadCustomers()
{
    m_started = true;
    m_loading = true;
    m_error.reset();
    redraw();
    try {
        QList<Customer> customers = co_await m_customers->getActiveCustomers();
        m_all = customers;
        m_shown = std::move(customers);
        m_loading = false;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading customers for contract selection"), e);
        m_error = QStringLiteral("Müşteriler yüklenirken hata oluştu: ") + QString::fromUtf8(e.what());
        m_loading = false;
    }
    redraw();
}

bool CustomerSelectionForContractScreen::matches(const Customer& c, const QString& text)
{
    if (text.isEmpty())
        return true;
    const QString q = text.toLower();
    return c.fullName.toLower().contains(q) || c.phone.contains(q) || c.customerCode.toLower().contains(q) ||
           c.identityNumber.contains(q);
}

void CustomerSelectionForContractScreen::filterCustomers(const QString& text)
{
    if (text.isEmpty()) {
        m_shown = m_all;
    } else {
        m_shown.clear();
        for (const Customer& c : std::as_const(m_all))
            if (matches(c, text))
                m_shown.append(c);
    }
    redraw();
}

QString CustomerSelectionForContractScreen::contentState() const
{
    switch (m_content->currentIndex()) {
    case selectionLoading:
        return QStringLiteral("loading");
    case selectionError:
        return QStringLiteral("error");
    case selectionNone:
        return QStringLiteral("none");
    case selectionNoMatch:
        return QStringLiteral("noMatch");
    default:
        return QStringLiteral("list");
    }
}

QList<QWidget*> CustomerSelectionForContractScreen::cards() const
{
    QList<QWidget*> out;
    for (int i = 0; i < m_cards->count(); ++i)
        if (QWidget* w = m_cards->itemAt(i)->widget())
            out.append(w);
    return out;
}

void CustomerSelectionForContractScreen::redraw()
{
    m_count->setVisible(!m_all.isEmpty());
    m_count->setText(QStringLiteral("%1 müşteri bulundu").arg(m_shown.size()));
    if (m_loading)
        m_content->setCurrentIndex(selectionLoading);
    else if (m_error) {
        m_errorText->setText(*m_error);
        m_content->setCurrentIndex(selectionError);
    } else if (m_all.isEmpty())
        m_content->setCurrentIndex(selectionNone);
    else if (m_shown.isEmpty())
        m_content->setCurrentIndex(selectionNoMatch);
    else
        m_content->setCurrentIndex(selectionList);
    // the list starts again from its first cards
    while (m_cards->count() > 1) {
        QLayoutItem* item = m_cards->takeAt(0);
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_built = 0;
    if (m_content->currentIndex() == selectionList) {
        buildMoreCards();
        m_scroll->verticalScrollBar()->setValue(0);
    }
}

void CustomerSelectionForContractScreen::buildMoreCards()
{
    const int end = std::min<int>(m_built + kSelectionBatch, m_shown.size());
    for (; m_built < end; ++m_built)
        m_cards->insertWidget(m_cards->count() - 1, buildCustomerCard(m_shown[m_built]));
}

QWidget* CustomerSelectionForContractScreen::buildCustomerCard(const Customer& customer)
{
    QPointer<CustomerSelectionForContractScreen> self(this);
    auto* card = new SelectionCustomerCard([self, customer] {
        if (self)
            self->selectCustomer(customer);
    });
    card->setProperty("customerId", customer.id);
    auto* column = Box::column(card, {16, 14, 16, 14}, 10);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconBox(customer.isCompany ? QStringLiteral("business") : QStringLiteral("person"),
                                AppColors::primary, QColor::fromRgba(0x1A97001F), 40, 22, 10));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* name = AppTypography::titleMedium().label(customer.fullName);
    name->setObjectName(QStringLiteral("customerName"));
    names->addWidget(name);
    names->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        QStringLiteral("Müşteri Kodu: ") + customer.customerCode));
    head->addLayout(names, 1);
    head->addWidget(new IconView(QStringLiteral("arrow_forward_ios"), AppColors::textSecondary, 18));
    column->addLayout(head);

    auto* details = new QFrame;
    details->setObjectName(QStringLiteral("customerDetails"));
    details->setStyleSheet(QStringLiteral("QFrame#customerDetails { background: #F7F7F7; border-radius: 8px; }"));
    auto* rows = Box::column(details, {12, 8, 12, 8}, 4);
    selectionDetailRow(rows, QStringLiteral("Telefon:"), customer.phone);
    selectionDetailRow(rows, QStringLiteral("E-posta:"), customer.email);
    selectionDetailRow(rows, QStringLiteral("Şirket:"), customer.companyName);
    selectionDetailRow(rows, QStringLiteral("TC Kimlik No:"), DisplayUtils::getDisplayValue(customer.identityNumber));
    if (rows->count() > 0)
        column->addWidget(details);
    else
        delete details;

    if (!customer.buildings.isEmpty()) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("customerBuildings"));
        box->setStyleSheet(QStringLiteral("QFrame#customerBuildings { background: rgba(151,0,31,10); border-radius: 8px; }"));
        auto* lines = Box::column(box, {12, 8, 12, 8}, 4);
        int total = 0;
        for (const Building& b : customer.buildings)
            total += b.elevatorIds.size();
        auto* top = new QHBoxLayout;
        top->addWidget(AppTypography::bodySmall().withWeight(600).withColor(AppColors::primary).label(
                           QStringLiteral("Yapılar (%1)").arg(customer.buildings.size())),
                       1);
        QLabel* badge = AppTypography::bodySmall().withWeight(600).withColor(Qt::white).label(
            QStringLiteral("%1 Asansör").arg(total));
        badge->setObjectName(QStringLiteral("elevatorBadge"));
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 9px; padding: 1px 8px; }")
                                 .arg(AppColors::primary.name()));
        top->addWidget(badge);
        lines->addLayout(top);
        for (int i = 0; i < std::min<int>(3, customer.buildings.size()); ++i) {
            const Building& b = customer.buildings[i];
            auto* line = new QHBoxLayout;
            line->addWidget(AppTypography::bodySmall().label(QStringLiteral("• ") + b.name), 1);
            line->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                QStringLiteral("%1 asansör").arg(b.elevatorIds.size())));
            lines->addLayout(line);
        }
        if (customer.buildings.size() > 3) {
            QLabel* more = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                QStringLiteral("+%1 yapı daha...").arg(customer.buildings.size() - 3));
            more->setObjectName(QStringLiteral("moreBuildings"));
            lines->addWidget(more);
        }
        column->addWidget(box);
    }
    return card;
}

void CustomerSelectionForContractScreen::selectCustomer(const Customer& customer)
{
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.page)
        return;
    QWidget* page = m_deps.page(QStringLiteral("ExistingCustomerContractScreen"),
                                {{QStringLiteral("customerId"), customer.id},
                                 {QStringLiteral("technicianId"), m_technicianId},
                                 {QStringLiteral("withContractFormProvider"), true}});
    if (page)
        navigator->push(page);
}
