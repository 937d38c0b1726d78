// The actions of the contract details screen: the renewal gate and the newest
// contract, download and share of the contract's file, the date change, and
// the way to the customer, building and elevator details.
#include "screens/contracts/contract_details_screen.h"

#include "layouts/box_layouts.h"
#include "components/detail_sections.h"

#include "services/core/backend_errors.h"

#include "components/app_dialog.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "models/building.h"
#include "models/customer.h"
#include "navigation/navigation_record.h"
#include "platform/core/file_facilities.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "screens/contracts/contract_details_dates_dialog.h"
#include "screens/contracts/contract_details_rules.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/contract_service.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/storage_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace Rules = ContractDetailsRules;

namespace {

// One validation step of the renewal gate, with its texts.
struct ContractGateStep {
    // The reply code that means data is missing. It selects the dialog with the list of entries
    // instead of the plain error dialog.
    const char* failureCode;
    // The reply key under which the missing entries are listed.
    const char* listKey;
    // Put before the backend's own error text when the code is not one handled separately.
    QString otherErrorPrefix;
    // Shown when the reply has no error but does not confirm success either.
    QString unconfirmed;
    // Shown when the call throws, or when the reply's error is not a string.
    QString exceptionText;
    // A prefix: the backend's error text is appended to it.
    QString logOnError;
    QString logOnException;
};

// Step 0 is the customer, 1 the elevators, 2 the building. The table in showMissingDataDialog()
// uses the same numbers, so both must keep this order, and step has to be within 0 to 2. The list
// is static, so the returned reference stays valid while passesValidation() is suspended.
const ContractGateStep& contractGateStep(int step)
{
    static const QList<ContractGateStep> steps{
        {"customer_validation_failed", "invalidFields",
         QStringLiteral("Müşteri bilgileri kontrol edilirken hata oluştu: "), QStringLiteral("Müşteri bilgileri doğrulanamadı."),
         QStringLiteral("Müşteri bilgileri kontrol edilirken bir hata oluştu."),
         QStringLiteral("ContractDetailsScreen - Customer validation error: "),
         QStringLiteral("ContractDetailsScreen - Error during customer validation")},
        {"elevator_validation_failed", "invalidElevators",
         QStringLiteral("Asansör bilgileri kontrol edilirken hata oluştu: "), QStringLiteral("Asansör bilgileri doğrulanamadı."),
         QStringLiteral("Asansör bilgileri kontrol edilirken bir hata oluştu."),
         QStringLiteral("ContractDetailsScreen - Elevator validation error: "),
         QStringLiteral("ContractDetailsScreen - Error during elevator validation")},
        {"building_validation_failed", "invalidFields",
         QStringLiteral("Bina bilgileri kontrol edilirken hata oluştu: "), QStringLiteral("Bina bilgileri doğrulanamadı."),
         QStringLiteral("Bina bilgileri kontrol edilirken bir hata oluştu."),
         QStringLiteral("ContractDetailsScreen - Building validation error: "),
         QStringLiteral("ContractDetailsScreen - Error during building validation")}};
    return steps.at(step);
}

QLabel* contractGateText(const QString& text, const QString& style = {})
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

// One colour gives all three tones: a faint fill, a stronger border and a darker text. HexArgb
// keeps the alpha in the colour's name; the default form drops it and would give a solid fill.
// Both selectors are there so the style fits a single label as well as a frame with rows.
QString contractGateBox(const QColor& color)
{
    return QStringLiteral("QLabel, QFrame { background: %1; border: 1px solid %2; border-radius: 8px; padding: 8px; color: %3; }")
        .arg(AppColors::withOpacity(color, 10).name(QColor::HexArgb), AppColors::withOpacity(color, 30).name(QColor::HexArgb),
             color.darker(130).name());
}

// The label of an elevator that lacks data: "<block> - <serial>" or the serial.
QString contractGateElevatorLabel(const QJsonObject& e)
{
    // A missing key reads as an empty string, which starts the fallbacks: the block falls back to
    // the name, the serial to a placeholder. Block "A" with serial "12" gives "A - 12", block "A"
    // alone gives "A - Bilinmiyor", and serial "12" alone gives "12".
    QString block = e.value("blockName").toString();
    if (block.isEmpty())
        block = e.value("name").toString();
    QString serial = e.value("serialNumber").toString();
    if (serial.isEmpty())
        serial = QStringLiteral("Bilinmiyor");
    return block.isEmpty() ? serial : block + QStringLiteral(" - ") + serial;
}

QString contractGateValueText(const QJsonValue& v)
{
    // Strings are shown as they are; other JSON values take their text from DisplayUtils.
    return v.isString() ? v.toString() : DisplayUtils::valueText(v.toVariant());
}

} // namespace

