/*
 * Keeps the state of one contract form and turns it into customer, building, elevator and contract
 * records on request. Setters store input and emit changed(), the validators judge what is stored,
 * and the record methods build fresh objects from it without altering the form. Elevators exist in
 * two shapes, per-block counts with serial numbers and a flat list of specs, and
 * m_useNewElevatorSpecsSystem decides which one drives totals and fees. Block names, counts and
 * serial numbers therefore have to be set before the specs are initialised from them. The one
 * network step is the technician name lookup, a coroutine that caches what it finds.
 */
#include "services/contracts/contract_form_provider.h"

#include "enums/label_color.h"
#include "services/core/service_locator.h"
#include "services/edge_function_service.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/phone_auth_helper.h"
#include "utils/uuid.h"
#include "utils/validators.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

#include <exception>

namespace {

constexpr qint64 kContractFormYearSeconds = 31'536'000; // 365 days, not a calendar year

// Treats an absent value and a whitespace-only one alike, so callers may dereference the optional
// once this has returned false.
bool contractFormBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

// Compares without trimming, so the marker with a space around it does not count as the marker
// here.
bool contractFormIsUnknownMarker(const std::optional<QString>& text)
{
    return text && *text == QLatin1String(Validators::importUnknown);
}

QString contractFormFunction() { return QStringLiteral("customer-operations"); }

// The id sits inside a nested data object beside the action name; technicianName() reads the
// answer from the reply's "user" object.
QJsonObject contractFormUserRequest(const QString& id)
{
    return QJsonObject{{QStringLiteral("action"), QStringLiteral("getUser")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), id}}}};
}

// Asks for users by role rather than by id, so the reply is read as a "users" array, of which
// technicianName() takes the first entry.
QJsonObject contractFormTechniciansRequest()
{
    return QJsonObject{{QStringLiteral("action"), QStringLiteral("getUsersByRole")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("role"), QStringLiteral("technician")}}}};
}

} // namespace

// The service pointer may be null; edgeFunctions() then looks in the service registry at the time
// of the call.
ContractFormProvider::ContractFormProvider(QObject* parent, EdgeFunctionService* edgeFunctions)
    : QObject(parent), m_edge(edgeFunctions)
{
}

// ---------------------------------------------------------------- setters

void ContractFormProvider::setCustomerInfo(std::optional<QString> fullName, std::optional<QString> identityNumber,
                                           std::optional<QString> phone, std::optional<QString> email,
                                           bool isCompany, bool smsNotification, bool emailNotification)
{
    m_customerName = std::move(fullName);
    m_identityNumber = std::move(identityNumber);
    m_phone = std::move(phone);
    m_email = std::move(email);
    m_smsNotification = smsNotification;
    m_emailNotification = emailNotification;
    // The type is kept as text, and isCompany() compares against this same word, so the two
    // literals have to stay identical. Until this setter runs, or after resetForm(), the type is
    // unset and isCompany() gives false.
    m_customerType = isCompany ? QStringLiteral("company") : QStringLiteral("individual");
    emit changed();
}

void ContractFormProvider::setCompanyName(std::optional<QString> companyName)
{
    m_companyName = std::move(companyName);
    emit changed();
}

// Fills both ids: m_customerId is the one customerProfile() uses, and setCreatedIds() may later
// replace it while the existing-customer id stays as it was.
void ContractFormProvider::setExistingCustomerId(const QString& customerId)
{
    m_existingCustomerId = customerId;
    m_customerId = customerId;
    emit changed();
}

void ContractFormProvider::setOriginalTechnicianId(const QString& technicianId)
{
    m_originalTechnicianId = technicianId;
    // The cached name belongs to the earlier technician; left in place, technicianName() would
    // return it without looking up the new id.
    m_cachedTechnicianName.reset();
    emit changed();
}

void ContractFormProvider::setAssignedTechnicianId(std::optional<QString> technicianId)
{
    m_assignedTechnicianId = std::move(technicianId);
    m_cachedTechnicianName.reset();
    emit changed();
}

void ContractFormProvider::setCachedTechnicianName(std::optional<QString> name)
{
    m_cachedTechnicianName = std::move(name);
    emit changed();
}

void ContractFormProvider::clearCachedTechnicianName()
{
    m_cachedTechnicianName.reset();
    emit changed();
}

void ContractFormProvider::setImportMode()
{
    m_isImportMode = true;
    emit changed();
}

// Stores the ids the later records refer to: building() and customerProfile() stop generating
// their own ids once these are set, and elevators() takes its buildingId from here.
void ContractFormProvider::setCreatedIds(const QString& buildingId, const QString& customerId,
                                         const QStringList& elevatorIds)
{
    m_buildingId = buildingId;
    m_customerId = customerId;
    m_elevatorIds = elevatorIds;
    emit changed();
}

