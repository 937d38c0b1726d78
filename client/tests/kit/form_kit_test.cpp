// The form pattern and its fields, the stepper, the progress dialog and the
// question dialog; backend failures on their field through the real backend.
#include "home/home_world.h"

#include "components/busy_button.h"
#include "components/form_field.h"
#include "components/form.h"
#include "components/form_fields.h"
#include "components/progress_dialog.h"
#include "components/question_dialog.h"
#include "components/stepper.h"
#include "components/text_limit.h"
#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/query_builder.h"
#include "utils/text_limits.h"
#include "utils/turkish_number.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace home_test;

namespace {

QCoro::Task<void> succeed(QVariantMap) { co_return; }
// The `co_return` after the rethrow is never reached, but it makes this function a coroutine. The
// exception is therefore stored in the returned task and appears where the task is awaited, as a
// failed backend call would. Without it the function would throw at the call itself.
QCoro::Task<void> failWith(std::exception_ptr failure, QVariantMap)
{
    std::rethrow_exception(failure);
    co_return;
}
QCoro::Task<bool> answer(bool yes) { co_return yes; }

// A small edit form: name (required), phone, identity number, fee, months, active.
struct EditForm {
    // Declared first because the fields below take its address as their parent. Members are
    // destroyed in reverse order, so the controller goes before the host deletes the fields.
    QWidget host;
    FormController form;
    TextInput* name = new TextInput("name", "Bina Adı", &host);
    PhoneInput* phone = new PhoneInput("phone", "Telefon", &host);
    IdentityNumberInput* identity = new IdentityNumberInput("identity", "TC Kimlik No", true, &host);
    MoneyInput* fee = new MoneyInput("fee", "Aylık Ücret", 2, &host);
    MonthGridInput* months = new MonthGridInput("months", "Bakım Ayları", &host);
    SwitchInput* active = new SwitchInput("active", "Durum", "Aktif", &host);
    // The placeholder takes index 0 of the combo box, so "Konak" is at 1 and "Buca" at 2.
    EnumDropdown* district = new EnumDropdown("district", "İlçe", {{QString("konak"), "Konak"}, {QString("buca"), "Buca"}},
                                              "İlçe seçin", &host);
    BusyButton* save = new BusyButton("Kaydet", BusyButton::Spinner::replacesText, &host);

    // Only the name is required; phone, identity number and district stay empty after loading and
    // still pass validation. The loaded values are the state that later changes are compared with,
    // so the form starts out clean.
    EditForm()
    {
        name->setRequired(true);
        // A validator returns the message to show, and an empty string means the value is
        // accepted.
        fee->setValidator([](const QVariant& v) { return v.toDouble() > 100000 ? QString("Ücret çok yüksek") : QString(); });
        // The list needs its type spelled out because the pointers are of different classes. The
        // name is added first and is the field that takes the focus when several are refused.
        for (FormInput* field : std::initializer_list<FormInput*>{name, phone, identity, fee, months, active, district})
            form.add(field);
        form.setSaveButton(save);
        form.setValues({{"name", "Gül Apartmanı"}, {"fee", 1250.5}, {"months", QVariantList{1, 7}}, {"active", true}});
    }
};

} // namespace

TEST(FormKit, TurkishAmountsReadAndWrite)
{
    // A dot groups thousands in "1.250,50" but is read as the decimal sign in "1.5" and "12.34".
    // At most two digits may follow the comma, so "1,234" is refused instead of being read as
    // either 1.234 or 1234. A comma without digits on both sides is refused too.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1.250,50", 1250.50}, {"1250,5", 1250.5}, {"1250", 1250.0}, {"₺ 1.250.000,00", 1250000.0}, {"0,75", 0.75},
        {"-12,5", -12.5},      {"1.5", 1.5},          {"12.34", 12.34},      {"1,2,3", std::nullopt},
        {"1,234", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {",5", std::nullopt}, {"1.250,", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = TurkishNumber::parse(QString::fromUtf8(c.text));
        // An assertion, so that a mismatch ends the test before the expected value is read from an
        // optional that may be empty.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.value);
        }
    }
    // Writing always groups the thousands and fills up two decimals, so 0 becomes "0,00".
    EXPECT_EQ(TurkishNumber::format(1250.5), "1.250,50");
    EXPECT_EQ(TurkishNumber::format(0), "0,00");
    EXPECT_EQ(TurkishNumber::format(1234567.891, 2), "1.234.567,89");
}

