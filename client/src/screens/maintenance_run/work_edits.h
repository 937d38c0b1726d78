#pragma once

#include "models/replaced_part.h"
#include "screens/onsite/onsite_kit.h"
#include "utils/owned_task.h"

#include <QList>
#include <QString>

#include <functional>

class DetailCard;
class QWidget;

// The edits the two work pages (a maintenance being carried out, an issue
// being resolved) make alike, whatever state holds them.
namespace WorkEdits {

// The replaced-parts card over `parts`: "Malzeme Ekle" takes the typed part
// (none without a name), a delete takes its part out; the page redraws after
// each change. `parts` lives as long as the page.
DetailCard* partsCard(OnSiteKit::PartsEditor& editor, QList<ReplacedPart>& parts, QWidget* page,
                      std::function<void()> redraw);

// "Değişikliği Onayla": whether the item's state is to change from `current`
// to `next`. Ends with the page.
OwnedTask<bool> confirmMarkChange(QWidget* page, QString current, QString next);

} // namespace WorkEdits