// Hands out one id per customer and remembers it, so repeated calls for the same customer get the
// same building id. For example, two calls with customer A return the same value, a call with B
// makes a new one, and going back to A makes yet another, because only the last pair is kept. It
// does not emit changed().
QString ContractFormProvider::newBuildingId(const QString& customerId)
{
    if (m_newBuildingId.second.isEmpty() || m_newBuildingId.first != customerId)
        m_newBuildingId = {customerId, Uuid::v4()};
    return m_newBuildingId.second;
}

void ContractFormProvider::setBuildingTaxNumber(std::optional<QString> taxNumber)
{
    m_buildingTaxNumber = std::move(taxNumber);
    emit changed();
}

void ContractFormProvider::setBuildingTaxOffice(std::optional<QString> taxOffice)
{
    m_buildingTaxOffice = std::move(taxOffice);
    emit changed();
}

// Compares element by element using only ==, after the sizes are known to match, so at(i) stays
// within both lists.
template <typename T>
bool ContractFormProvider::listEquals(const QList<T>& a, const QList<T>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}

// Emits changed() at most once, and only if something differs, so calling it again with the same
// values does not notify listeners. An empty name or count list does not clear what is stored: it
// is replaced by defaults when a block count is known and is otherwise ignored. The elevator specs
// are not touched here.
void ContractFormProvider::setBuildingInfo(const QString& name, const QString& address, const QString& province,
                                           const QString& district, BuildingType type,
                                           std::optional<int> numberOfBlocks, const QStringList& blockNames,
                                           const QList<int>& blockElevatorCounts)
{
    bool changedAny = false;
    // Writes a field only when the value differs and records that in changedAny, which decides at
    // the end whether listeners are told.
    auto store = [&changedAny](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            changedAny = true;
        }
    };
    store(m_buildingName, name);
    store(m_buildingAddress, address);
    store(m_buildingProvince, province);
    store(m_buildingDistrict, district);
    store(m_buildingType, type);
    store(m_numberOfBlocks, numberOfBlocks);

    // m_numberOfBlocks already holds the new value at this point, so the defaults follow the count
    // passed in this call. With 3 blocks and no names the list becomes Blok 1, Blok 2, Blok 3.
    QStringList names = blockNames;
    if (names.isEmpty() && m_numberOfBlocks)
        for (int n = 1; n <= *m_numberOfBlocks; ++n)
            names.append(QStringLiteral("Blok %1").arg(n));
    if (!names.isEmpty() && !listEquals(m_blockNames, names)) {
        m_blockNames = names;
        changedAny = true;
    }

    QList<int> counts = blockElevatorCounts;
    // One elevator per block is assumed when no counts are given, so 3 blocks yield 1, 1, 1. qMax
    // keeps a negative block count from being used as a list size.
    if (counts.isEmpty() && m_numberOfBlocks)
        counts = QList<int>(qMax(0, *m_numberOfBlocks), 1);
    if (!counts.isEmpty() && !listEquals(m_blockElevatorCounts, counts)) {
        m_blockElevatorCounts = counts;
        changedAny = true;
    }
    if (!changedAny)
        return;
    emit changed();
}

// Replaces the whole serial list of one block. Specs that already exist keep their old serials
// until refreshElevatorSpecIdentities() or initializeElevatorSpecsFromBlocks() is called.
void ContractFormProvider::setBlockElevatorSerialNumbers(int blockIndex, const QStringList& serialNumbers)
{
    m_blockElevatorSerialNumbers.insert(blockIndex, serialNumbers);
    emit changed();
}

// Returns false and leaves the stored counts unchanged when the total is over the limit. Once the
// specs system is on, an accepted change rebuilds the whole spec list from the blocks, which
// replaces technical data already entered in the specs.
bool ContractFormProvider::setBlockElevatorCounts(const QList<int>& counts)
{
    if (!validateTotalElevatorCount(counts)) {
        Logger::warning(QStringLiteral("Cannot set block elevator counts: would exceed maximum limit of 15"));
        return false;
    }
    m_blockElevatorCounts = counts;
    emit changed();
    // Must follow the assignment above, since the rebuild reads m_blockElevatorCounts.
    if (m_useNewElevatorSpecsSystem)
        initializeElevatorSpecsFromBlocks();
    return true;
}

bool ContractFormProvider::updateBlockElevatorCount(int blockIndex, int count)
{
    if (blockIndex < 0 || blockIndex >= m_blockElevatorCounts.size()) {
        Logger::error(QStringLiteral("Invalid block index: %1").arg(blockIndex));
        return false;
    }
    // Works on a copy so that a total rejected by setBlockElevatorCounts() leaves the stored list
    // as it was. With counts 2, 3 and a call for index 1 with 5, the list 2, 5 is checked as a
    // whole.
    QList<int> counts = m_blockElevatorCounts;
    counts[blockIndex] = count;
    return setBlockElevatorCounts(counts);
}

void ContractFormProvider::setContractStartDate(const QDateTime& date)
{
    m_contractStartDate = date;
    emit changed();
}

void ContractFormProvider::setContractEndDate(const QDateTime& date)
{
    m_contractEndDate = date;
    emit changed();
}

