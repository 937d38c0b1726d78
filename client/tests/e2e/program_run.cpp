/*
 * Starts a private Xvfb display, runs the program on it as a child process and drives it with
 * blocking calls. Input goes out through xdotool, while state comes back as JSON lines over a
 * local socket and is parsed into Screen snapshots, which the waiting methods poll and compare. An
 * XServer has to be up before start(), and start() has to succeed before a ProgramRun can be asked
 * anything. A Shown is a copy from one look, so its rectangle goes stale once the page moves;
 * settle() or a wait gives a fresh one to click.
 */
#include "e2e/program_run.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>


namespace e2e {

namespace {

// Bounds the whole series of connection tries in start(); a program that ends earlier cuts the
// wait short.
constexpr int kProgramStartMs = 120000;

// Keys missing from the answer become empty, zero or false, except "enabled", which counts as
// true. An entry without a size gets an empty rectangle, and Screen::find then passes over it.
Shown shownFrom(const QJsonObject& o)
{
    Shown s;
    s.id = o.value(QStringLiteral("id")).toString();
    s.parent = o.value(QStringLiteral("parent")).toString();
    s.cls = o.value(QStringLiteral("class")).toString();
    s.name = o.value(QStringLiteral("name")).toString();
    s.text = o.value(QStringLiteral("text")).toString();
    s.placeholder = o.value(QStringLiteral("placeholder")).toString();
    s.window = o.value(QStringLiteral("window")).toString();
    s.rect = QRect(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                   o.value(QStringLiteral("w")).toInt(), o.value(QStringLiteral("h")).toInt());
    s.enabled = o.value(QStringLiteral("enabled")).toBool(true);
    s.pending = o.value(QStringLiteral("pending")).toBool();
    s.active = o.value(QStringLiteral("active")).toBool();
    s.focus = o.value(QStringLiteral("focus")).toBool();
    s.checked = o.value(QStringLiteral("checked")).toBool();
    s.whole = o.value(QStringLiteral("whole")).toBool();
    return s;
}

// The program's binary and its assets, with an environment file of the run's
// own: the program reads the one beside its binary first.
QString programFolderIn(const QString& home, const QString& envFile, QString& error)
{
    const QString built = qEnvironmentVariable("QORIN_BUILD_DIR") + QStringLiteral("/bin");
    const QString folder = home + QStringLiteral("/program");
    QDir().mkpath(folder + QStringLiteral("/assets"));
    const QString binary = folder + QStringLiteral("/qorin-asansor");
    // Both removals must come before the placing below: link() fails on an existing name and
    // QFile::copy does not overwrite.
    QFile::remove(binary);  // a kept home holds the binary of its last run
    QFile::remove(folder + QStringLiteral("/assets/.env"));
    // A hard link costs no copying, but works only within one file system, hence the copy as a
    // fallback. A symbolic link would not do: /proc/self/exe resolves it to the build folder, and
    // the program would then look for its environment file there.
    if (::link(QFile::encodeName(built + QStringLiteral("/qorin-asansor")).constData(),
               QFile::encodeName(binary).constData()) != 0 &&
        !QFile::copy(built + QStringLiteral("/qorin-asansor"), binary)) {
        error = QStringLiteral("cannot place the program from ") + built;
        return {};
    }
    const QDir assets(built + QStringLiteral("/assets"));
    // Links the assets one by one instead of the whole folder, so that .env can be the run's own
    // file. In a kept home the links already exist; QFile::link then fails and the earlier link
    // stays in use.
    for (const QString& entry : assets.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry != QLatin1String(".env"))
            QFile::link(assets.filePath(entry), folder + QStringLiteral("/assets/") + entry);
    }
    if (!QFile::copy(envFile, folder + QStringLiteral("/assets/.env"))) {
        error = QStringLiteral("cannot copy the environment file ") + envFile;
        return {};
    }
    return folder;
}

} // namespace

Screen::Screen(QList<Shown> widgets) : m_widgets(std::move(widgets)) {}

// Goes in the order the program listed its widgets and skips those without area, so a hidden
// duplicate does not win over a visible one. The result is a copy and outlives the Screen.
std::optional<Shown> Screen::find(const std::function<bool(const Shown&)>& match) const
{
    for (const Shown& w : m_widgets)
        if (w.rect.width() > 0 && w.rect.height() > 0 && match(w))
            return w;
    return std::nullopt;
}

