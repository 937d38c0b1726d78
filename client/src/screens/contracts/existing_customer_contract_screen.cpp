/*
 * Takes a stored customer from its id to an open contract wizard, using a stack of three pages:
 * loading, error and wizard host. The first frame starts loadCustomer(), which fetches the
 * customer, has the backend check the record, fills the contract form and places the wizard in the
 * host. A failed fetch and a refused check both arrive as exceptions in loadCustomer(), so they
 * share one error path. redraw() picks the visible page from m_loading and m_error alone, so it
 * has to run after either of them changes.
 */
#include "screens/contracts/existing_customer_contract_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/custom_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/question_dialog.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/new_contract/contract_wizard_step.h"
#include "services/cache/data_cache_service.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString kExistingTitle = QStringLiteral("Yeni Yapı Sözleşmesi");

QWidget* existingBarPage(QWidget* body) { return new PageScaffold(new CustomAppBar({.title = kExistingTitle}), body); }

} // namespace

// The result is a plain pointer. When the service is made here, `own` is what holds it, so the
// caller must keep `own` for as long as it uses the pointer; the screen does so in m_ownCustomers.
CustomerService* CustomerContractPageDeps::customerService(const ScreenContext& context,
                                                           std::shared_ptr<CustomerService>& own) const
{
    // A given service is returned as it is and `own` stays untouched, so its lifetime remains the
    // caller's concern.
    if (customers)
        return customers;
    own = keptByItsTasks<CustomerService>(context.service<ICustomerService>(), context.service<EdgeFunctionService>(),
                                          context.service<DataCacheService>());
    return own.get();
}

ExistingCustomerContractScreen::ExistingCustomerContractScreen(QString customerId, QString technicianId,
                                                               ContractFormProvider* form,
                                                               CustomerContractPageDeps deps,
                                                               const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_customerId(std::move(customerId)), m_technicianId(std::move(technicianId)),
      m_form(form), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("ExistingCustomerContractScreen"));
    if (!m_form)
        m_form = new ContractFormProvider(this); // the page's own, released with it
    // Both services are resolved before anything can load, since loadCustomer() and
    // validateCustomerData() use the pointers without a null check.
    m_customers = m_deps.customerService(context, m_ownCustomers);
    m_functions = &context.service<EdgeFunctionService>();

    m_pages = new QStackedLayout(this);
    // The order of the addWidget calls fixes the indexes redraw() uses: 0 loading, 1 error, 2
    // wizard host. Moving one of them means changing redraw() too.
    m_pages->addWidget(existingBarPage(new LoadingMessage({}, 36)));

    auto* failed = new QWidget;
    auto* failedColumn = new QVBoxLayout(failed);
    failedColumn->setAlignment(Qt::AlignCenter);
    failedColumn->setSpacing(12);
    failedColumn->addWidget(new IconView(QStringLiteral("error_outline"), AppColors::error, 64), 0, Qt::AlignHCenter);
    m_errorText = AppTypography::bodyMedium().label(QString());
    m_errorText->setObjectName(QStringLiteral("existingCustomerError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    failedColumn->addWidget(m_errorText);
    auto* back = new CustomButton({.text = QStringLiteral("Geri Dön"), .width = 200, .height = 44});
    back->setObjectName(QStringLiteral("existingCustomerBack"));
    connect(back, &QPushButton::clicked, this, [this] {
        // pages() can be null, and then the button does nothing.
        if (PageNavigator* navigator = pages())
            navigator->pop();
    });
    failedColumn->addWidget(back, 0, Qt::AlignHCenter);
    m_pages->addWidget(existingBarPage(failed));

    // The host gets its layout now because showWizard() later adds the wizard through
    // m_wizardHost->layout(). Until then the page is empty, and redraw() does not show it while
    // loading or after an error.
    m_wizardHost = new QWidget;
    (new QVBoxLayout(m_wizardHost))->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_wizardHost);
    redraw();
}

ExistingCustomerContractScreen::~ExistingCustomerContractScreen() = default;

void ExistingCustomerContractScreen::onFirstFrame()
{
    // loadCustomer() sets m_started itself, so a load called directly before the first frame is
    // not followed by a second one from here.
    if (m_started)
        return;
    QCoro::connect(loadCustomer(), this, [] {});
}

OwnedTask<void> ExistingCustomerContractScreen::loadCustomer()
{
    // The three statements up to the first co_await bring up the loading page before the request
    // is sent.
    m_started = true;
    m_loading = true;
    redraw();
    try {
        Customer customer = co_await m_customers->getCustomer(m_customerId);
        // A reply without an id falls back to the id the page was opened with: asked for "c1" and
        // given a customer with an empty id, the check runs for "c1".
        const QString checkedId = customer.id.isEmpty() ? m_customerId : customer.id;
        // A refusal is thrown, not returned, so the lines below run for an accepted customer and
        // m_customer stays unset for a refused one.
        co_await validateCustomerData(checkedId);
        m_customer = customer;
        m_loading = false;
        // The wizard is put in its host while the loading page is still the current one; the
        // redraw() at the end then turns the stack to it.
        initializeProvider();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading customer for contract"), e);
        // For a refused customer e.what() already starts with "Exception: ", so the text on the
        // page reads as this prefix, then "Exception: ", then the reason.
        m_error = QStringLiteral("Müşteri bilgileri yüklenirken hata oluştu: ") + QString::fromUtf8(e.what());
        m_loading = false;
    }
    redraw();
}

