/*
 * Builds the common half of an approval form and carries one approval through to its end. The
 * constructor makes the labour, remark and free-repair controls; setParts then adds a price field
 * per part, and it must run before partRows, which places those fields. An edit of a price, the
 * labour or the free flag ends in refresh, which works out the costs again and runs the callbacks
 * the views registered. approveIssue validates, hands over to the subclass's sendApproval and then
 * leaves the screen. On the desktop the form's state is written to the screen's own navigation
 * entry on leaving and read back on the first frame, if it belongs to the same issue.
 */
#include "screens/issues/approval/approve_issue_common.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "layouts/loading_indicators.h"
#include "components/form_field.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_stack_manager.h"
#include "providers/route_provider.h"
#include "screens/issues/approval/issue_part_item.h"
#include "services/interfaces/i_issue_service.h"
#include "services/issue_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace AR = ApprovalRules;

namespace {

const QColor kApprovalGreen = QColor::fromRgba(0xFF388E3C);

QLabel* approvalLabel(const QString& text, const QColor& color, int weight = 400)
{
    QLabel* label = AppTypography::bodyMedium().withWeight(weight).withColor(color).label(text);
    label->setWordWrap(true);
    return label;
}

// The row takes the caller's label into its own layout, so a value label can stand in one row at a
// time.
QWidget* approvalAmountRow(const QString& caption, QLabel* value)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 2, 0, 2});
    line->addWidget(approvalLabel(caption, AppColors::textSecondary));
    line->addStretch(1);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(value);
    return row;
}

} // namespace

ApprovalScreenBase::ApprovalScreenBase(Issue issue, IIssueService* issues, QString name, const ScreenContext& context,
                                       QWidget* parent)
    : Screen(context, parent), m_issue(std::move(issue)), m_name(std::move(name))
{
    // Without an issue service m_service stays null; the form still opens, and approveIssue then
    // ends in its error message.
    if (issues)
        m_service = keptByItsTasks<IssueService>(*issues);
    // The id is read now, while this screen's entry is the current one; on leaving, another entry
    // may already be current.
    if (isDesktop() && routes())
        m_ownEntry = routes()->currentEntryId();
    m_isFree = m_issue.paymentStatus == PaymentStatus::free;

    // The validator reads m_isFree each time it runs, so ticking the free box lifts the check
    // without building the field again.
    m_labor = new FormTextField({.label = QStringLiteral("İşçilik Maliyeti (TL)"),
                                 .icon = QStringLiteral("engineering"),
                                 .validator = [this](const QString& t) { return m_isFree ? QString() : AR::laborError(t); },
                                 .inputHints = Qt::ImhFormattedNumbersOnly});
    m_labor->setObjectName(QStringLiteral("laborCost"));
    // An unset labour cost gives an empty field, not a zero. The text is set before textChanged is
    // connected, because refresh writes to labels that are still null at this point.
    m_labor->setText(m_issue.laborCost ? AR::decimalText(*m_issue.laborCost) : QString());
    connect(m_labor, &FormTextField::textChanged, this, [this] {
        m_labor->setErrorText(QString()); // the message stands until the text changes
        refresh();
    });
    m_remark = new FormTextField({.hint = QStringLiteral("Onay ile ilgili not ekleyin."), .lines = 3});
    m_remark->setObjectName(QStringLiteral("remark"));
    m_freeBox = new QCheckBox;
    m_freeBox->setObjectName(QStringLiteral("freeRepair"));
    // Ticked before toggled is connected, for the same reason: setFree would call refresh before
    // the total exists.
    m_freeBox->setChecked(m_isFree);
    connect(m_freeBox, &QCheckBox::toggled, this, [this](bool on) { setFree(on); });
    // The figures exist before any layout does. The row builders only place them, so refresh can
    // write to them whatever views a subclass has built.
    m_total = AppTypography::headlineSmall().withWeight(700).withColor(AppColors::primary).label(QString());
    m_total->setObjectName(QStringLiteral("totalCost"));
    m_total->setAlignment(Qt::AlignCenter);
    m_partsCost = approvalLabel(QString(), AppColors::textPrimary, 600);
    m_partsCost->setObjectName(QStringLiteral("partsCost"));
    m_laborCost = approvalLabel(QString(), AppColors::textPrimary, 600);
    m_laborCost->setObjectName(QStringLiteral("laborCostFigure"));
    m_approve = new BusyButton(QStringLiteral("ONAYLA VE ÇÖZ"), BusyButton::Spinner::replacesIcon);
    m_approve->setObjectName(QStringLiteral("approveButton"));
    m_approve->setButtonIcon(AppIcons::icon(QStringLiteral("check_circle"), Qt::white, 20));
    m_approve->setSpinnerColor(Qt::white);
    m_approve->setMinimumHeight(48);
    m_approve->setStyleSheet(QStringLiteral("QPushButton { background: #388E3C; color: white; font-weight: bold; "
                                            "border: none; border-radius: 10px; padding: 0 16px; }"
                                            "QPushButton:disabled { background: #81C784; }"));
    startsRequest(m_approve, [this] { return approveIssue(); });
}

