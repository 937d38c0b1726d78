#pragma once

#include "components/question_dialog.h"
#include "utils/owned_task.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class BusyButton;
class IconBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;

// A colour for each place of a step: the current one, one passed, one still ahead.
struct StepTones {
    QColor current;
    QColor passed;
    QColor ahead;
};

// How a wizard's header looks: its progress bar and its row of step markers.
struct StepperHeaderStyle {
    int barHeight = 4;
    int barRadius = 0;
    QColor barTrack;
    QColor barFill;
    QMargins rowMargins{16, 10, 16, 10};
    int rowSpacing = 8;
    // every marker an equal share of the row; else they stand at its start
    bool spread = false;
    // a circle of this size with the step's icon over each title; 0: the titles alone
    int circle = 0;
    int iconSize = 0;
    // a line of this width between two circles, at their centres, or at the
    // middle of the row (under the titles' circles and texts alike)
    int jointWidth = 0;
    bool jointAtCircles = true;
    StepTones fill;
    StepTones icon;
    StepTones title;
    // a line before a step reached, and before one ahead
    QColor jointReached;
    QColor jointAhead;
    // the weight of a reached step's title (the others: regular)
    int titleWeight = 700;
    // 0: the kit's small label type
    int titlePixelSize = 0;
    // a title as wide as its text, centred under its circle; else as wide as its cell
    bool titleFitsText = false;
};

// The progress bar and the markers of a wizard; its owner places the two
// (together, or the markers in a scrolling strip) and calls show() on each
// step. The kit's StepperView has one; a wizard of its own frame uses one too.
class StepperHeader {
public:
    explicit StepperHeader(StepperHeaderStyle style);
    // Before the first step only.
    void setStyle(StepperHeaderStyle style) { m_style = std::move(style); }
    void addStep(const QString& title, const QString& icon);
    // The bar filled to the step's share, each marker in its place's tones.
    void show(int current);

    QProgressBar* bar() const { return m_bar; }
    QWidget* row() const { return m_row; }
    QLabel* title(int step) const { return m_titles.value(step); }
    IconBox* circle(int step) const { return m_circles.value(step); }

private:
    StepperHeaderStyle m_style;
    QProgressBar* m_bar;
    QWidget* m_row;
    QList<QLabel*> m_titles;
    QList<IconBox*> m_circles;
    QList<QWidget*> m_joints;
    bool m_styled = false;
};

// The wizard frame: a header (a thin progress bar filled to the step's share
// and a row of step markers), the current step's view, and a navigation bar
// ("Geri" and the main button). Every step's view is built once and kept, so
// what the user entered on a step stays when going back and forth.
//
//   auto* stepper = new StepperView(this);
//   stepper->addStep({.title = "Müşteri", .icon = "person_outline", .content = customerStep,
//                     .canContinue = [this] { return m_form.validateCustomerInfo(); },
//                     .onNext = [this] { return saveCustomerStep(); }});   // QCoro::Task<bool>
//   ...
//   stepper->setExitQuestion({.title = "Çıkış", .text = "Sözleşme oluşturmayı iptal etmek istiyor musunuz?",
//                             .yes = "Evet", .no = "Hayır"});
//   connect(stepper, &StepperView::finished, this, [this] { ... });
//   bool onBackRequested() override { QCoro::connect(stepper->requestExit(), this, [this](bool yes) { if (yes) pages()->pop(); }); return true; }
//
// A step that refuses to go on shows its own message (its onNext) and stays.
class StepperView : public QWidget {
    Q_OBJECT
public:
    struct Step {
        QString title;
        QString icon;
        QWidget* content = nullptr;
        // May the main button be pressed now? None: always.
        std::function<bool()> canContinue;
        // Runs when the main button is pressed (validation, saving); false stays on the step.
        std::function<QCoro::Task<bool>()> onNext;
        // The step brings its own buttons: no navigation bar under it.
        bool ownNavigation = false;
        // The main button's text on this step; empty: "Devam et", or "Tamamla" on the last.
        QString nextText;
        // No "Geri" on this step.
        bool noBack = false;
        // The main button's text as the step's state gives it now (before nextText).
        std::function<QString()> nextTextOf;
        // Runs before going back from this step (saving what was entered).
        std::function<void()> onBack;
    };

    explicit StepperView(QWidget* parent = nullptr);

    int addStep(Step step);
    int stepCount() const { return static_cast<int>(m_steps.size()); }
    int currentStep() const { return m_current; }
    // Shows a step (restoring a saved position); out of range is ignored.
    void setCurrentStep(int step);
    const Step& step(int index) const { return m_steps[index]; }

    // Runs the current step's onNext; goes on when it agrees, or emits
    // finished() after the last step. False when it stayed.
    OwnedTask<bool> next();
    // One step back (not before the first).
    void back();
    // Asks the exit question (none set: yes at once).
    OwnedTask<bool> requestExit();
    void setExitQuestion(Question question) { m_exitQuestion = std::move(question); m_hasExitQuestion = true; }

    // Re-reads canContinue (after the step's data changed).
    void refresh();

    BusyButton* nextButton() const { return m_next; }
    QPushButton* backButton() const { return m_back; }
    QProgressBar* progressBar() const { return m_header.bar(); }
    QLabel* marker(int step) const { return m_header.title(step); }
    // Markers with the step's icon in a circle above the title, joined by
    // short lines (set before the first step is added).
    void setMarkerIcons(bool on);
    IconBox* markerIcon(int step) const { return m_header.circle(step); }
    bool isBusy() const { return m_busy; }

signals:
    void stepChanged(int step);
    void finished();

private:
    void show(int step);
    void redraw();

    QList<Step> m_steps;
    int m_current = 0;
    bool m_busy = false;
    Question m_exitQuestion;
    bool m_hasExitQuestion = false;
    StepperHeader m_header;
    QScrollArea* m_scroll;
    QStackedWidget* m_pages;
    QWidget* m_nav;
    QPushButton* m_back;
    BusyButton* m_next;
};
