#include "screens/manager/reassign_building_manager_screen.h"

#include "components/loading_indicators.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

ReassignBuildingManagerScreen::ReassignBuildingManagerScreen(Building building, ReassignDeps deps,
                                                             const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_building(std::move(building))
    , m_deps(deps)
{
    setObjectName(QStringLiteral("reassignBuildingManagerScreen"));
    if (m_deps.customers && m_deps.functions && m_deps.cache)
        m_service = std::make_unique<CustomerService>(*m_deps.customers, *m_deps.functions, *m_deps.cache);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("reassignBody"));
    body->setStyleSheet(QStringLiteral("#reassignBody { background: #F5F5F5; }"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    auto* buildingCard = new QFrame;
    buildingCard->setObjectName(QStringLiteral("reassignCard"));
    buildingCard->setStyleSheet(QStringLiteral("#reassignCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto* cardColumn = new QVBoxLayout(buildingCard);
    cardColumn->addWidget(AppTypography::titleMedium().withColor(AppColors::primary).label(QStringLiteral("Bina: ") + m_building.name));
    cardColumn->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        m_building.manager && !m_building.manager->fullName.isEmpty()
            ? QStringLiteral("Mevcut Yönetici: ") + m_building.manager->fullName
            : QStringLiteral("Yönetici Atanmamış")));
    column->addWidget(buildingCard);
    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("customerSearch"));
    m_searchField->setPlaceholderText(isDesktop() ? QStringLiteral("Müşteri ara (ad, telefon, email)...")
                                                  : QStringLiteral("Müşteri ara..."));
    m_searchField->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 18), QLineEdit::LeadingPosition);
    connect(m_searchField, &QLineEdit::textEdited, this, &ReassignBuildingManagerScreen::filterCustomers);
    column->addWidget(m_searchField);
    auto* head = new QHBoxLayout;
    head->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(QStringLiteral("Müşteri Listesi")), 1);
    m_count = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    head->addWidget(m_count);
    column->addLayout(head);
    auto* listHost = new QWidget;
    m_stack = new QStackedLayout(listHost);
    m_listView = new QListWidget;
    m_listView->setObjectName(QStringLiteral("customerList"));
    m_listView->setSpacing(4);
    m_listView->setStyleSheet(QStringLiteral("QListWidget { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"
                                             "QListWidget::item { padding: 8px; border-bottom: 1px solid #F0F0F0; }"
                                             "QListWidget::item:selected { background: rgba(151,0,31,20); color: #212121;"
                                             " border: 2px solid %1; }")
                                  .arg(AppColors::css(AppColors::primary)));
    if (isDesktop())
        m_listView->setMaximumHeight(400);
    connect(m_listView, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = m_listView->row(item);
        if (row >= 0 && row < m_shown.size())
            chooseCustomer(m_shown[row]);
    });
    m_empty = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QString());
    m_empty->setObjectName(QStringLiteral("customerEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(new LoadingIndicator(30), 0, Qt::AlignCenter);
    m_stack->addWidget(m_listView);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(loading);
    column->addWidget(listHost, 1);
    m_button = new QPushButton(AppIcons::icon(QStringLiteral("swap_horiz"), Qt::white, 18), QStringLiteral("Yöneticiyi Değiştir"));
    m_button->setObjectName(QStringLiteral("reassignButton"));
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 10px; }"
                                           "QPushButton:disabled { background: #BDBDBD; }")
                                .arg(AppColors::css(AppColors::primary)));
    connect(m_button, &QPushButton::clicked, this, [this] { QCoro::connect(reassignManager(), this, [] {}); });
    column->addWidget(m_button);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (isDesktop())
        layout->addWidget(body);
    else
        layout->addWidget(new PageScaffold(
            new AppBarWithActions({.title = QStringLiteral("Bina Yöneticisi Değiştir"), .showBackButton = true}), body));
    redraw();
    QCoro::connect(loadCustomers(), this, [] {});
}

ReassignBuildingManagerScreen::~ReassignBuildingManagerScreen() = default;

void ReassignBuildingManagerScreen::onFirstFrame() { restoreStateFromNavigation(); }

