#include "components/app_dialog.h"

#include "components/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_typography.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AppDialog::AppDialog(Options options, QWidget* parent) : QDialog(parent), m_options(std::move(options))
{
    setWindowTitle(m_options.title);
    setModal(true);
    setObjectName(QStringLiteral("appDialog"));
    setStyleSheet(QStringLiteral("QDialog#appDialog { background: white; border-radius: %1px; }")
                      .arg(AppSpacing::borderRadiusL));
    if (!m_options.dismissible)
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    if (m_options.width > 0)
        setFixedWidth(m_options.width);
    else
        setMinimumWidth(320);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    if (!m_options.icon.isEmpty())
        titleRow->addWidget(new IconView(m_options.icon, m_options.iconColor, 24, this));
    TextStyle titleStyle = AppTypography::titleLarge().withWeight(600);
    if (m_options.titleColor.isValid())
        titleStyle = titleStyle.withColor(m_options.titleColor);
    m_title = titleStyle.label(m_options.title, this);
    m_title->setWordWrap(true);
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);

    m_body = new QVBoxLayout;
    m_body->setSpacing(0);
    column->addLayout(m_body, 1);

    m_actionRow = new QHBoxLayout;
    m_actionRow->setSpacing(8);
    m_actionRow->addStretch(1);
    column->addLayout(m_actionRow);
}

void AppDialog::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    content->setParent(this);
    m_body->addWidget(content);
}

QPushButton* AppDialog::addAction(const QString& text, ActionStyle style, std::function<void()> handler)
{
    auto* button = new QPushButton(text, this);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    switch (style) {
    case ActionStyle::text:
        button->setProperty("variant", QStringLiteral("text"));
        break;
    case ActionStyle::filled:
        break;
    case ActionStyle::danger:
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }")
                                  .arg(AppColors::css(AppColors::error)));
        break;
    }
    connect(button, &QPushButton::clicked, this, [this, handler = std::move(handler)] {
        m_closingByCode = true;
        if (handler)
            handler();
        m_closingByCode = false;
    });
    m_actionRow->addWidget(button);
    m_actions.append(button);
    return button;
}

void AppDialog::setTitle(const QString& title)
{
    if (m_title)
        m_title->setText(title);
    setWindowTitle(title);
}

QString AppDialog::title() const { return m_title->text(); }

QPushButton* AppDialog::action(const QString& text) const
{
    for (QPushButton* button : m_actions)
        if (button->text() == text)
            return button;
    return nullptr;
}

void AppDialog::openAndForget()
{
    setAttribute(Qt::WA_DeleteOnClose);
    open();
}

void AppDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !m_options.dismissible) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AppDialog::closeEvent(QCloseEvent* event)
{
    if (!m_options.dismissible && !m_closingByCode) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

TintedBox::TintedBox(const QColor& color, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("tintedBox"));
    setStyleSheet(QStringLiteral("QFrame#tintedBox { background: %1; border: 1px solid %2; border-radius: %3px; }")
                      .arg(AppColors::css(AppColors::withOpacity(color, 10)),
                           AppColors::css(AppColors::withOpacity(color, 30)))
                      .arg(AppSpacing::borderRadiusS));
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(12, 12, 12, 12);
    m_rows->setSpacing(8);
}
