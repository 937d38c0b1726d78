// One elevator's specification form on its own: what a new elevator shows,
// the input rules, the fees with and without VAT, the warranty date that a
// specification keeps, the contract duration on the last elevator, the
// checks and the import mode's "9123".
#include "components/form_field.h"
#include "screens/contracts/new_contract/steps/elevator_specs_form.h"
#include "ui/ui_test_helpers.h"
#include "utils/firm_time.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the contract form around a single elevator form. Each specification the form emits
// is recorded and passed straight back through setSpec, so a check made after an edit sees the
// fields as they look once their own value has come back. The connected lambda holds this object's
// address, so a world must stay where it was built.
struct SpecsFormWorld {
    // Empty until the form first emits specChanged, which is why tests assert it before
    // dereferencing.
    std::optional<ElevatorTechnicalSpecs> written;
    std::unique_ptr<ElevatorSpecsForm> form;

    explicit SpecsFormWorld(bool last = false, bool import = false, ElevatorTechnicalSpecs spec = {})
    {
        // The id alone decides: a specification passed in without one is replaced whole, so its
        // other values are lost.
        if (spec.id.isEmpty()) {
            spec = ElevatorTechnicalSpecs::create(QStringLiteral("A Blok"));
            spec.serialNumber = QStringLiteral("A Blok - Asansör 1");
        }
        form = std::make_unique<ElevatorSpecsForm>(ElevatorSpecsForm::Inputs{
            .elevatorIndex = 0,
            .spec = spec,
            .isLastElevator = last,
            .importMode = import,
            .contractStart = FirmTime::now(),
            .contractEnd = FirmTime::now().addSecs(31'536'000)});
        // the contract form hands every written specification back
        QObject::connect(form.get(), &ElevatorSpecsForm::specChanged, form.get(), [this](const ElevatorTechnicalSpecs& s) {
            written = s;
            // This runs inside the form's own signal, between two typed keys. A setSpec that
            // rewrote a half-typed text would therefore disturb the next key.
            form->setSpec(s);
        });
        form->resize(480, 1400);
        form->show();
    }
    QLineEdit* line(const char* name) const { return form->field(QLatin1String(name))->lineEdit(); }
    // Replaces a field's text key by key, so the input rules judge every intermediate text.
    // Clearing a filled number field can bring up a 0 through the write-back, and the first key
    // must replace it: after "300", typing "1500" has to read "1500", not "01500".
    void type(const char* name, const QString& text)
    {
        line(name)->clear();
        QTest::keyClicks(line(name), text);
    }
    // Brand and model are left out because a new elevator already has them filled.
    void fillRequired()
    {
        type("capacity", "630");
        type("speed", "1.6");
        type("stops", "8");
        type("rope", "8x19");
        type("fee", "300");
    }
};

} // namespace

TEST(ElevatorSpecsForm, NewElevatorOpensWithTheDefaultsAndNextDisabled)
{
    SpecsFormWorld w;
    EXPECT_EQ(w.line("brand")->text(), QStringLiteral("DORMIKAN"));
    EXPECT_EQ(w.line("model")->text(), QStringLiteral("QORIN"));
    EXPECT_EQ(w.form->typeChoice()->currentText(), QStringLiteral("İnsan"));
    for (const char* f : {"capacity", "speed", "stops", "rope", "fee"})
        EXPECT_TRUE(w.line(f)->text().isEmpty()) << f;
    EXPECT_FALSE(w.form->nextButton()->isEnabled());
    EXPECT_EQ(w.form->nextButton()->toolTip(), QStringLiteral("Lütfen tüm zorunlu alanları doldurun"));
    EXPECT_FALSE(w.form->durationCard()) << "only the last elevator holds the contract's duration";
    EXPECT_EQ(w.form->field("brand")->labelView()->text(), QStringLiteral("Marka *"));

    w.fillRequired();
    EXPECT_TRUE(w.form->nextButton()->isEnabled());
    ASSERT_TRUE(w.written);
    // Every emission carries the whole specification, so the last one must still hold the four
    // fields typed before the fee.
    EXPECT_EQ(w.written->capacity, 630);
    EXPECT_DOUBLE_EQ(w.written->speed, 1.6);
    EXPECT_EQ(w.written->numberOfStops, 8);
    EXPECT_EQ(w.written->ropeSize, QStringLiteral("8x19"));
    EXPECT_DOUBLE_EQ(w.written->monthlyFee, 300);
    EXPECT_TRUE(w.written->includeInMaintenance);
    EXPECT_FALSE(w.written->includeVat);
    EXPECT_TRUE(w.written->isValid());
}

