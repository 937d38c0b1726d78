#pragma once

#include <QCoroTask>
#include <QIcon>
#include <QPushButton>

#include <functional>

class CircularProgress;
class ClickableFrame;
class QAbstractButton;

// A push button that, while busy, is disabled and shows a small spinner: in
// place of its text (the sign-in and reset buttons) or, for buttons with an
// icon, in place of the icon beside the text (the profile forms).
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    enum class Spinner { replacesText, replacesIcon };

    explicit BusyButton(const QString& text, Spinner spinner = Spinner::replacesText, QWidget* parent = nullptr);

    // Disabled with the spinner, or enabled without it.
    void setBusy(bool busy);
    // The spinner alone; whether the button is enabled stays as it is.
    void setSpinning(bool spinning);
    bool isBusy() const { return m_busy; }
    // The text the button shows when it is not busy.
    const QString& label() const { return m_label; }
    // Changes the text shown when not busy.
    void setLabel(const QString& text);
    // The text shown beside the spinner while busy ("Gönderiliyor..."); empty,
    // the button keeps its label (or, with the spinner in its place, none).
    void setBusyLabel(const QString& text);
    void setButtonIcon(const QIcon& icon);
    // The spinner's colour (white on filled buttons).
    void setSpinnerColor(const QColor& color);
    CircularProgress* spinner() const { return m_spinner; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSpinner();

    QString m_label;
    QString m_busyLabel;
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

namespace busy_detail {
void connectRequest(QAbstractButton* button, std::function<QCoro::Task<void>()> request);
void connectRequest(ClickableFrame* frame, std::function<QCoro::Task<void>()> request);
// A request's task whose result the button does not need.
template <typename Task>
QCoro::Task<void> awaited(Task task)
{
    co_await std::move(task);
}
} // namespace busy_detail

// A button that starts a request (a save, a sending, an approval, a reload),
// a switch that stores what it is turned to, or a tapped frame that starts
// one: from the tap until the request's task ends it shows it is busy (a
// BusyButton its own spinner, anything else one over it; faded) and takes no
// tap or key, so a second tap starts nothing. Whether it is enabled stays the
// screen's to say. The request is a task of the button's screen:
//
//   startsRequest(m_save, [this] { return saveChanges(); });
template <typename Request>
void startsRequest(QAbstractButton* button, Request request)
{
    busy_detail::connectRequest(button, [request = std::move(request)] { return busy_detail::awaited(request()); });
}
template <typename Request>
void startsRequest(ClickableFrame* frame, Request request)
{
    busy_detail::connectRequest(frame, [request = std::move(request)] { return busy_detail::awaited(request()); });
}
// Whether a request started by the button (or frame) is running.
bool requestRunning(const QWidget* button);
