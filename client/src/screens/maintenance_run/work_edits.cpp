#include "screens/maintenance_run/work_edits.h"

#include "components/detail_card.h"
#include "components/question_dialog.h"
#include "screens/maintenance_run/maintenance_run_state.h"

namespace WorkEdits {

DetailCard* partsCard(OnSiteKit::PartsEditor& editor, QList<ReplacedPart>& parts, QWidget* page,
                      std::function<void()> redraw)
{
    const auto remove = [&parts, redraw](int position) {
        if (position < 0 || position >= parts.size())
            return;
        parts.removeAt(position);
        redraw();
    };
    const auto add = [&editor, &parts, page, redraw] {
        if (editor.take(page, [&parts](const QString& name, const QString& quantity, const QString& unit) {
                return MaintenanceRunState::appendPart(parts, name, quantity, unit);
            }))
            redraw();
    };
    return editor.card(parts, page, remove, add);
}

OwnedTask<bool> confirmMarkChange(QWidget* page, QString current, QString next)
{
    const Question question{
        .title = QStringLiteral("Değişikliği Onayla"),
        .text = QStringLiteral("Bu öğenin durumunu \"%1\" iken \"%2\" olarak değiştirmek istediğinizden emin misiniz?")
                    .arg(current, next),
        .yes = QStringLiteral("Evet"),
        .no = QStringLiteral("İptal Et")};
    co_return co_await askQuestion(page, question);
}

} // namespace WorkEdits
