#pragma once

#include "components/data_table.h"
#include "models/manager_activity_item.h"

#include <QString>

#include <functional>

// The nine-column table of activities of the manager home and of the feed:
// "#", "İkon", "Başlık", "Mesaj", "İşlem Tipi", "Varlık Tipi", "Varlık Adı",
// "İşlemi Yapan", "Tarih". Rows stay in the order they are given (the owner
// sorts), every row is shown, and the view takes its content's height inside
// the page scroll of its owner.
namespace ActivityTable {

using TypeLabel = std::function<QString(const QString& notificationType)>;
using Model = RowTableModel<ManagerActivityItem>;

Model* makeModel(TypeLabel typeLabel, QObject* parent);
DataTableView* makeView(Model* model, QWidget* parent = nullptr);

// "dd/MM/yyyy HH:mm" of the item's (Turkish) time.
QString timeText(const ManagerActivityItem& item);

} // namespace ActivityTable
