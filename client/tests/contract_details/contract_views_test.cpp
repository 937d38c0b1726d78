// The change timeline and the dates dialog of a contract's page: what the
// timeline names and prints (tables), the timeline and its details dialog on
// the demo firm's recorded changes through the real local backend, and the
// dates dialog's checks, duration line and failure handling.
#include "home/home_world.h"

#include "components/form_fields.h"
#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "screens/contracts/contract_card.h"
#include "screens/contracts/contract_changes_timeline.h"
#include "screens/contracts/contract_details_dates_dialog.h"
#include "screens/contracts/contract_details_screen.h"
#include "screens/contracts/contract_timeline_format.h"
#include "screens/contracts/contracts_list_rules.h"
#include "services/contract_change_service.h"
#include "services/contract_service.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "support/form_finders.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>

#include <stdexcept>

using namespace home_test;
namespace TF = ContractTimelineFormat;

namespace {

// The contract that addChange writes under and timeline() opens by default. The tests count on it
// starting without recorded changes: one of them inserts three rows and expects exactly three
// entries.
const QString kTimelineContract = QStringLiteral("d0000000-0000-4000-8000-000000000003");

// Reads one JSON value of any kind. QJsonDocument takes only an array or an object at the top, so
// the text is wrapped in brackets and element 0 is returned: 2500 is parsed as [2500]. Text that
// does not parse gives an empty array, and at(0) then yields an undefined value.
QJsonValue jsonOf(const char* text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// The label and value texts of the detail rows under `in`, in order.
QList<std::pair<QString, QString>> detailRows(QWidget* in)
{
    // findChildren searches the whole tree below `in`, so for a dialog the rows of a nested block
    // are in the list too; passing the block itself narrows it to the rows inside. Each row must
    // hold both labels, as their texts are read without a null check.
    QList<std::pair<QString, QString>> rows;
    for (QWidget* row : in->findChildren<QWidget*>(QStringLiteral("changeDetailRow"))) {
        auto* label = row->findChild<QLabel*>(QStringLiteral("changeDetailLabel"));
        auto* value = row->findChild<QLabel*>(QStringLiteral("changeDetailValue"));
        rows.append({label->text(), value->text()});
    }
    return rows;
}

using TimelineRowSet = QSet<std::pair<QString, QString>>;
// Makes a comparison independent of the row order. A set also swallows repeated rows, so a caller
// that cares about extra rows has to compare the list sizes as well.
TimelineRowSet asRowSet(const QList<std::pair<QString, QString>>& rows)
{
    return TimelineRowSet(rows.begin(), rows.end());
}

// A home world signed in as the manager from its constructor on, so the service calls of every
// test here run under that account.
struct TimelineWorld : HomeWorld {
    TimelineWorld() { signIn(QStringLiteral("manager")); }
    // Writes a change row directly by SQL, past the change service, so a test decides both its
    // details and its time. `details` must be valid JSON and `at` a timestamp, or the casts make
    // the insert fail. The order of the entries follows from `at`, not from the order of the
    // calls.
    void addChange(const QByteArray& type, const QByteArray& details, const QByteArray& at)
    {
        b.server.sql("INSERT INTO public.contract_changes (contract_id, change_type, change_details, created_at) "
                     "VALUES ($1::uuid, $2, $3::jsonb, $4::timestamptz)",
                     {kTimelineContract.toUtf8(), type, details, at});
    }
    // Creates the timeline, shows it and returns once its read has ended. isLoaded() is expected
    // to become true for a failed read as well, which the test with a malformed id relies on. The
    // caller owns the widget and has to let it go before the world whose service it uses.
    std::unique_ptr<ContractChangesTimeline> timeline(const QString& id = kTimelineContract)
    {
        auto t = std::make_unique<ContractChangesTimeline>(b.registry.get<ContractChangeService>(), id);
        t->resize(520, 600);
        t->show();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with
        // a return value cannot do. After a timeout the widget is still handed back.
        EXPECT_TRUE(waitUntil([&] { return t->isLoaded(); }, 30000));
        return t;
    }
};

// Sets the process's zone for one test and puts it back.
struct TimelineZone {
    // Member initialisers run before the constructor's body, so both fields hold the state before
    // the zone is changed. `had` is kept apart because an unset and an empty TZ look the same in
    // `saved`.
    QByteArray saved = qgetenv("TZ");
    bool had = qEnvironmentVariableIsSet("TZ");
    explicit TimelineZone(const char* zone)
    {
        // Changing the variable is not enough by itself: tzset() makes the C library take over the
        // new zone for its local time conversions.
        qputenv("TZ", zone);
        tzset();
    }
    ~TimelineZone()
    {
        // An unset TZ must become unset again. Writing back an empty value would select UTC
        // instead of the system's own zone for the tests that follow in this process.
        if (had)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
        tzset();
    }
};

} // namespace

// Pins how a detail key becomes a label. Known keys are found whatever their case, and some are
// listed with a space as well as with an underscore. For other keys each underscore becomes a
// space and each word gets a capital: "_x__y" has the words "", "x", "", "y", which join to " X
// Y" with the empty ones keeping their place.
TEST(ContractTimelineFormat, KeyLabels)
{
    const struct {
        const char* key;
        const char* label;
    } cases[] = {
        {"reason", "Sebep"},
        {"REASON", "Sebep"},
        {"new_fee", "Yeni Ücret"},
        {"old_start_date", "Eski Başlangıç Tarihi"},
        {"price difference", "Fiyat Farkı"},
        {"price_difference", "Fiyat Farkı"},
        {"from_technician_name", "Eski Teknisyen"},
        {"transferred_by_name", "Transfer Eden Adı"},
        {"year", "Üretim Yılı"},
        {"include_vat", "KDV Dahil mi"},
        // outside the table: the words with capital initials, case kept
        {"original_fee", "Original Fee"},
        {"affected_elevators_count", "Affected Elevators Count"},
        {"elevator_MODEL", "Elevator MODEL"},
        {"_x__y", " X  Y"},
        {"ilk_iş", "Ilk Iş"}, // the plain rule: no dotted capital
    };
    // The comparison does not stop the loop, and the key is printed with it, so one run names
    // every row that differs.
    for (const auto& c : cases)
        EXPECT_EQ(TF::formatKey(QString::fromUtf8(c.key)), QString::fromUtf8(c.label)) << c.key;
}

// The key decides whether a number is money, not the value: 2500 under "new_fee" prints as
// "2.500,00 ₺", while 2015 under "year" stays "2015". "total" counts as a money key but
// "total_count" does not. Text under a money key is trimmed and read as a number, so " 99.5 "
// gives "99,50 ₺"; text that is no number, such as "belirsiz", is shown as it is.
TEST(ContractTimelineFormat, ValuesAndMoneyOnlyUnderMoneyKeys)
{
    const struct {
        const char* key;
        const char* json;
        const char* shown;
    } cases[] = {
        {"reason", "null", "Belirtilmemiş"},
        {"has_warranty", "true", "Evet"},
        {"is_active", "false", "Hayır"},
        {"new_status", "\"ACTIVE\"", "Aktif"},
        {"status", "\"n/a\"", "Mevcut Değil"},
        {"status", "\"In_Maintenance\"", "Bakımda"},
        // money keys: every number reads as money, text or number alike
        {"new_fee", "\"2500\"", "2.500,00 ₺"},
        {"new_fee", "2500", "2.500,00 ₺"},
        {"original_fee", "1500", "1.500,00 ₺"},
        {"old_monthly_fee", "\" 99.5 \"", "99,50 ₺"},
        {"price difference", "-250", "-250,00 ₺"},
        {"total", "100.01", "100,01 ₺"},
        {"new_fee", "\"belirsiz\"", "belirsiz"},
        // everything else stays as written: a year is not money
        {"year", "2015", "2015"},
        {"year", "\"2015\"", "2015"},
        {"elevator_count", "150", "150"},
        {"value", "99.5", "99.5"},
        {"value", "100", "100"},
        {"total_count", "1200", "1200"},
        {"serial_number", "\"SN-9123\"", "SN-9123"},
        {"elevators", "[\"A\", 2]", "[A, 2]"},
    };
    // The same key stands in several rows, so the message carries the JSON text too.
    for (const auto& c : cases)
        EXPECT_EQ(TF::formatValue(QString::fromUtf8(c.key), jsonOf(c.json)), QString::fromUtf8(c.shown))
            << c.key << " " << c.json;
}

// Checks the printed name of a change type together with the warning for unknown ones. Case does
// not matter for known types. "foo_bar" is put together from its words without a warning, and
// "Contract_Status_x" has its known words translated and the last one capitalised. The single
// unknown word "foo" and the empty type are the rows that must warn.
TEST(ContractTimelineFormat, ChangeTypeNamesAndIcons)
{
    QStringList logged;
    // The sink writes into the local list by reference, so it has to be taken out again before
    // that list goes out of scope.
    Logger::setSink([&logged](const QString& line) { logged.append(line); });
    const struct {
        const char* type;
        const char* name;
        bool warns;
    } cases[] = {
        {"contract_dates_updated", "Sözleşme Tarihleri Güncellendi", false},
        {"CONTRACT_RENEWED", "Sözleşme Yenilendi", false},
        {"building_removed_from_maintenance", "Bina Bakım Dışı Bırakıldı", false},
        {"elevator_price_updated", "Asansör Fiyat Güncellendi", false},
        {"foo_bar", "Foo Bar", false},
        {"Contract_Status_x", "Sözleşme Durum X", false},
        {"foo", "Foo", true},
        {"", "", true},
    };
    for (const auto& c : cases) {
        // Emptied for each row, so that a warning from the row before cannot count for this one.
        logged.clear();
        EXPECT_EQ(TF::changeTypeDisplayName(QString::fromUtf8(c.type)), QString::fromUtf8(c.name)) << c.type;
        // Looks for the type behind the fixed text, so other log lines do not matter. For the
        // empty type this matches a line with the fixed text alone.
        const bool warned = std::any_of(logged.begin(), logged.end(), [&](const QString& l) {
            return l.contains(QStringLiteral("Unknown change type: ") + QString::fromUtf8(c.type));
        });
        EXPECT_EQ(warned, c.warns) << c.type;
    }
    // Reached even after failed rows, because the loop above uses EXPECT, which does not leave the
    // test.
    Logger::setSink({});

    // Five icon names are passed through unchanged; the three others tried, the empty name among
    // them, fall back to "info".
    for (const char* own : {"add_business", "refresh", "attach_money", "swap_horiz", "domain_disabled"})
        EXPECT_EQ(TF::iconFor(QString::fromLatin1(own)), QString::fromLatin1(own));
    for (const char* other : {"edit_calendar", "history", ""})
        EXPECT_EQ(TF::iconFor(QString::fromLatin1(other)), QStringLiteral("info")) << other;
}

// Checks the local reading of created_at. Istanbul is three hours ahead of UTC on these dates:
// 22:30Z becomes 01:30 of the next day, and 09:00+05:00 is 04:00 UTC and so 07:00 local. A time
// without a zone must not be shifted.
TEST(ContractChange, ATimeWithAZoneReadsInLocalTime)
{
    // Fixes the zone for the whole test, since the expected texts would otherwise depend on the
    // machine. The destructor puts the old one back at the end, also when an expectation fails.
    TimelineZone zone("Europe/Istanbul");
    const struct {
        const char* at;
        const char* shown;
    } cases[] = {
        {"2025-03-07T09:00:00+00:00", "07.03.2025 12:00"},
        {"2025-03-07T22:30:00Z", "08.03.2025 01:30"},
        {"2025-03-07T09:00:00+05:00", "07.03.2025 07:00"},
        {"2025-03-07T09:00:00", "07.03.2025 09:00"}, // no zone: already local
    };
    for (const auto& c : cases) {
        const QByteArray row = QByteArray(R"({"id":"c","contract_id":"k","change_type":"x","created_by":"u","created_at":")") +
                               c.at + R"(","change_details":{}})";
        EXPECT_EQ(ContractChange::fromMap(QJsonDocument::fromJson(row).object()).getFormattedDate(),
                  QString::fromLatin1(c.shown))
            << c.at;
    }
}

