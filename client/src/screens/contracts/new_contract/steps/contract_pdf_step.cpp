/*
 * Produces the maintenance contract PDF when the step is first shown and puts its bytes, title and
 * details into the form on saving. runGeneration fetches a document number, the creator and the
 * technician, fills a ContractFormInput, lets m_deps.fill write the file and reads it back.
 * saveContract waits for or starts a generation, then hands over to runSave. The page on display
 * follows from the two busy flags, m_errorMessage and m_generatedPdfPath, so a change to these
 * needs a redraw. Form and step can vanish during a co_await, hence the repeated QPointer tests.
 */
#include "screens/contracts/new_contract/steps/contract_pdf_step.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "enums/elevator_type.h"
#include "services/contracts/contract_form_provider.h"
#include "services/contracts/contract_renewal_service.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/user_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/app_exception.h"
#include "utils/async_sleep.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The fallback stands in for a missing key, a null and a value of another type alike. An empty
// string is still a string and comes back empty, which is why resolveTechnician tests the name
// once more at its end.
QString pdfStepText(const QJsonObject& map, const char* key, const QString& fallback = {})
{
    const QJsonValue value = map.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

// Keeps "not given" apart from an empty text, which pdfStepText would merge into its fallback. The
// contract creator's fields use it.
std::optional<QString> pdfStepOptional(const QJsonObject& map, const char* key)
{
    const QJsonValue value = map.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Request data for getUsersByRole, shared by the two technician searches in resolveTechnician and
// the one in runSave.
QJsonObject pdfStepTechnicianRole()
{
    QJsonObject data;
    data.insert(QStringLiteral("role"), QStringLiteral("technician"));
    return data;
}

// The form keeps unused terms as empty strings, while the PDF input takes an absent value for
// them.
std::optional<QString> pdfStepTerm(const QString& term)
{
    return term.isEmpty() ? std::nullopt : std::optional<QString>(term);
}

// Page 1's value of one property of the elevators: the different values in
// the elevators' order, "630, 1000" when they differ.
QString pdfStepCommon(const QList<ElevatorTechnicalSpecs>& specs,
                      const std::function<QString(const ElevatorTechnicalSpecs&)>& valueOf)
{
    // The list keeps first-seen order and drops repeats: capacities 630, 1000 and 630 give "630,
    // 1000". Empty values are skipped, so a property that no elevator has yields an empty string
    // without stray commas. The text is trimmed before comparing, so a trailing space does not
    // make a second entry.
    QStringList values;
    for (const ElevatorTechnicalSpecs& spec : specs) {
        const QString value = valueOf(spec).trimmed();
        if (!value.isEmpty() && !values.contains(value))
            values.append(value);
    }
    return values.join(QStringLiteral(", "));
}

// Zero and negative values mean nothing was entered and become an empty string, which
// pdfStepCommon then leaves out of the summary.
QString pdfStepPositive(double value)
{
    return value > 0 ? ContractFormPdf::numberText(value) : QString();
}

// The whole-number counterpart: capacities 630, 0 and 1000 reach pdfStepCommon as "630", "" and
// "1000" and print as "630, 1000".
QString pdfStepWhole(int value)
{
    return value > 0 ? QString::number(value) : QString();
}

QLabel* pdfStepLabel(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

} // namespace

// Adds the pages in a fixed order, busy, ready and error, as indices 0, 1 and 2. redraw and
// shownText use these bare numbers, so a page added or moved here has to be changed there as well.
// No generation starts here; that waits for showEvent.
ContractPdfStep::ContractPdfStep(ContractFormProvider* form, QString originalTechnicianId, ContractPdfStepDeps deps,
                                 QWidget* parent)
    : ContractWizardStep(parent), m_form(form), m_originalTechnicianId(std::move(originalTechnicianId)),
      m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("ContractPdfStep"));
    // A caller can supply its own fill function. Without one, the real PDF generator is used, so
    // m_deps.fill can be called later without a test.
    if (!m_deps.fill)
        m_deps.fill = [](ContractFormInput input) { return ContractFormPdf::generateMaintenanceContract(std::move(input)); };

    auto* outer = Box::column(this, {16, 16, 16, 16});
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("contractPdfCard"));
    card->setStyleSheet(QStringLiteral("#contractPdfCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                            .arg(AppColors::border.name()));
    const QScreen* screen = this->screen();
    // The card takes 60 percent of the available screen height but not less than 320: a height of
    // 1000 gives 600, and 500 would give 300 and is raised to 320. Without a screen it is 420.
    card->setMinimumHeight(screen ? std::max(320, int(screen->availableGeometry().height() * 0.6)) : 420);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    m_states = new QStackedWidget(card);
    column->addWidget(m_states);

    // 0: busy (saving, generating, or not started)
    auto* busy = new QWidget(m_states);
    auto* busyColumn = new QVBoxLayout(busy);
    busyColumn->addStretch();
    busyColumn->addWidget(new LoadingIndicator(36, busy));
    m_busyText = pdfStepLabel({}, QStringLiteral("color: #757575; font-size: 14px;"), busy);
    busyColumn->addWidget(m_busyText);
    busyColumn->addStretch();
    m_states->addWidget(busy);

    // 1: ready
    auto* ready = new QWidget(m_states);
    auto* readyColumn = new QVBoxLayout(ready);
    readyColumn->addStretch();
    m_readyIcon = new QLabel(ready);
    m_readyIcon->setAlignment(Qt::AlignCenter);
    readyColumn->addWidget(m_readyIcon);
    m_readyTitle = pdfStepLabel({}, {}, ready);
    readyColumn->addWidget(m_readyTitle);
    m_readyLine = pdfStepLabel({}, QStringLiteral("color: #757575; font-size: 14px;"), ready);
    readyColumn->addWidget(m_readyLine);
    auto* view = new QPushButton(AppIcons::icon(QStringLiteral("visibility"), AppColors::primary, 20),
                                 QStringLiteral("Sözleşmeyi Görüntüle"), ready);
    view->setObjectName(QStringLiteral("viewContractPdf"));
    view->setProperty("variant", QStringLiteral("text"));
    view->setCursor(Qt::PointingHandCursor);
    connect(view, &QPushButton::clicked, this, [this] { openPdf(); });
    readyColumn->addWidget(view, 0, Qt::AlignHCenter);
    readyColumn->addStretch();
    m_states->addWidget(ready);

    // 2: error
    auto* failed = new QWidget(m_states);
    auto* errorColumn = new QVBoxLayout(failed);
    errorColumn->addStretch();
    auto* errorIcon = new QLabel(failed);
    errorIcon->setAlignment(Qt::AlignCenter);
    errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("error"), QColor(0xF4, 0x43, 0x36), 64));
    errorColumn->addWidget(errorIcon);
    errorColumn->addWidget(
        pdfStepLabel(QStringLiteral("Hata Oluştu"), QStringLiteral("color: #F44336; font-weight: 700; font-size: 18px;"), failed));
    m_errorText = pdfStepLabel({}, QStringLiteral("color: #D32F2F; background: #FFEBEE; border: 1px solid #E57373; "
                                                  "border-radius: 8px; padding: 12px;"),
                               failed);
    m_errorText->setObjectName(QStringLiteral("contractPdfError"));
    errorColumn->addWidget(m_errorText);
    auto* buttons = new QHBoxLayout;
    auto* back = new QPushButton(AppIcons::icon(QStringLiteral("arrow_back"), AppColors::primary, 18),
                                 QStringLiteral("Geri"), failed);
    back->setObjectName(QStringLiteral("contractPdfBack"));
    back->setProperty("variant", QStringLiteral("outlined"));
    connect(back, &QPushButton::clicked, this, [this] { emit backRequested(); });
    auto* retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 18), QStringLiteral("Tekrar Dene"),
                                  failed);
    retry->setObjectName(QStringLiteral("contractPdfRetry"));
    retry->setStyleSheet(QStringLiteral("QPushButton { background: #2196F3; color: white; }"));
    // Retrying goes through generatePdf and not runGeneration, so the rule of one generation at a
    // time holds for the button too.
    startsRequest(retry, [this] { return generatePdf(); });
    buttons->addWidget(back);
    buttons->addWidget(retry);
    errorColumn->addLayout(buttons);
    errorColumn->addStretch();
    m_states->addWidget(failed);
    // Nothing has been generated yet, so this first call selects the busy page with an empty text.
    redraw();
}

