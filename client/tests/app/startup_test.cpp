/*
 * Checks how the program starts and how environment files are parsed. The startup tests write
 * temporary folders, point StartupOptions at them, run a StartupSequence on a real ProgramWindow
 * and compare the captured log, the window and the returned state with what is expected. Backend
 * and date steps are replaced by small coroutines that succeed or throw, so no server is needed.
 * The log texts are compared literally, so rewording a message in the program means changing it
 * here too.
 */
#include "app/environment_file.h"
#include "app/error_app.h"
#include "app/program_window.h"
#include "app/startup_sequence.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

QCoro::Task<void> startupTestBackendReady(QString, QString)
{
    co_return;
}

QCoro::Task<void> startupTestBackendDown(QString, QString)
{
    throw AppException(QStringLiteral("connection refused"));
    // Never reached, but it makes the function a coroutine, so the exception surfaces where the
    // task is awaited and not at the call.
    co_return;
}

QCoro::Task<void> startupTestDatesBroken()
{
    throw AppException(QStringLiteral("no locale data"));
    co_return;
}

// A program folder and a working folder with the environment files a case gives.
struct StartupFolders {
    QTemporaryDir program;
    QTemporaryDir working;

    // nullopt writes no file at all, while an empty QByteArray writes an empty one; the cases
    // below rely on that difference.
    StartupFolders(std::optional<QByteArray> assetsEnv, std::optional<QByteArray> rootEnv)
    {
        if (assetsEnv)
            write(program.path() + "/assets/.env", *assetsEnv);
        if (rootEnv)
            write(working.path() + "/.env", *rootEnv);
    }

    static void write(const QString& path, const QByteArray& content)
    {
        // Creates the missing parent folders, such as assets, since opening a file for writing
        // does not.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // ASSERT_TRUE may only be used in a function returning void, and a failure leaves just
        // this function; the test that called it goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Starts from the program's defaults and replaces only the two folders. The temporary folders
    // are deleted with this object, so it has to outlive the startup that uses them.
    StartupOptions options() const
    {
        StartupOptions o = StartupOptions::defaults();
        o.programFolder = program.path();
        o.workingFolder = working.path();
        return o;
    }
};

// The key is distinctive, so finding it in a log line could only mean that it was logged.
const QByteArray goodEnv = "# local backend\nSUPABASE_URL=http://127.0.0.1:54321\nSUPABASE_ANON_KEY=anon-key-value-7f3a\n";

// Whether `expected` appear in `lines` in this order (other lines between).
bool inOrder(const QStringList& lines, const QStringList& expected)
{
    // Counts how many expected lines have been met so far. Lines A, X, B with A, B expected reach
    // 2 and pass; lines B, A reach only 1 and fail. An empty expectation passes.
    qsizetype at = 0;
    for (const QString& line : lines)
        if (at < expected.size() && line == expected[at])
            ++at;
    return at == expected.size();
}

} // namespace

// Runs the whole sequence with unusable configuration and checks that it ends as Failed, with the
// same error text in the view and in the log.
TEST(Startup, ErrorViewShowsWhatStoppedStartup)
{
    const QString production = QString::fromUtf8("❌ PRODUCTION ERROR: .env file is required for credentials.");
    const QString noUrl = QString::fromUtf8("❌ ERROR: SUPABASE_URL not found in configuration");
    const QString noKey = QString::fromUtf8("❌ ERROR: SUPABASE_ANON_KEY not found in configuration");
    struct Case {
        const char* name;
        std::optional<QByteArray> assetsEnv;
        std::optional<QByteArray> rootEnv;
        QString message;
    };
    // The first three cases leave nothing usable in either file and end with the missing-file
    // message. The others have a file that loads but lacks a credential; the URL is checked before
    // the key, so it is the one named when both are missing.
    const Case cases[] = {
        {"no environment file", std::nullopt, std::nullopt, production},
        {"empty assets file, no root file", QByteArray(), std::nullopt, production},
        {"both files blank", QByteArray(" \n\t\n"), QByteArray(), production},
        {"empty URL", QByteArray("SUPABASE_URL=\nSUPABASE_ANON_KEY=k\n"), std::nullopt, noUrl},
        {"both keys missing: the URL is named", QByteArray("# nothing\nOTHER=1\n"), std::nullopt, noUrl},
        {"empty key in the root file", std::nullopt, QByteArray("SUPABASE_URL=http://h\nSUPABASE_ANON_KEY=\n"), noKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupFolders folders(c.assetsEnv, c.rootEnv);
        ProgramWindow window;
        StartupSequence startup(window, folders.options());
        LogCapture log;
        EXPECT_EQ(test::waitFor(startup.run()), StartupSequence::Outcome::Failed);

        auto* view = qobject_cast<ErrorApp*>(window.view());
        // Stops the test here if another view is shown, since the next line uses the pointer.
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->shownError(), "Exception: " + c.message);
        EXPECT_EQ(window.findChild<QLabel*>("errorText")->text(), "Exception: " + c.message);
        EXPECT_EQ(window.findChild<QLabel*>("errorHeading")->text(), "Uygulama başlatılırken hata oluştu:");
        EXPECT_EQ(window.findChild<QLabel*>("errorClosing")->text(), "Lütfen uygulama geliştiricisi ile iletişime geçin.");
        EXPECT_EQ(window.findChild<QLabel*>("errorAppBar")->text(), "Başlatma Hatası");
        EXPECT_EQ(window.windowTitle(), "Qorin Asansör - Hata");
        EXPECT_TRUE(window.isVisible());

        const QStringList& lines = log.lines();
        const qsizetype critical = lines.indexOf("[ERROR] ❌ CRITICAL ERROR: App initialization failed");
        ASSERT_GE(critical, 0) << lines.join('\n').toStdString();
        // The error text and the stack trace must directly follow the critical line. With that
        // line at index 4, the log needs at least 7 lines for the indexing below to stay in range.
        ASSERT_LT(critical + 2, lines.size());
        EXPECT_EQ(lines[critical + 1], "Exception: " + c.message);
        EXPECT_TRUE(lines[critical + 2].startsWith("[ERROR] Stack trace: "));
        // Compares two truth values: the load failure must be logged in the missing-file cases and
        // must be absent when a file loaded but a credential was empty.
        EXPECT_EQ(log.contains("[ERROR] Failed to load .env file: "), c.message == production);
        // A missing credential has to stop startup before the backend client is touched.
        EXPECT_FALSE(log.contains("Initializing Supabase..."));
    }
}

