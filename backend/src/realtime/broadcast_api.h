#pragma once

#include "auth/identity.h"
#include "db/pg.h"
#include "http/http_types.h"
#include "realtime/realtime_hub.h"

#include <functional>

namespace backend::realtime {

// Broadcasts over HTTP, as the hosted realtime service takes them:
//   POST /realtime/v1/api/broadcast {messages: [{topic, event, payload, private}]}
//   POST /realtime/v1/api/broadcast/<topic>/events/<event>[?private=true]
//        with the payload as the body (JSON, or bytes as application/octet-stream)
// 202 once taken. A private message goes out only when the caller may
// receive and send on its topic (the row rules of realtime.messages), and is
// dropped otherwise, as there. Runs on a database thread; deliver hands the
// messages to the hub.
HttpReply handleBroadcastApi(const IdentityResolver& identities, const HttpRequest& request, PgConnection& db,
                             qint64 now, const std::function<void(QList<RealtimeHub::ApiBroadcast>)>& deliver);

} // namespace backend::realtime