// Show events come again whenever the user returns to the step, so m_started makes sure the
// automatic generation is set off once. Later attempts come from the retry button or from
// saveContract.
void ContractPdfStep::showEvent(QShowEvent* event)
{
    ContractWizardStep::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // after the first frame
    QTimer::singleShot(0, this, [this] {
        // The form is tested inside the timer callback because it may have been destroyed between
        // the show event and this call.
        if (!m_form)
            return;
        // A completed contract already has its document; generating again would request another
        // document number for it.
        if (m_form->isContractCompleted()) {
            Logger::info(QStringLiteral("Contract already completed, skipping PDF generation"));
            return;
        }
        QCoro::connect(generatePdf(), this, [] {});
    });
}

// Gives the text of the page currently on display, so it follows the same page indices as redraw.
// The ready page joins its title and line with a line break.
QString ContractPdfStep::shownText() const
{
    switch (m_states->currentIndex()) {
    case 0:
        return m_busyText->text();
    case 1:
        return m_readyTitle->text() + QLatin1Char('\n') + m_readyLine->text();
    default:
        return m_errorText->text();
    }
}

// Picks the page by priority. Saving or generating comes first, then the state with neither error
// nor file, which is the busy page without text; then an error beats an existing file. A retry
// after a failure thus goes from page 2 to page 0 and ends on 1 or 2.
void ContractPdfStep::redraw()
{
    if (m_isSaving || m_isGeneratingPdf || (!m_errorMessage && !m_generatedPdfPath)) {
        // Saving is tested first, so its text wins should both flags be set.
        m_busyText->setText(m_isSaving ? QStringLiteral("Sözleşme kaydediliyor...")
                            : m_isGeneratingPdf ? QStringLiteral("PDF oluşturuluyor...")
                                                : QString());
        m_states->setCurrentIndex(0);
        return;
    }
    if (!m_errorMessage) {
        // The ready page has two looks. After generation it is orange and pending, and once
        // uploadPdfToStorage has set m_isPdfUploaded it turns green.
        const QColor colour = m_isPdfUploaded ? QColor(0x4C, 0xAF, 0x50) : QColor(0xFF, 0x98, 0x00);
        m_readyIcon->setPixmap(AppIcons::pixmap(m_isPdfUploaded ? QStringLiteral("check_circle") : QStringLiteral("pending"),
                                                colour, 64));
        m_readyTitle->setText(m_isPdfUploaded ? QStringLiteral("Sözleşme hazır") : QStringLiteral("Sözleşme oluşturuldu"));
        m_readyTitle->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 18px;").arg(colour.name()));
        m_readyLine->setText(m_isPdfUploaded ? QStringLiteral("Sözleşme tamamlanmaya hazır")
                                             : QStringLiteral("PDF yükleme bekleniyor..."));
        m_states->setCurrentIndex(1);
        return;
    }
    m_errorText->setText(*m_errorMessage);
    m_states->setCurrentIndex(2);
}

