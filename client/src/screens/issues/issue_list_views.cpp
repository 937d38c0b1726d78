#include "screens/issues/issue_list_views.h"

#include "components/app_dialog.h"
#include "components/date_picker_dialog.h"
#include "components/loading_indicators.h"
#include "screens/issues/issue_list_rules.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace IssueViews {

QColor issueTint(const QColor& c, int alpha)
{
    return QColor(c.red(), c.green(), c.blue(), alpha);
}

QToolButton* issueToolButton(const QString& name, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setFixedSize(36, 36);
    b->setIconSize(QSize(22, 22));
    return b;
}

void drawIssueText(QPainter* p, const QRect& rect, const QString& text, const QColor& color, int size, int weight,
                   int lines)
{
    QFont f = p->font();
    f.setPixelSize(size);
    f.setWeight(QFont::Weight(weight));
    p->setFont(f);
    p->setPen(color);
    if (lines <= 1) {
        p->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, rect.width()));
        return;
    }
    // Two lines at most: the second is cut with an ellipsis.
    const QFontMetrics m(f);
    QString first = text;
    int cut = static_cast<int>(text.size());
    while (cut > 0 && m.horizontalAdvance(text.left(cut)) > rect.width())
        --cut;
    if (cut < text.size()) {
        const int space = static_cast<int>(text.left(cut).lastIndexOf(QLatin1Char(' ')));
        if (space > 0)
            cut = space + 1;
        first = text.left(cut);
        const QString rest = m.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, rect.width());
        p->drawText(QRect(rect.left(), rect.top(), rect.width(), rect.height() / 2), Qt::AlignLeft | Qt::AlignVCenter, first);
        p->drawText(QRect(rect.left(), rect.top() + rect.height() / 2, rect.width(), rect.height() / 2),
                    Qt::AlignLeft | Qt::AlignVCenter, rest);
        return;
    }
    p->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, first);
}

void drawIssueIconLine(QPainter* p, const QRect& rect, const QString& icon, const QColor& iconColor, const QString& text,
                       const QColor& color, int size)
{
    p->drawPixmap(QRect(rect.left(), rect.center().y() - 8, 16, 16), AppIcons::pixmap(icon, iconColor, 16));
    drawIssueText(p, rect.adjusted(22, 0, 0, 0), text, color, size);
}

int drawIssuePill(QPainter* p, const QRect& anchor, const QString& text, const QColor& color, bool alignRight)
{
    QFont f = p->font();
    f.setPixelSize(11);
    f.setBold(true);
    const int width = QFontMetrics(f).horizontalAdvance(text) + 20;
    const QRect pill(alignRight ? anchor.right() - width : anchor.left(), anchor.top(), width, 24);
    QPainterPath path;
    path.addRoundedRect(pill, 12, 12);
    p->fillPath(path, issueTint(color, 51));
    p->setFont(f);
    p->setPen(color);
    p->drawText(pill, Qt::AlignCenter, text);
    return width;
}

void drawIssueSquare(QPainter* p, const QRect& square, const QString& icon, const QColor& color, int alpha, bool round)
{
    QPainterPath path;
    if (round)
        path.addEllipse(square);
    else
        path.addRoundedRect(square, 10, 10);
    p->fillPath(path, issueTint(color, alpha));
    const int pad = square.width() / 4;
    p->drawPixmap(square.adjusted(pad, pad, -pad, -pad), AppIcons::pixmap(icon, color, square.width() - 2 * pad));
}

QWidget* issueLoadingView(const QString& text)
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignHCenter);
    if (!text.isEmpty()) {
        QLabel* label = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(text);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    column->addStretch(1);
    return view;
}


// A row of a date dialog: the caption, the chosen day or "Seçilmedi", a calendar icon.
QPushButton* issueDateRow(const QString& caption)
{
    auto* row = new QPushButton;
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(56);
    row->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; background: white; }")
                           .arg(AppColors::css(AppColors::border)));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 12, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = AppTypography::labelMedium().withColor(AppColors::textSecondary).label(caption);
    QLabel* value = AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(QString());
    value->setObjectName(QStringLiteral("dateValue"));
    texts->addWidget(title);
    texts->addWidget(value);
    line->addLayout(texts, 1);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("calendar_today"), AppColors::primary, 20));
    line->addWidget(icon);
    for (QLabel* l : {title, value, icon})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

