/*
 * Lets a technician pass a building from its present manager to another customer. It keeps the
 * loaded customers, the part of them matching the search and the selected one, and redraw rebuilds
 * the cards from these. Pressing the button looks up the current manager, runs the transfer and
 * then records an activity entry; success closes the page with the result true. The customer
 * service may be absent, so the steps that start from it test it first.
 */
#include "screens/buildings/technician_reassign_building_manager_screen.h"

#include "components/custom_button.h"
#include "components/filter_widgets.h"
#include "components/icon_widgets.h"
#include "components/loading_indicators.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/auth_provider.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

TechnicianReassignBuildingManagerScreen::TechnicianReassignBuildingManagerScreen(Building building,
                                                                                 TechnicianReassignDeps deps,
                                                                                 QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_building(std::move(building)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("technicianReassignBuildingManagerScreen"));
    // The service is made when all three dependencies are present. Otherwise m_service stays
    // empty: loadCustomers then reports an error and reassignManager returns without doing
    // anything.
    if (m_deps.customers && m_deps.functions && m_deps.cache)
        m_service = keptByItsTasks<CustomerService>(*m_deps.customers, *m_deps.functions, *m_deps.cache);
    build();
    redraw();
}

TechnicianReassignBuildingManagerScreen::~TechnicianReassignBuildingManagerScreen() = default;

// The constructor builds and draws the page without asking for data; the customer request starts
// here.
void TechnicianReassignBuildingManagerScreen::onFirstFrame()
{
    QCoro::connect(loadCustomers(), this, [] {});
}

// Both outcomes end in a redraw with m_loading off: success gets there through filterCustomers,
// failure directly after its message. On a failed request the lists keep what they held.
OwnedTask<void> TechnicianReassignBuildingManagerScreen::loadCustomers()
{
    QPointer<TechnicianReassignBuildingManagerScreen> self(this);
    m_loading = true;
    redraw();
    try {
        if (!m_service)
            throw std::runtime_error("Müşteri servisi yok");
        const QList<Customer> all = co_await m_service->getCustomers();
        if (!self)
            co_return;
        // A building without a manager gives an empty id, and the test below then keeps every
        // customer. With manager 7 among customers 5, 7 and 9, the list holds 5 and 9, so the
        // present manager is not offered.
        const QString current = m_building.manager ? m_building.manager->id : QString();
        m_customers.clear();
        for (const Customer& c : all)
            if (current.isEmpty() || c.id != current)
                m_customers.append(c);
        // The flag goes off before filtering, because filterCustomers redraws and would otherwise
        // stop at the progress view. Passing m_search again applies text typed while the request
        // was running.
        m_loading = false;
        filterCustomers(m_search);
    } catch (...) {
        Logger::error(QStringLiteral("Error loading customers"), std::current_exception());
        if (!self)
            co_return;
        SnackBar::error(this, QStringLiteral("Hata: Müşteriler yüklenirken bir sorun oluştu"), 4000);
        m_loading = false;
        redraw();
    }
}

// Looks for the text, ignoring case, inside the name, phone and e-mail: "AY" finds "Ayla" by name
// and also an e-mail containing "ay". It starts from m_customers each time, so shortening the text
// brings rows back. The selection is not touched and holds even while its card is filtered out.
void TechnicianReassignBuildingManagerScreen::filterCustomers(const QString& text)
{
    m_search = text;
    if (text.isEmpty()) {
        m_shown = m_customers;
    } else {
        const QString needle = text.toLower();
        m_shown.clear();
        for (const Customer& c : std::as_const(m_customers))
            if (c.fullName.toLower().contains(needle) || c.phone.toLower().contains(needle) ||
                c.email.toLower().contains(needle))
                m_shown.append(c);
    }
    redraw();
}

// Works as a toggle on the id: choosing 5 and then 9 leaves 9 selected, and choosing 9 again
// leaves nobody, which turns the button off. A copy of the customer is stored, so the selection
// does not depend on the lists being kept.
void TechnicianReassignBuildingManagerScreen::chooseCustomer(const Customer& customer)
{
    if (m_selected && m_selected->id == customer.id)
        m_selected.reset();
    else
        m_selected = customer;
    redraw();
}

