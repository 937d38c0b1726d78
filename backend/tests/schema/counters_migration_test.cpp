// The counters' migration on a firm that already holds numbers: codes,
// identifiers and document numbers handed out before stay as they are, each
// sequence goes on after the highest of them, two customers who came to
// share a code (counted on two devices) each get one of their own, and rows
// with texts longer than the new limits are left as they were.
#include "schema/scratch_database.h"

#include <gtest/gtest.h>

TEST(CountersMigration, NumbersHeldBeforeStayAndEverySequenceGoesOnAfterThem)
{
    schema_test::ScratchDatabase scratch("counters");
    backend::PgConnection& db = *scratch.db;
    const QList<backend::Migration> all = backend::bundledMigrations();
    const QList<backend::Migration> before = schema_test::migrationsBefore(1400);
    ASSERT_LT(before.size(), all.size());
    backend::applyMigrations(db, before);

    // five customers CUST001..CUST005 and one held since a workbook as
    // CUST0950; the second CUST003 came later from another device
    db.exec("INSERT INTO auth.users (id, email) SELECT md5('c' || g)::uuid, 'c' || g || '@firma.local' "
            "FROM generate_series(1, 7) g");
    db.exec("INSERT INTO public.profiles (id, email, name, role, customer_code, created_at) "
            "SELECT md5('c' || g)::uuid, 'c' || g || '@firma.local', 'Müşteri ' || g, 'buildingManager', "
            "CASE WHEN g = 6 THEN 'CUST0950' WHEN g = 7 THEN 'CUST003' ELSE 'CUST' || lpad(g::text, 3, '0') END, "
            "now() - make_interval(days => 10 - g) FROM generate_series(1, 7) g");
    const QByteArray longName = QByteArray(10003, 'x');
    db.exec("UPDATE public.profiles SET name = $1 WHERE id = md5('c1')::uuid", {longName});
    db.exec("SELECT setval('internal.customer_code_seq', 5)");
    db.exec("INSERT INTO public.buildings (id, name) VALUES ('0b000000-0000-4000-8000-000000000001', 'Gül')");
    db.exec("INSERT INTO public.elevators (id, building_id) VALUES ('E-000004242', '0b000000-0000-4000-8000-000000000001')");
    db.exec("INSERT INTO public.contracts (document_number, title) VALUES ('SZL-2025-5000', 'Eski')");

    backend::applyMigrations(db, all);

    const auto text = [&db](const QByteArray& sql) { return QString::fromUtf8(db.exec(sql).value(0, 0)); };
    EXPECT_EQ(text("SELECT customer_code FROM public.profiles WHERE id = md5('c3')::uuid"), "CUST003");
    EXPECT_EQ(text("SELECT customer_code FROM public.profiles WHERE id = md5('c7')::uuid"), "CUST951")
        << "the later holder of a shared code gets the next one";
    EXPECT_EQ(text("SELECT customer_code FROM public.profiles WHERE id = md5('c6')::uuid"), "CUST0950");
    EXPECT_EQ(text("SELECT internal.next_customer_code()"), "CUST952");
    EXPECT_EQ(text("SELECT count(*) FROM public.profiles GROUP BY customer_code ORDER BY count(*) DESC LIMIT 1"), "1");
    EXPECT_ANY_THROW(db.exec("UPDATE public.profiles SET customer_code = 'CUST003' WHERE id = md5('c2')::uuid"));
    // the service's step, with no staff check in its way
    EXPECT_EQ(text("SELECT internal.counter_text('E-', nextval('internal.elevator_id_seq'), 9)"), "E-000004243");
    EXPECT_TRUE(text("SELECT internal.next_contract_document_number()").endsWith("-5001"));
    EXPECT_EQ(text("SELECT length(name) FROM public.profiles WHERE id = md5('c1')::uuid"), "10003");
}