// Inserts three changes, oldest first, and reads them back newest first. The indices used below
// are therefore 0 for the added elevator, 1 for the dates and 2 for the fee.
TEST(ContractChangesTimeline, ShowsTheRecordedChangesAndTheirDetails)
{
    TimelineWorld w;
    // One fee is a JSON number and the other a JSON text, to show that both print as money.
    // building_id is there to be left out, and year to stay a plain number.
    w.addChange("fee_updated", R"({"original_fee": 1000, "new_fee": "2500", "building_id": "b1", "reason": "Yıllık artış",
                  "year": 2015})",
                "2025-03-07T09:00:00Z");
    w.addChange("contract_dates_updated",
                R"({"old_end_date": "01.01.2026", "new_end_date": "01.02.2026",
                    "elevator_info": {"serial_number": "SN-1", "elevator_id": "e1", "year": 2015}})",
                "2025-03-08T09:00:00Z");
    w.addChange("elevator_added", "{}", "2025-03-09T09:00:00Z");
    auto timeline = w.timeline();
    // The sizes are asserted, not just expected, because the lines below index into these lists.
    ASSERT_EQ(timeline->changes().size(), 3);
    // newest first, as the backend orders them
    EXPECT_EQ(timeline->changes()[0].changeType(), "elevator_added");
    const auto cards = timeline->itemCards();
    ASSERT_EQ(cards.size(), 3);
    const auto items = timeline->findChildren<QWidget*>(QStringLiteral("contractChangeItem"));
    ASSERT_EQ(items.size(), 3);
    // lines join the nodes: none above the first, none below the last
    const struct {
        // For each item: whether a line leads up from its node and whether one leads down. With
        // three items only the middle one has both.
        int item;
        bool above;
        bool below;
    } rails[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (const auto& r : rails) {
        SCOPED_TRACE(r.item);
        EXPECT_EQ(items[r.item]->findChild<QFrame*>(QStringLiteral("timelineLineAbove")) != nullptr, r.above);
        EXPECT_EQ(items[r.item]->findChild<QFrame*>(QStringLiteral("timelineLineBelow")) != nullptr, r.below);
    }
    // the dates change draws the information icon
    EXPECT_EQ(items[1]->findChild<IconView*>(QStringLiteral("timelineNode"))->iconName(), QStringLiteral("info"));
    EXPECT_EQ(items[2]->findChild<IconView*>(QStringLiteral("timelineNode"))->iconName(), QStringLiteral("attach_money"));
    QApplication::processEvents(); // the entries are shown once the loop turns
    timeline->grab().save(shotPath("contract_changes_timeline.png"));

    // A tap on the fee change: its type, time and details, ids left out, only money as money.
    QTest::mouseClick(cards[2], Qt::LeftButton);
    // The dialog is looked up after the click because a tap hands nothing back; the later checks
    // call showChangeDetails directly and get the dialog as its result.
    AppDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), QStringLiteral("Değişiklik Detayları"));
    const auto rows = detailRows(dialog);
    // The date is taken from the change itself and not written out, since its text depends on the
    // zone of the machine and this test sets none.
    const QList<std::pair<QString, QString>> expected{
        {"Değişiklik Türü", "Ücret Güncellendi"},
        {"Tarih", timeline->changes()[2].getFormattedDate()},
        {"Original Fee", "1.000,00 ₺"},
        {"Yeni Ücret", "2.500,00 ₺"},
        {"Sebep", "Yıllık artış"},
        {"Üretim Yılı", "2015"},
    };
    // a map keeps its keys in order of their names
    EXPECT_EQ(asRowSet(rows), asRowSet(expected));
    // Needed beside the set comparison, which would not notice a repeated row.
    EXPECT_EQ(rows.size(), expected.size());
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("changeDetailsHeading")));
    dialog->grab().save(shotPath("contract_change_details_dialog.png"));
    answer(dialog, QStringLiteral("Kapat"));
    EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }, 30000));

    // A nested map is a titled grey block whose ids are skipped too.
    AppDialog* nested = ContractChangesTimeline::showChangeDetails(timeline->changes()[1], timeline.get());
    // The nested map "elevator_info" must appear as a block of its own inside the dialog.
    // Searching below this block keeps the outer rows out of the comparison that follows.
    auto* block = nested->findChild<QFrame*>(QStringLiteral("changeDetailBlock"));
    ASSERT_TRUE(block);
    EXPECT_EQ(nested->findChild<QLabel*>(QStringLiteral("changeDetailBlockTitle"))->text(), QStringLiteral("Asansör Bilgileri"));
    const auto inner = detailRows(block);
    // Two of the three keys in the map are left: elevator_id is an id and is skipped, while year
    // keeps its plain form inside a block too.
    const QList<std::pair<QString, QString>> innerExpected{{"Seri No", "SN-1"}, {"Üretim Yılı", "2015"}};
    EXPECT_EQ(asRowSet(inner), asRowSet(innerExpected));
    // The list over the whole dialog begins with the outermost rows, so its first entry is the
    // change type.
    EXPECT_EQ(detailRows(nested).first().second, QStringLiteral("Sözleşme Tarihleri Güncellendi"));
    nested->reject();

    // No details: only the type and the time, without the heading.
    AppDialog* bare = ContractChangesTimeline::showChangeDetails(timeline->changes()[0], timeline.get());
    // The two rows are the type and the time, which do not come from the details map.
    EXPECT_EQ(detailRows(bare).size(), 2);
    EXPECT_FALSE(bare->findChild<QLabel*>(QStringLiteral("changeDetailsHeading")));
    bare->reject();
}