// The one way to the backend functions in this step. It does not judge the reply: a reply with
// success false comes back as it is and callers test it, while exceptions pass through. Parameters
// are taken by value because the coroutine outlives the caller's temporaries.
OwnedTask<QJsonObject> ContractPdfStep::call(QString function, QString action, QJsonObject data, QString role)
{
    QMap<QString, QString> headers;
    // a hint only: the backend takes the role from the token
    if (!role.isEmpty())
        headers.insert(QStringLiteral("X-User-Role"), role);
    QJsonObject body;
    body.insert(QStringLiteral("action"), action);
    // An action without arguments, such as generateDocumentNumber, is sent without a data key at
    // all.
    if (!data.isEmpty())
        body.insert(QStringLiteral("data"), data);
    const QJsonObject reply = co_await m_deps.functions->callFunction(function, body, headers);
    co_return reply;
}

// Used both for the PDF input in runGeneration and for the stored details in contractDetailsOf, so
// renaming a key here changes both outputs.
QJsonObject ContractPdfStep::pdfElevatorEntry(const ElevatorTechnicalSpecs& spec)
{
    QJsonObject entry;
    entry.insert("blockName", spec.blockName);
    entry.insert("serialNumber", spec.serialNumber);
    entry.insert("brand", spec.brand);
    entry.insert("model", spec.model);
    entry.insert("type", enumName(spec.type));
    entry.insert("capacity", spec.capacity);
    entry.insert("speed", spec.speed);
    entry.insert("numberOfStops", spec.numberOfStops);
    entry.insert("ropeSize", spec.ropeSize);
    entry.insert("hasGear", spec.hasGear);
    entry.insert("hasMotor", spec.hasMotor);
    entry.insert("monthlyFee", spec.monthlyFee);
    entry.insert("hasWarranty", spec.hasWarranty);
    // An elevator without a warranty date gets an explicit null, so the key is present in each
    // entry and readers need not tell missing from empty.
    entry.insert("warrantyEndDate", spec.warrantyEndDate
                                        ? QJsonValue(ContractRenewalServiceV2::localIsoText(*spec.warrantyEndDate))
                                        : QJsonValue(QJsonValue::Null));
    entry.insert("includeInMaintenance", spec.includeInMaintenance);
    entry.insert("includeVat", spec.includeVat);
    return entry;
}

// Reduces the elevators to one line per property for page 1. An empty list also stands for a form
// that does not use the new specs, since runGeneration passes one in that case; fixed placeholder
// texts are then filled in, and hasGear and hasMotor keep their initial values.
void ContractPdfStep::fillElevatorSummary(ContractFormInput& in, const QList<ElevatorTechnicalSpecs>& specs)
{
    if (specs.isEmpty()) {
        // the block data alone says nothing of the elevators themselves
        in.elevatorBrand = QString();
        in.elevatorType = QStringLiteral("İnsan");
        in.capacity = QStringLiteral("0");
        in.speed = QStringLiteral("0.0");
        in.numberOfStops = QStringLiteral("0");
        in.ropeSize = QString();
        return;
    }
    in.elevatorBrand = pdfStepCommon(specs, [](const ElevatorTechnicalSpecs& s) { return s.brand; });
    in.elevatorType = pdfStepCommon(specs, [](const ElevatorTechnicalSpecs& s) { return displayName(s.type); });
    in.capacity = pdfStepCommon(specs, [](const ElevatorTechnicalSpecs& s) { return pdfStepWhole(s.capacity); });
    in.speed = pdfStepCommon(specs, [](const ElevatorTechnicalSpecs& s) { return pdfStepPositive(s.speed); });
    in.numberOfStops = pdfStepCommon(specs, [](const ElevatorTechnicalSpecs& s) { return pdfStepWhole(s.numberOfStops); });
    in.ropeSize = pdfStepCommon(specs, [](const ElevatorTechnicalSpecs& s) { return s.ropeSize; });
    // The two flags are true only if all elevators have the feature: with three elevators of which
    // one lacks a gear, hasGear is false. The early return above matters here, since all_of is
    // true for an empty list.
    in.hasGear = std::all_of(specs.cbegin(), specs.cend(), [](const ElevatorTechnicalSpecs& s) { return s.hasGear; });
    in.hasMotor = std::all_of(specs.cbegin(), specs.cend(), [](const ElevatorTechnicalSpecs& s) { return s.hasMotor; });
}