TEST(FormKit, ValidatesEveryFieldAndFocusesTheFirstRefusedOne)
{
    EditForm f;
    f.host.show();
    EXPECT_FALSE(f.form.isDirty());
    // The loaded number 1250.5 is shown in the written form, not as the raw double.
    EXPECT_EQ(f.fee->lineEdit()->text(), "1.250,50");
    EXPECT_EQ(f.months->months(), QList<int>({1, 7}));
    EXPECT_TRUE(f.form.validateAll());

    // An empty `message` means that the exact wording is not compared, only that some message is
    // shown.
    const struct {
        FormInput* field;
        QString text;
        QString message;
    } refusals[] = {
        {f.name, "", "Bina Adı zorunludur"},
        {f.fee, "1,2,3", "Aylık Ücret sayı olarak okunamadı (örn. 1,6 veya 1.250,50)"},
        {f.identity, "12345678901", ""}, // filled below from the program's rule
        {f.phone, "12", ""},
    };
    f.name->setText("");
    f.fee->setText("1,2,3");
    f.identity->setText("12345678901");
    f.phone->setText("12");
    // Validation must not stop at the first refusal: all four fields are wrong at once, and each
    // of them is checked for its own message below.
    EXPECT_FALSE(f.form.validateAll());
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.field->key().toStdString());
        EXPECT_FALSE(r.field->errorText().isEmpty()) << "every refused field shows its message";
        if (!r.message.isEmpty()) {
            EXPECT_EQ(r.field->errorText(), r.message);
        }
    }
    // `focusWidget` on the host gives the child that last asked for the focus, so the check does
    // not depend on the window being the active one.
    EXPECT_EQ(f.host.focusWidget(), f.name->lineEdit()) << "the first refused field takes the focus";
    EXPECT_TRUE(f.months->errorText().isEmpty());

    // A validator runs on a readable value only.
    f.name->setText("Gül");
    // Reads as 250000, above the validator's limit of 100000. The "1,2,3" before it could not be
    // read, so that field showed the reading error and not this message.
    f.fee->setText("250.000,00");
    f.identity->setText("");
    f.phone->setText("");
    EXPECT_FALSE(f.form.validateAll());
    EXPECT_EQ(f.fee->errorText(), "Ücret çok yüksek");
    // A corrected value must take the old message away on the next validation, not only let the
    // form pass.
    f.fee->setText("250,00");
    EXPECT_TRUE(f.form.validateAll());
    EXPECT_TRUE(f.fee->errorText().isEmpty());

    // A field required with a message of its own says that one for a blank text.
    f.name->setRequired(true, "Yapı adı zorunludur");
    // Blanks alone count as empty for a required field.
    f.name->setText("  ");
    EXPECT_FALSE(f.form.validateAll());
    EXPECT_EQ(f.name->errorText(), "Yapı adı zorunludur");
}

