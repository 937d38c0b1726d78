#include "field_firm.h"

#include "realtime/phoenix_client.h"

using namespace fieldwork;

namespace {

// The titles of the changes a topic receives, up to the one titled marker.
QStringList fieldChangesUntil(PhoenixClient& client, const QString& topic, const QString& marker)
{
    QStringList seen;
    while (true) {
        const QJsonObject m = client.nextEvent(topic, "postgres_changes");
        if (m.isEmpty())
            return seen << "<timeout>";
        const QString title = m["payload"]["data"]["record"]["title"].toString();
        seen << title;
        if (title == marker)
            return seen;
    }
}

} // namespace

// The streams of the issue, maintenance and note tables hand each subscriber
// only the rows its row rules let it read.
TEST(FieldRealtime, EachSubscriberReceivesOnlyTheRowsItMayRead)
{
    TestBackend backend;
    FieldFirm firm(backend);
    PhoenixClient customer(backend);
    PhoenixClient technician(backend);
    for (const char* table : {"issues", "maintenances", "technician_notes"}) {
        const QString topic = QStringLiteral("realtime:public:") + table;
        ASSERT_EQ(customer.join(topic, changesOf(table), firm.customerASession.accessToken)["payload"]["status"], "ok");
        ASSERT_EQ(technician.join(topic, changesOf(table), firm.techSession.accessToken)["payload"]["status"], "ok");
    }
    firm.issue("E-B", "B arızası");
    firm.issue("E-A", "A arızası");
    backend.sql("INSERT INTO maintenances (elevator_id, description) VALUES ('E-B', 'B bakımı'), ('E-A', 'A bakımı')");
    backend.sql("INSERT INTO technician_notes (technician_id, title) VALUES ($1, 'başkasının notu'), ($2, 'kendi notu')",
                {firm.otherTech.id.toUtf8(), firm.tech.id.toUtf8()});

    EXPECT_EQ(fieldChangesUntil(customer, "realtime:public:issues", "A arızası"), QStringList{"A arızası"});
    EXPECT_EQ(fieldChangesUntil(technician, "realtime:public:issues", "A arızası"),
              (QStringList{"B arızası", "A arızası"}));
    EXPECT_EQ(fieldChangesUntil(technician, "realtime:public:technician_notes", "kendi notu"), QStringList{"kendi notu"});
    // maintenances carry no title: the customer's first change is its own building's
    const QJsonObject maintenance = customer.nextEvent("realtime:public:maintenances", "postgres_changes");
    EXPECT_EQ(maintenance["payload"]["data"]["record"]["elevator_id"], "E-A");
    EXPECT_TRUE(customer.nextEvent("realtime:public:technician_notes", "postgres_changes", 500).isEmpty())
        << "a building manager reads no notes";
}
