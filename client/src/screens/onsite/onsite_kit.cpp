/*
 * Builds the shared widgets of the on-site work pages: the page frame, action buttons, mark boxes,
 * problem fields and the replaced-parts card. Most helpers return or fill in fresh widgets that
 * show the state they were given at that moment, and they report user input through callbacks
 * instead of storing it. A change of state therefore becomes visible when the caller empties its
 * column with clear() and builds the pieces again. PartsEditor is the exception that spans builds:
 * it carries the half-typed part from one card to the next, and take() hands that input over and
 * resets it.
 */
#include "screens/onsite/onsite_kit.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "layouts/page_scaffold.h"
#include "models/maintenance_media.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "components/app_bars.h"
#include "theme/shades.h"
#include "components/text_limit.h"
#include "utils/text_limits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace OnSiteKit {

// The button comes back without a parent or a click handler, so the caller has to place it in a
// layout and connect it. The style sheet's grey disabled look replaces the given colour whenever
// the button is disabled.
BusyButton* actionButton(const QString& text, const QString& icon, const QColor& color)
{
    auto* button = new BusyButton(text, BusyButton::Spinner::replacesIcon);
    button->setButtonIcon(AppIcons::icon(icon, AppColors::white, 20));
    button->setSpinnerColor(AppColors::white);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                         "font-weight: 600; padding: 0 12px; }"
                                         "QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }")
                              .arg(AppColors::css(color)));
    return button;
}

