#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// The one program-wide error overlay of live updates: a red card over the
// window of `context` with the message, "Kapat", a close cross and
// "Tekrar Dene". While one is shown, another call is dropped. It goes away
// when dismissed (after its 300 ms animation) or 10 s after it appeared.
class GlobalErrorDialog {
public:
    static void showRealtimeError(QWidget* context, const QString& message, std::function<void()> onRetry);

    // The overlay now shown, if any.
    static class RealtimeErrorOverlay* current();

    // A bar at the top of a page (an app bar, the desktop page header): the
    // overlay is laid under the one shown, so its back arrow stays in reach.
    static void markTopBar(QWidget* bar);

    // Tests shorten the 10 s removal and the 300 ms animation.
    static void setTiming(int autoRemoveMs, int animationMs);
    static void resetTiming();
};

class RealtimeErrorOverlay : public QFrame {
    Q_OBJECT
public:
    RealtimeErrorOverlay(QWidget* host, const QString& message, std::function<void()> onRetry, int animationMs);

    QString message() const { return m_message; }
    // "Tekrar Dene": logs, runs the retry action, then dismisses.
    void retry();
    // "Kapat" and the cross: the animation back, then removal.
    void dismiss();
    // Removal without the animation.
    void removeNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QString m_message;
    std::function<void()> m_onRetry;
    QVariantAnimation* m_animation;
    QGraphicsOpacityEffect* m_opacity;
    qreal m_progress = 0;
    bool m_closing = false;
};