void ReassignBuildingManagerScreen::onArgumentsChanged(const QVariantMap&)
{
    // Each rebuild of the desktop layout loads the candidates again.
    if (isDesktop())
        QCoro::connect(loadCustomers(), this, [] {});
}

QCoro::Task<void> ReassignBuildingManagerScreen::loadCustomers()
{
    if (!m_service)
        co_return;
    QPointer<ReassignBuildingManagerScreen> self(this);
    m_loading = true;
    redraw();
    try {
        const QList<Customer> loaded = co_await m_service->getCustomers();
        if (!self)
            co_return;
        const QString current = m_building.manager ? m_building.manager->id : QString();
        m_all.clear();
        for (const Customer& c : loaded)
            if (current.isEmpty() || c.id != current)
                m_all.append(c);
        m_loading = false;
        // The search text on screen keeps applying to the fresh list.
        filterCustomers(m_search);
    } catch (...) {
        Logger::error(QStringLiteral("Error loading customers"), std::current_exception());
        if (!self)
            co_return;
        SnackBar::show(this, QStringLiteral("Hata: Müşteriler yüklenirken bir sorun oluştu"), SnackKind::info, 4000);
        m_loading = false;
        redraw();
    }
}

void ReassignBuildingManagerScreen::filterCustomers(const QString& text)
{
    m_search = text;
    if (text.isEmpty()) {
        m_shown = m_all;
    } else {
        const QString needle = text.toLower();
        m_shown.clear();
        for (const Customer& c : std::as_const(m_all))
            if (c.fullName.toLower().contains(needle) || c.phone.toLower().contains(needle) ||
                c.email.toLower().contains(needle))
                m_shown.append(c);
    }
    redraw();
}

void ReassignBuildingManagerScreen::chooseCustomer(const Customer& customer)
{
    if (m_selected && m_selected->id == customer.id)
        m_selected.reset();
    else
        m_selected = customer;
    redraw();
}

void ReassignBuildingManagerScreen::redraw()
{
    m_count->setText(QStringLiteral("%1 müşteri").arg(m_shown.size()));
    {
        const QSignalBlocker block(m_listView);
        m_listView->clear();
        for (const Customer& c : std::as_const(m_shown)) {
            QString text = c.fullName;
            if (!c.phone.isEmpty())
                text += QLatin1Char('\n') + c.phone;
            if (!c.email.isEmpty())
                text += QLatin1Char('\n') + c.email;
            const bool chosen = m_selected && m_selected->id == c.id;
            auto* item = new QListWidgetItem(
                AppIcons::icon(chosen ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                               AppColors::primary, 20),
                text);
            m_listView->addItem(item);
            item->setSelected(chosen);
        }
    }
    if (m_loading)
        m_stack->setCurrentIndex(2);
    else if (m_shown.isEmpty()) {
        m_empty->setText(m_search.isEmpty() ? QStringLiteral("Hiç müşteri bulunamadı")
                                            : QStringLiteral("Arama sonucu bulunamadı"));
        m_stack->setCurrentIndex(1);
    } else
        m_stack->setCurrentIndex(0);
    m_button->setEnabled(m_selected.has_value() && !m_working);
}

QCoro::Task<void> ReassignBuildingManagerScreen::logContractTransferChanges(QString buildingId, QString buildingName,
                                                                             Customer oldCustomer, Customer newCustomer)
{
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    // The backend records the signed-in user from the token; these are only what the screen knows.
    QJsonObject data;
    data.insert(QStringLiteral("buildingId"), buildingId);
    data.insert(QStringLiteral("buildingName"), buildingName);
    data.insert(QStringLiteral("oldCustomerId"), oldCustomer.id);
    data.insert(QStringLiteral("oldCustomerName"), oldCustomer.fullName);
    data.insert(QStringLiteral("oldCustomerCode"), oldCustomer.customerCode);
    data.insert(QStringLiteral("newCustomerId"), newCustomer.id);
    data.insert(QStringLiteral("newCustomerName"), newCustomer.fullName);
    data.insert(QStringLiteral("newCustomerCode"), newCustomer.customerCode);
    data.insert(QStringLiteral("performedById"), user ? user->id : QString());
    const QString performer = user ? user->name : QString::fromUtf8("Sistem");
    data.insert(QStringLiteral("performedByName"), performer);
    data.insert(QStringLiteral("transferReason"), QStringLiteral("Yapi yoneticisi degisikligi"));
    QJsonObject body;
    body.insert(QStringLiteral("action"), QStringLiteral("logContractTransferChanges"));
    body.insert(QStringLiteral("data"), data);
    const QJsonObject reply = co_await m_deps.functions->callFunction(QStringLiteral("customer-operations"), body);
    if (reply.value(QStringLiteral("success")) != QJsonValue(true)) {
        QString why = QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
        if (reply.contains(QStringLiteral("error")))
            why = reply.value(QStringLiteral("error")).toString();
        Logger::warning(QStringLiteral("Contract transfer changes loglama basarisiz: ") + why);
    }
}