OwnedTask<void> ExistingCustomerContractScreen::validateCustomerData(QString customerId)
{
    // Tells, after the waits below, whether the page still exists before a dialog is opened over
    // it or the navigator is touched.
    QPointer<ExistingCustomerContractScreen> self(this);
    QJsonObject reply;
    try {
        QJsonObject body;
        body.insert(QStringLiteral("action"), QStringLiteral("validateCustomerForContract"));
        body.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("customerId"), customerId}});
        QMap<QString, QString> headers;
        headers.insert(QStringLiteral("X-User-Role"), QStringLiteral("technician"));
        reply = co_await m_functions->callFunction(QStringLiteral("customer-operations"), body, headers);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Customer validation error"), e);
        // Logged here with its own message and passed on, so loadCustomer() also stops for a check
        // that could not be made.
        throw;
    }
    // Strict on purpose of type: a missing field, the number 1 or the text "true" differs from the
    // JSON boolean true and counts as a refusal.
    if (reply.value("success") == QJsonValue(true)) {
        Logger::info(QStringLiteral("Customer validation passed for: ") + customerId);
        co_return;
    }
    QString error = reply.value("error").toString();
    // toString() gives an empty string for a missing or non-text value, so the general message
    // covers those replies as well.
    if (error.isEmpty())
        error = QStringLiteral("Müşteri bilgilerinde eksik veya geçersiz değerler bulundu. Lütfen önce müşteri "
                               "bilgilerini düzeltin.");
    QStringList fields;
    // A missing or non-array value yields an empty array here; `fields` then stays empty and the
    // dialog leaves out its list.
    for (const QJsonValue& f : reply.value("invalidFields").toArray())
        fields.append(f.toString());
    Logger::info(QStringLiteral("Customer validation failed: ") + error);
    Logger::info(QStringLiteral("Invalid fields: [%1]").arg(fields.join(", ")));
    if (self) {
        auto* dialog = new AppDialog({.title = QStringLiteral("Müşteri Bilgileri Eksik"), .icon = QStringLiteral("warning"),
                                      .iconColor = AppColors::warning, .dismissible = false, .width = 380},
                                     this);
        dialog->setObjectName(QStringLiteral("customerInvalidDialog"));
        QVBoxLayout* column = dialog->contentColumn();
        QLabel* text = AppTypography::bodyMedium().label(error);
        text->setWordWrap(true);
        column->addWidget(text);
        if (!fields.isEmpty()) {
            column->addWidget(AppTypography::bodyMedium().withWeight(700).label(QStringLiteral("Eksik alanlar:")));
            for (const QString& f : fields)
                column->addWidget(AppTypography::bodyMedium().label(QStringLiteral("• ") + f));
        }
        dialog->addAction(QStringLiteral("Tamam"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
        // The coroutine waits here for the dialog to be closed, so the page is not popped while
        // the message is still open.
        co_await runDialog(dialog);
        // The page may have gone or been covered while the dialog was open. Popping only when it
        // is still on top keeps another page from being closed in its place.
        if (self)
            if (PageNavigator* navigator = self->pages(); navigator && navigator->top() == self.data())
                navigator->pop();
    }
    // Thrown after the dialog as well as when the page was gone, so that loadCustomer() cannot go
    // on to fill the form.
    throw std::runtime_error((QStringLiteral("Exception: ") + error).toStdString());
}

void ExistingCustomerContractScreen::initializeProvider()
{
    // The form is filled and the wizard shown at most once. m_form is a guarded pointer and turns
    // null if a form given from outside is deleted before the customer arrives.
    if (m_formFilled || !m_customer || !m_form)
        return;
    m_formFilled = true;
    const Customer& c = *m_customer;
    // a company exactly when a company name is given, whatever the flag says
    m_form->setCustomerInfo(c.fullName, c.identityNumber, c.phone, c.email, !c.companyName.isEmpty(),
                            c.smsNotification, c.emailNotification);
    m_form->setExistingCustomerId(c.id);
    showWizard();
}

void ExistingCustomerContractScreen::showWizard()
{
    // The customer id in the arguments is what makes the stepper leave out its customer step;
    // isExistingCustomer alone would keep that step and merely start after it.
    QWidget* wizard = m_deps.page ? m_deps.page(QStringLiteral("ContractStepperScreen"),
                                                ContractWizardStep::argsFor(m_form,
                                                                            {{QStringLiteral("existingCustomerId"), m_customer->id},
                                                                             {QStringLiteral("isExistingCustomer"), true},
                                                                             {QStringLiteral("technicianId"), m_technicianId}}))
                                  : nullptr;
    if (!wizard)
        wizard = new QWidget; // the wizard is not in this build's page table
    wizard->setObjectName(wizard->objectName().isEmpty() ? QStringLiteral("ContractStepperScreen") : wizard->objectName());
    m_wizard = wizard;
    m_wizardHost->layout()->addWidget(wizard);
}

void ExistingCustomerContractScreen::redraw()
{
    // Loading wins over an error, so a message left in m_error does not show while a load is
    // running.
    if (m_loading)
        m_pages->setCurrentIndex(0);
    else if (m_error) {
        m_errorText->setText(*m_error);
        m_pages->setCurrentIndex(1);
    } else
        m_pages->setCurrentIndex(2);
}