// Asks the user service first and the backend function second. withAssigned tells it to copy name
// and certificate into the assigned technician's fields as well, which is wanted when the id came
// from an explicit assignment.
OwnedTask<ContractPdfStep::Technician> ContractPdfStep::technicianById(QString id, bool withAssigned)
{
    Technician t;
    std::optional<User> found;
    if (m_deps.users) {
        try {
            found = co_await m_deps.users->getTechnician(id);
        } catch (const std::exception& e) {
            // A failing user service is only logged, because the backend call below can still find
            // the technician. An exception from that second call is not caught here and ends the
            // generation.
            Logger::error(QStringLiteral("Error retrieving technician details"), e);
        }
    }
    if (found) {
        t.name = found->name;
        t.certificate = found->certificateNumber;
        t.identity = found->identityNumber;
        if (withAssigned) {
            t.assignedName = found->name;
            t.assignedQualification = found->certificateNumber;
        }
        co_return t;
    }
    QJsonObject byId;
    byId.insert(QStringLiteral("id"), id);
    const QJsonObject reply = co_await call(QStringLiteral("customer-operations"), QStringLiteral("getUser"), byId,
                                            QStringLiteral("technician"));
    // Comparing with QJsonValue(true) demands a real boolean, so a missing success key or the text
    // "true" counts as failure. The user object is tested too before it is read.
    if (reply.value("success") == QJsonValue(true) && reply.value("user").isObject()) {
        const QJsonObject user = reply.value("user").toObject();
        t.name = pdfStepText(user, "name", QStringLiteral("Teknisyen"));
        t.certificate = pdfStepText(user, "certificate_number");
        t.identity = pdfStepText(user, "identity_number");
    } else {
        if (reply.contains("error"))
            Logger::error(QStringLiteral("Error getting original technician info from Edge Function"),
                          reply.value("error").toString());
        t.name = QStringLiteral("Teknisyen");
    }
    co_return t;
}

// Looks for the technician in a fixed order: the one assigned in the form, then the form's
// original technician, then the first one the backend lists. The form must exist on entry, which
// runGeneration has tested just before; after each wait it is tested again.
OwnedTask<ContractPdfStep::Technician> ContractPdfStep::resolveTechnician()
{
    Technician t;
    QPointer<ContractFormProvider> form = m_form;
    const std::optional<QString> assigned = form->assignedTechnicianId();
    // An id that is present but empty counts as no assignment, so the original technician is used
    // and the assigned fields stay blank.
    const bool hasAssigned = assigned && !assigned->isEmpty();
    const QString effective = hasAssigned ? *assigned : form->originalTechnicianId();
    if (!effective.isEmpty()) {
        t = co_await technicianById(effective, hasAssigned);
    } else {
        Logger::warning(QStringLiteral("No original technician ID provided, checking provider..."));
        if (!form || form->originalTechnicianId().isEmpty()) {
            const QJsonObject reply = co_await call(QStringLiteral("customer-operations"), QStringLiteral("getUsersByRole"),
                                                    pdfStepTechnicianRole(), QStringLiteral("technician"));
            const QJsonArray users = reply.value("users").toArray();
            if (reply.value("success") == QJsonValue(true) && !users.isEmpty()) {
                const QJsonObject first = users.first().toObject();
                t.name = pdfStepText(first, "name", QStringLiteral("Teknisyen"));
                t.certificate = pdfStepText(first, "certificate_number");
                // Remembering the id in the form lets later calls ask for this technician
                // directly, and runSave no longer needs a search of its own.
                if (form && first.value("id").isString())
                    form->setOriginalTechnicianId(first.value("id").toString());
            } else {
                t.name = QStringLiteral("Teknisyen");
            }
        } else {
            t = co_await technicianById(form->originalTechnicianId(), false);
        }
    }
    // Replaces an empty name before the comparison with the customer. That comparison uses an
    // empty string for a missing customer name, so an empty technician name would wrongly count as
    // a match.
    if (t.name.isEmpty())
        t.name = QStringLiteral("Teknisyen");
    // With the form gone there is no name to compare and no cache to write, but the technician
    // found is still a valid result.
    if (!form)
        co_return t;
    // a technician named like the customer is a mix-up: the first technician instead
    if (t.name == form->customerName().value_or(QString())) {
        form->clearCachedTechnicianName();
        Logger::error(QStringLiteral("Teknisyen adı müşteri adıyla aynı olduğu için önbelleğe alınmadı: ") + t.name);
        const QJsonObject reply = co_await call(QStringLiteral("customer-operations"), QStringLiteral("getUsersByRole"),
                                                pdfStepTechnicianRole(), QStringLiteral("technician"));
        const QJsonArray users = reply.value("users").toArray();
        if (reply.value("success") == QJsonValue(true) && !users.isEmpty()) {
            t.name = pdfStepText(users.first().toObject(), "name", QStringLiteral("Teknisyen"));
            if (form)
                form->setCachedTechnicianName(t.name);
        } else if (!reply.contains("success")) {
            t.name = QStringLiteral("Teknisyen");
        }
    } else {
        form->setCachedTechnicianName(t.name);
    }
    co_return t;
}

