/*
 * Describes how one ManagerActivityItem becomes a table row and builds the model and view that
 * show it. Each column pairs its header data with a function that makes the cell, taking the
 * fallback texts from ActivityLabels. The caller makes the model first and then passes it to
 * makeView.
 */
#include "screens/home/activity_table.h"

#include "screens/home/activity_labels.h"

#include <limits>

namespace ActivityTable {

// Shows the time as createdAt holds it, without converting the zone. Seconds are dropped, and an
// invalid time gives an empty text.
QString timeText(const ManagerActivityItem& item)
{
    return item.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// The caller chooses the wording of the type column: typeLabel is copied into that column's
// function and called whenever a cell is made, so it must be callable. The shown limit is half the
// int maximum, 1073741823, so even doubling it would not overflow an int.
Model* makeModel(TypeLabel typeLabel, QObject* parent)
{
    using Column = Model::Column;
    // The cell has an icon and no text. fromRgba keeps the colour's alpha, which the QColor
    // constructor taking a QRgb would ignore.
    const auto icon = [](const ManagerActivityItem& a) {
        return TableCell::withIcon(a.getIcon(), QString(), QColor::fromRgba(a.getColor()));
    };
    const auto center = Qt::AlignCenter;
    auto* model = new Model(
        {
            Column{{"icon", "İkon", 0, 56, false, false, center}, icon},
            Column{{"title", "Başlık", 12},
                   [](const ManagerActivityItem& a) { return TableCell::plain(a.title, QColor(), true); }},
            Column{{"message", "Mesaj", 18}, [](const ManagerActivityItem& a) { return TableCell::plain(a.message); }},
            Column{{"notificationType", "İşlem Tipi", 12},
                   [typeLabel](const ManagerActivityItem& a) { return TableCell::plain(typeLabel(a.notificationType)); }},
            Column{{"entityType", "Varlık Tipi", 6},
                   [](const ManagerActivityItem& a) {
                       return TableCell::plain(ActivityLabels::entityTypeLabel(a.entityType));
                   }},
            Column{{"entityName", "Varlık Adı", 12},
                   [](const ManagerActivityItem& a) {
                       return TableCell::plain(ActivityLabels::entityNameText(a.entityName));
                   }},
            Column{{"actor", "İşlemi Yapan", 12},
                   [](const ManagerActivityItem& a) { return TableCell::plain(ActivityLabels::actorText(a.userName)); }},
            Column{{"time", "Tarih", 12}, [](const ManagerActivityItem& a) { return TableCell::plain(timeText(a)); }},
        },
        parent);
    model->setShowRowNumbers(true);
    // Every row the owner holds is shown; the feed grows by its own pages.
    model->setShownLimit(std::numeric_limits<int>::max() / 2);
    return model;
}

// The object name is fixed, so two of these views under one parent cannot be told apart by name.
DataTableView* makeView(Model* model, QWidget* parent)
{
    auto* view = new DataTableView(model, parent);
    view->setObjectName(QStringLiteral("activityTable"));
    return view;
}

} // namespace ActivityTable