void ContractFormProvider::setMonthlyMaintenanceFee(double amount)
{
    m_monthlyMaintenanceFee = amount;
    emit changed();
}

void ContractFormProvider::setHasWarranty(bool hasWarranty)
{
    m_hasWarranty = hasWarranty;
    emit changed();
}

void ContractFormProvider::setContractTitle(const QString& title)
{
    m_contractTitle = title;
    emit changed();
}

void ContractFormProvider::setContractPdf(const QByteArray& pdf)
{
    m_contractPdf = pdf;
    emit changed();
}

void ContractFormProvider::setContractDetails(const QJsonObject& details)
{
    m_contractDetails = details;
    emit changed();
}

void ContractFormProvider::setContractPhotos(const QStringList& photos)
{
    m_contractPhotos = photos;
    emit changed();
}

void ContractFormProvider::setContractApproved(bool approved)
{
    m_contractApproved = approved;
    emit changed();
}

void ContractFormProvider::setSignature(const QString& signature)
{
    m_customerSignature = signature;
    emit changed();
}

void ContractFormProvider::setTechnicianSignature(const QString& signature)
{
    m_technicianSignature = signature;
    emit changed();
}

// Terms are numbered from 1 to 3. Another number stores nothing, though changed() is still
// emitted.
void ContractFormProvider::setSpecialTerm(int termNumber, const QString& text)
{
    switch (termNumber) {
    case 1:
        m_specialTerm1 = text;
        break;
    case 2:
        m_specialTerm2 = text;
        break;
    case 3:
        m_specialTerm3 = text;
        break;
    default:
        break;
    }
    emit changed();
}

void ContractFormProvider::setContractCompleted()
{
    m_isContractCompleted = true;
    emit changed();
}

// Only switches the mode; the spec list stays as it is. Totals and fees are read from the specs
// from then on, so an empty list then counts as zero elevators.
void ContractFormProvider::enableNewElevatorSpecsSystem()
{
    m_useNewElevatorSpecsSystem = true;
    emit changed();
}

void ContractFormProvider::clearElevatorSpecs()
{
    m_elevatorSpecs.clear();
    emit changed();
}

// Throws at the limit before touching the list, unlike setBlockElevatorCounts(), which reports a
// refusal through its return value. Callers need to handle the exception, whose text is in
// Turkish.
void ContractFormProvider::addElevatorSpec(const ElevatorTechnicalSpecs& spec)
{
    if (m_elevatorSpecs.size() >= kMaxElevators) {
        Logger::warning(QStringLiteral("Cannot add more elevators. Maximum limit reached: 15"));
        throw AppException(QStringLiteral("Maksimum 15 asansör eklenebilir"));
    }
    m_elevatorSpecs.append(spec);
    emit changed();
}

// Replaces the entire spec, including its id and serial number, so the caller passes a complete
// object and not just the edited fields. An index outside the list throws and changes nothing.
void ContractFormProvider::updateElevatorSpec(int index, const ElevatorTechnicalSpecs& spec)
{
    if (index < 0 || index >= m_elevatorSpecs.size()) {
        Logger::error(
            QStringLiteral("Invalid elevator spec index: %1 (total: %2)").arg(index).arg(m_elevatorSpecs.size()));
        throw AppException(QStringLiteral("Geçersiz asansör indeksi: %1").arg(index));
    }
    m_elevatorSpecs[index] = spec;
    emit changed();
}

// Expands the blocks into one (block name, serial) pair per elevator, in block order, and stops
// adding at the elevator limit. For a block A with count 2 and the single serial S1, it yields (A,
// S1) and (A, "A - Asansör 2"). Both initialising and refreshing the specs rely on this order
// being the same on each call.
QList<std::pair<QString, QString>> ContractFormProvider::blockElevatorIdentities() const
{
    QList<std::pair<QString, QString>> out;
    for (int block = 0; block < m_blockNames.size(); ++block) {
        const QString& blockName = m_blockNames.at(block);
        // A block without a stored count is taken to have one elevator, as the count list may be
        // shorter than the name list.
        const int count = block < m_blockElevatorCounts.size() ? m_blockElevatorCounts.at(block) : 1;
        const QStringList serials = m_blockElevatorSerialNumbers.value(block);
        for (int k = 0; k < count; ++k) {
            if (out.size() >= kMaxElevators) {
                Logger::warning(QStringLiteral("Reached maximum elevator limit during initialization"));
                // Leaves only the inner loop; later blocks still run through the outer one, but
                // the same check stops them before they append.
                break;
            }
            // An empty serial is treated like a missing one and gets a generated label numbered
            // from 1 within its block, which keeps the positions of the other serials intact.
            out.append({blockName, k < serials.size() && !serials.at(k).isEmpty()
                                       ? serials.at(k)
                                       : QStringLiteral("%1 - Asansör %2").arg(blockName).arg(k + 1)});
        }
    }
    return out;
}