// Renewal gate --------------------------------------------------------------------

bool ContractDetailsScreen::shouldShowContractActionButton() const
{
    return isDesktop() && Rules::classOf(m_contract) != Rules::ContractClass::closed;
}

QString ContractDetailsScreen::contractActionButtonText() const
{
    // Each class except superseded gets the renewal text. For a closed contract that does not
    // show, because shouldShowContractActionButton() hides the button.
    return Rules::classOf(m_contract) == Rules::ContractClass::superseded ? QStringLiteral("Güncel sözleşmeye git")
                                                                          : QStringLiteral("Sözleşmeyi Yenile");
}

// A closed contract matches neither branch, so nothing happens. For a renewable one the desktop
// only explains that renewal needs a mobile device; a superseded one leads to the newest contract.
void ContractDetailsScreen::handleContractAction()
{
    const Rules::ContractClass kind = Rules::classOf(m_contract);
    if (kind == Rules::ContractClass::renewable)
        showMobileRequiredDialog();
    else if (kind == Rules::ContractClass::superseded)
        QCoro::connect(navigateToLatestContractDesktop(), this, [] {});
}

// On a small screen the checks run one after another and the first that fails ends the chain.
// passesValidation() has by then told the user why, so this method just returns. The timing
// question comes last, after the data has passed.
OwnedTask<void> ContractDetailsScreen::checkAndNavigateToRenewalScreen()
{
    if (isDesktop()) {
        showMobileRequiredDialog();
        co_return;
    }
    QPointer<ContractDetailsScreen> self(this);
    // Without a customer id all three checks are skipped, the two by building id included, and
    // only the timing is looked at.
    if (m_contract.customerId) {
        const QJsonObject customer{{"customerId", *m_contract.customerId}};
        const QJsonObject building{{"buildingId", m_contract.buildingId}};
        const QString customerCheck = QStringLiteral("validateCustomerForContract");
        const QString elevatorCheck = QStringLiteral("validateElevatorsForContract");
        const QString buildingCheck = QStringLiteral("validateBuildingForContract");
        const bool customerOk = co_await passesValidation(customerCheck, customer, 0);
        // The screen can be closed during each await, so self is tested after every one, before
        // m_contract or another member is used again.
        if (!customerOk || !self)
            co_return;
        const bool elevatorsOk = co_await passesValidation(elevatorCheck, building, 1);
        if (!elevatorsOk || !self)
            co_return;
        const bool buildingOk = co_await passesValidation(buildingCheck, building, 2);
        if (!buildingOk || !self)
            co_return;
    }
    co_await checkContractTimingAndNavigate();
}