ApprovalScreenBase::~ApprovalScreenBase() = default;

// m_parts, m_keys and the price fields go together by position: m_keys[i] is the key of the field
// that prices m_parts[i]. Code that reorders or removes a part has to keep all three in step.
void ApprovalScreenBase::setParts(QList<IssuePart> parts)
{
    m_parts = std::move(parts);
    m_keys.clear();
    m_priceFields.clear();
    for (int i = 0; i < m_parts.size(); ++i) {
        // The index keeps parts of the same name apart: two parts named "Halat" at positions 0 and
        // 1 get "Halat_0" and "Halat_1". With the name alone the second field would replace the
        // first in the hash.
        const QString key = AR::partKey(m_parts[i].name, i);
        auto* field = new FormTextField({.label = QStringLiteral("Birim Fiyat"),
                                         .validator = [this](const QString& t) {
                                             return m_isFree ? QString() : AR::unitPriceError(t);
                                         },
                                         .inputHints = Qt::ImhFormattedNumbersOnly});
        field->setObjectName(QStringLiteral("price_") + key);
        // A price of 0 counts as not yet entered and leaves the field empty; 12.5 is shown as
        // "12.5".
        field->setText(m_parts[i].price > 0 ? AR::decimalText(m_parts[i].price) : QString());
        connect(field, &FormTextField::textChanged, this, [this, i, field](const QString& text) {
            field->setErrorText(QString());
            // The position was captured when the field was built, so a field from an earlier,
            // longer list could still report one past the end of the present list.
            if (i < m_parts.size())
                m_parts[i].price = AR::amountOf(text);
            refresh();
        });
        m_keys.append(key);
        m_priceFields.insert(key, field);
    }
}

// Serves both the check box and callers such as restoreState. If the box differs, setChecked emits
// toggled and this method runs again with the same value; the inner call finds the box in step, so
// the recursion stops there.
void ApprovalScreenBase::setFree(bool free)
{
    m_isFree = free;
    if (m_freeBox->isChecked() != free)
        m_freeBox->setChecked(free);
    refresh();
}

// Prices come from the field texts, not from m_parts. Walking m_keys in order keeps each text at
// its part's position, which is how costsOf pairs them; a part without a field counts as "0.0".
AR::Costs ApprovalScreenBase::calculateCosts() const
{
    QStringList prices;
    for (const QString& key : m_keys)
        prices.append(m_priceFields.value(key) ? m_priceFields.value(key)->text() : QStringLiteral("0.0"));
    return AR::costsOf(m_isFree, m_parts, prices, m_labor->text());
}

