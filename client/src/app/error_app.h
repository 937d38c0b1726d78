#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The view that replaces the program when start-up fails: the error's text
// form and nothing else. There is no way on from it but closing the window.
class ErrorApp : public QWidget {
    Q_OBJECT
public:
    explicit ErrorApp(QString errorText, QWidget* parent = nullptr);

    // The text shown in the error box.
    QString shownError() const;

private:
    QLabel* m_errorLabel = nullptr;
};
