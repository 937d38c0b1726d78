/*
 * Builds the filter form and edits m_filter in place. The constructor fills the widgets from that
 * copy; later each choice in a drop-down, a chip or a calendar writes straight back into it. Date
 * changes go through setDateRange, pickStart or pickEnd, which end in showDates so the two labels
 * follow the filter. Nothing reaches the caller until apply() or reset(), which close the dialog
 * first and then run their callback. "Today" is read from m_clock through FirmTime.
 */
#include "screens/home/activity_filter_dialog.h"

#include "layouts/box_layouts.h"
#include "components/date_picker_dialog.h"
#include "layouts/icon_widgets.h"
#include "screens/home/activity_labels.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Row 0 is the "all" entry and carries an invalid QVariant; the other rows carry their key as item
// data. filterDialogChoice relies on this to tell "no filter" from a key.
QComboBox* filterDialogBox(const QString& name, const QString& allLabel, const QList<ActivityLabels::Choice>& choices,
                           const std::optional<QString>& current)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItem(allLabel, QVariant());
    for (const auto& [key, label] : choices)
        box->addItem(label, key);
    // An unset or empty key selects row 0. findData gives -1 for a key that is not among the
    // choices, and the next line turns that into row 0 too, since index -1 would leave the box
    // blank.
    const int index = current && !current->isEmpty() ? box->findData(*current) : 0;
    box->setCurrentIndex(index < 0 ? 0 : index);
    return box;
}

QLabel* filterDialogHeading(const QString& text)
{
    return AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary).label(text);
}

