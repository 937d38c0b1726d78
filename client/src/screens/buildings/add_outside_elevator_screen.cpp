/*
 * Shows a form for adding an elevator to a building apart from its contract's own list, and sends
 * it to the backend. After the first frame it loads the blocks and contracts, picks the contract
 * the elevator goes to and then looks for a default fee. The handlers change member state and call
 * redraw, which brings the widgets in line with it; the typed texts stay in their line edits until
 * they are read. Saving validates, gathers all values into one work item and hands it to a
 * coroutine that creates the block if needed, then the elevator. After a failure the form stays
 * open for another try.
 */
#include "screens/buildings/add_outside_elevator_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/date_picker_dialog.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/number_keys.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/interfaces/i_block_service.h"
#include "services/interfaces/i_contract_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/turkish_number.h"
#include "utils/uuid.h"
#include "components/app_bars.h"
#include "theme/shades.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {


// One row of the field table, from which the form builds the label, the line edit, the unit and
// the message.
struct AddFieldForm {
    // Ties the parts together: it is the line edit's object name and its key in m_fields and
    // m_messages, so validate and elevatorData must use the same spelling.
    const char* key;
    const char* label;
    const char* hint;
    // The unit shown behind the line edit; with an empty text no label is added.
    const char* suffix;
    int kind; // 0 text, 1 integer, 2 decimal
};

// The asterisk in a label is only text. Which fields must be filled is decided in validate, so a
// change to one needs the same change in the other.
const AddFieldForm kAddFields[] = {
    {"manufacturer", "Marka *", "Asansör markası", "", 0},
    {"model", "Model *", "Asansör modeli", "", 0},
    {"serial", "Kimlik Numarası *", "Asansör kimlik numarası", "", 0},
    {"capacity", "Kapasite (kg) *", "Örn: 630, 1000", "kg", 1},
    {"speed", "Hız (m/s)", "Örn: 1.0, 1.6", "m/s", 2},
    {"rope", "Halat Ölçüsü", "Örn: 10mm, 12mm", "mm", 0},
    {"stops", "Durak Sayısı *", "Örn: 6, 10", "durak", 1},
    {"fee", "Aylık Bakım Ücreti (₺) *", "Örn: 500, 1000", "₺", 2},
    {"blockName", "Blok Adı *", "Örn: A Blok, B Blok", "", 0},
    {"floors", "Kat Sayısı *", "Örn: 5, 10", "kat", 1},
};

// Returns the card and hands its column out through body. The callers reuse one variable for all
// sections, so everything meant for a section must be added before the next call points body
// elsewhere.
QWidget* addSection(const QString& title, const QString& icon, QVBoxLayout*& body)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("addSection"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#addSection { background: white; border-radius: 12px; "
                                       "border: 1px solid rgba(151,0,31,0.12); }"));
    body = Box::column(card, {14, 12, 14, 12}, 8);
    auto* head = new QHBoxLayout;
    auto* glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(icon, AppColors::primary, 20));
    head->addWidget(glyph);
    head->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::primary).label(title), 1);
    body->addLayout(head);
    return card;
}

// The name serves as both object name and style selector, which keeps the tint and the border off
// the labels inside. The same colour is used for both, at 0.08 for the fill and 0.4 for the
// border.
QFrame* addTintedBox(const QString& name, const QColor& colour)
{
    auto* box = new QFrame;
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,0.08); border: 1px solid rgba(%2,%3,%4,0.4); "
                                      "border-radius: 10px; }")
                           .arg(name)
                           .arg(colour.red())
                           .arg(colour.green())
                           .arg(colour.blue()));
    return box;
}

// Used for the key filter, for validation and for the value sent, so the three agree on what a fee
// may look like. The speed has its own rule, without grouping.
const TurkishNumber::Rule kAddFee{.maxDecimals = 2, .grouping = true, .negative = false};
const TurkishNumber::Rule kAddSpeed{.maxDecimals = 2, .grouping = false, .negative = false};

// Text that cannot be parsed becomes 0, which looks like a typed zero. The save path therefore
// runs validate first, where unreadable text gives a message.
double addNumber(const QString& text, TurkishNumber::Rule rule) { return TurkishNumber::parse(text, rule).value_or(0); }

} // namespace

