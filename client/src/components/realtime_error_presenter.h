#pragma once

#include "services/realtime_connection_manager.h"

#include <QPointer>
#include <QWidget>

// The realtime supervisor's overlay over a view: the root view stores one
// with its frame (setViewContext) after each rebuild.
class RealtimeErrorOverlayPresenter : public IRealtimeErrorPresenter {
public:
    explicit RealtimeErrorOverlayPresenter(QWidget* context = nullptr) : m_context(context) {}

    void setContext(QWidget* context) { m_context = context; }
    bool hasContext() const override { return !m_context.isNull(); }
    void showRealtimeError(const QString& message, std::function<void()> onRetry) override;

private:
    QPointer<QWidget> m_context;
};