QCoro::Task<void> ReassignBuildingManagerScreen::reassignManager()
{
    if (!m_selected) {
        showWarning(QStringLiteral("Lütfen bir yönetici seçin"));
        co_return;
    }
    if (!m_service || m_working)
        co_return;
    QPointer<ReassignBuildingManagerScreen> self(this);
    const Customer chosen = *m_selected;
    m_working = true;
    m_loading = true;
    redraw();
    const auto finish = [self] {
        if (!self)
            return;
        self->m_working = false;
        self->m_loading = false;
        self->redraw();
    };
    try {
        const std::optional<Customer> current = co_await m_service->getCustomerByBuildingId(m_building.id);
        if (!self)
            co_return;
        if (!current) {
            SnackBar::show(this, QStringLiteral("Bu binaya henüz bir yönetici atanmamış. Önce bir yönetici ataması yapmanız "
                                                "gerekiyor."),
                           SnackKind::warning, 4000);
            finish();
            co_return;
        }
        co_await m_service->transferBuilding(m_building.id, current->id, chosen.id);
        co_await m_service->transferContracts(m_building.id, current->id, chosen.id);
        try {
            co_await logContractTransferChanges(m_building.id, m_building.name, *current, chosen);
        } catch (...) {
            Logger::warning(QStringLiteral("Contract transfer changes loglanamadi: ") +
                            Logger::errorText(std::current_exception()));
        }
        if (!chosen.isActive) {
            Customer::Changes on;
            on.isActive = true;
            co_await m_service->updateCustomer(chosen.copyWith(on));
        }
        const QList<Building> left = co_await m_service->getCustomerBuildings(current->id);
        if (left.isEmpty())
            co_await m_service->deactivateCustomer(current->id);
        m_service->clearAllCustomerCache();
        if (!self)
            co_return;
        finish();
        SnackBar::show(this,
                       QStringLiteral("%1 yapısı başarıyla %2 müşterisine transfer edildi").arg(m_building.name, chosen.fullName),
                       SnackKind::success, 4000);
        if (isDesktop() && routes())
            routes()->navigateBack();
        else if (PageNavigator* navigator = pages())
            navigator->pop(true);
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        if (!self)
            co_return;
        finish();
        SnackBar::show(this, QStringLiteral("Hata: Yönetici değiştirilirken bir sorun oluştu - ") + error,
                       SnackKind::error, 4000);
    }
}

QVariantMap ReassignBuildingManagerScreen::viewState() const
{
    if (!isDesktop())
        return {};
    const QScrollBar* bar = m_listView->verticalScrollBar();
    return {{QStringLiteral("building_id"), m_building.id},
            {QStringLiteral("search_query"), m_search},
            {QStringLiteral("scroll_position"), bar ? double(bar->value()) : 0.0}};
}

void ReassignBuildingManagerScreen::restoreStateFromNavigation()
{
    if (!isDesktop() || !routes())
        return;
    const std::optional<QVariantMap> state = routes()->getStateForRoute(ManagerRoute::reassignBuildingManager);
    if (!state)
        return;
    const QVariant query = state->value(QStringLiteral("search_query"));
    if (query.isValid() && !query.isNull()) {
        m_searchField->setText(query.toString());
        filterCustomers(query.toString());
    }
    const QVariant scroll = state->value(QStringLiteral("scroll_position"));
    if (scroll.isValid() && !scroll.isNull())
        m_listView->verticalScrollBar()->setValue(static_cast<int>(scroll.toDouble()));
}
