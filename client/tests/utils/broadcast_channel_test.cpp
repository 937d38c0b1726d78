/*
 * Checks who hears what on a broadcast channel, and when, by collecting deliveries as text in one
 * list and comparing the whole list in order. It also pins down the text that the two exception
 * types give.
 */
#include "utils/app_exception.h"
#include "utils/broadcast_channel.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>

namespace {

// Writes what a listener hears as "name:value", "name:error text" or "name:done". The handlers
// keep a pointer to this object, so it has to stay in place while the channel can deliver to them.
struct Heard {
    QStringList events;
    void listenTo(BroadcastChannel<int>& channel, QObject* context, const QString& name)
    {
        channel.listen(
            context, [this, name](const int& v) { events << QStringLiteral("%1:%2").arg(name).arg(v); },
            [this, name](const QString& e) { events << QStringLiteral("%1:error %2").arg(name, e); },
            [this, name] { events << QStringLiteral("%1:done").arg(name); });
    }
};

} // namespace

TEST(BroadcastChannel, ValuesReachOnlyTheListenersOfThatMoment)
{
    BroadcastChannel<int> channel;
    int listens = 0;
    channel.setOnListen([&] { ++listens; });
    Heard heard;
    channel.add(1); // nobody listens: lost
    heard.listenTo(channel, nullptr, "a");
    channel.add(2);
    heard.listenTo(channel, nullptr, "b");
    channel.addError("kopuk");
    channel.add(3);
    channel.close();
    channel.add(4); // after the end: dropped
    // Listening after the end still brings the done call at once, but no earlier values, and does
    // not count as a new start.
    heard.listenTo(channel, nullptr, "c");
    EXPECT_EQ(heard.events, (QStringList{"a:2", "a:error kopuk", "b:error kopuk", "a:3", "b:3", "a:done", "b:done",
                                         "c:done"}));
    EXPECT_EQ(listens, 1) << "the start handler runs for the first listener only";
}

TEST(BroadcastChannel, ListenersGoWithTheirContextOrWhenCancelled)
{
    BroadcastChannel<int> channel;
    int listens = 0;
    channel.setOnListen([&] { ++listens; });
    Heard heard;
    auto screen = std::make_unique<QObject>();
    heard.listenTo(channel, screen.get(), "screen");
    const quint64 other = channel.listen(nullptr, [&](const int& v) { heard.events << QStringLiteral("other:%1").arg(v); });
    channel.add(1);
    // Destroying the context ends its listener without a cancel(); the other listener has no
    // context and goes by its id.
    screen.reset();
    channel.cancel(other);
    channel.add(2);
    EXPECT_FALSE(channel.hasListeners());
    EXPECT_EQ(heard.events, (QStringList{"screen:1", "other:1"}));

    // a listener that cancels another during a delivery: the other hears nothing more
    quint64 second = 0;
    // Captures second by reference: it is still 0 here and gets its id before the first delivery.
    // Value 3 reaches this listener first, which cancels the other in mid-delivery; with 4 it
    // cancels an id already gone, without effect.
    channel.listen(nullptr, [&](const int& v) {
        heard.events << QStringLiteral("first:%1").arg(v);
        channel.cancel(second);
    });
    second = channel.listen(nullptr, [&](const int& v) { heard.events << QStringLiteral("second:%1").arg(v); });
    heard.events.clear();
    channel.add(3);
    channel.add(4);
    EXPECT_EQ(heard.events, (QStringList{"first:3", "first:4"}));
    EXPECT_EQ(listens, 2) << "all listeners had gone, so the next one is a first listener again";
}

TEST(MessageError, ItsTextIsTheMessageAlone)
{
    const MessageError error(QStringLiteral("Arızalar getirilirken bir hata oluştu"));
    EXPECT_EQ(error.toString(), "Arızalar getirilirken bir hata oluştu");
    EXPECT_STREQ(error.what(), "Arızalar getirilirken bir hata oluştu");
    // The plain AppException puts "Exception: " before its message, which MessageError leaves out.
    EXPECT_EQ(AppException(QStringLiteral("x")).toString(), "Exception: x");
}
