#include "screens/issues/issue_list_views.h"

#include "components/app_dialog.h"
#include "components/date_picker_dialog.h"
#include "components/filter_widgets.h"
#include "components/icon_widgets.h"
#include "components/list_presenter.h"
#include "components/list_screen.h"
#include "components/loading_indicators.h"
#include "screens/issues/issue_list_rules.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"

#include <QCheckBox>
#include <QComboBox>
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
            const QDate today = FirmTime::today();
            QPointer<QPushButton> guard(row);
            DatePickerDialog::open(parent, current ? current->date() : today, QDate(2020, 1, 1), today,
                                   [guard, dates, changed, start](const QDate& day) {
                                       (start ? dates->first : dates->second) = FirmTime::wallTime(day, QTime(0, 0));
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

void addIssueDateSection(QWidget* dialog, QVBoxLayout* column, std::shared_ptr<WorkingDates> dates, bool textButton)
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
    if (textButton)
        clearDates->setProperty("variant", QStringLiteral("text"));
    else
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

void addIssueListTools(ListPresenter<Issue>* views)
{
    views->groupingTool(QStringLiteral("groupByBuilding"),
                        {.icon = QStringLiteral("folder_open"), .iconOn = QStringLiteral("folder"),
                         .tip = QStringLiteral("Yapıya Göre Grupla"), .tipOn = QStringLiteral("Grubu Kaldır"),
                         .color = AppColors::primary});
    views->columnsTool({.icon = QStringLiteral("view_column"), .tip = QStringLiteral("Sütun Görünürlüğü"),
                        .color = AppColors::primary});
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

AppDialog* openIssueFilterDialog(QWidget* parent, IssueFilterDialog spec)
{
    auto working = std::make_shared<IssueFilterChoice>(spec.current);
    auto dates = std::make_shared<WorkingDates>(spec.current.dates);
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 380}, parent);
    dialog->setObjectName(spec.objectName);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* urgent = new QCheckBox(QStringLiteral("Sadece Acil Arızalar"));
    urgent->setObjectName(QStringLiteral("urgentOnly"));
    urgent->setChecked(working->urgentOnly);
    QObject::connect(urgent, &QCheckBox::toggled, dialog, [working](bool on) { working->urgentOnly = on; });
    column->addWidget(urgent);
    const auto divider = [column] {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        column->addWidget(line);
    };
    if (!spec.technicians.isEmpty()) {
        divider();
        column->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(
            QStringLiteral("Teknisyen")));
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("technician"));
        box->setToolTip(QStringLiteral("Teknisyen Seçin"));
        if (spec.technicianPlaceholder)
            box->setPlaceholderText(QStringLiteral("Teknisyen Seçin"));
        QList<std::pair<QVariant, QString>> items{{QVariant(), QStringLiteral("Tümü")}};
        for (const auto& [id, name] : std::as_const(spec.technicians))
            items.append({id, name});
        setComboChoices(box, items, working->technicianId ? QVariant(*working->technicianId) : QVariant());
        QObject::connect(box, &QComboBox::activated, dialog, [working, box](int i) {
            const QVariant v = box->itemData(i);
            working->technicianId = v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        });
        column->addWidget(box);
    }
    divider();
    column->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Tarih Aralığı")));
    addIssueDateSection(dialog, column, dates, spec.textButton);
    if (spec.scrolls)
        dialog->setContent(verticalScrollArea(content, dialog));
    else
        dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<QWidget> owner(parent);
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled,
                      [owner, dialog, working, dates, apply = spec.apply] {
                          dialog->accept();
                          if (!owner || !apply)
                              return;
                          working->dates = *dates;
                          apply(*working);
                      });
    dialog->openAndForget();
    return dialog;
}

IssueMobileTools issueMobileTools()
{
    IssueMobileTools t;
    t.viewButton = ListScreenView::panelToolButton(QStringLiteral("viewMode"), QString());
    t.filterButton = ListScreenView::panelToolButton(QStringLiteral("filterButton"), QStringLiteral("Filtreleme Seçenekleri"));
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
    t.dateChipClose = ListScreenView::panelToolButton(QStringLiteral("dateChipClose"), QString());
    t.dateChipClose->setFixedSize(24, 24);
    t.dateChipClose->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white, 16));
    chipRow->addWidget(t.dateChipClose);
    chipRow->addStretch(1);
    t.dateChip->hide();
    return t;
}

QString issueDateRangeText(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    if (!start && !end)
        return QStringLiteral("Tarih seçin");
    return (start ? IssueListRules::dayText(*start) : QStringLiteral("Başlangıç")) + QStringLiteral(" - ") +
           (end ? IssueListRules::dayText(*end) : QStringLiteral("Bitiş"));
}

} // namespace IssueViews
