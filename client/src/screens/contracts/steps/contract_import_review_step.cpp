/*
 * Lays the data of a ContractFormProvider out for a last look before an import and lets the user
 * choose a technician and add photos. The form is the shared state: the chooser and the photo
 * widget write into it, and its changed signal rebuilds the summary cards from it. The technicians
 * come from a coroutine started by the constructor, with a loading flag that decides whether the
 * chooser shows its indicator or the roster. Crossing the narrow width also rebuilds the summary,
 * since the elevator grid has a wide and a narrow arrangement.
 */
#include "screens/contracts/steps/contract_import_review_step.h"

#include "layouts/box_layouts.h"
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "components/technician_chooser.h"
#include "services/contracts/contract_form_provider.h"
#include "services/edge_function_service.h"
#include "theme/app_colors.h"
#include "utils/display_utils.h"
#include "widgets/contract_photo_upload_widget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

const QColor kReviewOrange = AppColors::warning;

// Turkish notation with two decimals whatever the system language is: 1250.5 becomes ₺1.250,50.
// The locale is static, so it is built once and not for each amount.
QString reviewLira(double amount)
{
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return QStringLiteral("₺") + turkish.toString(amount, 'f', 2);
}

// An invalid QDateTime gives an empty string, so a missing date leaves the value blank.
QString reviewDate(const QDateTime& time) { return time.toString(QStringLiteral("dd/MM/yyyy")); }

// The text can be selected with the mouse, so a reader can copy a phone number or an address out
// of the summary. A label made without a parent gets one when it is added to the layout of a
// widget.
QLabel* reviewText(const QString& text, int size, int weight, const QColor& color, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent; border: none;")
                             .arg(color.name())
                             .arg(size)
                             .arg(weight));
    return label;
}

// "Label:" in a column of the given width, the value beside it, both at the top.
QWidget* reviewItem(const QString& label, const QString& value, int labelWidth)
{
    auto* row = new QWidget;
    // The vertical padding depends on the label width: 3 pixels above and below for the 150 wide
    // rows of the cards, 1 pixel for any other width.
    auto* layout = Box::row(row, {0, labelWidth == 150 ? 3 : 1, 0, labelWidth == 150 ? 3 : 1}, 8);
    QLabel* name = reviewText(label + QLatin1Char(':'), 13, 700, AppColors::textPrimary);
    name->setFixedWidth(labelWidth);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(name, 0, Qt::AlignTop);
    QLabel* text = reviewText(value, 13, 400, AppColors::textPrimary);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

QWidget* reviewBadge(const QString& text)
{
    auto* badge = new QFrame;
    badge->setObjectName(QStringLiteral("reviewWarrantyBadge"));
    badge->setStyleSheet(QStringLiteral("#reviewWarrantyBadge { background: %1; border-radius: 8px; }")
                             .arg(AppColors::withOpacity(AppColors::success, 12).name(QColor::HexArgb)));
    auto* row = Box::row(badge, {8, 4, 10, 4}, 6);
    row->addWidget(new IconView(QStringLiteral("verified"), AppColors::success, 16, badge));
    row->addWidget(reviewText(text, 12, 600, AppColors::success, badge));
    return badge;
}

DetailCard* reviewCard(const QString& title, const QString& icon)
{
    auto* card = new DetailCard(title, icon);
    return card;
}

// The technician drop-down in the type of the import's own rows.
TechnicianChooser::Looks importChooserLooks()
{
    // A factory for label makers: it fixes size, weight and colour and returns a function that
    // still needs the text. The inner lambda must capture by value, because it is called long
    // after the parameters of the outer one are gone.
    const auto text = [](int size, int weight, QColor color) {
        return [=](const QString& t) { return reviewText(t, size, weight, color); };
    };
    // Designated initializers have to follow the order in which the fields are declared in Looks,
    // so a new entry goes at its matching place and not simply at the end.
    return {.choiceName = QStringLiteral("importTechnicianChoice"),
            .errorName = QStringLiteral("importTechnicianError"),
            .noneName = QStringLiteral("importNoTechnician"),
            .paddedSpinner = true,
            .caption = text(12, 600, AppColors::textSecondary),
            .error = text(12, 400, AppColors::error),
            .warning = text(13, 500, kReviewOrange),
            .warningIcon = QStringLiteral("warning_amber"),
            .warningFill = AppColors::withOpacity(kReviewOrange, 10),
            .warningBorder = kReviewOrange,
            .tallestState = true};
}

const BuildingCountRead kImportBuildingCounts{.action = QStringLiteral("getBuildingsByTechnician")};

} // namespace

