/*
 * Checks that metadataRole() returns the role when it is a text, and otherwise none, logging an
 * error only for a value of the wrong kind.
 */
#include "utils/logger.h"
#include "utils/metadata_role.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

TEST(MetadataRole, TextOrNoneAndAWrongRoleLogged)
{
    struct Case {
        const char* name;
        QJsonObject metadata;
        std::optional<QString> role;
        bool logged;
    };
    // An empty text is still a role and comes back as an empty string, not as none. Missing and
    // null are ordinary cases and stay out of the log.
    const Case cases[] = {
        {"text", {{"role", "manager"}}, QStringLiteral("manager"), false},
        {"empty text", {{"role", ""}}, QString(), false},
        {"missing", {{"name", "Ayşe"}}, std::nullopt, false},
        {"null", {{"role", QJsonValue::Null}}, std::nullopt, false},
        {"number", {{"role", 3}}, std::nullopt, true},
        {"list", {{"role", QJsonArray{"manager"}}}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(metadataRole(c.metadata), c.role);
        EXPECT_EQ(log.contains(QStringLiteral("Error loading current user role")), c.logged);
    }
}
