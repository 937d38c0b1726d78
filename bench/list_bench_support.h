#pragma once

// What the list benchmarks share: elevator rows as the lists show them, the
// search texts, the kit's table model over them and the entry of a widget
// benchmark program (offscreen unless told otherwise).

#include "components/data_table.h"
#include "theme/app_colors.h"
#include "utils/display_utils.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>

namespace bench {

struct ElevatorRow {
    QString id;
    QString name;
    QString building;
    QString district;
    QString status;
    double fee;
};

inline const QStringList& districts()
{
    static const QStringList names{"Bornova", "Karşıyaka", "Konak", "Buca", "Çiğli", "Bayraklı", "Gaziemir", "Narlıdere"};
    return names;
}

// Searches that find some rows each: names, buildings, districts.
inline const QStringList& queries()
{
    static const QStringList texts{"şişli", "bornova", "asansör 01", "yapı 12"};
    return texts;
}

inline QList<ElevatorRow> elevatorRows(int count)
{
    QList<ElevatorRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append({QString::number(i), QStringLiteral("Asansör %1").arg((i * 7919) % count, 5, 10, QLatin1Char('0')),
                     QStringLiteral("Yapı %1 Şişli Apt.").arg(i / 3), districts()[i % districts().size()],
                     i % 5 == 0 ? QStringLiteral("Arızalı") : QStringLiteral("Çalışıyor"), 750.0 + (i % 40) * 25.5});
    return rows;
}

// The list search: name, building or district holds the text (Turkish letters folded).
inline bool matches(const ElevatorRow& r, const QString& query)
{
    return StringUtils::containsTurkish(r.name, query) || StringUtils::containsTurkish(r.building, query) ||
           StringUtils::containsTurkish(r.district, query);
}

inline RowTableModel<ElevatorRow>* elevatorModel(QObject* parent = nullptr)
{
    using Row = ElevatorRow;
    return new RowTableModel<Row>(
        {
            {{"name", "Asansör", 3, 0, true}, [](const Row& r) { return TableCell::plain(r.name, QColor(), true); }},
            {{"building", "Yapı", 3}, [](const Row& r) { return TableCell::plain(r.building); }},
            {{"district", "İlçe", 2}, [](const Row& r) { return TableCell::dot(r.district, AppColors::info); }},
            {{"status", "Durum", 2},
             [](const Row& r) {
                 return TableCell::status(r.status,
                                          r.status == "Arızalı" ? AppColors::statusPending : AppColors::statusCompleted);
             }},
            {{"fee", "Aylık Ücret", 2}, [](const Row& r) { return TableCell::plain(DisplayUtils::formatMonthlyFee(r.fee)); }},
        },
        parent);
}

inline int runWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