// A contract without changes and a read that cannot succeed end in the same card with the same
// message. The user is not shown the difference, and isLoaded() becomes true in both cases.
TEST(ContractChangesTimeline, NoChangesOrAFailedReadShowTheEmptyCard)
{
    TimelineWorld w;
    // Recorded under the default contract, so the first id below is empty because the timeline
    // asks for one contract, not because the table is empty. The last part of the test uses this
    // row.
    w.addChange("elevator_added", "{}", "2025-03-09T09:00:00Z");
    // The first id is well formed but belongs to another contract; the second is no uuid at all,
    // so the read for it fails.
    for (const QString& id : {QStringLiteral("d0000000-0000-4000-8000-000000000001"), QStringLiteral("kein-uuid")}) {
        SCOPED_TRACE(id.toStdString());
        auto timeline = w.timeline(id);
        EXPECT_TRUE(timeline->changes().isEmpty());
        auto* message = timeline->findChild<QLabel*>(QStringLiteral("contractChangesMessage"));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->text(), QStringLiteral("Henüz sözleşme değişikliği bulunmuyor"));
    }
    // One change: a node without lines.
    auto single = w.timeline();
    ASSERT_EQ(single->itemCards().size(), 1);
    // A single item is the first and the last at once, so both lines fall away.
    EXPECT_FALSE(single->findChild<QFrame*>(QStringLiteral("timelineLineAbove")));
    EXPECT_FALSE(single->findChild<QFrame*>(QStringLiteral("timelineLineBelow")));
}

