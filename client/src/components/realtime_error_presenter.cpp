/*
 * Passes realtime errors to GlobalErrorDialog while the context widget lives, and otherwise drops
 * them.
 */
#include "components/realtime_error_presenter.h"

#include "layouts/global_error_dialog.h"

void RealtimeErrorOverlayPresenter::showRealtimeError(const QString& message, std::function<void()> onRetry)
{
    if (m_context)
        GlobalErrorDialog::showRealtimeError(m_context, message, std::move(onRetry));
}