// Discards the current specs and creates new ones that carry only a block name and a serial beyond
// what create() sets. Listeners are notified twice: first by clearElevatorSpecs() with an empty
// list, then once the new list is complete, so a handler must cope with the empty state in
// between.
void ContractFormProvider::initializeElevatorSpecsFromBlocks()
{
    clearElevatorSpecs();
    for (const auto& [blockName, serial] : blockElevatorIdentities()) {
        ElevatorTechnicalSpecs spec = ElevatorTechnicalSpecs::create(blockName);
        spec.serialNumber = serial;
        // Appends directly rather than through addElevatorSpec(), which would emit for each
        // elevator; the limit already holds because the pairs are capped.
        m_elevatorSpecs.append(spec);
    }
    m_useNewElevatorSpecsSystem = true;
    emit changed();
}

// Brings block names and serials up to date while keeping the other spec fields, such as brand,
// capacity and fee. Specs and pairs are matched purely by position.
void ContractFormProvider::refreshElevatorSpecIdentities()
{
    const QList<std::pair<QString, QString>> identities = blockElevatorIdentities();
    // With differing sizes the positions no longer correspond, so nothing is changed; a rebuild
    // from the blocks is needed in that case.
    if (identities.size() != m_elevatorSpecs.size())
        return;
    bool changedAny = false;
    for (qsizetype i = 0; i < identities.size(); ++i) {
        ElevatorTechnicalSpecs& spec = m_elevatorSpecs[i];
        if (spec.blockName != identities[i].first || spec.serialNumber != identities[i].second) {
            spec.blockName = identities[i].first;
            spec.serialNumber = identities[i].second;
            changedAny = true;
        }
    }
    if (changedAny)
        emit changed();
}

// Marks the start of a phone check and drops the previous outcome, so validateCustomerInfo()
// refuses the form until setPhoneValidationResult() arrives, unless an import carries the unknown
// marker as its phone.
void ContractFormProvider::setPhoneValidating()
{
    m_isPhoneValidating = true;
    m_isPhoneValidated = false;
    m_phoneValidationError.reset();
    emit changed();
}

// Validated means that the check has finished, not that the number is acceptable. A number that
// already exists is recorded as an error carrying the message; otherwise the message is ignored.
void ContractFormProvider::setPhoneValidationResult(bool exists, const QString& message)
{
    m_isPhoneValidating = false;
    m_isPhoneValidated = true;
    m_phoneValidationError = exists ? std::optional<QString>(message) : std::nullopt;
    emit changed();
}

void ContractFormProvider::resetPhoneValidation()
{
    m_isPhoneValidating = false;
    m_isPhoneValidated = false;
    m_phoneValidationError.reset();
    emit changed();
}

// There is no in-progress flag for identity, unlike for the phone, so a check still running does
// not block validateCustomerInfo(); only a finished one with an error does.
void ContractFormProvider::setIdentityValidating()
{
    m_isIdentityValidated = false;
    m_identityValidationError.reset();
    emit changed();
}

void ContractFormProvider::setIdentityValidationResult(bool exists, const QString& message)
{
    m_isIdentityValidated = true;
    m_identityValidationError = exists ? std::optional<QString>(message) : std::nullopt;
    emit changed();
}

void ContractFormProvider::resetForm()
{
    m_customerType.reset();
    m_customerName.reset();
    m_companyName.reset();
    m_identityNumber.reset();
    m_phone.reset();
    m_email.reset();
    m_smsNotification = false;
    m_emailNotification = false;

    m_customerId.reset();
    m_buildingId.reset();
    // Clearing the remembered pair makes newBuildingId() generate a new id for the next form even
    // if it concerns the same customer.
    m_newBuildingId = {};
    m_elevatorIds.reset();
    m_isImportMode = false;
    m_isContractCompleted = false;
    m_assignedTechnicianId.reset();
    m_cachedTechnicianName.reset();

    m_buildingName.clear();
    m_buildingAddress.clear();
    m_buildingProvince.clear();
    m_buildingDistrict.clear();
    m_buildingType = BuildingType::apartment;
    m_numberOfBlocks.reset();
    m_blockNames.clear();
    m_blockElevatorCounts.clear();
    m_blockElevatorSerialNumbers.clear();
    m_buildingTaxNumber.reset();
    m_buildingTaxOffice.reset();

    m_contractStartDate.reset();
    m_contractEndDate.reset();
    m_monthlyMaintenanceFee.reset();
    m_includeInMaintenance = false;
    m_includeVAT = false;
    m_hasWarranty = false;
    m_contractTitle.clear();
    m_specialTerm1.clear();
    m_specialTerm2.clear();
    m_specialTerm3.clear();
    m_contractApproved = false;
    m_customerSignature.reset();
    m_technicianSignature.reset();
    m_contractPdf.reset();
    m_contractDetails.reset();
    m_contractPhotos.clear();

    m_elevatorSpecs.clear();
    m_useNewElevatorSpecsSystem = false;
    // Emitted once, after the fields have been cleared, so listeners do not see a half-reset form.
    emit changed();
}

