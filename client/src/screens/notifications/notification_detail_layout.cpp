/*
 * Decides which cards a notification gets and where they stand. buildContent puts the main card
 * first and asks NotificationDetailRules for the branch; the general branch gets a row of its own,
 * the others collect their cards into left, right and below lists. These become two equal columns
 * or one stack, with the below cards at full width underneath. Card builders may return nullptr,
 * which is dropped while collecting. A collected card has no parent until a layout of the content
 * takes it, so each list must be laid out in full.
 */
#include "screens/notifications/notification_detail_layout.h"

#include "layouts/box_layouts.h"
#include "screens/notifications/notification_cards.h"
#include "screens/notifications/notification_detail_rules.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace NotificationDetailLayout {

namespace {

namespace LayoutRules = NotificationDetailRules;
using LayoutBranch = NotificationDetailRules::Branch;
using CardList = QList<QWidget*>;

// The chosen cards by place, each list in display order from the top. In the narrow form right
// simply follows left; below comes last in both forms.
struct LayoutColumns {
    CardList left;
    CardList right;
    CardList below;
};

// Accepts a builder's result as it comes. The lists are filled through here, so the loops that add
// their widgets to a layout need no null check.
void layoutAdd(CardList& list, QWidget* card)
{
    if (card)
        list.append(card);
}

// The layout returned has no parent; the caller must add it to another layout. The closing stretch
// keeps the cards together at the top when the other column is taller.
QVBoxLayout* layoutColumn(const CardList& cards)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (QWidget* card : cards)
        column->addWidget(card);
    column->addStretch(1);
    return column;
}

// The customer? elevator? building? technician? cards beside a work card.
LayoutColumns layoutWork(const NotificationCardContext& c, QWidget* workCard)
{
    const auto& rd = c.detail.relatedData;
    LayoutColumns cols;
    layoutAdd(cols.left, workCard);
    // The checks treat a null record as absent. Passing one does not guarantee a card, since the
    // builder can still return nullptr.
    if (LayoutRules::hasCustomerInfo(rd))
        layoutAdd(cols.left, NotificationCards::customerCard(c));
    if (LayoutRules::hasElevatorInfo(rd))
        layoutAdd(cols.right, NotificationCards::elevatorCard(c));
    if (LayoutRules::hasBuildingInfo(rd))
        layoutAdd(cols.right, NotificationCards::buildingInfoCard(c));
    if (LayoutRules::hasTechnicianInfo(rd))
        layoutAdd(cols.right, NotificationCards::technicianCard(c));
    return cols;
}

// Maps a branch to its cards, in display order. The records are checked again here because
// chooseBranch tests only what a branch depends on: maintenanceStarted needs related data, but no
// particular record in it.
LayoutColumns layoutColumnsFor(const NotificationCardContext& c, LayoutBranch branch)
{
    using namespace NotificationCards;
    const auto& rd = c.detail.relatedData;
    LayoutColumns cols;
    switch (branch) {
    case LayoutBranch::transfer:
        layoutAdd(cols.left, transferInfoCard(c));
        layoutAdd(cols.left, oldCustomerCard(c));
        layoutAdd(cols.right, newCustomerCard(c));
        // A bulk transfer lists its buildings; the other transfer kinds show a single one.
        layoutAdd(cols.right, c.detail.notificationType == u"customer_transfer_bulk" ? transferredBuildingsCard(c)
                                                                                     : transferredBuildingCard(c));
        if (LayoutRules::hasContractInfo(rd))
            layoutAdd(cols.right, contractCard(c));
        if (LayoutRules::hasTechnicianInfo(rd))
            layoutAdd(cols.right, technicianCard(c));
        return cols;
    case LayoutBranch::issueAssigned: return layoutWork(c, issueAssignedCard(c));
    case LayoutBranch::issueReported: return layoutWork(c, issueReportedCard(c));
    case LayoutBranch::maintenanceStarted: return layoutWork(c, maintenanceStartedCard(c));
    case LayoutBranch::maintenanceScheduled: return layoutWork(c, maintenanceScheduledCard(c));
    case LayoutBranch::maintenanceCompleted: return layoutWork(c, maintenanceCompletedCard(c));
    case LayoutBranch::issueResolved: return layoutWork(c, issueResolvedCard(c));
    case LayoutBranch::elevatorUpdate:
        // Reuses the work layout with the general information card in the place of the work card;
        // the contract then follows the customer at the left.
        cols = layoutWork(c, notificationInfoCard(c));
        if (LayoutRules::hasContractInfo(rd))
            layoutAdd(cols.left, contractCard(c));
        return cols;
    case LayoutBranch::priceUpdate:
        layoutAdd(cols.left, elevatorPriceUpdateCard(c));
        if (LayoutRules::hasElevatorInfo(rd))
            layoutAdd(cols.right, elevatorCard(c));
        if (LayoutRules::hasBuildingInfo(rd))
            layoutAdd(cols.right, buildingInfoCard(c));
        return cols;
    case LayoutBranch::coordinateUpdate:
        layoutAdd(cols.left, coordinateNotificationInfoCard(c));
        if (LayoutRules::hasCustomerInfo(rd))
            layoutAdd(cols.left, customerCard(c));
        if (LayoutRules::hasContractInfo(rd))
            layoutAdd(cols.left, contractCard(c));
        layoutAdd(cols.right, coordinateInfoCard(c));
        if (LayoutRules::hasBuildingInfo(rd))
            layoutAdd(cols.right, buildingInfoCard(c));
        if (LayoutRules::hasTechnicianInfo(rd))
            layoutAdd(cols.right, technicianCard(c));
        return cols;
    case LayoutBranch::detailed: {
        // An activation gathers its contracts and buildings in one card at the right. The single
        // contract, building and technician cards and the full-width lists are left out for it.
        const bool activation = LayoutRules::isCustomerActivatedNotification(c.detail);
        const bool lists = LayoutRules::hasContractsInfo(rd) || LayoutRules::hasBuildingsInfo(rd);
        layoutAdd(cols.left, notificationInfoCard(c));
        if (LayoutRules::hasCustomerInfo(rd))
            layoutAdd(cols.left, customerCard(c));
        if (LayoutRules::hasContractInfo(rd) && !activation)
            layoutAdd(cols.left, contractCard(c));
        if (activation) {
            if (lists)
                layoutAdd(cols.right, relatedContractsAndBuildingsCard(c));
        } else {
            if (LayoutRules::hasBuildingInfo(rd))
                layoutAdd(cols.right, buildingInfoCard(c));
            if (LayoutRules::hasTechnicianInfo(rd))
                layoutAdd(cols.right, technicianCard(c));
        }
        // A filled elevators list wins over a single elevator. When contracts or buildings are
        // listed this step is skipped, and outside an activation the next one adds elevatorsCard,
        // so that card cannot appear twice.
        if ((LayoutRules::hasElevatorInfo(rd) || LayoutRules::hasElevatorsInfo(rd)) && !lists)
            layoutAdd(cols.below, LayoutRules::hasElevatorsInfo(rd) ? elevatorsCard(c) : elevatorCard(c));
        if (lists && !activation) {
            layoutAdd(cols.below, contractsCard(c));
            layoutAdd(cols.below, buildingsCard(c));
            layoutAdd(cols.below, elevatorsCard(c));
        }
        return cols;
    }
    // buildContent lays this branch out through layoutGeneralRow, so no columns are filled.
    case LayoutBranch::general:
        break;
    }
    return cols;
}