TEST(FormKit, DirtyFlagFollowsTheValuesAndLeavingAsks)
{
    EditForm f;
    QSignalSpy dirty(&f.form, &FormController::dirtyChanged);
    // The first click adds March to the loaded months 1 and 7, and the second removes it again.
    // The flag compares values instead of remembering that something was touched, which gives
    // exactly two changes of the signal.
    f.months->monthButton(3)->click();
    EXPECT_TRUE(f.form.isDirty());
    f.months->monthButton(3)->click();
    EXPECT_FALSE(f.form.isDirty()) << "back to the loaded values is clean again";
    EXPECT_EQ(dirty.size(), 2);
    f.district->comboBox()->setCurrentIndex(2);
    // Qt emits `activated` only for a choice made by the user, not for `setCurrentIndex`, so the
    // test sends it itself.
    emit f.district->comboBox()->activated(2);
    EXPECT_TRUE(f.form.isDirty());
    EXPECT_EQ(f.form.values().value("district"), "buca");

    // Clean: leave without a question. Dirty: the question decides.
    FormController clean;
    // A controller without changes answers true with no dialog, so it can be waited for directly;
    // nobody is there to answer a question at this point.
    EXPECT_TRUE(test::waitFor(clean.confirmLeave(&f.host)));
    // Neither answer saves or resets anything, so the form is still dirty in the second round and
    // asks again.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        bool answered = false, left = false;
        // Connected instead of waited for, because the test has to go on and click the dialog
        // while the question is still open. `answered` tells a "no" apart from an answer that has
        // not come yet.
        QCoro::connect(f.form.confirmLeave(&f.host), &f.host, [&](bool r) {
            answered = true;
            left = r;
        });
        AppDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), "Kaydedilmemiş Değişiklikler");
        dialog->action(yes ? "Çık" : "İptal")->click();
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        EXPECT_EQ(left, yes);
    }

    // A restored district not among the choices is shown, not lost.
    f.district->setValue(QString("karabaglar"));
    // A value outside the choices is kept and shown by its raw key, so loading and saving an old
    // record does not silently empty the field.
    EXPECT_EQ(f.district->value(), "karabaglar");
    EXPECT_EQ(f.district->comboBox()->currentText(), "karabaglar");
}

