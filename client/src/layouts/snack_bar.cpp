#include "layouts/snack_bar.h"

#include "layouts/box_layouts.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
const char* const snackBarProperty = "qorinSnackBar";
}

QColor SnackBar::colorOf(SnackKind kind)
{
    switch (kind) {
    case SnackKind::error:
        return AppColors::error;
    case SnackKind::success:
        return AppColors::success;
    case SnackKind::warning:
        return AppColors::warning;
    case SnackKind::brand:
        return AppColors::primary;
    case SnackKind::info:
        break;
    }
    return QColor::fromRgba(0xFF323232);
}

SnackBar::SnackBar(QWidget* host, const QString& message, SnackKind kind, std::optional<SnackAction> action)
    : QFrame(host)
    , m_kind(kind)
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#snackBar { background: %1; border-radius: 8px; }")
                      .arg(AppColors::css(colorOf(kind))));
    auto* layout = Box::row(this, {16, 12, 8, 12}, 8);
    m_text = AppTypography::bodyMedium().withColor(AppColors::white).label(message, this);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    layout->addWidget(m_text, 1);
    if (m_action) {
        auto* button = new QPushButton(m_action->label, this);
        button->setProperty("variant", QStringLiteral("text"));
        button->setStyleSheet(QStringLiteral("QPushButton { color: white; min-height: 32px; }"));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this] {
            const auto run = m_action->run;
            dismiss();
            if (run)
                run();
        });
        layout->addWidget(button, 0, Qt::AlignVCenter);
    } else {
        layout->setContentsMargins(16, 12, 16, 12);
    }
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SnackBar::dismiss);
    host->installEventFilter(this);
}

SnackBar* SnackBar::show(QWidget* context, const QString& message, SnackKind kind, int durationMs,
                         std::optional<SnackAction> action)
{
    if (!context)
        return nullptr;
    QWidget* host = context->window();
    if (SnackBar* current = currentIn(host))
        current->dismiss();
    auto* bar = new SnackBar(host, message, kind, std::move(action));
    host->setProperty(snackBarProperty, QVariant::fromValue(static_cast<QObject*>(bar)));
    bar->place();
    bar->QFrame::show();
    bar->raise();
    bar->m_timer->start(durationMs);
    return bar;
}

SnackBar* SnackBar::error(QWidget* context, const QString& message, int durationMs)
{
    return show(context, message, SnackKind::error, durationMs);
}

SnackBar* SnackBar::success(QWidget* context, const QString& message, int durationMs)
{
    return show(context, message, SnackKind::success, durationMs);
}

SnackBar* SnackBar::warning(QWidget* context, const QString& message, int durationMs)
{
    return show(context, message, SnackKind::warning, durationMs);
}

SnackBar* SnackBar::info(QWidget* context, const QString& message, int durationMs)
{
    return show(context, message, SnackKind::info, durationMs);
}

SnackBar* SnackBar::currentIn(QWidget* context)
{
    if (!context)
        return nullptr;
    QWidget* host = context->window();
    return qobject_cast<SnackBar*>(host->property(snackBarProperty).value<QObject*>());
}

QString SnackBar::messageOf(const QString& errorText, const QString& fallback)
{
    static const QString prefix = QStringLiteral("Exception: ");
    QString text = errorText.startsWith(prefix) ? errorText.mid(prefix.size()) : errorText;
    return text.trimmed().isEmpty() ? fallback : text;
}

QString SnackBar::messageOf(const std::exception& error, const QString& fallback)
{
    const QString text = userTextOf(error);
    return text.isEmpty() ? fallback : text;
}

QString SnackBar::message() const { return m_text->text(); }

void SnackBar::dismiss()
{
    QWidget* host = parentWidget();
    if (host && currentIn(host) == this)
        host->setProperty(snackBarProperty, QVariant());
    hide();
    deleteLater();
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place()
{
    QWidget* host = parentWidget();
    const int available = host->width() - 32;
    const int width = std::max(120, std::min(available, 640));
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((host->width() - width) / 2, host->height() - height - 24, width, height);
}
