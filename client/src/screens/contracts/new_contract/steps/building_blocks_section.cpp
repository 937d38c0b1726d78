// The blocks of the building step: the number of blocks, each block's name
// and elevator count, and the serial number of every elevator, under the
// contract's limit of 15 elevators; and the elevator total banner.
#include "screens/contracts/new_contract/steps/building_info_step.h"

#include "layouts/box_layouts.h"
#include "components/form_field.h"
#include "layouts/snack_bar.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/new_contract/steps/contract_step_parts.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/text_limits.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Gives the fallback for text that does not parse as a whole int, which covers an emptied field
// and a number too large for int. A parsed 0 comes back as 0, so callers still have to check the
// lower bound: "" with fallback 1 gives 1, "0" gives 0.
int buildingBlocksNumber(const QString& text, int fallback)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

// Reads the totals from the form, not from the fields, so it has to run after the form has taken a
// change. Without a form it shows a total of 0 and keeps the maximum notice hidden. With a limit
// of 15, a total of 12 leaves 3 slots; at 15 the slot label disappears.
void BuildingInfoStep::refreshBanner()
{
    const int total = m_form ? m_form->totalElevatorCount() : 0;
    const int remaining = ContractFormProvider::kMaxElevators - total;
    m_bannerTotal->setText(QStringLiteral("Toplam Asansör Sayısı: %1/%2").arg(total).arg(ContractFormProvider::kMaxElevators));
    m_bannerSlots->setText(QStringLiteral("Kalan Slot: %1").arg(remaining));
    m_bannerSlots->setVisible(remaining > 0);
    m_bannerMaximum->setVisible(m_form && m_form->remainingElevatorSlots() == 0);
}

// The block number goes only into the object name. The caller adds the returned field to the
// block's serials and to its layout.
FormTextField* BuildingInfoStep::makeSerialField(int block, int index)
{
    const bool import = isImportMode();
    auto* field = new FormTextField({.label = QStringLiteral("Asansör %1 Kimlik Numarası *").arg(index + 1),
                                     .hint = import ? QStringLiteral("Import: 9123 = Bilinmiyor") : QString(),
                                     .icon = QStringLiteral("qr_code"),
                                     .helperText = import ? QStringLiteral(
                                                                "Import modunda 9123 yazarak bilinmiyor olarak işaretleyebilirsiniz")
                                                          : QString(), .maxLength = TextLimits::serialNumber});
    field->setObjectName(QStringLiteral("serial_%1_%2").arg(block).arg(index));
    connect(field->lineEdit(), &QLineEdit::textEdited, this, [this, field] {
        if (m_isLoadingFromProvider)
            return;
        // the field's own check only: a message shown before goes once the field is filled
        field->setErrorText(serialProblem(field->text()).value_or(QString()));
        // The owning block is looked up at edit time, since the field is built before its block is
        // in m_blocks. Every serial of that block is then written again, not just the edited one.
        for (int i = 0; i < m_blocks.size(); ++i)
            if (m_blocks.at(i).serials.contains(field))
                saveSerialNumbersToProvider(i);
    });
    return field;
}

// Builds the card and puts it into the block column, but leaves appending the returned controls to
// m_blocks to the caller. Until that is done, the edit handlers that search m_blocks cannot find
// this block.
BuildingInfoStep::BlockControls BuildingInfoStep::makeBlock(int index, const QString& name, int count)
{
    BlockControls b;
    b.card = new QFrame;
    b.card->setObjectName(QStringLiteral("blockCard_%1").arg(index));
    b.card->setStyleSheet(QStringLiteral("#blockCard_%1 { border: 1px solid %2; border-radius: 10px; }")
                              .arg(index)
                              .arg(AppColors::border.name()));
    auto* column = Box::column(b.card, {12, 12, 12, 12}, 8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    b.name = new FormTextField({.label = QStringLiteral("Blok %1 Adı *").arg(index + 1),
                                .maxLength = TextLimits::blockName});
    b.name->setObjectName(QStringLiteral("blockName_%1").arg(index));
    b.name->setText(name);
    b.count = new FormTextField({.label = QStringLiteral("Asansör Sayısı * (Min: 1)"), .inputHints = Qt::ImhDigitsOnly});
    b.count->setObjectName(QStringLiteral("elevatorCount_%1").arg(index));
    // The pattern also accepts empty text, so the user can clear the field before typing another
    // number.
    b.count->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), b.count));
    b.count->setText(QString::number(count));
    row->addWidget(b.name, 2);
    row->addWidget(b.count, 1);
    column->addLayout(row);
    b.serialTitle = AppTypography::labelLarge().withWeight(600).withColor(ContractStepParts::brandColor())
                        .label(QStringLiteral("Asansör Kimlik Numaraları"));
    column->addWidget(b.serialTitle);
    auto* serialHolder = new QWidget;
    b.serialColumn = Box::column(serialHolder, {0, 0, 0, 0}, 8);
    column->addWidget(serialHolder);
    for (int j = 0; j < count; ++j) {
        FormTextField* serial = makeSerialField(index, j);
        b.serials.append(serial);
        b.serialColumn->addWidget(serial);
    }
    b.serialTitle->setVisible(!b.serials.isEmpty());
    m_blockColumn->addWidget(b.card);

    FormTextField* nameField = b.name;
    FormTextField* countField = b.count;
    connect(nameField->lineEdit(), &QLineEdit::textEdited, this, [this] { saveToProvider(); });
    // The handler finds the block by its count field, so it acts on the position the block has in
    // m_blocks at that moment.
    connect(countField->lineEdit(), &QLineEdit::textEdited, this, [this, countField](const QString& text) {
        for (int i = 0; i < m_blocks.size(); ++i)
            if (m_blocks.at(i).count == countField)
                onElevatorCountEdited(i, text);
    });
    return b;
}