// The gate around runGeneration. Since runGeneration turns its failures into m_errorMessage
// instead of throwing, generationFinished follows a failed run as well, and waiters do not hang.
// The signal carries no result, so a waiter has to look at m_generatedPdfPath itself.
OwnedTask<void> ContractPdfStep::generatePdf()
{
    QPointer<ContractPdfStep> self(this);
    // one generation at a time: a second asker waits for the running one
    if (m_isGeneratingPdf) {
        co_await qCoro(this, &ContractPdfStep::generationFinished);
        co_return;
    }
    co_await runGeneration();
    if (self)
        emit generationFinished();
}

// One full run, from document number to bytes in the form. A failure at any stage ends in the
// catch block at the bottom, where it becomes the text of the error page. A step that is closed
// meanwhile does not stop the form from receiving the finished PDF.
OwnedTask<void> ContractPdfStep::runGeneration()
{
    QPointer<ContractPdfStep> self(this);
    QPointer<ContractFormProvider> form = m_form;
    // Raised before the first wait, so a second generatePdf call arriving in between sees it and
    // waits. The old error is cleared at the same time, otherwise a successful retry would still
    // end on the error page.
    m_isGeneratingPdf = true;
    m_errorMessage.reset();
    redraw();
    try {
        if (!form)
            throw AppException(QStringLiteral("Sözleşme formu bulunamadı"));
        // Drops the name kept from an earlier run, so a technician changed since then is not
        // carried over; resolveTechnician caches the new one.
        form->clearCachedTechnicianName();

        // the number printed on the PDF; the contract will be stored under it
        QString number;
        // There is no PDF without a number, so this failure is fatal. The inner handler only adds
        // which stage failed to the message and throws again for the outer one.
        try {
            const QJsonObject reply = co_await call(QStringLiteral("contract-operations"),
                                                    QStringLiteral("generateDocumentNumber"), QJsonObject(),
                                                    QStringLiteral("technician"));
            if (reply.value("success") != QJsonValue(true) || !reply.value("documentNumber").isString())
                throw AppException(QStringLiteral("Failed to generate document number: ") +
                                   reply.value("error").toString(QStringLiteral("Unknown error")));
            number = reply.value("documentNumber").toString();
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Document number generation failed for PDF: ") + Logger::errorText(e));
            throw AppException(QStringLiteral("Failed to generate document number: ") + Logger::errorText(e));
        }
        if (self)
            m_pdfDocumentNumber = number;
        if (!form)
            throw AppException(QStringLiteral("Sözleşme formu bulunamadı"));
        // Starts from the details already in the form and sets just this key, so other entries
        // survive, and a number from an earlier run is replaced.
        QJsonObject details = form->contractDetails().value_or(QJsonObject());
        details.insert(QStringLiteral("documentNumber"), number);
        form->setContractDetails(details);

        std::optional<QString> creatorName;
        std::optional<QString> creatorIdentity;
        // Without a client or a signed-in user the creator stays unset and generation continues.
        // The same goes for a reply that reports no success; a call that throws, however, ends the
        // run.
        const std::optional<BackendSession> session =
            m_deps.client ? m_deps.client->auth().currentSession() : std::nullopt;
        if (session && !session->user.id.isEmpty()) {
            QJsonObject creator;
            creator.insert(QStringLiteral("id"), session->user.id);
            const QJsonObject reply = co_await call(QStringLiteral("customer-operations"), QStringLiteral("getUser"),
                                                    creator, QStringLiteral("manager"));
            if (reply.value("success") == QJsonValue(true) && reply.value("user").isObject()) {
                creatorName = pdfStepOptional(reply.value("user").toObject(), "name");
                creatorIdentity = pdfStepOptional(reply.value("user").toObject(), "identity_number");
            }
        }
        if (!form)
            throw AppException(QStringLiteral("Sözleşme formu bulunamadı"));
        const Technician technician = co_await resolveTechnician();
        if (!form)
            throw AppException(QStringLiteral("Sözleşme formu bulunamadı"));

        const QList<ElevatorTechnicalSpecs> specs = form->elevatorSpecs();
        const bool useSpecs = form->useNewElevatorSpecsSystem();
        ContractFormInput in;
        in.elevatorIdentifiersPerBlock = form->blockElevatorIds();
        for (auto it = form->blockElevatorSerialNumbers().cbegin(); it != form->blockElevatorSerialNumbers().cend(); ++it)
            in.serialNumbersPerBlock.insert(it.key(), it.value());
        in.blockNames = form->blockNames();
        in.buildingAddress = form->buildingAddress();
        in.district = form->buildingDistrict();
        in.buildingName = form->buildingName();
        in.province = form->buildingProvince();
        // A form without a building tax number prints 9123, the value that the building step's
        // import hint describes as unknown.
        in.buildingTaxNumber = form->buildingTaxNumber().value_or(QStringLiteral("9123"));
        in.customerEmail = form->email().value_or(QString());
        in.customerIdentityNumber = form->identityNumber().value_or(QString());
        in.customerName = form->customerName().value_or(QString());
        in.customerPhone = form->phone().value_or(QString());
        in.documentNumber = number;
        // With the specs system the number of entries is what counts; otherwise the form's own
        // elevator count is used. The PDF input takes it as text.
        in.elevatorCount = QString::number(useSpecs ? specs.size() : form->numberOfElevators());
        // Entries are handed over only if there are some, while useElevatorSpecs below still
        // reports the form's setting on its own.
        if (useSpecs && !specs.isEmpty()) {
            QList<QJsonObject> entries;
            for (const ElevatorTechnicalSpecs& spec : specs)
                entries.append(pdfElevatorEntry(spec));
            in.elevatorSpecs = entries;
        }
        fillElevatorSummary(in, useSpecs ? specs : QList<ElevatorTechnicalSpecs>());
        in.emailNotificationWanted = form->emailNotification();
        in.endDate = form->elevatorContractEnd();
        in.totalMonthlyFee = useSpecs ? ContractFormPdf::numberText(form->totalMonthlyFeeFromSpecs()) : QStringLiteral("0.0");
        in.customerSignature = form->customerSignature();
        in.smsNotificationWanted = form->smsNotification();
        in.specialTerms1 = pdfStepTerm(form->specialTerm1());
        in.specialTerms2 = pdfStepTerm(form->specialTerm2());
        in.specialTerms3 = pdfStepTerm(form->specialTerm3());
        // The start date falls back to the current firm time when the form has none.
        in.startDate = form->contractStartDate().value_or(FirmTime::now());
        in.technicianCertificateNumber = technician.certificate;
        in.technicianIdentityNumber = technician.identity;
        in.technicianName = technician.name;
        in.technicianSignature = form->technicianSignature();
        in.useElevatorSpecs = useSpecs;
        in.contractCreatorName = creatorName;
        in.contractCreatorIdentity = creatorIdentity;
        in.assignedTechnicianName = technician.assignedName;
        in.assignedTechnicianQualification = technician.assignedQualification;

        // The generator returns a path, not the content. The file is read back because both are
        // needed: the bytes go into the form, and the path is what openPdf shows to the user.
        const QString path = co_await m_deps.fill(in);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("PDF dosyası okunamadı: ") + path);
        const QByteArray bytes = file.readAll();
        file.close();
        if (self)
            m_pdfBytes = bytes;
        if (!form)
            throw AppException(QStringLiteral("Sözleşme formu bulunamadı"));
        // These writes come before the step is tested, so a finished PDF reaches the form even if
        // the user has left the page. Start and end date are set from the elevator contract's
        // dates. The title uses the building's name and is replaced by the customer's in runSave.
        form->setContractPdf(bytes);
        form->setContractTitle(form->buildingName() + QStringLiteral(" Bakım Sözleşmesi"));
        form->setContractStartDate(form->elevatorContractStart());
        form->setContractEndDate(form->elevatorContractEnd());
        form->setMonthlyMaintenanceFee(0);
        form->setHasWarranty(false);
        if (!self)
            co_return;
        m_generatedPdfPath = path;
        // Has to be cleared before redraw, which would otherwise stay on the busy page.
        m_isGeneratingPdf = false;
        const QFileInfo info(path);
        if (info.exists()) {
            Logger::info(QStringLiteral("PDF dosyası oluşturuldu: %1 bytes").arg(info.size()));
            // A suspiciously small file is only logged; the step still counts it as generated. A
            // file that cannot be found sets the error message and leads to the error page.
            if (info.size() < 100)
                Logger::warning(QStringLiteral("PDF dosyası çok küçük, içerik eksik olabilir: %1 bytes").arg(info.size()));
        } else {
            Logger::error(QStringLiteral("PDF dosyası oluşturuldu ancak dosya sisteminde bulunamadı"));
            m_errorMessage = QStringLiteral("PDF dosyası oluşturulamadı");
        }
        redraw();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PDF generation failed"), e);
        // The flag is cleared on failure too, or further attempts would wait for a run that has
        // already ended.
        if (self) {
            m_isGeneratingPdf = false;
            m_errorMessage = Logger::errorText(e);
            redraw();
        }
    }
}