Page makePage(QWidget* owner, const QString& title, std::function<void()> refresh,
              std::function<QCoro::Task<void>()> load)
{
    Page page;
    CustomAppBar::Options bar;
    bar.title = title;
    bar.onRefresh = std::move(refresh);
    page.bar = new CustomAppBar(bar);
    auto* holder = new QWidget;
    // The name lets the style rule match this widget alone; a bare background rule would cascade
    // into the children too.
    holder->setObjectName(QStringLiteral("onSiteSurface"));
    holder->setStyleSheet(QStringLiteral("#onSiteSurface { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* centre = Box::row(holder, {12, 12, 12, 12});
    auto* inner = new QWidget;
    // Caps the column on wide windows. A holder 1600 wide leaves 1576 after the two 12 margins,
    // but the content stops growing at 1200.
    inner->setMaximumWidth(1200);
    page.content = Box::column(inner, {0, 0, 0, 0}, 12);
    centre->addWidget(inner, 1);
    QScrollArea* scroll = verticalScrollArea(holder, nullptr);
    page.widget = new PageScaffold(page.bar, scroll);
    // the whole body pulls, whatever it shows (the loading view too)
    if (load)
        new PullToRefresh(scroll, {.run = std::move(load)});
    auto* outer = Box::column(owner, {0, 0, 0, 0});
    outer->addWidget(page.widget);
    return page;
}

// Empties the column for a rebuild but keeps the layout itself. Widgets go through deleteLater, so
// one whose signal is still being handled survives until control returns to the event loop.
void clear(QVBoxLayout* column)
{
    // takeAt(0) shifts the remaining items down and passes ownership of the taken one to this
    // loop, which is why the index stays 0 and the item is deleted by hand. It returns null once
    // the column is empty.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        else if (QLayout* l = item->layout())
            l->deleteLater();
        delete item;
    }
}

QWidget* loadingView()
{
    auto* holder = new QWidget;
    auto* column = Box::column(holder, {0, 40, 0, 40});
    column->addWidget(new ElevatorLoadingIndicator(32), 0, Qt::AlignCenter);
    return holder;
}

// The work pages' pieces ------------------------------------------------------------------

namespace {


QFrame* workDivider(const char* color = "#EEEEEE")
{
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    return divider;
}

} // namespace

// These strings become part of the mark boxes' object names, so changing one also changes the name
// a lookup has to use.
QString markName(Mark mark)
{
    switch (mark) {
    case Mark::suitable:
        return QStringLiteral("suitable");
    case Mark::unsuitable:
        return QStringLiteral("unsuitable");
    case Mark::notApplicable:
        return QStringLiteral("notApplicable");
    }
    return {};
}

// The height may range from minLines to maxLines of text plus 16 for the frame. With a line
// spacing of 20, a call with 2 and 4 gives 56 to 96. The text is set before the field is returned,
// so a caller that connects textChanged afterwards isn't notified of the initial fill.
QPlainTextEdit* textField(const QString& hint, const QString& text, int minLines, int maxLines)
{
    auto* field = new QPlainTextEdit;
    TextLimit::apply(field, TextLimits::description);
    field->setPlaceholderText(hint);
    field->setPlainText(text);
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(line * minLines + 16);
    field->setMaximumHeight(line * maxLines + 16);
    return field;
}

// Adds one box per mark. has is asked only while building, so ticks and caption colours stay as
// they were until the boxes are built again. clicked is copied into each connection and may
// outlive this call.
void addMarkBoxes(QBoxLayout* into, QObject* owner, const QString& names, const QString& title,
                  const std::function<bool(Mark)>& has, std::function<void(Mark, bool)> clicked)
{
    const auto addBox = [&](Mark mark, const QString& caption, const QColor& color) {
        auto* holder = new QVBoxLayout;
        holder->setSpacing(0);
        auto* box = new QCheckBox;
        box->setObjectName(names + QStringLiteral("Mark_") + markName(mark));
        box->setProperty("title", title);
        const bool ticked = has(mark);
        box->setChecked(ticked);
        box->setStyleSheet(QStringLiteral("QCheckBox::indicator:checked { background: %1; border: 1px solid %1; "
                                          "border-radius: 3px; }")
                               .arg(color.name()));
        QObject::connect(box, &QCheckBox::clicked, owner, [clicked, mark, box](bool on) {
            // Tapping an empty box arrives with on = true; the box is set back to empty and
            // clicked(mark, true) carries the request. setChecked doesn't emit clicked, so this
            // can't call itself again.
            box->setChecked(!on); // the state decides after the question
            clicked(mark, on);
        });
        holder->addWidget(box, 0, Qt::AlignHCenter);
        holder->addWidget(ticked ? AppTypography::labelSmall().withColor(color).withWeight(700).label(caption)
                                 : AppTypography::labelSmall().withColor(Shades::grey600).label(caption),
                          0, Qt::AlignHCenter);
        into->addLayout(holder);
    };
    addBox(Mark::suitable, QStringLiteral("Uygun"), Shades::green500);
    addBox(Mark::unsuitable, QStringLiteral("Uygun Değil"), Shades::red500);
    addBox(Mark::notApplicable, QStringLiteral("Yok"), Shades::blue500);
}

// readOnly locks the description only. The callbacks are copied out of fields, which need not live
// beyond this call.
void addProblemFields(QVBoxLayout* into, QObject* owner, const ProblemFields& fields)
{
    QPlainTextEdit* description = textField(fields.hint, fields.description, 2, 4);
    description->setObjectName(fields.names + QStringLiteral("Description"));
    description->setProperty("title", fields.title);
    if (fields.readOnly) {
        description->setReadOnly(true);
        description->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #F5F5F5; color: #616161; }"));
    } else {
        QObject::connect(description, &QPlainTextEdit::textChanged, owner,
                         [describe = fields.describe, description] { describe(description->toPlainText()); });
    }
    into->addWidget(description);
    auto* solved = new QCheckBox(QStringLiteral("Sorun Çözüldü"));
    solved->setObjectName(fields.names + QStringLiteral("Solved"));
    solved->setProperty("title", fields.title);
    solved->setChecked(fields.solved);
    QObject::connect(solved, &QCheckBox::clicked, owner, [solve = fields.solve](bool on) { solve(on); });
    into->addWidget(solved);
    // The solution field exists only when the problem was already solved at build time, so ticking
    // the box shows it after the next rebuild.
    if (!fields.solved)
        return;
    QPlainTextEdit* solution = textField(QStringLiteral("Çözüm açıklaması ekleyin"), fields.solution, 2, 4);
    solution->setObjectName(fields.names + QStringLiteral("Solution"));
    solution->setProperty("title", fields.title);
    QObject::connect(solution, &QPlainTextEdit::textChanged, owner,
                     [resolve = fields.resolve, solution] { resolve(solution->toPlainText()); });
    into->addWidget(solution);
}

PartsEditor::PartsEditor(Options options) : m_options(std::move(options)) {}

// Builds a new card each time and points the editor's fields at the new inputs. The connections
// use owner as context but capture this, so the editor must live as long as the card's inputs can
// emit.
DetailCard* PartsEditor::card(const QList<ReplacedPart>& parts, QObject* owner, std::function<void(int)> remove,
                              std::function<void()> add)
{
    const QString names = m_options.names;
    auto* card = new DetailCard(QStringLiteral("Değiştirilen Malzemeler"), m_options.icon);
    card->setProperty("section", names + QStringLiteral("Parts"));
    if (parts.isEmpty()) {
        QLabel* box = AppTypography::bodyMedium().withColor(Shades::grey600).label(QStringLiteral("Henüz malzeme eklenmedi"));
        QFont f = box->font();
        f.setItalic(true);
        box->setFont(f);
        box->setWordWrap(true);
        box->setObjectName(names + QStringLiteral("NoParts"));
        box->setAlignment(Qt::AlignCenter);
        // names is pasted into the selector, so it has to be usable as a style sheet identifier,
        // without spaces for instance.
        box->setStyleSheet(QStringLiteral("#%1NoParts { background: #FAFAFA; border: 1px solid #E0E0E0; "
                                          "border-radius: 8px; padding: 14px; }")
                               .arg(names));
        card->rows()->addWidget(box);
    }
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            card->rows()->addWidget(workDivider());
        auto* row = new QWidget;
        row->setObjectName(names + QStringLiteral("PartRow"));
        auto* line = Box::row(row, {0, 2, 0, 2});
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(AppTypography::bodyMedium().withWeight(600).label(parts.at(i).name));
        texts->addWidget(AppTypography::bodySmall()
                             .withColor(Shades::grey600)
                             .label(QStringLiteral("Miktar: %1 %2").arg(parts.at(i).quantity).arg(parts.at(i).unit)));
        line->addLayout(texts, 1);
        auto* button = new IconButton(QStringLiteral("delete"), Shades::red500, QStringLiteral("Sil"));
        button->setObjectName(names + QStringLiteral("RemovePart"));
        // The zero timer lets the click handler finish before remove runs, as a rebuild there may
        // delete this very button. The index is fixed at build time: with A, B and C, removing B
        // calls remove(1) and moves C to 1, while its old button still holds 2. The card must
        // therefore be rebuilt after every change to the list.
        QObject::connect(button, &QToolButton::clicked, owner,
                         [owner, remove, i] { QTimer::singleShot(0, owner, [remove, i] { remove(i); }); });
        line->addWidget(button);
        card->rows()->addWidget(row);
    }
    card->rows()->addWidget(workDivider("#BDBDBD"));
    // Read the typed text before the pointers are replaced below, otherwise a rebuild would lose a
    // half-entered part. On the first build both are null and the fields start empty.
    const QString name = m_name ? m_name->text() : QString();
    const QString quantity = m_quantity ? m_quantity->text() : QString();
    card->rows()->addWidget(AppTypography::bodySmall().withColor(Shades::grey600).label(QStringLiteral("Malzeme Adı")));
    m_name = new QLineEdit(name);
    TextLimit::apply(m_name, TextLimits::partName, QStringLiteral("Malzeme adı"));
    m_name->setObjectName(names + QStringLiteral("PartName"));
    m_name->setPlaceholderText(QStringLiteral("Değiştirilen malzemenin adını girin"));
    card->rows()->addWidget(m_name);
    auto* line = new QHBoxLayout;
    auto* quantityColumn = new QVBoxLayout;
    quantityColumn->addWidget(AppTypography::bodySmall().withColor(Shades::grey600).label(QStringLiteral("Miktar")));
    m_quantity = new QLineEdit(quantity);
    m_quantity->setObjectName(names + QStringLiteral("PartQuantity"));
    m_quantity->setPlaceholderText(QStringLiteral("1"));
    // Only a hint for on-screen keyboards. The "1" above is a placeholder, so an untouched field
    // reaches addPart as an empty string.
    m_quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    quantityColumn->addWidget(m_quantity);
    line->addLayout(quantityColumn, 2);
    auto* unitColumn = new QVBoxLayout;
    unitColumn->addWidget(AppTypography::bodySmall().withColor(Shades::grey600).label(QStringLiteral("Birim")));
    m_unitBox = new QComboBox;
    m_unitBox->setObjectName(names + QStringLiteral("PartUnit"));
    m_unitBox->addItems(m_options.units);
    // Selects a matching entry only, so m_unit has to be among the configured units for the box
    // and the stored value to agree. Connecting after this keeps the setup from writing back to
    // m_unit.
    m_unitBox->setCurrentText(m_unit);
    QObject::connect(m_unitBox, &QComboBox::currentTextChanged, owner, [this](const QString& unit) { m_unit = unit; });
    unitColumn->addWidget(m_unitBox);
    line->addLayout(unitColumn, 1);
    card->rows()->addLayout(line);
    auto* button = new QPushButton(AppIcons::icon(QStringLiteral("add"), Qt::white, 18), QStringLiteral("Malzeme Ekle"));
    button->setObjectName(names + QStringLiteral("AddPart"));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 10px; }")
                              .arg(Shades::green500.name()));
    QObject::connect(button, &QPushButton::clicked, owner, [owner, add] { QTimer::singleShot(0, owner, add); });
    card->rows()->addWidget(button);
    return card;
}

// Passes the raw inputs to addPart, which decides whether they make a part. Returns false before
// the first card is built or when addPart refuses; a refusal leaves the typed text in place for
// correction.
bool PartsEditor::take(QWidget* page,
                       const std::function<bool(const QString&, const QString&, const QString&)>& addPart)
{
    if (!m_name || !m_quantity)
        return false;
    if (!addPart(m_name->text(), m_quantity->text(), m_unit)) {
        // Any refusal shows this one message, so addPart's false is read as a missing name.
        SnackBar::show(page, QStringLiteral("Lütfen malzeme adı girin"), SnackKind::info, 4000);
        return false;
    }
    // Clearing here matters for the next card() call too, which would otherwise copy the added
    // part's text into the new fields.
    m_name->clear();
    m_quantity->clear();
    // Changes the stored unit only; the combo box shows it when card() next builds one. With
    // keepsUnit set, the last chosen unit carries over to the next part.
    if (!m_options.keepsUnit)
        m_unit = ReplacedPart::defaultUnit();
    return true;
}

} // namespace OnSiteKit
