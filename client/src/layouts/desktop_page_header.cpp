/*
 * Builds the bar once and refills it through set(): the title, back and refresh widgets stay,
 * while the action widgets are replaced. Clicks on back and refresh are passed on as signals, so
 * the owner decides what they do.
 */
#include "layouts/desktop_page_header.h"

#include "layouts/box_layouts.h"
#include "layouts/global_error_dialog.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "theme/shadow_effect.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>

DesktopPageHeader::DesktopPageHeader(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("desktopPageHeader"));
    GlobalErrorDialog::markTopBar(this);
    setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name keeps this background off the child widgets.
    setStyleSheet(QStringLiteral("#desktopPageHeader { background: %1; }").arg(AppColors::css(AppColors::primary)));
    setFixedHeight(height);
    auto* shadow = new ShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    shadow->setColor(AppColors::withOpacity(AppColors::black, 20));
    setGraphicsEffect(shadow);

    auto* row = Box::row(this, {16, 0, 16, 0}, 12);
    m_back = new IconButton(QStringLiteral("arrow_back"), AppColors::white, QStringLiteral("Geri"), 24, this);
    m_back->setObjectName(QStringLiteral("headerBack"));
    m_back->setOnPrimary(true);
    connect(m_back, &IconButton::clicked, this, &DesktopPageHeader::backClicked);
    row->addWidget(m_back);

    auto* iconBox = new IconBox(QStringLiteral("dashboard_rounded"), AppColors::white,
                                AppColors::withOpacity(AppColors::white, 20), 40, 24, 10, this);
    m_icon = iconBox->iconView();
    row->addWidget(iconBox);

    m_title = AppTypography::headlineMedium().withWeight(700).withColor(AppColors::white).label(QString(), this);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    // The title can be a conversation's name; as plain text, markup in it is shown as typed.
    m_title->setTextFormat(Qt::PlainText);
    row->addWidget(m_title);
    row->addStretch(1);

    m_refresh = new IconButton(QStringLiteral("refresh"), AppColors::white, QStringLiteral("Yenile"), 24, this);
    m_refresh->setObjectName(QStringLiteral("headerRefresh"));
    m_refresh->setOnPrimary(true);
    connect(m_refresh, &IconButton::clicked, this, &DesktopPageHeader::refreshClicked);
    row->addWidget(m_refresh);
    // A layout of its own at the right end lets set() add actions without disturbing the order of
    // the other widgets.
    m_actionsLayout = new QHBoxLayout;
    m_actionsLayout->setSpacing(4);
    row->addLayout(m_actionsLayout);
}

void DesktopPageHeader::set(const QString& title, const QString& icon, const QList<QWidget*>& actions,
                            bool showRefresh, bool canGoBack)
{
    m_title->setText(title);
    m_icon->setIcon(icon, AppColors::white, 24);
    m_back->setVisible(canGoBack);
    m_refresh->setVisible(showRefresh);
    // An action may be the button whose press led here: delete later.
    for (QWidget* old : m_actions) {
        // Hidden at once, because deleteLater acts only after control returns to the event loop,
        // and old and new actions would share the bar until then. Callers must pass new widgets:
        // one reused from the last call would be deleted too.
        old->hide();
        old->deleteLater();
    }
    m_actions = actions;
    for (QWidget* action : m_actions)
        m_actionsLayout->addWidget(action);
}

QString DesktopPageHeader::title() const { return m_title->text(); }
QString DesktopPageHeader::iconName() const { return m_icon->iconName(); }
// isHidden reads the widget's own flag, so the answer holds before the window is shown, when
// isVisible would still be false.
bool DesktopPageHeader::backVisible() const { return !m_back->isHidden(); }
bool DesktopPageHeader::refreshVisible() const { return !m_refresh->isHidden(); }
