/*
 * Builds a contract's change history as a column of widgets. The constructor puts a loading
 * indicator in the column and starts load(), which ends in showChanges() or showMessage(). Both
 * empty the column through clear() first, so the indicator, the entries and a message replace one
 * another. A click on an entry's card leads to showChangeDetails(), which passes the change's JSON
 * to the recursive buildDetailsList(). Those two use no timeline state and work without a
 * timeline.
 */
#include "screens/contracts/contract_changes_timeline.h"

#include "layouts/box_layouts.h"
#include "components/elided_line_label.h"

#include "components/app_dialog.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "screens/contracts/contract_timeline_format.h"
#include "services/contract_change_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kTimelineGrey = QColor::fromRgba(0xFF757575);
const QColor kTimelineDark = QColor::fromRgba(0xFF333333);

// The height is only a minimum: a connector added with a stretch grows down the rail, one added
// without it stays short.
QFrame* timelineConnector(const char* name, int minimumHeight)
{
    auto* line = new QFrame;
    line->setObjectName(QString::fromLatin1(name));
    line->setFixedWidth(2);
    line->setMinimumHeight(minimumHeight);
    line->setStyleSheet(QStringLiteral("QFrame { background: %1; }")
                            .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 20))));
    return line;
}

// The value takes all the width the label leaves and wraps within it. Both are aligned to the top,
// so the label stays beside the first line of a long value.
QWidget* timelineDetailRow(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("changeDetailRow"));
    auto* line = Box::row(row, {0, 3, 0, 3}, 12);
    QLabel* name = AppTypography::bodyMedium().withColor(kTimelineGrey).label(label);
    name->setObjectName(QStringLiteral("changeDetailLabel"));
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->addWidget(name, 0, Qt::AlignTop);
    QLabel* text = AppTypography::bodyMedium().withColor(kTimelineDark).withWeight(500).label(value);
    text->setObjectName(QStringLiteral("changeDetailValue"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignRight | Qt::AlignTop);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(text, 1);
    return row;
}

} // namespace

