/*
 * Shows a running request on the button that started it, in two layers. BusyButton swaps its own
 * text or icon for a spinner. RequestBusy, a child object attached to a button or frame, blocks
 * input and shows the spinner while a coroutine runs. A tap goes through connectTaps() to begin()
 * and runRequest(), which calls end() once the request has finished or failed, if the button still
 * exists.
 */
#include "components/busy_button.h"

#include "theme/app_colors.h"
#include "theme/app_icons.h"

#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "utils/logger.h"
#include "utils/owned_task.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPointer>

BusyButton::BusyButton(const QString& text, Spinner spinner, QWidget* parent)
    : QPushButton(text, parent)
    , m_label(text)
    , m_mode(spinner)
    , m_spinner(new CircularProgress(spinner == Spinner::replacesText ? 20 : 16, AppColors::white, this))
{
    m_spinner->hide();
    // Taps that land on the spinner must still reach the button beneath it.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyButton::setButtonIcon(const QIcon& icon)
{
    // Kept while busy and shown when the spinner stops.
    m_icon = icon;
    if (!m_busy)
        setIcon(icon);
}

void BusyButton::setBusy(bool busy)
{
    setSpinning(busy);
    setEnabled(!busy);
}

// A busy label, if set, replaces the text in either mode. Without one, replacesText empties the
// text, while replacesIcon leaves it alone. Stopping restores m_label and m_icon, so those hold
// the idle look and are never overwritten here.
void BusyButton::setSpinning(bool spinning)
{
    m_busy = spinning;
    if (spinning && !m_busyLabel.isEmpty())
        setText(m_busyLabel);
    else if (m_mode == Spinner::replacesText || !spinning)
        setText(spinning ? QString() : m_label);
    setIcon(spinning ? QIcon() : m_icon);
    if (m_mode == Spinner::replacesIcon && spinning && iconSize().width() < 16)
        setIconSize({16, 16});
    m_spinner->setVisible(spinning);
    placeSpinner();
}

void BusyButton::setLabel(const QString& text)
{
    m_label = text;
    // While busy, the new text shows at once only if the label stays visible beside the spinner;
    // otherwise it waits until the spinner stops.
    if (!m_busy || (m_mode == Spinner::replacesIcon && m_busyLabel.isEmpty()))
        setText(text);
}

void BusyButton::setBusyLabel(const QString& text)
{
    m_busyLabel = text;
    // Runs the switch to busy again so that the new text appears and the spinner moves to fit it.
    if (m_busy)
        setSpinning(true);
}

void BusyButton::setSpinnerColor(const QColor& color) { m_spinner->setColor(color); }

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

// The spinner is in no layout, so it has to be placed again whenever the size or the text changes.
void BusyButton::placeSpinner()
{
    const QSize size = m_spinner->sizeHint();
    int x = (width() - size.width()) / 2;
    if (m_mode == Spinner::replacesIcon || !text().isEmpty()) {
        // left of the text, where the icon sat
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // The spinner ends 8 pixels before the centred text: width 200, text 80 and spinner 16
        // give x = 60 - 16 - 8 = 36. When the text nearly fills the button, x stops at 4.
        x = qMax(4, (width() - textWidth) / 2 - size.width() - 8);
    }
    m_spinner->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
}

BusyButton* filledBusyButton(const QString& text, const QColor& color, const QString& icon, QWidget* parent)
{
    auto* button = new BusyButton(text, icon.isEmpty() ? BusyButton::Spinner::replacesText : BusyButton::Spinner::replacesIcon,
                                  parent);
    if (!icon.isEmpty())
        button->setButtonIcon(AppIcons::icon(icon, Qt::white, 18));
    button->setSpinnerColor(Qt::white);
    button->setMinimumHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                                         "padding: 6px 14px; font-weight: 600; } QPushButton:disabled { background: #BDBDBD; }")
                              .arg(AppColors::css(color)));
    return button;
}

namespace {

// The busy state of a button (or a tapped frame) whose request runs: its
// spinner turns, it looks faded, and taps and keys go nowhere until the
// request ends. Whether it is enabled stays the screen's own to say.
class RequestBusy : public QObject {
public:
    explicit RequestBusy(QWidget* button) : QObject(button), m_button(button)
    {
        setObjectName(QStringLiteral("requestBusy"));
        button->installEventFilter(this);
    }

    bool running() const { return m_running; }

    void begin()
    {
        m_running = true;
        show(true);
    }