// The form and the edge service are kept by reference and must outlive this step. The chooser and
// the photo widget are created before the changed signal is connected and before the first
// redraw(), because redraw() uses both. Loading starts last, when there is a chooser to show its
// progress.
ContractImportReviewStep::ContractImportReviewStep(ContractFormProvider& form, EdgeFunctionService& edge,
                                                   std::function<void()> onDataChanged, QWidget* parent)
    : ContractWizardStep(parent), m_form(form), m_edge(edge), m_onDataChanged(std::move(onDataChanged))
{
    auto* column = Box::column(this, {0, 0, 0, 0}, 16);

    auto* title = reviewCard(QStringLiteral("Sözleşme Fotoğrafları"), QStringLiteral("camera_alt"));
    title->setSubtitle(QStringLiteral("Mevcut sözleşmenizin fotoğraflarını ekleyin"), AppColors::textSecondary);
    column->addWidget(title);

    m_summary = new QVBoxLayout;
    m_summary->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_summary);

    auto* technician = reviewCard(QStringLiteral("Teknisyen Seçimi"), QStringLiteral("engineering"));
    technician->setSubtitle(QStringLiteral("Bu yapı için sorumlu teknisyeni seçin."), AppColors::textSecondary);
    m_chooser = new TechnicianChooser(importChooserLooks(), technician);
    // Together with the minimum length below, this bases the width hint on 20 characters instead
    // of on the longest entry, so one long technician name does not push the page wider.
    m_chooser->choice()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_chooser->choice()->setMinimumContentsLength(20);
    connect(m_chooser, &TechnicianChooser::chosen, this, [this](const QString& id) {
        // An earlier validation message no longer applies once a choice is made, so it is hidden
        // before the id goes into the form, where validateStep() reads it.
        m_chooser->hideError();
        m_form.setAssignedTechnicianId(id);
    });
    technician->rows()->addWidget(m_chooser);
    column->addWidget(technician);

    auto* photos = reviewCard(QStringLiteral("Sözleşme Fotoğrafları"), QStringLiteral("photo_library"));
    photos->setSubtitle(QStringLiteral("Maksimum 10 fotoğraf yükleyebilirsiniz (İsteğe bağlı)"), AppColors::textSecondary);
    m_photos = new ContractPhotoUploadWidget(
        m_form.contractPhotos(),
        [this](const QStringList& list) {
            // The form is updated before the callback runs, so a listener that reads the form sees
            // the new list. The callback may be empty, and calling it then would throw, hence the
            // test.
            m_form.setContractPhotos(list);
            if (m_onDataChanged)
                m_onDataChanged();
        },
        ContractPhotoUploadWidget::kPhotoLimit, photos);
    photos->rows()->addWidget(m_photos);
    auto* note = new QFrame(photos);
    note->setObjectName(QStringLiteral("importPhotoNote"));
    note->setStyleSheet(QStringLiteral("#importPhotoNote { background: %1; border-radius: 8px; }")
                            .arg(AppColors::infoLight.name(QColor::HexArgb)));
    auto* noteRow = new QHBoxLayout(note);
    noteRow->addWidget(new IconView(QStringLiteral("info_outline"), AppColors::info, 20, note), 0, Qt::AlignTop);
    noteRow->addWidget(reviewText(QStringLiteral("Fotoğraf eklememişseniz varsayılan sözleşme şablonu kullanılacaktır. "
                                                 "Eklediğiniz fotoğraflar PDF formatında sözleşme olarak kaydedilecektir."),
                                  12, 400, AppColors::info, note),
                       1);
    photos->rows()->addWidget(note);
    column->addWidget(photos);

    auto* importNote = reviewCard(QStringLiteral("Sözleşme İmport İşlemi"), QStringLiteral("upload"));
    importNote->setIconTint(QColor::fromRgba(0xFFFFA000));
    importNote->rows()->addWidget(reviewText(
        QStringLiteral("Bu işlem mevcut bir sözleşmeyi sisteme aktarmak içindir. Yeni imza ve onay alınmayacaktır. "
                       "Girilen bilgiler ve yüklenen fotoğraflar doğrultusunda sözleşme sisteme kaydedilecektir."),
        13, 400, AppColors::textPrimary));
    column->addWidget(importNote);
    column->addStretch(1);

    connect(&m_form, &ContractFormProvider::changed, this, [this] { redraw(); });
    redraw();
    // the card shows its indicator from the first frame on
    m_loading = true;
    redrawTechnicians();
    // The empty callback means that nothing waits for the end of the task;
    // loadAvailableTechnicians() updates the chooser itself.
    QCoro::connect(loadAvailableTechnicians(), this, [] {});
}

