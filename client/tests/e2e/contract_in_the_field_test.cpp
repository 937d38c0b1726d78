#include "e2e/e2e_steps.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace {

using namespace e2e;

// The edit of a kit form field, by the field's name.
std::optional<Shown> editOf(const Screen& screen, const QString& field)
{
    auto box = screen.named(field);
    if (!box)
        return std::nullopt;
    return screen.find([&](const Shown& w) {
        return w.parent == box->id && (w.cls == QLatin1String("QLineEdit") || w.cls == QLatin1String("QPlainTextEdit"));
    });
}

// Types into the named form fields of the step shown, scrolling to each.
bool fillFields(ProgramRun& run, const QList<std::pair<QString, QString>>& values,
                const QString& scrolled = QStringLiteral("stepper"))
{
    for (const auto& [field, value] : values) {
        auto area = run.screen().named(scrolled);
        if (!area)
            return false;
        const QString name = field;
        if (!run.reveal(*area, [&](const Shown& w) { return w.name == name && w.rect.height() >= 30; }))
            return false;
        auto edit = editOf(run.settle(), field);
        if (!edit || !run.typeInto(*edit, value))
            return false;
    }
    return true;
}

// Scrolls the wizard to its "Devam et" and presses it once it may be pressed.
bool continueWizard(ProgramRun& run, const QString& button = QStringLiteral("Devam et"),
                    const QString& name = QStringLiteral("stepperNext"), const QString& scrolled = QStringLiteral("stepper"))
{
    auto area = run.screen().named(scrolled);
    if (!area)
        return false;
    auto next = run.reveal(*area, [&](const Shown& w) { return w.name == name && w.rect.height() >= 20; });
    if (!next)
        return false;
    auto ready = run.waitForWidget([&](const Shown& w) {
        return w.name == name && w.enabled && w.text == button && w.rect.height() >= 20;
    });
    if (!ready)
        return false;
    run.click(*ready);
    return true;
}

// Opens the named drop-down of the step shown and takes the entry below the
// one it shows, by keyboard.
bool chooseNext(ProgramRun& run, const QString& dropdown)
{
    auto area = run.screen().named(QStringLiteral("stepper"));
    if (!area || !run.reveal(*area, [&](const Shown& w) { return w.name == dropdown && w.rect.height() >= 60; }))
        return false;
    const Screen now = run.settle();
    auto box = now.named(dropdown);
    auto combo = box ? now.find([&](const Shown& w) { return w.parent == box->id && w.cls == QLatin1String("QComboBox"); })
                     : std::nullopt;
    if (!combo)
        return false;
    const QString before = combo->text;
    run.click(*combo);
    QThread::msleep(500);  // the list opens
    run.key(QStringLiteral("Down"));
    run.key(QStringLiteral("Return"));
    return run.waitForWidget([&](const Shown& w) { return w.id == combo->id && w.text != before; }, 10000).has_value();
}

// Scrolls a long page down (its content rebuilds and jumps back to the top
// as it changes) until a match shows.
std::optional<Shown> revealBelow(ProgramRun& run, const QString& areaName, const std::function<bool(const Shown&)>& match)
{
    for (int step = 0; step < 40; ++step) {
        const Screen now = run.settle();
        if (auto found = now.find(match))
            return found;
        auto area = now.named(areaName);
        if (!area)
            return std::nullopt;
        run.scroll(*area, 5);
    }
    return std::nullopt;
}

