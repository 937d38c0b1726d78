/*
 * Checks the role questions and the user id lookup of RoleUtils. Both get their data from
 * replaceable static sources, functions that the tests set before asking. A source that is unset,
 * has nobody or throws leads to "no" or to an empty id, and no exception reaches the caller.
 */
#include "support/wait_for.h"
#include "utils/logger.h"
#include "utils/role_utils.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class RoleUtilsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The sources are static and would otherwise go on answering in the next test.
        RoleUtils::setSignedInRoleSource({});
        RoleUtils::setSessionUserIdSource({});
    }

    static void signIn(std::optional<QString> role)
    {
        // The role is captured by copy, since the source is called after signIn() has returned.
        RoleUtils::setSignedInRoleSource([role] { return role; });
    }
};

TEST_F(RoleUtilsTest, ExactAndContainingRoleChecks)
{
    struct Case {
        std::optional<QString> userRole;
        const char* asked;
        bool hasRole;
        bool containing;
    };
    // Case is ignored in both checks. hasRoleContaining() looks for the asked text inside the
    // user's role, so "buildingManager" passes for "manager". Every text contains the empty one,
    // so without a user the answer has to be no before any comparison.
    const Case cases[] = {
        {QStringLiteral("manager"), "Manager", true, true},
        {QStringLiteral("manager"), "technician", false, false},
        {QStringLiteral("buildingManager"), "manager", false, true},
        {QStringLiteral("buildingManager"), "buildingmanager", true, true},
        {QStringLiteral("technician"), "admin", false, false},
        {QStringLiteral("manager"), "admin", false, false},
        {std::nullopt, "manager", false, false},
        {std::nullopt, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userRole.value_or(QStringLiteral("(nobody)")).toStdString() + " / " + c.asked);
        signIn(c.userRole);
        EXPECT_EQ(RoleUtils::hasRole(QString::fromUtf8(c.asked)), c.hasRole);
        EXPECT_EQ(RoleUtils::hasRoleContaining(QString::fromUtf8(c.asked)), c.containing);
    }
}

TEST_F(RoleUtilsTest, FailingSourcesAnswerNoAndEmpty)
{
    // The return type is written out because a lambda that only throws would be deduced as void.
    RoleUtils::setSignedInRoleSource([]() -> std::optional<QString> { throw std::runtime_error("holder gone"); });
    RoleUtils::setSessionUserIdSource([]() -> std::optional<QString> { throw std::runtime_error("no client"); });
    LogCapture log;
    EXPECT_FALSE(RoleUtils::hasRole(QStringLiteral("manager")));
    EXPECT_FALSE(RoleUtils::hasRoleContaining(QStringLiteral("manager")));
    EXPECT_EQ(test::waitFor(RoleUtils().getCurrentUserId()), QString());
    // Both role checks log under the same hasRole label.
    EXPECT_EQ(log.lines(), (QStringList{"[ERROR] RoleUtils.hasRole error", "holder gone",
                                        "[ERROR] RoleUtils.hasRole error", "holder gone",
                                        "[ERROR] Error getting current user ID", "no client"}));
}

TEST_F(RoleUtilsTest, CurrentUserIdComesFromTheSession)
{
    // No source is set at this point, and that gives the same empty id as a source without a user
    // below.
    EXPECT_EQ(test::waitFor(RoleUtils().getCurrentUserId()), QString());
    RoleUtils::setSessionUserIdSource([] { return std::optional<QString>(QStringLiteral("u-1")); });
    EXPECT_EQ(test::waitFor(RoleUtils().getCurrentUserId()), QStringLiteral("u-1"));
    RoleUtils::setSessionUserIdSource([] { return std::optional<QString>(); });
    EXPECT_EQ(test::waitFor(RoleUtils().getCurrentUserId()), QString());
}

} // namespace
