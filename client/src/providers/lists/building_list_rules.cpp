#include "providers/lists/building_list_rules.h"

#include "theme/shades.h"
#include "utils/display_utils.h"
#include "utils/distinct_sorted.h"
#include "utils/logger.h"
#include "utils/phone_auth_helper.h"

#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace BuildingListRules {

QList<std::pair<BuildingSort, QString>> sortNames()
{
    return {{BuildingSort::name, "name"}, {BuildingSort::date, "date"}, {BuildingSort::elevatorCount, "elevatorCount"}};
}

QList<std::pair<BuildingStatusFilter, QString>> statusNames()
{
    using S = BuildingStatusFilter;
    return {{S::all, "all"}, {S::active, "active"}, {S::inactive, "inactive"}};
}

QString label(BuildingSort value)
{
    switch (value) {
    case BuildingSort::name: return QStringLiteral("İsim");
    case BuildingSort::date: return QStringLiteral("Kayıt Tarihi");
    case BuildingSort::elevatorCount: return QStringLiteral("Asansör Sayısı");
    }
    return {};
}

QString label(BuildingStatusFilter value)
{
    switch (value) {
    case BuildingStatusFilter::all: return QStringLiteral("Tümü");
    case BuildingStatusFilter::active: return QStringLiteral("Aktif");
    case BuildingStatusFilter::inactive: return QStringLiteral("Pasif");
    }
    return {};
}

bool periodicDone(const PeriodicCount& c) { return c.total > 0 && c.completed >= c.total; }

bool passes(const Building& b, const Filters& f, const SideData& side)
{
    if (!f.search.isEmpty() && !StringUtils::containsTurkish(b.name, f.search) &&
        !StringUtils::containsTurkish(b.address, f.search) && !StringUtils::containsTurkish(b.district, f.search))
        return false;
    if (f.district && *f.district != b.district)
        return false;
    if (f.technicianId && *f.technicianId != b.primaryTechnicianId)
        return false;
    if (f.status == BuildingStatusFilter::active && b.status != QLatin1String("active"))
        return false;
    if (f.status == BuildingStatusFilter::inactive && b.status != QLatin1String("inactive"))
        return false;
    if (f.maintenance == PeriodicMaintenanceFilter::all)
        return true;
    const auto entry = side.periodic.constFind(b.id);
    if (entry == side.periodic.constEnd())
        return side.periodicLoading || f.maintenance == PeriodicMaintenanceFilter::notCompleted;
    const bool done = periodicDone(*entry);
    return f.maintenance == PeriodicMaintenanceFilter::completed ? done : !done;
}

int activeElevatorCount(const Building& b, const SideData& side)
{
    const auto found = side.elevatorCounts.constFind(b.id);
    return found != side.elevatorCounts.constEnd() ? *found : static_cast<int>(b.elevatorIds.size());
}

QList<Building> filterAndSort(const QList<Building>& buildings, const Filters& f, const SideData& side)
{
    QList<Building> out;
    for (const Building& b : buildings)
        if (passes(b, f, side))
            out.append(b);
    const auto less = [&f, &side](const Building& x, const Building& y) {
        switch (f.sortBy) {
        case BuildingSort::name: return x.name < y.name; // character codes, as the list promises
        case BuildingSort::date: return x.createdAt < y.createdAt;
        case BuildingSort::elevatorCount: return activeElevatorCount(x, side) < activeElevatorCount(y, side);
        }
        return false;
    };
    if (f.ascending)
        std::stable_sort(out.begin(), out.end(), less);
    else
        std::stable_sort(out.begin(), out.end(), [&less](const Building& x, const Building& y) { return less(y, x); });
    return out;
}

QStringList districtsOf(const QList<Building>& buildings)
{
    return distinctSorted(buildings, &Building::district);
}

double parsePriceString(const QString& text)
{
    QString t = text;
    t.remove(QStringLiteral("₺"));
    t = t.trimmed();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok) {
        Logger::error(QStringLiteral("Error parsing price string: ") + text, QStringLiteral("not a number"));
        return 0;
    }
    return value;
}

