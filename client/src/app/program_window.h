#pragma once

#include <QPointer>
#include <QWidget>

// The program's one top-level window. Start-up configures it and then runs
// a view in it: the root view, or the error view when start-up fails.
class ProgramWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgramWindow(QWidget* parent = nullptr);

    // Replaces the current view; the window takes the view's title.
    void runView(QWidget* view);
    QWidget* view() const { return m_view; }

private:
    QPointer<QWidget> m_view;
};
