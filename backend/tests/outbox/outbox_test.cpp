/*
 * Checks that a message handed to the outbox becomes one row in internal.outbox and one log line
 * that names channel and recipient but not the content. The first test calls send() directly for
 * three channels; the second goes through the push function over HTTP. Both capture the log with
 * LogLines, which replaces Qt's process-wide message handler while it lives.
 */
#include "outbox/outbox.h"
#include "support/backend_testing.h"

#include <QJsonDocument>
#include <QMutex>
#include <QStringList>

#include <gtest/gtest.h>

using namespace backend::testing;
using backend::outbox::Message;

namespace {

// Collects the process's log lines (from any thread) while it lives.
class LogLines {
public:
    // Qt takes a plain function pointer as handler, so the collected lines and the previous
    // handler are static. Two objects alive at once would share them, so a test keeps one.
    LogLines() { s_previous = qInstallMessageHandler(&LogLines::handle); }
    ~LogLines() { qInstallMessageHandler(s_previous); }
    // Returns the lines and empties the store under one lock, so a line logged by another thread
    // meanwhile is not lost between the two steps.
    QStringList take()
    {
        QMutexLocker lock(&s_mutex);
        return std::exchange(s_lines, {});
    }
    // Leaves the lines in place, so a later take() still returns all of them.
    QStringList matching(const QString& text)
    {
        QMutexLocker lock(&s_mutex);
        return s_lines.filter(text);
    }

private:
    // Runs on whichever thread logs, hence the lock. Lines are not passed on to the previous
    // handler.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append(message);
    }
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

const QString kSecret = QStringLiteral("Yeni şifreniz: Gizli-Parola-4711");

} // namespace

TEST(Outbox, EachMessageIsOneRowAndOneLineWithoutItsBody)
{
    TestBackend backend;
    // Declared after backend and so destroyed before it: the old handler is back by the time the
    // backend shuts down.
    LogLines log;
    backend::PgConnection db(backend.server().config().database);
    const struct {
        Message message;
        const char* channel;
    } cases[] = {
        {{Message::Channel::Sms, "05321234567", {}, kSecret, {}}, "sms"},
        {{Message::Channel::Email, "yonetici@example.com", "Şifre sıfırlama", kSecret, {{"template", "reset"}}}, "email"},
        {{Message::Channel::Push, "8c0f3c4e-0000-4000-8000-000000000001", "Yeni arıza", "Asansör E-12 arızalı",
          {{"password", kSecret}, {"related_id", "12"}}},
         "push"},
    };
    for (const auto& c : cases) {
        // Drops what earlier steps logged, so the count below covers this send alone.
        log.take();
        const qint64 id = backend::outbox::send(db, c.message);
        const backend::PgResult row = backend.sql(
            "SELECT channel, recipient, coalesce(subject, ''), body, data::text, status, created_at IS NOT NULL "
            "FROM internal.outbox WHERE id = $1",
            {QByteArray::number(id)});
        ASSERT_EQ(row.rows(), 1) << c.channel;
        EXPECT_EQ(row.text(0, 0), c.channel);
        EXPECT_EQ(row.text(0, 1), c.message.recipient);
        EXPECT_EQ(row.text(0, 2), c.message.subject);
        EXPECT_EQ(row.text(0, 3), c.message.body);
        // Compared as parsed objects, because key order and spacing of the stored text may differ.
        EXPECT_EQ(QJsonDocument::fromJson(row.value(0, 4)).object(), c.message.data);
        EXPECT_EQ(row.text(0, 5), "queued");
        EXPECT_EQ(row.value(0, 6), "t");

        const QStringList lines = log.take();
        ASSERT_EQ(lines.filter("outbox").size(), 1) << c.channel << ": " << lines.join(" | ").toStdString();
        const QString line = lines.filter("outbox").front();
        EXPECT_TRUE(line.contains(c.channel)) << line.toStdString();
        EXPECT_TRUE(line.contains(c.message.recipient)) << line.toStdString();
        // In the push case the secret sits in data and not in the body, so this check covers the
        // data and the next one the body.
        EXPECT_FALSE(line.contains("Gizli-Parola")) << line.toStdString();
        EXPECT_FALSE(line.contains(c.message.body)) << line.toStdString();
    }
    // A recipient of two spaces counts as empty. The count of 3 after it shows that the rejected
    // message left no row beside those of the three cases.
    EXPECT_THROW(backend::outbox::send(db, {Message::Channel::Sms, "  ", {}, "x", {}}), std::invalid_argument);
    EXPECT_EQ(backend.sql("SELECT count(*) FROM internal.outbox").scalar(), "3");
}

TEST(Outbox, APushOfAFunctionGoesToTheOutboxAndTheLog)
{
    TestBackend backend;
    const TestUser manager = backend.createUser("manager");
    const TestUser technician = backend.createUser("technician");
    LogLines log;
    const QByteArray body = QJsonDocument(QJsonObject{{"user_id", technician.id},
                                                      {"title", "Yeni görev"},
                                                      {"body", kSecret},
                                                      {"data", QJsonObject{{"notification_type", "taskAssigned"}}},
                                                      {"tokens", QJsonArray{"device-token-123"}}})
                                .toJson(QJsonDocument::Compact);
    const Response r = backend.request("POST", "/functions/v1/send-push-notifications", body,
                                       backend.headersFor(backend.signIn(manager)));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const backend::PgResult row = backend.sql("SELECT channel, recipient, subject, body FROM internal.outbox");
    ASSERT_EQ(row.rows(), 1);
    EXPECT_EQ(row.text(0, 0), "push");
    EXPECT_EQ(row.text(0, 1), technician.id);
    EXPECT_EQ(row.text(0, 2), "Yeni görev");
    EXPECT_EQ(row.text(0, 3), kSecret);
    // Uses matching() and not take(), because the loop below still needs every captured line,
    // including those that do not mention the outbox.
    const QStringList lines = log.matching("outbox");
    ASSERT_EQ(lines.size(), 1) << lines.join(" | ").toStdString();
    EXPECT_TRUE(lines.front().contains(technician.id));
    for (const QString& line : log.take()) {
        EXPECT_FALSE(line.contains("Gizli-Parola")) << line.toStdString();
        EXPECT_FALSE(line.contains(manager.password)) << line.toStdString();
        EXPECT_FALSE(line.contains("device-token-123")) << line.toStdString();
    }
}