// Walks one dialog through its states in order: first display, each refusal, a failing action and
// a successful one. Each stage builds on the fields left by the one before, so the steps cannot be
// reordered freely.
TEST(UpdateContractDatesDialog, ShowsTheDatesChecksAndKeepsAFailure)
{
    TimelineWorld w; // the program's theme and icon fonts
    Contract c;
    c.id = QStringLiteral("k1");
    c.contractStartDate = FirmTime::wallTime(QDate(2025, 1, 1), QTime(0, 0));
    c.contractEndDate = FirmTime::wallTime(QDate(2026, 1, 1), QTime(0, 0));
    // `calls` and `fail` are captured by reference in the dialog's action, so they must outlive
    // the dialog, which is gone at the end of the test.
    QStringList calls;
    bool fail = true;
    auto* dialog = new UpdateContractDatesDialog(
        c,
        [&calls, &fail](QDateTime start, QDateTime end, QString reason) -> QCoro::Task<void> {
            // Recorded before the possible throw, so failed attempts count as well.
            calls.append(start.date().toString(Qt::ISODate) + " " + end.date().toString(Qt::ISODate) + " " + reason);
            if (fail)
                throw std::runtime_error("Sunucuya ulaşılamadı");
            // This keyword makes the lambda a coroutine. The exception above therefore travels in
            // the returned task and reaches the dialog where it awaits it, instead of leaving the
            // call itself.
            co_return;
        });
    dialog->show();
    EXPECT_EQ(test::shownText(dialog, "datesDialogCurrentDates"), QStringLiteral("01/01/2025 - 01/01/2026"));
    EXPECT_EQ(test::shownChild<ContractDateField>(dialog, "startDate")->date(), QDate(2025, 1, 1));
    EXPECT_EQ(test::shownChild<ContractDateField>(dialog, "endDate")->date(), QDate(2026, 1, 1));
    EXPECT_TRUE(test::shownChild<QWidget>(dialog, "datesDialogDuration"));
    // From 1 January 2025 to 1 January 2026 there are 365 days, shown as 1.0 years.
    EXPECT_EQ(test::shownText(dialog, "datesDialogDurationText"), QStringLiteral("Süre: 365 gün (1.0 yıl)"));
    dialog->grab().save(shotPath("contract_dates_dialog.png"));

    // A short term: the red line, and the box once the reason is good.
    test::shownChild<ContractDateField>(dialog, "endDate")->pick(QDate(2025, 1, 30));
    // 29 days are about 0.08 of a year, which rounds to 0.1 at one decimal.
    EXPECT_EQ(test::shownText(dialog, "datesDialogDurationText"), QStringLiteral("Süre: 29 gün (0.1 yıl)"));
    EXPECT_TRUE(test::shownChild<QLabel>(dialog, "datesDialogDurationText")
                    ->styleSheet()
                    .contains(QStringLiteral("#d32f2f"), Qt::CaseInsensitive));
    // a reason of ten only with its blanks is refused before the dates are looked at
    test::shownChild<TextInput>(dialog, "reason")->setText(QStringLiteral("  dokuz ha  "));
    // Without its outer blanks the reason has 8 characters, although 12 were entered, so the
    // minimum of 10 must be applied to the trimmed text.
    test::buttonNamed(dialog, "Güncelle")->click();
    EXPECT_EQ(test::shownChild<TextInput>(dialog, "reason")->errorText(),
              QStringLiteral("Sebep en az 10 karakter olmalıdır"));
    // The term is too short at this point as well. That the box stays hidden shows that the reason
    // is checked first and ends the attempt.
    EXPECT_FALSE(test::shownChild<QWidget>(dialog, "datesDialogErrorBox"));
    test::shownChild<TextInput>(dialog, "reason")->setText(QStringLiteral("Müşteri talebi üzerine"));
    test::buttonNamed(dialog, "Güncelle")->click();
    // With a good reason the check goes on to the dates, where 29 days miss the minimum of 30.
    EXPECT_TRUE(test::shownChild<QWidget>(dialog, "datesDialogErrorBox"));
    EXPECT_EQ(test::shownText(dialog, "datesDialogError"), QStringLiteral("Sözleşme süresi en az 30 gün olmalıdır"));
    dialog->grab().save(shotPath("contract_dates_dialog_error.png"));
    // the same day: no line, and the order rule
    test::shownChild<ContractDateField>(dialog, "endDate")->pick(QDate(2025, 1, 1));
    // Picking a date takes the old error away at once, without another click on the button.
    EXPECT_FALSE(test::shownChild<QWidget>(dialog, "datesDialogErrorBox"));
    EXPECT_FALSE(test::shownChild<QWidget>(dialog, "datesDialogDuration"));
    test::buttonNamed(dialog, "Güncelle")->click();
    // Zero days also miss the minimum of 30, so this text shows that the order of the dates is
    // checked before the length.
    EXPECT_EQ(test::shownText(dialog, "datesDialogError"),
              QStringLiteral("Bitiş tarihi başlangıç tarihinden sonra olmalıdır"));
    // Three clicks have been refused so far, and none of them may reach the action.
    EXPECT_TRUE(calls.isEmpty());

    // 30 days pass; a throwing action leaves the dialog open, usable, with its text.
    test::shownChild<ContractDateField>(dialog, "endDate")->pick(QDate(2025, 1, 31));
    // 1 to 31 January is exactly 30 days, the shortest term allowed, so the line turns from red to
    // green here.
    EXPECT_TRUE(test::shownChild<QLabel>(dialog, "datesDialogDurationText")
                    ->styleSheet()
                    .contains(QStringLiteral("#388e3c"), Qt::CaseInsensitive));
    test::buttonNamed(dialog, "Güncelle")->click();
    // the button shows "Güncelle" again once the update has ended
    ASSERT_TRUE(waitUntil([&] {
        // The lookup goes by the text on the button and may find nothing while the update runs,
        // hence the null check before isEnabled().
        const QAbstractButton* update = test::buttonNamed(dialog, "Güncelle");
        return update && update->isEnabled();
    }, 30000));
    // One call with the picked dates and the reason, in the order the recording lambda joins them.
    EXPECT_EQ(calls, QStringList{"2025-01-01 2025-01-31 Müşteri talebi üzerine"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(test::buttonNamed(dialog, "Güncelle")->isEnabled());
    EXPECT_TRUE(test::buttonNamed(dialog, "İptal")->isEnabled());
    EXPECT_TRUE(test::shownChild<TextInput>(dialog, "reason")->isEnabled());
    EXPECT_TRUE(test::shownText(dialog, "datesDialogError").contains(QStringLiteral("Sunucuya ulaşılamadı")));

    // Then it goes through and the dialog closes.
    fail = false;
    // The pointer turns null when the dialog is destroyed, so the wait below can accept a dialog
    // that is hidden as well as one that is already deleted.
    QPointer<UpdateContractDatesDialog> alive(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    test::buttonNamed(dialog, "Güncelle")->click();
    EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }, 30000));
    // The failed attempt and the successful one; the refused clicks added nothing.
    EXPECT_EQ(calls.size(), 2);
    // Frees the dialog if closing has not done so yet. If it is gone the pointer is null, and
    // deleting null does nothing.
    delete alive.data();
}