TEST(Startup, NormalStartReadsAsAChecklist)
{
    // Both folders hold a usable file, but with different URLs; the URL expected in the log below
    // shows that the one in assets wins.
    StartupFolders folders(goodEnv, QByteArray("SUPABASE_URL=http://ignored\nSUPABASE_ANON_KEY=x\n"));
    StartupOptions options = folders.options();
    options.initializeBackendClient = &startupTestBackendReady;
    ProgramWindow window;
    StartupSequence startup(window, options);
    LogCapture log;
    test::waitFor(startup.prepareBackend());

    // Only the order is fixed, so further log lines between these do not break the test.
    EXPECT_TRUE(inOrder(log.lines(), {
        "[INFO] 🚀 Initializing Navigation State Registry...",
        "[INFO] ✅ Navigation State Registry initialized with 34 route factories",
        "[INFO] Starting application...",
        "[INFO] Desktop/Mobile: .env file loaded successfully",
        "[INFO] Firebase initialization attempted: false",
        "[INFO] Date formatting initialized",
        "[INFO] Using credentials from .env file (Desktop/Mobile)",
        "[INFO] Using Supabase URL: http://127.0.0.1:54321",
        "[INFO] 🔒 Service Key is NEVER available in client - only in Edge Functions",
        "[INFO] Initializing Supabase...",
        "[INFO] Supabase initialized successfully",
    })) << log.lines().join('\n').toStdString();
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains("anon-key-value-7f3a")) << "the anonymous key is never logged";
    // Nothing about the window may be logged yet, which shows that its configuration is put off
    // until the event loop runs.
    EXPECT_EQ(log.lines().last(), "[INFO] Supabase initialized successfully");

    // The window is configured once the event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("Desktop window configured"); }, test::kPatienceMs));
    EXPECT_EQ(log.lines().last(),
              "[INFO] Desktop window configured: Maximized window mode, minimum size 1600x900, resizable");
    EXPECT_EQ(window.minimumSize(), QSize(1600, 900));
    EXPECT_TRUE(window.isVisible());
    // Window states are flags that can be combined, so the maximized bit is tested instead of
    // comparing the whole value.
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
}