// Brings the view in line with the fields and the free flag. The registered callbacks run last, so
// they see the new figures. Views built after the latest refresh keep their initial look until the
// next one.
void ApprovalScreenBase::refresh()
{
    // The guarded pointers turn null when a row is destroyed, so a row that is gone is passed
    // over.
    for (const QPointer<IssuePartItem>& item : std::as_const(m_partItems))
        if (item)
            item->setEditable(!m_isFree);
    const AR::Costs costs = calculateCosts();
    m_total->setText(m_isFree ? QStringLiteral("ÜCRETSİZ") : AR::moneyText(costs.totalCost));
    m_total->setStyleSheet(QStringLiteral("color: %1;").arg(m_isFree ? kApprovalGreen.name() : AppColors::primary.name()));
    m_partsCost->setText(AR::moneyText(costs.partsCost));
    m_laborCost->setText(AR::moneyText(costs.laborCost));
    for (const auto& refresher : std::as_const(m_refreshers))
        refresher();
}

// Places the price fields that setParts built. The rows are remembered in m_partItems so that
// refresh can lock them while the repair is free; an empty list gives just the given text.
QWidget* ApprovalScreenBase::partRows(const QString& emptyText)
{
    auto* box = new QWidget;
    auto* column = Box::column(box, {0, 0, 0, 0}, 4);
    if (m_parts.isEmpty()) {
        QLabel* none = approvalLabel(emptyText, AppColors::textSecondary);
        none->setObjectName(QStringLiteral("noParts"));
        column->addWidget(none);
        return box;
    }
    for (int i = 0; i < m_parts.size(); ++i) {
        auto* item = new IssuePartItem(m_parts[i], m_priceFields.value(m_keys[i]), !m_isFree);
        m_partItems.append(item);
        column->addWidget(item);
    }
    return box;
}

// Places the one shared labour field. A widget has a single parent, so a second call would pull
// the field out of the first row.
QWidget* ApprovalScreenBase::laborRow(bool withCaption)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("laborRow"));
    auto* column = Box::column(box, {0, 8, 0, 0}, 4);
    if (withCaption)
        column->addWidget(AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary).label(
            QStringLiteral("İşçilik Maliyeti")));
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(m_labor, 1);
    line->addWidget(approvalLabel(QStringLiteral("₺"), AppColors::textSecondary, 600));
    column->addLayout(line);
    return box;
}

QWidget* ApprovalScreenBase::freeRow(bool withSubtitle, const QString& caption)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 6, 0, 6}, 10);
    line->addWidget(m_freeBox, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary).label(caption));
    if (withSubtitle)
        texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("İşlem ücretsiz olarak gerçekleştirildi")));
    line->addLayout(texts, 1);
    return row;
}

// Builds the summary and registers a callback for what a free repair hides. Visibility is settled
// only by the next refresh, so a subclass calls refresh once its views are built.
QWidget* ApprovalScreenBase::costSummary(bool withVatNote)
{
    auto* box = new QWidget;
    auto* column = Box::column(box, {0, 4, 0, 4}, 6);
    column->addWidget(m_total);
    QLabel* vat = withVatNote ? AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                                    QStringLiteral("KDV dahil değildir"))
                              : nullptr;
    if (vat) {
        vat->setAlignment(Qt::AlignCenter);
        column->addWidget(vat);
    }
    auto* details = new QWidget;
    auto* detailColumn = Box::column(details, {0, 0, 0, 0});
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    detailColumn->addWidget(divider);
    detailColumn->addWidget(approvalAmountRow(QStringLiteral("Parça Maliyeti:"), m_partsCost));
    detailColumn->addWidget(approvalAmountRow(QStringLiteral("İşçilik Maliyeti:"), m_laborCost));
    column->addWidget(details);
    // The callback lives as long as the screen, but the widgets may go earlier, hence the guards.
    // Without the VAT note its guard is null from the start and is skipped.
    QPointer<QWidget> guard(details);
    QPointer<QLabel> vatGuard(vat);
    addRefresher([this, guard, vatGuard] {
        if (guard)
            guard->setVisible(!m_isFree);
        if (vatGuard)
            vatGuard->setVisible(!m_isFree);
    });
    return box;
}

QWidget* ApprovalScreenBase::approveButtonView()
{
    return m_approve;
}

