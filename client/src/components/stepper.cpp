#include "components/stepper.h"

#include "components/busy_button.h"
#include "components/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

StepperView::StepperView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stepper"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("stepperProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; }"
                                             "QProgressBar::chunk { background: %2; }")
                                  .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 15)),
                                       AppColors::css(AppColors::primary)));
    column->addWidget(m_progress);
    m_markerRow = new QWidget;
    m_markerRow->setObjectName(QStringLiteral("stepperMarkers"));
    auto* markers = new QHBoxLayout(m_markerRow);
    markers->setContentsMargins(16, 10, 16, 10);
    markers->setSpacing(8);
    markers->addStretch(1);
    column->addWidget(m_markerRow);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    bodyColumn->addWidget(m_pages);
    m_nav = new QWidget;
    m_nav->setObjectName(QStringLiteral("stepperNavigation"));
    auto* nav = new QHBoxLayout(m_nav);
    nav->setContentsMargins(16, 12, 16, 16);
    nav->setSpacing(12);
    m_back = new QPushButton(QStringLiteral("Geri"));
    m_back->setObjectName(QStringLiteral("stepperBack"));
    m_back->setProperty("variant", QStringLiteral("outlined"));
    m_back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), AppColors::primary, 18));
    connect(m_back, &QPushButton::clicked, this, &StepperView::back);
    nav->addWidget(m_back, 1);
    m_next = new BusyButton(QStringLiteral("Devam et"));
    m_next->setObjectName(QStringLiteral("stepperNext"));
    startsRequest(m_next, [this] { return next(); });
    nav->addWidget(m_next, 2);
    bodyColumn->addWidget(m_nav);
    bodyColumn->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_scroll, 1);
}

int StepperView::addStep(Step step)
{
    const int index = static_cast<int>(m_steps.size());
    if (!step.content)
        step.content = new QWidget;
    m_pages->addWidget(step.content);
    QLabel* marker = AppTypography::labelMedium().label(step.title);
    marker->setObjectName(QStringLiteral("stepMarker"));
    marker->setAlignment(Qt::AlignCenter);
    auto* row = static_cast<QHBoxLayout*>(m_markerRow->layout());
    if (m_markerIcons) {
        if (index > 0) {
            // a short line at the height of the circles' centres
            auto* joint = new QWidget;
            joint->setFixedSize(16, 32);
            auto* line = new QFrame(joint);
            line->setObjectName(QStringLiteral("stepMarkerLine"));
            line->setGeometry(0, 15, 16, 2);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 25))));
            row->insertWidget(row->count() - 1, joint, 0, Qt::AlignTop);
        }
        auto* cell = new QWidget;
        auto* cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(4);
        auto* icon = new IconBox(step.icon, AppColors::white, AppColors::primary, 32, 18, 16);
        icon->setObjectName(QStringLiteral("stepMarkerIcon"));
        cellColumn->addWidget(icon, 0, Qt::AlignHCenter);
        cellColumn->addWidget(marker);
        row->insertWidget(row->count() - 1, cell, 0, Qt::AlignTop);
        m_icons.append(icon);
    } else {
        row->insertWidget(row->count() - 1, marker);
    }
    m_markers.append(marker);
    m_steps.append(std::move(step));
    if (index == 0)
        show(0);
    else
        redraw();
    return index;
}

void StepperView::setCurrentStep(int step)
{
    if (step >= 0 && step < stepCount())
        show(step);
}

void StepperView::show(int step)
{
    const bool changed = step != m_current;
    m_current = step;
    m_pages->setCurrentIndex(step);
    m_scroll->verticalScrollBar()->setValue(0);
    redraw();
    if (changed)
        emit stepChanged(step);
}

void StepperView::refresh() { redraw(); }

void StepperView::redraw()
{
    if (m_steps.isEmpty())
        return;
    m_progress->setRange(0, stepCount());
    m_progress->setValue(m_current + 1);
    for (int i = 0; i < m_markers.size(); ++i) {
        const int opacity = i == m_current ? 100 : i < m_current ? 70 : 35;
        m_markers[i]->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: %2; }")
                                        .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, opacity)),
                                             i <= m_current ? QStringLiteral("700") : QStringLiteral("400")));
        m_markers[i]->setProperty("reached", i <= m_current);
        if (IconBox* icon = m_icons.value(i)) {
            // the current step filled, passed ones slightly dimmed, later ones faint
            const QColor fill = i == m_current  ? AppColors::primary
                                : i < m_current ? AppColors::withOpacity(AppColors::primary, 70)
                                                : AppColors::withOpacity(AppColors::primary, 10);
            icon->setStyleSheet(QStringLiteral("#stepMarkerIcon { background: %1; border-radius: 16px; }").arg(AppColors::css(fill)));
            icon->iconView()->setIconColor(i <= m_current ? AppColors::white : AppColors::withOpacity(AppColors::primary, 35));
        }
    }
    const Step& shown = m_steps[m_current];
    m_nav->setVisible(!shown.ownNavigation);
    m_back->setVisible(m_current > 0 && !shown.noBack);
    const bool last = m_current == stepCount() - 1;
    const QString dynamicText = shown.nextTextOf ? shown.nextTextOf() : QString();
    const QString text = !dynamicText.isEmpty()  ? dynamicText
                         : !shown.nextText.isEmpty() ? shown.nextText : last ? QStringLiteral("Tamamla") : QStringLiteral("Devam et");
    m_next->setLabel(text);
    const bool ready = !shown.canContinue || shown.canContinue();
    m_next->setEnabled(ready && !m_busy);
}

OwnedTask<bool> StepperView::next()
{
    if (m_busy || m_steps.isEmpty())
        co_return false;
    const Step& shown = m_steps[m_current];
    if (shown.canContinue && !shown.canContinue())
        co_return false;
    QPointer<StepperView> self(this);
    bool agreed = true;
    if (shown.onNext) {
        m_busy = true;
        m_next->setBusy(true);
        try {
            agreed = co_await shown.onNext();
        } catch (...) {
            agreed = false;
        }
        if (!self)
            co_return false;
        m_busy = false;
        m_next->setBusy(false);
    }
    if (!agreed) {
        redraw();
        co_return false;
    }
    if (m_current + 1 < stepCount())
        show(m_current + 1);
    else {
        redraw();
        emit finished();
    }
    co_return true;
}

void StepperView::back()
{
    if (m_busy || m_current == 0)
        return;
    if (m_steps[m_current].onBack)
        m_steps[m_current].onBack();
    show(m_current - 1);
}

OwnedTask<bool> StepperView::requestExit()
{
    if (!m_hasExitQuestion)
        co_return true;
    co_return co_await askQuestion(this, m_exitQuestion);
}
