/*
 * Carries a transfer of buildings between technicians from loading through picking and confirming
 * to sending. The constructor builds the widgets once and starts loadData(), which fills the
 * building list and the target choices. User input changes the selection, the search text or the
 * target, and redraw() writes that state back into the widgets, so the members and not the widgets
 * are the source of truth. performTransfer() reads the same members after a confirmation. Both
 * coroutines raise m_busy while they work, and both must check that the dialog still exists after
 * a co_await before they touch a member.
 */
#include "screens/technicians/technician_building_transfer_dialog.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "layouts/icon_widgets.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "providers/technician_provider.h"
#include "screens/technicians/technician_page_parts.h"
#include "services/interfaces/i_building_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace TPP = TechnicianPageParts;

namespace {

// Puts an alpha of 1A (26 of 255, about 10 %) in front of the colour. Qt reads eight hex digits as
// #AARRGGBB, so #112233 becomes #1A112233. The replacement relies on QColor::name() returning the
// six-digit form with a single #.
QString transferTint() { return AppColors::primary.name().replace(QStringLiteral("#"), QStringLiteral("#1A")); }

QString transferNumber(const QJsonObject& reply, const char* key)
{
    const QJsonValue v = reply.value(QLatin1String(key));
    return v.isDouble() ? QString::number(qint64(v.toDouble())) : v.toVariant().toString();
}

} // namespace