// Builds the details object stored with the contract, reading the form without changing it. The
// elevator part has two shapes, told apart by useNewSpecsSystem: a list with one entry per
// elevator, or placeholders with a list of blocks.
QJsonObject ContractPdfStep::contractDetailsOf(const ContractFormProvider& form)
{
    QJsonObject customer{{"fullName", form.customerName().value_or(QString())},
                         {"phone", form.phone().value_or(QString())},
                         {"email", form.email().value_or(QString())},
                         {"identityNumber", form.identityNumber().value_or(QString())}};
    QJsonObject building{{"name", form.buildingName()},
                         {"address", form.buildingAddress()},
                         {"province", form.buildingProvince()},
                         {"district", form.buildingDistrict()}};
    const QList<ElevatorTechnicalSpecs> specs = form.elevatorSpecs();
    // An empty spec list uses the block shape even if the new system is switched on, so the
    // details still name the blocks.
    const bool useSpecs = form.useNewElevatorSpecsSystem() && !specs.isEmpty();
    QJsonObject elevators;
    if (useSpecs) {
        QJsonArray list;
        double total = 0;
        for (const ElevatorTechnicalSpecs& spec : specs) {
            // The entry is the PDF entry plus the elevator's id, which the PDF itself has no use
            // for.
            QJsonObject entry{{"id", spec.id}};
            const QJsonObject pdf = pdfElevatorEntry(spec);
            for (auto it = pdf.begin(); it != pdf.end(); ++it)
                entry.insert(it.key(), it.value());
            list.append(entry);
            // The total is summed from the entries listed beside it: fees of 500 and 750 give
            // 1250.
            total += spec.monthlyFee;
        }
        elevators = {{"count", QString::number(specs.size())},
                     {"useNewSpecsSystem", true},
                     {"totalMonthlyFee", total},
                     {"elevators", list}};
    } else {
        QJsonArray blocks;
        const QStringList ids = form.blockElevatorIds();
        // Ids and serial numbers may cover fewer blocks than there are names. With three names and
        // two ids the third block gets an empty id, and a block without serial numbers gets an
        // empty array.
        for (int i = 0; i < form.blockNames().size(); ++i)
            blocks.append(QJsonObject{{"name", form.blockNames()[i]},
                                      {"elevatorId", i < ids.size() ? ids[i] : QString()},
                                      {"serialNumbers", QJsonArray::fromStringList(form.blockElevatorSerialNumbers().value(i))}});
        elevators = {{"count", QString::number(form.numberOfElevators())},
                     {"useNewSpecsSystem", false},
                     {"brand", ""},
                     {"type", QStringLiteral("İnsan")},
                     {"hasGear", false},
                     {"hasMotor", false},
                     {"numberOfStops", "0"},
                     {"capacity", "0"},
                     {"speed", "0.0"},
                     {"ropeSize", ""},
                     {"blocks", blocks}};
    }
    QJsonArray terms;
    // Empty terms are left out and the rest move up, so terms 1 and 3 alone make a list of two.
    for (const QString& term : {form.specialTerm1(), form.specialTerm2(), form.specialTerm3()})
        if (!term.isEmpty())
            terms.append(term);
    const double fee = form.contractMonthlyFee();
    QJsonObject info{{"contract_start_date", ContractRenewalServiceV2::localIsoText(form.elevatorContractStart())},
                     {"contract_end_date", ContractRenewalServiceV2::localIsoText(form.elevatorContractEnd())},
                     {"monthly_fee", fee},
                     {"includeInMaintenance", form.includeInMaintenance()},
                     {"includeVAT", form.includeVAT()},
                     {"smsNotification", form.smsNotification()},
                     {"emailNotification", form.emailNotification()},
                     {"specialTerms", terms}};
    // A missing signature is stored as null, which stays distinct from an empty text.
    const auto textOrNull = [](const std::optional<QString>& s) { return s ? QJsonValue(*s) : QJsonValue(QJsonValue::Null); };
    QJsonObject signatures{{"customer", textOrNull(form.customerSignature())},
                           {"technician", textOrNull(form.technicianSignature())}};
    return {{"customerInfo", customer},
            {"buildingInfo", building},
            {"elevatorInfo", elevators},
            {"contractInfo", info},
            {"signatures", signatures}};
}

