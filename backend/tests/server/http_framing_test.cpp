// The server's own reading of requests off the wire: how bodies are framed,
// what is refused and when the connection ends, byte for byte over a socket.

#include "server/http_connection.h"
#include "server/raw_connection.h"
#include "support/backend_testing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// Each header becomes one line ending in CRLF, but the blank line that closes a head is left out.
// A caller can append further headers and must write the closing CRLF itself.
QByteArray framingHeadOf(const Headers& headers)
{
    QByteArray out;
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    return out;
}

// Gives each test a backend whose body limit is 64 KiB, so that a body over the limit stays small
// enough to send in a test. auth is built from backend's headers, so backend has to be declared
// before it.
class HttpFraming : public ::testing::Test {
protected:
    static TestBackend::Options smallLimit()
    {
        TestBackend::Options options;
        options.maxBodyBytes = 64 * 1024;
        return options;
    }
    TestBackend backend{smallLimit()};
    const QByteArray auth = framingHeadOf(backend.anonHeaders());

    // Copies the bodies out of the backend's request record in its order. An empty list means that
    // no request was recorded since the last clearRequests.
    QList<QByteArray> recordedBodies()
    {
        QList<QByteArray> bodies;
        for (const RecordedRequest& r : backend.requests())
            bodies.append(r.body);
        return bodies;
    }
};

