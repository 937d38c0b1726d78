/*
 * Runs a wizard: StepperHeader draws the progress bar and markers, StepperView holds the steps'
 * pages and the navigation. The main button leads to next(), which asks the step's canContinue,
 * waits for its onNext and then either shows the following step or emits finished(). A change of
 * step goes through show(), which switches the page and calls redraw() to bring header and buttons
 * in line with m_current. While onNext runs, m_busy keeps next() and back() from doing anything.
 * Steps, stacked pages and markers share one index, so they must be added together and in order.
 */
#include "components/stepper.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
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

namespace {

// The kit's wizard: titles in the brand colour, brighter the nearer the step.
StepperHeaderStyle titleMarkers()
{
    return {.barTrack = AppColors::withOpacity(AppColors::primary, 15),
            .barFill = AppColors::primary,
            .title = {AppColors::primary, AppColors::withOpacity(AppColors::primary, 70),
                      AppColors::withOpacity(AppColors::primary, 35)}};
}

// Each title under its icon in a circle: the current step filled, passed
// ones slightly dimmed, later ones faint.
StepperHeaderStyle iconMarkers()
{
    // Bar and title colours stay those of the plain header; only circles and joints are added.
    StepperHeaderStyle style = titleMarkers();
    style.circle = 32;
    style.iconSize = 18;
    style.jointWidth = 16;
    style.fill = {AppColors::primary, AppColors::withOpacity(AppColors::primary, 70),
                  AppColors::withOpacity(AppColors::primary, 10)};
    style.icon = {AppColors::white, AppColors::white, AppColors::withOpacity(AppColors::primary, 35)};
    style.jointReached = style.jointAhead = AppColors::withOpacity(AppColors::primary, 25);
    return style;
}

} // namespace

StepperHeader::StepperHeader(StepperHeaderStyle style)
    : m_style(std::move(style))
{
    // Bar and row start without a parent; the owner must put both into a layout. They are styled
    // at the first addStep(), so a setStyle() made before that still counts.
    m_bar = new QProgressBar;
    m_bar->setTextVisible(false);
    m_row = new QWidget;
    new QHBoxLayout(m_row);
}

void StepperHeader::addStep(const QString& title, const QString& icon)
{
    auto* row = static_cast<QHBoxLayout*>(m_row->layout());
    if (!m_styled) {
        m_styled = true;
        const QString radius =
            m_style.barRadius > 0 ? QStringLiteral(" border-radius: %1px;").arg(m_style.barRadius) : QString();
        m_bar->setFixedHeight(m_style.barHeight);
        m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none;%3 }"
                                            "QProgressBar::chunk { background: %2;%3 }")
                                 .arg(AppColors::css(m_style.barTrack), AppColors::css(m_style.barFill), radius));
        row->setContentsMargins(m_style.rowMargins);
        row->setSpacing(m_style.rowSpacing);
        // The closing stretch takes the spare width and keeps the markers at the start of the row.
        if (!m_style.spread)
            row->addStretch(1);
    }
    // before the closing stretch, if there is one
    const auto place = [&](QWidget* w, int stretch, Qt::Alignment align) {
        // With two markers and the closing stretch the count is 3, so the new widget goes in at 2
        // and the stretch stays last.
        row->insertWidget(m_style.spread ? row->count() : row->count() - 1, w, stretch, align);
    };
    // A joint goes before each marker but the first, so there is one joint fewer than there are
    // titles.
    if (!m_titles.isEmpty() && m_style.jointWidth > 0) {
        auto* line = new QFrame;
        line->setObjectName(QStringLiteral("stepMarkerLine"));
        if (m_style.jointAtCircles) {
            auto* joint = new QWidget;
            joint->setFixedSize(m_style.jointWidth, m_style.circle);
            line->setParent(joint);
            // The line is 2 px high around the circle's middle: for a circle of 32 it starts at y
            // = 15. The joint is as high as the circle, so aligning both to the top makes them
            // meet.
            line->setGeometry(0, m_style.circle / 2 - 1, m_style.jointWidth, 2);
            place(joint, 0, Qt::AlignTop);
        } else {
            line->setFixedSize(m_style.jointWidth, 2);
            place(line, 0, Qt::AlignVCenter);
        }
        m_joints.append(line);
    }
    QLabel* label = m_style.titlePixelSize > 0 ? new QLabel(title) : AppTypography::labelMedium().label(title);
    label->setObjectName(QStringLiteral("stepMarker"));
    label->setAlignment(Qt::AlignCenter);
    // three titles share a phone's width: a long one takes a second line
    label->setWordWrap(true);
    if (m_style.circle > 0) {
        auto* cell = new QWidget;
        auto* column = Box::column(cell, {0, 0, 0, 0}, 4);
        // These two colours hold only until show() sets those of the step's place.
        auto* circle = new IconBox(icon, AppColors::white, AppColors::primary, m_style.circle, m_style.iconSize,
                                   m_style.circle / 2);
        circle->setObjectName(QStringLiteral("stepMarkerIcon"));
        column->addWidget(circle, 0, Qt::AlignHCenter);
        // Without an alignment the label fills the cell's width, which gives a long title room to
        // wrap.
        column->addWidget(label, 0, m_style.titleFitsText ? Qt::AlignHCenter : Qt::Alignment());
        // joints at the circles' centres line up with circles at the top of the row
        place(cell, m_style.spread ? 1 : 0,
              m_style.jointWidth > 0 && m_style.jointAtCircles ? Qt::AlignTop : Qt::Alignment());
        m_circles.append(circle);
    } else {
        place(label, m_style.spread ? 1 : 0, {});
    }
    m_titles.append(label);
}

