/*
 * Lets the user pick in which months an elevator is maintained and how the other months are
 * charged, then sends the changed elevator to the service. The widgets hold no state of their own:
 * mode, months, policy and fee text live in members, and each choice updates them and has
 * rebuild() draw the middle part again. The clicks that lead there are queued, because the rebuild
 * discards the widget that was clicked. Saving runs as a coroutine that reads those members,
 * changes a copy of the elevator and closes the dialog on success, or stays open with an error.
 */
#include "widgets/maintenance_months_dialog.h"

#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "services/elevator_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/date_formatter.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/turkish_number.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns a reference to one function object shared by all dialogs of the process, so that
// setToday() can assign to it. It starts empty.
std::function<QDate()>& mm_todaySource()
{
    static std::function<QDate()> source;
    return source;
}

// An empty source falls back to the firm's current day.
QDate mm_today() { return mm_todaySource() ? mm_todaySource()() : FirmTime::today(); }

// The object name is the visible title, so a lookup by name breaks when the title text changes.
QRadioButton* mm_option(const QString& title, const QString& subtitle, bool checked)
{
    auto* radio = new QRadioButton(title + QLatin1Char('\n') + subtitle);
    radio->setObjectName(title);
    radio->setChecked(checked);
    return radio;
}

} // namespace

// Takes effect at the next rebuild of a dialog, since the month is read there. An empty function
// brings back the firm's day.
void MaintenanceMonthsDialog::setToday(std::function<QDate()> source) { mm_todaySource() = std::move(source); }

// The base class reads elevator.name before m_elevator takes the parameter over by move. Bases are
// initialised first, so the name is still there. In the body m_elevator must be used, as the
// parameter has been moved from.
MaintenanceMonthsDialog::MaintenanceMonthsDialog(Elevator elevator, DataCacheService& cache,
                                                 IElevatorService& elevators, std::function<void()> onSaved,
                                                 QWidget* parent)
    : AppDialog({.title = QStringLiteral("Bakım Ayları ve Ücret Politikası"),
                 .icon = QStringLiteral("calendar_month"),
                 .dismissible = true,
                 .width = 550,
                 .brandBand = true,
                 .subtitle = elevator.name},
                parent),
      m_elevator(std::move(elevator)), m_cache(cache), m_elevators(elevators), m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("MaintenanceMonthsDialog"));
    const std::optional<QList<int>>& stored = m_elevator.maintenanceMonths;
    // The stored list encodes the mode: no list means every month, a list with 0 means no
    // maintenance, and anything else names the months. So {4, 10} gives specificMonths with April
    // and October, and {0, 4} gives noMaintenance with the 4 ignored. An empty list ends in
    // specificMonths with nothing chosen, which keeps Save disabled until a month is picked.
    if (!stored)
        m_mode = MaintenanceMode::allMonths;
    else if (stored->contains(0))
        m_mode = MaintenanceMode::noMaintenance;
    else {
        m_mode = MaintenanceMode::specificMonths;
        for (int m : *stored)
            if (m > 0)
                m_months << m;
    }
    m_policy = m_elevator.offSeasonFeePolicy;
    // The fee is kept as text from here on, because the input field comes and goes with each
    // rebuild. A fee of 150 becomes "150.00".
    if (m_elevator.offSeasonDiscountedFee)
        m_feeText = QString::number(*m_elevator.offSeasonDiscountedFee, 'f', 2);

    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    auto* close = new IconButton(QStringLiteral("close"), headerInk(), QStringLiteral("Kapat"), 22);
    close->setObjectName(QStringLiteral("closeMonthsDialog"));
    close->setOnPrimary(true);
    // The result -1 sets closing without a save apart from the Accepted of a successful one.
    connect(close, &IconButton::clicked, this, [this] { done(-1); });
    addHeaderWidget(close);
    // This host and its layout stay for the life of the dialog, and rebuild() exchanges just the
    // content widget inside.
    auto* middleHost = new QWidget;
    m_middle = new QVBoxLayout(middleHost);
    m_middle->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(middleHost);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 900;
    // The height follows the screen, less 160 pixels for the parts around the scroll area. A
    // height of 900 gives a maximum of 765 - 160 = 605 and a minimum of 460. A height of 600 gives
    // 510 - 160 = 350 for both, so std::min keeps the minimum from exceeding the maximum.
    scroll->setMaximumHeight(int(screenHeight * 0.85) - 160);
    scroll->setMinimumHeight(std::min(460, int(screenHeight * 0.85) - 160));
    l->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("İptal"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, [this] { done(-1); });
    buttons->addWidget(cancel);
    m_save = filledBusyButton(QStringLiteral("Kaydet"), AppColors::primary);
    startsRequest(m_save, [this] { return saveChanges(); });
    buttons->addWidget(m_save);
    l->addLayout(buttons);
    setContent(content);
    // Has to come last: rebuild() adds to m_middle and ends in refreshSave(), which uses m_save.
    rebuild();
}

