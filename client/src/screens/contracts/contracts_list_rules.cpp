/*
 * Turns contracts and a set of choices into what the screens show: which contracts remain, in what
 * order, and with which texts, colours and icons. filterAndSort serves the full list, through
 * passes and then a comparison picked by the sort; customerContracts is a shorter path with
 * neither warranty nor sort. The functions keep no state of their own, and the ones whose answer
 * depends on the present moment take it as an argument.
 */
#include "screens/contracts/contracts_list_rules.h"

#include "theme/app_colors.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <algorithm>

namespace ContractsListRules {

namespace {

// fromRgba reads the number as alpha, red, green and blue, so the leading FF means full opacity.
const QColor kContractsListGreen = QColor::fromRgba(0xFF388E3C);
const QColor kContractsListRed = QColor::fromRgba(0xFFD32F2F);
const QColor kContractsListGrey = QColor::fromRgba(0xFF9E9E9E);

// The query has to come in lower case: only the text is lowered here, which lets callers convert a
// query once for several fields. The query "ab" finds "AB-12"; "AB" passed as it is would not.
bool contractsListContains(const QString& text, const QString& lowerQuery)
{
    return text.toLower().contains(lowerQuery);
}

// Strictly less, as std::stable_sort requires: equal keys give false both ways round. Texts are
// compared by character code, so upper-case Latin letters come before lower-case ones.
bool contractsListLess(const Contract& a, const Contract& b, ContractSort sort)
{
    switch (sort) {
    case ContractSort::title:
        return a.title < b.title;
    case ContractSort::documentNumber:
        return a.documentNumber < b.documentNumber;
    case ContractSort::customerName:
        return a.customerName < b.customerName;
    case ContractSort::buildingName:
        return a.buildingName < b.buildingName;
    case ContractSort::startDate:
        return a.contractStartDate < b.contractStartDate;
    case ContractSort::endDate:
        return a.contractEndDate < b.contractEndDate;
    case ContractSort::monthlyFee:
        return a.monthlyMaintenanceFee < b.monthlyMaintenanceFee;
    case ContractSort::createdAt:
        return a.createdAt < b.createdAt;
    }
    // Reached only by a value outside the enumeration; all contracts then count as equal and the
    // stable sort leaves their order alone.
    return false;
}

} // namespace

// The list screen saves its choice under these names, so a renamed one no longer matches what was
// saved. They are not the contract's own status texts: the choice is "pendingSignatures", while
// passes compares the contract with "pending_signatures".
QList<std::pair<ContractStatusFilter, QString>> statusNames()
{
    using S = ContractStatusFilter;
    return {{S::all, QStringLiteral("all")},
            {S::active, QStringLiteral("active")},
            {S::expired, QStringLiteral("expired")},
            {S::cancelled, QStringLiteral("cancelled")},
            {S::pendingSignatures, QStringLiteral("pendingSignatures")},
            {S::renewed, QStringLiteral("renewed")}};
}

QList<std::pair<WarrantyFilter, QString>> warrantyNames()
{
    using W = WarrantyFilter;
    return {{W::all, QStringLiteral("all")}, {W::hasWarranty, QStringLiteral("hasWarranty")},
            {W::noWarranty, QStringLiteral("noWarranty")}};
}

QList<std::pair<ContractSort, QString>> sortNames()
{
    using C = ContractSort;
    return {{C::title, QStringLiteral("title")},
            {C::documentNumber, QStringLiteral("documentNumber")},
            {C::customerName, QStringLiteral("customerName")},
            {C::buildingName, QStringLiteral("buildingName")},
            {C::startDate, QStringLiteral("startDate")},
            {C::endDate, QStringLiteral("endDate")},
            {C::monthlyFee, QStringLiteral("monthlyFee")},
            {C::createdAt, QStringLiteral("createdAt")}};
}

// Besides being shown, a label is accepted when the list screen restores a saved choice, so two
// values of one enumeration must not share a label.
QString label(ContractStatusFilter value)
{
    switch (value) {
    case ContractStatusFilter::all:
        return QStringLiteral("Tümü");
    case ContractStatusFilter::active:
        return QStringLiteral("Aktif");
    case ContractStatusFilter::expired:
        return QStringLiteral("Süresi Dolmuş");
    case ContractStatusFilter::cancelled:
        return QStringLiteral("İptal Edilmiş");
    case ContractStatusFilter::pendingSignatures:
        return QStringLiteral("İmza Bekliyor");
    case ContractStatusFilter::renewed:
        return QStringLiteral("Yenilenmiş");
    }
    // The switch has no default branch, which lets a compiler that checks enumerations point out a
    // value without a label; this line answers for a value outside the enumeration.
    return {};
}

QString label(WarrantyFilter value)
{
    switch (value) {
    case WarrantyFilter::all:
        return QStringLiteral("Tümü");
    case WarrantyFilter::hasWarranty:
        return QStringLiteral("Garantili");
    case WarrantyFilter::noWarranty:
        return QStringLiteral("Garantisiz");
    }
    return {};
}

QString label(ContractSort value)
{
    switch (value) {
    case ContractSort::title:
        return QStringLiteral("Başlık");
    case ContractSort::documentNumber:
        return QStringLiteral("Belge No");
    case ContractSort::customerName:
        return QStringLiteral("Müşteri");
    case ContractSort::buildingName:
        return QStringLiteral("Bina");
    case ContractSort::startDate:
        return QStringLiteral("Başlangıç Tarihi");
    case ContractSort::endDate:
        return QStringLiteral("Bitiş Tarihi");
    case ContractSort::monthlyFee:
        return QStringLiteral("Aylık Ücret");
    case ContractSort::createdAt:
        return QStringLiteral("Oluşturulma Tarihi");
    }
    return {};
}

// The search, the status and the warranty must all agree, while within the search one of four
// fields is enough. With the search "plaza", status active and noWarranty, a contract passes if a
// field holds "plaza", its stored status is "active" and hasWarranty is false.
bool passes(const Contract& c, const Filters& filters)
{
    if (!filters.search.isEmpty()) {
        const QString q = filters.search.toLower();
        if (!contractsListContains(c.title, q) && !contractsListContains(c.documentNumber, q) &&
            !contractsListContains(c.customerName, q) && !contractsListContains(c.buildingName, q))
            return false;
    }
    // The stored status only: an active contract past its end stays active here.
    switch (filters.status) {
    case ContractStatusFilter::all:
        break;
    case ContractStatusFilter::active:
        if (c.status != QLatin1String("active"))
            return false;
        break;
    case ContractStatusFilter::expired:
        if (c.status != QLatin1String("expired"))
            return false;
        break;
    case ContractStatusFilter::cancelled:
        if (c.status != QLatin1String("cancelled"))
            return false;
        break;
    case ContractStatusFilter::pendingSignatures:
        if (c.status != QLatin1String("pending_signatures"))
            return false;
        break;
    case ContractStatusFilter::renewed:
        if (c.status != QLatin1String("renewed"))
            return false;
        break;
    }
    // Goes by the contract's flag and not by the summary over its elevators that warrantyInfo may
    // use.
    if (filters.warranty == WarrantyFilter::hasWarranty && !c.hasWarranty)
        return false;
    if (filters.warranty == WarrantyFilter::noWarranty && c.hasWarranty)
        return false;
    return true;
}

// Filters first, so only the contracts that remain are sorted. Descending order swaps the
// arguments of the comparison instead of reversing the result, so ties keep their incoming order
// both ways: A and B with equal fees, given as A, B, come out as A, B in either direction.
QList<Contract> filterAndSort(const QList<Contract>& contracts, const Filters& filters)
{
    QList<Contract> out;
    for (const Contract& c : contracts)
        if (passes(c, filters))
            out.append(c);
    const ContractSort sort = filters.sort;
    if (filters.ascending)
        std::stable_sort(out.begin(), out.end(),
                         [sort](const Contract& a, const Contract& b) { return contractsListLess(a, b, sort); });
    else
        std::stable_sort(out.begin(), out.end(),
                         [sort](const Contract& a, const Contract& b) { return contractsListLess(b, a, sort); });
    return out;
}

// A search together with status active and any warranty gives 2, whatever the sort is.
int activeFilterCount(const Filters& filters)
{
    return (filters.search.isEmpty() ? 0 : 1) + (filters.status == ContractStatusFilter::all ? 0 : 1) +
           (filters.warranty == WarrantyFilter::all ? 0 : 1);
}

// Keeps the order of the list given. The status is compared as the contract stores it, so waiting
// for signatures is asked for as "pending_signatures", not by the filter's saved name.
QList<Contract> customerContracts(const QList<Contract>& contracts, const QString& status, const QString& search)
{
    const QString q = search.toLower();
    QList<Contract> out;
    for (const Contract& c : contracts) {
        if (status != QLatin1String("all") && c.status != status)
            continue;
        // Every contract is the customer's own, so his name is not searched.
        if (!q.isEmpty() && !contractsListContains(c.title, q) && !contractsListContains(c.documentNumber, q) &&
            !contractsListContains(c.buildingName, q))
            continue;
        out.append(c);
    }
    return out;
}

// The answer comes from one of two sources: the summary over the elevators for contracts in the
// new format, otherwise the contract's flag and end date.
WarrantyInfo warrantyInfo(const Contract& contract, const QDateTime& now, const QString& screen)
{
    WarrantyInfo info;
    try {
        if (contract.usesNewElevatorSpecsFormat()) {
            const ContractWarrantySummary summary = contract.warrantySummary();
            const int total = summary.totalElevators;
            const int with = summary.elevatorsWithWarranty;
            const bool any = summary.hasAnyWarranty;
            // In "%%3" the first sign stays as it is and %3 is the marker, which puts the percent
            // sign ahead of the number: 2 of 3 elevators with a percentage of 67 read "Garanti:
            // 2/3 asansör (%67)".
            if (total > 0 && any)
                info.text = QStringLiteral("Garanti: %1/%2 asansör (%%3)").arg(with).arg(total).arg(summary.warrantyPercentage);
            else if (total > 0)
                info.text = QStringLiteral("Garantisiz");
            else
                info.text = QStringLiteral("Asansör bulunamadı");
            // The two counts are filled in this branch alone and stay without a value for a
            // contract-wide warranty.
            info.hasWarranty = any;
            info.totalElevators = total;
            info.elevatorsWithWarranty = with;
        } else if (contract.hasWarranty) {
            info.hasWarranty = true;
            // Has to come first, as the branches below dereference the date. Without a usable end
            // the warranty is shown with no count of days.
            if (!contract.warrantyEndDate || !contract.warrantyEndDate->isValid()) {
                info.text = QStringLiteral("Garantili");
            } else if (*contract.warrantyEndDate < now) {
                // Whole days, rounded down: 36 hours past the end are 129600 / 86400 = 1, and five
                // hours past it are 0.
                const qint64 days = contract.warrantyEndDate->secsTo(now) / 86400;
                info.text = QStringLiteral("Garanti Süresi Doldu (%1 gün önce)").arg(days);
                info.isExpired = true;
            } else {
                const qint64 days = now.secsTo(*contract.warrantyEndDate) / 86400;
                // Only more than 30 whole days read as covered; 30 days and 23 hours left count as
                // 30 and read as running out. An end exactly at now is not expired and shows 0
                // days left.
                info.text = days > 30 ? QStringLiteral("Garantili (%1 gün kaldı)").arg(days)
                                      : QStringLiteral("Garanti Süresi Dolacak (%1 gün kaldı)").arg(days);
            }
        } else {
            info.text = QStringLiteral("Garantisiz");
        }
        // Set last, so an info counts as computed only when every step before it went through.
        info.empty = false;
    } catch (...) {
        Logger::error(screen + QStringLiteral(" - Error getting warranty info for contract ") + contract.id,
                      std::current_exception());
        // A fresh value and not info, which may be half filled by now.
        return WarrantyInfo{};
    }
    return info;
}

// The order of the questions decides when several hold: active goes before expired and expired
// before cancelled, and the primary colour is for what remains. cardIcon asks in the same order,
// so a change belongs in both to keep colour and icon in step.
QColor cardColor(const Contract& contract, const QDateTime& now)
{
    if (contract.isActive(now))
        return kContractsListGreen;
    if (contract.isExpired(now))
        return kContractsListRed;
    if (contract.isCancelled())
        return kContractsListGrey;
    return AppColors::primary;
}

QString cardIcon(const Contract& contract, const QDateTime& now)
{
    if (contract.isActive(now))
        return QStringLiteral("check_circle");
    if (contract.isExpired(now))
        return QStringLiteral("event_busy");
    if (contract.isCancelled())
        return QStringLiteral("cancel");
    return QStringLiteral("description");
}

// Here cancelled contracts share the grey with all that are neither active nor expired, where
// cardColor tells them apart.
QColor statusColor(const Contract& contract, const QDateTime& now)
{
    if (contract.isActive(now))
        return kContractsListGreen;
    if (contract.isExpired(now))
        return kContractsListRed;
    return kContractsListGrey;
}

// Converted to the firm's zone before formatting, as the calendar day may differ: in a zone three
// hours ahead of UTC, 22:30 UTC on 31 May prints as 1 June. An invalid date gives a dash.
QString tableDate(const QDateTime& date)
{
    return date.isValid() ? date.toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

QString cardDate(const QDateTime& date)
{
    return date.isValid() ? date.toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("-");
}

// Two decimals with a dot and no grouping, whatever the locale: 1234.5 gives "₺1234.50".
QString fee(double lira)
{
    return QStringLiteral("₺") + QString::number(lira, 'f', 2);
}

} // namespace ContractsListRules