// Widgets come first, then redraw(), then the load: redraw() dereferences nearly all the widget
// members, so it can't run before the last of them is created.
TechnicianBuildingTransferDialog::TechnicianBuildingTransferDialog(TechnicianScreenDeps deps, Technician source,
                                                                   QWidget* parent)
    : QDialog(parent), m_deps(std::move(deps)), m_source(std::move(source))
{
    setObjectName(QStringLiteral("technicianBuildingTransferDialog"));
    setWindowTitle(QStringLiteral("Yapı Transferi"));
    setFixedSize(800, 600);
    // The object name in the selector keeps the white background and the radius on the dialog
    // itself; a bare rule would cascade to its child widgets.
    setStyleSheet(QStringLiteral("#technicianBuildingTransferDialog { background: white; border-radius: 16px; }"));
    auto* column = Box::column(this, {24, 20, 24, 20}, 12);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("swap_horiz"), AppColors::primary, 28));
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->addWidget(AppTypography::titleLarge().withWeight(700).label(QStringLiteral("Yapı Transferi")));
    QLabel* sourceLine = AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                             .label(QStringLiteral("Kaynak: ") + m_source.name);
    sourceLine->setObjectName(QStringLiteral("transferSource"));
    titles->addWidget(sourceLine);
    header->addLayout(titles, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("transferClose"));
    close->setAutoRaise(true);
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::textSecondary, 22));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    column->addWidget(AppTypography::bodyMedium().withWeight(600).label(QStringLiteral("Hedef Teknisyen")));
    m_targetChoice = new QComboBox;
    m_targetChoice->setObjectName(QStringLiteral("transferTarget"));
    m_targetChoice->setMinimumHeight(40);
    m_targetChoice->setPlaceholderText(QStringLiteral("Hedef Teknisyen"));
    // activated fires for a choice made by the user, not for setCurrentIndex(), so loadData() and
    // chooseTarget() can move the index without coming back here.
    connect(m_targetChoice, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            chooseTarget(m_targetChoice->itemData(index).toString());
    });
    column->addWidget(m_targetChoice);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("transferSearch"));
    m_search->setPlaceholderText(QStringLiteral("Yapı ara (isim, adres, ilçe)..."));
    m_search->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 18), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    // textChanged also fires when the text is set from code; the equality check in setSearchText()
    // ends that round trip.
    connect(m_search, &QLineEdit::textChanged, this, &TechnicianBuildingTransferDialog::setSearchText);
    column->addWidget(m_search);

    auto* selectRow = new QHBoxLayout;
    m_selectAllBox = new QCheckBox;
    m_selectAllBox->setObjectName(QStringLiteral("transferSelectAll"));
    // clicked is used instead of toggled because redraw() calls setChecked(), which would emit
    // toggled and replace the selection each time a single row changes.
    connect(m_selectAllBox, &QCheckBox::clicked, this, [this](bool checked) { toggleSelectAll(checked); });
    selectRow->addWidget(m_selectAllBox);
    m_selectAllText = AppTypography::bodyMedium().label(QString());
    m_selectAllText->setObjectName(QStringLiteral("transferSelectAllText"));
    selectRow->addWidget(m_selectAllText, 1);
    m_filteredText = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    m_filteredText->setObjectName(QStringLiteral("transferFilteredText"));
    selectRow->addWidget(m_filteredText);
    column->addLayout(selectRow);

    auto* listHost = new QWidget;
    m_list = Box::column(listHost, {0, 0, 0, 0}, 4);
    QScrollArea* scroll = verticalScrollArea(listHost, this);
    scroll->setObjectName(QStringLiteral("transferList"));
    scroll->setStyleSheet(QStringLiteral("#transferList { border: 1px solid #EEEEEE; border-radius: 8px; }"));
    column->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("transferSummary"));
    m_summary->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 6px 10px; "
                                            "font-weight: 600; }")
                                 .arg(transferTint(), AppColors::primary.name()));
    footer->addWidget(m_summary);
    footer->addStretch(1);
    m_cancel = TPP::outlinedButton(QStringLiteral("transferCancel"), QStringLiteral("İptal"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(m_cancel);
    m_transfer = TPP::filledButton(QStringLiteral("transferButton"), QStringLiteral("Transfer Et"), QString());
    startsRequest(m_transfer, [this] { return performTransfer(); });
    footer->addWidget(m_transfer);
    column->addLayout(footer);

    redraw();
    // The dialog is the context object of the connection, and the empty callback means nobody
    // waits for the result; loadData() reports its own errors.
    QCoro::connect(loadData(), this, [] {});
}

TechnicianBuildingTransferDialog::~TechnicianBuildingTransferDialog() = default;

// Builds the list of active buildings aside and assigns it only after the request has succeeded,
// so a failed request leaves m_all and m_targets as they were. The target combo is refilled from
// m_targets in either case.
OwnedTask<void> TechnicianBuildingTransferDialog::loadData()
{
    // The dialog can be destroyed while the request is pending. The QPointer then turns null, and
    // it lives in the coroutine frame, so it can be tested after the co_await when members can't.
    QPointer<TechnicianBuildingTransferDialog> self(this);
    m_busy = true;
    redraw();
    try {
        QList<Building> active;
        if (m_deps.buildings) {
            const QList<Building> all = co_await m_deps.buildings->getBuildingsByTechnician(m_source.id);
            if (!self)
                co_return;
            for (const Building& b : all)
                if (b.isActive)
                    active.append(b);
        }
        m_all = active;
        m_targets.clear();
        // Targets come from the list the provider holds at this moment; nothing is requested here.
        // The source is left out, so a transfer can't go back to the same technician.
        if (m_deps.technicians)
            for (const Technician& t : m_deps.technicians->technicians())
                if (t.id != m_source.id && t.isActive)
                    m_targets.append(t);
        Logger::info(QStringLiteral("Loaded %1 buildings and %2 target technicians").arg(m_all.size()).arg(m_targets.size()));
    } catch (...) {
        Logger::error(QStringLiteral("Error loading transfer data"), std::current_exception());
        if (self)
            SnackBar::error(this, QStringLiteral("Veri yüklenirken hata oluştu: ") + TPP::failureText(std::current_exception()));
    }
    // Needed again after the catch block: an exception can arrive when the dialog is already gone,
    // and everything below touches members.
    if (!self)
        co_return;
    m_busy = false;
    m_targetChoice->clear();
    // The id travels as item data, and chooseTarget() works with it, so the visible text with its
    // building count can change freely.
    for (const Technician& t : m_targets)
        m_targetChoice->addItem(AppIcons::icon(QStringLiteral("engineering"), AppColors::primary, 18),
                                QStringLiteral("%1 (%2 yapı)").arg(t.name).arg(t.primaryBuildingIds.size()), t.id);
    // Refilling the combo loses its current index, so the earlier target is looked up again by id.
    // findData() gives -1 when it is no longer offered, and -1 shows the placeholder.
    m_targetChoice->setCurrentIndex(m_target ? m_targetChoice->findData(m_target->id) : -1);
    redraw();
}

// An empty search returns all loaded buildings; otherwise a building stays when the lower-cased
// text occurs in its name, address or district. The load order is kept, and the selection plays no
// part.
QList<Building> TechnicianBuildingTransferDialog::filteredBuildings() const
{
    if (m_searchText.isEmpty())
        return m_all;
    const QString needle = m_searchText.toLower();
    QList<Building> out;
    for (const Building& b : m_all)
        if (b.name.toLower().contains(needle) || b.address.toLower().contains(needle) ||
            b.district.toLower().contains(needle))
            out.append(b);
    return out;
}

// Compares ids because m_selected holds copies of the buildings, not references into m_all.
bool TechnicianBuildingTransferDialog::isSelected(const Building& b) const
{
    for (const Building& s : m_selected)
        if (s.id == b.id)
            return true;
    return false;
}

// Removes the building when its id is already selected and appends it otherwise, so an id appears
// at most once and the elevator total in redraw() counts it once.
void TechnicianBuildingTransferDialog::toggleBuilding(const Building& building)
{
    bool removed = false;
    for (int i = 0; i < m_selected.size(); ++i)
        if (m_selected[i].id == building.id) {
            m_selected.removeAt(i);
            removed = true;
            break;
        }
    if (!removed)
        m_selected.append(building);
    // Ticking rows one by one also ticks the select-all box: with 3 buildings shown, the flag
    // stays false at 2 selected and becomes true at 3.
    m_selectAll = m_selected.size() == filteredBuildings().size();
    redraw();
}

// Replaces the whole selection instead of adding to it. Ticking takes just the buildings the
// search shows now; clearing also drops selected ones that the search hides. An empty optional
// counts as unticked.
void TechnicianBuildingTransferDialog::toggleSelectAll(std::optional<bool> state)
{
    m_selectAll = state.value_or(false);
    m_selected = m_selectAll ? filteredBuildings() : QList<Building>();
    redraw();
}

void TechnicianBuildingTransferDialog::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    // Stored before the line edit is updated: setText() emits textChanged at once, which calls
    // this method again with the same text, and the check above then returns. In the other order
    // the nested call would redraw a second time.
    m_searchText = text;
    if (m_search->text() != text)
        m_search->setText(text);
    redraw();
}

