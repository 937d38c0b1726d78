/*
 * Turns checklist items into a two-column grid of tiles, a details dialog and a line of count
 * chips. An item's optional flags are reduced to one state, and the state picks the text, colour
 * and icon from the caller's set of looks, so tile and dialog match when given the same set. The
 * small predicates decide what a tile offers and which sections the dialog has. The chips take
 * another path: they count the raw flags, so one item can appear in two counts.
 */
#include "components/checklist_view.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/flow_layout.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ChecklistView {

namespace {

// A flag that was not given counts as false.
bool set(const std::optional<bool>& flag) { return flag.value_or(false); }
bool filled(const std::optional<QString>& text) { return text && !text->isEmpty(); }

} // namespace

State stateOf(const ChecklistItem& item)
{
    // The order decides when several flags are set. Solved comes first because such an item is
    // still flagged unsuitable; suitable wins over a plain unsuitable. An item flagged solved but
    // not unsuitable gets no state from that flag.
    if (set(item.isUnsuitable) && set(item.isSolved))
        return State::solved;
    if (set(item.isSuitable))
        return State::suitable;
    if (set(item.isUnsuitable))
        return State::unsuitable;
    if (set(item.isNotApplicable))
        return State::notApplicable;
    return State::none;
}

// The reference points into this object, so the Looks must outlive its use.
const Look& Looks::of(State state) const
{
    switch (state) {
    case State::solved: return solved;
    case State::suitable: return suitable;
    case State::unsuitable: return unsuitable;
    case State::notApplicable: return notApplicable;
    case State::none: break;
    }
    return none;
}

Looks detailLooks(const QString& notApplicableText)
{
    return {
        .solved = {QStringLiteral("Uygun Değil (Çözüldü)"), QColor(0x21, 0x96, 0xF3), QStringLiteral("check_circle")},
        .suitable = {QStringLiteral("Uygun"), QColor(0x4C, 0xAF, 0x50), QStringLiteral("check_circle")},
        .unsuitable = {QStringLiteral("Uygun Değil"), QColor(0xF4, 0x43, 0x36), QStringLiteral("cancel")},
        .notApplicable = {notApplicableText, QColor(0x19, 0x76, 0xD2), QStringLiteral("remove_circle_outline")},
        .none = {QStringLiteral("Değerlendirilmedi"), QColor(0x75, 0x75, 0x75), QStringLiteral("radio_button_unchecked")},
    };
}

bool hasDescription(const ChecklistItem& item) { return filled(item.description); }

// Notes alone are not enough: they count only while the item's state is solved.
bool hasSolution(const ChecklistItem& item) { return stateOf(item) == State::solved && filled(item.solutionNotes); }

// Wider than opensDetails: a solved item with neither description nor notes gets the info icon,
// yet its tile does not open.
bool showsInfo(const ChecklistItem& item) { return hasDescription(item) || stateOf(item) == State::solved; }

bool opensDetails(const ChecklistItem& item) { return hasDescription(item) || hasSolution(item); }

QGridLayout* tileGrid(const QList<ChecklistItem>& items, const TileOptions& options)
{
    // The grid has no parent yet; the tiles get theirs when the caller installs it on a widget.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(options.horizontalSpacing);
    grid->setVerticalSpacing(options.verticalSpacing);
    for (int i = 0; i < items.size(); ++i) {
        // A copy, since the click handler below keeps the item after the list may be gone.
        const ChecklistItem item = items[i];
        const Look& look = options.looks.of(item);
        const bool opens = opensDetails(item);
        auto* tile = new ClickableFrame;
        tile->setObjectName(options.name);
        // These dynamic properties carry the tile's title, state text and whether it opens, so
        // they can be read without knowing its child widgets.
        tile->setProperty("title", item.title);
        tile->setProperty(options.stateProperty.toUtf8().constData(), look.text);
        tile->setProperty("opens", opens);
        if (!opens)
            tile->setCursor(Qt::ArrowCursor);
        auto* line = Box::row(tile, {4, options.compact ? 2 : 4, 4, options.compact ? 2 : 4}, 6);
        line->addWidget(new IconView(look.icon, look.color, 18));
        QLabel* title = options.compact ? AppTypography::bodySmall().withColor(options.titleColor).label(item.title)
                                        : AppTypography::bodyMedium().withColor(options.titleColor).withWeight(500).label(item.title);
        // With an ignored size hint a long title does not widen its column; the minimum width set
        // below is what it can shrink to.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        if (options.compact) {
            title->setMinimumWidth(10);
        } else {
            title->setMinimumWidth(40);
            // narrow columns: long names go on to a second line, never cut
            title->setWordWrap(true);
            title->setToolTip(item.title);
        }
        line->addWidget(title, 1);
        if (showsInfo(item))
            line->addWidget(new IconView(QStringLiteral("info_outline"), options.infoColor, 14));
        if (opens && options.open) {
            // `options` is only a reference and may be gone by the time of a click, so the
            // callback is copied out for the handler.
            const auto open = options.open;
            QObject::connect(tile, &ClickableFrame::clicked, tile, [open, item] { open(item); });
        }
        // Items fill the grid row by row: item 5 goes to row 2, column 1.
        grid->addWidget(tile, i / 2, i % 2);
    }
    if (options.evenColumns) {
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }
    return grid;
}

