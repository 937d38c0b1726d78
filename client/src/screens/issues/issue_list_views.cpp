/*
 * Builds the widgets, dialogs and table cells shared by the issue list screens, and the
 * IssueListParts base that ties them to a list model. The dialogs edit a shared working copy of
 * the filters and hand it back through a callback on "Uygula", so cancelling changes nothing.
 * IssueListParts keeps the loading, error and list pages in one stacked layout: a build method
 * fills the stack, and a show method then picks the page from the model's error and loading state.
 * The build step must come first, as the show methods use the stack and labels unchecked.
 */
#include "screens/issues/issue_list_views.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/card_painting.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/date_picker_dialog.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "layouts/icon_widgets.h"
#include "components/list_header_tools.h"
#include "components/list_presenter.h"
#include "components/list_screen.h"
#include "layouts/loading_indicators.h"
#include "components/state_page.h"
#include "layouts/page_scaffold.h"
#include "providers/lists/issue_list_rules.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace IssueViews {

// Equal stretches above and below keep the spinner in the vertical middle. An empty text leaves
// the label out altogether, which is how the desktop body asks for it. The view has no parent
// until the caller adds it to a layout.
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
    auto* line = Box::row(row, {12, 6, 12, 6});
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = AppTypography::labelMedium().withColor(AppColors::textSecondary).label(caption);
    QLabel* value = AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(QString());
    // issueShowDate finds the label by this name alone, so the two strings must stay equal; with a
    // different name the row would silently keep its old text.
    value->setObjectName(QStringLiteral("dateValue"));
    texts->addWidget(title);
    texts->addWidget(value);
    line->addLayout(texts, 1);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("calendar_today"), AppColors::primary, 20));
    line->addWidget(icon);
    // The labels cover most of the button. Letting mouse events through them makes the whole row
    // act as one click target.
    for (QLabel* l : {title, value, icon})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// Writes the day into a row made by issueDateRow. A row without the named label is left as it is,
// and no date shows "Seçilmedi".
void issueShowDate(QPushButton* row, const std::optional<QDateTime>& date)
{
    if (auto* value = row->findChild<QLabel*>(QStringLiteral("dateValue")))
        value->setText(date ? IssueListRules::dayText(*date) : QStringLiteral("Seçilmedi"));
}

// Appends both rows to the column and returns them start first; callers rely on that order when
// they bind and refresh them.
std::pair<QPushButton*, QPushButton*> addIssueDateRows(QVBoxLayout* column)
{
    QPushButton* startRow = issueDateRow(QStringLiteral("Başlangıç Tarihi"));
    startRow->setObjectName(QStringLiteral("startDateRow"));
    QPushButton* endRow = issueDateRow(QStringLiteral("Bitiş Tarihi"));
    endRow->setObjectName(QStringLiteral("endDateRow"));
    column->addWidget(startRow);
    column->addWidget(endRow);
    return {startRow, endRow};
}

