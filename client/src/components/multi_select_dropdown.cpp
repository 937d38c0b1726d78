#include "components/multi_select_dropdown.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Chips wrap over as many lines as needed, 8 apart both ways.
class ChipFlow : public QWidget {
public:
    using QWidget::QWidget;
    void setChips(const QList<QWidget*>& chips)
    {
        qDeleteAll(m_chips);
        m_chips = chips;
        for (QWidget* chip : m_chips) {
            chip->setParent(this);
            chip->show();
        }
        updateGeometry();
        arrange(width());
    }
    int count() const { return static_cast<int>(m_chips.size()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override { return {200, heightForWidth(width() > 0 ? width() : 200)}; }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(width()); }

private:
    int arrange(int width, bool move = true) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget* chip : m_chips) {
            const QSize size = chip->sizeHint();
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += line + 8;
                line = 0;
            }
            if (move)
                chip->setGeometry(x, y, size.width(), size.height());
            x += size.width() + 8;
            line = std::max(line, size.height());
        }
        return m_chips.isEmpty() ? 0 : y + line;
    }
    QList<QWidget*> m_chips;
};

QWidget* plainChip(const QString& text)
{
    QLabel* chip = AppTypography::labelMedium().withColor(AppColors::primary).label(text);
    chip->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 14px; padding: 4px 10px;")
                            .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 8)),
                                 AppColors::css(AppColors::withOpacity(AppColors::primary, 30))));
    return chip;
}

} // namespace

MultiSelectDropdown::MultiSelectDropdown(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    auto* column = Box::column(this, {0, 0, 0, 0}, 8);
    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("multiSelectHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto* row = Box::row(m_header, {14, 12, 12, 12});
    m_headerText = new QLabel(m_header);
    m_headerText->setObjectName(QStringLiteral("multiSelectHeaderText"));
    row->addWidget(m_headerText, 1);
    m_arrow = new IconView(QStringLiteral("keyboard_arrow_down"), AppColors::textSecondary, 22, m_header);
    row->addWidget(m_arrow);
    column->addWidget(m_header);
    m_chips = new ChipFlow(this);
    column->addWidget(m_chips);
    refreshHeader();
    refreshChips();
}

MultiSelectDropdown::~MultiSelectDropdown() { close(); }

bool MultiSelectDropdown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        toggleOpen();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString MultiSelectDropdown::headerText() const { return m_headerText->text(); }

QString MultiSelectDropdown::countText() const
{
    return QStringLiteral("%1 / %2 seçili").arg(m_options.selectedItems.size()).arg(m_options.items.size());
}

int MultiSelectDropdown::chipCount() const { return static_cast<ChipFlow*>(m_chips)->count(); }

void MultiSelectDropdown::setSelectedItems(const QList<QVariant>& selected)
{
    m_options.selectedItems = selected;
    refreshHeader();
    refreshChips();
    refreshList();
}

void MultiSelectDropdown::setItems(const QList<QVariant>& items)
{
    if (items == m_options.items)
        return;
    close();
    m_options.items = items;
    refreshHeader();
    refreshChips();
}

void MultiSelectDropdown::refreshHeader()
{
    const bool open = isOpen();
    m_header->setStyleSheet(QStringLiteral("#multiSelectHeader { background: white; border: %1px solid %2; border-radius: 8px; }")
                                .arg(open ? 2 : 1)
                                .arg(AppColors::css(open ? AppColors::primary : AppColors::background)));
    if (m_options.selectedItems.isEmpty()) {
        m_headerText->setText(m_options.hint);
        AppTypography::bodyMedium().withColor(AppColors::withOpacity(AppColors::textSecondary, 70)).applyTo(m_headerText);
    } else {
        m_headerText->setText(QStringLiteral("%1 öğe seçili").arg(m_options.selectedItems.size()));
        AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textSecondary).applyTo(m_headerText);
    }
    m_arrow->setIcon(open ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
                     AppColors::textSecondary, 22);
}

void MultiSelectDropdown::refreshChips()
{
    QList<QWidget*> chips;
    for (const QVariant& entry : m_options.selectedItems)
        chips.append(m_options.chipBuilder ? m_options.chipBuilder(entry)
                                           : plainChip(m_options.itemLabel ? m_options.itemLabel(entry) : entry.toString()));
    static_cast<ChipFlow*>(m_chips)->setChips(chips);
    m_chips->setVisible(!chips.isEmpty());
}

void MultiSelectDropdown::toggleOpen()
{
    if (isOpen())
        close();
    else
        open();
}

