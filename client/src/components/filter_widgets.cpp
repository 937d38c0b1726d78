/*
 * Provides the search field and drop-downs used to filter lists, and a header that combines them.
 * User input leaves through callbacks, while values set from code are shown without calling them.
 * The search field can delay its callback with a timer. CommonFilterDropdown goes further and puts
 * its old value back after a pick, so a new choice stays visible only once the owner hands it to
 * setValue.
 */
#include "components/filter_widgets.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

CustomSearchBar::CustomSearchBar(Options options, QWidget* parent)
    : QFrame(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("customSearchBar"));
    setFixedHeight(m_options.height);
    // One colour serves the text and, at reduced opacity, the icon and the placeholder, so they
    // stay matched on light and dark backgrounds.
    const QColor text = m_options.textColor.value_or(AppColors::textSecondary);
    auto* row = Box::row(this, {12, 0, 8, 0}, 8);
    row->addWidget(new IconView(QStringLiteral("search"), AppColors::withOpacity(text, 70), 20, this));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(m_options.hintText);
    m_field->setFrame(false);
    m_field->setClearButtonEnabled(true);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::PlaceholderText, AppColors::withOpacity(text, 70));
    palette.setColor(QPalette::Text, text);
    m_field->setPalette(palette);
    // The inner field draws no background or border of its own; the visible outline belongs to the
    // surrounding frame, which restyle redraws.
    m_field->setStyleSheet(QStringLiteral("QLineEdit, QLineEdit:focus { background: transparent; border: none; padding: 0px; color: %1; }")
                               .arg(AppColors::css(text)));
    AppTypography::bodyMedium().applyTo(m_field);
    // Focus events go to the inner field and not to this frame, so they have to be watched from
    // here.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    // Without a debounce the timer stays null, and the edit handler below uses that to choose the
    // direct report.
    if (m_options.debounceMs > 0) {
        m_debounce = new QTimer(this);
        m_debounce->setSingleShot(true);
        m_debounce->setInterval(m_options.debounceMs);
        // The text is read when the timer fires, so the report carries the latest state and not
        // the one that started the wait.
        connect(m_debounce, &QTimer::timeout, this, [this] {
            if (m_options.onChanged)
                m_options.onChanged(m_field->text());
        });
    }
    // textEdited comes from user edits only, which is what keeps setText silent. Each start()
    // restarts the wait: with 300 ms, edits at 0 and 200 give one report at 500.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& value) {
        if (m_debounce)
            m_debounce->start();
        else if (m_options.onChanged)
            m_options.onChanged(value);
    });
    if (m_options.elevation.value_or(1) > 0)
        AppTheme::applyShadow(this, m_options.elevation.value_or(1));
    restyle(false);
}

QString CustomSearchBar::text() const { return m_field->text(); }

void CustomSearchBar::setText(const QString& text) { m_field->setText(text); }

bool CustomSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        restyle(event->type() == QEvent::FocusIn);
    // The event is passed on, so the field still handles its own focus change.
    return QFrame::eventFilter(watched, event);
}

// A given borderColor is kept in both states, and then only the width, 1 or 2, shows the focus.
void CustomSearchBar::restyle(bool focused)
{
    const QColor border = m_options.borderColor.value_or(focused ? AppColors::primary : AppColors::border);
    setProperty("focusedOutline", focused);
    setStyleSheet(QStringLiteral("#customSearchBar { background: %1; border: %2px solid %3; border-radius: 8px; }")
                      .arg(AppColors::css(m_options.backgroundColor.value_or(AppColors::white)))
                      .arg(focused ? 2 : 1)
                      .arg(AppColors::css(border)));
}

void setComboChoices(QComboBox* box, const QList<std::pair<QVariant, QString>>& items, const QVariant& current)
{
    // Clearing, filling and choosing would each announce index changes, so the signals stay
    // blocked until the function returns.
    const QSignalBlocker block(box);
    box->clear();
    for (const auto& [value, label] : items)
        box->addItem(label, value);
    // Index 0 stands when no item matches, and the first of several equal values wins.
    int index = 0;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i) == current) {
            index = i;
            break;
        }
    box->setCurrentIndex(index);
}

