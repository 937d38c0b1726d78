// Two sockets of the hosted service's own JavaScript client on one channel:
// the sender joins with broadcast.self as asked, the listener without it. The
// sender broadcasts "ping"; the listener answers it with "done"; once "done"
// is back at the sender, whatever the sender was to hear of its own "ping"
// has come before it. Prints one JSON line: what each side heard.
//
// node official_client_broadcast.mjs <url> <anon key> <access token> <topic> <vsn> <self: true|false>
import { createRequire } from 'node:module'
import path from 'node:path'

const [url, anonKey, accessToken, topic, vsn, selfText] = process.argv.slice(2)
const require = createRequire(path.join(process.env.QORIN_JS_CLIENT_DIR, 'node_modules', 'x.js'))
const { createClient } = require('@supabase/supabase-js')
// Node before 22 has no WebSocket of its own
const transport = typeof WebSocket === 'undefined' ? require('ws') : undefined

const result = { senderHeardItself: false, listenerHeard: false, received: null, sendStatus: null }
const finish = (code) => {
    console.log(JSON.stringify(result))
    process.exit(code)
}
setTimeout(() => finish(2), 20000)

const clientOf = () =>
    createClient(url, anonKey, {
        auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
        realtime: { vsn, transport, params: { eventsPerSecond: 100 } },
    })
const senderClient = clientOf()
const listenerClient = clientOf()
senderClient.realtime.setAuth(accessToken)
listenerClient.realtime.setAuth(accessToken)

const sender = senderClient.channel(topic, { config: { broadcast: { self: selfText === 'true' } } })
const listener = listenerClient.channel(topic)

sender
    .on('broadcast', { event: 'ping' }, (message) => {
        result.senderHeardItself = true
        result.received = message
    })
    .on('broadcast', { event: 'done' }, () => finish(0))
listener.on('broadcast', { event: 'ping' }, async () => {
    result.listenerHeard = true
    await listener.send({ type: 'broadcast', event: 'done', payload: {} })
})

const subscribed = (channel) =>
    new Promise((resolve, reject) =>
        channel.subscribe((status, error) => {
            if (status === 'SUBSCRIBED') resolve()
            else if (status !== 'CLOSED') reject(new Error(`${status} ${error ?? ''}`))
        }),
    )

try {
    await subscribed(listener)
    await subscribed(sender)
    result.sendStatus = await sender.send({ type: 'broadcast', event: 'ping', payload: { n: 1, place: 'Kadıköy' } })
} catch (error) {
    result.error = String(error)
    finish(3)
}