// True only for a reply with no "error" key and with success set to true; each other outcome shows
// a dialog, if the screen still exists, and gives false. The parameters are taken by value because
// the coroutine goes on using them after it has suspended, when a caller's temporaries may be
// gone.
OwnedTask<bool> ContractDetailsScreen::passesValidation(QString action, QJsonObject data, int step)
{
    const ContractGateStep& s = contractGateStep(step);
    QPointer<ContractDetailsScreen> self(this);
    QJsonObject reply;
    // Carries the failure out of the handler: C++ does not allow co_await inside a catch block, so
    // the error dialog has to be awaited after it.
    bool failed = false;
    try {
        const QJsonObject body{{"action", action}, {"data", data}};
        const QString function = QStringLiteral("customer-operations");
        reply = co_await context().service<EdgeFunctionService>().callFunction(function, body);
    } catch (...) {
        Logger::error(s.logOnException, std::current_exception());
        failed = true;
    }
    if (failed && self)
        co_await showGenericErrorDialog(s.exceptionText);
    // self is tested again because the screen may have gone while the request, or the dialog
    // above, was awaited.
    if (failed || !self)
        co_return false;
    // The key alone counts, whatever it holds: {"error": null} comes in here, is not a string and
    // ends in the general error text.
    if (reply.contains("error")) {
        const QJsonValue error = reply.value("error");
        if (!error.isString()) {
            Logger::error(s.logOnException, QStringLiteral("error is not a text"));
            co_await showGenericErrorDialog(s.exceptionText);
            co_return false;
        }
        Logger::error(s.logOnError + error.toString());
        const QString code = reply.value("code").toString();
        if (code == QLatin1String(s.failureCode)) {
            // This dialog is not awaited, so the check returns false while it is still open. The
            // plain error dialogs are awaited until they close.
            showMissingDataDialog(step, reply.value(QLatin1String(s.listKey)));
        } else if (step == 1 && code == QLatin1String("no_active_elevators")) {
            // Having no active elevator is not a failure of the check itself, so the backend's
            // sentence is shown without the prefix.
            const QString message = error.toString();
            co_await showGenericErrorDialog(message);
        } else {
            const QString message = s.otherErrorPrefix + error.toString();
            co_await showGenericErrorDialog(message);
        }
        co_return false;
    }
    // toBool() gives false for a missing key and for values that are not JSON booleans, so
    // "success": "true" as a string counts as unconfirmed.
    if (reply.value("success").toBool())
        co_return true;
    co_await showGenericErrorDialog(s.unconfirmed);
    co_return false;
}

OwnedTask<void> ContractDetailsScreen::checkContractTimingAndNavigate()
{
    // Read once, so that the decision to ask and the number of months in the question refer to the
    // same moment.
    const QDateTime now = FirmTime::now();
    if (Rules::asksEarlyRenewal(m_contract, now)) {
        const qint64 months = Rules::monthsLeft(Rules::wholeDaysBetween(now, m_contract.contractEndDate));
        const Question question{.title = QStringLiteral("Erken Yenileme"),
                                .text = QStringLiteral("Sözleşmenin bitmesine yaklaşık %1 ay var. Yine de yenilemek istiyor musunuz?")
                                            .arg(months),
                                .yes = QStringLiteral("Devam Et")};
        const bool go = co_await askQuestion(this, question);
        // Declining ends the renewal here; a contract that is not early goes on without a
        // question.
        if (!go)
            co_return;
    }
    navigateToRenewalScreen();
}

// Needs both a navigator and the page factory, and a factory that returns a page. When one of them
// is lacking, nothing is opened and no message is shown.
void ContractDetailsScreen::navigateToRenewalScreen()
{
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.page)
        return;
    QWidget* page = m_deps.page(QStringLiteral("ContractRenewalScreen"),
                                {{QStringLiteral("contract"), NavigationRecords::wrap(m_contract)}});
    if (!page)
        return;
    QPointer<ContractDetailsScreen> self(this);
    // the renewal page closing, however it closes, closes this page too
    navigator->push(page, [self](const QVariant&) {
        if (!self)
            return;
        // The pop waits for the next turn of the event loop, so it does not run inside the
        // navigator's own closing of the renewal page. The screen is the timer's context object,
        // so the call is dropped if the screen is destroyed first.
        QTimer::singleShot(0, self.data(), [self] {
            if (self && self->pages())
                self->pages()->pop();
        });
    });
}