// The box is returned without a parent, so the caller takes it over. chosen is called unchecked
// and must hold a function.
QComboBox* optionalChoiceBox(const QString& name, const QString& placeholder,
                             const QList<std::pair<QString, QString>>& choices, const std::optional<QString>& current,
                             QObject* context, std::function<void(std::optional<QString>)> chosen)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setPlaceholderText(placeholder);
    // The invalid QVariant marks the entry for no choice. It equals the invalid value passed below
    // for an empty current, so that entry is then selected.
    QList<std::pair<QVariant, QString>> items{{QVariant(), QStringLiteral("Tümü")}};
    for (const auto& [value, label] : choices)
        items.append({value, label});
    setComboChoices(box, items, current ? QVariant(*current) : QVariant());
    // activated comes from user picks only, also when the same item is picked again, so selecting
    // from code does not call chosen.
    QObject::connect(box, &QComboBox::activated, context, [box, chosen = std::move(chosen)](int i) {
        const QVariant v = box->itemData(i);
        chosen(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    return box;
}

FilterBoxButton::FilterBoxButton(QWidget* parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The drop-downs' frame and padding from the application sheet, without
    // the action buttons' weight and height.
    setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2; border-radius: 8px; "
                                 "padding: 0px 11px; min-height: 0px; font-weight: 400; text-align: left; }"
                                 "QPushButton:hover { background: white; border-color: %3; }")
                      .arg(AppColors::css(AppColors::textPrimary), AppColors::css(AppColors::border),
                           AppColors::css(AppColors::primary)));
}

QSize FilterBoxButton::sizeHint() const
{
    // As high as a drop-down of the same sheet.
    static const int height = [] {
        QComboBox probe;
        probe.addItem(QStringLiteral("Tümü"));
        probe.ensurePolished();
        return probe.sizeHint().height();
    }();
    return QSize(QPushButton::sizeHint().width(), height);
}

// The minimum takes the same height, so a tight layout cannot press the button below its
// neighbours.
QSize FilterBoxButton::minimumSizeHint() const
{
    return QSize(QPushButton::minimumSizeHint().width(), sizeHint().height());
}

CommonFilterDropdown::CommonFilterDropdown(Options options, QWidget* parent)
    : QFrame(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("filterDropdown"));
    // an icon before the text gets its own room, the text keeps its width
    setFixedSize(m_options.icon.isEmpty() ? 150 : 176, 40);
    setStyleSheet(QStringLiteral("#filterDropdown { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(AppColors::css(AppColors::withOpacity(AppColors::white, 10)),
                           AppColors::css(AppColors::withOpacity(AppColors::white, 20))));
    auto* row = Box::row(this, {4, 0, 4, 0});
    if (!m_options.icon.isEmpty()) {
        auto* icon = new IconView(m_options.icon, AppColors::withOpacity(AppColors::white, 80), 18, this);
        icon->setObjectName(QStringLiteral("filterIcon"));
        row->addSpacing(4);
        row->addWidget(icon);
    }
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("filterCombo"));
    // The combo's own arrow is hidden because an IconView after it draws one in the header's
    // colour.
    m_combo->setStyleSheet(QStringLiteral(
        "QComboBox, QComboBox:focus { background: transparent; border: none; color: white; padding: 0px 6px; font-size: 13px; }"
        "QComboBox::drop-down { border: none; width: 18px; }"
        "QComboBox::down-arrow { image: none; width: 0px; }"
        "QComboBox QAbstractItemView { background: %1; color: white; font-size: 14px; selection-background-color: %2; border: none; }")
                               .arg(AppColors::css(AppColors::primary), AppColors::css(AppColors::primary.lighter(125))));
    for (const FilterChoice& choice : m_options.items)
        m_combo->addItem(choice.label, choice.value);
    m_combo->setPlaceholderText(m_options.hint);
    row->addWidget(m_combo, 1);
    row->addWidget(new IconView(QStringLiteral("arrow_drop_down"), AppColors::withOpacity(AppColors::white, 80), 20, this));
    // The combo already shows the pick when this runs, so the value is read before the display is
    // turned back. With "A" set and "B" picked, the combo returns to "A", onChanged gets "B", and
    // the owner's setValue("B") makes it visible.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        const QVariant chosen = m_combo->itemData(index);
        // Shows the owner's value until it passes the new one back.
        setValue(m_value);
        if (m_options.onChanged)
            m_options.onChanged(chosen);
    });
    // This comes after the items are added, because setValue looks the value up among them.
    setValue(m_options.value);
}

