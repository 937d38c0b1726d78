#pragma once

#include <QNetworkReply>

#include <memory>

// A reply owned by a coroutine. The coroutine is resumed from inside the
// reply's own signals (finished, or an abort() from a time-out), so deleting
// the reply when the coroutine ends would free it while Qt is still inside
// it: the deletion waits for the event loop.
struct LaterReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};
using OwnedReply = std::unique_ptr<QNetworkReply, LaterReplyDeleter>;
