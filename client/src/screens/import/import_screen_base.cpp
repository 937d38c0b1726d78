#include "screens/import/import_screen_base.h"

#include "components/icon_widgets.h"
#include "layouts/page_scaffold.h"
#include "platform/core/file_facilities.h"
#include "services/bulk_import_service.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/role_utils.h"
#include "widgets/app_bars.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

ImportScreenBase::ImportScreenBase(const ScreenContext& context, const QString& title, const QString& subtitle,
                                   const QString& pageTitle, std::optional<QColor> barColor, QList<Slot> order,
                                   QWidget* parent)
    : Screen(context, parent), m_allowed(RoleUtils::hasRole(QStringLiteral("manager")))
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("importContent"));
    content->setStyleSheet(QStringLiteral("#importContent { background: %1; }").arg(AppColors::background.name()));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(16);
    column->addWidget(AppTypography::headlineSmall().withColor(AppColors::textPrimary).label(title));
    QLabel* line = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(subtitle);
    line->setWordWrap(true);
    column->addWidget(line);
    for (Slot slot : order) {
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        holder->hide();
        m_slots[slot] = holder;
        column->addWidget(holder);
    }
    column->addStretch(1);
    m_scroll = verticalScrollArea(content, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (isDesktop()) {
        layout->addWidget(m_scroll);
    } else {
        CustomAppBar::Options bar;
        bar.title = pageTitle;
        bar.backgroundColor = barColor;
        layout->addWidget(new PageScaffold(new CustomAppBar(bar), m_scroll));
    }
    if (!m_allowed) {
        // the backend refuses every import of another role; the screen says so up front
        setSection(errorSlot, [] {
            auto* box = new QLabel(QStringLiteral("Bu işlem için yönetici yetkisi gereklidir"));
            box->setObjectName(QStringLiteral("importNotAllowed"));
            box->setWordWrap(true);
            box->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; padding: 16px; background: white; "
                                              "border-radius: 12px;")
                                   .arg(AppColors::error.name()));
            return box;
        }());
        return;
    }
    m_service = &context.service<BulkImportService>();
}

void ImportScreenBase::setSection(Slot slot, QWidget* section)
{
    QWidget* holder = m_slots[slot];
    if (!holder) {
        delete section;
        return;
    }
    QLayout* layout = holder->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // a section's own button may be the sender: leave it to the event loop
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    if (section) {
        layout->addWidget(section);
        section->show(); // at once, not in the next turn of the event loop
    }
    holder->setVisible(section != nullptr);
}

QCoro::Task<std::optional<QString>> ImportScreenBase::chooseWorkbook()
{
    const QString title = QStringLiteral("Excel Dosyası Seç");
    const QStringList extensions{QStringLiteral("xlsx")};
    const std::optional<QString> chosen = co_await OpenFileDialog::shared().chooseOpenPath(title, extensions);
    co_return chosen;
}
