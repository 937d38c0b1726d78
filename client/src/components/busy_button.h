#pragma once

#include <QIcon>
#include <QPushButton>

class CircularProgress;

// A push button that, while busy, is disabled and shows a small spinner: in
// place of its text (the sign-in and reset buttons) or, for buttons with an
// icon, in place of the icon beside the text (the profile forms).
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    enum class Spinner { replacesText, replacesIcon };

    explicit BusyButton(const QString& text, Spinner spinner = Spinner::replacesText, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The text the button shows when it is not busy.
    const QString& label() const { return m_label; }
    // Changes the text shown when not busy.
    void setLabel(const QString& text);
    void setButtonIcon(const QIcon& icon);
    // The spinner's colour (white on filled buttons).
    void setSpinnerColor(const QColor& color);
    CircularProgress* spinner() const { return m_spinner; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSpinner();

    QString m_label;
    QIcon m_icon;
    Spinner m_mode;
    CircularProgress* m_spinner;
    bool m_busy = false;
};

// The filled action button of the dialogs and forms: white text on `color`,
// grey while disabled, a white spinner while busy; with `icon` the spinner
// takes the icon's place.
BusyButton* filledBusyButton(const QString& text, const QColor& color, const QString& icon = {},
                             QWidget* parent = nullptr);