// Writes the feed entry for a finished transfer. Errors are logged and go no further, because the
// move has already been made by then and a lost entry must not make it look failed. The arguments
// are taken by value, so the coroutine needs nothing from the screen; the functions pointer is not
// owned and has to outlive the task.
QCoro::Task<void> TechnicianReassignBuildingManagerScreen::recordManagerReassignmentActivity(
    EdgeFunctionService* functions, std::optional<User> user, QString buildingId, QString buildingName, QString oldName,
    QString newName)
{
    if (!functions)
        co_return;
    try {
        // Without a signed-in user the entry is still sent, under the name "Sistem" with an empty
        // id.
        const QJsonObject metadata{
            {"from_customer", oldName},
            {"to_customer", newName},
            {"building_name", buildingName},
            {"operation_type", "manager_reassignment"},
            {"technician_info",
             QJsonObject{{"id", user ? user->id : QString()}, {"name", user ? user->name : QStringLiteral("Sistem")}}}};
        const QJsonObject data{
            {"entity_id", buildingId},
            {"entity_type", "building"},
            {"entity_name", buildingName},
            {"activity_type", "manager_reassignment"},
            {"title", QStringLiteral("Bina Yöneticisi Değiştirildi")},
            {"description", buildingName + QStringLiteral(" yapısının yöneticisi ") + oldName + QStringLiteral("'dan ") +
                                newName + QStringLiteral("'a değiştirildi")},
            {"priority", "normal"},
            {"related_id", buildingId},
            {"related_type", "building"},
            {"metadata", metadata}};
        const QJsonObject reply = co_await functions->callFunction(
            QStringLiteral("manager-operations"), EdgeReply::body(QStringLiteral("createActivity"), data));
        // A refusal can come back as an ordinary reply as well as by exception, so both ways are
        // logged.
        if (EdgeReply::hasError(reply))
            Logger::error(QStringLiteral("Activity kaydı oluşturulurken hata: ") + EdgeReply::errorText(reply));
        else
            Logger::info(QStringLiteral("Activity kaydı başarıyla oluşturuldu"));
    } catch (...) {
        Logger::error(QStringLiteral("Activity kaydı oluşturulurken hata oluştu"), std::current_exception());
    }
}

// Runs the transfer and then its feed entry, in that order, so a transfer that throws leaves no
// entry. The exception passes on to reassignManager, which shows it. Shared ownership keeps the
// service alive while the coroutine is suspended, and no member of the screen is used.
QCoro::Task<void> TechnicianReassignBuildingManagerScreen::handOver(std::shared_ptr<CustomerService> service,
                                                                    EdgeFunctionService* functions,
                                                                    std::optional<User> user, Building building,
                                                                    Customer current, Customer chosen)
{
    Logger::info(QStringLiteral("Yapı yöneticisi değiştiriliyor - Yapı: %1, Eski Müşteri: %2, Yeni Müşteri: %3")
                     .arg(building.name, current.fullName, chosen.fullName));
    // One backend step: the building, its contracts and their log, and
    // both customers' activity commit together or not at all.
    const QJsonObject result = co_await service->reassignBuildingManager(building.id, current.id, chosen.id,
                                                                         QStringLiteral("Yapi yoneticisi degisikligi"));
    Logger::info(QStringLiteral("Yapı başarıyla transfer edildi: ") + building.name);
    Logger::info(QStringLiteral("Yapıya ait sözleşmeler transfer edildi: ") + building.name);
    // These flags affect the log alone. A missing object or key reads as false through QJsonValue,
    // so an answer without them skips the line and is no error.
    if (result.value("newCustomer").toObject().value("activated").toBool())
        Logger::info(QStringLiteral("✅✅ Yeni müşteri başarıyla aktifleştirildi ve doğrulandı: ") + chosen.fullName);
    if (result.value("oldCustomer").toObject().value("deactivated").toBool())
        Logger::info(QStringLiteral("✅✅ Eski müşteri başarıyla pasifleştirildi ve doğrulandı: ") + current.fullName);
    co_await recordManagerReassignmentActivity(functions, user, building.id, building.name, current.fullName,
                                               chosen.fullName);
    Logger::info(QStringLiteral("Yönetici değişikliği activity log'a kaydedildi"));
}

