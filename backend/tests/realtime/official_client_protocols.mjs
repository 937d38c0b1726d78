// The hosted service's own JavaScript client over the wire forms an app
// built on it uses: phone sign-in, storage (File/Blob uploads, signed links
// of Turkish names, info, exists, move, copy, signed uploads, buckets),
// procedures with query options, JSON paths, text search, CSV, counts on
// writes, broadcasts over HTTP and private channels; and what is switched off
// here (bucket changes, query plans, GeoJSON). Prints one JSON line:
// what the client saw for each check, by name.
//
// node official_client_protocols.mjs <url> <anon key> <phone> <password> <outsider e-mail> <outsider password>
import { createRequire } from 'node:module'
import path from 'node:path'

const [url, anonKey, phone, password, outsiderEmail, outsiderPassword] = process.argv.slice(2)
const require = createRequire(path.join(process.env.QORIN_JS_CLIENT_DIR, 'node_modules', 'x.js'))
const { createClient } = require('@supabase/supabase-js')
// Node before 22 has no WebSocket of its own
const transport = typeof WebSocket === 'undefined' ? require('ws') : undefined

const seen = {}
const finish = (code) => {
    console.log(JSON.stringify(seen))
    process.exit(code)
}
setTimeout(() => {
    seen.timedOut = true
    finish(2)
}, 45000)

const clientOf = () =>
    createClient(url, anonKey, {
        auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
        realtime: { transport, params: { eventsPerSecond: 100 } },
    })
const errorOf = (error) => (error ? { status: error.status ?? null, statusCode: error.statusCode ?? null, code: error.code ?? null, message: error.message } : null)
const heard = (channel, event) =>
    new Promise((resolve) => channel.on('broadcast', { event }, (message) => resolve(message.payload)))
const subscribed = (channel) =>
    new Promise((resolve) =>
        channel.subscribe((status, error) => {
            if (status !== 'CLOSED') resolve({ status, message: error ? String(error.message) : null })
        }),
    )