void applyFeeRow(const QString& buildingId, const QJsonObject& row, SideData& side)
{
    const QJsonValue value = row.value(QStringLiteral("totalPriceValue"));
    const QJsonValue priceText = row.value(QStringLiteral("totalPrice"));
    double fee = 0;
    if (value.isDouble())
        fee = value.toDouble();
    else if (priceText.isString())
        fee = parsePriceString(priceText.toString());
    side.fees.insert(buildingId, fee);

    const QJsonValue count = row.contains(QStringLiteral("elevatorCountValue")) ? row.value(QStringLiteral("elevatorCountValue"))
                                                                                 : row.value(QStringLiteral("activeElevatorCount"));
    if (count.isDouble()) {
        side.elevatorCounts.insert(buildingId, static_cast<int>(std::lround(count.toDouble())));
    } else if (row.value(QStringLiteral("elevatorCount")).isString()) {
        bool ok = false;
        const int n = row.value(QStringLiteral("elevatorCount")).toString().toInt(&ok);
        side.elevatorCounts.insert(buildingId, ok ? n : 0);
    }
    const QString name = row.value(QStringLiteral("managerName")).toString();
    const QString phone = row.value(QStringLiteral("managerPhone")).toString();
    if (!name.isEmpty())
        side.managerNames.insert(buildingId, name);
    if (!phone.isEmpty())
        side.managerPhones.insert(buildingId, phone);
}

double calculateTotalPrice(const QList<Elevator>& elevators, const QList<Contract>& activeContracts)
{
    if (elevators.isEmpty())
        return 0;
    bool vatIncluded = true;
    if (!activeContracts.isEmpty()) {
        const QJsonValue info = activeContracts.first().contractDetails.value(QStringLiteral("contractInfo"));
        if (info.isObject() && info.toObject().contains(QStringLiteral("includeVAT")))
            vatIncluded = info.toObject().value(QStringLiteral("includeVAT")).toBool();
    }
    double sum = 0;
    for (const Elevator& e : elevators)
        sum += e.monthlyMaintenanceFee;
    return vatIncluded ? sum : sum * 1.2;
}

QString periodicText(const QString& buildingId, const SideData& side)
{
    const auto s = side.periodic.constFind(buildingId);
    if (s != side.periodic.constEnd() && s->total != 0)
        return (s->completed < s->total ? QStringLiteral("Yapılmadı") : QStringLiteral("Yapıldı")) +
               QStringLiteral(" (%1/%2)").arg(s->completed).arg(s->total);
    return side.periodicLoading ? QStringLiteral("Kontrol ediliyor") : QStringLiteral("0/0");
}

QColor periodicColor(const QString& buildingId, const SideData& side)
{
    const auto s = side.periodic.constFind(buildingId);
    const bool absent = s == side.periodic.constEnd();
    const PeriodicCount c = absent ? PeriodicCount{} : *s;
    if (c.total == 0 || (side.periodicLoading && absent))
        return Shades::grey600;
    return c.completed < c.total ? Shades::red500 : Shades::green500;
}

QString capitalizeText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toUpper(t.left(1)) + t.mid(1);
}

QString periodicColumnTitle(int month)
{
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return QStringLiteral("P. Bakım (") + capitalizeText(turkish.standaloneMonthName(month, QLocale::LongFormat)) +
           QStringLiteral(")");
}

QString technicianName(const Building& b, const QList<Technician>& technicians)
{
    return listedTechnicianName(technicians, b.primaryTechnicianId).value_or(QStringLiteral("Atanmamış"));
}

namespace {

// The fee snapshot's value first, then the building's own, else "-".
QString managerValue(const QString& fromFees, const QString& held)
{
    if (!fromFees.isEmpty())
        return fromFees;
    return held.isEmpty() ? QStringLiteral("-") : held;
}

} // namespace

QString managerName(const Building& b, const SideData& side)
{
    return managerValue(side.managerNames.value(b.id), b.manager ? b.manager->fullName : QString());
}

QString managerPhone(const Building& b, const SideData& side)
{
    return managerValue(side.managerPhones.value(b.id), b.manager ? b.manager->phone : QString());
}

QString countWithFee(const Building& b, const SideData& side)
{
    const int n = activeElevatorCount(b, side);
    const auto fee = side.fees.constFind(b.id);
    if (fee != side.fees.constEnd() && *fee != 0)
        return QStringLiteral("%1 Asansör (%2)").arg(n).arg(DisplayUtils::formatMonthlyFee(*fee));
    return QStringLiteral("%1 Asansör").arg(n);
}

ColouredText tableStatus(const Building& b)
{
    return b.status == QLatin1String("active") ? ColouredText{QStringLiteral("Aktif"), Shades::green500}
                                               : ColouredText{QStringLiteral("Pasif"), Shades::red500};
}

ColouredText badgeStatus(const Building& b)
{
    if (b.status == QLatin1String("active"))
        return {QStringLiteral("Aktif"), Shades::green500};
    if (b.status == QLatin1String("inactive"))
        return {QStringLiteral("Pasif"), Shades::grey500};
    return {b.status, Shades::blue500};
}

QStringList excelHeaders()
{
    return {"Yapı Adı",           "Atanmış Teknisyen",         "Yapı Yöneticisi E-mail", "Garanti",
            "İnşaat (Firma Adı)", "Dur./Ad.",                  "Birim Fiyatı (KDV Dahil)", "Toplam (KDV Dahil)",
            "Açık Adres",         "İlçe",                      "Yönetici",               "Telefon"};
}