// The two date rows bound to a pair of working dates; `changed` after each pick.
void issueBindDateRows(QWidget* parent, QPushButton* startRow, QPushButton* endRow,
                       std::shared_ptr<std::pair<std::optional<QDateTime>, std::optional<QDateTime>>> dates,
                       std::function<void()> changed)
{
    // One handler serves both rows, and `start` picks which half of the shared pair it reads and
    // writes. The captures are copies, so the shared pointer keeps the dates alive for as long as
    // the connection or an open picker needs them.
    const auto bind = [parent, dates, changed](QPushButton* row, bool start) {
        QObject::connect(row, &QPushButton::clicked, parent, [parent, row, dates, changed, start] {
            // Read at click time, not at binding time, so the picker opens on the latest pick or,
            // after a clear, on today.
            const std::optional<QDateTime>& current = start ? dates->first : dates->second;
            const QDate today = FirmTime::today();
            // The picker answers later, when the row may already be destroyed. The date is still
            // stored, since the pair is shared, but `changed` touches the row's widgets and runs
            // only while the row exists.
            QPointer<QPushButton> guard(row);
            // Days from 1 January 2020 up to today can be picked. Either end is stored as 00:00 of
            // the picked day, so the end date carries no end-of-day time. The two rows are not
            // compared with each other here: a start after the end is passed on as picked.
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


// Opens the dialog and returns at once; the result arrives through `apply`. The rows, the clear
// button and the "Uygula" handler all share one WorkingDates, which starts as a copy of `initial`.
AppDialog* openIssueDateRangeDialog(QWidget* parent, const WorkingDates& initial,
                                    std::function<void(const WorkingDates&)> apply, const IssueDateRangeLook& look)
{
    auto dates = std::make_shared<WorkingDates>(initial);
    auto* dialog = new AppDialog({.title = look.title, .width = 360}, parent);
    dialog->setObjectName(QStringLiteral("dateRangeDialog"));
    QVBoxLayout* column = dialog->contentColumn();
    if (look.spaced)
        column->setSpacing(10);
    const std::pair<QPushButton*, QPushButton*> rows = addIssueDateRows(column);
    QPushButton* startRow = rows.first;
    QPushButton* endRow = rows.second;
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    // Added without a handler, because the real one needs `show`, which in turn captures this
    // button. The connection is made further down, once both exist. The pointer is null when the
    // look is not clearable, so each use checks it.
    QPushButton* clear =
        look.clearable ? dialog->addAction(QStringLiteral("Temizle"), AppDialog::ActionStyle::text, {}) : nullptr;
    // Guards against the opening widget being destroyed while the dialog is up; in that case the
    // dates are dropped and `apply` is not called.
    QPointer<QWidget> owner(parent);
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [owner, dialog, dates, apply] {
        dialog->accept();
        if (owner)
            apply(*dates);
    });
    // Brings both rows and the clear button in line with the working dates. It must run after each
    // change of the pair, as nothing else updates the texts. One date is enough to show the
    // button: a start with no end still offers "Temizle".
    const auto show = [startRow, endRow, clear, dates] {
        issueShowDate(startRow, dates->first);
        issueShowDate(endRow, dates->second);
        if (clear)
            clear->setVisible(dates->first || dates->second);
    };
    // Clearing empties the working pair only. The caller keeps its old dates until "Uygula" is
    // pressed, which then passes two empty values.
    if (clear)
        QObject::connect(clear, &QPushButton::clicked, dialog, [dates, show] {
            *dates = {};
            show();
        });
    // `show` doubles as the callback after each pick, and the call below it fills the rows for the
    // first time, before the dialog opens.
    issueBindDateRows(dialog, startRow, endRow, dates, show);
    show();
    dialog->openAndForget();
    return dialog;
}

// The date part of a larger dialog. Unlike openIssueDateRangeDialog it has no apply step: picks
// and clears go straight into the caller's shared `dates`, and the caller decides when to read
// them.
void addIssueDateSection(QWidget* dialog, QVBoxLayout* column, std::shared_ptr<WorkingDates> dates, bool textButton)
{
    const std::pair<QPushButton*, QPushButton*> rows = addIssueDateRows(column);
    QPushButton* startRow = rows.first;
    QPushButton* endRow = rows.second;
    auto* clearDates = new QPushButton(AppIcons::icon(QStringLiteral("clear"), AppColors::primary, 18),
                                       QStringLiteral("Tarih Filtresini Temizle"));
    clearDates->setObjectName(QStringLiteral("clearDates"));
    // Both branches give a button without a frame: one through the "variant" property for the
    // style sheet, the other through Qt's flat flag.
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

// The grouping key must be the one declareViews registers and toggleGroupByBuilding switches, as
// the string is the only link between the tool and the model's grouping.
void addIssueListTools(ListPresenter<Issue>* views)
{
    views->groupingTool(QStringLiteral("groupByBuilding"),
                        {.icon = QStringLiteral("folder_open"), .iconOn = QStringLiteral("folder"),
                         .tip = QStringLiteral("Yapıya Göre Grupla"), .tipOn = QStringLiteral("Grubu Kaldır"),
                         .color = AppColors::primary});
    views->columnsTool({.icon = QStringLiteral("view_column"), .tip = QStringLiteral("Sütun Görünürlüğü"),
                        .color = AppColors::primary});
}

// The invalid QVariant stands for no filter and "urgent" for urgent issues only. issueUrgencyCodec
// translates the same two values to a bool, so the strings must change together.
QList<ListChoice> issueUrgencyChoices()
{
    return {{QVariant(), QStringLiteral("Tümü"), {}}, {QStringLiteral("urgent"), QStringLiteral("Sadece Acil"), {}}};
}

// Starts from the plain flag codec and replaces only the conversion to and from choice data. True
// becomes "urgent" and false an invalid QVariant; on the way back anything other than "urgent"
// reads as false.
ListCodec<bool> issueUrgencyCodec()
{
    ListCodec<bool> codec = ListCodecs::flag();
    codec.toData = [](const bool& on) { return on ? QVariant(QStringLiteral("urgent")) : QVariant(); };
    codec.fromData = [](const QVariant& data) { return data.toString() == QLatin1String("urgent"); };
    return codec;
}

// The first string of each entry is the sort key kept as data, the second the text shown. Changing
// a text is harmless to the sort, changing a key is not.
QList<ListChoice> issueSortChoices()
{
    return {{QStringLiteral("date"), QStringLiteral("Tarihe Göre"), {}},
            {QStringLiteral("technician"), QStringLiteral("Teknisyene Göre"), {}},
            {QStringLiteral("building"), QStringLiteral("Yapıya Göre"), {}}};
}

// "Tümü" comes first with an invalid QVariant as its data, so the list has one entry even when no
// issue names a technician.
QList<ListChoice> issueTechnicianChoices(const QList<Issue>& issues)
{
    QList<ListChoice> items{{QVariant(), QStringLiteral("Tümü"), {}}};
    for (const auto& [id, name] : IssueListRules::technicianChoices(issues, true))
        items.append({id, name, {}});
    return items;
}

// Edits a copy of the current choice and passes it to `apply` once, on "Uygula". The technician
// section appears only when there are technicians to offer; without it, the technician already
// chosen is passed back unchanged.
AppDialog* openIssueFilterDialog(QWidget* parent, IssueFilterDialog dialogLook)
{
    auto working = std::make_shared<IssueFilterChoice>(dialogLook.current);
    // The dates live in a pair of their own because the date section edits a shared WorkingDates.
    // Until "Uygula" copies them back, the dates inside `working` are the ones the dialog opened
    // with.
    auto dates = std::make_shared<WorkingDates>(dialogLook.current.dates);
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 380}, parent);
    dialog->setObjectName(dialogLook.objectName);
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 10);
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
    if (!dialogLook.technicians.isEmpty()) {
        divider();
        column->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(
            QStringLiteral("Teknisyen")));
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("technician"));
        box->setToolTip(QStringLiteral("Teknisyen Seçin"));
        if (dialogLook.technicianPlaceholder)
            box->setPlaceholderText(QStringLiteral("Teknisyen Seçin"));
        QList<std::pair<QVariant, QString>> items{{QVariant(), QStringLiteral("Tümü")}};
        // as_const keeps the range-for from detaching, and so copying, the Qt list.
        for (const auto& [id, name] : std::as_const(dialogLook.technicians))
            items.append({id, name});
        // No chosen technician is passed as an invalid QVariant, the same data the "Tümü" entry
        // carries.
        setComboChoices(box, items, working->technicianId ? QVariant(*working->technicianId) : QVariant());
        // `activated` is emitted for the user's choices only, so filling the box or setting its
        // index from code does not alter the working choice.
        QObject::connect(box, &QComboBox::activated, dialog, [working, box](int i) {
            const QVariant v = box->itemData(i);
            // The invalid data of "Tümü" turns back into an empty optional. Testing the QVariant
            // rather than the string keeps "no filter" apart from an id that happens to be empty.
            working->technicianId = v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        });
        column->addWidget(box);
    }
    divider();
    column->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(
        QStringLiteral("Tarih Aralığı")));
    addIssueDateSection(dialog, column, dates, dialogLook.textButton);
    if (dialogLook.scrolls)
        dialog->setContent(verticalScrollArea(content, dialog));
    else
        dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<QWidget> owner(parent);
    // `apply` is copied into the handler because `dialogLook` is a parameter and is gone by the
    // time the button is pressed. An empty `apply` or a destroyed owner just closes the dialog.
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled,
                      [owner, dialog, working, dates, apply = dialogLook.apply] {
                          dialog->accept();
                          if (!owner || !apply)
                              return;
                          // The one place where the separately edited dates join the urgent and
                          // technician choices; without it the caller would get its old dates
                          // back.
                          working->dates = *dates;
                          apply(*working);
                      });
    dialog->openAndForget();
    return dialog;
}