void BuildingInfoStep::removeLastBlock()
{
    BlockControls b = m_blocks.takeLast();
    // deleteLater waits for the event loop, so the card is hidden first and leaves the view at
    // once. Its child fields are destroyed along with it.
    b.card->hide();
    b.card->deleteLater();
}

// Rebuilds all blocks from the given lists, up to m_blockTotal, which must be set beforehand.
// Missing entries get defaults: a total of 3 with names {"A"} and counts {2} gives "A" with 2
// elevators, then "Blok 2" and "Blok 3" with 1 each. Nothing is written to the form here.
void BuildingInfoStep::recreateBlockControllers(const QStringList& names, const QList<int>& counts)
{
    while (!m_blocks.isEmpty())
        removeLastBlock();
    for (int i = 0; i < m_blockTotal; ++i) {
        const QString name = i < names.size() ? names.at(i) : QStringLiteral("Blok %1").arg(i + 1);
        const int count = i < counts.size() ? counts.at(i) : 1;
        m_blocks.append(makeBlock(i, name, count));
    }
}

// Adds or removes blocks only at the end, so the remaining ones keep their names, counts and
// serials. Going from 2 to 4 adds "Blok 3" and "Blok 4" with one elevator each.
void BuildingInfoStep::updateBlockControllers(int count)
{
    const int n = qMax(1, count);
    for (int i = int(m_blocks.size()); i < n; ++i)
        m_blocks.append(makeBlock(i, QStringLiteral("Blok %1").arg(i + 1), 1));
    while (m_blocks.size() > n)
        removeLastBlock();
    m_blockTotal = n;
    // Saved only after m_blocks and m_blockTotal agree on the new size.
    saveToProvider();
}

void BuildingInfoStep::updateElevatorSerialControllers(int block, int count)
{
    if (block < 0 || block >= m_blocks.size())
        return;
    // This reference stays usable because nothing in the loops below adds or removes blocks.
    BlockControls& b = m_blocks[block];
    while (b.serials.size() < count) {
        FormTextField* serial = makeSerialField(block, int(b.serials.size()));
        b.serials.append(serial);
        b.serialColumn->addWidget(serial);
    }
    // Rows go from the end: shrinking from 3 to 1 drops the last two with their text and keeps the
    // first.
    while (b.serials.size() > count) {
        FormTextField* last = b.serials.takeLast();
        last->hide();
        last->deleteLater();
    }
    b.serialTitle->setVisible(!b.serials.isEmpty());
    saveSerialNumbersToProvider(block);
}

void BuildingInfoStep::loadSerialNumbersForBlock(int block, const QStringList& serialNumbers)
{
    if (block < 0 || block >= m_blocks.size())
        return;
    const QList<FormTextField*>& serials = m_blocks.at(block).serials;
    // Stops at the shorter of the two lists, so surplus numbers are ignored and surplus fields
    // keep their text. QLineEdit emits textEdited only for user edits, so filling the fields this
    // way does not save them back.
    for (int j = 0; j < serials.size() && j < serialNumbers.size(); ++j)
        serials.at(j)->setText(serialNumbers.at(j));
}

void BuildingInfoStep::saveSerialNumbersToProvider(int block)
{
    if (!m_form || block < 0 || block >= m_blocks.size())
        return;
    // Empty fields are included, so a text's position in the list is always its elevator's index
    // in the block.
    QStringList texts;
    for (const FormTextField* serial : m_blocks.at(block).serials)
        texts.append(serial->text());
    m_form->setBlockElevatorSerialNumbers(block, texts);
}

void BuildingInfoStep::onBlockCountEdited(const QString& text)
{
    if (m_isLoadingFromProvider)
        return;
    int n = buildingBlocksNumber(text, 1);
    if (n < 1)
        n = 1;
    if (n > kMaxBlocks) {
        n = kMaxBlocks;
        // Setting the text in code does not emit textEdited, so this correction does not call the
        // handler again.
        m_blockCount->lineEdit()->setText(QString::number(kMaxBlocks));
        m_blockCount->lineEdit()->setCursorPosition(int(m_blockCount->text().size()));
        SnackBar::info(this, QStringLiteral("Maksimum 15 blok olabilir, 15'e düzeltildi"));
    }
    m_blockTotal = n;
    updateBlockControllers(n);
}

void BuildingInfoStep::onElevatorCountEdited(int block, const QString& text)
{
    if (m_isLoadingFromProvider || !m_form)
        return;
    FormTextField* field = m_blocks.at(block).count;
    int c = buildingBlocksNumber(text, 1);
    // Reached by a typed 0. An emptied field already became 1 above, so it stays empty and shows
    // no message.
    if (c < 1) {
        field->lineEdit()->setText(QStringLiteral("1"));
        field->lineEdit()->setCursorPosition(1);
        SnackBar::success(this, QStringLiteral("En az 1 asansör gerekli, 1'e düzeltildi"));
        c = 1;
    }
    // The form decides first. Serial rows and banner follow only when it accepts the count, which
    // keeps them in step with what it holds.
    if (m_form->updateBlockElevatorCount(block, c)) {
        updateElevatorSerialControllers(block, c);
        refreshBanner();
        return;
    }
    SnackBar::warning(this, QStringLiteral("Toplam asansör sayısı 15'i geçemez"));
    // After a refusal the field returns to the count the form holds: a refused 20 in a block held
    // at 3 becomes 3 again.
    const QList<int>& counts = m_form->blockElevatorCounts();
    if (block < counts.size())
        field->lineEdit()->setText(QString::number(counts.at(block)));
}