TEST(FormKit, SavingKeepsTheButtonBusyAndCleansTheForm)
{
    EditForm f;
    f.host.show();
    f.name->setText("Yeni Ad");
    // The test sends `edited` itself instead of relying on `setText` to report a change made by
    // the program.
    emit f.name->edited();
    ASSERT_TRUE(f.form.isDirty());
    bool saved = false, done = false;
    QCoro::connect(f.form.submit([](QVariantMap v) { return succeed(v); }), &f.host, [&](bool r) {
        saved = r;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(saved);
    // After a successful save the saved values are the new clean state, so leaving would no longer
    // ask.
    EXPECT_FALSE(f.form.isDirty());
    EXPECT_FALSE(f.save->isBusy());

    // An invalid form is not sent.
    f.name->setText("");
    bool sent = false;
    // Validation comes before the save function: with the required name empty, `submit` gives
    // false and never calls it.
    EXPECT_FALSE(test::waitFor(f.form.submit([&sent](QVariantMap v) {
        sent = true;
        return succeed(v);
    })));
    EXPECT_FALSE(sent);
}

TEST(FormKit, BackendFailuresShowOnTheirField)
{
    HomeWorld w;
    w.signIn("manager");
    BackendClient& client = w.b.registry.get<BackendClient>();
    const QString elevator = w.b.server.sql("SELECT id::text FROM public.elevators ORDER BY name LIMIT 1").text(0, 0);
    ASSERT_FALSE(elevator.isEmpty());
    // Makes sure that the elevator has a configuration whether or not the test data already gave
    // it one, so the insert through the client below must meet the unique constraint.
    w.b.server.sql("INSERT INTO public.periodic_maintenance_configs (elevator_id) VALUES ('" + elevator.toUtf8() +
                   "') ON CONFLICT DO NOTHING");
    // The same elevator's configuration again: the table refuses the duplicate.
    std::exception_ptr failure;
    // The failure is kept as an exception pointer, so the real backend error can be looked at here
    // and then thrown again from a form's save function.
    try {
        test::waitFor(client.from("periodic_maintenance_configs").insert(QJsonObject{{"elevator_id", elevator}}).execute());
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure) << "a second configuration of one elevator is refused";
    const QList<FieldError> errors = FormController::fieldErrorsOf(failure);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors[0].field, "periodic_maintenance_configs_elevator_id_key") << "the constraint names the field";

    QWidget host;
    FormController form;
    auto* elevatorField = new EnumDropdown("elevator", "Asansör", {{elevator, "Asansör 1"}}, {}, &host);
    // The field's own key is "elevator", while the constraint is named after the column. The
    // backend name links the two; without it the failure would find no field in this form.
    elevatorField->setBackendNames({"elevator_id"});
    auto* note = new TextInput("note", "Not", &host);
    form.add(elevatorField);
    form.add(note);
    host.show();
    // The save ends in false instead of throwing: the form catches the failure and turns it into
    // the message on the field.
    EXPECT_FALSE(test::waitFor(form.submit([failure](QVariantMap v) { return failWith(failure, v); })));
    EXPECT_EQ(elevatorField->errorText(), "Bu değer zaten kayıtlı");
    EXPECT_TRUE(note->errorText().isEmpty());
    // Editing the field takes the backend's message away.
    emit elevatorField->edited();
    EXPECT_TRUE(elevatorField->errorText().isEmpty());

    // A failure naming no field of the form goes to the snack bar, the fields stay clear.
    const std::exception_ptr other = std::make_exception_ptr(PostgrestException("boom", "XX000", {}, {}, 500));
    EXPECT_TRUE(FormController::fieldErrorsOf(other).isEmpty());
    EXPECT_FALSE(test::waitFor(form.submit([other](QVariantMap v) { return failWith(other, v); })));
    EXPECT_TRUE(elevatorField->errorText().isEmpty());

    // A text past its column's length (written by another program): the table's reason under its field.
    const QString building = w.b.server.sql("SELECT id::text FROM public.buildings ORDER BY name LIMIT 1").text(0, 0);
    std::exception_ptr tooLong;
    try {
        // Writes through the client directly, past any form field, since a field with a limit
        // would not let 151 characters through to a column that takes 150.
        test::waitFor(client.from("buildings").update(QJsonObject{{"name", QString(151, QLatin1Char('x'))}})
                          .eq("id", building).execute());
    } catch (...) {
        tooLong = std::current_exception();
    }
    ASSERT_TRUE(tooLong);
    // No backend name is set here: the field's key is the column's name already. It is added to a
    // form that has been submitted before, and the next failure must still find it.
    auto* name = new TextInput("name", "Bina Adı", &host);
    form.add(name);
    EXPECT_FALSE(test::waitFor(form.submit([tooLong](QVariantMap v) { return failWith(tooLong, v); })));
    EXPECT_EQ(name->errorText(), "Bina adı en fazla 150 karakter olabilir (151 karakter girildi)");
}

TEST(FormKit, StepperKeepsEachStepAndAsksBeforeLeaving)
{
    QWidget host;
    auto* stepper = new StepperView(&host);
    auto* customer = new QLineEdit;
    auto* building = new QLineEdit;
    // The building step's `onNext` captures this by reference, so the same step refuses at first
    // and agrees once the flag is set.
    bool buildingAgrees = false;
    int finished = 0;
    QObject::connect(stepper, &StepperView::finished, [&] { ++finished; });
    // `canContinue` decides whether the button is enabled, whereas `onNext` in the next step is
    // asked only after the click and may take its time. A step that refuses there keeps its button
    // enabled.
    stepper->addStep({.title = "Müşteri", .content = customer, .canContinue = [customer] { return !customer->text().isEmpty(); }});
    stepper->addStep({.title = "Yapı", .content = building, .onNext = [&buildingAgrees] { return answer(buildingAgrees); }});
    stepper->addStep({.title = "Onay", .content = new QWidget, .nextText = "Sözleşme Oluştur"});
    stepper->setExitQuestion({.title = "Çıkış", .text = "Sözleşme oluşturmayı iptal etmek istiyor musunuz?", .yes = "Evet",
                              .no = "Hayır"});
    host.resize(600, 700);
    host.show();

    // The rows build on each other: each one acts on the stepper as the row before left it, so
    // their order matters. "On again" goes forward twice, from step 0 over step 1 to step 2, now
    // that the building step agrees. The first row does nothing and checks the opening state.
    const struct {
        const char* name;
        std::function<void()> act;
        int step;
        bool nextEnabled;
        bool backShown;
        QString nextText;
    } steps[] = {
        {"start", [] {}, 0, false, false, "Devam et"},
        {"typing lets it go on", [&] { customer->setText("Ali Veli"); stepper->refresh(); }, 0, true, false, "Devam et"},
        {"on", [&] { EXPECT_TRUE(test::waitFor(stepper->next())); }, 1, true, true, "Devam et"},
        {"a refusing step stays", [&] { EXPECT_FALSE(test::waitFor(stepper->next())); }, 1, true, true, "Devam et"},
        {"back keeps what was typed", [&] { stepper->back(); }, 0, true, false, "Devam et"},
        {"on again", [&] { building->setText("Gül Apt."); buildingAgrees = true; test::waitFor(stepper->next()); test::waitFor(stepper->next()); },
         2, true, true, "Sözleşme Oluştur"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(stepper->currentStep(), s.step);
        EXPECT_EQ(stepper->nextButton()->isEnabled(), s.nextEnabled);
        // `isVisible` is true only when all parents are shown too, which is why the host is shown
        // before this loop.
        EXPECT_EQ(stepper->backButton()->isVisible(), s.backShown);
        EXPECT_EQ(stepper->nextButton()->label(), s.nextText);
    }
    EXPECT_EQ(customer->text(), "Ali Veli");
    EXPECT_EQ(building->text(), "Gül Apt.");
    // The bar counts steps from one while `currentStep` counts from zero, so step 2 of three shows
    // 3.
    EXPECT_EQ(stepper->progressBar()->value(), 3);
    EXPECT_EQ(finished, 0);
    // Only going on from the last step finishes the run; arriving there has not raised the count.
    EXPECT_TRUE(test::waitFor(stepper->next()));
    EXPECT_EQ(finished, 1);

    for (const bool yes : {false, true}) {
        // `result` starts as the opposite of the expected answer, so a callback that never set it
        // could not pass by chance.
        bool answered = false, result = !yes;
        QCoro::connect(stepper->requestExit(), &host, [&](bool r) {
            answered = true;
            result = r;
        });
        AppDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), "Çıkış");
        dialog->action(yes ? "Evet" : "Hayır")->click();
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        EXPECT_EQ(result, yes);
    }
}