ContractChangesTimeline::ContractChangesTimeline(ContractChangeService& service, QString contractId, QWidget* parent)
    : QWidget(parent), m_service(service), m_contractId(std::move(contractId)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("contractChangesTimeline"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    // The indicator is already in the column when load() starts, so either outcome finds it there
    // and clear() removes it. The callback is empty because load() shows its own result.
    QCoro::connect(load(), this, [] {});
}

OwnedTask<void> ContractChangesTimeline::load()
{
    // The widget can be destroyed while the request is awaited. The pointer then reads null, and
    // no member may be touched after that.
    QPointer<ContractChangesTimeline> self(this);
    try {
        const QList<ContractChange> changes = co_await m_service.getContractChanges(m_contractId);
        if (!self)
            co_return;
        showChanges(changes);
    } catch (...) {
        // Logged before the check, so a failure is recorded even when the widget is gone. The
        // handler also covers showChanges(): an exception while entries are being built replaces
        // the partial list by the message.
        Logger::error(QStringLiteral("Error loading contract changes"), std::current_exception());
        if (self)
            showMessage(QStringLiteral("Değişiklikler yüklenirken hata oluştu"), true);
    }
}

// m_cards points at cards that live inside the entry widgets, so it is emptied before they are
// deleted. takeAt() hands over the layout item, and deleting that does not delete its widget,
// hence the two deletes.
void ContractChangesTimeline::clear()
{
    m_cards.clear();
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void ContractChangesTimeline::showChanges(const QList<ContractChange>& changes)
{
    m_changes = changes;
    m_loaded = true;
    clear();
    if (changes.isEmpty()) {
        showMessage(QStringLiteral("Henüz sözleşme değişikliği bulunmuyor"), false);
        return;
    }
    for (int i = 0; i < changes.size(); ++i) {
        // A copy, because the click handler below captures it and runs long after this loop.
        const ContractChange change = changes[i];
        auto* item = new QWidget;
        item->setObjectName(QStringLiteral("contractChangeItem"));
        auto* row = Box::row(item, {0, 0, 0, 0}, 12);
        // The rail: a line from the entry above, the node, a line to the entry below.
        auto* rail = new QVBoxLayout;
        rail->setContentsMargins(0, 0, 0, 0);
        // No spacing, so that the lines touch the node.
        rail->setSpacing(0);
        // The first entry has no line above but gets the same 10 pixels, so its node sits as far
        // down as the others. With three entries the first has only a lower line, the second both,
        // the third only an upper one; a single entry has neither.
        if (i > 0)
            rail->addWidget(timelineConnector("timelineLineAbove", 10), 0, Qt::AlignHCenter);
        else
            rail->addSpacing(10);
        auto* node = new IconView(ContractTimelineFormat::iconFor(change.getIconName()), AppColors::primary, 18);
        node->setObjectName(QStringLiteral("timelineNode"));
        // A fixed square of 34 with a radius of 17, half its side, is drawn as a circle.
        node->setFixedSize(34, 34);
        node->setAlignment(Qt::AlignCenter);
        node->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 2px solid %2; border-radius: 17px; }")
                                .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 10)),
                                     AppColors::css(AppColors::primary)));
        rail->addWidget(node, 0, Qt::AlignHCenter);
        if (i + 1 < changes.size())
            rail->addWidget(timelineConnector("timelineLineBelow", 10), 1, Qt::AlignHCenter);
        else
            rail->addStretch(1);
        row->addLayout(rail);

        auto* card = new ClickableFrame;
        card->setObjectName(QStringLiteral("contractChangeCard"));
        card->setCursor(Qt::PointingHandCursor);
        card->setStyleSheet(QStringLiteral("#contractChangeCard { background: white; border: 1px solid %1; border-radius: 8px; }")
                                .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 20))));
        auto* texts = Box::column(card, {12, 10, 12, 10}, 3);
        QString message;
        // A change whose message cannot be formed falls back to the name of its type. Without this
        // handler the exception would reach load() and one bad entry would cost the whole list.
        try {
            message = change.getFormattedMessage();
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Contract change not readable: ") + change.id(), e);
            message = ContractTimelineFormat::changeTypeDisplayName(change.changeType());
        }
        auto* sentence = new ElidedLineLabel(message, 40);
        // The label may cut the sentence short; the tooltip carries the full text.
        sentence->setToolTip(message);
        sentence->setObjectName(QStringLiteral("contractChangeMessage"));
        sentence->setFont(AppTypography::bodyMedium().withWeight(500).font());
        sentence->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::textPrimary)));
        texts->addWidget(sentence);
        QLabel* date = AppTypography::bodySmall().withColor(kTimelineGrey).label(change.getFormattedDate());
        date->setObjectName(QStringLiteral("contractChangeDate"));
        texts->addWidget(date);
        QPointer<ContractChangesTimeline> self(this);
        connect(card, &ClickableFrame::clicked, this, [self, change] {
            // The dialog opens over the whole window, not just over the timeline's own area.
            if (self)
                showChangeDetails(change, self->window());
        });
        auto* cardColumn = new QVBoxLayout;
        // The gap between cards, 8 below one and 4 above the next, lies inside the entry widgets
        // and not between them. The rail spans it, so the connectors of neighbouring entries meet.
        // Spacing on m_column would break the line.
        cardColumn->setContentsMargins(0, 4, 0, 8);
        cardColumn->addWidget(card);
        row->addLayout(cardColumn, 1);
        m_cards.append(card);
        m_column->addWidget(item);
    }
}

void ContractChangesTimeline::showMessage(const QString& text, bool error)
{
    // Set for an error as well: isLoaded() tells that the wait is over, not that the changes were
    // read.
    m_loaded = true;
    clear();
    auto* box = new QLabel(text);
    box->setObjectName(QStringLiteral("contractChangesMessage"));
    box->setAlignment(Qt::AlignCenter);
    box->setWordWrap(true);
    box->setFont(AppTypography::bodyMedium().font());
    box->setStyleSheet(error ? QStringLiteral("QLabel { color: %1; padding: 12px; }").arg(AppColors::error.name())
                             : QStringLiteral("QLabel { color: %1; background: white; border: 1px solid %2; "
                                              "border-radius: 8px; padding: 16px; }")
                                   .arg(AppColors::css(kTimelineGrey),
                                        AppColors::css(AppColors::withOpacity(AppColors::primary, 20))));
    m_column->addWidget(box);
}