// Covers starts that get through despite a missing file, a failing client or failing date
// formatting; unlike the error view test, none of them may log a critical error.
TEST(Startup, StepsThatMayFailOrDiffer)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> assetsEnv;
        std::optional<QByteArray> rootEnv;
        // Empty stands for a build without a client library and is passed on as it is.
        std::function<QCoro::Task<void>(QString, QString)> backend;
        // Empty means that the default date formatting is kept.
        std::function<QCoro::Task<void>()> dates;
        QStringList expectedLines;
        bool initializedSupabase;
        QString url;
    };
    // A failing client leaves initializedSupabase false but keeps the URL in the state, and
    // failing dates do not keep the client from being initialized. The last case shows that the
    // URL is tested for being empty without trimming: three blanks pass and come back unchanged.
    const Case cases[] = {
        {"only the root file", std::nullopt, goodEnv, &startupTestBackendReady, nullptr,
         {"[INFO] Desktop/Mobile: .env file loaded from root", "[INFO] Supabase initialized successfully"}, true,
         "http://127.0.0.1:54321"},
        {"empty assets file falls through to the root file", QByteArray(), goodEnv, &startupTestBackendReady, nullptr,
         {"[INFO] Desktop/Mobile: .env file loaded from root"}, true, "http://127.0.0.1:54321"},
        {"client library fails", goodEnv, std::nullopt, &startupTestBackendDown, nullptr,
         {"[INFO] Initializing Supabase...", "[ERROR] Failed to initialize Supabase: Exception: connection refused",
          "[INFO] Will use service locator direct initialization"},
         false, "http://127.0.0.1:54321"},
        {"no client library in this build", goodEnv, std::nullopt, nullptr, nullptr,
         {"[INFO] Initializing Supabase...",
          "[ERROR] Failed to initialize Supabase: Exception: no backend client library in this build",
          "[INFO] Will use service locator direct initialization"},
         false, "http://127.0.0.1:54321"},
        {"date formatting fails", goodEnv, std::nullopt, &startupTestBackendReady, &startupTestDatesBroken,
         {"[ERROR] Failed to initialize date formatting: Exception: no locale data",
          "[INFO] Using credentials from .env file (Desktop/Mobile)", "[INFO] Supabase initialized successfully"},
         true, "http://127.0.0.1:54321"},
        {"a URL of blanks passes the check", QByteArray("SUPABASE_URL=   \nSUPABASE_ANON_KEY=k"), std::nullopt,
         &startupTestBackendReady, nullptr, {"[INFO] Using Supabase URL:    "}, true, "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupFolders folders(c.assetsEnv, c.rootEnv);
        StartupOptions options = folders.options();
        options.initializeBackendClient = c.backend;
        // Assigned only when given, because an empty function would replace the default step; for
        // the backend above, the empty function is itself one of the cases.
        if (c.dates)
            options.initializeDateFormatting = c.dates;
        ProgramWindow window;
        StartupSequence startup(window, options);
        LogCapture log;
        const StartupState state = test::waitFor(startup.prepareBackend());
        EXPECT_TRUE(inOrder(log.lines(), c.expectedLines)) << log.lines().join('\n').toStdString();
        EXPECT_EQ(state.initializedSupabase, c.initializedSupabase);
        EXPECT_EQ(state.supabaseUrl, c.url);
        EXPECT_FALSE(log.contains("CRITICAL"));
    }
}

// Parses one text that mixes the accepted forms with lines to be skipped, then loads files that
// are missing, blank and valid.
TEST(EnvironmentFile, CommonDotenvForms)
{
    const auto values = EnvironmentFile::parse(QStringLiteral(
        "# comment\r\n"
        "\n"
        "SUPABASE_URL=https://x.example.co/?a=b#frag\r\n"
        "export SUPABASE_ANON_KEY=\"quoted key\"\n"
        "  SPACED = keeps its blanks \n"
        "SINGLE='tek tırnak'\n"
        "HALF=\"open\n"
        "EMPTY=\n"
        "no equals sign here\n"
        "=no key\n"));
    // Only the first equals sign separates key and value, a # inside a value does not start a
    // comment, and the carriage return of the line ending is dropped.
    EXPECT_EQ(values.value("SUPABASE_URL"), "https://x.example.co/?a=b#frag");
    // The export prefix is not part of the key, and a matching pair of quotes is removed.
    EXPECT_EQ(values.value("SUPABASE_ANON_KEY"), "quoted key");
    // Blanks around the key are trimmed, while those of an unquoted value stay, at both ends.
    EXPECT_EQ(values.value("SPACED"), " keeps its blanks ");
    EXPECT_EQ(values.value("SINGLE"), "tek tırnak");
    // A quote without its partner is kept as an ordinary character.
    EXPECT_EQ(values.value("HALF"), "\"open");
    // value() gives an empty string for an absent key as well, so contains() is needed to show
    // that the key was stored.
    EXPECT_TRUE(values.contains("EMPTY"));
    EXPECT_EQ(values.value("EMPTY"), "");
    // Of the ten lines, the comment, the blank line, the one without an equals sign and the one
    // without a key are skipped, which leaves six.
    EXPECT_EQ(values.size(), 6);

    QTemporaryDir dir;
    // No file has been written yet, so this is the missing-file error; a file of nothing but
    // blanks raises the same type below.
    EXPECT_THROW(EnvironmentFile::load(dir.path() + "/.env"), EnvironmentFileError);
    StartupFolders::write(dir.path() + "/.env", "\n  \n");
    EXPECT_THROW(EnvironmentFile::load(dir.path() + "/.env"), EnvironmentFileError);
    // Without a closing line break, to show that the last line still counts.
    StartupFolders::write(dir.path() + "/.env", "A=1");
    EXPECT_EQ(EnvironmentFile::load(dir.path() + "/.env").value("A"), "1");
}
