// The customer and building steps of the contract wizard, driven as a
// technician on the demo firm through the real local backend: what each edit
// writes into the contract form, the live phone, identity and tax-number
// checks with their failures (and replies that arrive for a number the user
// has changed since), the block and elevator limits, import mode, the round
// trip through a fresh step view, and pictures of both steps in both widths.
#include "home/home_world.h"
#include "startup/root_world.h"

#include "app/elevator_app.h"
#include "components/detail_card.h"
#include "components/form_field.h"
#include "components/form_fields.h"
#include "layouts/snack_bar.h"
#include "components/toggle_switch.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/new_contract/steps/building_info_step.h"
#include "screens/contracts/new_contract/steps/contract_step_parts.h"
#include "screens/contracts/new_contract/steps/customer_info_step.h"
#include "services/core/backend_client.h"
#include "support/form_finders.h"
#include "support/picture_checks.h"
#include "models/city_data_helper.h"
#include "utils/phone_auth_helper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using namespace home_test;

namespace {

const QString kStepsTakenPhone = QStringLiteral("05321000001"); // the demo manager's
// The tests that use this number expect the check to find no holder for it, so data that gave it
// to a profile would break them. It is also the eleven-digit result of typing 5329998877, which
// the first test relies on.
const QString kStepsFreePhone = QStringLiteral("05329998877");
const QString kStepsTakenTc = QStringLiteral("10000000146");
const QString kStepsFreeTc = QStringLiteral("12345678950");

// One world serves one test or one table case. It owns the form and the scroll area holding the
// current step, and the form outlives every step shown. That is how a test can replace the view
// and see what was kept.
struct StepsWorld : HomeWorld {
    ContractFormProvider form;
    std::unique_ptr<QScrollArea> host;