OwnedTask<void> TechnicianReassignBuildingManagerScreen::reassignManager()
{
    // one reassignment at a time: the button is off while the steps run
    if (!m_selected || !m_service || m_reassigning)
        co_return;
    // Copies taken before the first await, so a change of m_selected during the wait cannot
    // redirect a move that is under way.
    const Customer chosen = *m_selected;
    const Building building = m_building;
    // The two flags do different work: m_loading puts the progress view over the list, while
    // m_reassigning turns the button off and makes a second call return at the test above.
    m_loading = true;
    m_reassigning = true;
    redraw();
    try {
        // The manager is looked up again at this point, since m_building holds what was known when
        // the screen was opened. This result supplies the old customer's id and name for the
        // transfer.
        const std::optional<Customer> current = co_await m_service->getCustomerByBuildingId(building.id);
        if (!current) {
            // This path returns early, so it has to reset both flags itself; otherwise the
            // progress view would stay up and the button would stay off.
            m_loading = false;
            m_reassigning = false;
            redraw();
            SnackBar::warning(this,
                              QStringLiteral("Bu binaya henüz bir yönetici atanmamış. Önce bir yönetici ataması yapmanız "
                                             "gerekiyor."),
                              5000);
            co_return;
        }
        const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
        // the move and its feed entry finish when the screen is left meanwhile
        auto handing = handOver(m_service, m_deps.functions, user, building, *current, chosen);
        // A QCoro task starts running when it is called, so the transfer is already under way
        // here; this line waits for its end and rethrows its exception.
        co_await std::move(handing);
        // m_reassigning stays set after success, so the button remains off while the page closes
        // and the same move cannot be started again.
        m_loading = false;
        redraw();
        SnackBar::success(this,
                          QStringLiteral("%1 yapısı başarıyla %2 müşterisine transfer edildi").arg(building.name, chosen.fullName),
                          5000);
        // The page that opened this one receives true as the result; the warning and error paths
        // leave the screen open.
        if (PageNavigator* navigator = pages())
            navigator->pop(true);
    } catch (...) {
        const QString error = SnackBar::messageOf(Logger::errorText(std::current_exception()), QString());
        Logger::error(QStringLiteral("Error reassigning building manager"), error);
        // Both flags are cleared but m_selected is kept, so the same customer can be tried again
        // without a new choice. A failed feed entry does not lead here, as it is dealt with where
        // it is sent.
        m_loading = false;
        m_reassigning = false;
        redraw();
        SnackBar::error(this, QStringLiteral("Hata: Yönetici değiştirilirken bir sorun oluştu - ") + error, 5000);
    }
}

// Creates the widgets once; later changes go through redraw, which replaces the cards, the empty
// text and the button state. The two lines about the building are written from m_building here and
// are not updated afterwards.
void TechnicianReassignBuildingManagerScreen::build()
{
    auto* appBar = new StandardAppBar(QStringLiteral("Bina Yöneticisi Değiştir"));
    appBar->setObjectName(QStringLiteral("technicianReassignAppBar"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("technicianReassignPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#technicianReassignPage { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(AppTypography::titleMedium().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Bina: ") + m_building.name));
    column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("Mevcut Yönetici: ") +
        (m_building.manager ? m_building.manager->fullName : QStringLiteral("Yönetici Atanmamış"))));
    auto* search = new CustomSearchBar({.onChanged = [this](const QString& text) { filterCustomers(text); },
                                        .hintText = QStringLiteral("Müşteri ara...")});
    column->addWidget(search);

    auto* listHost = new QWidget;
    m_stack = new QStackedLayout(listHost);
    m_loadingView = new QWidget;
    auto* loading = new QVBoxLayout(m_loadingView);
    loading->addStretch(1);
    loading->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignHCenter);
    loading->addStretch(1);
    auto* listContent = new QWidget;
    m_listColumn = new QVBoxLayout(listContent);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(8);
    m_listView = verticalScrollArea(listContent, this);
    m_emptyView = new QWidget;
    auto* empty = new QVBoxLayout(m_emptyView);
    // Left blank because redraw chooses between two messages each time it shows this view.
    m_empty = AppTypography::bodyLarge().withColor(AppColors::textSecondary).label(QString());
    m_empty->setObjectName(QStringLiteral("technicianReassignEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_empty);
    for (QWidget* w : {m_loadingView, static_cast<QWidget*>(m_listView), m_emptyView})
        m_stack->addWidget(w);
    column->addWidget(listHost, 1);

    // Starts disabled to match the empty selection; from then on redraw sets the state from
    // m_selected and m_reassigning.
    m_button = new CustomButton({.text = QStringLiteral("Yöneticiyi Değiştir"),
                                 .onPressed = [this] { QCoro::connect(reassignManager(), this, [] {}); },
                                 .isDisabled = true,
                                 .width = 0,
                                 .height = 48});
    m_button->setObjectName(QStringLiteral("technicianReassignButton"));
    column->addWidget(m_button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, page));
}