// The creation key is made once for the screen and not once per save, so a second try after a
// failure sends the same key as the first.
AddOutsideElevatorScreen::AddOutsideElevatorScreen(Building building, AddOutsideElevatorDeps deps,
                                                   const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_building(std::move(building)), m_deps(std::move(deps)), m_creationKey(Uuid::v4())
{
    setObjectName(QStringLiteral("addOutsideElevatorScreen"));
    // Must come before redraw, which uses the widgets made here without checking for null.
    build();
    redraw();
}

AddOutsideElevatorScreen::~AddOutsideElevatorScreen() = default;

void AddOutsideElevatorScreen::onFirstFrame()
{
    // The load is tied to this screen as its context; the empty callback is there because loadData
    // updates the form itself.
    QCoro::connect(loadData(), this, [] {});
}

// A name that is not in the table gives a null pointer. The block name and floor fields are found
// even while they are hidden.
QLineEdit* AddOutsideElevatorScreen::field(const QString& objectName) const
{
    return m_fields.value(objectName);
}

// Works in two stages. Blocks and contracts are needed, and a failure there shows the error card;
// the default fee is a convenience, and a failure there is only logged.
OwnedTask<void> AddOutsideElevatorScreen::loadData()
{
    m_loading = true;
    redraw();
    const QString id = m_building.id;
    try {
        // A missing service is thrown as an error, so that it takes the same path through the
        // catch as a failed request.
        if (!m_deps.blocks || !m_deps.contracts)
            throw AppException(QStringLiteral("Servis yok"));
        auto blockRead = m_deps.blocks->getBlocksByBuilding(id);
        const QList<Block> blocks = co_await std::move(blockRead);
        auto contractRead = m_deps.contracts->getContractsByBuilding(id);
        const QList<Contract> contracts = co_await std::move(contractRead);
        // Only an active contract takes the elevator: the latest by start date.
        std::optional<Contract> chosen;
        // The comparison is strict, so of two active contracts with the same start the first in
        // the list stays. With active ones from 2022 and 2023 and an ended one from 2024, the 2023
        // one is chosen.
        for (const Contract& c : contracts)
            if (c.status == QLatin1String("active") && (!chosen || c.contractStartDate > chosen->contractStartDate))
                chosen = c;
        if (contracts.isEmpty())
            Logger::warning(QStringLiteral("AddOutsideElevatorScreen - No contracts found for building %1.").arg(id));
        // The members change only after both reads have succeeded, so the form does not show
        // blocks from a load whose contracts failed.
        m_blocks = blocks;
        m_contracts = contracts;
        // The first block is only a starting choice; one that is already set is kept.
        if (!blocks.isEmpty() && !m_blockId)
            m_blockId = blocks.first().id;
        // Without an active contract this stays empty, which disables the save button in redraw
        // and stops saveElevator at its first line.
        m_contractId = chosen ? std::optional<QString>(chosen->id) : std::nullopt;
        if (!chosen)
            Logger::warning(QStringLiteral("AddOutsideElevatorScreen - No contracts found for this building."));
        // The form is opened before the fee is looked up, so the user need not wait for a third
        // request. That is why the fee code below has to allow for typing in the meantime.
        m_loading = false;
        redraw();
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("AddOutsideElevatorScreen - Error loading data: ") + error);
        m_blocks.clear();
        m_contracts.clear();
        m_loading = false;
        m_error = QStringLiteral("Veri yüklenirken hata oluştu: ") + error;
        redraw();
        co_return;
    }
    // The default fee: the first elevator of the building with one.
    try {
        // Without the elevator service the fee field simply stays as it is; this is not treated as
        // an error.
        if (!m_deps.elevators)
            co_return;
        const QList<Elevator> elevators = co_await m_deps.elevators->getBuildingElevators(id);
        for (const Elevator& e : elevators)
            if (e.monthlyMaintenanceFee > 0) {
                // a fee the user typed meanwhile stays
                if (!m_feeTyped && m_fields.value("fee")->text().isEmpty()) {
                    // Two decimals are written and the trailing zeros cut, but one decimal is
                    // kept: 750.50 becomes 750.5, and 750.00 becomes 750.0, where the loop stops.
                    QString text = QString::number(e.monthlyMaintenanceFee, 'f', 2);
                    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QStringLiteral(".0")))
                        text.chop(1);
                    // Setting the text from code does not emit textEdited, so m_feeTyped stays
                    // false and still means that the user typed.
                    m_fields.value("fee")->setText(text);
                }
                // The search ends at the first elevator with a fee, even when the field was left
                // alone because the user had typed.
                break;
            }
    } catch (...) {
        Logger::warning(QStringLiteral("AddOutsideElevatorScreen - Could not get default monthly fee: ") +
                        Logger::errorText(std::current_exception()));
    }
}