// The lookup is exact and case-sensitive: "hotel" gives "Otel", while an empty or unlisted name
// falls back to "Belirtilmemiş".
QString ContractImportReviewStep::buildingTypeText(const QString& typeName)
{
    static const QHash<QString, QString> texts{{QStringLiteral("apartment"), QStringLiteral("Apartman")},
                                               {QStringLiteral("office"), QStringLiteral("Ofis")},
                                               {QStringLiteral("mall"), QStringLiteral("AVM")},
                                               {QStringLiteral("hospital"), QStringLiteral("Hastane")},
                                               {QStringLiteral("hotel"), QStringLiteral("Otel")}};
    return texts.value(typeName, QStringLiteral("Belirtilmemiş"));
}

// Counts 75 kg for each person and rounds to the nearest whole number: 630 kg is 8.4 and gives 8,
// 1100 kg is about 14.67 and gives 15. The division is done in double, because an integer division
// would cut the fraction off before the rounding.
int ContractImportReviewStep::personsFor(int capacityKg) { return qRound(double(capacityKg) / 75.0); }

// Builds a new set of cards from the form's present values and changes no member, so redraw() can
// swap the old set for it. Without elevators the count reads 0 and the contract card shows a hint
// in place of dates and fees.
QWidget* ContractImportReviewStep::summaryCards()
{
    auto* cards = new QWidget;
    auto* column = Box::column(cards, {0, 0, 0, 0}, 16);

    auto* customer = reviewCard(QStringLiteral("Müşteri Bilgileri"), QStringLiteral("person"));
    customer->rows()->addWidget(reviewItem(QStringLiteral("Müşteri Adı"), m_form.customerName().value_or(QString()), 150));
    customer->rows()->addWidget(reviewItem(QStringLiteral("Telefon"), m_form.phone().value_or(QString()), 150));
    // For the customer, only the rows added through this helper vanish when empty. Name and phone
    // are always listed, so a missing one shows as a blank value.
    const auto optionalRow = [&](const QString& label, const QString& value) {
        if (!value.isEmpty())
            customer->rows()->addWidget(reviewItem(label, value, 150));
    };
    optionalRow(QStringLiteral("E-posta"), m_form.email().value_or(QString()));
    optionalRow(QStringLiteral("TC Kimlik No"), m_form.identityNumber().value_or(QString()));
    optionalRow(QStringLiteral("Şirket Adı"), m_form.companyName().value_or(QString()));
    column->addWidget(customer);

    auto* building = reviewCard(QStringLiteral("Yapı Bilgileri"), QStringLiteral("business"));
    building->rows()->addWidget(reviewItem(QStringLiteral("Yapı Adı"), m_form.buildingName(), 150));
    building->rows()->addWidget(reviewItem(QStringLiteral("Adres"), m_form.buildingAddress(), 150));
    building->rows()->addWidget(reviewItem(QStringLiteral("İlçe"), m_form.buildingDistrict(), 150));
    building->rows()->addWidget(reviewItem(QStringLiteral("İl"), m_form.buildingProvince(), 150));
    building->rows()->addWidget(
        reviewItem(QStringLiteral("Yapı Tipi"), buildingTypeText(m_form.buildingTypeString()), 150));
    column->addWidget(building);

    const QList<ElevatorTechnicalSpecs> specs = m_form.elevatorSpecs();
    auto* elevators = reviewCard(QStringLiteral("Asansör Bilgileri"), QStringLiteral("elevator"));
    elevators->rows()->addWidget(
        reviewItem(QStringLiteral("Toplam Asansör Sayısı"), QStringLiteral("%1 adet").arg(specs.size()), 150));
    for (int i = 0; i < specs.size(); ++i) {
        const ElevatorTechnicalSpecs& s = specs[i];
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("reviewElevatorBox"));
        box->setStyleSheet(QStringLiteral("#reviewElevatorBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(AppColors::background.name(),
                                    AppColors::withOpacity(AppColors::primary, 40).name(QColor::HexArgb)));
        auto* boxColumn = Box::column(box, {12, 10, 12, 10});
        boxColumn->addWidget(reviewText(QStringLiteral("Asansör %1 - %2").arg(i + 1).arg(s.serialNumber), 14, 700,
                                        AppColors::primary, box));
        // two columns of compact rows: label 100 wide, the value beside it
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(2);
        grid->setColumnMinimumWidth(0, 100);
        grid->setColumnStretch(1, 1);
        // The third and fourth columns get their sizes only when they are used. On a narrow page
        // the 100 pixels reserved for an empty column would take room from the values.
        if (!m_narrow) {
            grid->setColumnMinimumWidth(2, 100);
            grid->setColumnStretch(3, 1);
        }
        // Both lists need exactly four entries, because the loop below runs over four rows and
        // reads the two lists with the same index. The capacity row joins both figures, as in "630
        // kg (8 kişi)" for 630 kg.
        const QList<QPair<QString, QString>> left{
            {QStringLiteral("Blok"), s.blockName},
            {QStringLiteral("Marka"), s.brand},
            {QStringLiteral("Model"), s.model},
            {QStringLiteral("Kapasite"), QStringLiteral("%1 kg (%2 kişi)").arg(s.capacity).arg(personsFor(s.capacity))}};
        const QList<QPair<QString, QString>> right{
            {QStringLiteral("Hız"), DisplayUtils::getDisplayValueForSpeed(s.speed)},
            {QStringLiteral("Durak Sayısı"), DisplayUtils::getDisplayValueForStops(s.numberOfStops)},
            {QStringLiteral("Halat Ölçüsü"), s.ropeSize},
            {QStringLiteral("Aylık Ücret"), reviewLira(s.monthlyFee)}};
        // side by side where there is room, one below the other on a narrow page
        for (int r = 0; r < 4; ++r) {
            // On a narrow page the right-hand list continues below the left one in the same
            // columns: its entry 0 goes to row 4 and its entry 3 to row 7, all from column 0. On a
            // wide page entry r stays in row r, with the label in column 2 and the value in column
            // 3.
            const int rightRow = m_narrow ? r + 4 : r;
            const int rightColumn = m_narrow ? 0 : 2;
            grid->addWidget(reviewText(left[r].first + QLatin1Char(':'), 13, 700, AppColors::textPrimary), r, 0, Qt::AlignTop);
            grid->addWidget(reviewText(left[r].second, 13, 400, AppColors::textPrimary), r, 1, Qt::AlignTop);
            grid->addWidget(reviewText(right[r].first + QLatin1Char(':'), 13, 700, AppColors::textPrimary), rightRow,
                            rightColumn, Qt::AlignTop);
            grid->addWidget(reviewText(right[r].second, 13, 400, AppColors::textPrimary), rightRow, rightColumn + 1,
                            Qt::AlignTop);
        }
        boxColumn->addLayout(grid);
        if (s.hasWarranty)
            boxColumn->addWidget(reviewBadge(QStringLiteral("Garantili (%1)")
                                                 .arg(s.warrantyEndDate ? reviewDate(*s.warrantyEndDate) : QString())),
                                 0, Qt::AlignLeft);
        elevators->rows()->addWidget(box);
    }
    column->addWidget(elevators);

    auto* contract = reviewCard(QStringLiteral("Sözleşme Bilgileri"), QStringLiteral("description"));
    if (specs.isEmpty()) {
        QLabel* none = reviewText(QStringLiteral("Asansör bilgileri henüz girilmemiş"), 13, 400, kReviewOrange);
        // Appending works because the sheet made by reviewText() is a plain list of declarations
        // that ends in a semicolon; with a selector and braces the addition would fall outside the
        // rule.
        none->setStyleSheet(none->styleSheet() + QStringLiteral(" font-style: italic;"));
        contract->rows()->addWidget(none);
    } else {
        contract->rows()->addWidget(reviewItem(QStringLiteral("Başlangıç Tarihi"), reviewDate(m_form.elevatorContractStart()), 150));
        contract->rows()->addWidget(reviewItem(QStringLiteral("Bitiş Tarihi"), reviewDate(m_form.elevatorContractEnd()), 150));
        // One pass gathers both figures: fees of 1000, 1250.5 and 0 add up to ₺2.250,50. Elevators
        // under warranty count towards the total like the others, and the badge is left out when
        // there are none.
        double total = 0;
        int warranted = 0;
        for (const ElevatorTechnicalSpecs& s : specs) {
            total += s.monthlyFee;
            warranted += s.hasWarranty ? 1 : 0;
        }
        contract->rows()->addWidget(reviewItem(QStringLiteral("Toplam Aylık Bakım Ücreti"), reviewLira(total), 150));
        if (warranted > 0)
            contract->rows()->addWidget(reviewBadge(QStringLiteral("%1 asansör garanti kapsamında").arg(warranted)), 0,
                                        Qt::AlignLeft);
    }
    column->addWidget(contract);
    return cards;
}