QStringList pdfHeaders()
{
    return {"Yapı Adı", "Teknisyen", "Email", "Garanti", "Firma",    "Dur./Ad.",
            "Birim Fiyat", "Toplam", "Adres", "İlçe",    "Yönetici", "Telefon"};
}

QMap<int, double> pdfColumnWidths()
{
    const QList<double> widths{0.8, 0.4, 0.8, 0.7, 0.6, 0.4, 0.5, 0.7, 0.5, 0.5, 0.4};
    QMap<int, double> map;
    for (int i = 0; i < widths.size(); ++i)
        map.insert(i, widths[i]);
    return map;
}

namespace {

QString textOf(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(static_cast<qint64>(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

QString priceOf(const QJsonValue& v)
{
    if (v.isUndefined() || v.isNull())
        return QStringLiteral("₺0,00");
    QString t = textOf(v);
    if (t.startsWith(QLatin1Char('?')))
        t.replace(0, 1, QStringLiteral("₺"));
    return t;
}

} // namespace

QStringList exportRow(const QJsonObject& row)
{
    const auto present = [&row](const char* key) {
        const QJsonValue v = row.value(QLatin1String(key));
        return !v.isUndefined() && !v.isNull();
    };
    const auto value = [&row](const char* key) { return textOf(row.value(QLatin1String(key))); };
    QString technician = value("technicianName");
    // the export read writes its own "Atanmamis" without the dotless ı
    const bool unassigned = !present("technicianName") || technician == QLatin1String("Atanmamis") ||
                            technician == QStringLiteral("Atanmamış");
    technician = unassigned ? QStringLiteral("Atanmamış") : formatTechnicianName(technician);
    const QString email = value("managerEmail");
    QString warranty = QStringLiteral("Bilinmiyor");
    if (present("warrantyInfo")) {
        warranty = value("warrantyInfo");
        warranty.replace(QStringLiteral("garantisi bitmi?"), QStringLiteral("garantisi bitmiş"));
        warranty.replace(QStringLiteral("Asans?r"), QStringLiteral("Asansör"));
    }
    const QString floors = present("floorInfo") ? value("floorInfo") : QStringLiteral("0");
    const QString count = present("elevatorCount") ? value("elevatorCount") : QStringLiteral("0");
    return {value("buildingName"),
            technician,
            email.isEmpty() ? QString() : formatEmail(email),
            warranty,
            value("companyName"),
            floors + QLatin1Char('/') + count,
            priceOf(row.value(QStringLiteral("unitPrice"))),
            priceOf(row.value(QStringLiteral("totalPrice"))),
            value("address"),
            value("district"),
            value("managerName"),
            value("managerPhone")};
}

QString formatTechnicianName(const QString& name)
{
    const QStringList parts = name.trimmed().split(QLatin1Char(' '));
    if (parts.size() < 2)
        return name;
    const QString last = parts.last();
    return parts.first() + QLatin1Char(' ') + (last.isEmpty() ? QString() : last.left(1) + QLatin1Char('.'));
}

QString formatEmail(const QString& email)
{
    if (email.toLower().contains(QLatin1Char('@') + PhoneAuthHelper::displayDomain().toLower()))
        return QStringLiteral("-");
    return email;
}

QString filterInfo(const Filters& f, const QList<Technician>& technicians)
{
    QStringList parts;
    if (!f.search.isEmpty())
        parts.append(QStringLiteral("Arama: ") + f.search);
    if (f.district)
        parts.append(QStringLiteral("İlçe: ") + *f.district);
    if (f.technicianId)
        for (const Technician& t : technicians)
            if (t.id == *f.technicianId) {
                parts.append(QStringLiteral("Teknisyen: ") + t.name);
                break;
            }
    if (f.status != BuildingStatusFilter::all)
        parts.append(QStringLiteral("Durum: ") + label(f.status));
    if (f.maintenance != PeriodicMaintenanceFilter::all)
        parts.append(QStringLiteral("Bakim: ") + ElevatorListRules::label(f.maintenance));
    if (f.sortBy != BuildingSort::name)
        parts.append(QStringLiteral("Siralama: ") + label(f.sortBy));
    return parts.join(QStringLiteral(", "));
}

QString fileStem(const QString& info, const QDate& today)
{
    QString stem = QStringLiteral("Aktif_Yapilar");
    if (!info.isEmpty())
        stem += QLatin1Char('_') + info;
    return stem + QLatin1Char('_') + today.toString(QStringLiteral("dd_MM_yyyy"));
}

} // namespace BuildingListRules