// An invalid value, or one that no item holds, gives index -1 and shows the hint. m_value keeps
// the value in both cases. setCurrentIndex does not emit activated, so onChanged is not called
// from here.
void CommonFilterDropdown::setValue(const QVariant& value)
{
    m_value = value;
    m_combo->setCurrentIndex(value.isValid() ? m_combo->findData(value) : -1);
}

void CommonFilterDropdown::setItems(const QList<FilterChoice>& items)
{
    // Values and labels are compared in order, and an equal list leaves the combo untouched.
    bool same = items.size() == m_options.items.size();
    for (qsizetype i = 0; same && i < items.size(); ++i)
        same = items[i].value == m_options.items[i].value && items[i].label == m_options.items[i].label;
    if (same)
        return;
    m_options.items = items;
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    for (const FilterChoice& choice : m_options.items)
        m_combo->addItem(choice.label, choice.value);
    // Clearing lost the selection, so the kept value is looked up again. A value of 7 set before
    // its item existed showed the hint until now and gets its label here.
    setValue(m_value);
}

QString CommonFilterDropdown::shownText() const
{
    return m_combo->currentIndex() < 0 ? m_options.hint : m_combo->currentText();
}

// Emitting activated runs the same handler as a real pick, so the owner's answer decides what is
// shown. An index out of range is ignored.
void CommonFilterDropdown::choose(int index)
{
    if (index < 0 || index >= m_combo->count())
        return;
    emit m_combo->activated(index);
}

CommonFilterHeader::CommonFilterHeader(const QString& searchHint, int height,
                                       std::function<void(const QString&)> onSearchChanged,
                                       const QList<QWidget*>& filters, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("commonFilterHeader"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#commonFilterHeader { background: %1; border-bottom-left-radius: 12px; "
                                 "border-bottom-right-radius: 12px; }")
                      .arg(AppColors::css(AppColors::primary)));
    // The search field and the strip are 40 high each and the margins add 12 above and below, so
    // the height must exceed 104 by at least the gap between them.
    setFixedHeight(height);
    AppTheme::applyShadow(this, 2);
    auto* column = Box::column(this, {16, 12, 16, 12}, 12);
    // Elevation is set to 0 explicitly, because an unset one means 1 and would give the field its
    // own shadow inside the header.
    m_search = new CustomSearchBar({.onChanged = std::move(onSearchChanged),
                                    .hintText = searchHint,
                                    .backgroundColor = AppColors::withOpacity(AppColors::white, 10),
                                    .textColor = AppColors::white,
                                    .borderColor = AppColors::withOpacity(AppColors::white, 20),
                                    .elevation = 0,
                                    .height = 40},
                                   this);
    column->addWidget(m_search);
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("filterStrip"));
    strip->setStyleSheet(QStringLiteral("#filterStrip { background: transparent; }"));
    auto* row = Box::row(strip, {0, 0, 0, 0});
    row->setSpacing(12); // between neighbours only
    // Adding a filter to the row makes it a child of the strip, which from then on owns it.
    for (QWidget* filter : filters)
        row->addWidget(filter);
    // The stretch takes the spare width, so a few filters stay together on the left.
    row->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the strip, which had no parent until here.
    scroll->setWidget(strip);
    scroll->setFixedHeight(40);
    column->addWidget(scroll);
}