// Returns the messages by field key, and an empty hash when the form may be sent. It changes
// nothing on the screen; saveElevator puts the texts into the labels with the same keys.
QHash<QString, QString> AddOutsideElevatorScreen::validate() const
{
    QHash<QString, QString> messages;
    const auto text = [this](const char* key) { return m_fields.value(QLatin1String(key))->text(); };
    // Only an empty text counts as missing here; whether a number can be read is the next check's
    // concern.
    const auto required = [&](const char* key, const QString& message) {
        if (text(key).isEmpty())
            messages.insert(QLatin1String(key), message);
    };
    // a filled number field that cannot be read says why, in its own name
    const auto readable = [&](const char* key, const QString& field, TurkishNumber::Rule rule) {
        // Runs after required for the same key, and an insert replaces what is there: where both
        // have a message, the one from reading the number is shown.
        const QString error = TurkishNumber::read(text(key), field, rule).error;
        if (!error.isEmpty())
            messages.insert(QLatin1String(key), error);
    };
    required("manufacturer", QStringLiteral("Marka gereklidir"));
    required("model", QStringLiteral("Model gereklidir"));
    required("serial", QStringLiteral("Kimlik numarası gereklidir"));
    required("capacity", QStringLiteral("Kapasite gereklidir"));
    readable("capacity", QStringLiteral("Kapasite"), TurkishNumber::kWhole);
    required("stops", QStringLiteral("Durak sayısı gereklidir"));
    readable("stops", QStringLiteral("Durak sayısı"), TurkishNumber::kWhole);
    required("fee", QStringLiteral("Aylık bakım ücreti gereklidir"));
    readable("fee", QStringLiteral("Aylık bakım ücreti"), kAddFee);
    // The speed has no required check, only this one, and the rope size has neither.
    readable("speed", QStringLiteral("Hız"), kAddSpeed);
    // The block name and floor count are checked only while a new block is wanted; otherwise their
    // fields are hidden and a message there could not be seen.
    if (m_newBlock) {
        required("blockName", QStringLiteral("Blok adı gereklidir"));
        required("floors", QStringLiteral("Kat sayısı gereklidir"));
        readable("floors", QStringLiteral("Kat sayısı"), TurkishNumber::kWhole);
    } else if (!m_blocks.isEmpty() && !m_blockId) {
        // A choice is asked for only when there are blocks to choose from. A building without any
        // passes, and its elevator is sent without a block.
        messages.insert(QStringLiteral("block"), QStringLiteral("Lütfen bir blok seçin"));
    }
    return messages;
}

// Reads the fields without checking them, so validate must have passed first. For a new block the
// name given here is empty, and addElevator fills it in once the block exists.
QJsonObject AddOutsideElevatorScreen::elevatorData(const QString& blockName) const
{
    const auto text = [this](const char* key) { return m_fields.value(QLatin1String(key))->text(); };
    QString model = text("model").trimmed();
    // A model that is blank after trimming, or that equals this one literal, is sent under the
    // default name.
    if (model.isEmpty() || model == QLatin1String("9123"))
        model = QStringLiteral("QORIN");
    const int kg = int(addNumber(text("capacity"), TurkishNumber::kWhole));
    const int stops = int(addNumber(text("stops"), TurkishNumber::kWhole));
    const double fee = addNumber(text("fee"), kAddFee);
    // A date is sent only when the warranty is ticked and a day was picked; otherwise the value is
    // an explicit JSON null. The day is sent as its start in the firm's time.
    const QJsonValue warrantyEnd = m_warranty && m_warrantyEnd
                                       ? QJsonValue(DateTimeUtils::toIso(FirmTime::dayStart(*m_warrantyEnd)))
                                       : QJsonValue(QJsonValue::Null);
    // The fee and the warranty values appear here and again at the top level. Both places use the
    // same locals, so they cannot differ within one request.
    const QJsonObject specs{{"speed", addNumber(text("speed"), kAddSpeed)},
                            {"rope_size", text("rope").toDouble()},
                            {"has_gear", m_gearBox->isChecked()},
                            {"has_motor", m_motorBox->isChecked()},
                            {"include_in_maintenance", true},
                            {"include_vat", m_vatBox->isChecked()},
                            {"monthly_maintenance_fee", fee},
                            {"has_warranty", m_warranty},
                            {"warranty_end_date", warrantyEnd}};
    // The number of persons is derived from the load at 75 kg each and rounded to the nearest: 630
    // / 75 = 8.4 gives 8, and 1000 / 75 = 13.3 gives 13. The elevator type is sent by its name in
    // the enum's table, found through the index stored in the combo box.
    return {{"manufacturer", text("manufacturer")},
            {"model", model},
            {"serial_number", text("serial")},
            {"capacity_kg", kg},
            {"capacity_persons", int(std::lround(kg / 75.0))},
            {"floors_served", stops},
            {"elevator_type", QString::fromLatin1(EnumNames<ElevatorType>::names[std::size_t(
                                  m_typeChoice->currentData().toInt())])},
            {"status", "operational"},
            {"monthly_maintenance_fee", fee},
            {"has_warranty", m_warranty},
            {"warranty_end_date", warrantyEnd},
            {"technical_specifications", specs},
            {"custom_block_name", blockName},
            {"is_new_block", m_newBlock},
            {"creation_key", m_creationKey}};
}

