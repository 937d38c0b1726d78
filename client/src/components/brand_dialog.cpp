#include "components/brand_dialog.h"

#include "components/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

BrandDialog::BrandDialog(Options options, QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setWindowTitle(options.title);
    setObjectName(QStringLiteral("brandDialog"));
    setStyleSheet(QStringLiteral("QDialog#brandDialog { background: white; border-radius: %1px; }"
                                 "QFrame#brandDialogHeader { background: %2; border-top-left-radius: %1px;"
                                 " border-top-right-radius: %1px; }")
                      .arg(AppSpacing::borderRadiusL)
                      .arg(AppColors::css(AppColors::primary)));
    if (options.size.width() > 0 && options.size.height() > 0)
        setFixedSize(options.size);
    else if (options.size.width() > 0)
        setFixedWidth(options.size.width());
    if (options.maxHeight > 0)
        setMaximumHeight(options.maxHeight);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("brandDialogHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 12, 16);
    row->setSpacing(12);
    row->addWidget(new IconView(options.icon, AppColors::white, options.iconSize, header));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = AppTypography::titleLarge().withSize(options.titleSize).withWeight(700).withColor(AppColors::white)
                  .label(options.title, header);
    m_title->setObjectName(QStringLiteral("brandDialogTitle"));
    texts->addWidget(m_title);
    m_subtitle = AppTypography::bodyMedium().withSize(options.subtitleSize)
                     .withColor(AppColors::withOpacity(AppColors::white, 85)).label(options.subtitle, header);
    m_subtitle->setVisible(!options.subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_close = new IconButton(QStringLiteral("close"), AppColors::white, QStringLiteral("Kapat"), 24, header);
    m_close->setOnPrimary(true);
    connect(m_close, &IconButton::clicked, this, &QDialog::reject);
    row->addWidget(m_close, 0, Qt::AlignTop);
    m_column->addWidget(header);
}

void BrandDialog::setBody(QWidget* body)
{
    if (m_bodyWidget) {
        m_column->removeWidget(m_bodyWidget);
        m_bodyWidget->deleteLater();
    }
    m_bodyWidget = body;
    body->setParent(this);
    m_column->insertWidget(1, body, 1);
}

void BrandDialog::setFooter(QWidget* footer)
{
    if (m_footerWidget) {
        m_column->removeWidget(m_footerWidget);
        m_footerWidget->deleteLater();
    }
    m_footerWidget = footer;
    if (!footer)
        return;
    footer->setParent(this);
    m_column->addWidget(footer);
}

QString BrandDialog::title() const { return m_title->text(); }
QString BrandDialog::subtitle() const { return m_subtitle->text(); }