// ---------------------------------------------------------------- derived values

bool ContractFormProvider::isCompany() const
{
    return m_customerType == QStringLiteral("company");
}

// True only for a number that passes the format check after trimming; the import marker counts as
// not provided.
bool ContractFormProvider::isIdentityNumberProvided() const
{
    if (contractFormBlank(m_identityNumber))
        return false;
    const QString trimmed = m_identityNumber->trimmed();
    return trimmed != QLatin1String(Validators::importUnknown) && Validators::isValidTCIdentityNumber(trimmed);
}

QString ContractFormProvider::buildingTypeString() const
{
    return enumName(m_buildingType);
}

int ContractFormProvider::numberOfElevators() const
{
    int sum = 0;
    for (int count : m_blockElevatorCounts)
        sum += count;
    return sum;
}

// The two sources are never added together: with the specs system on, the block counts are ignored
// here even if they differ from the spec list.
int ContractFormProvider::totalElevatorCount() const
{
    return m_useNewElevatorSpecsSystem ? int(m_elevatorSpecs.size()) : numberOfElevators();
}

int ContractFormProvider::remainingElevatorSlots() const
{
    return kMaxElevators - totalElevatorCount();
}

double ContractFormProvider::totalMonthlyFeeFromSpecs() const
{
    double sum = 0.0;
    for (const ElevatorTechnicalSpecs& spec : m_elevatorSpecs)
        sum += spec.monthlyFee;
    return sum;
}

// Sums the fees of the individual specs in the specs system and otherwise uses the single fee
// entered for the contract, with 0 when none was entered.
double ContractFormProvider::contractMonthlyFee() const
{
    return m_useNewElevatorSpecsSystem ? totalMonthlyFeeFromSpecs() : m_monthlyMaintenanceFee.value_or(0.0);
}

// Cuts the flat id list into one comma-joined string per block, using the counts as slice lengths.
// Counts 2, 1 with ids a, b, c give "a, b" and "c". This requires the ids to be stored in block
// order.
QStringList ContractFormProvider::blockElevatorIds() const
{
    QStringList result;
    if (!m_elevatorIds)
        return result;
    const QStringList& ids = *m_elevatorIds;
    qsizetype offset = 0;
    for (int count : m_blockElevatorCounts) {
        // Ends once the ids are used up, so the result may have fewer entries than there are
        // blocks.
        if (offset >= ids.size())
            break;
        result.append(ids.mid(offset, qMax(0, count)).join(QStringLiteral(", ")));
        offset += count;
    }
    return result;
}

QStringList ContractFormProvider::getBlockElevatorSerialNumbers(int blockIndex) const
{
    return m_blockElevatorSerialNumbers.value(blockIndex);
}

QDateTime ContractFormProvider::elevatorContractStart() const
{
    return m_contractStartDate.value_or(FirmTime::now());
}

QDateTime ContractFormProvider::elevatorContractEnd() const
{
    // Without a chosen end date the term runs 365 days from the moment of the call, so the default
    // shifts with each call.
    return m_contractEndDate ? *m_contractEndDate : FirmTime::now().addSecs(kContractFormYearSeconds);
}

// ---------------------------------------------------------------- validators

bool ContractFormProvider::validateCustomerInfo() const
{
    // Also guarantees that m_phone holds a value, which the dereference further down depends on.
    if (contractFormBlank(m_customerName) || contractFormBlank(m_phone))
        return false;
    if (!contractFormBlank(m_identityNumber) && !(m_isImportMode && contractFormIsUnknownMarker(m_identityNumber))) {
        if (!Validators::isValidTCIdentityNumber(*m_identityNumber))
            return false;
        if (m_isIdentityValidated && m_identityValidationError)
            return false;
    }
    if (!contractFormBlank(m_email) && !(m_isImportMode && contractFormIsUnknownMarker(m_email))) {
        if (!Validators::isValidEmail(*m_email))
            return false;
    }
    // An imported customer with an unknown phone has no number to check, so the length and lookup
    // conditions below are skipped. This comes after the identity and email checks, which still
    // apply.
    if (m_isImportMode && contractFormIsUnknownMarker(m_phone))
        return true;
    if (Validators::digitsOnly(*m_phone).size() != 11)
        return false;
    // The phone has to have a finished check without an error; a number that was never checked is
    // refused as well.
    return !m_isPhoneValidating && m_isPhoneValidated && !m_phoneValidationError;
}

// An empty result means the step may proceed, and a string is the reason to show when it may not.
// Either an identity number or a building tax number is enough, and imports skip the requirement.
// Only presence is tested here, not format.
std::optional<QString> ContractFormProvider::canProceedToElevatorStep() const
{
    if (m_isImportMode)
        return std::nullopt;
    if (contractFormBlank(m_identityNumber) && contractFormBlank(m_buildingTaxNumber))
        return QString::fromUtf8(kIdentityOrTaxRequired);
    return std::nullopt;
}