// No dates give the prompt "Tarih seçin". With one date missing, its side gets a placeholder: only
// an end date reads "Başlangıç - " followed by that day.
QString issueDateRangeText(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    if (!start && !end)
        return QStringLiteral("Tarih seçin");
    return (start ? IssueListRules::dayText(*start) : QStringLiteral("Başlangıç")) + QStringLiteral(" - ") +
           (end ? IssueListRules::dayText(*end) : QStringLiteral("Bitiş"));
}

// A name that is unset and one that is set but empty both show "Bilinmeyen".
TableCell issueTechnicianCell(const Issue& i)
{
    return TableCell::plain(i.technicianName && !i.technicianName->isEmpty() ? *i.technicianName : QStringLiteral("Bilinmeyen"));
}

// `normal` and `normalBold` style only the "Normal" text; an urgent issue is red and bold whatever
// the caller passes.
TableCell issueUrgencyCell(const Issue& i, const QColor& normal, bool normalBold)
{
    return i.isUrgent ? TableCell::plain(QStringLiteral("Acil"), QColor::fromRgba(0xFFD32F2F), true)
                      : TableCell::plain(QStringLiteral("Normal"), normal, normalBold);
}

TableCell issueCategoryCell(const Issue& i) { return TableCell::plain(i.category ? *i.category : QStringLiteral("-")); }