// The reverse of filterDialogBox: the invalid data of row 0 becomes nullopt, any other row gives
// its key. A box without a current row also counts as no filter.
std::optional<QString> filterDialogChoice(const QComboBox* box)
{
    const QVariant value = box->currentData();
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

// An empty clock is replaced by systemClock(), so the later calls of m_clock() need no check. The
// two callbacks may be empty; apply() and reset() test them before the call.
ActivityFilterDialog::ActivityFilterDialog(ActivityFilter filter, std::function<void(const ActivityFilter&)> onApply,
                                           std::function<void()> onReset, ClockFn clock, QWidget* parent)
    : AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .dismissible = true, .width = 440}, parent)
    , m_filter(std::move(filter))
    , m_onApply(std::move(onApply))
    , m_onReset(std::move(onReset))
    , m_clock(clock ? std::move(clock) : systemClock())
{
    setObjectName(QStringLiteral("activityFilterDialog"));
    QVBoxLayout* column = contentColumn(10);

    column->addWidget(filterDialogHeading(QStringLiteral("İşlem Tipi")));
    m_type = filterDialogBox(QStringLiteral("typeBox"), QStringLiteral("Tüm işlem tipleri"),
                             ActivityLabels::dialogNotificationTypeChoices(), m_filter.notificationType);
    // activated fires for the user's choice and not for setCurrentIndex, so a row set by code does
    // not write to the filter.
    connect(m_type, &QComboBox::activated, this, [this] { m_filter.notificationType = filterDialogChoice(m_type); });
    column->addWidget(m_type);

    column->addSpacing(6);
    column->addWidget(filterDialogHeading(QStringLiteral("Varlık Tipi")));
    m_entity = filterDialogBox(QStringLiteral("entityBox"), QStringLiteral("Tüm varlık tipleri"),
                               ActivityLabels::entityTypeChoices(), m_filter.entityType);
    connect(m_entity, &QComboBox::activated, this, [this] { m_filter.entityType = filterDialogChoice(m_entity); });
    column->addWidget(m_entity);

    column->addSpacing(6);
    column->addWidget(filterDialogHeading(QStringLiteral("Tarih Aralığı")));
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(10);
    // dateBox stores its new label in m_start, and the next call does so for m_end. Both must
    // exist before showDates() runs.
    boxes->addWidget(dateBox(QStringLiteral("startBox"), &m_start, [this] { openStartPicker(); }), 1);
    boxes->addWidget(dateBox(QStringLiteral("endBox"), &m_end, [this] { openEndPicker(); }), 1);
    column->addLayout(boxes);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    const QList<std::pair<QString, QuickRange>> ranges{{QStringLiteral("Bugün"), QuickRange::today},
                                                      {QStringLiteral("Dün"), QuickRange::yesterday},
                                                      {QStringLiteral("Son 7 gün"), QuickRange::last7Days},
                                                      {QStringLiteral("Son 30 gün"), QuickRange::last30Days}};
    for (const auto& [label, range] : ranges) {
        auto* chip = new QPushButton(label);
        chip->setProperty("variant", QStringLiteral("outlined"));
        chip->setCursor(Qt::PointingHandCursor);
        // A push button in a QDialog is auto-default unless told otherwise, and Enter could then
        // press a chip and change the dates.
        chip->setAutoDefault(false);
        chip->setStyleSheet(QStringLiteral("QPushButton { min-width: 0px; min-height: 30px; padding: 2px 10px; "
                                           "border-radius: 15px; font-size: 12px; }"));
        // The handler runs after the constructor has returned and the local list is gone, so it
        // keeps its own copy of the value.
        const QuickRange chosen = range;
        connect(chip, &QPushButton::clicked, this, [this, chosen] { setDateRange(chosen); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    // The labels were made with empty text; this first call shows the dates of the filter passed
    // in, or the placeholders.
    showDates();

    addAction(QStringLiteral("Filtreleri Temizle"), ActionStyle::text, [this] { reset(); });
    // Inside the handler the method needs "this->", because the plain name would mean the local
    // button variable.
    QPushButton* apply = addAction(QStringLiteral("Uygula"), ActionStyle::text, [this] { this->apply(); });
    apply->setStyleSheet(QStringLiteral("QPushButton { font-weight: 700; color: %1; }").arg(AppColors::css(AppColors::primary)));
}

// Makes a tappable frame with a calendar icon and an empty label. The label is handed back through
// text, so that showDates can fill it later; the frame itself is returned for the caller to place
// in a layout.
QWidget* ActivityFilterDialog::dateBox(const QString& objectName, QLabel** text, std::function<void()> onTap)
{
    auto* box = new ClickableFrame;
    box->setObjectName(objectName);
    // The selector names this one object, so the border is not inherited as a rule by the labels
    // inside. The first arg call fills %1 and %2, the second fills %3.
    box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: %3px; background: white; }")
                           .arg(objectName, AppColors::css(AppColors::border))
                           .arg(AppSpacing::borderRadiusS));
    auto* row = Box::row(box, {12, 10, 12, 10}, 8);
    row->addWidget(new IconView(QStringLiteral("calendar_today"), AppColors::primary, 18));
    *text = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(QString());
    row->addWidget(*text, 1);
    connect(box, &ClickableFrame::clicked, this, std::move(onTap));
    return box;
}

// Must follow every change of startDate or endDate, as the labels are not bound to the filter.
void ActivityFilterDialog::showDates()
{
    m_start->setText(startText());
    m_end->setText(endText());
}

QString ActivityFilterDialog::startText() const
{
    return m_filter.startDate ? m_filter.startDate->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Başlangıç");
}

QString ActivityFilterDialog::endText() const
{
    return m_filter.endDate ? m_filter.endDate->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Bitiş");
}

// Computed anew on each call, so the limit moves on with the clock while the dialog stays open.
QDate ActivityFilterDialog::lastSelectableDay() const { return FirmTime::dateOf(m_clock()).addDays(365); }

// Both ends belong to the range, so N days reach back N - 1. With today at 30 June, last7Days
// starts on 24 June (-6) and last30Days on 1 June (-29), both ending on 30 June; yesterday is 29
// June at both ends.
void ActivityFilterDialog::setDateRange(QuickRange range)
{
    // Read once, so both ends are worked out from the same day even if midnight passes meanwhile.
    const QDate today = FirmTime::dateOf(m_clock());
    QDate first = today;
    QDate last = today;
    switch (range) {
    case QuickRange::today:
        break;
    case QuickRange::yesterday:
        first = last = today.addDays(-1);
        break;
    case QuickRange::last7Days:
        first = today.addDays(-6);
        break;
    case QuickRange::last30Days:
        first = today.addDays(-29);
        break;
    }
    // The range runs from the first second of the first day to 23:59:59 of the last. With midnight
    // as the end, the last day's activities would fall outside.
    m_filter.startDate = FirmTime::wallTime(first, QTime(0, 0, 0));
    m_filter.endDate = FirmTime::wallTime(last, QTime(23, 59, 59));
    showDates();
}

void ActivityFilterDialog::pickStart(const QDate& day)
{
    m_filter.startDate = FirmTime::wallTime(day, QTime(0, 0, 0));
    showDates();
}

// The end is the day's last second, so picking the same day in both boxes covers that whole day,
// not an empty span.
void ActivityFilterDialog::pickEnd(const QDate& day)
{
    m_filter.endDate = FirmTime::wallTime(day, QTime(23, 59, 59));
    showDates();
}

// The two boxes share openPicker; the member pointer decides which end the picked day is written
// to.
void ActivityFilterDialog::openStartPicker() { openPicker(m_filter.startDate, &ActivityFilterDialog::pickStart); }
void ActivityFilterDialog::openEndPicker() { openPicker(m_filter.endDate, &ActivityFilterDialog::pickEnd); }

// The calendar opens on the box's day, else on today.
void ActivityFilterDialog::openPicker(const std::optional<QDateTime>& shown, void (ActivityFilterDialog::*pick)(const QDate&))
{
    const QDate initial = shown ? shown->date() : FirmTime::dateOf(m_clock());
    DatePickerDialog::open(this, initial, firstSelectableDay(), lastSelectableDay(),
                           [self = QPointer<ActivityFilterDialog>(this), pick](const QDate& day) {
                               // The dialog may be destroyed before a day is picked. QPointer then
                               // turns null and the pick is dropped.
                               if (self)
                                   (self.data()->*pick)(day);
                           });
}

// The filter and the callback are copied before accept(), and no member is touched after it, so
// the call still works if closing destroys the dialog. The callback also runs with the dialog
// already accepted and may open other windows.
void ActivityFilterDialog::apply()
{
    const ActivityFilter chosen = m_filter;
    const auto onApply = m_onApply;
    accept();
    if (onApply)
        onApply(chosen);
}

// Copies the callback before closing, for the same reason as apply(). m_filter is left as it was:
// clearing is up to the callback, which gets no filter.
void ActivityFilterDialog::reset()
{
    const auto onReset = m_onReset;
    accept();
    if (onReset)
        onReset();
}