// A total equal to the limit passes, as does an empty list, whose sum is 0.
bool ContractFormProvider::validateTotalElevatorCount(const QList<int>& counts)
{
    int sum = 0;
    for (int count : counts)
        sum += count;
    return sum <= kMaxElevators;
}

// Passes at once when the specs system is off. Otherwise there must be at least one spec, each
// must be valid on its own, and serial numbers must not repeat.
bool ContractFormProvider::validateElevatorSpecs() const
{
    if (!m_useNewElevatorSpecsSystem)
        return true;
    if (m_elevatorSpecs.isEmpty()) {
        Logger::error(QStringLiteral("No elevator specifications found"));
        return false;
    }
    for (qsizetype i = 0; i < m_elevatorSpecs.size(); ++i) {
        const ElevatorTechnicalSpecs& spec = m_elevatorSpecs.at(i);
        if (!spec.isValid()) {
            Logger::error(QStringLiteral("Invalid elevator spec at index %1: %2").arg(i).arg(spec.displayName()));
            return false;
        }
    }
    QSet<QString> seen;
    for (const ElevatorTechnicalSpecs& spec : m_elevatorSpecs) {
        // Several imported elevators may share the unknown marker, so it is left out of the
        // duplicate test.
        if (spec.serialNumber == QLatin1String(Validators::importUnknown))
            continue;
        if (seen.contains(spec.serialNumber)) {
            Logger::error(QStringLiteral("Duplicate elevator serial numbers found"));
            return false;
        }
        seen.insert(spec.serialNumber);
    }
    return true;
}

// ---------------------------------------------------------------- records

QString ContractFormProvider::technicianNameSync() const
{
    if (m_cachedTechnicianName && !m_cachedTechnicianName->isEmpty())
        return *m_cachedTechnicianName;
    return QString::fromUtf8(kDefaultTechnicianName);
}

// The service passed by the caller wins over the one from the constructor, which wins over the
// registry. Null is a possible result, so callers must check it.
EdgeFunctionService* ContractFormProvider::edgeFunctions(EdgeFunctionService* given) const
{
    if (given)
        return given;
    if (m_edge)
        return m_edge;
    ServiceLocator& registry = ServiceLocator::instance();
    if (registry.isRegistered<EdgeFunctionService>())
        return &registry.get<EdgeFunctionService>();
    return nullptr;
}

// Tries the cache, then the assigned or original technician by id, then the first user with the
// technician role, and finally the generic name. Names found by lookup are cached, but the generic
// name is not, so a later call tries again. Standard exceptions are logged and lead to the next
// option instead of reaching the caller.
OwnedTask<QString> ContractFormProvider::technicianName(EdgeFunctionService* given)
{
    if (m_cachedTechnicianName && !m_cachedTechnicianName->isEmpty())
        co_return *m_cachedTechnicianName;
    // the form may go while a lookup is under way
    QPointer<ContractFormProvider> self(this);
    // Held as a local so that it can still be returned after a wait without touching the object.
    const QString fallback = QString::fromUtf8(kDefaultTechnicianName);
    try {
        EdgeFunctionService* edge = edgeFunctions(given);
        if (!edge) {
            Logger::error(QStringLiteral("Could not determine technician name, using generic name"));
            co_return fallback;
        }
        // Copied before the first wait, because members may change or disappear while the reply is
        // pending. An assigned id, when set, takes precedence over the original one; if the
        // resulting id is empty, the lookup by id is skipped.
        const QString effectiveId = m_assignedTechnicianId.value_or(m_originalTechnicianId);
        if (!effectiveId.isEmpty()) {
            // This inner try keeps a failed lookup by id from ending the method, so the search by
            // role below still gets its turn.
            try {
                // built before the wait: literals inside a co_await expression trip the compiler
                const QJsonObject body = contractFormUserRequest(effectiveId);
                const QJsonObject reply = co_await edge->callFunction(contractFormFunction(), body);
                const QJsonValue name = reply.value(QStringLiteral("user")).toObject().value(QStringLiteral("name"));
                if (reply.contains(QStringLiteral("user")) && name.isString()) {
                    // After a wait, members are reached only through self, which turns null when
                    // the form is destroyed; the name is still returned in that case.
                    if (self)
                        self->m_cachedTechnicianName = name.toString();
                    Logger::info(QStringLiteral("Using technician name from effective ID: %1 (ID: %2)")
                                     .arg(name.toString(), effectiveId));
                    co_return name.toString();
                }
                if (reply.contains(QStringLiteral("error")))
                    Logger::error(QStringLiteral("Error fetching technician by effective ID: ") + effectiveId,
                                  reply.value(QStringLiteral("error")).toString());
            } catch (const std::exception& error) {
                Logger::error(QStringLiteral("Error fetching technician by effective ID: ") + effectiveId, error);
            }
        }
        Logger::warning(QStringLiteral("Looking up first technician as fallback"));
        try {
            const QJsonObject body = contractFormTechniciansRequest();
            const QJsonObject reply = co_await edge->callFunction(contractFormFunction(), body);
            const QJsonArray users = reply.value(QStringLiteral("users")).toArray();
            // With an empty or absent users array the name is an undefined-free null value, which
            // fails the isString() test and leads to the generic name.
            const QJsonValue name =
                users.isEmpty() ? QJsonValue() : users.first().toObject().value(QStringLiteral("name"));
            if (name.isString()) {
                if (self)
                    self->m_cachedTechnicianName = name.toString();
                Logger::warning(QStringLiteral("Using fallback technician name from database: ") + name.toString());
                co_return name.toString();
            }
            if (reply.contains(QStringLiteral("error")))
                Logger::error(QStringLiteral("Error fetching any technician as fallback"),
                              reply.value(QStringLiteral("error")).toString());
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Error fetching any technician as fallback"), error);
        }
        Logger::error(QStringLiteral("Could not determine technician name, using generic name"));
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("Error getting technician name"), error);
    }
    co_return fallback;
}