TEST(ElevatorSpecsForm, InputRulesRefuseEditsBeyondTheLimits)
{
    struct Case {
        const char* field;
        QString typed;
        QString kept;
    };
    // A refused key is dropped and typing goes on. "201" stops at "20" because 201 is over the
    // limit while 200 is accepted, and "1.2.3" loses only its second point, so the 3 still lands
    // and gives "1.23".
    const QList<Case> cases{
        {"capacity", "9999", "9999"},  {"capacity", "10000", "1000"}, {"capacity", "12a", "12"},
        {"stops", "200", "200"},       {"stops", "201", "20"},        {"speed", "99.9", "99.9"},
        {"speed", "100", "10"},        {"speed", "1.2.3", "1.23"},    {"fee", "450.5.0", "450.50"},
        {"rope", "123456789012345678901234", "12345678901234567890"},
    };
    SpecsFormWorld w;
    for (const Case& c : cases) {
        w.type(c.field, c.typed);
        EXPECT_EQ(w.line(c.field)->text(), c.kept) << c.field << " " << c.typed.toStdString();
    }
}

TEST(ElevatorSpecsForm, TypedNumbersAreStoredAsTheyRead)
{
    // key by key, as the manager types them, in the Turkish and the plain form
    struct Case {
        const char* field;
        QString typed;
        double stored;
    };
    // A point is read by what follows it: "1.500" has three digits after it and means 1500, while
    // "1.6" and "1250.5" are decimals. In "1.250,50" the point groups thousands and the comma
    // starts the decimals.
    const QList<Case> cases{
        {"speed", "1,6", 1.6},   {"speed", "1.6", 1.6},     {"speed", "0,75", 0.75},     {"speed", "2", 2},
        {"fee", "1500", 1500},   {"fee", "1.500", 1500},    {"fee", "1.250,50", 1250.5}, {"fee", "1250.5", 1250.5},
        {"fee", "450,5", 450.5},
    };
    for (const bool import : {false, true}) {
        SpecsFormWorld w(false, import);
        // validate() and the next button judge the whole form, so the fields the cases never touch
        // need valid values first.
        w.fillRequired();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString() + (import ? " (import)" : ""));
            w.type(c.field, c.typed);
            // "1,6" is stored as 1.6 and comes back through setSpec, which must not turn the text
            // into "1.6".
            EXPECT_EQ(w.line(c.field)->text(), c.typed) << "every key of the form is taken and kept";
            ASSERT_TRUE(w.written);
            // Any field other than speed is compared with the monthly fee, so a case for a third
            // field needs its own branch here.
            EXPECT_DOUBLE_EQ(QLatin1String(c.field) == QLatin1String("speed") ? w.written->speed : w.written->monthlyFee,
                             c.stored);
            EXPECT_TRUE(w.form->validate());
            EXPECT_TRUE(w.form->nextButton()->isEnabled());
        }
    }
}

TEST(ElevatorSpecsForm, FeesShowFreeNoteOrPricesWithVat)
{
    SpecsFormWorld w;
    w.fillRequired();
    // A typed 0 is a valid fee, unlike an empty field, which fails the check.
    w.type("fee", "0");
    EXPECT_TRUE(w.form->freeNote()->isVisibleTo(w.form.get()));
    EXPECT_FALSE(w.form->vatBox()->isVisibleTo(w.form.get()));
    EXPECT_TRUE(w.form->nextButton()->isEnabled()) << "a free elevator may go on";

    w.type("fee", "450.5");
    EXPECT_FALSE(w.form->freeNote()->isVisibleTo(w.form.get()));
    EXPECT_TRUE(w.form->vatBox()->isVisibleTo(w.form.get()));
    // The labels are found by object name, so renaming them in the form breaks this lookup.
    const QString shown = w.form->vatBox()->findChild<QLabel*>(QStringLiteral("specsVatExcluded"))->text() + "|" +
                          w.form->vatBox()->findChild<QLabel*>(QStringLiteral("specsVatIncluded"))->text();
    // 20% of 450.50 is 90.10, which makes 540.60. Both prices appear although includeVat is off by
    // default.
    EXPECT_EQ(shown, QStringLiteral("KDV Hariç: 450.50 ₺/ay|KDV Dahil (%20): 540.60 ₺/ay"));

    // clearing a number writes 0, the field then shows 0 and going on stops
    w.line("speed")->clear();
    ASSERT_TRUE(w.written);
    EXPECT_DOUBLE_EQ(w.written->speed, 0);
    EXPECT_EQ(w.line("speed")->text(), QStringLiteral("0"));
    // Zero is accepted for the fee but not for the speed.
    EXPECT_FALSE(w.form->nextButton()->isEnabled());
}

