#pragma once

// The technician's steps in the field, free of any test framework so that the
// benchmarks drive the program the same way: which elevator he is at, the
// scanner from the drawer, and the steps of the running maintenance page.

#include "e2e/e2e_flow.h"

#include "db/pg.h"

#include <functional>

namespace e2e {

// SQL as the database owner on the firm's database.
using FirmSql = std::function<backend::PgResult(const QByteArray&, const backend::PgParams&)>;

struct ElevatorAtHand {
    QString id;
    double latitude = 0, longitude = 0;  // the building's door
    QString devicePosition;              // QORIN_DEVICE_POSITION=...: the device at the building's door
};

// An elevator in service of the technician whose periodic maintenance falls
// in the firm's month and has not been started or planned, that the program
// lets him maintain (no red or yellow label, its building's place confirmed)
// and that has no issue yet, so that what the walk reports is the elevator's
// only issue. The demo firm holds one whatever the month.
inline ElevatorAtHand elevatorToMaintain(const FirmSql& sql, const QString& technicianEmail)
{
    const backend::PgResult row = sql(
        "SELECT e.id, b.latitude, b.longitude FROM public.elevators e "
        "JOIN public.buildings b ON b.id = e.building_id JOIN auth.users u ON u.id = e.technician_id "
        "WHERE u.email = lower($1) AND b.primary_technician_id = u.id AND e.is_active AND e.status = 'active' "
        "AND e.include_in_maintenance AND e.label_color IN ('green', 'blue') AND b.is_confirmed "
        "AND firm.month_of(now()) = ANY(e.maintenance_months) "
        "AND NOT EXISTS (SELECT 1 FROM public.maintenances m WHERE m.elevator_id = e.id "
        "  AND m.maintenance_month = firm.month_of(now()) AND m.maintenance_year = firm.year_of(now())) "
        "AND NOT EXISTS (SELECT 1 FROM public.issues i WHERE i.elevator_id = e.id) "
        "ORDER BY e.id LIMIT 1",
        {technicianEmail.toUtf8()});
    if (row.rows() == 0)
        return {};
    return {row.text(0, 0), row.text(0, 1).toDouble(), row.text(0, 2).toDouble(),
            QStringLiteral("QORIN_DEVICE_POSITION=%1,%2,10").arg(row.text(0, 1), row.text(0, 2))};
}

// A button once its page has loaded: loading moves what is below it.
inline std::optional<Shown> buttonWithText(ProgramRun& run, const QString& text)
{
    auto match = [&](const Shown& w) { return w.text.trimmed() == text && w.enabled; };
    if (!run.waitForWidget(match))
        return std::nullopt;
    return run.settle().find(match);
}

// A named button once enabled and its page has loaded.
inline std::optional<Shown> enabledNamed(ProgramRun& run, const QString& name, int timeoutMs = 60000)
{
    auto match = [&](const Shown& w) { return w.name == name && w.enabled; };
    if (!run.waitForWidget(match, timeoutMs))
        return std::nullopt;
    return run.settle().find(match);
}

// The scanner opened from the drawer (a session still open ended through its
// question), its file dialog open on the label's name typed in: the Return
// that makes the scan is the caller's.
inline QString scannerOnTheLabel(ProgramRun& run, const QString& label)
{
    auto scanner = drawerEntry(run, QStringLiteral("QR Tarayıcı"), QStringLiteral("drawer"));
    if (!scanner)
        return QStringLiteral("no scanner in the drawer");
    run.click(*scanner);
    auto shown = run.waitForWidget([](const Shown& w) {
        return (w.text == QStringLiteral("Görüntü Seç") || w.text == QLatin1String("Devam Et")) && w.enabled;
    });
    if (shown && shown->text == QLatin1String("Devam Et"))
        run.click(*run.settle().withText(QStringLiteral("Devam Et")));
    auto pick = buttonWithText(run, QStringLiteral("Görüntü Seç"));
    if (!pick)
        return QStringLiteral("no scanner");
    run.shot(QStringLiteral("scanner"));
    run.click(*pick);
    if (!typeFileName(run, label))
        return QStringLiteral("no file dialog");
    return {};
}

// What the running maintenance shows: its clock ticks every second, so the
// page never settles; a short pause lets the last input land.
inline int suitableMarks(const Screen& screen)
{
    int marks = 0;
    for (const Shown& w : screen.all())
        marks += w.name == QLatin1String("runMark_suitable") && w.checked;
    return marks;
}

inline QByteArray looks(const Screen& screen)
{
    QByteArray out;
    for (const Shown& w : screen.all())
        out += (w.id + w.text + QString::number(w.rect.y())).toUtf8();
    return out;
}

// Scrolls the page and waits until the program has drawn the move (or
// shows the same page: the end was reached).
inline Screen scrolled(ProgramRun& run, const Shown& page, const Screen& before)
{
    run.scroll(page, 5);
    const QByteArray was = looks(before);
    if (auto moved = run.waitFor([&](const Screen& s) { return looks(s) != was; }, 2000))
        return *moved;
    return run.screen();
}

// Scrolls the running maintenance until a widget that matches shows.
inline std::optional<Shown> scrollTo(ProgramRun& run, const Shown& page, const std::function<bool(const Shown&)>& match)
{
    Screen now = run.settle();
    for (int step = 0; step < 40; ++step) {
        if (auto found = now.find(match))
            return found;
        now = scrolled(run, page, now);
    }
    return run.settle().find(match);
}

// Ticks "Uygun" on every item of the checklist, scrolling down the page.
// One box a time: each mark rebuilds the page, and a second click on a
// marked box would ask to change it; so each click waits for its mark (or
// the question) to show before the next look.
inline int markEverythingSuitable(ProgramRun& run, const Shown& page)
{
    int marked = 0;
    Screen now = run.settle();
    for (int pass = 0; pass < 120; ++pass) {
        if (auto cancel = now.withText(QStringLiteral("İptal Et"))) {
            run.click(*cancel);  // a change question: the mark stays
            now = run.waitFor([](const Screen& s) { return !s.withText(QStringLiteral("İptal Et")); }).value_or(run.screen());
        } else if (auto box = now.find([](const Shown& w) {
                       return w.name == QLatin1String("runMark_suitable") && !w.checked && w.rect.height() >= 12;
                   })) {
            const int before = suitableMarks(now);
            run.click(*box);
            ++marked;
            const QString clicked = box->id;
            now = run.waitFor([&](const Screen& s) {
                     // marked, asked about, or the page rebuilt (new boxes)
                     return suitableMarks(s) > before || s.withText(QStringLiteral("İptal Et")) ||
                            !s.find([&](const Shown& w) { return w.id == clicked && !w.checked; });
                 }, 10000).value_or(run.screen());
        } else if (now.named(QStringLiteral("runAddMedia"))) {
            break;  // the media card comes after the checklist
        } else {
            now = scrolled(run, page, now);
        }
    }
    return marked;
}

} // namespace e2e
