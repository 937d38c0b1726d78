/*
 * Covers two services that hang on an elevator: its photos, and the recurring faults found in
 * maintenance. The photo tests seed two live photos and a deleted one, then follow listing,
 * describing and removal, including who may do it and how odd replies are treated. The fault tests
 * mostly feed hand-made rows through the service's static mapping and counting, which needs no
 * backend. A last test reads such rows through the function and shows how its errors are wrapped.
 */
#include "asset_backend.h"

#include "services/elevator_persistent_issue_service.h"
#include "services/elevator_photo_service.h"
#include "support/wait_for.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class ElevatorPhotoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString building = b.addRow("buildings", {{"name", "Çınar Apartmanı"}});
        elevator = b.addRow("elevators", {{"building_id", building}});
        manager = b.signIn("manager");
        // The order is given explicitly, and the tests rely on this photo coming first. It also
        // has an uploader, which the second one lacks.
        first = b.addRow("elevator_photos", {{"elevator_id", elevator},
                                             {"photo_url", "https://f/1.jpg"},
                                             {"photo_order", 1},
                                             {"uploaded_by", manager.id},
                                             {"file_size", 2048}});
        second = b.addRow("elevator_photos",
                          {{"elevator_id", elevator}, {"photo_url", "https://f/2.jpg"}, {"photo_order", 2}});
        // Already marked as deleted, so a listing that forgets the filter would return three
        // photos and not two.
        b.addRow("elevator_photos",
                 {{"elevator_id", elevator}, {"photo_url", "https://f/0.jpg"}, {"deleted_at", "2025-01-01T00:00:00Z"}});
    }

    AssetBackend b;
    ElevatorPhotoService photos{b.client};
    backend::testing::TestUser manager;
    QString elevator, first, second;
};

} // namespace

TEST_F(ElevatorPhotoTest, ListsDescribesAndRemoves)
{
    const QList<ElevatorPhoto> listed = test::waitFor(photos.getPhotos(elevator));
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].id, first);
    // The photo row stores just the uploader's id, so the name has to be looked up on the way.
    EXPECT_EQ(listed[0].uploadedByName, manager.name);
    EXPECT_EQ(listed[0].fileSize, 2048);
    EXPECT_EQ(listed[1].photoOrder, 2);

    // The updated photo comes back in an optional, because a successful reply may hold no photo at
    // all.
    const std::optional<ElevatorPhoto> described = test::waitFor(photos.updateDescription(second, "Makine dairesi"));
    ASSERT_TRUE(described);
    EXPECT_EQ(described->description, QString("Makine dairesi"));

    EXPECT_TRUE(test::waitFor(photos.deletePhoto(first)));
    EXPECT_EQ(test::waitFor(photos.getPhotos(elevator)).size(), 1);
    // Removal marks the row and keeps it: it can still be read from the table, now with the
    // manager as the one who deleted it.
    const QJsonObject removed = b.row("elevator_photos", first);
    EXPECT_EQ(removed.value("deleted_by"), manager.id);
    // a removed photo cannot be removed again
    EXPECT_EQ(failureText(photos.deletePhoto(first)), "Photo not found");
}

