#include "e2e/e2e_steps.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

using namespace e2e;

// The demo issue a technician has resolved and left for the manager's approval.
constexpr auto kPendingIssueId = "f0000000-0000-4000-8000-000000000004";

// The cell of a painted table row: the row whose cells hold `rowText`, its
// cell that reads `cellText`.
std::optional<Shown> cellInRowOf(const Screen& screen, const QString& rowText, const QString& cellText)
{
    QString row;
    for (const Shown& w : screen.all())
        if (w.cls == QLatin1String("ItemViewCell") && w.text == rowText)
            row = w.parent + QLatin1Char(':') + w.name.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':');
    if (row.isEmpty())
        return std::nullopt;
    return screen.find([&](const Shown& w) {
        return w.cls == QLatin1String("ItemViewCell") && w.id.startsWith(row) && w.text == cellText;
    });
}

// Waits for a backend value, 60 s at most: the program writes after its page has moved on.
QByteArray awaitValue(E2eWorld& world, const QByteArray& sql, const backend::PgParams& params, const QByteArray& wanted)
{
    QDeadlineTimer deadline(60000);
    QByteArray value = world.server.sql(sql, params).scalar();
    while (value != wanted && !deadline.hasExpired()) {
        QThread::msleep(300);
        value = world.server.sql(sql, params).scalar();
    }
    return value;
}

// The manager opens the issues waiting for approval from the sidebar, opens
// the one his technician resolved, prices its parts and labour and approves
// it: the issue leaves the list and stands resolved and approved with those
// amounts on the backend.
TEST(ManagerDay, ApprovesAResolvedIssueWithItsCosts)
{
    E2eWorld world;
    auto run = world.start(QStringLiteral("manager_approval"), {QStringLiteral("-geometry"), QStringLiteral("1600x1000+0+0")});
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, world.account(QStringLiteral("manager"))));
    const QByteArray title = world.server.sql("SELECT title FROM public.issues WHERE id = $1", {kPendingIssueId}).scalar();
    ASSERT_FALSE(title.isEmpty());
    const QString issueTitle = QString::fromUtf8(title);

    auto sidebar = run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("desktopSidebar"); });
    ASSERT_TRUE(sidebar) << run->screen().texts().toStdString();
    // the entry stands in the folded "Arızalar" section
    auto chevron = run->reveal(*sidebar, [](const Shown& w) { return w.name == QStringLiteral("Arızalar_chevron"); });
    ASSERT_TRUE(chevron) << run->screen().texts().toStdString();
    run->click(*chevron);
    auto entry = run->reveal(*sidebar, [](const Shown& w) {
        return w.cls == QLatin1String("ClickableFrame") && w.name == QStringLiteral("Onay Bekleyen Arızalar");
    });
    ASSERT_TRUE(entry) << run->screen().texts().toStdString();
    run->click(*entry);
    std::optional<Shown> approve;
    run->waitFor([&](const Screen& s) { return (approve = cellInRowOf(s, issueTitle, QStringLiteral("Onayla"))).has_value(); });
    run->shot(QStringLiteral("pending_list"));
    ASSERT_TRUE(approve) << run->screen().texts().toStdString();
    run->click(run->settle().find([&](const Shown& w) { return w.id == approve->id; }).value_or(*approve));

    // the approval page: a unit price for each part, the labour
    auto labour = run->waitForWidget([](const Shown& w) { return w.text == QStringLiteral("İşçilik Maliyeti (TL)"); });
    ASSERT_TRUE(labour) << run->screen().texts().toStdString();
    const Screen page = run->settle();
    run->shot(QStringLiteral("approval_page"));
    const QList<Shown> prices = fieldsAfter(page, QStringLiteral("Birim Fiyat"));
    // the demo issue's parts: one seal set, two hoses
    ASSERT_EQ(prices.size(), 2) << page.texts().toStdString();
    const QStringList unitPrices{QStringLiteral("1000"), QStringLiteral("250")};
    for (int i = 0; i < prices.size(); ++i) {
        ASSERT_TRUE(run->typeInto(prices[i], QString()));
        run->key(QStringLiteral("ctrl+a"));
        run->type(unitPrices[i]);
    }
    auto labourField = fieldAfter(run->screen(), QStringLiteral("İşçilik Maliyeti (TL)"));
    ASSERT_TRUE(labourField) << page.texts().toStdString();
    ASSERT_TRUE(run->typeInto(*labourField, QString()));
    run->key(QStringLiteral("ctrl+a"));
    run->type(QStringLiteral("1800"));
    // the button stands below the costs
    auto button = run->reveal(*labourField, [](const Shown& w) {
        return w.text.trimmed() == QStringLiteral("ONAYLA VE ÇÖZ") && w.enabled && w.rect.height() >= 20;
    });
    ASSERT_TRUE(button) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("approval_priced"));
    run->click(*button);

    // the approval's notice, then the list again, without the approved issue
    const bool approved = run->waitForWidget([](const Shown& w) {
        return w.text.contains(QStringLiteral("Arıza başarıyla onaylandı"));
    }).has_value();
    run->shot(QStringLiteral("approval_notice"));
    ASSERT_TRUE(approved) << run->screen().texts().toStdString() << "\n" << run->log().toStdString();
    const bool done = run->waitFor([&](const Screen& s) {
        return !s.withText(QStringLiteral("ONAYLA VE ÇÖZ")) && !cellInRowOf(s, issueTitle, QStringLiteral("Onayla"));
    }).has_value();
    run->settle();
    run->shot(QStringLiteral("approved"));
    ASSERT_TRUE(done) << run->screen().texts().toStdString() << "\n" << run->log().toStdString();

    EXPECT_EQ(awaitValue(world, "SELECT status FROM public.issues WHERE id = $1", {kPendingIssueId}, "resolved"), "resolved");
    const backend::PgResult issue = world.server.sql(
        "SELECT is_manager_approved, labor_cost::numeric = 1800, parts_cost::numeric = 1500, total_cost::numeric = 3300, "
        "manager_approval_date IS NOT NULL FROM public.issues WHERE id = $1",
        {kPendingIssueId});
    ASSERT_EQ(issue.rows(), 1);
    EXPECT_EQ(issue.text(0, 0), QStringLiteral("t")) << "approved";
    EXPECT_EQ(issue.text(0, 1), QStringLiteral("t")) << "labour";
    EXPECT_EQ(issue.text(0, 2), QStringLiteral("t")) << "parts: 1 x 1000 + 2 x 250";
    EXPECT_EQ(issue.text(0, 3), QStringLiteral("t")) << "total";
    EXPECT_EQ(issue.text(0, 4), QStringLiteral("t")) << "approval date";
}

} // namespace