TEST(FormKit, ProgressDialogCountsCancelsAndEnds)
{
    QWidget host;
    host.show();
    ProgressDialog* progress = ProgressDialog::open(&host, {.title = "Excel Oluşturuluyor", .unit = "asansör işlendi"});
    // The dialog deletes itself when it ends, so the test watches it through a QPointer and does
    // not delete it.
    QPointer<ProgressDialog> guard(progress);
    EXPECT_EQ(progress->bar()->maximum(), 0) << "no total yet: indeterminate";
    progress->setTotal(120);
    // 30 of 120 gives the 25 percent checked below; the caller reports counts, and the dialog
    // works out the percentage.
    progress->setProcessed(30, "Asansör verileri hazırlanıyor...");
    EXPECT_EQ(progress->countText(), "30 / 120 asansör işlendi");
    EXPECT_EQ(progress->message(), "Asansör verileri hazırlanıyor...");
    EXPECT_EQ(progress->percent(), 25);
    // Escape and the window's close do not end it.
    QTest::keyClick(progress, Qt::Key_Escape);
    progress->close();
    // Gives a wrongly accepted close time to take effect, including a delayed deletion, before the
    // dialog is checked.
    uitest::settle();
    ASSERT_TRUE(guard);
    EXPECT_TRUE(progress->isVisible());
    bool told = false;
    progress->setOnCancel([&told] { told = true; });
    // The click marks the dialog as cancelled and runs the callback at once, while the deletion
    // follows later from the event loop. That is why `progress` can still be read in the next
    // lines, but not after the wait.
    progress->cancelButton()->click();
    EXPECT_TRUE(progress->isCancelled());
    EXPECT_TRUE(told);
    ASSERT_TRUE(waitUntil([&] { return !guard; })) << "closed and deleted";

    // Stages with a percentage, ending in a failure with the caller's buttons.
    ProgressDialog staged({.title = "Sözleşme Oluşturuluyor", .cancellable = false,
                           .stages = {{"İnternet Kontrolü", "wifi"}, {"Veri Hazırlama", "data_object"}, {"Kaydetme", "save"}}});
    // The stages before the given index count as done and those after it as waiting.
    staged.setStage(1);
    staged.setPercent(49.9, "Veriler hazırlanıyor");
    EXPECT_EQ(staged.percentText(), "49%") << "cut, not rounded";
    EXPECT_EQ(staged.stageState(0), ProgressDialog::StageState::done);
    EXPECT_EQ(staged.stageState(1), ProgressDialog::StageState::current);
    EXPECT_EQ(staged.stageState(2), ProgressDialog::StageState::waiting);
    // With `cancellable` off there is no button at all, so the getter gives null.
    EXPECT_FALSE(staged.cancelButton());
    int retried = 0;
    // The outcome replaces the running state: title, percentage and stages are reset, and the
    // caller's buttons appear. A button may come without a callback, as "Çıkış" does here.
    staged.showOutcome(false, "Hata Oluştu", "Sözleşme kaydedilemedi", "bağlantı koptu",
                       {{"Çıkış", AppDialog::ActionStyle::text, {}}, {"Tekrar Dene", AppDialog::ActionStyle::filled, [&retried] { ++retried; }}});
    EXPECT_EQ(staged.title(), "Hata Oluştu");
    EXPECT_EQ(staged.percentText(), "0%");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(staged.stageState(i), ProgressDialog::StageState::waiting) << "a failure shows every stage waiting";
    staged.action("Tekrar Dene")->click();
    EXPECT_EQ(retried, 1);
}