ListScreenView::Options issueListOptions(bool desktop)
{
    ListScreenView::Options o;
    o.desktop = desktop;
    o.searchDebounce = std::chrono::milliseconds(0);
    // The first argument fills %1 and the second %2: 50 rows shown of 120 read "50 / 120 arıza
    // yüklendi".
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 arıza yüklendi").arg(shown).arg(total); };
    o.mobileSearchHint = QStringLiteral("Arıza Ara...");
    return o;
}

// Paints one card from top to bottom with a running `y`. The header holds the number badge, the
// building name and a pill, an elevator line may follow, and then come icon rows spaced by
// `look.advance`. Rows for missing data are skipped and take no space, so the caller must size the
// card for the rows an issue can have.
void paintIssueListItem(QPainter* p, const QRect& card, const Issue& i, int number, const IssueListItemLook& look)
{
    const QColor grey = QColor::fromRgba(0xFF9E9E9E);
    const QColor red = QColor::fromRgba(0xFFD32F2F);
    const QRect inner = card.adjusted(14, 12, -14, -12);
    QFont f = p->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    const QRect badge(inner.left(), inner.top(), 28, 24);
    QPainterPath path;
    path.addRoundedRect(badge, 6, 6);
    p->fillPath(path, CardPaint::tint(AppColors::primary, 26));
    p->setFont(f);
    p->setPen(AppColors::primary);
    p->drawText(badge, Qt::AlignCenter, QString::number(number));
    const int pill = CardPaint::pill(p, QRect(inner.left(), inner.top(), inner.width(), 24), look.pill, look.pillColor, 51);
    // The name starts 36 px in, which is the 28 px badge and a gap of 8, and another 8 px stay
    // free before the pill. With an inner width of 332 and a pill of 60 the name gets 228 px.
    const int textWidth = inner.width() - 44 - pill;
    CardPaint::text(p, QRect(inner.left() + 36, inner.top(), textWidth, look.nameHeight), i.buildingName, AppColors::textPrimary, 14, look.weight);
    // The first icon row lands 44 px below the inner top with an elevator line (24 + 20) and 28 px
    // below without one (24 + 4).
    int y = inner.top() + 24;
    if (look.elevatorLine && !i.elevatorId.isEmpty()) {
        CardPaint::text(p, QRect(inner.left() + 36, y, textWidth, 18), QStringLiteral("Asansör: ") + i.elevatorId, grey, 12, QFont::Normal);
        y += 20;
    } else {
        y += 4;
    }
    // Captures `y` by reference and moves it on after drawing, so the order of the calls is the
    // order of the rows on the card.
    const auto line = [&](const QString& icon, const QString& text) {
        CardPaint::iconText(p, QRect(inner.left(), y, inner.width(), 20), icon, grey, text, AppColors::textSecondary, 13);
        y += look.advance;
    };
    line(QStringLiteral("warning"), i.title);
    // The look may supply its own time to show, for instance another moment of the issue's life;
    // without one the report time is used.
    const QString when = IssueListRules::timeText(look.when.value_or(i.reportTime));
    // Kept because the next call moves `y` on, while the urgent mark belongs on the same row as
    // the time.
    const int whenY = y;
    line(QStringLiteral("calendar_today"), when);
    if (i.isUrgent) {
        QFont m = p->font();
        m.setPixelSize(13);
        // Places the mark after the time text, measured at the 13 px the row is drawn with. A text
        // 100 px wide puts the icon at 22 + 100 + 14 = 136 px from the inner left and "Acil" 18 px
        // further, at 154. Changing the row's font size means changing the measuring font too.
        const int x = inner.left() + 22 + QFontMetrics(m).horizontalAdvance(when) + 14;
        p->drawPixmap(QRect(x, whenY + 2, 16, 16), AppIcons::pixmap(QStringLiteral("priority_high"), red, 16));
        CardPaint::text(p, QRect(x + 18, whenY, 60, 20), QStringLiteral("Acil"), red, 13, look.weight);
    }
    if (i.technicianName && !i.technicianName->isEmpty())
        line(QStringLiteral("engineering"), *i.technicianName);
    if (look.photos && i.images && !i.images->isEmpty())
        line(QStringLiteral("photo_camera"), QString::number(i.images->size()) + QStringLiteral(" fotoğraf"));
}