    void end()
    {
        m_running = false;
        show(false);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true swallows the event before the button sees it. Keys other than the
        // activating ones pass, so Tab can still move the focus during a request.
        if (watched != m_button)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Shortcut:
            return m_running;  // no second tap while the request runs
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return m_running && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select);
        }
        case QEvent::Resize:
            if (m_spinner)
                placeSpinner();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void show(bool busy)
    {
        if (auto* busyButton = qobject_cast<BusyButton*>(m_button)) {
            // setSpinning() rather than setBusy(), so the enabled state set by the screen survives
            // the request.
            busyButton->setSpinning(busy);
        } else {
            // Created on the first request and reused by later ones.
            if (busy && !m_spinner) {
                const bool isButton = qobject_cast<QAbstractButton*>(m_button) != nullptr;
                m_spinner = new CircularProgress(16, m_button->palette().color(isButton ? QPalette::ButtonText : QPalette::WindowText),
                                                 m_button);
                m_spinner->setObjectName(QStringLiteral("requestSpinner"));
                m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
            }
            if (m_spinner) {
                placeSpinner();
                m_spinner->setVisible(busy);
            }
        }
        // faded as a disabled button, unless the button has an effect of its own
        if (busy && !m_button->graphicsEffect()) {
            auto* fade = new QGraphicsOpacityEffect(m_button);
            fade->setObjectName(QStringLiteral("requestFade"));
            fade->setOpacity(0.55);
            // The widget owns its effect, and setting another deletes the old one. That is why an
            // existing effect is left in place, and only the fade, known by its name, is removed
            // at the end.
            m_button->setGraphicsEffect(fade);
        } else if (!busy && m_button->graphicsEffect() &&
                   m_button->graphicsEffect()->objectName() == QLatin1String("requestFade")) {
            m_button->setGraphicsEffect(nullptr);
        }
    }

    void placeSpinner()
    {
        const QSize size = m_spinner->sizeHint();
        // at the end of a button with a text or of a frame, over the icon of a button without
        auto* button = qobject_cast<QAbstractButton*>(m_button);
        const bool iconOnly = button && button->text().isEmpty();
        // A frame 300 wide with a spinner of 16 gives x = 276; an icon button 40 wide gives 12.
        const int x = iconOnly ? (m_button->width() - size.width()) / 2 : m_button->width() - size.width() - 8;
        m_spinner->setGeometry(qMax(0, x), (m_button->height() - size.height()) / 2, size.width(), size.height());
    }

    QWidget* m_button;
    CircularProgress* m_spinner = nullptr;
    bool m_running = false;
};

// Gives null if no request was ever connected. Only direct children are searched, so a frame does
// not pick up the state of a button inside it.
RequestBusy* requestBusyOf(const QWidget* button)
{
    // only this file names a child so
    return static_cast<RequestBusy*>(button->findChild<QObject*>(QStringLiteral("requestBusy"), Qt::FindDirectChildrenOnly));
}

// Both parameters are taken by value because the coroutine outlives the tap that started it. The
// QPointer turns null if the button is deleted during the wait. A standard exception ends here, so
// the button becomes usable again after a failure.
QCoro::Task<void> runRequest(QPointer<RequestBusy> busy, std::function<QCoro::Task<void>()> request)
{
    try {
        co_await request();
    } catch (const TaskAbandoned&) {
        // the screen went while its request ran; the button went with it
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("A button's request failed"), e);
    }
    if (busy)
        busy->end();
}

} // namespace

namespace {

// Connecting a second request to the same widget reuses its RequestBusy, so the two share one
// running state. With that object as the connection's context, the connection ends when the widget
// is destroyed.
template <typename Tapped, typename Signal>
void connectTaps(Tapped* tapped, Signal signal, std::function<QCoro::Task<void>()> request)
{
    auto* busy = requestBusyOf(tapped);
    if (!busy)
        busy = new RequestBusy(tapped);
    QObject::connect(tapped, signal, busy, [busy, request = std::move(request)] {
        // The event filter stops only input events; a click() from code still emits the signal and
        // is caught here.
        if (busy->running())
            return;
        busy->begin();
        // The request is copied for each run, so the connection keeps its own for the next tap.
        runRequest(QPointer<RequestBusy>(busy), request);
    });
}

} // namespace

void busy_detail::connectRequest(QAbstractButton* button, std::function<QCoro::Task<void>()> request)
{
    connectTaps(button, &QAbstractButton::clicked, std::move(request));
}

void busy_detail::connectRequest(ClickableFrame* frame, std::function<QCoro::Task<void>()> request)
{
    connectTaps(frame, &ClickableFrame::clicked, std::move(request));
}

bool requestRunning(const QWidget* button)
{
    const RequestBusy* busy = requestBusyOf(button);
    return busy && busy->running();
}