// Runs the update through the real page and a backend that refuses it. Unlike the dialog test
// above, the action does not throw here: the page reports the refusal itself, the dialog closes,
// and the stored contract must be unchanged.
TEST(UpdateContractDatesDialog, TheDetailsPageReportsARefusedUpdateAndKeepsTheDates)
{
    TimelineWorld w;
    const Contract contract = test::waitFor(w.b.registry.get<ContractService>().getContract(kTimelineContract));
    w.routes.navigateToContractDetail(contract);
    ContractDetailsDeps deps;
    deps.auth = w.auth.get();
    auto screen = std::make_unique<ContractDetailsScreen>(
        contract, deps, ScreenContext::desktopScreen(&w.routes, ManagerRoute::reports, &w.b.registry));
    screen->resize(1400, 1000);
    screen->show();
    // The page must have finished its loads before the button is used and the fault is set.
    ASSERT_TRUE(waitUntil([&] { return screen->isSettled(); }, 30000));
    // Read as text straight from the table, so the later comparison does not pass through the
    // client's own date handling.
    const QByteArray before = w.b.server
                                  .sql("SELECT contract_end_date::text FROM public.contracts WHERE id = $1::uuid",
                                       {kTimelineContract.toUtf8()})
                                  .text(0, 0)
                                  .toUtf8();
    // Set up for this one action of the function, so the page's other calls are not the ones
    // refused.
    w.b.server.faults().failAction("contract-operations", "updateContractDates", "Tarih değişikliği reddedildi", 200);
    screen->findChild<QPushButton*>("updateDatesButton")->click();
    // The cast gives null for a dialog of another type as well as for no dialog, so the assertion
    // below covers both.
    auto* dialog = qobject_cast<UpdateContractDatesDialog*>(openDialog());
    ASSERT_TRUE(dialog);
    QPointer<UpdateContractDatesDialog> alive(dialog);
    // 400 days after the start is well past the 30 day minimum. The dialog's own checks let it
    // through, and the refusal has to come from the backend.
    test::shownChild<ContractDateField>(dialog, "endDate")->pick(test::shownChild<ContractDateField>(dialog, "startDate")->date().addDays(400));
    test::shownChild<TextInput>(dialog, "reason")->setText(QStringLiteral("Müşteri talebi üzerine"));
    test::buttonNamed(dialog, "Güncelle")->click();
    // the page's action catches the refusal itself, so the dialog closes
    EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }, 30000));
    // The message is looked for on the page, as the dialog that started the update is closed by
    // now.
    SnackBar* bar = SnackBar::currentIn(screen.get());
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->message().startsWith(QStringLiteral("Hata: "))) << bar->message().toStdString();
    EXPECT_TRUE(bar->message().contains(QStringLiteral("Tarih değişikliği reddedildi")));
    EXPECT_EQ(w.b.server.sql("SELECT contract_end_date::text FROM public.contracts WHERE id = $1::uuid",
                             {kTimelineContract.toUtf8()})
                  .text(0, 0)
                  .toUtf8(),
              before);
    // A refused update must leave no trace in the history either. The count covers all contracts,
    // so it also relies on the demo data holding no such change.
    EXPECT_EQ(w.count("SELECT count(*) FROM public.contract_changes WHERE change_type = 'contract_dates_updated'"), 0);
}