// Fixes what the card rows have in common, a 16 px grey icon and the optional flag, and leaves
// text, color and measures to the caller.
CardPaint::Row issueCardRow(const QString& icon, const QString& text, const QColor& color, int pixelSize, int height, int advance)
{
    return {.icon = icon, .text = text, .color = color, .pixelSize = pixelSize, .height = height, .advance = advance,
            .iconSize = 16, .optional = true, .iconColor = QColor::fromRgba(0xFF9E9E9E)};
}

// Prepares the lines of a grid card. Facts an issue lacks leave their field at its default, while
// fault and category are filled in for each issue.
IssueCardTexts issueCardTexts(const Issue& i)
{
    IssueCardTexts t;
    // The description stands in for an empty title.
    t.fault = QStringLiteral("Arıza: ") + (i.title.isEmpty() ? i.description : i.title);
    // Both the id and the name must be set and not empty; a name without an id gives no technician
    // line.
    if (i.technicianId && i.technicianName && !i.technicianId->isEmpty() && !i.technicianName->isEmpty())
        t.technician = QStringLiteral("Teknisyen: ") + *i.technicianName;
    t.category = QStringLiteral("Tür: ") + i.shownCategory();
    // A duration needs both ends, so an issue that has started but not ended shows none.
    if (i.startTime && i.endTime)
        t.duration = QStringLiteral("Süre: ") + IssueListRules::longDuration(*i.startTime, *i.endTime);
    if (i.images && !i.images->isEmpty())
        t.photos = QString::number(i.images->size()) + QStringLiteral(" fotoğraf");
    return t;
}

