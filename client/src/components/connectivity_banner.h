#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ElidedLabel;
class IconView;
class QGraphicsOpacityEffect;
class QLabel;
class QTimer;
class QVariantAnimation;

// Wraps a screen whose work must not be interrupted (running maintenance,
// issue resolution, contract entry): while the device is offline a red warning
// slides in over it; when the network returns the warning goes, the screen is
// told (onConnectionRestored), and a green notice shows for 2 s.
// Feed it the connection flag: setConnected(flag) on every change (repeated
// equal values are ignored). While the device is online but the server does
// not answer (setServerUnreachable), the warning names the server instead.
struct ConnectivityBannerOptions {
    std::function<void()> onConnectionRestored;
    std::optional<QString> offlineTitle;   // "İnternet Bağlantısı Kesildi"
    std::optional<QString> offlineMessage; // "Verilerin kaybolmaması ..."
    std::optional<QString> onlineMessage;  // "Bağlantı sağlandı! İşleme devam edebilirsiniz."
};

// Durations of the slide, the fade and the notice; tests shorten them.
struct ConnectivityBannerTiming {
    int slideMs = 400;
    int fadeMs = 300;
    int noticeMs = 2000;
};

class ConnectivityBanner : public QWidget {
    Q_OBJECT
public:
    using Options = ConnectivityBannerOptions;
    using Timing = ConnectivityBannerTiming;
    enum class State { onlineIdle, offline, restoring, notice };
    // The warning's words while the server does not answer.
    static const QString serverTitle;
    static const QString serverMessage;
    // ... and while it does not answer in time (it hangs).
    static const QString lateTitle;
    static const QString lateMessage;

    ConnectivityBanner(QWidget* child, bool connected, Options options = {}, Timing timing = {},
                       QWidget* parent = nullptr);
    ~ConnectivityBanner() override;

    bool isConnected() const { return m_isConnected; }
    State state() const;
    bool isWarningShown() const;
    bool isNoticeShown() const;
    QWidget* child() const { return m_child; }
    QWidget* warningCard() const { return m_warning; }
    QWidget* noticeCard() const { return m_notice; }

public slots:
    void setConnected(bool connected);
    // The warning's text from now on (a screen whose steps need the network differently).
    void setOfflineMessage(const QString& message);
    void setServerUnreachable(bool unreachable);
    // Whether the server's silence is a late answer (a hung server) rather than none.
    void setServerLate(bool late);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Tween {
        QVariantAnimation* animation = nullptr;
        qreal value = 0;
        bool forward = false;
        int generation = 0;
        int fullMs = 0;
        QMetaObject::Connection finished;
    };
    void run(Tween& tween, bool forward, std::function<void()> done);
    static bool forwardOrDone(const Tween& tween);
    void restore();
    void showNotice();
    void refresh();
    QWidget* makeCard(bool warning, const Options& options);
    void showWarningTexts();

    QWidget* m_child;
    QWidget* m_warning;
    QWidget* m_notice;
    QGraphicsOpacityEffect* m_noticeOpacity = nullptr;
    std::function<void()> m_onConnectionRestored;
    Timing m_timing;
    bool m_isConnected;
    bool m_showRestoredMessage = false;
    bool m_restoring = false;
    Tween m_slide;
    Tween m_fade;
    QTimer* m_restoreTimer = nullptr;
    QString m_offlineTitle;
    QString m_offlineMessage;
    bool m_serverUnreachable = false;
    bool m_serverLate = false;
    IconView* m_warningIcon = nullptr;
    QLabel* m_warningTitle = nullptr;
    ElidedLabel* m_warningMessage = nullptr;
};