// Must be called again after each addStep(), as the new marker has no tones and the bar's range is
// still the old one; StepperView does so through redraw().
void StepperHeader::show(int current)
{
    const auto tone = [current](const StepTones& tones, int i) {
        return i == current ? tones.current : i < current ? tones.passed : tones.ahead;
    };
    // With four steps, step 1 gives 2 of 4, a half-filled bar. A range of 0 to 0 would turn the
    // bar into Qt's moving busy indicator, so there should be a step first.
    m_bar->setRange(0, int(m_titles.size()));
    m_bar->setValue(current + 1);
    const QString size = m_style.titlePixelSize > 0
                             ? QStringLiteral(" font-size: %1px; background: transparent;").arg(m_style.titlePixelSize)
                             : QString();
    for (int i = 0; i < m_titles.size(); ++i) {
        const bool reached = i <= current;
        m_titles[i]->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: %2;%3 }")
                                       .arg(AppColors::css(tone(m_style.title, i)))
                                       .arg(reached ? m_style.titleWeight : 400)
                                       .arg(size));
        m_titles[i]->setProperty("reached", reached);
        // value() gives null when the style has no circles, and the titles alone are coloured.
        if (IconBox* circle = m_circles.value(i)) {
            circle->setStyleSheet(QStringLiteral("#stepMarkerIcon { background: %1; border-radius: %2px; }")
                                      .arg(AppColors::css(tone(m_style.fill, i)))
                                      .arg(m_style.circle / 2));
            circle->iconView()->setIconColor(tone(m_style.icon, i));
        }
    }
    // joint i leads to step i + 1
    for (int i = 0; i < m_joints.size(); ++i)
        m_joints[i]->setStyleSheet(
            QStringLiteral("background: %1;")
                .arg(AppColors::css(i + 1 <= current ? m_style.jointReached : m_style.jointAhead)));
}

StepperView::StepperView(QWidget* parent)
    : QWidget(parent)
    , m_header(titleMarkers())
{
    setObjectName(QStringLiteral("stepper"));
    auto* column = Box::column(this, {0, 0, 0, 0}, 0);
    m_header.bar()->setObjectName(QStringLiteral("stepperProgress"));
    column->addWidget(m_header.bar());
    m_header.row()->setObjectName(QStringLiteral("stepperMarkers"));
    column->addWidget(m_header.row());

    auto* body = new QWidget;
    auto* bodyColumn = Box::column(body, {0, 0, 0, 0});
    m_pages = new QStackedWidget;
    bodyColumn->addWidget(m_pages);
    m_nav = new QWidget;
    m_nav->setObjectName(QStringLiteral("stepperNavigation"));
    auto* nav = Box::row(m_nav, {16, 12, 16, 16}, 12);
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
    // Takes the spare height under the buttons, so they stay right below a short step instead of
    // sinking to the bottom.
    bodyColumn->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // the steps stand on whatever holds the stepper (a white card, a page)
    body->setObjectName(QStringLiteral("stepperBody"));
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } #stepperBody { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
}