// The wait ends however the dialog goes: a dialog deleted on close or with its
// window would otherwise leave the waiting task asleep for good.
TEST(FormKit, ADialogsWaitEndsHoweverTheDialogGoes)
{
    // `end` gets the window's owning pointer by reference, so a case can destroy the window and
    // the dialog with it. Every way out except accepting must count as rejected, also those in
    // which the dialog never emits a result of its own.
    const struct {
        const char* name;
        bool deleteOnClose;
        std::function<void(QDialog*, std::unique_ptr<QWidget>&)> end;
        int result;
    } cases[] = {
        {"accepted", false, [](QDialog* d, auto&) { d->accept(); }, QDialog::Accepted},
        {"rejected", false, [](QDialog* d, auto&) { d->reject(); }, QDialog::Rejected},
        {"accepted, deleted on close", true, [](QDialog* d, auto&) { d->accept(); }, QDialog::Accepted},
        {"closed by its window's button, deleted on close", true, [](QDialog* d, auto&) { d->close(); }, QDialog::Rejected},
        {"deleted while open", false, [](QDialog* d, auto&) { delete d; }, QDialog::Rejected},
        {"its window deleted while open", false, [](QDialog*, auto& window) { window.reset(); }, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<QWidget>();
        window->show();
        // Owned by its window. After `end` has run the pointer may be dangling, so nothing below
        // it touches the dialog.
        auto* dialog = new QDialog(window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose, c.deleteOnClose);
        dialog->open();
        // The callback's context is separate from the window and the dialog, so the result still
        // arrives when either of them has been deleted.
        QObject context;
        std::optional<int> result;
        QCoro::connect(dialogEnded(dialog), &context, [&](int r) { result = r; });
        uitest::settle();
        EXPECT_FALSE(result) << "open dialogs keep their wait";
        c.end(dialog, window);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 2000));
        EXPECT_EQ(*result, c.result);
        // Lets delayed deletions run while the window and the context of this round still exist.
        uitest::settle();
    }
}

// A wizard's staged run as its dialogs end it.
class StagedRunProbe : public StagedRunDialog {
public:
    using StagedRunDialog::StagedRunDialog;
    using StagedRunDialog::showDone;
    using StagedRunDialog::showFailed;
};