// Keeps a copy of the matching technician. An id that isn't among the targets leaves no target and
// sets the combo to -1, after which performTransfer() refuses to start.
void TechnicianBuildingTransferDialog::chooseTarget(const QString& technicianId)
{
    m_target.reset();
    for (const Technician& t : m_targets)
        if (t.id == technicianId)
            m_target = t;
    const int index = m_target ? m_targetChoice->findData(m_target->id) : -1;
    if (m_targetChoice->currentIndex() != index)
        m_targetChoice->setCurrentIndex(index);
    redraw();
}

// Checks the selection and the target before asking, so the question can rely on both. A refused
// or failed transfer keeps the dialog open with its selection, ready for another try.
OwnedTask<void> TechnicianBuildingTransferDialog::performTransfer()
{
    if (m_selected.isEmpty()) {
        SnackBar::error(this, QStringLiteral("Lütfen transfer edilecek yapıları seçin"));
        co_return;
    }
    if (!m_target) {
        SnackBar::error(this, QStringLiteral("Lütfen hedef teknisyen seçin"));
        co_return;
    }
    QPointer<TechnicianBuildingTransferDialog> self(this);
    // Both names go into one arg() call, which replaces them in a single pass; a name that itself
    // contains "%3" is therefore not filled in by mistake.
    const Question question{
        .title = QStringLiteral("Transfer Onayı"),
        .text = QStringLiteral("%1 yapı %2 teknisyeninden %3 teknisyenine transfer edilecek.\n\n"
                               "Bu işlem yapıların birincil teknisyenini ve tüm ilişkili asansörlerin teknisyenini "
                               "değiştirecektir.\n\nDevam etmek istiyor musunuz?")
                    .arg(m_selected.size())
                    .arg(m_source.name, m_target->name),
        .yes = QStringLiteral("Transfer Et")};
    const bool confirmed = co_await askQuestion(this, question);
    // The self test stands first, since the dialog may have been destroyed while the question was
    // open.
    if (!self || !confirmed)
        co_return;
    // Busy disables both footer buttons and swaps the rows for a progress indicator, so neither a
    // second transfer nor a row click can start from them while the request runs.
    m_busy = true;
    redraw();
    try {
        QStringList ids;
        for (const Building& b : m_selected)
            ids.append(b.id);
        // Without a provider the reply stays an empty object, "success" reads as false, and the
        // flow ends in the general failure message.
        QJsonObject reply;
        if (m_deps.technicians)
            reply = co_await m_deps.technicians->transferBuildingsBulk(ids, m_source.id, m_target->id);
        if (!self)
            co_return;
        if (reply.value(QStringLiteral("success")).toBool()) {
            // The success message belongs on the window below, because this dialog closes. Without
            // a parent there is no such window and the message is dropped.
            QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
            const QString message =
                QStringLiteral("✓ %1 yapı başarıyla transfer edildi\n✓ %2 asansör güncellendi\n✓ %3: %4 yapı kaldı\n"
                               "✓ %5: %6 yapı toplam")
                    .arg(transferNumber(reply, "transferred_count"), transferNumber(reply, "total_elevators_updated"),
                         reply.value(QStringLiteral("from_technician_name")).toString(),
                         transferNumber(reply, "from_remaining_buildings"),
                         reply.value(QStringLiteral("to_technician_name")).toString(),
                         transferNumber(reply, "to_total_buildings"));
            // Cleared before accept(), which emits its signals synchronously, so a handler that
            // asks isBusy() already gets false.
            m_busy = false;
            accept();
            if (host)
                SnackBar::success(host, message, 5000);
            co_return;
        }
        // The backend's own error text wins; the general text is used when the reply carries none.
        const QString error = reply.value(QStringLiteral("error")).toString();
        SnackBar::error(this, error.isEmpty() ? QStringLiteral("Transfer başarısız oldu") : error);
    } catch (...) {
        if (self)
            SnackBar::error(this, QStringLiteral("Transfer sırasında hata oluştu: ") + TPP::failureText(std::current_exception()));
    }
    if (!self)
        co_return;
    m_busy = false;
    redraw();
}