    StepsWorld()
    {
        // The steps are built with the client of this signed-in world, so the sign-in comes before
        // any step is shown.
        signIn(QStringLiteral("technician"));
        // Gives one manager a registered identity number, the one the identity test types in two
        // parts as 1000000014 and 6. LIMIT 1 keeps it to a single row. Without it that test would
        // find the number free and its "taken" expectations would fail.
        b.server.sql("UPDATE public.profiles SET identity_number = '10000000146' WHERE id = "
                     "(SELECT id FROM public.profiles WHERE role = 'buildingManager' ORDER BY name LIMIT 1)");
        // The path is set through a static call, before any step is built. The building step's
        // province and district tests need İZMİR, MANİSA and their districts from this data.
        CityDataHelper::setDataFile(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client/assets/data/turkey_cities.json");
    }
    // The step in the scroll area holds plain pointers to the form and the client. The destructor
    // body runs before members and the base are torn down, so the view goes first while both still
    // exist, whatever the order of the members.
    ~StepsWorld() { host.reset(); }

    // The client stays with the registry; the pointer is only lent to the step.
    BackendClient* client() { return &b.registry.get<BackendClient>(); }

    // The step inside a scrolling page of the given width, shown.
    template <typename Step>
    Step* show(int width = 900, int height = 1100)
    {
        // Assigning the new area deletes the former one together with its step, before the next
        // step is built. Pointers from an earlier show() are dangling after this line, and the new
        // step can learn earlier values only from the form.
        host = std::make_unique<QScrollArea>();
        // Lets the step follow the viewport's width, so the width passed in really decides the
        // layout under test.
        host->setWidgetResizable(true);
        auto* step = new Step(&form, client());
        // The scroll area takes ownership of the step, so the returned pointer must not be deleted
        // by the caller.
        host->setWidget(step);
        host->resize(width, height);
        host->show();
        return step;
    }
};

// Typed key by key as a user would; the test library's own key clicks know
// only ASCII, so every character goes as a key event with its text.
void typeInto(FormTextField* field, const QString& text)
{
    QLineEdit* line = field->lineEdit();
    // One event pair per character makes the field's live rules run after every key, on every
    // partial text. An empty text sends nothing and only settles the event loop.
    for (const QChar c : text) {
        // The key code says nothing here; the line edit inserts the event's text, which is how
        // letters such as ş or İ get in. sendEvent delivers synchronously, so the field has
        // handled one character before the next is sent.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(line, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(line, &release);
    }
    // the rows a typing adds are shown from the event loop, before the user looks
    uitest::settle();
}

// The field's text replaced as one typing over a selection (an empty text: deleted).
void retype(FormTextField* field, const QString& text)
{
    // With everything selected, the first key replaces the whole old text. The new text still
    // passes through its prefixes: retyping a count as 12 makes the field hold 1 and then 12, and
    // the step reacts to both.
    field->lineEdit()->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    else
        typeInto(field, text);
    // Needed for the deletion branch, which has not run the event loop yet; typeInto has already
    // settled.
    uitest::settle();
}

// A whole text at once in place of the field's, as a paste puts it.
void paste(FormTextField* field, const QString& text)
{
    // The selection makes the single event below replace the old text instead of adding to it.
    field->lineEdit()->selectAll();
    // One event carries the whole text, so the field changes once and never holds a prefix. Eleven
    // digits beginning with 5 can only get in this way: typed, the first ten would already have
    // been completed with a leading 0.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(field->lineEdit(), &press);
}

// False when no bar is up. The bar's texts are joined with a separator and searched, so a part of
// the message is enough, but a text split over two labels would not match.
bool snackShows(QWidget* context, const QString& text)
{
    SnackBar* bar = SnackBar::currentIn(context);
    return bar && picture::shownTexts(bar).join('|').contains(text);
}

// The steps' controls as the user finds them, by the names they carry.
FormTextField* field(QWidget* step, const QString& name) { return test::shownChild<FormTextField>(step, name); }
EnumDropdown* dropdown(QWidget* step, const QString& name) { return test::shownChild<EnumDropdown>(step, name); }
// Turns the finder's null result into false, so a test can also assert that a control is absent or
// hidden.
template <typename W>
bool shown(QWidget* step, const QString& name)
{
    return test::shownChild<W>(step, name) != nullptr;
}
// The mark at the end of a checked field.
FieldCheckMark* markOf(FormTextField* field) { return field->findChild<FieldCheckMark*>(); }

// Block indexes in control names start at 0 while the names shown to the user start at 1: block 0
// is "Blok 1".
FormTextField* blockName(QWidget* step, int block) { return field(step, QStringLiteral("blockName_%1").arg(block)); }
FormTextField* elevatorCount(QWidget* step, int block) { return field(step, QStringLiteral("elevatorCount_%1").arg(block)); }
QList<FormTextField*> serials(QWidget* step, int block)
{
    // The block number is filled in before the second placeholder is appended. arg() replaces
    // every occurrence of the lowest marker, so a single pattern with two %1 would get the block
    // number in both places. For block 2 this gives "serial_2_%1", and the remaining marker is
    // left for the position within the block.
    return test::shownRun<FormTextField>(step, QStringLiteral("serial_%1_").arg(block) + QStringLiteral("%1"));
}
int blocksShown(QWidget* step) { return int(test::shownRun<QFrame>(step, QStringLiteral("blockCard_%1")).size()); }
// A finished tax number check shows a tick, or a warning with its message.
bool taxChecked(QWidget* step)
{
    // The outcome of the tax check is read from the field's mark, unlike the phone and identity
    // checks, whose results the tests read from the form. A mark of none or checking counts as not
    // finished.
    const FieldCheckMark::State state = markOf(field(step, "taxNumber"))->state();
    return state == FieldCheckMark::State::ok || state == FieldCheckMark::State::advisory;
}
// Lets a test wait until a check is under way before it changes the number.
bool taxChecking(QWidget* step) { return markOf(field(step, "taxNumber"))->state() == FieldCheckMark::State::checking; }

} // namespace

// ------------------------------------------------------------------ customer step

TEST(CustomerInfoStep, PhoneIsCompletedAndCheckedAgainstTheBackend)
{
    StepsWorld w;
    CustomerInfoStep* step = w.show<CustomerInfoStep>();
    typeInto(field(step, "customerName"), QStringLiteral("Ayşe Yılmaz"));

    // ten digits beginning with 5 become the eleven of a mobile number
    typeInto(field(step, "phone"), QStringLiteral("5329998877"));
    EXPECT_EQ(field(step, "phone")->text(), kStepsFreePhone);
    // The inserted 0 shifts the digits, so the caret has to move along to the end. The backspace
    // further down depends on it to remove the last digit.
    EXPECT_EQ(field(step, "phone")->lineEdit()->cursorPosition(), 11);
    EXPECT_EQ(w.form.phone(), kStepsFreePhone);
    // Name and number are both in place, so the missing check result alone holds the form back;
    // the same call succeeds after the wait below.
    EXPECT_FALSE(w.form.validateCustomerInfo()) << "not before the check";
    ASSERT_TRUE(waitUntil([&] { return w.form.isPhoneValidated(); }));
    EXPECT_EQ(w.form.phoneValidationError(), std::nullopt);
    EXPECT_EQ(markOf(field(step, "phone"))->state(), FieldCheckMark::State::ok);
    EXPECT_TRUE(w.form.validateCustomerInfo());

    // deleting a digit forgets the result at once
    QTest::keyClick(field(step, "phone")->lineEdit(), Qt::Key_Backspace);
    // A result belongs to exactly one number. If it survived the edit, the form would accept ten
    // digits on the strength of a check made for eleven.
    EXPECT_FALSE(w.form.isPhoneValidated());
    EXPECT_EQ(markOf(field(step, "phone"))->state(), FieldCheckMark::State::none);
    EXPECT_FALSE(w.form.validateCustomerInfo());

    // a registered number
    retype(field(step, "phone"), kStepsTakenPhone);
    // "Validated" means that the check has finished, not that the number is free. The error beside
    // it tells the two apart: no value for a free number, a message for a registered one.
    ASSERT_TRUE(waitUntil([&] { return w.form.isPhoneValidated(); }));
    EXPECT_EQ(w.form.phoneValidationError(),
              QStringLiteral("Bu telefon numarası sisteme kayıtlı, yeni müşteri için kullanılamaz"));
    EXPECT_EQ(field(step, "phone")->errorText(), *w.form.phoneValidationError());
    EXPECT_EQ(markOf(field(step, "phone"))->state(), FieldCheckMark::State::taken);
    EXPECT_FALSE(w.form.validateCustomerInfo());
    // The step's own validation has to refuse as well, not just the form's.
    EXPECT_FALSE(step->validateStep());

    // eleven digits starting with 5 (pasted at once) stay as they are and are no mobile number
    paste(field(step, "phone"), QStringLiteral("53299988771"));
    // Completion applies to ten digits only. Prefixing this text would give twelve digits, so it
    // is left alone and the notice appears.
    EXPECT_EQ(field(step, "phone")->text(), QStringLiteral("53299988771"));
    EXPECT_TRUE(shown<QLabel>(step, "nonMobileNotice"));
    paste(field(step, "phone"), QStringLiteral("02161234567"));
    EXPECT_TRUE(shown<QLabel>(step, "nonMobileNotice"));
    // The notice only informs: the SMS choice can still be switched on for a number that is not a
    // mobile one.
    test::shownChild<QCheckBox>(step, "smsNotification")->click();
    EXPECT_TRUE(w.form.smsNotification());
}

TEST(CustomerInfoStep, AFailedCheckCountsAsTaken)
{
    // Both kinds of failure must end alike, with a finished check that carries an error.
    struct Case {
        const char* name;
        int status; // 200: a reply with success false; 500: no usable reply
    } cases[] = {{"refused", 200}, {"server error", 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so neither the injected fault nor the form's earlier result
        // reaches the next one.
        StepsWorld w;
        // Set before anything is typed, so that the very first check meets the fault.
        w.b.server.faults().failAction("customer-operations", "validatePhoneUniqueness", "Function down", c.status);
        CustomerInfoStep* step = w.show<CustomerInfoStep>();
        typeInto(field(step, "customerName"), QStringLiteral("Ayşe"));
        typeInto(field(step, "phone"), kStepsFreePhone);
        // A failed check still ends as validated, otherwise the field would stay in its checking
        // state. The error is what keeps the form from passing.
        ASSERT_TRUE(waitUntil([&] { return w.form.isPhoneValidated(); }));
        EXPECT_EQ(w.form.phoneValidationError(), QStringLiteral("Telefon kontrol edilemedi, lütfen tekrar deneyin"));
        EXPECT_EQ(field(step, "phone")->errorText(), QStringLiteral("Telefon kontrol edilemedi, lütfen tekrar deneyin"));
        // An unanswered question is treated like a registered number: the step cannot be passed
        // until a check succeeds.
        EXPECT_FALSE(w.form.validateCustomerInfo());
    }
}

TEST(CustomerInfoStep, AReplyForAnEarlierNumberDoesNotMarkTheCurrentOne)
{
    StepsWorld w;
    CustomerInfoStep* step = w.show<CustomerInfoStep>();
    typeInto(field(step, "customerName"), QStringLiteral("Ayşe"));
    // the registered number's answer is slow; the user corrects the number meanwhile
    w.b.server.faults().delayAction("customer-operations", "validatePhoneUniqueness", std::chrono::milliseconds(2500));
    typeInto(field(step, "phone"), kStepsTakenPhone);
    // The check for the old number must have begun before the delay is lifted and the number
    // changed, or there would be no late reply to test.
    ASSERT_TRUE(waitUntil([&] { return w.form.isPhoneValidating(); }));
    // Lifts the delay for the second check, so the new number's answer can overtake the old one's.
    w.b.server.faults().clearAll();
    bool markedWrongly = false;
    // Watches every change of the form, because a wrong mark could appear briefly and be
    // overwritten before the final expectations look. It is wrong when the free number is current,
    // the check counts as finished and an error is set.
    QObject::connect(&w.form, &ContractFormProvider::changed, [&] {
        if (w.form.phone() == kStepsFreePhone && w.form.isPhoneValidated() && w.form.phoneValidationError())
            markedWrongly = true;
    });
    retype(field(step, "phone"), kStepsFreePhone);
    ASSERT_TRUE(waitUntil([&] { return w.form.isPhoneValidated(); }));
    // the slow answer about the old number comes after and changes nothing
    QTest::qWait(2800);
    // The wait of 2800 ms is longer than the 2500 ms delay, so the old reply has had time to
    // arrive before these lines look.
    EXPECT_FALSE(markedWrongly);
    EXPECT_TRUE(w.form.isPhoneValidated());
    EXPECT_EQ(w.form.phoneValidationError(), std::nullopt);
    EXPECT_TRUE(w.form.validateCustomerInfo());
}

TEST(CustomerInfoStep, IdentityNumberShowsItsFormatThenItsCheck)
{
    StepsWorld w;
    CustomerInfoStep* step = w.show<CustomerInfoStep>();
    // Ten of the eleven digits, so the format message shows while typing. The next digit completes
    // 10000000146, the number the world registered.
    typeInto(field(step, "identityNumber"), QStringLiteral("1000000014"));
    EXPECT_EQ(field(step, "identityNumber")->errorText(), QStringLiteral("TC Kimlik No 11 haneli olmalıdır"));
    typeInto(field(step, "identityNumber"), QStringLiteral("6"));
    // The length message goes as soon as the format is right, before the backend has answered.
    EXPECT_EQ(field(step, "identityNumber")->errorText(), QString());
    ASSERT_TRUE(waitUntil([&] { return w.form.isIdentityValidated(); }));
    EXPECT_EQ(w.form.identityValidationError(),
              QStringLiteral("Bu TC kimlik numarası sisteme kayıtlı, yeni müşteri için kullanılamaz"));
    EXPECT_EQ(markOf(field(step, "identityNumber"))->state(), FieldCheckMark::State::taken);

    // a wrong checksum starts no check
    retype(field(step, "identityNumber"), QStringLiteral("12345678901"));
    // The right length but a wrong tenth digit. The digits in odd places sum to 25 and those in
    // even places up to the eighth to 20, and 25 * 7 - 20 = 155 asks for a 5 where this number has
    // a 0. The free number 12345678950 has the 5, and its first ten digits sum to 50, which gives
    // the final 0.
    EXPECT_EQ(field(step, "identityNumber")->errorText(), QStringLiteral("TC kimlik numarası doğrulama algoritmasına uygun değil"));
    // Leaves time for a check to start and finish if one were wrongly begun; without the wait the
    // next expectation would prove little.
    QTest::qWait(800);
    // It also shows that the result for the number typed before has been dropped.
    EXPECT_FALSE(w.form.isIdentityValidated());

    retype(field(step, "identityNumber"), kStepsFreeTc);
    ASSERT_TRUE(waitUntil([&] { return w.form.isIdentityValidated(); }));
    EXPECT_EQ(w.form.identityValidationError(), std::nullopt);
    EXPECT_EQ(markOf(field(step, "identityNumber"))->state(), FieldCheckMark::State::ok);

    // empty: no message, no mark, no check
    retype(field(step, "identityNumber"), QString());
    // Outside import mode the identity number is optional, so an emptied field is no error.
    EXPECT_EQ(field(step, "identityNumber")->errorText(), QString());
    EXPECT_EQ(markOf(field(step, "identityNumber"))->state(), FieldCheckMark::State::none);
}

TEST(CustomerInfoStep, ImportModeTakesTheUnknownMarker)
{
    StepsWorld w;
    // Set before the step is built, since the expectations start with the hints the step shows
    // from the outset.
    w.form.setImportMode();
    // A trap: a request to the backend would come back as a failure, so the absence of an error
    // further down shows that none was needed.
    w.b.server.faults().failAction("customer-operations", "validateIdentityNumberUniqueness", "must not be asked", 500);
    CustomerInfoStep* step = w.show<CustomerInfoStep>();
    EXPECT_EQ(field(step, "customerName")->lineEdit()->placeholderText(), QStringLiteral("Import: 9123 = Bilinmiyor"));
    EXPECT_EQ(field(step, "customerName")->helperText(),
              QStringLiteral("Import modunda 9123 yazarak bilinmiyor olarak işaretleyebilirsiniz"));
    typeInto(field(step, "customerName"), QStringLiteral("9123"));
    typeInto(field(step, "identityNumber"), QStringLiteral("9123"));
    ASSERT_TRUE(waitUntil([&] { return w.form.isIdentityValidated(); }));
    EXPECT_EQ(w.form.identityValidationError(), std::nullopt) << "settled without asking the backend";
    EXPECT_EQ(markOf(field(step, "identityNumber"))->state(), FieldCheckMark::State::ok);
    typeInto(field(step, "phone"), QStringLiteral("9123"));
    // Name, identity and phone all hold the marker. There is no wait for the phone, because the
    // marker is accepted there without a finished check.
    EXPECT_TRUE(w.form.validateCustomerInfo());
    // an emptied identity field is required in import mode
    retype(field(step, "identityNumber"), QString());
    // The opposite of the rule for a new contract, where the same empty field shows no message.
    // Here an unknown number has to be stated with the marker.
    EXPECT_EQ(field(step, "identityNumber")->errorText(), QStringLiteral("TC Kimlik No alanı boş bırakılamaz"));
}

TEST(CustomerInfoStep, CompanyRelabelsAndNotificationsFollowTheirRules)
{
    StepsWorld w;
    CustomerInfoStep* step = w.show<CustomerInfoStep>();
    test::shownChild<ToggleSwitch>(step, "companySwitch")->click();
    // the retitled card, the fields moved into it, shows with the next round of the loop
    uitest::settle();
    EXPECT_EQ(w.form.customerType(), QStringLiteral("company"));
    // For a company the name field and the separate company field carry the same label. Both are
    // required, so both show the same message when the empty step is validated below.
    EXPECT_EQ(field(step, "customerName")->labelView()->text(), QStringLiteral("Şirket Adı *"));
    EXPECT_EQ(field(step, "companyName")->labelView()->text(), QStringLiteral("Şirket Adı *"));
    EXPECT_EQ(field(step, "identityNumber")->labelView()->text(), QStringLiteral("Yetkili TC Kimlik No"));
    const QStringList shown = picture::shownTexts(step);
    EXPECT_TRUE(shown.contains(QStringLiteral("Şirket Bilgileri")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Şirket bilgilerini giriniz")));
    EXPECT_FALSE(step->validateStep());
    EXPECT_EQ(field(step, "companyName")->errorText(), QStringLiteral("Şirket Adı alanı boş bırakılamaz"));
    EXPECT_EQ(field(step, "customerName")->errorText(), QStringLiteral("Şirket Adı alanı boş bırakılamaz"));
    EXPECT_EQ(field(step, "phone")->errorText(), QStringLiteral("Telefon alanı boş bırakılamaz"));

    // e-mail notification needs a real address
    test::shownChild<QCheckBox>(step, "emailNotification")->click();
    // The click is taken back: the box ends unticked and the snack bar gives the reason.
    EXPECT_FALSE(test::shownChild<QCheckBox>(step, "emailNotification")->isChecked());
    EXPECT_TRUE(snackShows(step, QStringLiteral("E-posta bildirimi için geçerli bir e-posta adresi giriniz")));
    // Well formed as an address, yet its local part is a phone number and its domain the helper's
    // display domain. A check of the syntax alone would let it through.
    typeInto(field(step, "email"), QStringLiteral("05329998877@") + PhoneAuthHelper::displayDomain());
    test::shownChild<QCheckBox>(step, "emailNotification")->click();
    EXPECT_FALSE(test::shownChild<QCheckBox>(step, "emailNotification")->isChecked()) << "an address made from a phone";
    retype(field(step, "email"), QStringLiteral(" firma@ornek.com "));
    test::shownChild<QCheckBox>(step, "emailNotification")->click();
    EXPECT_TRUE(test::shownChild<QCheckBox>(step, "emailNotification")->isChecked());
    EXPECT_TRUE(w.form.emailNotification());
    // The form holds the trimmed address although the spaces were typed into the field, and they
    // do not stop the box from being ticked either.
    EXPECT_EQ(w.form.email(), QStringLiteral("firma@ornek.com"));
    typeInto(field(step, "companyName"), QStringLiteral("  Kaya A.Ş.  "));
    // Only the outer spaces go; the one inside the name stays.
    EXPECT_EQ(w.form.companyName(), QStringLiteral("Kaya A.Ş."));
}

TEST(CustomerInfoStep, AFreshViewShowsTheSavedValuesWithoutMarks)
{
    StepsWorld w;
    CustomerInfoStep* step = w.show<CustomerInfoStep>();
    typeInto(field(step, "customerName"), QStringLiteral("Ayşe Yılmaz"));
    typeInto(field(step, "phone"), kStepsFreePhone);
    typeInto(field(step, "identityNumber"), kStepsFreeTc);
    test::shownChild<QCheckBox>(step, "smsNotification")->click();
    // Both results must be in the form before the view is replaced, as the last expectation of the
    // test builds on them.
    ASSERT_TRUE(waitUntil([&] { return w.form.isPhoneValidated() && w.form.isIdentityValidated(); }));

    // The first view is deleted here, so step must not be used from this line on. What the second
    // view shows can only come from the form.
    CustomerInfoStep* again = w.show<CustomerInfoStep>();
    EXPECT_EQ(field(again, "customerName")->text(), QStringLiteral("Ayşe Yılmaz"));
    EXPECT_EQ(field(again, "phone")->text(), kStepsFreePhone);
    EXPECT_EQ(field(again, "identityNumber")->text(), kStepsFreeTc);
    EXPECT_TRUE(test::shownChild<QCheckBox>(again, "smsNotification")->isChecked());
    // The marks belong to the view and start empty, while the results behind them stay in the
    // form. A blank mark therefore does not mean an unchecked number.
    EXPECT_EQ(markOf(field(again, "phone"))->state(), FieldCheckMark::State::none);
    EXPECT_EQ(markOf(field(again, "identityNumber"))->state(), FieldCheckMark::State::none);
    EXPECT_TRUE(w.form.validateCustomerInfo()) << "the form keeps its check results";
}

// ------------------------------------------------------------------ building step

TEST(BuildingInfoStep, StartsWithOneBlockAndTheDefaultProvince)
{
    StepsWorld w;
    BuildingInfoStep* step = w.show<BuildingInfoStep>();
    EXPECT_EQ(dropdown(step, "buildingType")->comboBox()->currentText(), QStringLiteral("Apartman"));
    EXPECT_EQ(dropdown(step, "province")->value().toString(), QStringLiteral("İZMİR"));
    // The district list is filled some time after the step appears, so it has to be waited for
    // before it is read.
    ASSERT_TRUE(waitUntil([&] { return !test::offeredChoices(dropdown(step, "district")).isEmpty(); }));
    EXPECT_TRUE(test::offeredChoices(dropdown(step, "district")).contains(QStringLiteral("BORNOVA")));
    EXPECT_EQ(blocksShown(step), 1);
    EXPECT_EQ(field(step, "blockCount")->text(), QStringLiteral("1"));
    EXPECT_EQ(blockName(step, 0)->text(), QStringLiteral("Blok 1"));
    EXPECT_EQ(elevatorCount(step, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(serials(step, 0).size(), 1);
    // One elevator of at most 15 leaves 15 - 1 = 14 slots, the figure in the second label.
    EXPECT_EQ(test::shownChild<QLabel>(step, "bannerTotal")->text(), QStringLiteral("Toplam Asansör Sayısı: 1/15"));
    EXPECT_EQ(test::shownChild<QLabel>(step, "bannerSlots")->text(), QStringLiteral("Kalan Slot: 14"));
    // No identity number has been given yet, which makes the tax number required and brings up its
    // notice.
    EXPECT_TRUE(shown<QWidget>(step, "taxNumberNotice"));

    // another province clears the district and offers its own
    const int manisa = dropdown(step, "province")->comboBox()->findText(QStringLiteral("MANİSA"));
    // findText gives -1 for a missing entry, and selecting that index would empty the box instead
    // of choosing a province.
    ASSERT_GE(manisa, 0);
    dropdown(step, "province")->comboBox()->setCurrentIndex(manisa);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it itself. The other dropdown choices in these tests are made the same way.
    emit dropdown(step, "province")->comboBox()->activated(manisa);
    EXPECT_EQ(w.form.buildingProvince(), QStringLiteral("MANİSA"));
    // A district belongs to its province; keeping the old one would leave a pair that does not
    // exist.
    EXPECT_EQ(w.form.buildingDistrict(), QString());
    EXPECT_TRUE(test::offeredChoices(dropdown(step, "district")).contains(QStringLiteral("AKHİSAR")));
}

TEST(BuildingInfoStep, BlockCountIsHeldBetweenOneAndFifteen)
{
    // The text in the field and the number of blocks are separate results. Typing 20 rewrites the
    // text to 15, while 0 and an empty field keep their text and the form still works with one
    // block.
    struct Case {
        QString typed;
        int blocks;
        QString shown;
        QString message;
    } cases[] = {
        {"20", 15, "15", {}},
        {"0", 1, "0", {}},
        {"3", 3, "3", {}},
        {"", 1, "", "Blok Sayısı alanı boş bırakılamaz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        StepsWorld w;
        BuildingInfoStep* step = w.show<BuildingInfoStep>();
        retype(field(step, "blockCount"), c.typed);
        EXPECT_EQ(blocksShown(step), c.blocks);
        EXPECT_EQ(field(step, "blockCount")->text(), c.shown);
        EXPECT_EQ(w.form.blockNames().size(), c.blocks);
        // The count and the list of names must stay in step, as both describe the same blocks.
        EXPECT_EQ(w.form.numberOfBlocks(), c.blocks);
        // Called only to bring up the field messages. Its result is ignored because the serial
        // numbers are empty, which fails the step in any case.
        step->validateStep();
        EXPECT_EQ(field(step, "blockCount")->errorText(), c.message);
        if (c.typed == "20") {
            EXPECT_TRUE(snackShows(step, QStringLiteral("Maksimum 15 blok olabilir, 15'e düzeltildi")));
        }
    }
}

TEST(BuildingInfoStep, BlocksKeepTheirValuesAndTheElevatorLimit)
{
    StepsWorld w;
    BuildingInfoStep* step = w.show<BuildingInfoStep>();
    retype(field(step, "blockCount"), QStringLiteral("3"));
    retype(blockName(step, 2), QStringLiteral("C Blok"));
    retype(elevatorCount(step, 2), QStringLiteral("3"));
    // Stops the test if the rows are missing, since the lines below index into the list.
    ASSERT_EQ(serials(step, 2).size(), 3);
    typeInto(serials(step, 2)[0], QStringLiteral("SN-1"));
    typeInto(serials(step, 2)[1], QStringLiteral("SN-2"));
    typeInto(serials(step, 2)[2], QStringLiteral("SN-3"));
    EXPECT_EQ(w.form.getBlockElevatorSerialNumbers(2), QStringList({"SN-1", "SN-2", "SN-3"}));
    // The untouched blocks keep one elevator each, so the total is 1 + 1 + 3 = 5.
    EXPECT_EQ(w.form.blockElevatorCounts(), QList<int>({1, 1, 3}));
    EXPECT_EQ(blockName(step, 2)->labelView()->text(), QStringLiteral("Blok 3 Adı *"));

    // lowering a count keeps the first serial numbers
    retype(elevatorCount(step, 2), QStringLiteral("2"));
    // Rows are removed from the end, so SN-3 is the one that is lost.
    EXPECT_EQ(w.form.getBlockElevatorSerialNumbers(2), QStringList({"SN-1", "SN-2"}));
    // "0" is corrected to 1 with a message
    retype(elevatorCount(step, 1), QStringLiteral("0"));
    EXPECT_EQ(elevatorCount(step, 1)->text(), QStringLiteral("1"));
    EXPECT_TRUE(snackShows(step, QStringLiteral("En az 1 asansör gerekli, 1'e düzeltildi")));

    // up to 15 in all; more is refused and the old count comes back
    retype(elevatorCount(step, 0), QStringLiteral("12"));
    // 12 + 1 + 2 = 15, exactly the limit, which is still allowed.
    EXPECT_EQ(w.form.numberOfElevators(), 15);
    EXPECT_TRUE(shown<QLabel>(step, "bannerMaximum"));
    // At the limit the banner shows the maximum notice in place of the remaining slots.
    EXPECT_FALSE(shown<QLabel>(step, "bannerSlots"));
    retype(elevatorCount(step, 1), QStringLiteral("2"));
    // Two elevators here would make 12 + 2 + 2 = 16. The edit is refused as a whole: field and
    // form both stay at the old count instead of being cut to what fits.
    EXPECT_EQ(elevatorCount(step, 1)->text(), QStringLiteral("1"));
    EXPECT_EQ(w.form.blockElevatorCounts(), QList<int>({12, 1, 2}));
    EXPECT_TRUE(snackShows(step, QStringLiteral("Toplam asansör sayısı 15'i geçemez")));

    // dropping block 3 and adding it again starts it afresh
    retype(field(step, "blockCount"), QStringLiteral("2"));
    EXPECT_EQ(w.form.blockNames(), QStringList({"Blok 1", "Blok 2"}));
    retype(field(step, "blockCount"), QStringLiteral("3"));
    // The name "C Blok" and the serial numbers entered before are gone. Removing a block discards
    // its values, so adding one never brings back old data.
    EXPECT_EQ(blockName(step, 2)->text(), QStringLiteral("Blok 3"));
    EXPECT_EQ(serials(step, 2).size(), 1);
    EXPECT_EQ(serials(step, 2)[0]->text(), QString());
    // adding blocks is not held to the limit; the counts then fail validation
    EXPECT_EQ(w.form.numberOfElevators(), 14);
    retype(field(step, "blockCount"), QStringLiteral("5"));
    // The total was 12 + 1 + 1 = 14, and two new blocks with one elevator each bring it to 16. The
    // block count has its own limit of 15 and does not look at the elevators.
    EXPECT_EQ(w.form.numberOfElevators(), 16);
    EXPECT_EQ(test::shownChild<QLabel>(step, "bannerTotal")->text(), QStringLiteral("Toplam Asansör Sayısı: 16/15"));
    EXPECT_FALSE(step->validateStep());
    // The remaining slots are 15 - 16 = -1, shown as they are. The message appears even at the
    // first block, since the total is at fault and not a single count.
    EXPECT_EQ(elevatorCount(step, 0)->errorText(), QStringLiteral("Toplam asansör sayısı 15'i geçemez. Kalan slot: -1"));
}

TEST(BuildingInfoStep, GoingAwayAndBackShowsWhatWasEntered)
{
    StepsWorld w;
    BuildingInfoStep* step = w.show<BuildingInfoStep>();
    // The district can be chosen by its text only once the list has been filled.
    ASSERT_TRUE(waitUntil([&] { return !test::offeredChoices(dropdown(step, "district")).isEmpty(); }));
    typeInto(field(step, "buildingName"), QStringLiteral("Gül Sitesi"));
    const int hotel = dropdown(step, "buildingType")->comboBox()->findText(QStringLiteral("Otel"));
    dropdown(step, "buildingType")->comboBox()->setCurrentIndex(hotel);
    emit dropdown(step, "buildingType")->comboBox()->activated(hotel);
    const int bornova = dropdown(step, "district")->comboBox()->findText(QStringLiteral("BORNOVA"));
    dropdown(step, "district")->comboBox()->setCurrentIndex(bornova);
    emit dropdown(step, "district")->comboBox()->activated(bornova);
    // The address is a field of several lines, so it is reached through textEdit() and not
    // lineEdit(). Setting the text signals a change like typing does, and the form picks it up.
    field(step, "buildingAddress")->textEdit()->setPlainText(QStringLiteral("Çiçek Sk. No 4"));
    typeInto(field(step, "taxOffice"), QStringLiteral("Bornova"));
    retype(field(step, "blockCount"), QStringLiteral("2"));
    retype(elevatorCount(step, 1), QStringLiteral("2"));
    typeInto(serials(step, 1)[1], QStringLiteral("B-2"));
    EXPECT_EQ(w.form.buildingType(), BuildingType::hotel);
    EXPECT_EQ(w.form.buildingDistrict(), QStringLiteral("BORNOVA"));
    EXPECT_EQ(w.form.buildingAddress(), QStringLiteral("Çiçek Sk. No 4"));
    EXPECT_EQ(w.form.buildingTaxOffice(), QStringLiteral("Bornova"));

    // Replaces the view, which also ends the life of step. The expectations below read only the
    // new one.
    BuildingInfoStep* again = w.show<BuildingInfoStep>();
    EXPECT_EQ(field(again, "buildingName")->text(), QStringLiteral("Gül Sitesi"));
    EXPECT_EQ(dropdown(again, "buildingType")->comboBox()->currentText(), QStringLiteral("Otel"));
    EXPECT_EQ(dropdown(again, "district")->comboBox()->currentText(), QStringLiteral("BORNOVA"));
    EXPECT_EQ(field(again, "buildingAddress")->text(), QStringLiteral("Çiçek Sk. No 4"));
    EXPECT_EQ(blocksShown(again), 2);
    EXPECT_EQ(elevatorCount(again, 1)->text(), QStringLiteral("2"));
    ASSERT_EQ(serials(again, 1).size(), 2);
    // The serial number returns to its own row, the second, and does not slide up into the empty
    // first one.
    EXPECT_EQ(serials(again, 1)[1]->text(), QStringLiteral("B-2"));
    EXPECT_FALSE(taxChecked(again));
}

TEST(BuildingInfoStep, TaxNumberCheckIsAdvisory)
{
    // Each row pairs a number and a fault with the mark and the help text they should lead to. In
    // the three rows that are not confirmed as unique the mark is advisory, never taken.
    struct Case {
        const char* name;
        QString number;
        int fault; // 0 none, 200 refused, 500 server error
        bool checkedUnique;
        QString help;
    } cases[] = {
        {"free", "1111111111", 0, true, "10 haneli vergi numarası"},
        {"another building's", "4444444444", 0, false, "⚠️ Bu vergi numarası başka yapıda kayıtlı: Çınar Apartmanı"},
        {"refused", "1111111111", 200, false, "Doğrulama hatası"},
        {"server error", "1111111111", 500, false, "Bağlantı hatası"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepsWorld w;
        // Only the second case types this number. The building is there in the others too, and the
        // free number has to pass beside it.
        w.b.server.sql("INSERT INTO public.buildings (name, tax_number) VALUES ('Çınar Apartmanı', '4444444444')");
        if (c.fault)
            w.b.server.faults().failAction("building-operations", "validateTaxNumberUniqueness", "Function down", c.fault);
        BuildingInfoStep* step = w.show<BuildingInfoStep>();
        typeInto(field(step, "taxNumber"), c.number);
        // The form takes the number as it is typed and does not wait for the check.
        EXPECT_EQ(w.form.buildingTaxNumber(), c.number);
        ASSERT_TRUE(waitUntil([&] { return taxChecked(step); }));
        EXPECT_EQ(field(step, "taxNumber")->helperText(), c.help);
        // This differs from the phone, where a failed check is marked and treated as taken. Here a
        // registered number and a failed check share the milder mark, and only the help text tells
        // them apart.
        EXPECT_EQ(markOf(field(step, "taxNumber"))->state(), c.checkedUnique ? FieldCheckMark::State::ok : FieldCheckMark::State::advisory);
        // deleting a digit clears the outcome at once
        QTest::keyClick(field(step, "taxNumber")->lineEdit(), Qt::Key_Backspace);
        // Nine digits are left, and an outcome for ten must not stand beside them.
        EXPECT_FALSE(taxChecked(step));
        EXPECT_EQ(markOf(field(step, "taxNumber"))->state(), FieldCheckMark::State::none);
        step->validateStep();
        EXPECT_EQ(field(step, "taxNumber")->errorText(), QStringLiteral("Vergi No 10 haneli olmalıdır"));
    }
}

TEST(BuildingInfoStep, ATaxAnswerForAnEarlierNumberIsDropped)
{
    StepsWorld w;
    w.b.server.sql("INSERT INTO public.buildings (name, tax_number) VALUES ('Çınar Apartmanı', '4444444444')");
    BuildingInfoStep* step = w.show<BuildingInfoStep>();
    // the answer about the registered number is slow; the user corrects the number meanwhile
    w.b.server.faults().delayAction("building-operations", "validateTaxNumberUniqueness", std::chrono::milliseconds(2500));
    typeInto(field(step, "taxNumber"), QStringLiteral("4444444444"));
    // The check for the registered number has to be running before the delay is cleared, so that
    // its reply is the late one.
    ASSERT_TRUE(waitUntil([&] { return taxChecking(step); }));
    w.b.server.faults().clearAll();
    retype(field(step, "taxNumber"), QStringLiteral("1111111111"));
    ASSERT_TRUE(waitUntil([&] { return taxChecked(step); }));
    // Outlasts the 2500 ms delay, so the old answer has had time to come in before the field is
    // read.
    QTest::qWait(2800);
    // no warning about the earlier number, neither under the field nor as its mark
    EXPECT_EQ(field(step, "taxNumber")->helperText(), QStringLiteral("10 haneli vergi numarası"));
    EXPECT_EQ(markOf(field(step, "taxNumber"))->state(), FieldCheckMark::State::ok);
}

TEST(BuildingInfoStep, TaxNumberRulesFollowTheIdentityNumberAndImportMode)
{
    // The tax number is required only when neither an identity number nor import mode excuses it.
    // Label, notice and message must agree on that in each row.
    struct Case {
        const char* name;
        bool import;
        bool identity;
        QString label;
        bool notice;
        QString typed;
        QString message;
    } cases[] = {
        {"no identity, empty", false, false, "Yapı Vergi No *", true, "", "TC girilmediği için Vergi No zorunludur"},
        {"no identity, nine digits", false, false, "Yapı Vergi No *", true, "123456789", "Vergi No 10 haneli olmalıdır"},
        {"identity given, empty", false, true, "Yapı Vergi No", false, "", ""},
        {"import, 9123", true, false, "Yapı Vergi No", false, "9123", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepsWorld w;
        if (c.import)
            w.form.setImportMode();
        if (c.identity)
            w.form.setCustomerInfo(QStringLiteral("A"), kStepsFreeTc, {}, {}, false, false, false);
        BuildingInfoStep* step = w.show<BuildingInfoStep>();
        EXPECT_EQ(field(step, "taxNumber")->labelView()->text(), c.label);
        EXPECT_EQ(shown<QWidget>(step, "taxNumberNotice"), c.notice);
        // For the rows with an empty text this sends no key, so the field is validated untouched.
        typeInto(field(step, "taxNumber"), c.typed);
        step->validateStep();
        EXPECT_EQ(field(step, "taxNumber")->errorText(), c.message);
        // None of the typed texts is a ten-digit number, so none of them leads to a finished
        // check.
        EXPECT_FALSE(taxChecked(step));
    }
    // the customer step's identity number changes the field while it is shown
    StepsWorld w;
    // This time the step exists before the form changes, so it has to react to the form itself. In
    // the table above the form was filled first and the step could read it while being built.
    BuildingInfoStep* step = w.show<BuildingInfoStep>();
    w.form.setCustomerInfo(QStringLiteral("A"), kStepsFreeTc, {}, {}, false, false, false);
    EXPECT_EQ(field(step, "taxNumber")->labelView()->text(), QStringLiteral("Yapı Vergi No"));
    EXPECT_FALSE(shown<QWidget>(step, "taxNumberNotice"));
}

// A serial number's message, once the wizard showed it, goes as soon as the
// user types the number and comes back when he empties the field, in every
// block.
TEST(BuildingInfoStep, SerialNumbersAreRequiredAndImportTakesTheMarker)
{
    for (const bool import : {false, true}) {
        SCOPED_TRACE(import ? "import" : "new contract");
        StepsWorld w;
        if (import)
            w.form.setImportMode();
        BuildingInfoStep* step = w.show<BuildingInfoStep>();
        // A second block is needed to see that the message also comes and goes in a block other
        // than the first.
        retype(field(step, "blockCount"), "2");
        ASSERT_EQ(serials(step, 1).size(), 1);
        // The messages appear only after a validation; from then on they follow the typing.
        EXPECT_FALSE(step->validateStep());
        const QString empty = QStringLiteral("Asansör Kimlik Numarası alanı boş bırakılamaz");
        for (const int block : {0, 1}) {
            SCOPED_TRACE(block);
            FormTextField* serial = serials(step, block)[0];
            EXPECT_EQ(serial->errorText(), empty);
            typeInto(serial, QStringLiteral("9123"));
            EXPECT_EQ(serial->errorText(), QString());
            retype(serial, QString());
            EXPECT_EQ(serial->errorText(), empty);
            // Filled again, so that the second validation below finds a number in both blocks.
            typeInto(serial, QStringLiteral("9123"));
        }
        step->validateStep();
        FormTextField* serial = serials(step, 0)[0];
        EXPECT_EQ(serial->errorText(), QString());
        // Only the hint depends on the mode. The text 9123 itself is accepted and stored in both.
        EXPECT_EQ(serial->lineEdit()->placeholderText(), import ? QStringLiteral("Import: 9123 = Bilinmiyor") : QString());
        EXPECT_EQ(w.form.getBlockElevatorSerialNumbers(0), QStringList({"9123"}));
        EXPECT_EQ(w.form.getBlockElevatorSerialNumbers(1), QStringList({"9123"}));
    }
}

// ------------------------------------------------------------------ page table and pictures

TEST(ContractFormStepPages, StepsAreBuiltByNameWithThePageForm)
{
    // The steps are created by name through the running program, so this test needs the whole
    // application and not just a form and a client.
    startup_test::RootWorld w;
    // the program registers the steps when it starts
    ElevatorApp& app = w.start(w.options(AppForm::smallScreen));
    // Declared outside the loop so that it outlives the pages, which are given only a pointer to
    // it.
    ContractFormProvider form;
    for (const char* name : {"CustomerInfoStep", "BuildingInfoStep"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> page(app.createPage(QString::fromLatin1(name), ContractWizardStep::argsFor(&form)));
        // The cast gives null for a page of another type, so the assertion also shows that the
        // name led to a wizard step.
        auto* step = qobject_cast<ContractWizardStep*>(page.get());
        ASSERT_TRUE(step);
        EXPECT_EQ(step->objectName(), QString::fromLatin1(name));
        // A form the step made itself would be among its children. Finding none there means that
        // it works on the one passed in.
        EXPECT_FALSE(page->findChild<ContractFormProvider*>()) << "the page's own form is used";
        // without a form the step makes its own
        std::unique_ptr<QWidget> alone(app.createPage(QString::fromLatin1(name), {}));
        ASSERT_TRUE(qobject_cast<ContractWizardStep*>(alone.get()));
        // The step's own form is its child, so it is deleted together with the page.
        EXPECT_TRUE(alone->findChild<ContractFormProvider*>());
    }
}

TEST(ContractFormStepPictures, BothStepsInBothWidths)
{
    // The two widths, 1000 and 420, are the only difference between the shots; the data entered is
    // the same.
    struct Shot {
        const char* name;
        int width;
    } widths[] = {{"desktop", 1000}, {"small", 420}};
    for (const Shot& s : widths) {
        StepsWorld w;
        CustomerInfoStep* customer = w.show<CustomerInfoStep>(s.width, 1100);
        typeInto(field(customer, "customerName"), QStringLiteral("Ayşe Yılmaz"));
        typeInto(field(customer, "identityNumber"), kStepsFreeTc);
        typeInto(field(customer, "phone"), kStepsFreePhone);
        typeInto(field(customer, "email"), QStringLiteral("ayse@ornek.com"));
        ASSERT_TRUE(waitUntil([&] { return w.form.isPhoneValidated() && w.form.isIdentityValidated(); }));
        // A short pause after the checks have finished, so the marks and rows are drawn before the
        // picture is taken.
        QTest::qWait(50);
        const QStringList texts = picture::shownTexts(customer);
        EXPECT_TRUE(texts.contains(QStringLiteral("Müşteri Tipi")));
        EXPECT_TRUE(texts.contains(QStringLiteral("İletişim Bilgileri")));
        // The scroll area is grabbed and not the step, so the picture has exactly the size given
        // to show().
        w.host->grab().save(shotPath(QStringLiteral("contract_customer_step_%1.png").arg(s.name)));

        // The building step has more rows and gets a taller page. The same form goes on, so the
        // identity number from the first step still counts here; customer is deleted by this call.
        BuildingInfoStep* building = w.show<BuildingInfoStep>(s.width, 1900);
        ASSERT_TRUE(waitUntil([&] { return !test::offeredChoices(dropdown(building, "district")).isEmpty(); }));
        typeInto(field(building, "buildingName"), QStringLiteral("Gül Sitesi"));
        field(building, "buildingAddress")->textEdit()->setPlainText(QStringLiteral("Çiçek Sk. No 4"));
        retype(field(building, "blockCount"), QStringLiteral("2"));
        // Two elevators in the first block and one in the second give the 3/15 expected in the
        // banner below.
        retype(elevatorCount(building, 0), QStringLiteral("2"));
        typeInto(serials(building, 0)[0], QStringLiteral("A-1"));
        typeInto(field(building, "taxNumber"), QStringLiteral("1111111111"));
        // The picture should contain the finished tax check with its mark and help text, not the
        // checking state.
        ASSERT_TRUE(waitUntil([&] { return taxChecked(building); }));
        QTest::qWait(50);
        EXPECT_TRUE(picture::shownTexts(building).contains(QStringLiteral("Toplam Asansör Sayısı: 3/15")));
        w.host->grab().save(shotPath(QStringLiteral("contract_building_step_%1.png").arg(s.name)));
    }
}