// Works only on its arguments and touches no member of the screen, so it can run on when the
// screen is gone. Results go into the shared added object as soon as they exist; the caller
// therefore learns of a created block even when the elevator step throws.
QCoro::Task<void> AddOutsideElevatorScreen::addElevator(Addition work, std::shared_ptr<Added> added)
{
    // Skipped when an earlier try already created the block, as a second call would create another
    // one.
    if (work.newBlock && !added->block) {
        try {
            auto creation = work.deps.blocks->createBlockWithEdgeFunction(work.buildingId, work.newBlock->floors,
                                                                          work.newBlock->name);
            added->block = co_await std::move(creation);
        } catch (...) {
            const QString error = Logger::errorText(std::current_exception());
            Logger::error(QStringLiteral("Error creating block: ") + error);
            // Thrown on with a text that names the block as the step that failed. The elevator is
            // not attempted, since it would have no block to go into.
            throw AppException(QStringLiteral("Exception: Blok oluşturulurken hata oluştu: ") + error);
        }
    }
    // An empty id and a missing one mean the same here: both are sent as no block.
    std::optional<QString> intoBlock = work.blockId && !work.blockId->isEmpty() ? work.blockId : std::nullopt;
    if (work.newBlock) {
        // the elevator goes straight into the new block: no later move can fail
        intoBlock = added->block->id;
        // Replaces the empty name in the data with the one on the created block, which is known
        // only now.
        work.data.insert(QStringLiteral("custom_block_name"), added->block->name);
    }
    auto adding = work.deps.elevators->addElevatorOutsideContract(work.userId, intoBlock, work.buildingId, work.data,
                                                                   work.contractId);
    // Kept for the caller, which returns the new elevator's id to the previous page on the
    // small-screen form.
    added->elevator = co_await std::move(adding);
}

// Everything up to the first co_await runs at once, so the values sent are those on the form at
// the click; edits made while the request runs do not reach it.
OwnedTask<void> AddOutsideElevatorScreen::saveElevator()
{
    // Guards against a second save while one is running and against a save without a contract,
    // whatever state the button is in.
    if (m_saving || !m_contractId)
        co_return;
    const QHash<QString, QString> messages = validate();
    // Goes over all message labels and not just the failed ones, so that a message from the last
    // try disappears once its field is right.
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        it.value()->setText(messages.value(it.key()));
        it.value()->setVisible(messages.contains(it.key()));
    }
    if (!messages.isEmpty())
        co_return;
    m_saving = true;
    m_error.reset();
    redraw();
    // the block a failed try created is used again
    auto added = std::make_shared<Added>();
    // If a first try created the block and then failed at the elevator, the second starts with
    // that block and sends only the elevator. When no block was created before, this is empty and
    // addElevator creates one.
    if (m_newBlock)
        added->block = m_createdBlock;
    try {
        const std::optional<BackendSession> session =
            m_deps.backend ? m_deps.backend->auth().currentSession() : std::nullopt;
        // A missing backend, a missing session and a session without a user id all end here,
        // before anything is written.
        if (!session || session->user.id.isEmpty())
            throw AppException(QStringLiteral("Exception: Kullanıcı bilgisi bulunamadı"));
        // The services are copied into the work item rather than read from the screen later, so
        // that addElevator does not depend on this object.
        Addition work{.deps = m_deps, .buildingId = m_building.id, .userId = session->user.id, .contractId = m_contractId};
        QString blockName;
        if (m_newBlock) {
            work.newBlock = NewBlock{int(addNumber(m_fields.value("floors")->text(), TurkishNumber::kWhole)),
                                     m_fields.value("blockName")->text()};
        } else {
            // With no block selected an empty id is passed on, which addElevator turns into no
            // block at all.
            work.blockId = m_blockId ? m_blockId : std::optional<QString>(QString());
            for (const Block& b : std::as_const(m_blocks))
                if (m_blockId && b.id == *m_blockId)
                    blockName = b.name;
        }
        // Must come before the work item is moved into addElevator below; after that it can no
        // longer be filled.
        work.data = elevatorData(blockName);
        // the block and the elevator are written to the end if the screen goes meanwhile
        auto adding = addElevator(std::move(work), added);
        co_await std::move(adding);
        SnackBar::success(this, QStringLiteral("Asansör başarıyla eklendi"), 4000);
        // The desktop form goes back through its route provider. The small-screen form pops the
        // page and returns the new id as the result. m_saving stays true on this path, so no
        // second save can start while the page is closing.
        if (isDesktop()) {
            if (routes())
                routes()->navigateBack();
        } else if (PageNavigator* navigator = pages()) {
            navigator->pop(QVariant::fromValue(added->elevator->id));
        }
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("Error adding elevator outside contract: ") + error);
        // Saved before the user can try again. If the failure came earlier than the block,
        // added->block is empty and an older m_createdBlock is left as it was.
        if (added->block)
            m_createdBlock = added->block;
        // Cleared before redraw, which otherwise would leave the button disabled with its busy
        // text.
        m_saving = false;
        m_error = QStringLiteral("Hata: ") + error;
        redraw();
    }
}