AppDialog* showDetails(QWidget* parent, const ChecklistItem& item, const DetailsOptions& options)
{
    const Look& look = options.looks.of(item);
    auto* dialog = new AppDialog({.title = item.title, .width = 420}, parent);
    dialog->setObjectName(options.name);
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 6);
    const auto caption = [&](const QString& text) {
        return AppTypography::bodySmall().withColor(options.captionColor).label(text);
    };
    const auto body = [&](const QString& text) {
        QLabel* label = AppTypography::bodyMedium().withColor(options.textColor).label(text);
        label->setWordWrap(true);
        return label;
    };
    // A section is a caption with a wrapping text under it; both description sections go through
    // here, so spacing and caption style stay alike.
    const auto section = [&](const QString& title, const QString& text) {
        if (options.spaced)
            column->addSpacing(6);
        column->addWidget(options.boldSectionCaptions
                              ? AppTypography::bodyMedium().withColor(options.textColor).withWeight(600).label(title)
                              : caption(title));
        column->addWidget(body(text));
    };
    column->addWidget(caption(QStringLiteral("Durum:")));
    auto* status = new QHBoxLayout;
    status->addWidget(new IconView(look.icon, look.color, options.iconSize));
    QLabel* stateText = options.stateInItsColor
                            ? AppTypography::bodyMedium().withColor(look.color).withWeight(600).label(look.text)
                            : AppTypography::bodyMedium().withColor(options.textColor).withWeight(500).label(look.text);
    stateText->setObjectName(QStringLiteral("checklistDialogState"));
    status->addWidget(stateText, 1);
    column->addLayout(status);
    // With problemDescriptionOnly, the description shows only for items flagged unsuitable, which
    // includes the solved ones. hasDescription has already checked that the optional holds a text,
    // so it can be dereferenced.
    if (hasDescription(item) && (!options.problemDescriptionOnly || set(item.isUnsuitable)))
        section(QStringLiteral("Sorun Açıklaması:"), *item.description);
    if (hasSolution(item))
        section(QStringLiteral("Çözüm Açıklaması:"), *item.solutionNotes);
    // The spaced form puts its content in a scroll area, the other one sets it directly.
    dialog->setContent(options.spaced ? verticalScrollArea(content, dialog) : content);
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    dialog->openAndForget();
    return dialog;
}

Counts countsOf(const QList<ChecklistItem>& items)
{
    Counts c;
    for (const ChecklistItem& i : items) {
        // Adding a bool adds 0 or 1. The flags are counted independently of stateOf: of two
        // unsuitable items, one of them solved, the result is 2 unsuitable and 1 solved.
        c.suitable += set(i.isSuitable);
        c.unsuitable += set(i.isUnsuitable);
        c.solved += set(i.isSolved);
        c.notApplicable += set(i.isNotApplicable);
    }
    return c;
}

QList<Chip> chipsOf(const Counts& c)
{
    // The chips keep a fixed order, and a count of zero gets no chip.
    QList<Chip> chips;
    if (c.suitable > 0)
        chips.append({QString::number(c.suitable) + QStringLiteral(" Uygun"), QColor(0x4C, 0xAF, 0x50),
                      QStringLiteral("check_circle")});
    if (c.unsuitable > 0)
        chips.append({QString::number(c.unsuitable) + QStringLiteral(" Uygun Değil"), QColor(0xF4, 0x43, 0x36),
                      QStringLiteral("cancel")});
    if (c.solved > 0)
        chips.append(
            {QString::number(c.solved) + QStringLiteral(" Çözüldü"), QColor(0x21, 0x96, 0xF3), QStringLiteral("build_circle")});
    if (c.notApplicable > 0)
        chips.append({QString::number(c.notApplicable) + QStringLiteral(" Mevcut Değil"), QColor(0x19, 0x76, 0xD2),
                      QStringLiteral("remove_circle_outline")});
    return chips;
}

QFrame* tintedChip(const QString& name, const QString& text, const QColor& color, const QString& icon)
{
    auto* chip = new QFrame;
    chip->setObjectName(name);
    chip->setProperty("text", text);
    // The id selector limits the background to this frame, leaving the icon and label inside
    // alone. The name must therefore be usable as a style sheet id.
    chip->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 10px; }").arg(name, AppColors::css(AppColors::withOpacity(color, 10))));
    auto* row = Box::row(chip, {8, 3, 10, 3}, 4);
    if (!icon.isEmpty())
        row->addWidget(new IconView(icon, color, 14));
    row->addWidget(AppTypography::bodySmall().withColor(color).withWeight(600).label(text));
    return chip;
}

QWidget* countChips(const QList<ChecklistItem>& items, const CountChipsOptions& options)
{
    const Counts c = countsOf(items);
    // Returns null when there is nothing to show, so the caller must check before adding it to a
    // layout. Suitable items alone bring up chips only with forSuitableAlone; next to any other
    // count their chip appears regardless of it.
    if (!(c.unsuitable || c.solved || c.notApplicable || (options.forSuitableAlone && c.suitable)))
        return nullptr;
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("checklistChips"));
    auto* flow = new FlowLayout(chips, 8, 8);
    for (const Chip& chip : chipsOf(c))
        flow->addWidget(tintedChip(options.chipName, chip.text, chip.color, chip.icon));
    return chips;
}

} // namespace ChecklistView
