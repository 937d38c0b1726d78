/*
 * Turns plain descriptions of a detail page's parts (menus, sections, rows, related lists) into
 * widgets, and handles the navigation that starts from them. Sections and related lists both end
 * up as a DetailCard, filled in display order through its rows layout. The desktop flag decides
 * where chips and actions go, and whether a target opens as a route or as a pushed page.
 * DetailEntryState joins a DetailPage to the navigation entry: it restores the saved scroll when
 * constructed and writes it back on save.
 */
#include "components/detail_sections.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/page_navigator.h"
#include "layouts/screen.h"
#include "theme/app_colors.h"
#include "providers/route_provider.h"
#include "theme/app_typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QVBoxLayout>

// The desktop changes route and the small screen pushes a page, so target.returned is heard on the
// small screen alone. A target without the part its layout needs does nothing.
void openDetailTarget(Screen* from, const DetailTarget& target, const ScreenHost::PageMaker& pages)
{
    if (from->isDesktop()) {
        if (target.route && from->routes())
            target.route(*from->routes());
        return;
    }
    // Capturing by reference is enough because pushPage calls the maker before it returns.
    if (!target.page.isEmpty() && pages)
        pushPage(from, [&] { return pages(target.page, target.args); }, target.returned);
}

void pushPage(Screen* from, const std::function<QWidget*()>& make, std::function<void(const QVariant&)> returned)
{
    PageNavigator* navigator = from->pages();
    // Checked before make runs, so no page is built that nobody would take over.
    if (!navigator)
        return;
    PageNavigator::ResultHandler onResult;
    // The pushed page may close after the screen below it is gone; the guarded pointer then drops
    // the result. Without a returned callback the handler stays empty.
    if (returned)
        onResult = [self = QPointer<Screen>(from), returned = std::move(returned)](const QVariant& result) {
            if (self)
                returned(result);
        };
    navigator->push(make(), std::move(onResult));
}

std::function<void(const QVariant&)> whenSaved(std::function<void()> run)
{
    // An invalid QVariant converts to false, so a page closed without a result does not trigger
    // run.
    return [run = std::move(run)](const QVariant& result) {
        if (result.toBool())
            run();
    };
}

QList<MenuEntry> detailMenuEntries(const QList<DetailMenuEntry>& menu)
{
    QList<MenuEntry> shown;
    for (const DetailMenuEntry& e : menu)
        if (!e.shown || e.shown())
            shown.append({e.key, e.text, e.icon});
    return shown;
}

// Runs the first entry with this key and tells whether something ran. An unknown key, a hidden
// entry or one without an action gives false.
bool runDetailMenu(const QList<DetailMenuEntry>& menu, const QString& key)
{
    for (const DetailMenuEntry& e : menu) {
        if (e.key != key)
            continue;
        // asked again: the bar may be older than the user's role
        if ((e.shown && !e.shown()) || !e.run)
            return false;
        e.run();
        return true;
    }
    return false;
}

// The visible entries are settled when the bar is built, while the handler keeps its own copy of
// the whole menu and checks visibility again on selection.
CustomAppBar::Options detailAppBar(const QString& title, const QList<DetailMenuEntry>& menu)
{
    return {.title = title,
            .menuItems = detailMenuEntries(menu),
            .onMenuItemSelected = [menu](const QString& key) { runDetailMenu(menu, key); }};
}

// onTap must hold a callable, since calling an empty std::function throws; addDetailRows comes
// here only for rows with a tap. An invalid iconColor leaves the navigation icon out.
QWidget* detailTappableRow(InfoRow* row, const QColor& iconColor, const QString& objectName, std::function<void()> onTap)
{
    auto* frame = new ClickableFrame;
    frame->setObjectName(objectName);
    frame->setCursor(Qt::PointingHandCursor);
    auto* line = Box::row(frame, {0, 0, 0, 0});
    line->addWidget(row, 1);
    if (iconColor.isValid())
        row->addTrailingWidget(new IconView(QStringLiteral("navigation"), iconColor, 20));
    QObject::connect(frame, &ClickableFrame::clicked, frame, [onTap = std::move(onTap)] { onTap(); });
    return frame;
}

void addDetailRows(DetailCard* card, const QList<DetailRow>& rows)
{
    for (const DetailRow& r : rows) {
        if (!r.shown)
            continue;
        auto* row = new InfoRow(r.icon, r.label, r.value, r.options);
        card->rows()->addWidget(r.tap ? detailTappableRow(row, r.tapIcon, r.name, r.tap) : row);
    }
}

DetailCard* detailSection(const DetailSection& section, bool desktop)
{
    auto* card = new DetailCard(section.title, section.icon);
    if (!section.name.isEmpty())
        card->setObjectName(section.name);
    // The desktop has room for the chips in the card's header. On the small screen they form the
    // first line of the rows, pushed to the left by the stretch, so this must run before the rows
    // are added.
    if (desktop) {
        for (QWidget* chip : section.chips)
            card->addHeaderWidget(chip);
    } else if (!section.chips.isEmpty()) {
        auto* line = new QHBoxLayout;
        for (QWidget* chip : section.chips)
            line->addWidget(chip);
        line->addStretch(1);
        card->rows()->addLayout(line);
    }
    card->addActions(section.actions, desktop || section.actionsInHeader);
    addDetailRows(card, section.rows);
    if (section.note)
        card->addNote(section.note->text, section.note->look);
    for (QWidget* w : section.content)
        card->rows()->addWidget(w);
    // Has to be last, so that the spare height collects below everything added before it.
    if (section.stretch)
        card->rows()->addStretch(1);
    return card;
}