// Gives no record while the name is missing. Other gaps are filled: the identity number gets the
// unknown marker and absent text fields become empty strings.
std::optional<Customer> ContractFormProvider::customerProfile() const
{
    if (!m_customerName || m_customerName->isEmpty())
        return std::nullopt;
    try {
        Customer c;
        // Until a customer id is stored, each call produces a different id, so two profiles taken
        // from the same form do not match.
        c.id = m_customerId.value_or(Uuid::v4());
        c.fullName = *m_customerName;
        c.isActive = true;
        c.identityNumber = m_identityNumber.value_or(QString::fromLatin1(Validators::importUnknown));
        c.companyName = m_companyName.value_or(QString());
        c.phone = m_phone.value_or(QString());
        c.smsNotification = m_smsNotification;
        c.emailNotification = m_emailNotification;
        // A missing email is replaced by one built from the phone, or from the unknown marker when
        // there is no phone, followed by @ and the display domain.
        if (m_email && !m_email->isEmpty())
            c.email = *m_email;
        else
            c.email = (m_phone ? *m_phone : QString::fromLatin1(Validators::importUnknown)) + QLatin1Char('@') +
                      PhoneAuthHelper::displayDomain();
        c.createdAt = FirmTime::now();
        c.updatedAt = c.createdAt;
        c.status = QStringLiteral("active");
        c.title = QStringLiteral("Site Yöneticisi");
        c.isCompany = isCompany();
        return c;
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("Error creating customer profile"), error);
        return std::nullopt;
    }
}

// Needs only a building name. As with the customer, the id is new on each call until
// setCreatedIds() has stored one, and an unset block count becomes 1.
std::optional<Building> ContractFormProvider::building() const
{
    if (m_buildingName.isEmpty())
        return std::nullopt;
    try {
        Building b;
        b.id = m_buildingId.value_or(Uuid::v4());
        b.name = m_buildingName;
        b.address = m_buildingAddress;
        b.district = m_buildingDistrict;
        b.province = m_buildingProvince;
        b.numberOfFloors = 1;
        b.numberOfBlocks = m_numberOfBlocks.value_or(1);
        b.type = m_buildingType;
        b.elevatorIds = m_elevatorIds.value_or(QStringList());
        b.createdAt = FirmTime::now();
        b.updatedAt = b.createdAt;
        b.isActive = true;
        b.status = QStringLiteral("active");
        b.maintenanceNumber = QString();
        b.coordinateUpdateCount = 0;
        b.taxNumber = m_buildingTaxNumber;
        b.taxOffice = m_buildingTaxOffice;
        // the technician chosen on the review, else the one who made the contract
        b.primaryTechnicianId = m_assignedTechnicianId && !m_assignedTechnicianId->isEmpty() ? *m_assignedTechnicianId
                                                                                             : m_originalTechnicianId;
        return b;
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("Error creating building"), error);
        return std::nullopt;
    }
}