// Creates the scroll area as a child of the host but puts it in no layout; the caller adds
// scrollArea() itself. The area is kept in m_scroll, from which the scroll offset is saved and
// restored.
QVBoxLayout* ApprovalScreenBase::scrollingColumn(QWidget* host, const QColor& ground)
{
    m_scroll = new QScrollArea(host);
    m_scroll->setObjectName(QStringLiteral("approvalScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("approvalContent"));
    // The id selector keeps the background on this widget; a bare rule would pass down to the
    // cards and fields inside.
    content->setStyleSheet(QStringLiteral("#approvalContent { background: %1; }").arg(ground.name()));
    m_scroll->setWidget(content);
    auto* column = Box::column(content, {16, 16, 16, 16}, 12);
    return column;
}

// Index 0 is the form and index 1 the ring. The desktop gets no second page, and the form column
// is handed back through the reference.
QWidget* ApprovalScreenBase::pageStack(const QColor& ground, QVBoxLayout*& column)
{
    auto* host = new QWidget;
    m_pages = new QStackedLayout(host);
    auto* page = new QWidget;
    auto* pageLayout = Box::column(page, {0, 0, 0, 0});
    column = scrollingColumn(page, ground);
    pageLayout->addWidget(scrollArea());
    m_pages->addWidget(page);
    if (!isDesktop())
        m_pages->addWidget(new LoadingIndicator(40));
    return host;
}

void ApprovalScreenBase::showBusyPage(bool busy)
{
    // The count test makes this do nothing on the desktop and for a screen that never called
    // pageStack.
    if (m_pages && m_pages->count() > 1)
        m_pages->setCurrentIndex(busy ? 1 : 0);
}

// The flag is stored before busyChanged runs, because overrides read it through isBusy().
void ApprovalScreenBase::setBusy(bool busy)
{
    m_busy = busy;
    m_approve->setBusy(busy);
    busyChanged();
}

bool ApprovalScreenBase::validate()
{
    bool ok = true;
    // a free repair validates no amounts; each field shows its own message
    ok = m_labor->validate() && ok;
    // validate() stands to the left of && so that it runs for each field even after one has
    // failed. The other way round, the first bad field would hide the messages of those after it.
    for (const QString& key : std::as_const(m_keys))
        ok = m_priceFields.value(key)->validate() && ok;
    return ok;
}

OwnedTask<void> ApprovalScreenBase::approveIssue()
{
    // also while a screen still loads what it approves
    if (m_busy)
        co_return;
    if (!validate())
        co_return;
    // The screen can be destroyed while the request is under way, so self is tested after the wait
    // before members are used.
    QPointer<ApprovalScreenBase> self(this);
    // Set before the wait, so a second press during the request returns at the m_busy test.
    setBusy(true);
    // A local copy, since the success line below is logged before it is known whether the screen
    // still exists.
    const QString id = m_issue.id.value_or(QString());
    try {
        if (!m_service)
            throw std::runtime_error("Arıza servisi yok");
        // Costs are fixed from the texts before anything is sent. An empty labour field goes on as
        // no value, while a free repair sends 0.0.
        const AR::Costs costs = calculateCosts();
        // a free repair is approved without labour: nothing is charged for it
        const std::optional<double> labour = m_isFree ? std::optional<double>(0.0) : AR::optionalAmountOf(m_labor->text());
        // Must come before sendApproval, which reads parts(): the list it stores then carries the
        // prices as they now stand in the fields.
        for (int i = 0; i < m_parts.size(); ++i)
            m_parts[i].price = AR::amountOf(m_priceFields.value(m_keys[i]) ? m_priceFields.value(m_keys[i])->text()
                                                                            : QStringLiteral("0.0"));
        co_await sendApproval(labour, costs);
        Logger::info(QStringLiteral("Issue %1 approved successfully using approveIssue method").arg(id));
        if (!self)
            co_return;
        showSuccess(QStringLiteral("Arıza başarıyla onaylandı"));
        setBusy(false);
        if (isDesktop()) {
            if (routes())
                routes()->navigateToPendingApproval();
        } else if (PageNavigator* navigator = pages()) {
            navigator->pop();
        }
        co_return;
    } catch (const std::exception& e) {
        Logger::error(m_name + QStringLiteral(" - Error approving issue"), e);
        if (self)
            showError(QStringLiteral("Hata: ") + Logger::errorText(e));
    }
    // Reached only after a failure: the form becomes usable again with its texts untouched, so the
    // manager can retry.
    if (self)
        setBusy(false);
}

// Restoring waits for the first frame, when the subclass's constructor has built the scroll area
// and the price fields.
void ApprovalScreenBase::onFirstFrame()
{
    restoreState();
}

void ApprovalScreenBase::onLeave()
{
    saveState();
}

// The issue id is stored with the values because restoreState compares it before applying them.
// Without a scroll area the offset is 0.0.
QVariantMap ApprovalScreenBase::savedState() const
{
    QVariantMap state{{QStringLiteral("laborCost"), m_labor->text()},
                      {QStringLiteral("remark"), m_remark->text()},
                      {QStringLiteral("isFree"), m_isFree},
                      {QStringLiteral("scrollOffset"), m_scroll ? double(m_scroll->verticalScrollBar()->value()) : 0.0},
                      {QStringLiteral("issueId"), m_issue.id.value_or(QString())}};
    addSavedState(state);
    return state;
}

void ApprovalScreenBase::saveState()
{
    if (!isDesktop() || !routes())
        return;
    // A failure here is logged and goes no further, so it does not stop the user from leaving.
    try {
        // the screen's own entry: the pending list the approval returns to is a newer one
        if (m_ownEntry)
            routes()->updateStateForEntry(*m_ownEntry, savedState());
    } catch (const std::exception& e) {
        Logger::error(m_name + QStringLiteral(": Error saving state: ") + Logger::errorText(e));
    }
}

void ApprovalScreenBase::restoreState()
{
    if (!isDesktop() || !routes())
        return;
    try {
        // The screen's own entry is preferred; the current state is only the fallback when no
        // entry id was known at construction.
        const std::optional<QVariantMap> saved =
            m_ownEntry ? routes()->stack().stateOfEntry(*m_ownEntry) : routes()->getCurrentNavigationState();
        // State saved for another issue is dropped: with "42" saved and issue "57" open, the
        // fields keep the values from the issue.
        if (!saved || saved->isEmpty() || !m_issue.id ||
            saved->value(QStringLiteral("issueId")) != QVariant(*m_issue.id))
            return;
        Logger::info(m_name + QStringLiteral(": State restored from navigation"));
        // Tells three cases apart: a missing key leaves the field alone, a null value empties it,
        // and a value of another type throws. The throw ends the restoring in the catch below, and
        // what was set before it stays.
        const auto text = [&saved](const char* key) -> std::optional<QString> {
            const QString k = QLatin1String(key);
            if (!saved->contains(k))
                return std::nullopt;
            const QVariant v = saved->value(k);
            if (!v.isValid() || v.isNull())
                return QString();
            if (v.metaType().id() != QMetaType::QString)
                throw std::runtime_error(std::string(key) + " is not text");
            return v.toString();
        };
        if (const auto labour = text("laborCost"))
            m_labor->setText(*labour);
        if (const auto remark = text("remark"))
            m_remark->setText(*remark);
        // A missing or null flag leaves the value taken from the issue's payment status.
        const QVariant free = saved->value(QStringLiteral("isFree"));
        if (free.isValid() && !free.isNull()) {
            if (free.metaType().id() != QMetaType::Bool)
                throw std::runtime_error("isFree is not a flag");
            setFree(free.toBool());
        }
        const QVariant offset = saved->value(QStringLiteral("scrollOffset"));
        if (offset.canConvert<double>() && offset.toDouble() > 0 && m_scroll) {
            QPointer<QScrollArea> scroll(m_scroll);
            const int to = int(offset.toDouble());
            // Put off to the next turn of the event loop, because a scroll bar clamps to its range
            // and that is not yet known before the content is laid out. With this as context, the
            // timer is dropped if the screen goes first.
            QTimer::singleShot(0, this, [scroll, to] {
                if (scroll)
                    scroll->verticalScrollBar()->setValue(to);
            });
        }
    } catch (const std::exception& e) {
        Logger::error(m_name + QStringLiteral(": Error restoring state: ") + Logger::errorText(e));
    }
}