// Returns the step's index, which also selects its page and marker. The new step may change the
// button of the shown one: what was the last step no longer says "Tamamla".
int StepperView::addStep(Step step)
{
    const int index = static_cast<int>(m_steps.size());
    // A step without content still needs a page, or the later pages would no longer match their
    // steps.
    if (!step.content)
        step.content = new QWidget;
    m_pages->addWidget(step.content);
    if (index != m_current)
        step.content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_header.addStep(step.title, step.icon);
    // Must come before show() and redraw(), which read m_steps[m_current].
    m_steps.append(std::move(step));
    // m_current is 0 from the start, so showing the first step emits no stepChanged.
    if (index == 0)
        show(0);
    else
        redraw();
    return index;
}

void StepperView::setMarkerIcons(bool on) { m_header.setStyle(on ? iconMarkers() : titleMarkers()); }

void StepperView::setCurrentStep(int step)
{
    // Jumps without asking canContinue and without running onNext or onBack.
    if (step >= 0 && step < stepCount())
        show(step);
}

// Expects a valid index; the callers check the range.
void StepperView::show(int step)
{
    const bool changed = step != m_current;
    m_current = step;
    // the pages take the height of the shown step, not of the tallest one,
    // so a short step has its buttons under it and no empty block above them
    for (int i = 0; i < m_pages->count(); ++i) {
        // A stacked layout leaves the size hint of a page with the Ignored policy out of its own,
        // so only the shown page counts.
        const QSizePolicy::Policy policy = i == step ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_pages->widget(i)->setSizePolicy(policy, policy);
    }
    m_pages->setCurrentIndex(step);
    m_pages->updateGeometry();
    // The scroll area is shared by the steps, so without this a new step would open at the offset
    // of the one before.
    m_scroll->verticalScrollBar()->setValue(0);
    redraw();
    // Comes last, so that listeners find page, header and buttons already on the new step.
    if (changed)
        emit stepChanged(step);
}

void StepperView::refresh() { redraw(); }

void StepperView::redraw()
{
    if (m_steps.isEmpty())
        return;
    m_header.show(m_current);
    const Step& shown = m_steps[m_current];
    m_nav->setVisible(!shown.ownNavigation);
    m_back->setVisible(m_current > 0 && !shown.noBack);
    const bool last = m_current == stepCount() - 1;
    const QString dynamicText = shown.nextTextOf ? shown.nextTextOf() : QString();
    // The first text that is not empty wins: nextTextOf, then nextText, then the default by place.
    // A nextTextOf that returns an empty string thus falls back to the others.
    const QString text = !dynamicText.isEmpty()  ? dynamicText
                         : !shown.nextText.isEmpty() ? shown.nextText : last ? QStringLiteral("Tamamla") : QStringLiteral("Devam et");
    m_next->setLabel(text);
    const bool ready = !shown.canContinue || shown.canContinue();
    // A refresh() during a running onNext must not enable the button again, hence the check of
    // m_busy.
    m_next->setEnabled(ready && !m_busy);
}

OwnedTask<bool> StepperView::next()
{
    if (m_busy || m_steps.isEmpty())
        co_return false;
    const Step& shown = m_steps[m_current];
    // Asked again here because next() can also be called directly, not only through the enabled
    // button.
    if (shown.canContinue && !shown.canContinue())
        co_return false;
    // The stepper can be deleted while onNext is awaited; the pointer then turns null.
    QPointer<StepperView> self(this);
    bool agreed = true;
    if (shown.onNext) {
        m_busy = true;
        m_next->setBusy(true);
        try {
            agreed = co_await shown.onNext();
        } catch (...) {
            // An onNext that throws counts as a refusal: the step stays and the exception goes no
            // further.
            agreed = false;
        }
        // Has to stand before the first use of a member after the wait.
        if (!self)
            co_return false;
        m_busy = false;
        m_next->setBusy(false);
    }
    if (!agreed) {
        redraw();
        co_return false;
    }
    // With three steps, going on from step 1 shows step 2; from step 2 the test 3 < 3 fails and
    // the wizard is finished, still showing its last step.
    if (m_current + 1 < stepCount())
        show(m_current + 1);
    else {
        redraw();
        // A handler may remove the stepper, so no member is used after this.
        emit finished();
    }
    co_return true;
}

void StepperView::back()
{
    if (m_busy || m_current == 0)
        return;
    // Runs while m_current is still the step being left. Going back does not ask canContinue.
    if (m_steps[m_current].onBack)
        m_steps[m_current].onBack();
    show(m_current - 1);
}

OwnedTask<bool> StepperView::requestExit()
{
    // Only gives the answer; leaving is up to the caller.
    if (!m_hasExitQuestion)
        co_return true;
    co_return co_await askQuestion(this, m_exitQuestion);
}