try {
    // --- authentication: the phone form
    const client = clientOf()
    const signIn = await client.auth.signInWithPassword({ phone, password })
    seen.phoneSignIn = { error: errorOf(signIn.error), signedIn: !!signIn.data.session }
    client.realtime.setAuth(signIn.data.session.access_token)

    // --- storage, with a contract named as the firm names them
    const contracts = client.storage.from('contracts')
    const key = '2025-06/Ağrı Şube sözleşmesi (İkinci).pdf'
    const pdf = (text) => new Blob([`%PDF-1.4 ${text}`], { type: 'application/pdf' })
    const textOf = async (result) => (result.data ? await result.data.text() : null)
    const up = await contracts.upload(key, pdf('ilk'), { cacheControl: '120' })
    const first = await contracts.download(key)
    seen.uploadBlob = { error: errorOf(up.error), fullPath: up.data?.fullPath ?? null, text: await textOf(first), type: first.data?.type ?? null }
    seen.uploadAgain = errorOf((await contracts.upload(key, pdf('ikinci'))).error)
    await contracts.update(key, pdf('güncel'))
    seen.updateBlob = await textOf(await contracts.download(key))

    const signed = await contracts.createSignedUrl(key, 60)
    const signedFetch = await fetch(signed.data.signedUrl)
    seen.signedUrl = { status: signedFetch.status, text: await signedFetch.text() }
    // (the client encodes the download name twice; a plain one comes through whole)
    const asDownload = await contracts.createSignedUrl(key, 60, { download: 'Sozlesme 2025.pdf' })
    seen.signedDownload = (await fetch(asDownload.data.signedUrl)).headers.get('content-disposition')
    const several = await contracts.createSignedUrls([key, '2025-06/yok.pdf'], 60)
    seen.signedUrls = {
        errors: several.data.map((d) => d.error),
        firstText: await (await fetch(several.data[0].signedUrl)).text(),
        secondUrl: several.data[1].signedUrl,
    }

    const info = await contracts.info(key)
    seen.info = { error: errorOf(info.error), name: info.data?.name ?? null, size: info.data?.size ?? null, contentType: info.data?.contentType ?? null }
    seen.exists = [(await contracts.exists(key)).data, (await contracts.exists('2025-06/yok.pdf')).data]

    const copied = '2025-07/Kopya ğüşiöç.pdf'
    const moved = '2025-08/Taşındı.pdf'
    const copy = await contracts.copy(key, copied)
    const move = await contracts.move(copied, moved)
    seen.copyMove = {
        copyError: errorOf(copy.error),
        moveError: errorOf(move.error),
        copiedThere: (await contracts.exists(copied)).data,
        movedText: await textOf(await contracts.download(moved)),
    }

    const uploadKey = '2025-09/İmzalı yükleme.pdf'
    const uploadLink = await contracts.createSignedUploadUrl(uploadKey)
    const viaLink = await clientOf().storage.from('contracts').uploadToSignedUrl(uploadKey, uploadLink.data.token, pdf('bağlantıdan'))
    seen.signedUpload = { error: errorOf(viaLink.error), fullPath: viaLink.data?.fullPath ?? null, text: await textOf(await contracts.download(uploadKey)) }

    const buckets = await client.storage.listBuckets()
    const bucket = await client.storage.getBucket('issue-photos')
    seen.buckets = { ids: buckets.data?.map((b) => b.id).sort() ?? null, issuePhotosPublic: bucket.data?.public ?? null }
    // buckets come from the migrations: the client's own calls for them are refused
    seen.createBucket = errorOf((await client.storage.createBucket('yeni-kova', { public: true })).error)
    seen.emptyBucket = errorOf((await client.storage.emptyBucket('contracts')).error)

    // --- procedures and tables
    const one = await client.rpc('fx_people_in', { place: 'İzmir' }).select('id,name').eq('active', true).order('id', { ascending: false }).limit(1).single()
    seen.rpcSingle = { data: one.data, error: errorOf(one.error) }
    const none = await client.rpc('fx_people_in', { place: 'Hiçbir yer' }).select('id').maybeSingle()
    seen.rpcMaybeSingle = { data: none.data, error: errorOf(none.error) }
    seen.rpcGet = (await client.rpc('fx_add', { a: 2, b: 3 }, { get: true })).data
    const head = await client.rpc('fx_people_in', { place: 'İzmir' }, { head: true, count: 'exact' })
    seen.rpcHead = { data: head.data, count: head.count, status: head.status }
    seen.rpcGetWrite = errorOf((await client.rpc('fx_take', { code_name: 'y' }, { get: true })).error)?.code ?? null

    const paths = await client.from('fx_docs').select('id, data->>kind, floor:data->floor').eq('data->>kind', 'bakım').order('data->floor', { ascending: false })
    seen.jsonPaths = { data: paths.data, error: errorOf(paths.error) }
    const words = await client.from('fx_docs').select('id').textSearch('body', 'kapı', { config: 'turkish' }).order('id')
    const web = await client.from('fx_docs').select('id').textSearch('body', 'kapı -sensörü', { config: 'simple', type: 'websearch' })
    seen.textSearch = [words.data?.map((r) => r.id) ?? errorOf(words.error), web.data?.map((r) => r.id) ?? errorOf(web.error)]
    seen.csv = (await client.from('fx_people').select('id,name').in('id', [1, 5]).order('id').csv()).data
    // switched off as on the hosted interface by default: query plans and GeoJSON
    const refusedRead = (result) => ({ status: result.status, code: result.error?.code ?? null, message: result.error?.message ?? null })
    seen.explain = refusedRead(await client.from('fx_people').select('id').explain())
    seen.geojson = refusedRead(await client.from('fx_people').select('id').geojson())
    seen.updateCount = (await client.from('fx_people').update({ score: 9 }, { count: 'exact' }).eq('city', 'İzmir')).count
    seen.deleteCount = (await client.from('fx_codes').delete({ count: 'exact' }).eq('code', 'x')).count

    // --- realtime: broadcasts over HTTP, private channels
    const listener = clientOf()
    listener.realtime.setAuth(signIn.data.session.access_token)
    const publicRoom = listener.channel('duyuru-İzmir')
    const privateRoom = listener.channel('ekip-İzmir', { config: { private: true } })
    const overHttp = heard(publicRoom, 'http')
    const fallback = heard(publicRoom, 'fallback')
    const privately = heard(privateRoom, 'gizli')
    seen.publicJoin = await subscribed(publicRoom)
    seen.privateJoin = await subscribed(privateRoom)
    // channels the sender never joins: their messages go over HTTP
    const sent = await client.channel('duyuru-İzmir').httpSend('http', { şehir: 'İzmir' })
    seen.httpSend = { sent, payload: await overHttp }
    const fellBack = await client.channel('duyuru-İzmir').send({ type: 'broadcast', event: 'fallback', payload: { n: 2 } })
    seen.sendFallback = { status: fellBack, payload: await fallback }
    const privateSent = await client.channel('ekip-İzmir', { config: { private: true } }).httpSend('gizli', { n: 3 })
    seen.privateHttpSend = { sent: privateSent, payload: await privately }

    const outsider = clientOf()
    const outsiderIn = await outsider.auth.signInWithPassword({ email: outsiderEmail, password: outsiderPassword })
    outsider.realtime.setAuth(outsiderIn.data.session.access_token)
    seen.outsiderPrivateJoin = await subscribed(outsider.channel('ekip-İzmir', { config: { private: true } }))
} catch (error) {
    seen.error = String(error?.stack ?? error)
    finish(3)
}
finish(0)