// Signs on the signature card of the review: "İmza Al", a stroke over the
// pad, "Kaydet"; true once the card says it is done.
bool sign(ProgramRun& run, const QString& card)
{
    if (!revealBelow(run, QStringLiteral("reviewScroll"), [&](const Shown& w) { return w.name == card && w.rect.height() >= 180; }))
        return false;
    const Screen now = run.settle();
    const auto box = now.named(card);
    auto inCard = [&](const QString& name) {
        return now.find([&](const Shown& w) { return w.name == name && box->rect.contains(w.rect.center()); });
    };
    auto button = inCard(QStringLiteral("signatureButton"));
    if (!button)
        return false;
    run.click(*button);
    auto pad = run.waitForWidget([](const Shown& w) { return w.name == QLatin1String("signaturePad") && w.rect.height() > 50; });
    if (!pad)
        return false;
    run.settle();
    const QRect r = pad->rect.adjusted(pad->rect.width() / 6, pad->rect.height() / 4, -pad->rect.width() / 6, -pad->rect.height() / 4);
    QList<QPoint> stroke;
    for (int i = 0; i <= 12; ++i)
        stroke << QPoint(r.left() + r.width() * i / 12, i % 2 ? r.top() : r.bottom());
    run.drag(stroke);
    run.shot(QStringLiteral("signature_") + card);
    auto save = run.waitForWidget([](const Shown& w) { return w.name == QLatin1String("signatureSave") && w.enabled; });
    if (!save)
        return false;
    run.click(*save);
    return run.waitFor([&](const Screen& s) {
        auto shown = s.named(card);
        return !s.named(QStringLiteral("signaturePad")) && shown &&
               s.find([&](const Shown& w) { return w.name == QLatin1String("signatureBadge") && w.text == QStringLiteral("Tamamlandı") &&
                                                   shown->rect.contains(w.rect.center()); });
    }).has_value();
}