// Each case sends its bytes on a fresh connection and checks the status, the Connection header,
// the recorded bodies and whether the connection can still be used. The 404 cases are the
// well-framed ones: the procedure does not exist, but the request was read whole and recorded.
TEST_F(HttpFraming, RequestsAreReadAsFramedAndRefusedOnesCloseTheConnection)
{
    // Ends after the Host line, so a case can add its own headers. The cases with malformed
    // framing leave auth out and still expect 400, not a complaint about a missing key.
    const QByteArray rpc = "POST /rest/v1/rpc/no_such_procedure HTTP/1.1\r\nHost: x\r\n";
    // 65537, one byte more than maxBodyBytes allows.
    const QByteArray big = QByteArray::number(64 * 1024 + 1);
    struct Case {
        const char* name;
        QByteArray request;
        int status;
        bool closes;
        QList<QByteArray> recorded;  // the bodies the handlers saw
    };
    // In the chunked case a chunk of 4 bytes and one of 5 join to the 9 bytes {"a": 12}; the
    // extension x=y and the trailer X-Sum must not show up in the body. The last chunked case
    // announces 0x8000 and 0x8001 bytes, 32768 + 32769 = 65537, so each chunk fits the limit and
    // only their sum exceeds it. In the endless head the 24 bytes of its beginning are subtracted,
    // which makes the whole request exactly 1 MiB and one byte.
    const std::vector<Case> cases{
        {"chunked, with an extension and a trailer", rpc + auth +
             "Transfer-Encoding: chunked\r\n\r\n4;x=y\r\n{\"a\"\r\n5\r\n: 12}\r\n0\r\nX-Sum: 1\r\n\r\n",
         404, false, {"{\"a\": 12}"}},
        {"empty lines before the request line", "\r\n\r\n" + rpc + auth + "Content-Length: 2\r\n\r\n{}", 404, false, {"{}"}},
        {"absolute target", "POST http://127.0.0.1/rest/v1/rpc/no_such_procedure HTTP/1.1\r\n" + auth +
             "Content-Length: 2\r\n\r\n{}", 404, false, {"{}"}},
        {"Connection: close", rpc + auth + "Connection: close\r\nContent-Length: 2\r\n\r\n{}", 404, true, {"{}"}},
        {"HTTP/1.0 without keep-alive", "POST /rest/v1/rpc/no_such_procedure HTTP/1.0\r\n" + auth +
             "Content-Length: 2\r\n\r\n{}", 404, true, {"{}"}},
        {"a malformed request line", "GET /rest/v1/profiles\r\n\r\n", 400, true, {}},
        {"an unknown protocol", "GET /rest/v1/profiles HTTP/2.0\r\n\r\n", 400, true, {}},
        {"a header line without a colon", rpc + "Broken header\r\nContent-Length: 0\r\n\r\n", 400, true, {}},
        {"two lengths that differ", rpc + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400, true, {}},
        {"a length that is no number", rpc + "Content-Length: -2\r\n\r\n{}", 400, true, {}},
        {"a coding other than chunked", rpc + "Transfer-Encoding: gzip\r\n\r\n", 400, true, {}},
        {"a malformed chunk size", rpc + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 400, true, {}},
        {"too long by its length, announced", rpc + auth + "Expect: 100-continue\r\nContent-Length: " + big + "\r\n\r\n",
         413, true, {}},
        {"too long by its length, sent", rpc + auth + "Content-Length: " + big + "\r\n\r\n" +
             QByteArray(64 * 1024 + 1, 'x'), 413, true, {}},
        {"too long in chunks", rpc + auth + "Transfer-Encoding: chunked\r\n\r\n8000\r\n" + QByteArray(0x8000, 'x') +
             "\r\n8001\r\n" + QByteArray(0x8001, 'x') + "\r\n0\r\n\r\n", 413, true, {}},
        {"a head that never ends", "GET /rest/v1/profiles?x=" + QByteArray(1024 * 1024 + 1 - 24, 'x'), 431, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The backend is shared by all cases, so without this the bodies of earlier cases would be
        // compared again below.
        backend.clearRequests();
        RawConnection connection(backend.server().port());
        ASSERT_TRUE(connection.connected());
        connection.sendRaw(c.request);
        const RawReply reply = connection.nextReply();
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        // A refusal by the server itself carries a JSON object with success set to false.
        if (c.status != 404) {  // the table interface's own error has its own shape
            EXPECT_EQ(QJsonDocument::fromJson(reply.body).object().value("success"), false) << reply.body.toStdString();
        }
        EXPECT_EQ(reply.headers.value("connection") == "close", c.closes);
        EXPECT_EQ(recordedBodies(), c.recorded);
        if (c.closes) {
            // closedByServer also wants nothing left in the buffer, so a second reply sent after
            // the refusal fails here too.
            EXPECT_TRUE(connection.closedByServer()) << connection.unread().left(200).toStdString();
        } else {
            // the connection goes on
            connection.sendRaw(rpc + auth + "Content-Length: 0\r\n\r\n");
            // This also shows that the first request was consumed to its last byte. Had the
            // trailer of the chunked case been left behind, it would be read as the start of this
            // request and the answer would not be 404.
            EXPECT_EQ(connection.nextReply().status, 404);
        }
    }
}

TEST_F(HttpFraming, BodiesArriveInPiecesAndTheClientThatAsksIsToldToGoOn)
{
    // a head and a body dribbled out a few bytes at a time
    const QByteArray body = "{\"p_note\": \"" + QByteArray(5000, 'n') + "\"}";
    const QByteArray request = "POST /rest/v1/rpc/no_such_procedure HTTP/1.1\r\nHost: x\r\n" + auth +
                               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    RawConnection slow(backend.server().port());
    ASSERT_TRUE(slow.connected());
    // mid cuts the last piece to what remains. The pause after each flushed piece makes it likely
    // that the server reads them separately instead of as one block.
    for (qsizetype i = 0; i < request.size(); i += 700) {
        slow.sendRaw(request.mid(i, 700));
        QThread::msleep(5);
    }
    EXPECT_EQ(slow.nextReply().status, 404);
    // One entry, equal to the whole body: the pieces were joined before the handler saw them, and
    // it ran once.
    EXPECT_EQ(recordedBodies(), QList<QByteArray>{body});

    // Expect: 100-continue within the limit: the interim reply comes first,
    // before a byte of the body is sent
    backend.clearRequests();
    RawConnection asking(backend.server().port());
    ASSERT_TRUE(asking.connected());
    asking.sendRaw("POST /rest/v1/rpc/no_such_procedure HTTP/1.1\r\nHost: x\r\n" + auth +
                   "Expect: 100-continue\r\nContent-Length: 2\r\n\r\n");
    // The interim reply has no Content-Length, so nextReply takes it as a reply with an empty body
    // and leaves the final one for the next call.
    const RawReply interim = asking.nextReply();
    EXPECT_EQ(interim.status, 100);
    asking.sendRaw("{}");
    EXPECT_EQ(asking.nextReply().status, 404);
    EXPECT_EQ(recordedBodies(), QList<QByteArray>{"{}"});
}

TEST_F(HttpFraming, RepliesToHeadCarryNoBodyAndRepliesKeepTheOrderOfTheirRequests)
{
    RawConnection connection(backend.server().port());
    ASSERT_TRUE(connection.connected());
    connection.sendRaw("HEAD /rest/v1/company_contact?select=* HTTP/1.1\r\nHost: x\r\n" + auth + "\r\n");
    // headOnly is needed because the head announces the length of a body that does not follow;
    // without it nextReply would wait for those bytes until its deadline.
    const RawReply head = connection.nextReply(kPatienceMs, true);
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.headers.contains("content-length"));
    // the next reply starts right after the head: no body came between
    connection.sendRaw("GET /rest/v1/company_contact?select=* HTTP/1.1\r\nHost: x\r\n" + auth + "\r\n");
    const RawReply get = connection.nextReply();
    EXPECT_EQ(get.status, 200);
    EXPECT_TRUE(get.body.startsWith('[')) << get.body.toStdString();

    // Edge functions are answered on the worker pool, the table interface on
    // the listener: sent at once, the replies still come in the order asked.
    const QByteArray function = "POST /functions/v1/no-such-function HTTP/1.1\r\nHost: x\r\n" + auth +
                                "Content-Length: 2\r\n\r\n{}";
    const QByteArray table = "GET /rest/v1/company_contact?select=* HTTP/1.1\r\nHost: x\r\n" + auth + "\r\n";
    QByteArray all;
    std::vector<int> expected;
    // Ten rounds of three make 30 requests in a single write. The 404 of the function and the 200
    // of the table reads tell the replies apart, so a table reply that overtakes a function's
    // changes the list of statuses.
    for (int i = 0; i < 10; ++i) {
        all += function + table + table;
        expected.insert(expected.end(), {404, 200, 200});
    }
    connection.sendRaw(all);
    std::vector<int> statuses;
    // A reply that does not come is entered as 0, so the comparison fails instead of the loop
    // hanging.
    for (size_t i = 0; i < expected.size(); ++i)
        statuses.push_back(connection.nextReply().status);
    EXPECT_EQ(statuses, expected);
}