QWidget* detailChip(const QString& icon, const QString& text, const QColor& color, int pointSize)
{
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("statusChip"));
    QColor fill = color;
    fill.setAlphaF(0.12);
    // HexArgb keeps the alpha in the colour's name; the default format drops it and would paint
    // the chip in the full colour, the same as its text.
    chip->setStyleSheet(QStringLiteral("#statusChip { background: %1; border-radius: 10px; }").arg(fill.name(QColor::HexArgb)));
    auto* row = Box::row(chip, {8, 2, 8, 2}, 4);
    if (!icon.isEmpty())
        row->addWidget(new IconView(icon, color, pointSize + 2));
    QLabel* label = AppTypography::bodySmall().withSize(pointSize).withColor(color).withWeight(600).label(text);
    label->setObjectName(QStringLiteral("chipText"));
    row->addWidget(label);
    return chip;
}

// A paint callback in the look takes over the whole row, including its click handling; the rest of
// the look is then not used.
QWidget* detailRelatedRow(const DetailRelatedRow& r, const DetailRelatedLook& look)
{
    if (look.paint)
        return look.paint(r);
    QFrame* frame = nullptr;
    if (r.open) {
        auto* tappable = new ClickableFrame;
        QObject::connect(tappable, &ClickableFrame::clicked, tappable, [open = r.open] { open(); });
        frame = tappable;
    } else {
        frame = new QFrame;
    }
    frame->setObjectName(look.name);
    frame->setStyleSheet(look.rowStyle);
    auto* line = Box::row(frame, look.margins);
    line->addWidget(new IconView(r.icon, r.iconColor, 22), 0, look.iconOnTop ? Qt::AlignTop : Qt::Alignment());
    auto* text = new QVBoxLayout;
    // A negative spacing leaves the layout's default in place.
    if (look.textSpacing >= 0)
        text->setSpacing(look.textSpacing);
    TextStyle titleStyle = AppTypography::bodyMedium().withWeight(look.titleWeight);
    if (look.titleColor.isValid())
        titleStyle = titleStyle.withColor(look.titleColor);
    QWidget* title = nullptr;
    if (look.elideTitle) {
        title = new ElidedLabel(r.title, 1);
        titleStyle.applyTo(title);
    } else {
        title = titleStyle.label(r.title);
    }
    title->setObjectName(QStringLiteral("historyTitle"));
    text->addWidget(title);
    QStringList lines;
    for (const QString& l : r.lines)
        if (!l.isEmpty())
            lines.append(l);
    // With a separator the lines share one label: "A", "" and "B" joined by ", " become "A, B".
    // Empty lines are dropped first, so no doubled separator appears.
    if (!look.lineSeparator.isEmpty() && !lines.isEmpty())
        lines = {lines.join(look.lineSeparator)};
    for (const QString& l : std::as_const(lines))
        text->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(l));
    line->addLayout(text, 1);
    if (!r.badge.isEmpty() && look.badge)
        line->addWidget(look.badge(r.badge), 0, look.badgeAlignment);
    if (look.chevron)
        line->addWidget(new IconView(QStringLiteral("chevron_right"), AppColors::textSecondary, 20));
    return frame;
}

DetailCard* detailRelatedList(const DetailRelatedList& list, bool desktop)
{
    auto* card = new DetailCard(list.title, list.icon);
    card->addActions(list.actions, desktop || list.actionsInHeader);
    QVBoxLayout* rows = card->rows();
    // Both exits go through this, so a loading card stretches the same way as a filled one.
    const auto end = [&] {
        if (list.stretch)
            rows->addStretch(1);
        return card;
    };
    // While loading, the spinner stands in for the groups and the empty view, even if rows are
    // already present.
    if (list.loading) {
        rows->addWidget(new CircularProgress(list.spinnerSize, AppColors::primary), 0, list.spinnerAlignment);
        return end();
    }
    bool any = false;
    for (const DetailRelatedGroup& g : list.groups) {
        if (g.rows.isEmpty())
            continue;
        // Space goes only between groups that have rows. With groups of 0, 2 and 3 rows, each
        // asking for 12, there is one gap of 12, before the third.
        if (any && g.spaceBefore > 0)
            rows->addSpacing(g.spaceBefore);
        any = true;
        if (g.caption)
            rows->addWidget(g.caption());
        for (const DetailRelatedRow& r : g.rows)
            rows->addWidget(detailRelatedRow(r, list.look));
    }
    // A custom empty view takes precedence over the plain note.
    if (!any && list.emptyView)
        rows->addWidget(list.emptyView());
    else if (!any)
        card->addNote(list.empty.text, list.empty.look);
    return end();
}

// The page normally has no content yet at this point, so the offset waits inside it until tall
// enough content is shown.
DetailEntryState::DetailEntryState(Screen* screen, DetailPage* page, Options options)
    : m_page(page), m_options(std::move(options)), m_entry(screen)
{
    if (const std::optional<QVariantMap> saved = m_entry.state())
        if (const std::optional<double> offset = savedDetailScroll(StateReader(*saved), m_options.saved))
            page->restoreScroll(*offset);
}

// While a waiting view or message is up the offset is 0, which savedDetailScroll later treats as
// nothing to restore.
QVariantMap DetailEntryState::state() const
{
    return detailScrollState(m_options.idKey, m_options.id, m_page->scrollOffset(), m_options.refreshTime);
}

void DetailEntryState::save() const { m_entry.save(state(), false, m_options.saved.screen); }
