// The program's fields take no more than the backend keeps: each field's
// limit (utils/text_limits.h) against its column's in internal.text_limits.
// A field longer than its column would let a user type what the save then
// refuses.
#include "support/backend_testing.h"
#include "utils/text_limits.h"

#include <gtest/gtest.h>

TEST(FieldLimits, NoFieldTakesMoreThanItsColumnKeeps)
{
    backend::testing::TestBackend backend;
    for (const TextLimits::ColumnLimit& c : TextLimits::columns()) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const backend::PgResult r = backend.sql(
            "SELECT max_length, coalesce(rule, '') FROM internal.text_limits WHERE table_name = $1 AND column_name = $2",
            {QByteArray(c.table), QByteArray(c.column)});
        ASSERT_EQ(r.rows(), 1) << "no limit of the backend for this column";
        const int column = r.text(0, 0).toInt();
        EXPECT_LE(c.max, column);
        // the same, but where the form has a shorter limit of its own (the
        // notification form's title and message) or a rule counts digits
        if (r.text(0, 1).isEmpty() && QByteArray(c.table) != "notifications") {
            EXPECT_EQ(c.max, column);
        }
    }
}