TEST_F(ElevatorPhotoTest, RepliesAndTheirMessages)
{
    // A refused listing ends as an empty list and not as an exception, so a caller cannot tell it
    // from an elevator without photos.
    b.answerAction("photo-operations", "getElevatorPhotos", {{"success", false}, {"photos", QJsonArray{}}});
    EXPECT_TRUE(test::waitFor(photos.getPhotos(elevator)).isEmpty());
    b.answerAction("photo-operations", "getElevatorPhotos",
                   {{"success", true}, {"photos", QJsonArray{QJsonObject{{"id", "p"}}}}});
    EXPECT_TRUE(test::waitFor(photos.getPhotos(elevator)).isEmpty()); // a row without its elevator

    // The reply's error is shown if it is a string. If it is absent or an object, a fixed sentence
    // takes its place, one for deletion and another for descriptions. A photo that cannot be read
    // counts as a failed update even though the reply reports success.
    struct {
        const char* name;
        const char* action;
        QJsonObject reply;
        QString failure;
    } const cases[] = {
        {"deletion refused with a text",
         "deleteElevatorPhoto",
         {{"success", false}, {"error", "Photo locked"}},
         "Photo locked"},
        {"deletion refused without text",
         "deleteElevatorPhoto",
         {{"success", false}},
         "Fotoğraf silinirken bir hata oluştu"},
        {"description refused with an object",
         "updateElevatorPhotoDescription",
         {{"success", false}, {"error", QJsonObject{{"code", 7}}}},
         "Açıklama güncellenirken bir hata oluştu"},
        {"description with an unreadable photo",
         "updateElevatorPhotoDescription",
         {{"success", true}, {"photo", QJsonObject{{"id", "p"}}}},
         "Açıklama güncellenirken bir hata oluştu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b.answerAction("photo-operations", c.action, c.reply);
        // The action's name decides which method is called, so a row with a new action needs a
        // branch here.
        const QString failure = QString::fromLatin1(c.action) == "deleteElevatorPhoto"
                                    ? failureText(photos.deletePhoto(first))
                                    : failureText(photos.updateDescription(first, "x"));
        EXPECT_EQ(failure, c.failure);
    }
    // Success without a photo is no failure: the result is an empty optional, in contrast to the
    // unreadable photo in the table above.
    b.answerAction("photo-operations", "updateElevatorPhotoDescription", {{"success", true}});
    EXPECT_FALSE(test::waitFor(photos.updateDescription(first, "x")));
    // A failing function gives the same empty list as a refusal.
    b.failAction("photo-operations", "getElevatorPhotos");
    EXPECT_TRUE(test::waitFor(photos.getPhotos(elevator)).isEmpty());
}

TEST_F(ElevatorPhotoTest, TechniciansChangeOnlyTheirOwnPhotos)
{
    // A backend of its own is needed, since the fixture's is signed in as a manager, who may
    // change any photo.
    AssetBackend other;
    ElevatorPhotoService asTechnician{other.client};
    const QString building = other.addRow("buildings", {{"name", "Papatya"}});
    const QString lift = other.addRow("elevators", {{"building_id", building}});
    const auto technician = other.signIn("technician");
    const QString own =
        other.addRow("elevator_photos", {{"elevator_id", lift}, {"photo_url", "u1"}, {"uploaded_by", technician.id}});
    // No uploader is stored here, and a photo without one must not count as the technician's.
    const QString foreign = other.addRow("elevator_photos", {{"elevator_id", lift}, {"photo_url", "u2"}});
    EXPECT_TRUE(test::waitFor(asTechnician.updateDescription(own, "Kendi fotoğrafım")));
    EXPECT_EQ(failureText(asTechnician.deletePhoto(foreign)), "Only managers and the uploader may change this photo");
    // The message alone would not prove that the photo survived, so the row is checked as well.
    EXPECT_TRUE(other.row("elevator_photos", foreign).value("deleted_at").isNull());
}

namespace {

// Builds a row in the shape the function returns. The id is new each time, while the elevator and
// the first detection are fixed because the counters under test do not depend on them.
QJsonObject issueRow(const QString& title, int count, const QString& lastDetected)
{
    return {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {"elevator_id", "e1"},
            {"checklist_item_title", title},
            {"first_detected_at", "2024-01-01T00:00:00Z"},
            {"last_detected_at", lastDetected},
            {"detection_count", count}};
}

// Goes through the service's own mapping, so the counter tests also cover how the rows are read.
QList<ElevatorPersistentIssue> issuesOf(const QList<QJsonObject>& rows)
{
    QList<ElevatorPersistentIssue> issues;
    for (const QJsonObject& row : rows)
        issues.append(ElevatorPersistentIssueService::mapIssue(row));
    return issues;
}

} // namespace

TEST(FaultCounters, DerivedFromThePersistentIssues)
{
    // No issues must give zeros and an empty optional; reading the most frequent issue without
    // checking it first would be invalid.
    const FaultCounters none = ElevatorPersistentIssueService::countersOf({});
    EXPECT_EQ(none.totalFaults, 0);
    EXPECT_EQ(none.totalDetections, 0);
    EXPECT_FALSE(none.mostFrequentIssue);
    EXPECT_TRUE(none.recentIssues.isEmpty());
    EXPECT_TRUE(none.issuesByCategory.isEmpty());

    // equal highest counts: the last one in the list wins
    const FaultCounters tie = ElevatorPersistentIssueService::countersOf(
        issuesOf({issueRow("Halat", 3, "2025-01-01T00:00:00Z"), issueRow("Fren", 5, "2025-01-02T00:00:00Z"),
                  issueRow("Kapı", 5, "2025-01-03T00:00:00Z")}));
    ASSERT_TRUE(tie.mostFrequentIssue);
    EXPECT_EQ(tie.mostFrequentIssue->title, "Kapı");
    // Detections are summed over the issues: 3 + 5 + 5 = 13, which differs from the number of
    // faults.
    EXPECT_EQ(tie.totalDetections, 13);

    QList<QJsonObject> seven;
    // The day is put behind a literal 0, so the pattern makes valid dates up to day 9. The rows
    // are added oldest first, the reverse of the order expected below.
    for (int day = 1; day <= 7; ++day)
        seven.append(
            issueRow(QStringLiteral("Madde %1").arg(day), 1, QStringLiteral("2025-03-0%1T10:00:00Z").arg(day)));
    // Has the oldest date, so it stays out of the recent ones, and no count, to show what an
    // absent count is worth.
    QJsonObject uncounted = issueRow("Sayısız", 1, "2024-12-01T00:00:00Z");
    uncounted.remove("detection_count");
    seven.append(uncounted);
    const FaultCounters recent = ElevatorPersistentIssueService::countersOf(issuesOf(seven));
    // Of the eight issues the five newest are kept, newest first: days 7, 6, 5, 4 and 3.
    ASSERT_EQ(recent.recentIssues.size(), 5);
    EXPECT_EQ(recent.recentIssues[0].title, "Madde 7");
    EXPECT_EQ(recent.recentIssues[4].title, "Madde 3");
    EXPECT_EQ(recent.recentIssues[0].lastDetected, QDateTime(QDate(2025, 3, 7), QTime(10, 0), QTimeZone::utc()));
    // Seven rows with a count of 1 make 7, and the row without a count adds 1, not 0.
    EXPECT_EQ(recent.totalDetections, 8);
    // None of these titles holds a known word, so they share the one catch-all group.
    EXPECT_EQ(recent.issuesByCategory.size(), 1);
    EXPECT_EQ(recent.issuesByCategory[0].first, "Diğer");
}

TEST(FaultCounters, CategoriesByTitle)
{
    const struct {
        const char* title;
        const char* category;
    } cases[] = {
        {"Kabin kapısı arızalı", "Kabin"},
        {"Motor kapı kontağı", "Motor ve Makine Dairesi"},
        {"KAPI ARIZASI", "Diğer"},
        {"ELEKTRİK PANOSU", "Elektrik Sistemi"},
        {"Door sensor", "Kapı Sistemi"},
        {"Fren balatası", "Fren Sistemi"},
        {"Halat gerginliği", "Halat Sistemi"},
        {"GÜVENLİK devresi", "Güvenlik Sistemi"},
        {"Aydınlatma", "Diğer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElevatorPersistentIssueService::categorizeFaultItem(QString::fromUtf8(c.title)),
                  QString::fromUtf8(c.category))
            << c.title;

    // The two "Fren" titles are apart in the list and must still meet in one group.
    const FaultCounters grouped = ElevatorPersistentIssueService::countersOf(issuesOf(
        {issueRow("Fren balatası", 1, "2025-01-01T00:00:00Z"), issueRow("Kabin lambası", 1, "2025-01-01T00:00:00Z"),
         issueRow("Fren yağı", 1, "2025-01-01T00:00:00Z")}));
    ASSERT_EQ(grouped.issuesByCategory.size(), 2);
    EXPECT_EQ(grouped.issuesByCategory[0].first, "Fren Sistemi");
    EXPECT_EQ(grouped.issuesByCategory[0].second.size(), 2);
    EXPECT_EQ(grouped.issuesByCategory[1].first, "Kabin");
}

TEST(PersistentIssues, ReadThroughTheFunction)
{
    AssetBackend b;
    const QString building = b.addRow("buildings", {{"name", "Çınar Apartmanı"}});
    const QString elevator = b.addRow("elevators", {{"building_id", building}});
    b.addRow("elevator_persistent_issues", {{"elevator_id", elevator},
                                            {"checklist_item_title", "Kapı kilidi"},
                                            {"detection_count", 4},
                                            {"last_detected_at", "2025-02-01T00:00:00Z"}});
    // Stored without a count and after the older one; the read must return it first, because its
    // detection is newer.
    b.addRow("elevator_persistent_issues", {{"elevator_id", elevator},
                                            {"checklist_item_title", "Fren balatası"},
                                            {"last_detected_at", "2025-03-01T00:00:00Z"}});
    b.signIn("manager");
    ElevatorPersistentIssueService service{b.functions};

    const QList<ElevatorPersistentIssue> issues = test::waitFor(service.getPersistentIssuesForElevator(elevator));
    ASSERT_EQ(issues.size(), 2);
    EXPECT_EQ(issues[0].checklistItemTitle, "Fren balatası");
    const FaultCounters counters = test::waitFor(service.getFaultCountersForElevator(elevator));
    // 4 from the first row and 1 for the row that was stored without a count.
    EXPECT_EQ(counters.totalDetections, 5);
    EXPECT_EQ(counters.mostFrequentIssue->title, "Kapı kilidi");

    // The status is 200, so the failure has to be recognised from the reply's content. The three
    // layers put their own text in front: the counters, the issue read they rest on, and the
    // function call, with "Timeout" at the very end.
    b.failAction("maintenance-operations", "getPersistentIssuesForElevator", "Timeout", 200);
    EXPECT_EQ(failureText(service.getFaultCountersForElevator(elevator)),
              "Exception: Arıza sayaçları alınırken bir hata oluştu: Exception: Kalıcı sorunlar alınırken bir hata "
              "oluştu: Exception: Failed to get persistent issues: Timeout");
    // one unreadable row fails the whole read
    b.server.faults().clearAll();
    // The word is no timestamp, so the last detection cannot be parsed; the row beside it is
    // valid.
    QJsonObject broken = issueRow("Kapı", 1, "dün");
    b.answerAction(
        "maintenance-operations", "getPersistentIssuesForElevator",
        {{"success", true}, {"persistentIssues", QJsonArray{issueRow("Fren", 1, "2025-01-01T00:00:00Z"), broken}}});
    // Just the beginning is compared, because the rest is the parser's own text.
    EXPECT_TRUE(failureText(service.getPersistentIssuesForElevator(elevator))
                    .startsWith("Exception: Kalıcı sorunlar alınırken bir hata oluştu: "));
}