// New contracts are signed on the small screen by the customer and the
// technician: the technician opens the wizard from his contracts menu, fills
// in a new customer, the building with one block and elevator, the
// elevator's data, approves with both signatures and creates the contract;
// the customer, building, elevator and contract stand on the backend.
TEST(ContractInTheField, ANewCustomersContractThroughTheWizardWithBothSignatures)
{
    E2eWorld world;
    const QDateTime began = QDateTime::currentDateTimeUtc().addSecs(-1);
    const DemoAccount& technician = world.account(QStringLiteral("technician"));
    auto run = world.start(QStringLiteral("new_contract"), {QStringLiteral("--small-screen")});
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, technician));
    ASSERT_TRUE(run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("technicianHome"); }));
    auto contracts = drawerEntry(*run, QStringLiteral("Sözleşmeler"), QStringLiteral("drawer"));
    ASSERT_TRUE(contracts) << run->screen().texts().toStdString();
    run->click(*contracts);
    auto newCustomer = run->waitForText(QStringLiteral("Yeni Müşteri Sözleşmesi"));
    ASSERT_TRUE(newCustomer) << run->screen().texts().toStdString();
    run->settle();
    run->shot(QStringLiteral("contracts_menu"));
    run->click(*newCustomer);
    ASSERT_TRUE(run->waitForText(QStringLiteral("Müşteri Bilgileri"))) << run->screen().texts().toStdString();
    run->settle();
    run->shot(QStringLiteral("customer_step"));
    // a person: name, a valid identity number, a mobile number nobody has
    ASSERT_TRUE(fillFields(*run, {{QStringLiteral("customerName"), QStringLiteral("Deniz Aksoy")},
                                  {QStringLiteral("identityNumber"), QStringLiteral("12345678950")},
                                  {QStringLiteral("phone"), QStringLiteral("05329998877")}}))
        << run->screen().texts().toStdString();
    run->shot(QStringLiteral("customer_filled"));
    ASSERT_TRUE(continueWizard(*run)) << run->screen().texts().toStdString();
    ASSERT_TRUE(run->waitForText(QStringLiteral("Yapı Bilgileri"))) << run->screen().texts().toStdString();
    run->settle();
    run->shot(QStringLiteral("building_step"));
    // an apartment in the province the form proposes, its first district,
    // one block with one elevator
    ASSERT_TRUE(fillFields(*run, {{QStringLiteral("buildingName"), QStringLiteral("Deniz Apartmani")}}));
    ASSERT_TRUE(chooseNext(*run, QStringLiteral("district"))) << run->screen().texts().toStdString();
    ASSERT_TRUE(fillFields(*run, {{QStringLiteral("buildingAddress"), QStringLiteral("Ataturk Cad. No:5")},
                                  {QStringLiteral("serial_0_0"), QStringLiteral("DNZ-2026-0001")}}))
        << run->screen().texts().toStdString();
    run->shot(QStringLiteral("building_filled"));
    ASSERT_TRUE(continueWizard(*run)) << run->screen().texts().toStdString();
    ASSERT_TRUE(run->waitForText(QStringLiteral("Asansör Bilgileri"))) << run->screen().texts().toStdString();
    run->settle();
    run->shot(QStringLiteral("elevator_step"));
    // the make the form proposes; capacity, speed, stops, rope and the monthly fee
    ASSERT_TRUE(fillFields(*run,
                           {{QStringLiteral("specs_capacity"), QStringLiteral("630")},
                            {QStringLiteral("specs_speed"), QStringLiteral("1.0")},
                            {QStringLiteral("specs_stops"), QStringLiteral("8")},
                            {QStringLiteral("specs_rope"), QStringLiteral("8 mm")},
                            {QStringLiteral("specs_fee"), QStringLiteral("1500")}},
                           QStringLiteral("specsScroll")))
        << run->screen().texts().toStdString();
    run->shot(QStringLiteral("elevator_filled"));
    ASSERT_TRUE(continueWizard(*run, QStringLiteral("Devam et"), QStringLiteral("specsNext"), QStringLiteral("specsScroll")))
        << run->screen().texts().toStdString();
    ASSERT_TRUE(run->waitForText(QStringLiteral("Sözleşme Onayı"))) << run->screen().texts().toStdString();
    run->settle();
    run->shot(QStringLiteral("review_step"));
    // the review names the building's kind as the building step offered it
    EXPECT_TRUE(run->screen().find([](const Shown& w) { return w.text == QStringLiteral("Apartman"); }))
        << run->screen().texts().toStdString();
    ASSERT_TRUE(sign(*run, QStringLiteral("customerSignatureCard"))) << run->screen().texts().toStdString();
    ASSERT_TRUE(sign(*run, QStringLiteral("technicianSignatureCard"))) << run->screen().texts().toStdString();
    auto consent = revealBelow(*run, QStringLiteral("reviewScroll"),
                               [](const Shown& w) { return w.name == QLatin1String("approvalBox") && w.rect.height() >= 10; });
    ASSERT_TRUE(consent) << run->screen().texts().toStdString();
    run->click(*run->settle().named(QStringLiteral("approvalBox")));
    ASSERT_TRUE(run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("approvalBox") && w.checked; }, 10000));
    run->shot(QStringLiteral("review_signed"));
    // the approval starts the creation: the PDF, then the records, in the progress dialog
    ASSERT_TRUE(continueWizard(*run)) << run->screen().texts().toStdString();
    ASSERT_TRUE(run->waitForText(QStringLiteral("Sözleşme Oluştur"))) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("pdf_step"));
    auto done = run->waitForWidget([](const Shown& w) { return w.text == QStringLiteral("Tamam") && w.enabled; }, 120000);
    run->shot(QStringLiteral("creation_done"));
    ASSERT_TRUE(done) << run->screen().texts().toStdString() << "\n" << run->log().toStdString();
    run->click(*done);
    ASSERT_TRUE(run->waitForText(QStringLiteral("Yeni Müşteri Sözleşmesi"))) << run->screen().texts().toStdString();
    run->settle();
    run->shot(QStringLiteral("back_in_the_menu"));

    // the customer, the building with its elevator and the signed contract, by the technician
    const backend::PgResult contract = world.server.sql(
        "SELECT coalesce(c.document_number, ''), c.customer_name, c.monthly_maintenance_fee::numeric = 1500, "
        "coalesce(c.file_path, '') <> '', u.email = lower($2), p.phone, "
        "(SELECT count(*) FROM public.elevators e WHERE e.building_id = c.building_id) "
        "FROM public.contracts c JOIN public.buildings b ON b.id = c.building_id "
        "LEFT JOIN public.profiles p ON p.id = c.customer_id LEFT JOIN auth.users u ON u.id = c.created_by "
        "WHERE c.building_name = $1",
        {QByteArray("Deniz Apartmani"), technician.email.toUtf8()});
    ASSERT_EQ(contract.rows(), 1);
    EXPECT_FALSE(contract.text(0, 0).isEmpty()) << "document number";
    EXPECT_EQ(contract.text(0, 1), QStringLiteral("Deniz Aksoy"));
    EXPECT_EQ(contract.text(0, 2), QStringLiteral("t")) << "monthly fee";
    EXPECT_EQ(contract.text(0, 3), QStringLiteral("t")) << "the signed PDF";
    EXPECT_EQ(contract.text(0, 4), QStringLiteral("t")) << "made by the technician";
    EXPECT_EQ(contract.text(0, 5), QStringLiteral("05329998877"));
    EXPECT_EQ(contract.text(0, 6), QStringLiteral("1")) << "elevators of the building";

    // what was typed is what is stored: the instants of the contract (not three
    // hours on), the elevator's identity, the customer's identity number, the
    // maintenance flag shown as "Evet"; the building is the technician's and in
    // its customer's list
    const backend::PgResult stored = world.server.sql(
        "SELECT c.contract_start_date >= $2::timestamptz AND c.contract_start_date <= now(), "
        "e.serial_number, p.identity_number, c.contract_details ->> 'includeInMaintenance', "
        "b.primary_technician_id = (SELECT id FROM auth.users WHERE email = lower($3)), "
        "e.technician_id = b.primary_technician_id, b.id::text = ANY (p.building_ids), c.file_path "
        "FROM public.contracts c JOIN public.buildings b ON b.id = c.building_id "
        "JOIN public.elevators e ON e.building_id = b.id JOIN public.profiles p ON p.id = c.customer_id "
        "WHERE c.building_name = $1",
        {QByteArray("Deniz Apartmani"), began.toString(Qt::ISODateWithMs).toUtf8(), technician.email.toUtf8()});
    ASSERT_EQ(stored.rows(), 1);
    EXPECT_EQ(stored.text(0, 0), QStringLiteral("t")) << "the contract starts when it was made";
    EXPECT_EQ(stored.text(0, 1), QStringLiteral("DNZ-2026-0001"));
    EXPECT_EQ(stored.text(0, 2), QStringLiteral("12345678950"));
    EXPECT_EQ(stored.text(0, 3), QStringLiteral("true"));
    EXPECT_EQ(stored.text(0, 4), QStringLiteral("t")) << "the building's technician";
    EXPECT_EQ(stored.text(0, 5), QStringLiteral("t")) << "the elevator's technician";
    EXPECT_EQ(stored.text(0, 6), QStringLiteral("t")) << "in the customer's list";

    // the signed PDF: page 1's elevator block and the annex's row hold the elevator as typed
    QString key = stored.text(0, 7);
    key.remove(QRegularExpression(QStringLiteral("^contracts/")));
    const backend::testing::Response file =
        world.server.request("GET", "/storage/v1/object/contracts/" + key, {}, world.server.serviceHeaders());
    ASSERT_EQ(file.status, 200) << key.toStdString();
    QTemporaryDir pdfDir;
    const QString pdf = pdfDir.filePath(QStringLiteral("contract.pdf"));
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.body);
    out.close();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    const QStringList pages = printed.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    const QString first = pages[0];
    for (const char* value : {"630", "1.0", "8 mm"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(value))) << value << "\n" << first.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("DNZ-2026-0001"))) << printed.toStdString();
    // its pages, for a person to look at
    const QString pictures = qEnvironmentVariable("QORIN_BUILD_DIR") + QStringLiteral("/test-artifacts/documents");
    QDir().mkpath(pictures);
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-png"), pdf,
                       pictures + QStringLiteral("/wizard_contract")});
    EXPECT_FALSE(printed.contains(QStringLiteral("Asansor 1"))) << "the annex names the typed identity";
}

} // namespace