void MultiSelectDropdown::open()
{
    if (m_list)
        return;
    QWidget* host = window();
    // Placed once under the header; it does not follow later scrolling.
    const QPoint origin = m_header->mapTo(host, QPoint(0, m_header->height() + 5));
    m_list = new QFrame(host);
    m_list->setObjectName(QStringLiteral("multiSelectList"));
    m_list->setStyleSheet(QStringLiteral("#multiSelectList { background: white; border: 1px solid %1; border-radius: 8px; }")
                              .arg(AppColors::css(AppColors::background)));
    AppTheme::applyShadow(m_list, 4);
    auto* column = Box::column(m_list, {1, 1, 1, 1}, 0);
    const QString barSheet = QStringLiteral("background: %1;").arg(AppColors::css(AppColors::withOpacity(AppColors::background, 50)));

    auto* top = new QFrame(m_list);
    top->setStyleSheet(barSheet);
    auto* topRow = Box::row(top, {12, 4, 4, 4});
    m_count = AppTypography::bodySmall().withWeight(600).withColor(AppColors::textSecondary).label(QString(), top);
    topRow->addWidget(m_count, 1);
    auto* all = new QPushButton(QStringLiteral("Tümünü Seç"), top);
    auto* none = new QPushButton(QStringLiteral("Hiçbiri"), top);
    for (QPushButton* button : {all, none}) {
        button->setProperty("variant", QStringLiteral("text"));
        button->setStyleSheet(QStringLiteral("QPushButton { min-height: 32px; min-width: 0px; }"));
        topRow->addWidget(button);
    }
    connect(all, &QPushButton::clicked, this, &MultiSelectDropdown::chooseAll);
    connect(none, &QPushButton::clicked, this, &MultiSelectDropdown::chooseNone);
    column->addWidget(top);

    auto* rows = new QWidget;
    auto* rowsLayout = Box::column(rows, {8, 4, 8, 4}, 0);
    m_boxes.clear();
    for (int i = 0; i < m_options.items.size(); ++i) {
        const QVariant& entry = m_options.items[i];
        auto* box = new QCheckBox(m_options.itemLabel ? m_options.itemLabel(entry) : entry.toString(), rows);
        box->setMinimumHeight(34);
        connect(box, &QCheckBox::clicked, this, [this, i](bool ticked) { setItemTicked(i, ticked); });
        rowsLayout->addWidget(box);
        m_boxes.append(box);
    }
    QScrollArea* scroll = verticalScrollArea(rows, m_list);
    column->addWidget(scroll, 1);

    auto* bottom = new QFrame(m_list);
    bottom->setStyleSheet(barSheet);
    auto* bottomRow = Box::row(bottom, {12, 4, 4, 4});
    bottomRow->addStretch(1);
    auto* closeButton = new QPushButton(QStringLiteral("Kapat"), bottom);
    closeButton->setProperty("variant", QStringLiteral("text"));
    closeButton->setStyleSheet(QStringLiteral("QPushButton { min-height: 32px; min-width: 0px; }"));
    connect(closeButton, &QPushButton::clicked, this, &MultiSelectDropdown::close);
    bottomRow->addWidget(closeButton);
    column->addWidget(bottom);

    const int barsHeight = top->sizeHint().height() + bottom->sizeHint().height() + 2;
    const int height = std::min(300, barsHeight + rows->sizeHint().height());
    m_list->setGeometry(origin.x(), origin.y(), m_header->width(), height);
    m_list->show();
    m_list->raise();
    refreshList();
    refreshHeader();
}

void MultiSelectDropdown::close()
{
    if (!m_list)
        return;
    QFrame* list = m_list;
    m_list = nullptr;
    m_boxes.clear();
    m_count = nullptr;
    list->hide();
    list->deleteLater();
    refreshHeader();
}

void MultiSelectDropdown::refreshList()
{
    if (!m_list)
        return;
    m_count->setText(countText());
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setChecked(m_options.selectedItems.contains(m_options.items[i]));
}

void MultiSelectDropdown::report(const QList<QVariant>& selection)
{
    if (m_options.onSelectionChanged)
        m_options.onSelectionChanged(selection);
    // Shows what the owner passes back, not what was clicked.
    refreshList();
}

void MultiSelectDropdown::chooseAll() { report(m_options.items); }

void MultiSelectDropdown::chooseNone() { report({}); }

void MultiSelectDropdown::setItemTicked(int index, bool ticked)
{
    if (index < 0 || index >= m_options.items.size())
        return;
    const QVariant& entry = m_options.items[index];
    QList<QVariant> selection = m_options.selectedItems;
    if (ticked)
        selection.append(entry);
    else
        selection.removeAll(entry);
    report(selection);
}