// Destroys widgets while work for them is still under way. Most of it has no expectation to fail:
// a late reply or animation step that touched a destroyed widget would show as a crash.
TEST(ContractDetailsScreen, APageClosedAtOnceOrACardClosedOpenLeaveNothingBehind)
{
    TimelineWorld w;
    const Contract contract = test::waitFor(w.b.registry.get<ContractService>().getContract(kTimelineContract));
    ContractDetailsDeps deps;
    deps.auth = w.auth.get();
    // Its loads (customer, building, creator, warranty, elevators, changes) answer after it is gone.
    for (int round = 0; round < 3; ++round) {
        auto screen = std::make_unique<ContractDetailsScreen>(contract, deps, ScreenContext::page(&w.b.registry));
        screen->resize(480, 900);
        screen->show();
        // One turn of the event loop lets the page begin its work before it is destroyed on the
        // next line.
        QApplication::processEvents();
        screen.reset();
        // Keeps the event loop running so that late replies are delivered while the page no longer
        // exists.
        QTest::qWait(300);
    }
    // a page kept open settles as usual afterwards
    auto kept = std::make_unique<ContractDetailsScreen>(contract, deps, ScreenContext::page(&w.b.registry));
    kept->show();
    EXPECT_TRUE(waitUntil([&] { return kept->isSettled(); }, 30000));

    // One moment is taken for both the warranty information and the card, so the two cannot
    // disagree about the current time.
    const QDateTime now = FirmTime::now();
    auto card = std::make_unique<ExpandableContractCard>(contract, ContractsListRules::warrantyInfo(contract, now),
                                                         [] {}, now);
    card->show();
    card->toggleExpansion();
    EXPECT_TRUE(card->isExpanded());
    card.reset(); // mid-animation
    // Time for what is left of the expansion to run out without its card.
    QTest::qWait(400);
}