// Maps each spec to one elevator in list order, adding the address and contract dates that the
// whole building shares. An empty spec list gives an empty result regardless of the mode flag.
QList<Elevator> ContractFormProvider::elevators() const
{
    QList<Elevator> result;
    if (m_elevatorSpecs.isEmpty())
        return result;
    try {
        // Taken once before the loop so that all elevators of one call carry identical timestamps
        // and contract dates, even when the dates are defaults based on the current time.
        const QDateTime now = FirmTime::now();
        const QDateTime start = elevatorContractStart();
        const QDateTime end = elevatorContractEnd();
        for (qsizetype i = 0; i < m_elevatorSpecs.size(); ++i) {
            const ElevatorTechnicalSpecs& spec = m_elevatorSpecs.at(i);
            Elevator e;
            // The id comes from the spec, so repeated calls return the same elevator ids as long
            // as the specs are not rebuilt.
            e.id = spec.id;
            e.buildingId = m_buildingId.value_or(QString());
            e.buildingName = m_buildingName;
            e.buildingInfo = m_buildingName;
            e.serialNumber = spec.serialNumber;
            e.name = spec.serialNumber;
            e.brand = spec.brand;
            e.model = spec.model;
            e.type = spec.type;
            e.capacity = spec.capacity;
            e.numberOfStops = spec.numberOfStops;
            e.speed = spec.speed;
            e.ropeSize = spec.ropeSize;
            e.hasGear = spec.hasGear;
            e.hasMotor = spec.hasMotor;
            e.includeInMaintenance = spec.includeInMaintenance;
            e.hasWarranty = spec.hasWarranty;
            e.includeVAT = spec.includeVat;
            e.monthlyMaintenanceFee = spec.monthlyFee;
            e.warrantyEnd = spec.warrantyEndDate;
            e.province = m_buildingProvince;
            e.district = m_buildingDistrict;
            e.address = m_buildingAddress;
            e.qrCode = QString();
            e.labelColor = LabelColor::blue;
            e.status = QStringLiteral("active");
            e.needsMaintenance = false;
            e.isActive = true;
            e.managerName = QStringLiteral("Belirtilmemiş");
            e.managerContact = QStringLiteral("Belirtilmemiş");
            e.contractStart = start;
            e.contractEnd = end;
            e.createdAt = now;
            e.updatedAt = now;
            // The label uses the spec's own block name if it has one. Without it, a lone elevator
            // with serial S1 becomes "ANA Blok Asansör - S1", while the second of several with
            // serial S2 becomes "Blok 2 Asansör - S2", numbered by its position in the list.
            QString blockLabel;
            if (!spec.blockName.trimmed().isEmpty())
                blockLabel = spec.blockName;
            else if (m_elevatorSpecs.size() == 1)
                blockLabel = QStringLiteral("ANA Blok");
            else
                blockLabel = QStringLiteral("Blok %1").arg(i + 1);
            e.rawCustomLabel = blockLabel + QStringLiteral(" Asansör - ") + spec.serialNumber;
            result.append(e);
        }
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("Error creating elevators list"), error);
        // Drops what was built so far, so callers get either the complete list or an empty one.
        return {};
    }
    return result;
}

// With specs in use, the answer is true only if every elevator is included; one exception makes it
// false.
bool ContractFormProvider::includeInMaintenance() const
{
    // The empty list has to be handled first, because all_of over no elements is true and would
    // override the stored flag.
    if (!m_useNewElevatorSpecsSystem || m_elevatorSpecs.isEmpty())
        return m_includeInMaintenance;
    return std::all_of(m_elevatorSpecs.cbegin(), m_elevatorSpecs.cend(),
                       [](const ElevatorTechnicalSpecs& s) { return s.includeInMaintenance; });
}

// Follows the same rule as includeInMaintenance(): all specs must include VAT, and the stored flag
// decides when there are none or the system is off.
bool ContractFormProvider::includeVAT() const
{
    if (!m_useNewElevatorSpecsSystem || m_elevatorSpecs.isEmpty())
        return m_includeVAT;
    return std::all_of(m_elevatorSpecs.cbegin(), m_elevatorSpecs.cend(),
                       [](const ElevatorTechnicalSpecs& s) { return s.includeVat; });
}

// Builds a new contract object with a new id on each call, so a caller that needs a stable id has
// to keep the returned object. The title is derived from the building name, or is a general
// Turkish title when that is empty.
QJsonObject ContractFormProvider::getContractData() const
{
    QJsonObject details{{QStringLiteral("includeVAT"), includeVAT()},
                        {QStringLiteral("includeInMaintenance"), includeInMaintenance()},
                        {QStringLiteral("buildingType"), buildingTypeString()},
                        {QStringLiteral("elevatorType"), QStringLiteral("passenger")}};
    return QJsonObject{
        {QStringLiteral("id"), Uuid::v4()},
        {QStringLiteral("documentNumber"), QString()},
        {QStringLiteral("title"), m_buildingName.isEmpty() ? QStringLiteral("Asansör Bakım Sözleşmesi")
                                                           : m_buildingName + QStringLiteral(" Sözleşmesi")},
        {QStringLiteral("startDate"), DateTimeUtils::toIso(elevatorContractStart())},
        {QStringLiteral("endDate"), DateTimeUtils::toIso(elevatorContractEnd())},
        {QStringLiteral("monthlyMaintenanceFee"), m_monthlyMaintenanceFee.value_or(0.0)},
        {QStringLiteral("hasWarranty"), m_hasWarranty},
        {QStringLiteral("warrantyEndDate"), QJsonValue::Null},
        {QStringLiteral("contractDetails"), details},
    };
}

// An invalid QVariant signals that no details were set, which differs from a valid but empty map
// for an empty object.
QVariant ContractFormProvider::contractDetailsVariant() const
{
    return m_contractDetails ? QVariant(m_contractDetails->toVariantMap()) : QVariant();
}