// A month without a cell gives null, as value() returns the default for a missing key.
QAbstractButton* MaintenanceMonthsDialog::monthCell(int month) const { return m_cells.value(month); }
QString MaintenanceMonthsDialog::summaryText() const { return m_summary; }

// Leaving the chosen months drops the months, the policy and the fee text. Switching to
// specificMonths keeps them, so a discount picked under noMaintenance is still selected there.
// Each call counts as a change, even with the current mode; the radio buttons filter that case out
// beforehand.
void MaintenanceMonthsDialog::chooseMode(MaintenanceMode mode)
{
    m_changed = true;
    m_mode = mode;
    if (mode != MaintenanceMode::specificMonths) {
        m_months.clear();
        m_policy.reset();
        m_feeText.clear();
    }
    rebuild();
}

void MaintenanceMonthsDialog::toggleMonth(int month)
{
    m_changed = true;
    // A loaded list may hold a month twice, and removeAll takes out each copy, so one click is
    // enough to clear it.
    if (m_months.contains(month))
        m_months.removeAll(month);
    else {
        m_months << month;
        // Sorting keeps calendar order for the summary and the saved list: adding 5 to {3, 9}
        // gives {3, 5, 9}, not {3, 9, 5}.
        std::sort(m_months.begin(), m_months.end());
    }
    rebuild();
}

// Leaves m_feeText alone, so switching from the discount to another policy and back shows the
// typed amount again.
void MaintenanceMonthsDialog::choosePolicy(const QString& policy)
{
    m_changed = true;
    m_policy = policy;
    rebuild();
}

// Save needs a change and, with chosen months, at least one month. The rule is applied again after
// setBusy(false), so that it decides the final enabled state whatever setBusy() does to it.
void MaintenanceMonthsDialog::refreshSave()
{
    m_save->setEnabled(!m_saving && m_changed && !(m_mode == MaintenanceMode::specificMonths && m_months.isEmpty()));
    m_save->setBusy(m_saving);
    if (!m_saving)
        m_save->setEnabled(m_changed && !(m_mode == MaintenanceMode::specificMonths && m_months.isEmpty()));
}