// Draws the screen from the members alone, so callers change their state first and call this last.
// The button is set ahead of the early returns, so it is right in the progress and empty views
// too.
void TechnicianReassignBuildingManagerScreen::redraw()
{
    m_button->setDisabledState(!m_selected || m_reassigning);
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    // The text depends on the search: with nothing typed there are no customers to offer, with
    // text typed none of them matched.
    if (m_shown.isEmpty()) {
        m_empty->setText(m_search.isEmpty() ? QStringLiteral("Hiç müşteri bulunamadı")
                                            : QStringLiteral("Arama sonucu bulunamadı"));
        m_stack->setCurrentWidget(m_emptyView);
        return;
    }
    // A click on a card leads back here through chooseCustomer, so the card being removed may be
    // the one still sending the signal. deleteLater keeps it alive until control returns to the
    // event loop, where a direct delete would pull it away mid-call.
    while (QLayoutItem* item = m_listColumn->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const Customer& c : std::as_const(m_shown)) {
        // Compared by id, so the mark survives a new search or a reload that brings fresh copies
        // of the customers.
        const bool chosen = m_selected && m_selected->id == c.id;
        auto* card = new ClickableFrame;
        card->setObjectName(QStringLiteral("reassignCustomerCard"));
        card->setProperty("customerId", c.id);
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#reassignCustomerCard { background: white; border-radius: 10px; border: %1; }")
                                .arg(chosen ? QStringLiteral("2px solid %1").arg(AppColors::primary.name())
                                            : QStringLiteral("1px solid #E0E0E0")));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(10, 8, 10, 8);
        // Each radio button sits in its own card, so Qt's exclusive grouping of siblings does not
        // link them. A single mark results because they are rebuilt from m_selected.
        auto* radio = new QRadioButton;
        radio->setChecked(chosen);
        row->addWidget(radio, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(c.fullName));
        // Lines for an empty phone or e-mail are left out, so such a card is shorter instead of
        // holding a blank row.
        if (!c.phone.isEmpty())
            texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(c.phone));
        if (!c.email.isEmpty())
            texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(c.email));
        row->addLayout(texts, 1);
        // The customer is captured by value, since m_shown can be replaced while the card still
        // exists.
        connect(card, &ClickableFrame::clicked, this, [this, c] { chooseCustomer(c); });
        // Unlike a click on the card, the radio button does not undo a choice. Clicking it for the
        // selected customer just redraws, so the mark follows m_selected again whatever state the
        // click left it in.
        connect(radio, &QRadioButton::clicked, this, [this, c] {
            if (!m_selected || m_selected->id != c.id)
                chooseCustomer(c);
            else
                redraw();
        });
        m_listColumn->addWidget(card);
    }
    // Keeps a short list at the top. The stretch is a layout item without a widget, which the
    // clearing loop above allows for.
    m_listColumn->addStretch(1);
    m_stack->setCurrentWidget(m_listView);
}