// Derives everything visible from the members and can be called after any change. It makes no
// request and leaves the selection, search and target untouched.
void TechnicianBuildingTransferDialog::redraw()
{
    const QList<Building> shown = filteredBuildings();
    m_selectAllBox->setChecked(m_selectAll);
    m_selectAllText->setText(QStringLiteral("Tümünü Seç (%1/%2)").arg(m_selected.size()).arg(shown.size()));
    // The note appears just when the search hides something: 4 shown of 10 loaded reads "4/10",
    // while 10 of 10 hides it.
    m_filteredText->setVisible(shown.size() != m_all.size());
    m_filteredText->setText(QStringLiteral("Filtrelenmiş: %1/%2").arg(shown.size()).arg(m_all.size()));
    // Sums over the whole selection, including buildings the search hides now, because those are
    // transferred too. Two buildings with 2 and 3 elevators read "2 yapı, 5 asansör seçildi".
    int elevators = 0;
    for (const Building& b : m_selected)
        elevators += int(b.elevatorIds.size());
    m_summary->setVisible(!m_selected.isEmpty());
    m_summary->setText(QStringLiteral("%1 yapı, %2 asansör seçildi").arg(m_selected.size()).arg(elevators));
    m_cancel->setEnabled(!m_busy);
    m_transfer->setEnabled(!m_busy);
    m_transfer->setText(m_busy ? QStringLiteral("…") : QStringLiteral("Transfer Et"));
    redrawList();
}

// Empties the column and fills it with one of three contents: progress while busy, a message when
// nothing is shown, or one row per building. Busy is tested first, so the "no buildings" text
// doesn't appear during a load.
void TechnicianBuildingTransferDialog::redrawList()
{
    TPP::clearColumn(m_list);
    const QList<Building> shown = filteredBuildings();
    if (m_busy) {
        m_list->addWidget(TPP::centredProgress(QStringLiteral("transferProgress")), 1);
        return;
    }
    if (shown.isEmpty()) {
        QLabel* message = AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                              .label(m_searchText.isEmpty() ? QStringLiteral("Bu teknisyene ait aktif yapı bulunmuyor")
                                                            : QStringLiteral("Arama kriterlerine uygun yapı bulunamadı"));
        message->setObjectName(QStringLiteral("transferListMessage"));
        message->setAlignment(Qt::AlignCenter);
        m_list->addWidget(message, 1);
        return;
    }
    for (const Building& b : shown) {
        auto* row = new ClickableFrame;
        row->setObjectName(QStringLiteral("transferRow"));
        auto* line = Box::row(row, {12, 8, 12, 8});
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("transferRowBox_") + b.id);
        box->setChecked(isSelected(b));
        // The box lets mouse events through to the row, so a click on it counts as one row click
        // and its tick comes from the selection alone.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(box);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(AppTypography::bodyLarge().withWeight(600).label(b.name));
        auto* place = new QHBoxLayout;
        place->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(b.address));
        place->addWidget(AppTypography::bodySmall().withWeight(600).withColor(AppColors::textSecondary).label(b.district));
        place->addStretch(1);
        texts->addLayout(place);
        line->addLayout(texts, 1);
        auto* badge = new QLabel(QStringLiteral("%1 asn").arg(b.elevatorIds.size()));
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 2px 8px; "
                                            "font-size: 11px; font-weight: 600; }")
                                 .arg(transferTint(), AppColors::primary.name()));
        line->addWidget(badge, 0, Qt::AlignVCenter);
        // The building is captured by value because the list it comes from is local to this call,
        // while the click comes later.
        connect(row, &ClickableFrame::clicked, this, [this, b] { toggleBuilding(b); });
        m_list->addWidget(row);
    }
    m_list->addStretch(1);
}
