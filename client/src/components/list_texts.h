#pragma once

// The texts a list says of its rows by their noun ("Asansör"): the count
// badge "12 Asansör", the footer "50 / 120 asansör yüklendi", the empty view
// "Asansör Bulunamadı" over "Arama kriterlerinize uygun asansör
// bulunamadı.", and on the small screen "Asansör Ara..." and "Asansör
// bulunamadı" (filtered or not). A list whose words differ sets them after.
// Its exports say "Çıktı alınacak asansör bulunamadı", "asansör işlendi",
// "Asansör verileri hazırlanıyor..." and "Asansör verileri işleniyor...".
//
//   ListScreenView::Options o;
//   nameListRows(o, "Asansör", "elevator");

#include "components/list_screen.h"

#include <QString>

struct ListExportFile;

void nameListRows(ListScreenView::Options& options, const QString& noun, const QString& emptyIcon);
// The list's "PDF" and "Excel" actions; `run(excel)` starts the one tapped.
QList<ListAction> exportActions(const std::function<void(bool excel)>& run);
void nameExportRows(ListExportFile& file, const QString& noun);
