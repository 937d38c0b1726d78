// The largest body each interface takes, as the hosted service's: the table
// interface and procedures, authentication, edge functions (those that carry
// a file as base64 text take their bucket's largest file), and storage
// uploads by their bucket's file limit, to the byte. A body over its limit
// is refused (413) before any of it is stored.

#include "support/backend_testing.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

// A JSON body of exactly `size` bytes.
QByteArray jsonOfSize(qint64 size)
{
    const QByteArray shell = R"({"action":"none","data":{},"pad":""})";
    return shell.left(shell.size() - 2) + QByteArray(size - shell.size(), 'x') + "\"}";
}

} // namespace

TEST(BodyLimits, EachInterfaceTakesUpToItsOwnLimit)
{
    TestBackend backend;
    const backend::BodyLimits limits;
    const qint64 mib = 1024 * 1024;
    // the file functions take a file of their bucket as text: the chat's 50 MB video
    const qint64 chatFiles = backend.sql("SELECT file_size_limit FROM storage.buckets WHERE id = 'chat-files'").scalar().toLongLong();
    ASSERT_EQ(chatFiles, 50 * mib);
    struct Case {
        const char* path;
        qint64 limit;
    };
    const std::vector<Case> cases{
        {"/rest/v1/buildings", limits.rest},
        {"/rest/v1/rpc/no_such_procedure", limits.rest},
        {"/auth/v1/token?grant_type=password", limits.auth},
        {"/functions/v1/customer-operations", limits.functions},
        {"/functions/v1/chat-operations", (chatFiles + 2) / 3 * 4 + limits.fileEnvelope},
    };
    EXPECT_EQ(limits.rest, 10 * mib);
    EXPECT_EQ(limits.auth, mib);
    EXPECT_EQ(limits.functions, 20 * mib);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Response over = backend.request("POST", c.path, jsonOfSize(c.limit + 1), backend.anonHeaders(), 60000);
        EXPECT_EQ(over.status, 413) << over.body.left(200).toStdString();
        const Response within = backend.request("POST", c.path, jsonOfSize(c.limit), backend.anonHeaders(), 60000);
        EXPECT_NE(within.status, 413) << within.body.left(200).toStdString();
        EXPECT_NE(within.status, 0);
    }
}

TEST(BodyLimits, AnUploadTakesItsBucketsLargestFileToTheByte)
{
    TestBackend backend;
    TestUser manager = backend.createUser("manager");
    Session session = backend.signIn(manager);
    Headers headers = backend.headersFor(session);
    headers.append(QPair<QByteArray, QByteArray>("Content-Type", "image/jpeg"));
    const QByteArray building =
        backend.sql("INSERT INTO public.buildings (name) VALUES ('Çınar') RETURNING id::text").scalar();
    backend.sql("INSERT INTO public.elevators (id, building_id) VALUES ('E-1', $1::uuid)", {building});
    // the gallery's photos: 5 MiB
    const qint64 limit = backend.sql("SELECT file_size_limit FROM storage.buckets WHERE id = 'elevator-photos'")
                             .scalar()
                             .toLongLong();
    ASSERT_EQ(limit, 5 * 1024 * 1024);
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000");
    const auto photo = [&](qint64 size) { return jpeg + QByteArray(size - jpeg.size() - 2, '\0') + QByteArray::fromHex("ffd9"); };

    const Response over = backend.request("POST", "/storage/v1/object/elevator-photos/E-1/buyuk.jpg", photo(limit + 1),
                                          headers, 60000);
    EXPECT_EQ(over.status, 413) << over.body.toStdString();
    EXPECT_EQ(over.json().toObject().value("message"), "The object exceeded the maximum allowed size");
    // far over: refused by its length before it is read
    const Response far = backend.request("POST", "/storage/v1/object/elevator-photos/E-1/cok-buyuk.jpg",
                                         photo(limit + 1024 * 1024), headers, 60000);
    EXPECT_EQ(far.status, 413);
    EXPECT_EQ(backend.sql("SELECT count(*) FROM storage.objects WHERE bucket_id = 'elevator-photos'").scalar(), "0");

    const Response fits = backend.request("POST", "/storage/v1/object/elevator-photos/E-1/tam.jpg", photo(limit),
                                          headers, 60000);
    EXPECT_EQ(fits.status, 200) << fits.body.toStdString();
    EXPECT_EQ(backend.sql("SELECT size FROM storage.objects WHERE bucket_id = 'elevator-photos'").scalar(),
              QByteArray::number(limit));
}
