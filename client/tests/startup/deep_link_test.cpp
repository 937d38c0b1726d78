/*
 * Follows a link from its arrival to the opening of a QR page. DeepLinkSource takes it from the
 * program's arguments, from a later start over a local socket, or as the initial link, and reports
 * it with linkReceived or refuses it with linkError. ElevatorApp, given the source through its
 * options, checks path, parameters and sign-in before it calls openQrLink. The first tests use the
 * source alone; the last two run the whole program and hand it links without a socket.
 */
#include "root_world.h"

#include "app/deep_link_source.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>

#include <atomic>
#include <thread>

using startup_test::RootWorld;

namespace {

// A fresh random name for each call keeps tests from meeting each other's sockets, also when they
// run side by side. Id128 gives plain hex digits without braces or dashes, which also fit a file
// name.
QString deepLinkTestServerName()
{
    return QStringLiteral("qorin-test-links-") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

TEST(DeepLinks, TheFirstLinkAmongTheArguments)
{
    const QString link = QStringLiteral("qorin://app/asansor-qr?id=E-17&verify=c0ffee");
    struct Case {
        const char* name;
        QStringList arguments;
        std::optional<QString> found;
    };
    // The first argument is never considered, even if it looks like a link. The oversized link has
    // 26 + 2100 = 2126 characters, above the limit of 2048.
    const Case cases[] = {
        {"no arguments", {"qorin-asansor"}, std::nullopt},
        {"flags only", {"qorin-asansor", "--small-screen"}, std::nullopt},
        {"a link after a flag", {"qorin-asansor", "--small-screen", link}, link},
        {"the program's own name is no link", {"https://x.example/asansor-qr?id=1&verify=2"}, std::nullopt},
        {"text with blanks is skipped", {"qorin-asansor", "not a link", link}, link},
        {"a path without a scheme", {"qorin-asansor", "/asansor-qr?id=1&verify=2"}, std::nullopt},
        {"control characters", {"qorin-asansor", "qorin://app/asansor-qr?id=1\x01&verify=2"}, std::nullopt},
        {"longer than 2048 bytes", {"qorin-asansor", "qorin://app/asansor-qr?id=" + QString(2100, 'a')}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeepLinkSource::linkFromArguments(c.arguments), c.found);
    }
}

TEST(DeepLinks, ALinkOfALaterStartReachesTheRunningProgram)
{
    const QString name = deepLinkTestServerName();
    const QString link = QStringLiteral("https://qr.example/asansor-qr?id=E-17&verify=c0ffee");
    EXPECT_FALSE(DeepLinkSource::sendToRunningInstance(name, link, 500)) << "nobody runs yet";

    DeepLinkSource running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &DeepLinkSource::linkReceived);
    // -1 while the sender is still at work, then 0 for failed or 1 for delivered. Atomic because
    // the other thread writes it while this one polls.
    std::atomic<int> delivered{-1};
    // The later start blocks on its socket while the running program's loop turns.
    std::thread later([&] { delivered = DeepLinkSource::sendToRunningInstance(name, link) ? 1 : 0; });
    // Waiting here turns the event loop that lets the running source accept the link; joining
    // first would stop that loop. It must stay an EXPECT: an ASSERT would return with the thread
    // unjoined, and destroying such a thread ends the whole test program.
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered >= 0; }, test::kPatienceMs));
    later.join();
    EXPECT_EQ(delivered.load(), 1);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().first().toString(), link);

    // Another start cannot take the name from a running program...
    DeepLinkSource second(name);
    EXPECT_FALSE(second.listen());

    // ...but takes over a socket left behind by a program that ended.
    const QString leftName = deepLinkTestServerName();
    // On Unix a local server with a bare name has its socket file in the temp directory. A plain
    // file at that path plays the leftover: the name is taken, but nobody answers.
    QFile left(QDir::tempPath() + QLatin1Char('/') + leftName);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    DeepLinkSource next(leftName);
    EXPECT_TRUE(next.listen());
}