// Draws the whole middle part anew from the members. The old content goes through deleteLater(),
// so it lives until control is back in the event loop.
void MaintenanceMonthsDialog::rebuild()
{
    if (m_middleContent)
        m_middleContent->deleteLater();
    // These members point into the old content or describe it, so they are reset before the new
    // one is built. They stay empty in modes that do not fill them.
    m_cells.clear();
    m_fee = nullptr;
    m_summary.clear();
    m_middleContent = new QWidget;
    auto* l = new QVBoxLayout(m_middleContent);
    l->setContentsMargins(0, 8, 0, 8);
    l->setSpacing(10);
    l->addWidget(AppTypography::titleSmall().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(
        QStringLiteral("Bakım Takvimi")));
    auto* group = new QButtonGroup(m_middleContent);
    const struct {
        MaintenanceMode mode;
        const char* title;
        const char* subtitle;
    } modes[] = {{MaintenanceMode::allMonths, "Tüm yıl bakım", "Her ay bakım yapılır"},
                 {MaintenanceMode::specificMonths, "Seçili aylar", "Sadece belirlediğim aylarda bakım yapılır"},
                 {MaintenanceMode::noMaintenance, "Hiç bakım yok", "Bu asansör için hiçbir ay bakım yapılmaz (kapalı)"}};
    for (const auto& m : modes) {
        QRadioButton* radio = mm_option(QString::fromUtf8(m.title), QString::fromUtf8(m.subtitle), m_mode == m.mode);
        group->addButton(radio);
        // The lambda outlives the local array, so it captures a copy of the mode and not the loop
        // reference.
        const MaintenanceMode mode = m.mode;
        // clicked also fires on the radio that is already selected, and the test keeps that from
        // counting as a change. The queued call lets the click finish before its radio is
        // replaced.
        connect(radio, &QRadioButton::clicked, this, [this, mode] {
            if (m_mode != mode)
                QMetaObject::invokeMethod(this, [this, mode] { chooseMode(mode); }, Qt::QueuedConnection);
        });
        l->addWidget(radio);
    }
    if (m_mode == MaintenanceMode::specificMonths) {
        l->addWidget(AppTypography::titleSmall().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(
            QStringLiteral("Bakım Yapılacak Aylar *")));
        l->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("En az bir ay seçilmelidir")));
        auto* grid = new QGridLayout;
        grid->setSpacing(6);
        const int current = mm_today().month();
        for (int month = 1; month <= 12; ++month) {
            const bool chosen = m_months.contains(month);
            // The current month is marked only while it is not chosen; once chosen, the filled
            // style takes over.
            const bool now = month == current && !chosen;
            auto* cell = new QPushButton(DateFormatter::monthName(month) + (now ? QStringLiteral("\n(Şu an)") : QString()));
            cell->setObjectName(QStringLiteral("month%1").arg(month));
            cell->setCheckable(true);
            cell->setChecked(chosen);
            cell->setMinimumHeight(44);
            cell->setStyleSheet(
                chosen ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; border: 1px solid %1; "
                                        "border-radius: 6px; }")
                             .arg(AppColors::css(AppColors::primary))
                : now ? QStringLiteral("QPushButton { background: white; color: #333333; font-weight: bold; border: 2px solid %1; "
                                       "border-radius: 6px; }")
                            .arg(AppColors::css(AppColors::primary))
                      : QStringLiteral("QPushButton { background: white; color: #333333; border: 1px solid #E0E0E0; "
                                       "border-radius: 6px; }"));
            // Needs no test like the radios, since each click on a month flips it. The checked
            // look comes from m_months after the rebuild.
            connect(cell, &QPushButton::clicked, this,
                    [this, month] { QMetaObject::invokeMethod(this, [this, month] { toggleMonth(month); }, Qt::QueuedConnection); });
            // Four cells per row: month 6 goes to row 5 / 4 = 1, column 5 % 4 = 1, and month 12 to
            // row 2, column 3.
            grid->addWidget(cell, (month - 1) / 4, (month - 1) % 4);
            m_cells.insert(month, cell);
        }
        l->addLayout(grid);
        if (m_months.isEmpty()) {
            l->addWidget(AppTypography::bodySmall().withColor(QColor::fromRgba(0xFFF44336)).label(
                QStringLiteral("⚠️ En az bir ay seçilmelidir")));
        } else {
            QStringList names;
            for (int m : m_months)
                names << DateFormatter::monthName(m);
            m_summary = QStringLiteral("Bakım ayları: ") + names.join(QStringLiteral(", ")) +
                        QStringLiteral(" (%1 ay)").arg(m_months.size());
            auto* summary = AppTypography::bodyMedium().withColor(QColor::fromRgba(0xFF2E7D32)).label(m_summary);
            summary->setObjectName(QStringLiteral("monthsSummary"));
            summary->setWordWrap(true);
            summary->setStyleSheet(QStringLiteral("background: #E8F5E9; border-radius: 6px; padding: 8px;"));
            l->addWidget(summary);
        }
        l->addWidget(buildFeePolicySection(QStringLiteral("Bakım yapılmayan aylarda nasıl ücretlendirme yapılacağını seçin"),
                                           QStringLiteral("Bakım Dışı Aylarda Ücret Politikası")));
    } else if (m_mode == MaintenanceMode::noMaintenance) {
        l->addWidget(buildFeePolicySection(QStringLiteral("Bakım yapılmasa da aylık ne kadar ücret alınacağını seçin"),
                                           QStringLiteral("Aylık Ücret Politikası")));
    }
    l->addStretch(1);
    m_middle->addWidget(m_middleContent);
    // Adding or removing a month can change whether saving is allowed, so the button is updated
    // with each rebuild.
    refreshSave();
}

// Shared by the two modes that have months without maintenance; the texts come from the caller.
// With no policy stored, none of the radios is checked, because an empty optional equals no value.
QWidget* MaintenanceMonthsDialog::buildFeePolicySection(const QString& description, const QString& title)
{
    auto* section = new QWidget;
    auto* l = new QVBoxLayout(section);
    l->setContentsMargins(0, 8, 0, 0);
    l->addWidget(AppTypography::titleSmall().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(title));
    l->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(description));
    auto* group = new QButtonGroup(section);
    const struct {
        const char* value;
        QString title;
        QString subtitle;
    } policies[] = {
        {"full", QStringLiteral("Tam Ücret"),
         QStringLiteral("Her ay tam ücret alınır (₺") + QString::number(m_elevator.monthlyMaintenanceFee, 'f', 2) +
             QStringLiteral("/ay)")},
        {"discount", QStringLiteral("İndirimli Ücret"), QStringLiteral("Her ay indirimli ücret alınır")},
        {"none", QStringLiteral("Ücret Alınmaz"), QStringLiteral("Ücret alınmaz (₺0)")},
    };
    for (const auto& p : policies) {
        const QString value = QString::fromLatin1(p.value);
        QRadioButton* radio = mm_option(p.title, p.subtitle, m_policy == value);
        group->addButton(radio);
        connect(radio, &QRadioButton::clicked, this, [this, value] {
            if (m_policy != value)
                QMetaObject::invokeMethod(this, [this, value] { choosePolicy(value); }, Qt::QueuedConnection);
        });
        l->addWidget(radio);
        // The fee field exists just while the discount is selected, directly under its radio. In
        // other cases m_fee stays null.
        if (value == QLatin1String("discount") && m_policy == value) {
            auto* caption = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                QStringLiteral("İndirimli Ücret (₺) *"));
            l->addWidget(caption);
            m_fee = new QLineEdit(m_feeText);
            m_fee->setObjectName(QStringLiteral("discountedFee"));
            m_fee->setPlaceholderText(QStringLiteral("0.00"));
            m_fee->addAction(AppIcons::icon(QStringLiteral("payments"), AppColors::primary, 18), QLineEdit::LeadingPosition);
            m_fee->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            // Copies each edit into m_feeText, which saveChanges() reads and from which the next
            // rebuild fills the new field.
            connect(m_fee, &QLineEdit::textChanged, this, [this](const QString& text) { m_feeText = text; });
            l->addWidget(m_fee);
        }
    }
    return section;
}

