#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;

// The one message bar of the program. Screens show every message with it:
//   SnackBar::error(this, SnackBar::messageOf(e, "Bina yüklenemedi"));
//   SnackBar::success(this, "Bina başarıyla güncellendi");
// The bar floats at the bottom of the window that holds `context`; a new
// message replaces the one shown. Red for errors, green for success, orange
// for warnings, dark grey for plain information, brand red on request.
enum class SnackKind { info, error, success, warning, brand };

struct SnackAction {
    QString label; // "Yeniden Dene"
    std::function<void()> run;
};

class SnackBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int defaultDurationMs = 4000;

    static SnackBar* show(QWidget* context, const QString& message, SnackKind kind = SnackKind::info,
                          int durationMs = defaultDurationMs, std::optional<SnackAction> action = std::nullopt);
    static SnackBar* error(QWidget* context, const QString& message, int durationMs = defaultDurationMs);
    static SnackBar* success(QWidget* context, const QString& message, int durationMs = defaultDurationMs);
    static SnackBar* warning(QWidget* context, const QString& message, int durationMs = defaultDurationMs);
    static SnackBar* info(QWidget* context, const QString& message, int durationMs = defaultDurationMs);

    // The bar now shown in the window of `context`, if any.
    static SnackBar* currentIn(QWidget* context);

    // A failure's text for the user: the message with a leading "Exception: "
    // removed, or the fallback sentence when there is no text.
    static QString messageOf(const std::exception& error, const QString& fallback);
    static QString messageOf(const QString& errorText, const QString& fallback);

    static QColor colorOf(SnackKind kind);

    QString message() const;
    SnackKind kind() const { return m_kind; }
    // Removes the bar at once.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* host, const QString& message, SnackKind kind, std::optional<SnackAction> action);
    void place();

    SnackKind m_kind;
    QLabel* m_text = nullptr;
    QTimer* m_timer = nullptr;
    std::optional<SnackAction> m_action;
};