std::optional<Shown> Screen::withText(const QString& text) const
{
    return find([&](const Shown& w) { return w.text == text; });
}

std::optional<Shown> Screen::named(const QString& name) const
{
    return find([&](const Shown& w) { return w.name == name; });
}

// Compares ids directly instead of going through find(), so a parent of zero size is returned too.
std::optional<Shown> Screen::parentOf(const Shown& widget) const
{
    for (const Shown& w : m_widgets)
        if (w.id == widget.parent)
            return w;
    return std::nullopt;
}

bool Screen::hasPending() const
{
    return find([](const Shown& w) { return w.pending; }).has_value();
}

// Texts are cut to 60 characters before duplicates go, so two long texts with the same beginning
// appear once.
QString Screen::texts() const
{
    QStringList out;
    for (const Shown& w : m_widgets)
        if (!w.text.isEmpty() && w.rect.width() > 0)
            out << w.text.left(60);
    out.removeDuplicates();
    return out.join(QStringLiteral(" | "));
}

// Does not throw: the caller checks running(). An earlier failed try may leave its output in
// error() even when a later one succeeds, so error() means something only when running() is false.
XServer::XServer()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_error = QStringLiteral("Xvfb is missing (scripts/bootstrap installs it)");
        return;
    }
    // A free display number: parallel runs each take their own.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Gives 100 to 899, clear of the low numbers that desktops use.
        const int number = 100 + int(QRandomGenerator::global()->bounded(800));
        // The lock file rules out displays already taken. Should another run grab the number
        // between this check and the start, Xvfb exits and the loop tries a new number.
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        const QString display = QStringLiteral(":%1").arg(number);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1920x1400x24"),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        QDeadlineTimer deadline(30000);
        // The short waitForFinished is both the pause between looks and what updates the process
        // state, as no event loop does so.
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning && !QFileInfo::exists(socket))
            m_process.waitForFinished(50);
        // Both are needed: the process may run before it listens, and a socket file may belong to
        // another server.
        if (m_process.state() == QProcess::Running && QFileInfo::exists(socket)) {
            m_display = display;
            return;
        }
        m_error = QString::fromLocal8Bit(m_process.readAll());
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    if (m_error.isEmpty())
        m_error = QStringLiteral("no free X display");
}

// Waits again after the kill so that the process is gone before its QProcess is destroyed.
XServer::~XServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Keeps a reference to the X server, which must therefore outlive the run.
ProgramRun::ProgramRun(const XServer& x, ProgramOptions options) : m_x(x), m_options(std::move(options))
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