// QJsonObject iterates in key order, so the rows come sorted by key. A nested object becomes a
// titled block filled by a call to this same method: {"a": 1, "b": {"c": 2}} gives a row for a,
// then a block titled from b holding one row for c.
void ContractChangesTimeline::buildDetailsList(const QJsonObject& details, QVBoxLayout* column)
{
    for (auto it = details.begin(); it != details.end(); ++it) {
        const QString key = it.key();
        // Tested before the value's kind, so a key with this ending is left out at every depth,
        // even when it holds an object.
        if (key.endsWith(QLatin1String("_id")))
            continue;
        if (it.value().isObject()) {
            QLabel* heading = AppTypography::bodySmall().withWeight(600).withColor(AppColors::primary).label(
                ContractTimelineFormat::formatKey(key));
            heading->setObjectName(QStringLiteral("changeDetailBlockTitle"));
            column->addSpacing(6);
            column->addWidget(heading);
            auto* box = new QFrame;
            box->setObjectName(QStringLiteral("changeDetailBlock"));
            box->setStyleSheet(QStringLiteral("#changeDetailBlock { background: #F5F5F5; border-radius: 6px; }"));
            auto* inner = Box::column(box, {10, 6, 10, 6}, 0);
            buildDetailsList(it.value().toObject(), inner);
            column->addWidget(box);
            // Arrays and plain values are not objects and go to formatValue() as a single row.
            continue;
        }
        column->addWidget(timelineDetailRow(ContractTimelineFormat::formatKey(key),
                                            ContractTimelineFormat::formatValue(key, it.value())));
    }
}

AppDialog* ContractChangesTimeline::showChangeDetails(const ContractChange& change, QWidget* parent)
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Değişiklik Detayları"),
                                  .titleColor = AppColors::primary,
                                  .dismissible = true,
                                  .width = 480},
                                 parent);
    dialog->setObjectName(QStringLiteral("contractChangeDetailsDialog"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contractChangeDetails"));
    auto* column = Box::column(content, {0, 0, 16, 0}, 2);
    column->addWidget(timelineDetailRow(QStringLiteral("Değişiklik Türü"),
                                        ContractTimelineFormat::changeTypeDisplayName(change.changeType())));
    column->addWidget(timelineDetailRow(QStringLiteral("Tarih"), change.getFormattedDate()));
    // The heading appears only when the change carries details; type and date are shown in any
    // case.
    if (!change.changeDetails().isEmpty()) {
        column->addSpacing(10);
        QLabel* heading = AppTypography::titleSmall().withWeight(600).withColor(AppColors::primary).label(
            QStringLiteral("Detaylar"));
        heading->setObjectName(QStringLiteral("changeDetailsHeading"));
        column->addWidget(heading);
        buildDetailsList(change.changeDetails(), column);
    }
    // Keeps the rows together at the top when the dialog is taller than they are.
    column->addStretch(1);
    auto* scroll = verticalScrollArea(content, dialog);
    // white like the dialog, whatever the page ground is
    QPalette white = scroll->viewport()->palette();
    white.setColor(QPalette::Window, Qt::white);
    scroll->viewport()->setPalette(white);
    // The palette's Window colour is painted only by a widget that fills its own background, so
    // viewport and content need this flag as well as the palette.
    scroll->viewport()->setAutoFillBackground(true);
    content->setPalette(white);
    content->setAutoFillBackground(true);
    // Read after all rows are in, since the hint depends on them. A content height of 200 asks for
    // 208; one of 700 is capped at 420 and the rest scrolls.
    scroll->setMinimumHeight(std::min(420, content->sizeHint().height() + 8));
    dialog->setContent(scroll);
    QPushButton* close = dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    close->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppColors::css(AppColors::primary)));
    dialog->openAndForget();
    return dialog;
}