// Prepares the bytes rather than sending them: it waits for the configured time, checks that there
// is content, raises m_isPdfUploaded and emits pdfReady. It needs m_pdfBytes from a finished
// generation. Errors are thrown on to runSave, which shows them.
OwnedTask<void> ContractPdfStep::uploadPdfToStorage()
{
    QPointer<ContractPdfStep> self(this);
    if (!m_pdfBytes)
        throw AppException(QStringLiteral("PDF data not available for upload"));
    try {
        // Lowered first, so the result of an earlier save cannot be taken for this one if the
        // preparation fails.
        m_isPdfUploaded = false;
        co_await Async::sleep(m_deps.uploadPreparation);
        if (!self)
            co_return;
        if (m_pdfBytes->isEmpty())
            throw AppException(QStringLiteral("PDF data is empty"));
        // Set before the signal, so a receiver that looks at the step already finds it ready.
        m_isPdfUploaded = true;
        emit pdfReady();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error preparing PDF for upload"), e);
        if (self)
            m_isPdfUploaded = false;
        throw;
    }
}

// Makes sure a generated PDF exists before saving. It waits for a running generation, starts one
// if there is still no file, and gives up with a message if that did not help either. No exception
// tells the caller of that outcome.
OwnedTask<void> ContractPdfStep::saveContract()
{
    QPointer<ContractPdfStep> self(this);
    // a generation started on the first frame is waited for: one number, one file
    if (m_isGeneratingPdf)
        co_await qCoro(this, &ContractPdfStep::generationFinished);
    if (!self)
        co_return;
    // Also reached when the generation waited for above has failed, so a save gives it one more
    // try. An existing file is reused and no second document number is requested.
    if (!m_generatedPdfPath)
        co_await generatePdf();
    if (!self)
        co_return;
    // The three values are set at different points of runGeneration, so a failed run can leave
    // some of them: if filling the PDF fails, the number is there but the path is not.
    if (!m_generatedPdfPath || !m_pdfDocumentNumber || !m_pdfBytes) {
        Logger::error(QStringLiteral("Cannot save contract - PDF not properly generated"));
        SnackBar::error(window(), QStringLiteral("Sözleşme PDF oluşturulamadı"), 4000);
        co_return;
    }
    co_await runSave();
}