// `text` is an output: it receives the page's message label, which the show methods later fill
// with the error. The retry connection ends when `owner` is destroyed.
QWidget* issueErrorPage(const IssueErrorPage& errorLook, QLabel*& text, QObject* owner, std::function<void()> retry)
{
    const StatePageParts error = statePage(
        {.name = errorLook.name, .icon = QStringLiteral("error_outline"), .iconColor = errorLook.iconColor,
         .iconSize = errorLook.iconSize, .textName = errorLook.textName, .textLabel = true,
         .textStyle = (errorLook.largeText ? AppTypography::bodyLarge() : AppTypography::bodyMedium()).withColor(AppColors::textPrimary),
         .button = QStringLiteral("Yeniden Dene"), .buttonName = errorLook.retryName,
         .buttonIcon = errorLook.retryIcon ? QStringLiteral("refresh") : QString(), .buttonFilled = errorLook.retryFilled});
    text = error.text;
    QObject::connect(error.button, &QPushButton::clicked, owner, std::move(retry));
    return error.page;
}

// ------------------------------------------------------- the screens' parts

const std::optional<QString>& IssueListParts::errorMessage() const { return m_model->error(); }
bool IssueListParts::groupByBuilding() const { return m_model->isGrouped(QStringLiteral("groupByBuilding")); }

void IssueListParts::setSearch(const QString& text) { m_search->set(text); }
void IssueListParts::chooseCategory(const std::optional<QString>& category) { m_category->set(category); }
void IssueListParts::chooseSort(const QString& sortBy) { m_sort->set(sortBy); }
void IssueListParts::toggleSortDirection() { m_ascending->set(!m_ascending->value()); }
void IssueListParts::toggleGroupByBuilding() { m_model->toggleGrouping(QStringLiteral("groupByBuilding")); }

// Null until a build method has created the stack, so it can be asked at any time.
QWidget* IssueListParts::shownBody() const { return m_bodyStack ? m_bodyStack->currentWidget() : nullptr; }
QToolButton* IssueListParts::groupButton() const { return m_views->groupingButton(QStringLiteral("groupByBuilding")); }

// Only the desktop layout keeps its view state; the small screen returns an empty map.
QVariantMap IssueListParts::keptViewState(const Screen& screen) const
{
    return screen.isDesktop() ? m_model->save() : QVariantMap{};
}

// Tells the screen that its view state changed, on desktop only and while it still has routes and
// has not been left. Changes made during a restore are skipped, since they come from the saved
// state itself. An exception is logged under the caller's `failure` text instead of escaping into
// the code that changed the value.
void IssueListParts::reportViewState(Screen& screen, const QString& failure) const
{
    if (!screen.isDesktop() || m_model->isRestoring() || !screen.routes() || screen.hasLeft())
        return;
    try {
        screen.viewStateChanged();
    } catch (const std::exception& e) {
        Logger::error(failure, e);
    }
}

// On desktop showDesktopBody shows loading as a page of its own, so the list itself reports
// loading only on the small screen.
void IssueListParts::adjustListState(ListScreenView::State& state, bool desktop) const
{
    state.loading = !desktop && m_model->isLoading();
}

// Copies the pointers to the values the screen declared. setSearch and the choose and toggle
// methods dereference them unchecked, so this must run before any of those.
void IssueListParts::takeValues(const IssueListValues& values)
{
    m_search = values.search;
    m_technician = values.technician;
    m_category = values.category;
    m_sort = values.sort;
    m_ascending = values.ascending;
}

// Registers the view settings with the model under the keys they are stored by. `saves` covers the
// list or grid switch, the grouping and the column visibility; paging and scrolling are declared
// without it.
void IssueListParts::declareViews(bool saves, ColumnRestore restore)
{
    m_model->listView({.key = QStringLiteral("isListView"), .saves = saves});
    m_model->grouping({.key = QStringLiteral("groupByBuilding"), .saves = saves},
                      {.key = [](const Issue& i) { return i.buildingName; },
                       .header = [](const RowGroup<Issue>& g) {
                           return GroupedTableView::Header{QStringLiteral("business"), g.key, QString(),
                                                           QStringLiteral("%1 arıza").arg(g.rows.size())};
                       },
                       .paged = true});
    m_model->columnVisibility({.restore = restore, .saves = saves});
    m_model->paging({.key = QStringLiteral("displayedIssueCount")});
    // Passed as a function, so m_list is read when the scroll bar is asked for and not at this
    // point.
    m_model->scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
}