// Branch 12: the related entity and data beside the user card.
QLayout* layoutGeneralRow(const NotificationCardContext& c, bool twoColumns)
{
    const NotificationDetail& d = c.detail;
    if (!d.entityId && !d.relatedData && !d.userInfo)
        return nullptr;
    CardList wide;
    if (d.entityId)
        layoutAdd(wide, NotificationCards::relatedEntityCard(c));
    if (d.relatedData && !d.relatedData->isEmpty())
        layoutAdd(wide, NotificationCards::relatedDataCard(c));
    QWidget* user = NotificationCards::userInfoCard(c);
    // The two layout types have no common type for the conditional, hence the cast to their base.
    QBoxLayout* row = twoColumns ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    if (!wide.isEmpty()) {
        auto* column = new QVBoxLayout;
        column->setSpacing(16);
        for (QWidget* card : wide)
            column->addWidget(card, 1);
        // In a row the entity and data cards get two thirds of the width and the user card one
        // third, about 600 and 300 of 900 px. Stacked, the same factors share out spare height.
        row->addLayout(column, 2);
    }
    if (user)
        row->addWidget(user, 1);
    return row;
}

} // namespace

// Returns a widget without a parent, so the caller owns it. twoColumns affects the arrangement
// only; the choice of cards is the same in both forms.
QWidget* buildContent(const NotificationCardContext& c, const QString& notificationId, bool twoColumns)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("notificationDetailContent"));
    auto* column = Box::column(content, {16, 16, 16, 0}, 16);
    column->addWidget(NotificationCards::mainCard(c, notificationId, QStringLiteral("dd/MM/yyyy HH:mm")));

    const LayoutBranch branch = LayoutRules::chooseBranch(c.detail);
    // Keeps the chosen branch readable on the finished widget.
    content->setProperty("branch", LayoutRules::branchName(branch));
    if (branch == LayoutBranch::general) {
        if (QLayout* row = layoutGeneralRow(c, twoColumns))
            column->addLayout(row);
    } else {
        const LayoutColumns cols = layoutColumnsFor(c, branch);
        if (twoColumns) {
            auto* row = new QHBoxLayout;
            row->setSpacing(16);
            row->addLayout(layoutColumn(cols.left), 1);
            row->addLayout(layoutColumn(cols.right), 1);
            column->addLayout(row);
        } else {
            for (QWidget* card : cols.left + cols.right)
                column->addWidget(card);
        }
        for (QWidget* card : cols.below)
            column->addWidget(card);
    }
    // The content has no bottom margin, so this gap ends the page; the stretch takes what height
    // is left over.
    column->addSpacing(32);
    column->addStretch(1);
    return content;
}

} // namespace NotificationDetailLayout
