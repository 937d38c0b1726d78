#pragma once

#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/session_storage.h"
#include "services/core/storage_bucket.h"
#include "support/backend_testing.h"
#include "support/wait_for.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

// A real local backend with a signed-in client and helpers that put photos
// and files into its storage.
struct PhotoBackend {
    PhotoBackend() : client(server.baseUrl(), QString::fromLatin1(server.anonKey()), options(),
                            std::make_shared<MemorySessionStorage>())
    {
    }

    static BackendClientOptions options()
    {
        BackendClientOptions o;
        o.persistSession = false;
        o.autoRefreshToken = false;
        return o;
    }

    void signIn(const QString& role)
    {
        const backend::testing::TestUser user = server.createUser(role);
        test::waitFor(client.auth().signInWithPassword(user.email, user.password));
    }

    // Stores the bytes in a bucket and returns the object's public address.
    QString store(const QString& bucket, const QString& key, const QByteArray& bytes,
                  const QString& type = QStringLiteral("image/png"))
    {
        StorageBucket::UploadOptions o;
        o.contentType = type;
        o.upsert = true;
        test::waitFor(client.storage(bucket).upload(key, bytes, o));
        return server.baseUrl() + QStringLiteral("/storage/v1/object/public/") + bucket + QLatin1Char('/') + key;
    }

    // A picture of the size with a colour block in its middle (compresses poorly when noisy).
    static QByteArray picture(QSize size, QColor colour, bool noisy = false, const char* format = "PNG")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        if (noisy)
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    image.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x + 3 * y) % 256));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    backend::testing::TestBackend server;
    BackendClient client;
};