// The program has to end here, before the members go: m_ownHome deletes its folder when destroyed,
// and the program works inside it.
ProgramRun::~ProgramRun()
{
    m_probe.abort();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ProgramRun::start()
{
    m_home = m_options.home.isEmpty() ? m_ownHome.path() : m_options.home;
    // The path is empty when the temporary folder could not be created.
    if (m_home.isEmpty() || !QDir().mkpath(m_home)) {
        m_error = QStringLiteral("no folder for the run");
        return false;
    }
    const QString folder = programFolderIn(m_home, m_options.envFile, m_error);
    if (folder.isEmpty())
        return false;
    // Linux limits a Unix socket path to about 108 bytes, so a deeply nested home can keep the
    // probe from connecting.
    m_socketPath = m_home + QStringLiteral("/probe.sock");
    m_logPath = m_home + QStringLiteral("/program.log");
    m_process.setStandardOutputFile(m_logPath, QIODevice::Truncate);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // settings, sessions, keys and caches of this run only
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        // "XDG_CACHE_HOME" becomes the folder <home>/xdg_cache_home, for example. The owner-only
        // permissions set below are what the XDG rules demand of the runtime folder.
        const QString path = m_home + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(name), path);
    }
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QORIN_UI_PROBE_SOCKET"), m_socketPath);
    // libpq takes unset connection settings from the PG names, so values from the developer's
    // shell could leak into the run; the other two would tie it to the desktop session.
    for (const char* name : {"PGPASSWORD", "PGHOST", "PGPORT", "PGUSER", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    // Splits at the first "=": "A=b=c" sets A to "b=c". Coming last, these entries can override
    // what is set above or restore a removed name.
    for (const QString& entry : m_options.environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(m_home);
    m_process.start(folder + QStringLiteral("/qorin-asansor"), m_options.arguments);
    if (!m_process.waitForStarted(30000)) {
        m_error = QStringLiteral("the program did not start: ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(kProgramStartMs);
    while (!deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("the program ended at start:\n") + log();
            return false;
        }
        // Fails at once while the program has not yet created its socket; the wait at the end of
        // the loop then paces the tries and notices a program that has ended.
        m_probe.connectToServer(m_socketPath);
        if (m_probe.waitForConnected(1000))
            return true;
        m_process.waitForFinished(200);
    }
    m_error = QStringLiteral("the program's probe did not answer:\n") + log();
    return false;
}

QString ProgramRun::log(int last) const
{
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // a few bytes more than asked: the cut may fall inside a letter
    file.seek(qMax<qint64>(0, file.size() - 4 * qint64(last)));
    // A letter takes at most 4 bytes in UTF-8, so 6000 characters asked read up to 24000 bytes,
    // and right() drops the surplus in front.
    return QString::fromUtf8(file.readAll()).right(last);
}

bool ProgramRun::finished()
{
    // The state is tested first because waitForFinished returns false for a process already known
    // to have ended.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(0);
}

// One line out, one line back: compact JSON holds no line break, so the newline marks the end of a
// command. A lost connection, a timeout or an unreadable answer gives an empty object, which
// callers read as missing values.
QJsonObject ProgramRun::ask(const QJsonObject& command)
{
    if (m_probe.state() != QLocalSocket::ConnectedState)
        return {};
    m_probe.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    m_probe.flush();
    QDeadlineTimer deadline(60000);
    while (!m_probe.canReadLine() && !deadline.hasExpired() && m_probe.state() == QLocalSocket::ConnectedState)
        m_probe.waitForReadyRead(200);
    if (!m_probe.canReadLine())
        return {};
    return QJsonDocument::fromJson(m_probe.readLine()).object();
}

// When the probe gives no answer, this is an empty screen with no requests, which looks like a
// quiet one.
Screen ProgramRun::screen()
{
    QList<Shown> widgets;
    const QJsonObject answer = ask({{QStringLiteral("cmd"), QStringLiteral("widgets")}});
    const QJsonArray list = answer.value(QStringLiteral("widgets")).toArray();
    widgets.reserve(list.size());
    for (const QJsonValue& v : list)
        widgets.append(shownFrom(v.toObject()));
    Screen screen(std::move(widgets));
    screen.requests = answer.value(QStringLiteral("requests")).toInt();
    return screen;
}

std::optional<Screen> ProgramRun::waitFor(const std::function<bool(const Screen&)>& ready, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Looks at least once, even with a timeout of 0, and tests the screen before asking whether
    // the program has ended.
    do {
        Screen now = screen();
        if (ready(now))
            return now;
        if (finished())
            return std::nullopt;
        QThread::msleep(150);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

std::optional<Shown> ProgramRun::waitForWidget(const std::function<bool(const Shown&)>& match, int timeoutMs)
{
    std::optional<Shown> found;
    // Each look overwrites found, so after a timeout it holds the empty result of the last one.
    waitFor([&](const Screen& s) { return (found = s.find(match)).has_value(); }, timeoutMs);
    return found;
}

std::optional<Shown> ProgramRun::waitForText(const QString& text, int timeoutMs)
{
    return waitForWidget([&](const Shown& w) { return w.text == text; }, timeoutMs);
}

// Returns the last look even if the time ran out or the program ended, so callers still have to
// check for what they expect. Height, focus and checked state are not compared.
Screen ProgramRun::settle()
{
    auto signature = [](const Screen& s) {
        QByteArray out;
        for (const Shown& w : s.all())
            out += (w.id + w.text + QString::number(w.rect.x()) + QString::number(w.rect.y()) + QString::number(w.rect.width())).toUtf8();
        return out;
    };
    // Settled: no answer awaited and nothing moved for three looks in a row
    // (a debounced search or a queued redraw comes within that). Looking
    // often keeps a quiet screen cheap; waiting for the answers keeps a slow
    // one (a busy machine) from passing for a settled one.
    QThread::msleep(150);
    Screen last = screen();
    QDeadlineTimer deadline(60000);
    int still = 0;
    while (!deadline.hasExpired() && !finished()) {
        QThread::msleep(150);
        Screen now = screen();
        // Looks A, B, B, B, B count 0, 1, 2, 3 and end the loop. A single difference or one
        // awaited request puts the count back to 0.
        still = signature(now) == signature(last) && now.requests == 0 ? still + 1 : 0;
        last = std::move(now);
        if (still >= 3)
            break;
    }
    return last;
}

std::optional<Shown> ProgramRun::reveal(const Shown& area, const std::function<bool(const Shown&)>& match)
{
    // Up to 12 turns of 3 notches, 36 in all, go down and then as many up. Each turn looks before
    // it scrolls, so the final look covers the last scroll.
    for (int direction : {1, -1}) {
        for (int step = 0; step < 12; ++step) {
            if (auto found = settle().find(match))
                return found;
            scroll(area, 3 * direction);
        }
    }
    return settle().find(match);
}

// Blocks until the tool has exited, so inputs arrive in call order. DISPLAY sends the events to
// the private server and not to the desktop. Nothing is reported back; the effect has to be read
// from the next screen.
void ProgramRun::xdotool(const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(30000);
}

void ProgramRun::clickAt(const QPoint& point)
{
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

void ProgramRun::click(const Shown& widget)
{
    clickAt(widget.rect.center());
}

void ProgramRun::type(const QString& text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("8"), text});
}

bool ProgramRun::typeInto(const Shown& field, const QString& text)
{
    click(field);
    // Matches by id, as the text may change with focus. Keys sent before the field has focus would
    // land in another widget.
    if (!waitForWidget([&](const Shown& w) { return w.id == field.id && w.focus; }, 10000))
        return false;
    type(text);
    return true;
}

void ProgramRun::key(const QString& keys)
{
    xdotool({QStringLiteral("key"), keys});
}

// X reports the wheel as buttons: 5 is down, 4 is up. Steps of 3 click button 5 three times, -3
// clicks button 4 three times. The pointer moves there first because the wheel acts on what lies
// under it.
void ProgramRun::scroll(const Shown& widget, int steps)
{
    const QPoint c = widget.rect.center();
    xdotool({QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y()), QStringLiteral("click"),
             QStringLiteral("--repeat"), QString::number(qAbs(steps)), steps > 0 ? QStringLiteral("5") : QStringLiteral("4")});
}

// All moves go into one xdotool call with the button held throughout. The 0.02 s pauses keep the
// moves apart, so the program can see a path and not one jump. A single point becomes a press and
// release in place.
void ProgramRun::drag(const QList<QPoint>& points)
{
    if (points.isEmpty())
        return;
    QStringList steps{QStringLiteral("mousemove"), QString::number(points.first().x()), QString::number(points.first().y()),
                      QStringLiteral("mousedown"), QStringLiteral("1")};
    for (const QPoint& p : points.mid(1))
        steps << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y()) << QStringLiteral("sleep")
              << QStringLiteral("0.02");
    steps << QStringLiteral("mouseup") << QStringLiteral("1");
    xdotool(steps);
}

void ProgramRun::shot(const QString& name)
{
    if (m_options.shotsFolder.isEmpty())
        return;
    QDir().mkpath(m_options.shotsFolder);
    // The counter keeps the pictures in the order taken: the first "dashboard" is
    // 01_dashboard.png. It does not advance when no folder is set.
    const QString path = QStringLiteral("%1/%2_%3.png").arg(m_options.shotsFolder).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(name);
    ask({{QStringLiteral("cmd"), QStringLiteral("grab")}, {QStringLiteral("path"), path}});
}

QImage ProgramRun::picture()
{
    const QString path = m_home + QStringLiteral("/picture.png");
    // Clears any leftover first, so an old picture cannot be taken for the new one.
    QFile::remove(path);
    if (!ask({{QStringLiteral("cmd"), QStringLiteral("grab")}, {QStringLiteral("path"), path}}).value(QStringLiteral("ok")).toBool())
        return {};
    QImage image(path);
    QFile::remove(path);
    // Callers read the rows as QRgb, which needs 32 bits a pixel. An image that failed to load
    // stays null through the conversion.
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace e2e