// The member is set before the check box: setChecked emits toggled, whose handler then finds both
// equal and returns. The other way round, the handler would run this whole method a second time.
void AddOutsideElevatorScreen::setNewBlock(bool on)
{
    m_newBlock = on;
    m_newBlockBox->setChecked(on);
    redraw();
}

void AddOutsideElevatorScreen::setWarranty(bool on)
{
    m_warranty = on;
    // Switching the warranty off drops the date, so ticking it again starts without one and not
    // with a day picked earlier.
    if (!on)
        m_warrantyEnd.reset();
    m_warrantyBox->setChecked(on);
    redraw();
}

// Takes an empty value as well, which brings back the prompt on the date button.
void AddOutsideElevatorScreen::setWarrantyEnd(const std::optional<QDate>& date)
{
    m_warrantyEnd = date;
    redraw();
}

// Lists the label texts first and then the button texts, not in their order on the page.
// Visibility is judged relative to this screen, so it also works when the window itself is not
// shown; hidden panels and the covered page of the stack are left out.
QStringList AddOutsideElevatorScreen::shownTexts() const
{
    QStringList texts;
    for (const QLabel* l : findChildren<QLabel*>())
        if (l->isVisibleTo(this) && !l->text().isEmpty())
            texts.append(l->text());
    for (const QPushButton* b : findChildren<QPushButton*>())
        if (b->isVisibleTo(this))
            texts.append(b->text());
    return texts;
}