TEST(ElevatorSpecsForm, WarrantyKeepsItsLastDate)
{
    SpecsFormWorld w;
    w.form->warrantyBox()->click();
    ASSERT_TRUE(w.form->warrantyUntil());
    const QDate inAYear = FirmTime::today().addDays(365);
    // The form and the test read the clock separately, so a day's difference either way is
    // accepted.
    EXPECT_LE(std::abs(w.form->warrantyUntil()->date().daysTo(inAYear)), 1);
    EXPECT_TRUE(w.form->warrantyDateTile()->isVisibleTo(w.form.get()));
    ASSERT_TRUE(w.written && w.written->hasWarranty && w.written->warrantyEndDate);

    w.form->pickWarrantyEnd(FirmTime::today().addDays(100));
    const QDate picked = FirmTime::today().addDays(100);
    EXPECT_EQ(w.written->warrantyEndDate->date(), picked);

    w.form->warrantyBox()->click();
    EXPECT_FALSE(w.form->warrantyDateTile()->isVisibleTo(w.form.get()));
    // Unticking clears only the flag. Code reading a specification must look at hasWarranty, since
    // a date being present does not mean there is a warranty.
    EXPECT_FALSE(w.written->hasWarranty);
    EXPECT_EQ(w.written->warrantyEndDate->date(), picked) << "the specification keeps its last end date";

    w.form->warrantyBox()->click();
    EXPECT_EQ(w.form->warrantyUntil()->date(), picked) << "ticking again shows the same date";
    EXPECT_TRUE(w.form->warrantyDateTile()->text().endsWith(picked.toString(QStringLiteral("dd/MM/yyyy"))));
}

TEST(ElevatorSpecsForm, LastElevatorHoldsTheContractDuration)
{
    SpecsFormWorld w(/*last*/ true);
    ASSERT_TRUE(w.form->durationCard());
    EXPECT_EQ(w.form->startTile()->text(), FirmTime::today().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(w.form->endTile()->text(),
              FirmTime::now().addSecs(31'536'000).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(w.form->earliestDay(), FirmTime::today());
    std::optional<QDateTime> start;
    QObject::connect(w.form.get(), &ElevatorSpecsForm::contractStartPicked, [&](const QDateTime& at) { start = at; });
    w.form->pickContractStart(QDate(2027, 3, 1));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->date(), QDate(2027, 3, 1));
    // The world hands back specifications but not contract dates, so the form has to update this
    // tile itself.
    EXPECT_EQ(w.form->startTile()->text(), QStringLiteral("01/03/2027"));
}

TEST(ElevatorSpecsForm, ChecksShowTheirMessages)
{
    struct Case {
        bool import;
        const char* field;
        QString text;
        QString message; // empty: passes
    };
    // The unknown marker breaks the normal limits for speed and stops, and it arrives key by key.
    // Import mode must therefore let "912" through on the way to "9123", though stops otherwise
    // end at 200.
    const QList<Case> cases{
        {false, "brand", "", "Marka alanı boş bırakılamaz"},
        {false, "model", "", "Model alanı boş bırakılamaz"},
        {false, "capacity", "", "Kapasite alanı boş bırakılamaz"},
        {false, "stops", "", "Durak sayısı alanı boş bırakılamaz"},
        {false, "speed", "", "Hız alanı boş bırakılamaz"},
        {false, "speed", "1.", "Hız alanı sayısal olmalıdır"}, // a point the rest never followed
        {false, "rope", "", "Halat ölçüsü alanı boş bırakılamaz"},
        {false, "fee", "", "Aylık ücret alanı boş bırakılamaz"},
        {false, "brand", "9123", ""},
        {true, "brand", "9123", ""},
        {true, "model", "9123", ""},
        {true, "capacity", "9123", ""},
        {true, "speed", "9123", ""},
        {true, "stops", "9123", ""},
        {true, "rope", "9123", ""},
        {true, "brand", "", "Marka alanı boş bırakılamaz"},
    };
    for (const Case& c : cases) {
        // A fresh form per case keeps the number fields empty. Clearing an already empty field
        // changes nothing, so no 0 is written back and the empty-field message can appear.
        SpecsFormWorld w(false, c.import);
        w.type(c.field, c.text);
        EXPECT_EQ(w.line(c.field)->text(), c.text) << c.field;
        // The result is ignored because the other required fields are still empty; only the tested
        // field's message counts.
        w.form->validate();
        EXPECT_EQ(w.form->field(QLatin1String(c.field))->errorText(), c.message) << c.field << " " << c.text.toStdString();
    }
}

TEST(ElevatorSpecsForm, ImportModeOffersTheUnknownMarker)
{
    SpecsFormWorld w(/*last*/ true, /*import*/ true);
    EXPECT_EQ(w.line("capacity")->placeholderText(), QStringLiteral("Import: 9123 = Bilinmiyor"));
    // The label loses its star in import mode, yet an empty brand still fails the check.
    EXPECT_EQ(w.form->field("brand")->labelView()->text(), QStringLiteral("Marka"));
    EXPECT_EQ(w.form->field("rope")->labelView()->text(), QStringLiteral("Halat Ölçüsü *"));
    EXPECT_EQ(w.form->earliestDay(), QDate(2000, 1, 1));
    for (const char* f : {"capacity", "speed", "stops", "rope"})
        w.type(f, "9123");
    w.type("fee", "0");
    EXPECT_TRUE(w.form->validate());
    EXPECT_TRUE(w.form->nextButton()->isEnabled());
    ASSERT_TRUE(w.written);
    // The marker is stored as a plain number, so code using the capacity or speed can tell it from
    // a real measurement only by comparing with 9123.
    EXPECT_EQ(w.written->capacity, 9123);
    EXPECT_DOUBLE_EQ(w.written->speed, 9123);
}