// Needs m_list to exist already. It also creates the date button, which setDesktopFilters and
// showDateButton use, so both must come after it.
void IssueListParts::buildDesktopBody(QWidget* screen, const std::function<QWidget*()>& buildError,
                                      std::function<void()> openDates)
{
    auto* layout = Box::column(screen, {0, 0, 0, 0});
    auto* host = new QWidget;
    m_bodyStack = new QStackedLayout(host);
    layout->addWidget(host);
    m_loadingView = issueLoadingView(QString());
    m_errorView = buildError();
    // The first widget added to a QStackedLayout becomes the current one, so the loading view
    // shows until showDesktopBody chooses.
    m_bodyStack->addWidget(m_loadingView);
    m_bodyStack->addWidget(m_errorView);
    m_bodyStack->addWidget(m_list);

    m_dateButton = new FilterBoxButton;
    m_dateButton->setObjectName(QStringLiteral("dateRange"));
    QObject::connect(m_dateButton, &QPushButton::clicked, screen, std::move(openDates));
}

// Adds the view switch and the filter button beside the mobile search and, if `clearDates` is
// given, a chip row for the active dates. A screen that uses showMobileBody must pass
// `clearDates`, because that method writes to the chip without a check.
void IssueListParts::addMobileTools(QObject* owner, std::function<int()> count, std::function<void()> openFilters,
                                    std::function<void()> clearDates)
{
    QToolButton* viewButton = ListScreenView::panelToolButton(QStringLiteral("viewMode"), QString());
    QToolButton* filterButton =
        headerPanelTool(QStringLiteral("filterButton"), QStringLiteral("filter_list"), QStringLiteral("Filtreleme Seçenekleri"));
    auto* filterBadge = new QLabel(filterButton);
    filterBadge->setObjectName(QStringLiteral("filterBadge"));
    filterBadge->setAlignment(Qt::AlignCenter);
    // The badge is a plain child of the button outside any layout, so its place is set by hand. A
    // 16 px square with a radius of 8 px makes a circle.
    filterBadge->setGeometry(20, 0, 16, 16);
    filterBadge->setStyleSheet(QStringLiteral("QLabel { background: #E53935; color: white; border-radius: 8px; "
                                              "font-size: 10px; font-weight: bold; }"));
    filterBadge->hide();
    m_views->bindMobileViewSwitch(viewButton, [this](bool listView) { setListView(listView); });
    m_views->bindFilterBadge(filterBadge, std::move(count));
    QObject::connect(filterButton, &QToolButton::clicked, owner, std::move(openFilters));
    m_list->addMobileSearchTool(viewButton);
    m_list->addMobileSearchTool(filterButton);
    if (!clearDates)
        return;

    m_dateChip = new QFrame;
    m_dateChip->setObjectName(QStringLiteral("dateChip"));
    m_dateChip->setStyleSheet(QStringLiteral("#dateChip { background: rgba(255,255,255,0.2); border-radius: 14px; }"));
    auto* chipRow = Box::row(m_dateChip, {10, 2, 4, 2}, 6);
    auto* chipIcon = new QLabel;
    chipIcon->setPixmap(AppIcons::pixmap(QStringLiteral("calendar_today"), Qt::white, 16));
    chipRow->addWidget(chipIcon);
    m_dateChipText = AppTypography::bodySmall().withColor(AppColors::white).label(QString());
    m_dateChipText->setObjectName(QStringLiteral("dateChipText"));
    chipRow->addWidget(m_dateChipText);
    QToolButton* chipClose = ListScreenView::panelToolButton(QStringLiteral("dateChipClose"), QString());
    chipClose->setFixedSize(24, 24);
    chipClose->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white, 16));
    chipRow->addWidget(chipClose);
    chipRow->addStretch(1);
    m_dateChip->hide();
    QObject::connect(chipClose, &QToolButton::clicked, owner, std::move(clearDates));
    m_list->addMobileHeaderRow(m_dateChip);
}