void issueShowDate(QPushButton* row, const std::optional<QDateTime>& date)
{
    if (auto* value = row->findChild<QLabel*>(QStringLiteral("dateValue")))
        value->setText(date ? IssueListRules::dayText(*date) : QStringLiteral("Seçilmedi"));
}

// The two date rows bound to a pair of working dates; `changed` after each pick.
void issueBindDateRows(QWidget* parent, QPushButton* startRow, QPushButton* endRow,
                       std::shared_ptr<std::pair<std::optional<QDateTime>, std::optional<QDateTime>>> dates,
                       std::function<void()> changed)
{
    const auto bind = [parent, dates, changed](QPushButton* row, bool start) {
        QObject::connect(row, &QPushButton::clicked, parent, [parent, row, dates, changed, start] {
            const std::optional<QDateTime>& current = start ? dates->first : dates->second;
            const QDate today = QDate::currentDate();
            QPointer<QPushButton> guard(row);
            DatePickerDialog::open(parent, current ? current->date() : today, QDate(2020, 1, 1), today,
                                   [guard, dates, changed, start](const QDate& day) {
                                       (start ? dates->first : dates->second) = QDateTime(day, QTime(0, 0));
                                       if (guard)
                                           changed();
                                   });
        });
    };
    bind(startRow, true);
    bind(endRow, false);
}


