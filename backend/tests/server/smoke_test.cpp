/*
 * One anonymous GET against a fresh TestBackend shows that the backend starts, reaches its data
 * and answers a JSON array.
 */
#include "support/backend_testing.h"

#include <gtest/gtest.h>

using namespace backend::testing;

TEST(ServerSmoke, AnonymousReadOfCompanyContact)
{
    TestBackend backend;
    const Response r = backend.request("GET", "/rest/v1/company_contact?select=phone,email", {}, backend.anonHeaders());
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_TRUE(r.json().isArray()) << r.body.toStdString();
}
