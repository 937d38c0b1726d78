/*
 * Puts one set of checks on two preference stores, SettingsPreferences on a file and
 * MemoryPreferences in memory, so that both keep to the same rules. The helpers build on each
 * other: writeAll fills the store, checkAll expects exactly those values, and removeAndReplace
 * then deletes some and changes the kind of others, after which checkAll would fail. The file test
 * also closes and reopens the store between the steps. Two tests cover writes that must report
 * failure.
 */
#include "platform/core/preferences.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Writes every kind of value, then checks them through `reader`, which may be
// the same store or one opened afresh on the same file.
void writeAll(Preferences& p)
{
    // The comma, quotes and equals sign have a meaning of their own in an ini file, so the value
    // must be escaped on writing and restored on reading.
    ASSERT_TRUE(p.setText("text", "Şişli, \"Apt.\" = 3"));
    ASSERT_TRUE(p.setText("emptyText", ""));
    ASSERT_TRUE(p.setBool("onboardingSeen", true));
    ASSERT_TRUE(p.setBool("off", false));
    ASSERT_TRUE(p.setInt("count", -42));
    // This is 2^53 + 1, the first whole number a double cannot hold: a store passing it through
    // one would give back 9007199254740992.
    ASSERT_TRUE(p.setInt("big", 9007199254740993LL));
    ASSERT_TRUE(p.setTextList("none", {}));
    ASSERT_TRUE(p.setTextList("one", {"tek"}));
    // Joining on commas alone would lose this list: "b,c" would split in two.
    ASSERT_TRUE(p.setTextList("many", {"a", "b,c", "", "ğ"}));
}

void checkAll(const Preferences& p)
{
    EXPECT_EQ(p.getText("text"), QString::fromUtf8("Şişli, \"Apt.\" = 3"));
    EXPECT_EQ(p.getText("emptyText"), QString(""));
    EXPECT_EQ(p.getBool("onboardingSeen"), true);
    EXPECT_EQ(p.getBool("off"), false);
    EXPECT_EQ(p.getInt("count"), -42);
    EXPECT_EQ(p.getInt("big"), 9007199254740993LL);
    EXPECT_EQ(p.getTextList("none"), QStringList{});
    EXPECT_EQ(p.getTextList("one"), QStringList{"tek"});
    EXPECT_EQ(p.getTextList("many"), (QStringList{"a", "b,c", "", "ğ"}));

    for (const char* key : {"text", "emptyText", "onboardingSeen", "count", "none", "one", "many"})
        EXPECT_TRUE(p.contains(key)) << key;
    EXPECT_FALSE(p.contains("absent"));
    EXPECT_EQ(p.getText("absent"), std::nullopt);
    EXPECT_EQ(p.getTextList("absent"), std::nullopt);

    // A value of another kind reads as none.
    EXPECT_EQ(p.getBool("text"), std::nullopt);
    EXPECT_EQ(p.getInt("text"), std::nullopt);
    EXPECT_EQ(p.getTextList("text"), std::nullopt);
    EXPECT_EQ(p.getText("many"), std::nullopt);
    EXPECT_EQ(p.getInt("one"), std::nullopt);
}

void removeAndReplace(Preferences& p)
{
    EXPECT_TRUE(p.remove("text"));
    EXPECT_TRUE(p.remove("many"));
    EXPECT_TRUE(p.remove("absent"));
    EXPECT_FALSE(p.contains("text"));
    EXPECT_FALSE(p.contains("many"));
    EXPECT_EQ(p.getTextList("many"), std::nullopt);
    // A key changes kind when written again.
    EXPECT_TRUE(p.setText("one", "artık metin"));
    EXPECT_EQ(p.getText("one"), QString::fromUtf8("artık metin"));
    EXPECT_EQ(p.getTextList("one"), std::nullopt);
    EXPECT_TRUE(p.setTextList("count", {"x"}));
    EXPECT_EQ(p.getInt("count"), std::nullopt);
}

} // namespace

TEST(Preferences, SettingsFileKeepsKindsAcrossRestarts)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/prefs.ini";
    {
        SettingsPreferences writer(file);
        writeAll(writer);
        checkAll(writer);
    }
    {
        // The writer has been destroyed by now, so these values can come only from the file.
        SettingsPreferences reopened(file);
        checkAll(reopened);
        removeAndReplace(reopened);
    }
    SettingsPreferences again(file);
    EXPECT_FALSE(again.contains("text"));
    EXPECT_EQ(again.getText("one"), QString::fromUtf8("artık metin"));
    EXPECT_EQ(again.getTextList("count"), QStringList{"x"});
}

TEST(Preferences, MemoryStoreBehavesAlikeAndCanRefuseWrites)
{
    MemoryPreferences p;
    writeAll(p);
    checkAll(p);
    removeAndReplace(p);

    // A refused write must also leave the contents alone: "new" does not appear and "one" stays.
    p.setFailWrites(true);
    EXPECT_FALSE(p.setText("new", "x"));
    EXPECT_FALSE(p.remove("one"));
    EXPECT_FALSE(p.contains("new"));
    EXPECT_TRUE(p.contains("one"));
}

TEST(Preferences, UnwritableFileReportsFailure)
{
    // The folder of the file is a plain file, which no user can write into.
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsPreferences p(dir.path() + "/blocker/prefs.ini");
    EXPECT_FALSE(p.setText("k", "v"));
    EXPECT_FALSE(p.remove("k"));
}