// Creates all panels, including those that exclude each other, and stores the ones that change in
// members. Which of them are seen is left to redraw, so nothing is built or removed when a box is
// ticked.
QWidget* AddOutsideElevatorScreen::buildForm()
{
    auto* form = new QWidget;
    auto* column = Box::column(form, {16, 16, 16, 16}, 12);
    QVBoxLayout* body = nullptr;
    if (isDesktop()) {
        QWidget* info = addSection(QStringLiteral("Bina Bilgileri"), QStringLiteral("business"), body);
        auto* row = new QHBoxLayout;
        for (const auto& [caption, value] :
             {std::pair<QString, QString>{QStringLiteral("Bina Adı"), m_building.name},
              {QStringLiteral("Konum"), m_building.province + QStringLiteral(" / ") + m_building.district}}) {
            auto* cell = new QVBoxLayout;
            cell->addWidget(AppTypography::labelSmall().withColor(AppColors::textSecondary).label(caption));
            cell->addWidget(AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(value));
            row->addLayout(cell, 1);
        }
        body->addLayout(row);
        column->addWidget(info);
    } else {
        QWidget* intro = addSection(QStringLiteral("Sözleşme Dışı Asansör Ekleme"), QStringLiteral("info"), body);
        QLabel* first = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(
            QStringLiteral("Bu ekrandan ") + m_building.name + QStringLiteral(" binasına sözleşme dışı asansör ekleyebilirsiniz."));
        first->setWordWrap(true);
        body->addWidget(first);
        QLabel* second = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("Eklenen asansör, seçilen sözleşme detaylarında \"Sözleşme Dışı Eklenen Asansör\" olarak "
                           "görünecektir."));
        second->setWordWrap(true);
        body->addWidget(second);
        column->addWidget(intro);
    }
    // error card
    auto* errorBox = addTintedBox(QStringLiteral("addErrorCard"), Shades::red700);
    auto* errorRow = new QHBoxLayout(errorBox);
    auto* errorIcon = new QLabel;
    errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("error"), Shades::red700, 20));
    errorRow->addWidget(errorIcon);
    m_errorText = AppTypography::bodyMedium().withColor(Shades::red700).label(QString());
    m_errorText->setWordWrap(true);
    errorRow->addWidget(m_errorText, 1);
    // Hidden or shown by redraw according to m_error; the text label inside is kept separately, so
    // that the message can change without a new card.
    m_errorCard = errorBox;
    column->addWidget(errorBox);

    // contract
    QWidget* contract = addSection(QStringLiteral("Sözleşme Bilgileri"), QStringLiteral("description"), body);
    auto* noContract = addTintedBox(QStringLiteral("addNoContract"), Shades::orange900);
    auto* noColumn = new QVBoxLayout(noContract);
    noColumn->addWidget(AppTypography::bodyMedium().withWeight(700).withColor(Shades::orange900).label(
        QStringLiteral("⚠ Aktif Sözleşme Bulunamadı")));
    QLabel* need = AppTypography::bodySmall().withColor(AppColors::textPrimary).label(
        QStringLiteral("Sözleşme dışı asansör eklemek için önce bir bakım sözleşmesi oluşturmanız gerekmektedir."));
    need->setWordWrap(true);
    noColumn->addWidget(need);
    QLabel* hint = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        QStringLiteral("Lütfen önce \"Sözleşmeler\" ekranından bu bina için bir sözleşme oluşturun."));
    QFont italic = hint->font();
    italic.setItalic(true);
    hint->setFont(italic);
    hint->setWordWrap(true);
    noColumn->addWidget(hint);
    // The counterpart of the green card below: redraw shows one or the other, depending on whether
    // the chosen contract is in the loaded list.
    m_noContract = noContract;
    body->addWidget(noContract);
    auto* contractCard = addTintedBox(QStringLiteral("addContractCard"), Shades::green700);
    // Left empty here, as the contract is not known yet; redraw fills this column and empties it
    // before each new filling.
    m_contractColumn = new QVBoxLayout(contractCard);
    m_contractCard = contractCard;
    body->addWidget(contractCard);
    column->addWidget(contract);

    // Builds one field from its table row and registers the line edit and its message under the
    // row's key. Code that looks a field up in m_fields must therefore run after its makeField
    // call.
    const auto makeField = [this](const AddFieldForm& entry, QVBoxLayout* into) {
        auto* box = new QWidget;
        auto* v = Box::column(box, {0, 0, 0, 0}, 2);
        v->addWidget(AppTypography::labelMedium().withColor(AppColors::textSecondary).label(QString::fromUtf8(entry.label)));
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(entry.key));
        edit->setPlaceholderText(QString::fromUtf8(entry.hint));
        edit->setMinimumHeight(40);
        // The filter for the keys uses the same rules as validate. Among the decimal fields only
        // the fee gets the fee's rule, the rest the speed's. The line edit is the validator's
        // parent and deletes it.
        if (entry.kind == 1)
            edit->setValidator(new NumberKeys(TurkishNumber::kWhole, edit));
        else if (entry.kind == 2)
            edit->setValidator(new NumberKeys(qstrcmp(entry.key, "fee") == 0 ? kAddFee : kAddSpeed, edit));
        row->addWidget(edit, 1);
        if (*entry.suffix)
            row->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString::fromUtf8(entry.suffix)));
        v->addLayout(row);
        QLabel* message = AppTypography::labelSmall().withColor(Shades::red700).label(QString());
        message->setObjectName(QString::fromLatin1(entry.key) + QStringLiteral("Message"));
        message->hide();
        v->addWidget(message);
        m_fields.insert(QString::fromLatin1(entry.key), edit);
        m_messages.insert(QString::fromLatin1(entry.key), message);
        into->addWidget(box);
    };
    // An unknown key falls back to the first row, which would register a second manufacturer field
    // over the first. The keys given to makeField must therefore stand in the table.
    const auto fieldNamed = [](const char* key) -> const AddFieldForm& {
        for (const AddFieldForm& s : kAddFields)
            if (qstrcmp(s.key, key) == 0)
                return s;
        return kAddFields[0];
    };

    // blocks
    QWidget* blocks = addSection(QStringLiteral("Blok Bilgileri"), QStringLiteral("domain"), body);
    m_newBlockBox = new QCheckBox(QStringLiteral("Yeni Blok Oluştur"));
    m_newBlockBox->setObjectName(QStringLiteral("newBlock"));
    // Acts only when the box and the member differ, that is, after a click by the user; changes
    // that come from setNewBlock are ignored.
    connect(m_newBlockBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_newBlock)
            setNewBlock(on);
    });
    body->addWidget(m_newBlockBox);
    m_existingBlock = new QWidget;
    auto* existing = Box::column(m_existingBlock, {0, 0, 0, 0});
    existing->addWidget(AppTypography::labelMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Blok")));
    m_blockChoice = new QComboBox;
    m_blockChoice->setObjectName(QStringLiteral("blockChoice"));
    m_blockChoice->setPlaceholderText(QStringLiteral("Blok seçin"));
    // activated is emitted only for a choice by the user. redraw clears and refills the combo box,
    // and with currentIndexChanged that would overwrite m_blockId.
    connect(m_blockChoice, &QComboBox::activated, this, [this](int i) { m_blockId = m_blockChoice->itemData(i).toString(); });
    existing->addWidget(m_blockChoice);
    QLabel* blockMessage = AppTypography::labelSmall().withColor(Shades::red700).label(QString());
    blockMessage->hide();
    // The combo box is not in the field table, so its message is registered by hand under the key
    // that validate uses for the block.
    m_messages.insert(QStringLiteral("block"), blockMessage);
    existing->addWidget(blockMessage);
    body->addWidget(m_existingBlock);
    m_newBlockFields = new QWidget;
    auto* fresh = Box::column(m_newBlockFields, {0, 0, 0, 0});
    makeField(fieldNamed("blockName"), fresh);
    makeField(fieldNamed("floors"), fresh);
    body->addWidget(m_newBlockFields);
    auto* noBlocks = addTintedBox(QStringLiteral("addNoBlocks"), Shades::orange900);
    auto* noBlocksRow = new QHBoxLayout(noBlocks);
    QLabel* noBlocksText = AppTypography::bodySmall().withColor(Shades::orange900).label(
        QStringLiteral("⚠ Binada kayıtlı blok bulunmamaktadır. Lütfen yeni blok oluşturun."));
    noBlocksText->setWordWrap(true);
    noBlocksRow->addWidget(noBlocksText);
    m_noBlocks = noBlocks;
    body->addWidget(noBlocks);
    column->addWidget(blocks);

    // basics
    QWidget* basics = addSection(QStringLiteral("Temel Bilgiler"), QStringLiteral("elevator"), body);
    body->addWidget(AppTypography::labelMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Asansör Tipi")));
    m_typeChoice = new QComboBox;
    m_typeChoice->setObjectName(QStringLiteral("typeChoice"));
    // The enum's index is stored as the item's data, because elevatorData uses it to look up the
    // name that is sent; the text shown is only for the user.
    for (std::size_t i = 0; i < EnumNames<ElevatorType>::names.size(); ++i)
        m_typeChoice->addItem(displayName(static_cast<ElevatorType>(i)), int(i));
    body->addWidget(m_typeChoice);
    auto* pair = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    makeField(fieldNamed("manufacturer"), left);
    makeField(fieldNamed("model"), right);
    pair->addLayout(left, 1);
    pair->addLayout(right, 1);
    body->addLayout(pair);
    makeField(fieldNamed("serial"), body);
    column->addWidget(basics);

    // technical
    QWidget* technical = addSection(QStringLiteral("Teknik Özellikler"), QStringLiteral("settings"), body);
    makeField(fieldNamed("capacity"), body);
    // Two fields share each row with equal stretch: speed beside rope size, then stops beside fee.
    for (const auto& [a, b] : {std::pair{"speed", "rope"}, std::pair{"stops", "fee"}}) {
        auto* row = new QHBoxLayout;
        auto* l = new QVBoxLayout;
        auto* r = new QVBoxLayout;
        makeField(fieldNamed(a), l);
        makeField(fieldNamed(b), r);
        row->addLayout(l, 1);
        row->addLayout(r, 1);
        body->addLayout(row);
    }
    // Connected after the loop, which creates the fee field. textEdited reports only typing, not
    // setText, and so tells the user's fee from the looked-up default.
    connect(m_fields.value("fee"), &QLineEdit::textEdited, this, [this] { m_feeTyped = true; });
    m_gearBox = new QCheckBox(QStringLiteral("Dişli Var"));
    m_motorBox = new QCheckBox(QStringLiteral("Motor Var"));
    m_vatBox = new QCheckBox(QStringLiteral("KDV Dahil"));
    auto* boxes = new QHBoxLayout;
    // All three start ticked, so an untouched form sends gear, motor and VAT as true.
    for (QCheckBox* b : {m_gearBox, m_motorBox, m_vatBox}) {
        b->setChecked(true);
        boxes->addWidget(b);
    }
    body->addLayout(boxes);
    column->addWidget(technical);

    // warranty
    QWidget* warranty = addSection(QStringLiteral("Garanti Bilgileri"), QStringLiteral("verified_user"), body);
    m_warrantyBox = new QCheckBox(QStringLiteral("Garanti Var"));
    m_warrantyBox->setObjectName(QStringLiteral("warranty"));
    connect(m_warrantyBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_warranty)
            setWarranty(on);
    });
    body->addWidget(m_warrantyBox);
    body->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QStringLiteral("Asansör garanti kapsamında")));
    m_warrantyRow = new QPushButton;
    m_warrantyRow->setObjectName(QStringLiteral("warrantyDate"));
    m_warrantyRow->setIcon(AppIcons::icon(QStringLiteral("calendar_today"), AppColors::primary, 18));
    m_warrantyRow->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px; color: #424242; border: 1px solid #BDBDBD; "
                                                "border-radius: 8px; background: white; }"));
    connect(m_warrantyRow, &QPushButton::clicked, this, [this] {
        // Opens at the date already chosen or else 365 days from today; the range given starts
        // today, so past days lie outside it.
        const QDate initial = m_warrantyEnd.value_or(FirmTime::today().addDays(365));
        QPointer<AddOutsideElevatorScreen> self(this);
        // The callback can come after the screen is gone, so it holds a guarded pointer and does
        // nothing in that case.
        DatePickerDialog::open(this, initial, FirmTime::today(), QDate(2100, 1, 1), [self](const QDate& day) {
            if (self)
                self->setWarrantyEnd(day);
        });
    });
    body->addWidget(m_warrantyRow);
    column->addWidget(warranty);

    // save
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_save = new QPushButton;
    m_save->setObjectName(QStringLiteral("addElevatorSave"));
    m_save->setMinimumHeight(44);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                                         "padding: 0 18px; font-weight: 600; } QPushButton:disabled { background: "
                                         "rgba(151,0,31,0.45); }")
                              .arg(AppColors::primary.name()));
    startsRequest(m_save, [this] { return saveElevator(); });
    actions->addWidget(m_save);
    column->addLayout(actions);
    column->addStretch(1);

    // Starting values the user may overwrite. They are set after the fields exist, and they let
    // both required checks pass until the user clears them.
    m_fields.value("manufacturer")->setText(QStringLiteral("DORMIKAN"));
    m_fields.value("model")->setText(QStringLiteral("QORIN"));
    return form;
}