// Calls the parser directly, without a server. The heads are passed without the blank line that
// ends them on the wire.
TEST(HttpRequestHead, ParsesTargetsAndHeaders)
{
    struct Case {
        QByteArray head;
        bool ok;
        QByteArray method;
        QByteArray rawPath;
        QStringList path;
        QString queryA;
        QByteArray prefer;
        bool keepAlive;
        qint64 length;
    };
    // In the first case %2F is decoded after the path is split, so a/b stays one segment, the
    // trailing slash adds none, and the two Prefer lines are joined with a comma. In the second
    // the fragment is dropped and close wins over Keep-Alive. An unknown method is reported as
    // OTHER, and a folded line continues the value before it after one space.
    const std::vector<Case> cases{
        {"GET /rest/v1/a%2Fb/?a=x+y&b=2 HTTP/1.1\r\nPrefer: one\r\nprefer: two", true, "GET", "/rest/v1/a%2Fb/",
         {"rest", "v1", "a/b"}, "x y", "one, two", true, 0},
        {"PATCH /x#frag HTTP/1.1\r\nContent-Length: 12\r\nConnection: Keep-Alive, close", true, "PATCH", "/x", {"x"}, {},
         {}, false, 12},
        {"OPTIONS * HTTP/1.1", true, "OPTIONS", "*", {"*"}, {}, {}, true, 0},
        {"BREW /pot HTTP/1.0\r\nConnection: keep-alive", true, "OTHER", "/pot", {"pot"}, {}, {}, true, 0},
        {"GET https://host:9/?a=1 HTTP/1.1", true, "GET", "/", {}, "1", {}, true, 0},
        {"GET /x HTTP/1.1\r\nPrefer: a\r\n  b", true, "GET", "/x", {"x"}, {}, "a b", true, 0},
        {"GET x HTTP/1.1", false, {}, {}, {}, {}, {}, true, 0},
        {"GET /x y HTTP/1.1", false, {}, {}, {}, {}, {}, true, 0},
        {"GET /x HTTP/1.1\r\nBad Name: 1", false, {}, {}, {}, {}, {}, true, 0},
        {"GET /x HTTP/1.1\r\n folded first", false, {}, {}, {}, {}, {}, true, 0},
        {"GET /x HTTP/1.1\r\nContent-Length: 1x", false, {}, {}, {}, {}, {}, true, 0},
        {"GET /x HTTP/1.1\r\nTransfer-Encoding: chunked, gzip", false, {}, {}, {}, {}, {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head.toStdString());
        backend::HttpRequest request;
        backend::RequestFraming framing;
        ASSERT_EQ(backend::parseRequestHead(c.head, request, framing), c.ok);
        // After a refusal, request and framing are not looked at, so the remaining fields of those
        // cases are only fillers.
        if (!c.ok)
            continue;
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.rawPath, c.rawPath);
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.queryValue("a"), c.queryA);
        EXPECT_EQ(request.header("prefer"), c.prefer);
        EXPECT_EQ(framing.keepAlive, c.keepAlive);
        EXPECT_EQ(framing.contentLength, c.length);
    }
}

} // namespace
