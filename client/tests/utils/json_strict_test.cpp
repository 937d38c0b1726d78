/*
 * Checks the strict readers of JSON fields. The require functions throw for a missing field, a
 * null or a wrong kind, whereas the optional ones and flagOr() accept absence and throw only for a
 * wrong kind. Nothing is converted from one kind to another.
 */
#include "utils/json_strict.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {
QJsonObject parsed(const char* text)
{
    // Text that does not parse gives an empty object, so a slip in a literal would show up as
    // missing fields.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
} // namespace

TEST(JsonStrict, AbsentAndNullReadAlikeWrongKindsFail)
{
    const QJsonObject row = parsed(R"({"t":"x","n":null,"i":3,"r":2.5,"b":true,"l":[],"m":{}})");

    EXPECT_EQ(Json::requireText(row, "t"), "x");
    EXPECT_THROW(Json::requireText(row, "n"), Json::JsonTypeError);
    EXPECT_THROW(Json::requireText(row, "missing"), Json::JsonTypeError);
    EXPECT_THROW(Json::requireText(row, "i"), Json::JsonTypeError);
    EXPECT_EQ(Json::optionalText(row, "n"), std::nullopt);
    EXPECT_THROW(Json::optionalText(row, "b"), Json::JsonTypeError);

    EXPECT_EQ(Json::flagOr(row, "missing", true), true);
    // The default is the opposite of the stored value, which proves that the field was read.
    EXPECT_EQ(Json::flagOr(row, "b", false), true);
    EXPECT_THROW(Json::flagOr(row, "t", false), Json::JsonTypeError);

    EXPECT_EQ(Json::requireInteger(row, "i"), 3);
    // 2.5 is refused, not rounded.
    EXPECT_THROW(Json::requireInteger(row, "r"), Json::JsonTypeError);
    EXPECT_THROW(Json::optionalInteger(row, "t"), Json::JsonTypeError);

    EXPECT_TRUE(Json::optionalObject(row, "m").has_value());
    EXPECT_THROW(Json::optionalObject(row, "l"), Json::JsonTypeError);
    EXPECT_TRUE(Json::optionalArray(row, "l").has_value());
    EXPECT_EQ(Json::optionalArray(row, "n"), std::nullopt);
}

TEST(JsonStrict, DatesAndErrorTexts)
{
    const QJsonObject row = parsed(R"({"ok":"2025-03-07T10:00:00Z","bad":"gestern","num":5})");
    EXPECT_EQ(Json::requireIsoDateTime(row, "ok"), QDateTime(QDate(2025, 3, 7), QTime(10, 0), Qt::UTC));
    try {
        Json::requireIsoDateTime(row, "bad");
        // Reached only when nothing was thrown. An exception of another type passes the catch and
        // fails the test too.
        FAIL() << "no error";
    } catch (const Json::JsonFormatError& e) {
        EXPECT_TRUE(e.toString().startsWith("FormatException: "));
        EXPECT_TRUE(e.message().contains("bad"));
    }
    try {
        // A number where a date belongs is a wrong kind, hence a type error. Text that is no date
        // gives the format error above.
        Json::optionalIsoDateTime(row, "num");
        FAIL() << "no error";
    } catch (const Json::JsonTypeError& e) {
        EXPECT_EQ(e.toString(), "TypeError: 'num' must be a text, got integer");
    }
}