// Replaces the summary cards as a whole instead of updating single labels, so every row matches
// the form afterwards. The photo widget and the chooser are kept and only given the current
// values.
void ContractImportReviewStep::redraw()
{
    if (m_summaryCards) {
        m_summary->removeWidget(m_summaryCards);
        // deleteLater() leaves the old cards alive until control returns to the event loop, so
        // they are hidden at once to keep them from showing together with the new ones.
        m_summaryCards->hide();
        m_summaryCards->deleteLater();
    }
    m_summaryCards = summaryCards();
    m_summary->addWidget(m_summaryCards);
    m_photos->setPhotos(m_form.contractPhotos());
    redrawTechnicians();
}

void ContractImportReviewStep::redrawTechnicians()
{
    // While the list is being read the roster is not shown, even if a form change triggers a
    // redraw in the meantime. When no technician is assigned, the chooser receives an empty id as
    // the current choice.
    if (m_loading)
        m_chooser->showLoading();
    else
        m_chooser->showRoster(m_roster, m_form.assignedTechnicianId().value_or(QString()));
}

void ContractImportReviewStep::resizeEvent(QResizeEvent* event)
{
    ContractWizardStep::resizeEvent(event);
    const bool narrow = width() < kNarrowWidth;
    // The cards are rebuilt only when the width crosses the limit, not on each step of a drag. A
    // width equal to kNarrowWidth still counts as wide.
    if (narrow != m_narrow) {
        m_narrow = narrow;
        redraw();
    }
}

bool ContractImportReviewStep::validateStep()
{
    // only the drop-down validates, and only while it is shown
    return m_chooser->validate(m_form.assignedTechnicianId().value_or(QString()));
}

// Shows the indicator, waits for the roster and then shows the drop-down. If the read yields no
// roster, m_roster keeps its previous content and the loading flag is cleared all the same, so the
// indicator does not stay on.
OwnedTask<void> ContractImportReviewStep::loadAvailableTechnicians()
{
    m_loading = true;
    redrawTechnicians();
    // every count comes before the drop-down shows
    if (std::optional<TechnicianRoster> roster = co_await readTechnicianRoster(&m_edge, kImportBuildingCounts))
        m_roster = *roster;
    m_loading = false;
    redrawTechnicians();
}