TEST(FormKit, AStagedRunEndsInItsAnswerOrTheOpenersWayOutAndRetry)
{
    // The opener chooses the text and style of the way out. The style is only passed along here;
    // the checks cover the text and which callback runs.
    const struct {
        const char* name;
        QString leave;
        AppDialog::ActionStyle style;
        bool leaves; // else retries
    } cases[] = {
        {"creation's way out", "Çıkış", AppDialog::ActionStyle::danger, true},
        {"renewal's way out", "İptal", AppDialog::ActionStyle::text, true},
        {"a retry", "Çıkış", AppDialog::ActionStyle::danger, false},
    };
    for (const auto& c : cases) {
        int retried = 0, left = 0;
        // The first callback is the retry and the second the way out. The counters show that a
        // click runs exactly one of them.
        StagedRunProbe run("Sözleşme Oluşturuluyor", {{"Kaydetme", "save"}}, [&retried] { ++retried; }, [&left] { ++left; });
        EXPECT_FALSE(run.cancelButton()) << c.name << ": no İptal of the kit's while it runs";
        run.showFailed("Sözleşme kaydedilemedi", "bağlantı koptu", c.leave, c.style);
        EXPECT_EQ(run.title(), "Hata Oluştu") << c.name;
        // Asserted because `action` gives null for an unknown text and the button is clicked right
        // after.
        ASSERT_TRUE(run.action(c.leave)) << c.name;
        ASSERT_TRUE(run.action("Tekrar Dene")) << c.name;
        run.action(c.leaves ? c.leave : QStringLiteral("Tekrar Dene"))->click();
        EXPECT_EQ(left, c.leaves ? 1 : 0) << c.name;
        EXPECT_EQ(retried, c.leaves ? 0 : 1) << c.name;
    }

    // Both callbacks may be empty when the run succeeds, since the done view answers through the
    // signal instead.
    StagedRunProbe done("Sözleşme Yenileniyor", {{"Kaydetme", "save"}}, {}, {});
    QSignalSpy answered(&done, &StagedRunDialog::answered);
    done.showDone("Sözleşme yenilendi");
    EXPECT_EQ(done.title(), "Başarılı!");
    EXPECT_EQ(done.message(), "Sözleşme yenilendi");
    done.action("Tamam")->click();
    // Asserted because the next line reads the first recorded signal, which must exist.
    ASSERT_EQ(answered.count(), 1);
    EXPECT_EQ(answered.at(0).at(0), QVariant(true));

    // nine tenths of the window it opens over, never under 360
    for (const auto& [window, width] : {std::pair{1000, 900}, std::pair{300, 360}}) {
        // 1000 wide gives 900. 300 would give 270, which is raised to the minimum of 360.
        QWidget host;
        host.resize(window, 600);
        // The width is read without showing the dialog, so it has to be set from the host's size
        // during construction; the host is therefore resized first.
        StagedRunProbe sized("Sözleşme Oluşturuluyor", {}, {}, {}, &host);
        EXPECT_EQ(sized.width(), width) << window;
    }
}