TEST(DeepLinks, WhatArrivesOtherwiseIsRefused)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        // The end of the text linkError carries; whatever stands before it is not checked.
        QString reason;
    };
    // The 3000 bytes have no line end, so the length is refused without waiting for one. Only the
    // silent case has to run into the timeout.
    const Case cases[] = {
        {"longer than a link may be", QByteArray(3000, 'a'), "link longer than 2048 bytes"},
        {"not UTF-8", QByteArray("qorin://app/\xff\xfe\n"), "not UTF-8 text"},
        {"two lines", QByteArray("qorin://a/asansor-qr\nqorin://b/asansor-qr\n"), "more than one line"},
        {"not a link", QByteArray("merhaba dünya\n"), "not a link"},
        {"a control character", QByteArray("qorin://app/asansor-qr?id=1\x07\n"), "not a link"},
        {"silence", QByteArray(), "no link within 200 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeepLinkSource running(deepLinkTestServerName());
        running.setReadTimeout(200);
        ASSERT_TRUE(running.listen());
        // Both spies are in place before the sender connects, so no signal can be missed.
        QSignalSpy received(&running, &DeepLinkSource::linkReceived);
        QSignalSpy refused(&running, &DeepLinkSource::linkError);
        QLocalSocket sender;
        sender.connectToServer(running.serverName());
        ASSERT_TRUE(QTest::qWaitFor([&] { return sender.state() == QLocalSocket::ConnectedState; }, test::kPatienceMs));
        // The bytes leave once the event loop turns in the wait below, as sender and receiver
        // share this thread.
        if (!c.bytes.isEmpty())
            sender.write(c.bytes);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !refused.isEmpty(); }, test::kPatienceMs));
        EXPECT_TRUE(received.isEmpty());
        ASSERT_FALSE(refused.isEmpty());
        EXPECT_TRUE(refused.first().first().toString().endsWith(c.reason)) << refused.first().first().toString().toStdString();
        // Refusing also closes the connection, so the sender is not left hanging.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sender.state() == QLocalSocket::UnconnectedState; }, test::kPatienceMs));
    }
}

TEST(DeepLinks, QrLinksAreCheckedBeforeAnythingOpens)
{
    struct Case {
        const char* name;
        QString link;
        bool signedIn;
        QString logLine;
        bool opens;
    };
    // Scheme and host do not decide anything: the link that opens is an https one with an
    // arbitrary host. What counts is the path, then a non-empty id with a verify value, then a
    // signed-in user.
    const Case cases[] = {
        {"another path", "qorin://app/elevator?id=E-17&verify=c0ffee", true, {}, false},
        {"no verification code", "qorin://app/asansor-qr?id=E-17", true,
         "[WARNING] QR deep link missing required parameters", false},
        {"an empty id", "qorin://app/asansor-qr?id=&verify=c0ffee", true,
         "[WARNING] QR deep link missing required parameters", false},
        {"nobody signed in", "qorin://app/asansor-qr?id=E-17&verify=c0ffee", false,
         "[WARNING] User not authenticated, cannot handle deep link", false},
        {"a technician signed in", "https://any.host/asansor-qr?id=E-17&verify=c0ffee", true,
         "[INFO] QR deep link detected: elevatorId=E-17", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the program because the callback holds a reference to it, so it outlives
        // the program.
        QStringList opened;
        RootWorld w;
        // Ends before the program, as the program must allow.
        DeepLinkSource links(deepLinkTestServerName());
        ElevatorAppOptions options = w.options(AppForm::smallScreen);
        options.deepLinks = &links;
        // Each call adds two entries, so comparing with exactly two later also proves a single
        // call.
        options.openQrLink = [&opened](QString qrLink, QString elevatorId) { opened << qrLink << elevatorId; };
        ElevatorApp& app = w.start(options);
        if (c.signedIn) {
            w.account("technician", "05321234567");
            ASSERT_TRUE(test::waitFor(app.authProvider().loginWithPhone("05321234567", "Gizli-Sifre-1", false)));
        }
        // Begun after the sign-in, so that its log lines stay out of the checks.
        LogCapture log;
        // Emitted directly in place of a socket delivery; the source never listens in this test.
        emit links.linkReceived(c.link);
        // Checked without waiting: the arrival is logged while the signal is being handled. The
        // lines after it may come later and are waited for.
        EXPECT_TRUE(log.lines().contains("[INFO] Deep link received: " + c.link));
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return log.lines().contains(c.logLine); }, test::kPatienceMs))
                << log.lines().join('\n').toStdString();
        }
        if (c.opens) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, test::kPatienceMs));
        }
        QTest::qWait(100); // room for anything further that must not come
        if (c.opens) {
            // The link handed on has a different host from the one received, while path, id and
            // verify are kept.
            EXPECT_EQ(opened, QStringList({"https://qr.qorinasansor.app/asansor-qr?id=E-17&verify=c0ffee", "E-17"}));
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
        if (c.link.contains("/elevator?")) {
            EXPECT_FALSE(log.contains("QR deep link")) << "nothing beyond its arrival";
        }
    }
}

TEST(DeepLinks, TheLinkThatStartedTheProgramIsHandledToo)
{
    RootWorld w;
    DeepLinkSource links(deepLinkTestServerName());
    // Set before the program starts, which picks it up during its start. No signal is emitted
    // here.
    links.setInitialLink(QStringLiteral("qorin://app/asansor-qr?id=E-9"));
    ElevatorAppOptions options = w.options();
    options.deepLinks = &links;
    LogCapture log;
    w.start(options);
    // Nobody is signed in, yet the complaint is about the missing verify value: the parameters are
    // checked before the sign-in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("QR deep link missing required parameters"); }, test::kPatienceMs));
    EXPECT_TRUE(log.lines().contains("[INFO] App opened via deep link: qorin://app/asansor-qr?id=E-9"));
}