// Stores the contract's data in the form. It ends normally in all cases handled here: success
// shows a message, while a failure lowers both flags, sets the error page and shows the same text
// as a snack bar.
OwnedTask<void> ContractPdfStep::runSave()
{
    QPointer<ContractPdfStep> self(this);
    QPointer<ContractFormProvider> form = m_form;
    m_isSaving = true;
    redraw();
    try {
        co_await uploadPdfToStorage();
        if (!self)
            co_return;
        if (!m_isPdfUploaded)
            throw AppException(QStringLiteral("PDF upload failed or was cancelled"));
        if (!form)
            throw AppException(QStringLiteral("Sözleşme formu bulunamadı"));
        form->clearCachedTechnicianName();
        QString technicianId = m_originalTechnicianId;
        // A technician id given to the constructor comes before the form's. Only when both are
        // empty does the backend search follow, and the id found is kept in the form.
        if (technicianId.isEmpty())
            technicianId = form->originalTechnicianId();
        if (technicianId.isEmpty()) {
            try {
                const QJsonObject reply = co_await call(QStringLiteral("customer-operations"),
                                                        QStringLiteral("getUsersByRole"), pdfStepTechnicianRole(),
                                                        QStringLiteral("technician"));
                if (reply.value("success") != QJsonValue(true) || !reply.value("users").isArray())
                    throw AppException(QStringLiteral("Failed to get technicians from Edge Function"));
                const QJsonArray users = reply.value("users").toArray();
                if (users.isEmpty())
                    throw AppException(QStringLiteral("No technicians found in the system!"));
                if (form)
                    form->setOriginalTechnicianId(users.first().toObject().value("id").toString());
            } catch (const std::exception& e) {
                // The log gets the precise cause, while the message that reaches the user is one
                // general sentence about a missing technician.
                Logger::error(QStringLiteral("Error finding any technician as fallback via Edge Function"), e);
                throw AppException(QStringLiteral("No technician found. Please create a technician first."));
            }
        }
        // The technician search may have waited for the backend, so step and form are tested again
        // before the form is dereferenced.
        if (!self || !form)
            co_return;
        form->setContractDetails(contractDetailsOf(*form));
        form->setContractPdf(*m_pdfBytes);
        form->setContractTitle(form->customerName().value_or(QString()) + QStringLiteral(" - Bakım Sözleşmesi"));
        Logger::info(QStringLiteral("Contract PDF stored in the form: %1 bytes").arg(m_pdfBytes->size()));
        // Cleared before redraw so that the ready page, now green, replaces the busy one.
        m_isSaving = false;
        redraw();
        SnackBar::show(window(), QStringLiteral("PDF başarıyla oluşturuldu ve yüklendi"), SnackKind::info, 4000);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error saving contract"), e);
        if (self) {
            m_isSaving = false;
            // A failed save takes back the ready mark, even if the preparation itself had
            // succeeded.
            m_isPdfUploaded = false;
            m_errorMessage = Logger::errorText(e);
            redraw();
            SnackBar::error(window(), QStringLiteral("Hata: ") + *m_errorMessage, 4000);
        }
    }
}

// Shows the generated file through PrintService. The path alone is not enough, since the file may
// have been removed since it was generated, so both are tested and each case has its own message.
void ContractPdfStep::openPdf()
{
    if (!m_generatedPdfPath) {
        SnackBar::show(window(), QStringLiteral("PDF henüz oluşturuluyor, lütfen bekleyin..."), SnackKind::warning, 4000);
        return;
    }
    if (!QFileInfo::exists(*m_generatedPdfPath)) {
        SnackBar::error(window(), QStringLiteral("PDF dosyası bulunamadı. Lütfen tekrar deneyin."), 4000);
        return;
    }
    const QString path = *m_generatedPdfPath;
    QPointer<ContractPdfStep> self(this);
    // The lambda captures nothing and receives all it needs as parameters. A coroutine keeps its
    // parameters alive across a wait, but captures live in the lambda object, which is destroyed
    // as soon as this statement ends.
    QCoro::connect(
        [](QString p, PrintPlatform platform, QPointer<ContractPdfStep> step) -> QCoro::Task<void> {
            try {
                co_await PrintService::openPdf(p, platform);
                Logger::info(QStringLiteral("PDF başarıyla açıldı: ") + p);
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("PDF açma hatası"), e);
                // Opening can fail after the step has been closed; the error is then only logged,
                // as there is no window left to show it in.
                if (step)
                    SnackBar::error(step->window(), QStringLiteral("PDF açılırken hata oluştu: ") + Logger::errorText(e), 4000);
            }
        }(path, m_deps.print, self),
        this, [] {});
}