AppDialog* openIssueDateRangeDialog(QWidget* parent, const WorkingDates& initial,
                                    std::function<void(const WorkingDates&)> apply)
{
    auto dates = std::make_shared<WorkingDates>(initial);
    auto* dialog = new AppDialog({.title = QStringLiteral("Tarih Aralığı Seçin"), .width = 360}, parent);
    dialog->setObjectName(QStringLiteral("dateRangeDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QPushButton* startRow = issueDateRow(QStringLiteral("Başlangıç Tarihi"));
    startRow->setObjectName(QStringLiteral("startDateRow"));
    QPushButton* endRow = issueDateRow(QStringLiteral("Bitiş Tarihi"));
    endRow->setObjectName(QStringLiteral("endDateRow"));
    column->addWidget(startRow);
    column->addWidget(endRow);
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPushButton* clear = dialog->addAction(QStringLiteral("Temizle"), AppDialog::ActionStyle::text, {});
    QPointer<QWidget> owner(parent);
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [owner, dialog, dates, apply] {
        dialog->accept();
        if (owner)
            apply(*dates);
    });
    const auto show = [startRow, endRow, clear, dates] {
        issueShowDate(startRow, dates->first);
        issueShowDate(endRow, dates->second);
        clear->setVisible(dates->first || dates->second);
    };
    QObject::connect(clear, &QPushButton::clicked, dialog, [dates, show] {
        *dates = {};
        show();
    });
    issueBindDateRows(dialog, startRow, endRow, dates, show);
    show();
    dialog->openAndForget();
    return dialog;
}

void addIssueDateSection(QWidget* dialog, QVBoxLayout* column, std::shared_ptr<WorkingDates> dates)
{
    QPushButton* startRow = issueDateRow(QStringLiteral("Başlangıç Tarihi"));
    startRow->setObjectName(QStringLiteral("startDateRow"));
    QPushButton* endRow = issueDateRow(QStringLiteral("Bitiş Tarihi"));
    endRow->setObjectName(QStringLiteral("endDateRow"));
    column->addWidget(startRow);
    column->addWidget(endRow);
    auto* clearDates = new QPushButton(AppIcons::icon(QStringLiteral("clear"), AppColors::primary, 18),
                                       QStringLiteral("Tarih Filtresini Temizle"));
    clearDates->setObjectName(QStringLiteral("clearDates"));
    clearDates->setFlat(true);
    column->addWidget(clearDates, 0, Qt::AlignLeft);
    const auto show = [startRow, endRow, clearDates, dates] {
        issueShowDate(startRow, dates->first);
        issueShowDate(endRow, dates->second);
        clearDates->setVisible(dates->first || dates->second);
    };
    QObject::connect(clearDates, &QPushButton::clicked, dialog, [dates, show] {
        *dates = {};
        show();
    });
    issueBindDateRows(dialog, startRow, endRow, dates, show);
    show();
}

QList<ListChoice> issueUrgencyChoices()
{
    return {{QVariant(), QStringLiteral("Tümü"), {}}, {QStringLiteral("urgent"), QStringLiteral("Sadece Acil"), {}}};
}

ListCodec<bool> issueUrgencyCodec()
{
    ListCodec<bool> codec = ListCodecs::flag();
    codec.toData = [](const bool& on) { return on ? QVariant(QStringLiteral("urgent")) : QVariant(); };
    codec.fromData = [](const QVariant& data) { return data.toString() == QLatin1String("urgent"); };
    return codec;
}

QList<ListChoice> issueSortChoices()
{
    return {{QStringLiteral("date"), QStringLiteral("Tarihe Göre"), {}},
            {QStringLiteral("technician"), QStringLiteral("Teknisyene Göre"), {}},
            {QStringLiteral("building"), QStringLiteral("Yapıya Göre"), {}}};
}

QList<ListChoice> issueTechnicianChoices(const QList<Issue>& issues)
{
    QList<ListChoice> items{{QVariant(), QStringLiteral("Tümü"), {}}};
    for (const auto& [id, name] : IssueListRules::technicianChoices(issues, true))
        items.append({id, name, {}});
    return items;
}

IssueMobileTools issueMobileTools()
{
    IssueMobileTools t;
    t.viewButton = issueToolButton(QStringLiteral("viewMode"), QString());
    t.filterButton = issueToolButton(QStringLiteral("filterButton"), QStringLiteral("Filtreleme Seçenekleri"));
    t.filterButton->setIcon(AppIcons::icon(QStringLiteral("filter_list"), Qt::white, 22));
    t.filterBadge = new QLabel(t.filterButton);
    t.filterBadge->setObjectName(QStringLiteral("filterBadge"));
    t.filterBadge->setAlignment(Qt::AlignCenter);
    t.filterBadge->setGeometry(20, 0, 16, 16);
    t.filterBadge->setStyleSheet(QStringLiteral("QLabel { background: #E53935; color: white; border-radius: 8px; "
                                                "font-size: 10px; font-weight: bold; }"));
    t.filterBadge->hide();
    t.dateChip = new QFrame;
    t.dateChip->setObjectName(QStringLiteral("dateChip"));
    t.dateChip->setStyleSheet(QStringLiteral("#dateChip { background: rgba(255,255,255,0.2); border-radius: 14px; }"));
    auto* chipRow = new QHBoxLayout(t.dateChip);
    chipRow->setContentsMargins(10, 2, 4, 2);
    chipRow->setSpacing(6);
    auto* chipIcon = new QLabel;
    chipIcon->setPixmap(AppIcons::pixmap(QStringLiteral("calendar_today"), Qt::white, 16));
    chipRow->addWidget(chipIcon);
    t.dateChipText = AppTypography::bodySmall().withColor(AppColors::white).label(QString());
    t.dateChipText->setObjectName(QStringLiteral("dateChipText"));
    chipRow->addWidget(t.dateChipText);
    t.dateChipClose = issueToolButton(QStringLiteral("dateChipClose"), QString());
    t.dateChipClose->setFixedSize(24, 24);
    t.dateChipClose->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white, 16));
    chipRow->addWidget(t.dateChipClose);
    chipRow->addStretch(1);
    t.dateChip->hide();
    return t;
}

void issueShowFilterCount(QLabel* badge, int count)
{
    badge->setText(QString::number(count));
    badge->setVisible(count > 0);
}

} // namespace IssueViews