// Puts the loading view and the form on one stack, of which redraw shows one. The form is built
// while loading as well, so loadData can write the fee straight into its field.
void AddOutsideElevatorScreen::build()
{
    auto* bodyHost = new QWidget;
    m_stack = new QStackedLayout(bodyHost);
    m_loadingView = new QWidget;
    auto* loading = new QVBoxLayout(m_loadingView);
    loading->addStretch(1);
    if (isDesktop())
        loading->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignHCenter);
    else
        loading->addWidget(new ElevatorLoadingIndicator(32), 0, Qt::AlignHCenter);
    loading->addStretch(1);
    m_formView = verticalScrollArea(buildForm(), this);
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_formView);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("addElevatorPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#addElevatorPage { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* pageColumn = Box::column(page, {0, 0, 0, 0});
    pageColumn->addWidget(bodyHost);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    // The desktop form places the page directly into the screen; the other form adds a scaffold
    // with its own title bar.
    if (isDesktop())
        layout->addWidget(page);
    else
        layout->addWidget(new PageScaffold(new CustomAppBar({.title = QStringLiteral("Sözleşme Dışı Asansör Ekle")}), page));
}

// Brings the changing widgets in line with the members, and is called after the members change. It
// does not touch the text fields, so typed input survives each call.
void AddOutsideElevatorScreen::redraw()
{
    m_stack->setCurrentWidget(m_loading ? m_loadingView : m_formView);
    m_errorCard->setVisible(m_error.has_value());
    m_errorText->setText(m_error.value_or(QString()));
    // Looked up by id among the loaded contracts. With no id or no match it stays empty, and the
    // warning panel takes the place of the green card.
    std::optional<Contract> shown;
    for (const Contract& c : std::as_const(m_contracts))
        if (m_contractId && c.id == *m_contractId)
            shown = c;
    m_noContract->setVisible(!shown);
    m_contractCard->setVisible(shown.has_value());
    // takeAt gives up ownership of the layout item, so it is deleted here, while its label is left
    // to the event loop through deleteLater. Without this clearing, each call would add three more
    // lines to the card.
    while (QLayoutItem* item = m_contractColumn->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (shown) {
        m_contractColumn->addWidget(AppTypography::bodyMedium().withWeight(700).withColor(Shades::green700).label(
            QStringLiteral("✓ Aktif Sözleşme")));
        m_contractColumn->addWidget(AppTypography::bodyMedium().withWeight(700).withColor(AppColors::textPrimary).label(
            shown->title));
        m_contractColumn->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("📅 Bitiş Tarihi: ") + shown->contractEndDate.toString(QStringLiteral("dd.MM.yyyy"))));
    }
    m_blockChoice->clear();
    for (const Block& b : std::as_const(m_blocks))
        m_blockChoice->addItem(b.name, b.id);
    // The refilled list has lost its selection, so it is set again from m_blockId. Without an id,
    // or with one that is not in the list, the index is -1 and the placeholder shows.
    m_blockChoice->setCurrentIndex(m_blockId ? m_blockChoice->findData(*m_blockId) : -1);
    // Exactly one of these three panels is visible: the new block's fields when that box is
    // ticked, otherwise the choice when there are blocks, otherwise the note that there are none.
    m_existingBlock->setVisible(!m_newBlock && !m_blocks.isEmpty());
    m_newBlockFields->setVisible(m_newBlock);
    m_noBlocks->setVisible(!m_newBlock && m_blocks.isEmpty());
    m_warrantyRow->setVisible(m_warranty);
    m_warrantyRow->setText(m_warrantyEnd ? QStringLiteral("Garanti Bitiş: ") + m_warrantyEnd->toString(QStringLiteral("dd/MM/yyyy"))
                                         : QStringLiteral("Garanti Bitiş Tarihi Seçin"));
    // The order matters: a running save comes first, then a missing contract, and only when
    // neither holds is the button enabled.
    if (m_saving) {
        m_save->setText(QStringLiteral("Asansör Ekleniyor..."));
        m_save->setIcon(QIcon());
        m_save->setEnabled(false);
    } else if (!m_contractId) {
        m_save->setText(QStringLiteral("Aktif Sözleşme Yok"));
        m_save->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white, 18));
        m_save->setEnabled(false);
    } else {
        m_save->setText(QStringLiteral("Asansör Ekle"));
        m_save->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white, 18));
        m_save->setEnabled(true);
    }
}