void ContractDetailsScreen::showMobileRequiredDialog()
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Mobil Cihaz Gerekli"), .icon = QStringLiteral("phone_android"),
                                  .iconColor = AppColors::primary, .width = 440},
                                 this);
    dialog->setObjectName(QStringLiteral("mobileRequiredDialog"));
    QVBoxLayout* column = dialog->contentColumn();
    column->addWidget(contractGateText(
        QStringLiteral("Sözleşme yenileme işlemleri güvenlik nedeniyle sadece mobil cihazlarda yapılabilir.")));
    column->addWidget(contractGateText(
        QStringLiteral("Lütfen telefon veya tablet cihazınızı kullanarak sözleşme yenileme işlemini gerçekleştirin."),
        contractGateBox(AppColors::info)));
    dialog->addAction(QStringLiteral("Anladım"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    dialog->openAndForget();
}

// Shows what the backend listed for a failed step. In step 1 an entry is an object for one
// elevator with its own list of fields; in the other steps an entry is itself the name of a field.
void ContractDetailsScreen::showMissingDataDialog(int step, const QJsonValue& list)
{
    struct Texts {
        QString title;
        QString icon;
        QColor accent;
        QString text;
        QString boxTitle;
        QString advice;
    };
    // Indexed by the same step numbers as contractGateStep(), so the order has to match.
    const QList<Texts> all{
        {QStringLiteral("Eksik Müşteri Bilgisi"), QStringLiteral("error_outline"), AppColors::error,
         QStringLiteral("Sözleşme yenileme işlemi gerçekleştirilemez. Müşteri bilgilerinde eksiklik bulundu:"),
         QStringLiteral("Eksik alanlar:"),
         QStringLiteral("Lütfen önce müşteri bilgilerini düzeltin, sonra tekrar sözleşme yenileme işlemini deneyin.")},
        {QStringLiteral("Eksik Asansör Bilgisi"), QStringLiteral("elevator"), AppColors::error,
         QStringLiteral("Sözleşme yenileme işlemi gerçekleştirilemez. Asansör bilgilerinde eksiklik bulundu:"),
         QStringLiteral("Eksik bilgiye sahip asansörler"),
         QStringLiteral("Lütfen önce asansör bilgilerini düzeltin, sonra tekrar sözleşme yenileme işlemini deneyin.")},
        {QStringLiteral("Eksik Bina Bilgisi"), QStringLiteral("business"), AppColors::warning,
         QStringLiteral("Sözleşme yenileme işlemi gerçekleştirilemez. Bina bilgilerinde eksiklik bulundu:"),
         QStringLiteral("Eksik alanlar:"),
         QStringLiteral("Lütfen önce bina bilgilerini düzeltin, sonra tekrar sözleşme yenileme işlemini deneyin.")}};
    const Texts& t = all.at(step);
    auto* dialog = new AppDialog({.title = t.title, .icon = t.icon, .iconColor = t.accent, .width = 460}, this);
    dialog->setObjectName(QStringLiteral("missingDataDialog"));
    QVBoxLayout* column = dialog->contentColumn(10);
    column->addWidget(contractGateText(t.text));
    // toArray() gives an empty array when the value is missing or of another kind. The box is then
    // left out, while the explanation and the advice are still shown.
    const QJsonArray entries = list.toArray();
    if (!entries.isEmpty()) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("missingDataBox"));
        box->setStyleSheet(contractGateBox(t.accent));
        auto* rows = new QVBoxLayout(box);
        rows->addWidget(AppTypography::bodyMedium().withColor(t.accent).withWeight(QFont::DemiBold).label(t.boxTitle));
        for (const QJsonValue& entry : entries) {
            if (step == 1) {
                // An elevator with block "A", serial "12" and the fields "x" and "y" gives the row
                // "• A - 12" and below it "Eksik: x, y". Without fields the second row is left
                // out.
                const QJsonObject e = entry.toObject();
                QLabel* label = AppTypography::bodyMedium().withColor(AppColors::textPrimary).withWeight(QFont::Medium).label(
                    QStringLiteral("• ") + contractGateElevatorLabel(e));
                label->setObjectName(QStringLiteral("missingEntry"));
                rows->addWidget(label);
                QStringList fields;
                for (const QJsonValue& f : e.value("invalidFields").toArray())
                    fields.append(f.toString());
                if (!fields.isEmpty())
                    rows->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                        QStringLiteral("Eksik: ") + fields.join(QStringLiteral(", "))));
            } else {
                QLabel* label = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(
                    QStringLiteral("• ") + contractGateValueText(entry));
                label->setObjectName(QStringLiteral("missingEntry"));
                rows->addWidget(label);
            }
        }
        column->addWidget(box);
    }
    column->addWidget(contractGateText(t.advice, contractGateBox(AppColors::info)));
    dialog->addAction(QStringLiteral("Anladım"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    dialog->openAndForget();
}

// Completes when the dialog has closed, so callers that await it go on only after that. The
// message is taken by value to last as long as the coroutine.
OwnedTask<void> ContractDetailsScreen::showGenericErrorDialog(QString message)
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Hata"), .icon = QStringLiteral("error_outline"),
                                  .iconColor = AppColors::error, .width = 400},
                                 this);
    dialog->setObjectName(QStringLiteral("genericErrorDialog"));
    dialog->setContent(contractGateText(message));
    dialog->addAction(QStringLiteral("Tamam"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    co_await runDialog(dialog);
}

// Newest contract ---------------------------------------------------------------------

OwnedTask<void> ContractDetailsScreen::navigateToLatestContract()
{
    co_await openLatestContract(false);
}

OwnedTask<void> ContractDetailsScreen::navigateToLatestContractDesktop()
{
    co_await openLatestContract(true);
}

// Small screens replace this page by the newest contract's; the desktop shows
// it in the frame.
OwnedTask<void> ContractDetailsScreen::openLatestContract(bool desktop)
{
    // A second request while the lookup is still running is dropped, so the newest contract is not
    // opened twice.
    if (m_isNavigatingToLatest)
        co_return;
    m_isNavigatingToLatest = true;
    rebuild();
    // Holds the error text for the dialog after the handler, since co_await is not allowed inside
    // a catch block.
    QString failure;
    try {
        const std::optional<Contract> latest =
            co_await context().service<ContractService>().getLatestReplacementContract(m_contract.id, m_contract.buildingId);
        if (!latest) {
            // Released before the dialog is awaited, so the page does not stay in its busy state
            // behind the open message.
            m_isNavigatingToLatest = false;
            rebuild();
            const QString message = QStringLiteral("Güncel sözleşme bulunamadı. Lütfen destek ekibi ile iletişime geçin.");
            co_await showGenericErrorDialog(message);
            co_return;
        }
        if (desktop) {
            // Cleared before the route changes, because showing the other contract may replace
            // this screen.
            m_isNavigatingToLatest = false;
            if (routes())
                routes()->navigateToContractDetail(*latest);
        } else if (PageNavigator* navigator = pages(); navigator && m_deps.page) {
            // Puts the newest contract's page in the place of this one, so going back does not
            // return to the superseded contract.
            navigator->replace(m_deps.page(QStringLiteral("ContractDetailsScreen"),
                                           {{QStringLiteral("contract"), NavigationRecords::wrap(*latest)},
                                            {QStringLiteral("isDesktop"), isDesktop()}}));
        }
        co_return;
    } catch (...) {
        Logger::error(desktop ? QStringLiteral("ContractDetailsScreen - Error navigating to latest contract (desktop)")
                              : QStringLiteral("ContractDetailsScreen - Error navigating to latest contract"),
                      std::current_exception());
        // Taken here because std::current_exception() is null once the handler has ended.
        failure = Logger::errorText(std::current_exception());
    }
    m_isNavigatingToLatest = false;
    rebuild();
    const QString message = QStringLiteral("Güncel sözleşme açılırken hata oluştu: ") + failure;
    co_await showGenericErrorDialog(message);
}

// The contract's file ---------------------------------------------------------------------

namespace {

// What the user reads when the contract's file cannot be had: a file that was
// never stored (or is gone) says so in words, other failures as they read.
QString cd_fileFailureText(const std::exception_ptr& error)
{
    // An exception_ptr can only be examined by throwing it again. The two handlers sort the
    // result: storage errors are looked at by status, all others fall through to the general text.
    try {
        std::rethrow_exception(error);
    } catch (const StorageException& e) {
        // Status 400 is treated like 404 as a missing file. A storage error with another status,
        // such as 500, leaves this block and gets the general text below.
        if (e.status() == 404 || e.status() == 400)
            return QStringLiteral("Sözleşme dosyası bulunamadı. Dosya sisteme yüklenmemiş olabilir; "
                                  "lütfen firmanızla iletişime geçin.");
    } catch (...) {
    }
    return Logger::errorText(error);
}

} // namespace

// False means that nothing was started, and the caller must return without calling endFileWork().
// True means the screen is marked as busy, and endFileWork() has to follow on success and on
// failure alike. Download and share use the same flag, so neither can start while the other runs.
bool ContractDetailsScreen::beginFileWork()
{
    if (m_isDownloading)
        return false;
    // A path of blanks only counts as no file. The optional is tested first, since it is
    // dereferenced right after.
    if (!m_contract.filePath || m_contract.filePath->trimmed().isEmpty()) {
        SnackBar::error(this, QStringLiteral("Bu sözleşmenin kayıtlı bir dosyası yok."));
        return false;
    }
    m_isDownloading = true;
    rebuild();
    return true;
}

// A null failure means success: the flag is released and the page rebuilt without any message.
// Otherwise the error is logged, turned into the user's text and shown.
void ContractDetailsScreen::endFileWork(std::exception_ptr failure, const QString& failureLog)
{
    if (failure)
        Logger::error(failureLog, failure);
    // Flag and message are set before rebuild(), so the page is drawn from the new state.
    m_isDownloading = false;
    if (failure)
        m_errorMessage = cd_fileFailureText(failure);
    rebuild();
    // The message has a value here, because the same condition set it above.
    if (failure)
        SnackBar::error(this, QStringLiteral("Hata: ") + *m_errorMessage);
}

OwnedTask<void> ContractDetailsScreen::downloadContract()
{
    if (!beginFileWork())
        co_return;
    try {
        const QString saved = co_await storage().savePdfToCustomLocation(m_contract.filePath);
        // The busy state ends before the dialog opens, so the page behind it is usable again while
        // the dialog stays open.
        endFileWork();
        auto* dialog = new AppDialog({.title = QStringLiteral("PDF İndirildi"), .icon = QStringLiteral("check_circle"),
                                      .iconColor = AppColors::success, .width = 460},
                                     this);
        dialog->setObjectName(QStringLiteral("pdfDownloadedDialog"));
        dialog->setContent(contractGateText(QStringLiteral("Sözleşme dosyası başarıyla indirildi.\n\nDosya konumu: ") + saved));
        dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
        // An opener passed in with the dependencies goes before the shared one. The button keeps
        // the bare pointer, so that opener has to outlive the dialog.
        UrlOpener* opener = m_deps.opener ? m_deps.opener : &UrlOpener::shared();
        // The path is captured by value: the dialog is not awaited, so this coroutine and its
        // locals are gone by the time the button is pressed.
        dialog->addAction(QStringLiteral("Dosyayı Aç"), AppDialog::ActionStyle::filled, [dialog, opener, saved] {
            dialog->accept();
            opener->open(QUrl::fromLocalFile(saved));
        });
        dialog->openAndForget();
    } catch (...) {
        endFileWork(std::current_exception(), QStringLiteral("Error downloading contract"));
    }
}

OwnedTask<void> ContractDetailsScreen::shareContract()
{
    if (!beginFileWork())
        co_return;
    try {
        co_await storage().sharePdf(m_contract.filePath);
        // Success gives no message here, unlike the download, which has a file location to report.
        endFileWork();
    } catch (...) {
        endFileWork(std::current_exception(), QStringLiteral("Error sharing contract"));
    }
}

// Dates ------------------------------------------------------------------------------------

bool ContractDetailsScreen::shouldShowUpdateDatesButton() const
{
    // All three must hold: the desktop layout, a manager, and a contract that is not cancelled.
    return isDesktop() && isManager() && !m_contract.isCancelled();
}

void ContractDetailsScreen::showUpdateDatesDialog()
{
    QPointer<ContractDetailsScreen> self(this);
    // The dialog is given a callback that returns the task of updateDates(), so the change is
    // carried out by this screen while the dialog can follow its end.
    auto* dialog = new UpdateContractDatesDialog(
        m_contract,
        // the dialog is a child of this screen, so the screen outlives its calls
        [self](QDateTime start, QDateTime end, QString reason) { return self->updateDates(start, end, reason); },
        this);
    dialog->openAndForget();
}

// Saves the new dates, reads the contract again and shows it through the route. m_contract is not
// altered here. The parameters are values because they are used after the coroutine may have
// suspended.
OwnedTask<void> ContractDetailsScreen::updateDates(QDateTime start, QDateTime end, QString reason)
{
    m_isLoading = true;
    rebuild();
    try {
        const bool done =
            co_await context().service<ContractService>().updateContractDates(m_contract.id, start, end, reason);
        // Cleared before the result is looked at, so the loading state ends for a refusal as well
        // as for a success.
        m_isLoading = false;
        rebuild();
        // A refusal without an exception: the page stays on the contract as it was and nothing is
        // read again.
        if (!done) {
            SnackBar::error(this, QStringLiteral("Sözleşme tarihleri güncellenemedi"));
            co_return;
        }
        SnackBar::success(this, QStringLiteral("Sözleşme tarihleri başarıyla güncellendi"));
        // Leaves the success message on view for half a second before the contract is read again
        // and the route changes.
        co_await QCoro::sleepFor(std::chrono::milliseconds(500));
        // Read back rather than patched with start and end, so the page opens with the contract as
        // the backend now holds it.
        const Contract reread = co_await context().service<ContractService>().getContract(m_contract.id);
        if (routes())
            routes()->navigateToContractDetail(reread);
    } catch (...) {
        // Also reached when only the reread fails. The dates have then already been changed,
        // although an error is shown.
        Logger::error(QStringLiteral("Error updating contract dates"), std::current_exception());
        m_isLoading = false;
        rebuild();
        SnackBar::error(this, QStringLiteral("Hata: ") + Logger::errorText(std::current_exception()));
    }
}

// The customer, building and elevator details ---------------------------------------------------

OwnedTask<void> ContractDetailsScreen::navigateToCustomerDetail()
{
    // The id is dereferenced below, so a contract without a customer has to stop here, just like a
    // user who is not a manager.
    if (!isManager() || !m_contract.customerId)
        co_return;
    try {
        // Built for this one call from three services of the context. It is a local of the
        // coroutine and so lives until the awaited read is done.
        CustomerService customers(context().service<ICustomerService>(), context().service<EdgeFunctionService>(),
                                  context().service<DataCacheService>());
        const Customer customer = co_await customers.getCustomer(*m_contract.customerId);
        // Stays empty when there is no auth provider or no signed-in user; the route is still
        // taken.
        QString technicianId;
        if (m_deps.auth && m_deps.auth->currentUser())
            technicianId = m_deps.auth->currentUser()->id;
        if (routes())
            routes()->navigateToCustomerDetail(customer, technicianId);
    } catch (...) {
        Logger::error(QStringLiteral("Error navigating to customer detail"), std::current_exception());
        SnackBar::error(this, QStringLiteral("Müşteri detayına gidilemedi: ") + Logger::errorText(std::current_exception()));
    }
}

OwnedTask<void> ContractDetailsScreen::navigateToBuildingDetail()
{
    if (!isManager())
        co_return;
    try {
        // The contract holds only the building's id, while the route needs the whole building, so
        // it is fetched first.
        const Building building = co_await context().service<BuildingService>().getBuilding(m_contract.buildingId);
        if (routes())
            routes()->navigateToBuildingDetail(building);
    } catch (...) {
        Logger::error(QStringLiteral("Error navigating to building detail"), std::current_exception());
        SnackBar::error(this, QStringLiteral("Bina detayına gidilemedi: ") + Logger::errorText(std::current_exception()));
    }
}

// The elevator is already at hand, so nothing is fetched and this is a plain method, not a
// coroutine.
void ContractDetailsScreen::navigateToElevatorDetail(const Elevator& elevator)
{
    if (!isManager())
        return;
    try {
        // Describes the target in two ways: a route action, and a page name with arguments for the
        // page factory. The elevator is captured by value, so the action does not depend on the
        // caller's reference.
        openDetailTarget(this,
                         {.route = [elevator](RouteProvider& r) { r.navigateToElevatorDetail(elevator); },
                          .page = QStringLiteral("ElevatorDetailScreen"),
                          .args = {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator)}, {QStringLiteral("isDesktop"), false}}},
                         m_deps.page);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error navigating to elevator detail"), e);
        SnackBar::error(this, QStringLiteral("Asansör detayına gidilemedi: ") + Logger::errorText(e));
    }
}