// `errorFirst` sets the stacking order and with it the page visible before the first
// showMobileBody call, since the first one added is current. showMobileBody selects by widget, so
// the order does not matter afterwards.
void IssueListParts::buildMobileBody(QWidget* screen, QWidget* appBar, QWidget* errorView, bool errorFirst, int maxWidth)
{
    m_errorView = errorView;
    auto* host = new QWidget;
    m_bodyStack = new QStackedLayout(host);
    m_bodyStack->addWidget(errorFirst ? m_errorView : static_cast<QWidget*>(m_list));
    m_bodyStack->addWidget(errorFirst ? static_cast<QWidget*>(m_list) : m_errorView);
    QWidget* body = host;
    // The width cap goes on an inner host inside a full-width body, leaving the scaffold and app
    // bar uncapped. Zero or less means no cap and no extra widget.
    if (maxWidth > 0) {
        body = new QWidget;
        auto* row = Box::row(body, {0, 0, 0, 0});
        host->setMaximumWidth(maxWidth);
        row->addWidget(host);
    }
    auto* layout = Box::column(screen, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, body));
}

// An error replaces the list even if rows are loaded. The label is written without an error too,
// but then its page is not the visible one.
void IssueListParts::showMobileBody(bool chipShown, const QString& chipText)
{
    const std::optional<QString>& error = m_model->error();
    m_bodyStack->setCurrentWidget(error ? m_errorView : static_cast<QWidget*>(m_list));
    m_errorText->setText(QStringLiteral("Hata: ") + error.value_or(QString()));
    m_dateChip->setVisible(chipShown);
    m_dateChipText->setText(chipText);
}

// Picks one of three pages. With an error while loading, `errorFirst` decides: set, the error page
// shows; otherwise the loading page does, and the error follows once loading ends.
void IssueListParts::showDesktopBody(const DesktopPages& pages)
{
    const std::optional<QString>& error = m_model->error();
    // With `loadingOnlyWhenEmpty`, a reload over 50 rows already shown keeps the list in view, and
    // only a load into an empty model shows the loading page.
    const bool loading = m_model->isLoading() && (!pages.loadingOnlyWhenEmpty || m_model->rows().isEmpty());
    if (error && (pages.errorFirst || !loading)) {
        m_errorText->setText(pages.errorPrefix + *error);
        m_bodyStack->setCurrentWidget(m_errorView);
    } else if (loading) {
        m_bodyStack->setCurrentWidget(m_loadingView);
    } else {
        m_bodyStack->setCurrentWidget(m_list);
    }
}

// Lays out the filter card: the filters in the given order, the date button among them, the sort
// control last.
void IssueListParts::setDesktopFilters(const DesktopFilters& card)
{
    QList<ListFilterControl> controls;
    for (ListAspect* aspect : card.filters)
        controls.append(m_views->control(aspect));
    // `dateAt` is an index into the filters and must lie between 0 and their count. Three filters
    // with a value of 2 give first, second, dates, third, then sort. Inserting before the sort
    // control is added keeps that one at the end.
    controls.insert(card.dateAt, {QStringLiteral("calendar_today"), QStringLiteral("Tarih Aralığı"), m_dateButton});
    controls.append(m_views->sortControl(m_sort, m_ascending));
    if (card.hands) {
        for (ListAspect* aspect : card.filters)
            m_views->box(aspect)->setCursor(Qt::PointingHandCursor);
        m_views->box(m_sort)->setCursor(Qt::PointingHandCursor);
    }
    if (card.handOnDates)
        m_dateButton->setCursor(Qt::PointingHandCursor);
    m_list->setFilters(controls);
    if (card.tools)
        addIssueListTools(m_views);
}

// Must be called again whenever the dates change, as the button holds only the text. Without dates
// it reads "Tarih seçin" followed by the arrow.
void IssueListParts::showDateButton(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    m_dateButton->setText(issueDateRangeText(start, end) + QStringLiteral("  ▾"));
}

} // namespace IssueViews