TEST(FormKit, QuestionCountsOnlyTheYesButtonAsYes)
{
    QWidget host;
    host.show();
    // Each `close` gets the open dialog and ends it in one way; Escape must count the same as the
    // no button.
    const struct {
        const char* name;
        std::function<void(AppDialog*)> close;
        bool yes;
    } cases[] = {
        {"yes", [](AppDialog* d) { d->action("Sil")->click(); }, true},
        {"no", [](AppDialog* d) { d->action("Vazgeç")->click(); }, false},
        {"escape", [](AppDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the wrong answer, so the last check passes only if the callback really
        // delivered one.
        bool answered = false, result = !c.yes;
        QCoro::connect(askQuestion(&host, {.title = "Banka Hesabını Sil", .text = "Emin misiniz?", .yes = "Sil", .no = "Vazgeç"}),
                       &host, [&](bool r) {
                           answered = true;
                           result = r;
                       });
        AppDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        c.close(dialog);
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        EXPECT_EQ(result, c.yes);
        // Lets the closed dialog go before the next round looks for the open one.
        uitest::settle();
    }
}

// Every text field takes at most its column's length and says why when the
// user reaches past it: typing at the full mark, a long paste, a text kept
// from before; the sentence goes once the text is shorter again.
TEST(FormKit, TextFieldsTakeTheirLimitAndSayWhy)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    // The star in the label marks the field for the user only; the expected message below says "Ad
    // Soyad" without it.
    auto* name = new FormTextField({.label = QStringLiteral("Ad Soyad *"), .maxLength = 20});
    auto* notes = new FormTextField({.label = QStringLiteral("Not"), .lines = 3, .maxLength = 30});
    // Limited but without a visible counter, unlike the description field below, whose counter is
    // read after the loop.
    auto* title = new TextInput("title", "Arıza Başlığı", {.maxLength = 25, .counted = false});
    auto* description = new TextInput("description", "Arıza Açıklaması", {.lines = 3, .maxLength = 40});
    auto* plain = new FormTextField({.label = QStringLiteral("Adres")});  // the kit's limit of a line
    for (QWidget* w : std::initializer_list<QWidget*>{name, notes, title, description, plain})
        column->addWidget(w);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    // The two families of fields are different classes, so each row wraps the reading of text and
    // message in functions, and one loop can drive them all.
    struct Field {
        const char* what;
        QWidget* editor;
        int max;
        std::function<QString()> text;
        std::function<QString()> message;
        QString reason;
    };
    // The lambdas copy the field pointers, which stay valid because the host's layout has made the
    // host the owner of the fields.
    const std::vector<Field> fields{
        {"a form line", name->lineEdit(), 20, [=] { return name->text(); }, [=] { return name->errorText(); },
         "Ad Soyad en fazla 20 karakter olabilir"},
        {"a form box", notes->textEdit(), 30, [=] { return notes->text(); }, [=] { return notes->errorText(); },
         "Not en fazla 30 karakter olabilir"},
        {"a kit line", title->lineEdit(), 25, [=] { return title->text(); }, [=] { return title->errorText(); },
         "Arıza Başlığı en fazla 25 karakter olabilir"},
        {"a kit box with its counter", description->textEdit(), 40, [=] { return description->text(); },
         [=] { return description->errorText(); }, "Arıza Açıklaması en fazla 40 karakter olabilir"},
        {"a line of the kit's own limit", plain->lineEdit(), TextLimits::line, [=] { return plain->text(); },
         [=] { return plain->errorText(); }, "Adres en fazla 500 karakter olabilir"},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        f.editor->setFocus();
        // typed past the mark: the last keys are refused, and it says why
        QTest::keyClicks(f.editor, QString(f.max + 3, QLatin1Char('a')));
        // Three keys too many were typed, for example 23 for a limit of 20, and the text stays at
        // the limit.
        EXPECT_EQ(f.text().size(), f.max);
        EXPECT_EQ(f.message(), f.reason);
        // Removing one character makes the text shorter than the limit, which clears the message.
        // It also leaves room for exactly one character of the paste that follows.
        QTest::keyClick(f.editor, Qt::Key_Backspace);
        EXPECT_EQ(f.message(), QString());
        // a paste of ten thousand characters keeps what fits, where the cursor is
        QGuiApplication::clipboard()->setText(QString(10000, QLatin1Char('b')));
        QTest::keyClick(f.editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.text().size(), f.max);
        // The typed characters must survive the paste: for a limit of 20 there are 19 of them, and
        // one pasted character fills the last place.
        EXPECT_TRUE(f.text().startsWith(QString(f.max - 1, QLatin1Char('a'))));
        EXPECT_EQ(f.message(), f.reason);
    }
    // The loop left this box full, so its counter shows the limit on both sides.
    EXPECT_EQ(description->counter()->text(), "40/40");

    // a text kept from before the limits shows cut, and says so
    name->setText(QString(10003, QLatin1Char('c')));
    // Text set by the program is held to the same limit as typed text: of 10003 characters 20
    // stay.
    EXPECT_EQ(name->text().size(), 20);
    EXPECT_EQ(name->errorText(), "Ad Soyad en fazla 20 karakter olabilir");
    description->setText(QString(10003, QLatin1Char('c')));
    EXPECT_EQ(description->text().size(), 40);

    // an editor of a screen's own says it beside itself
    QPlainTextEdit box;
    // Works on a bare editor without any field around it. There is no error line to write to, so
    // the sentence is sent with the `reached` signal.
    TextLimit* limit = TextLimit::apply(&box, 10, QStringLiteral("Mesaj"));
    QSignalSpy reached(limit, &TextLimit::reached);
    box.show();
    box.setFocus();
    // Thirteen keys against a limit of ten: the digits stay and the three letters are refused.
    QTest::keyClicks(&box, "0123456789xyz");
    EXPECT_EQ(box.toPlainText(), "0123456789");
    // At least one signal is required, not a fixed number, so the test does not depend on how
    // often refused keys report.
    ASSERT_GE(reached.size(), 1);
    EXPECT_EQ(reached.last().first().toString(), "Mesaj en fazla 10 karakter olabilir");
}