void MaintenanceMonthsDialog::save() { QCoro::connect(saveChanges(), this, [] {}); }

OwnedTask<void> MaintenanceMonthsDialog::saveChanges()
{
    // Stops a second run during a save, and also a direct save() call while the rules of
    // refreshSave() keep the button disabled.
    if (m_saving || !m_save->isEnabled())
        co_return;
    std::optional<double> discounted;
    if (m_policy == QLatin1String("discount")) {
        const TurkishNumber::Reading reading = TurkishNumber::read(
            m_feeText, QStringLiteral("İndirimli ücret"), {.maxDecimals = 2, .grouping = true, .negative = false});
        if (!reading.value) {
            SnackBar::error(this, reading.error.isEmpty() ? QStringLiteral("Geçerli bir indirimli ücret giriniz") : reading.error);
            co_return;
        }
        const double fee = *reading.value;
        // A fee of 0 is saved as no fee value, while the policy itself stays "discount".
        if (fee != 0)
            discounted = fee;
    }
    // The dialog can be destroyed while the request is pending. The pointer then turns null, and
    // it has to be checked after the wait before any member is used.
    QPointer<MaintenanceMonthsDialog> self(this);
    m_saving = true;
    refreshSave();
    // Only the copy is changed. m_elevator keeps the loaded state, because the service call takes
    // both the old and the new elevator.
    Elevator changed = m_elevator;
    switch (m_mode) {
    case MaintenanceMode::allMonths:
        changed.maintenanceMonths.reset();
        changed.offSeasonFeePolicy.reset();
        changed.offSeasonDiscountedFee.reset();
        break;
    case MaintenanceMode::specificMonths:
        changed.maintenanceMonths = m_months;
        changed.offSeasonFeePolicy = m_policy;
        changed.offSeasonDiscountedFee = discounted;
        break;
    case MaintenanceMode::noMaintenance:
        // The single 0 is the marker that the constructor reads back as noMaintenance.
        changed.maintenanceMonths = QList<int>{0};
        changed.offSeasonFeePolicy = m_policy;
        changed.offSeasonDiscountedFee = discounted;
        break;
    }
    try {
        ElevatorService elevators(m_cache, m_elevators);
        co_await elevators.updateElevatorChanges(m_elevator, changed);
        if (!self)
            co_return;
        QString message;
        if (m_mode == MaintenanceMode::allMonths)
            message = QStringLiteral("Bakım takvimi güncellendi: Tüm yıl bakım");
        else if (m_mode == MaintenanceMode::noMaintenance)
            message = QStringLiteral("Bakım takvimi güncellendi: Hiç bakım yok");
        else {
            QStringList names;
            for (int m : m_months)
                names << DateFormatter::monthName(m);
            message = QStringLiteral("Bakım ayları güncellendi: ") + names.join(QStringLiteral(", "));
        }
        // The callback and the parent are copied to locals first, because closing may lead to the
        // end of the dialog. The message goes to the parent, as the dialog itself is no longer
        // shown.
        std::function<void()> onSaved = m_onSaved;
        QWidget* host = parentWidget();
        accept();
        if (host)
            SnackBar::success(host, message);
        if (onSaved)
            onSaved();
    } catch (const std::exception& e) {
        // Logging uses no member, so a failure is recorded even when the dialog is already gone.
        Logger::error(QStringLiteral("Bakım ayları güncellenirken hata oluştu"), e);
        if (!self)
            co_return;
        // m_changed is still set, so the button becomes available for another attempt.
        m_saving = false;
        refreshSave();
        SnackBar::error(this, QStringLiteral("Hata: ") + Logger::errorText(e));
    }
}
