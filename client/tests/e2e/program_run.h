#pragma once

// The built program as its users meet it: its own process under a private
// X server (Xvfb), pointed at a local backend through its environment file,
// with its settings in a folder of the run's own. Input goes in as real X
// events (xdotool); what the program shows is read through its UI probe.

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QLocalSocket>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace e2e {

struct Shown {
    QString id, parent, cls, name, text, placeholder, window;
    QRect rect;
    bool enabled = true, pending = false, active = false, focus = false, checked = false;
    bool whole = false;  // all of it on screen, nothing cut off by a scroll area or an ancestor

    bool hasText(const QString& t) const { return text == t; }
};

class Screen {
public:
    explicit Screen(QList<Shown> widgets);
    const QList<Shown>& all() const& { return m_widgets; }
    QList<Shown> all() && { return std::move(m_widgets); }  // a temporary's, kept
    // the first shown widget (with room on screen) that matches
    std::optional<Shown> find(const std::function<bool(const Shown&)>& match) const;
    std::optional<Shown> withText(const QString& text) const;
    std::optional<Shown> named(const QString& name) const;
    // the nearest shown ancestor of a widget whose class inherits nothing we
    // can see: the frame around a label, say
    std::optional<Shown> parentOf(const Shown& widget) const;
    bool hasPending() const;
    // backend requests the program was waiting for when it listed its widgets
    int requests = 0;
    // texts of every label and button, for failure messages
    QString texts() const;

private:
    QList<Shown> m_widgets;
};

class XServer {
public:
    XServer();
    ~XServer();
    bool running() const { return !m_display.isEmpty(); }
    const QString& display() const { return m_display; }
    QString error() const { return m_error; }

private:
    QProcess m_process;
    QString m_display, m_error;
};

struct ProgramOptions {
    QString envFile;          // the backend's environment file for the program
    QStringList arguments;    // "--small-screen" for the small-screen form
    QString shotsFolder;      // where shot() writes its pictures
    QString home;             // settings and session kept across runs; empty: the run's own
    QStringList environment;  // NAME=value for the program
};

class ProgramRun {
public:
    ProgramRun(const XServer& x, ProgramOptions options);
    ~ProgramRun();

    // Starts the program and waits for its probe; false with error() otherwise.
    bool start();
    QString error() const { return m_error; }
    // what the program printed (its last `last` characters), for failure
    // messages; it goes to a file, as a pipe no event loop reads would fill
    // and stop the program at its next line
    QString log(int last = 6000) const;

    Screen screen();
    // Waits (30 s and more: CI machines are slow) for a screen that matches.
    std::optional<Screen> waitFor(const std::function<bool(const Screen&)>& ready, int timeoutMs = 60000);
    std::optional<Shown> waitForWidget(const std::function<bool(const Shown&)>& match, int timeoutMs = 60000);
    std::optional<Shown> waitForText(const QString& text, int timeoutMs = 60000);

    // Waits until what is shown stops changing (a page has loaded), 60 s at most.
    Screen settle();

    // Scrolls the area under `area` (wheel, down then up) until a match shows.
    std::optional<Shown> reveal(const Shown& area, const std::function<bool(const Shown&)>& match);

    void click(const Shown& widget);
    void clickAt(const QPoint& point);
    void type(const QString& text);
    // Clicks a line edit, waits for it to take the keyboard, types; false when it never took it.
    bool typeInto(const Shown& field, const QString& text);
    void key(const QString& keys);  // xdotool key names: "Return", "ctrl+a"
    void scroll(const Shown& widget, int steps);  // positive: down
    // Presses the left button at the first point, moves through the others, releases.
    void drag(const QList<QPoint>& points);

    // A picture of the X screen, NN_name.png in the shots folder.
    void shot(const QString& name);
    // The X screen as it shows now, pixel for pixel; null when the probe could not grab it.
    QImage picture();
    // Whether the program has ended; looks at the process itself, as no event
    // loop runs here to tell the QProcess.
    bool finished();
    qint64 pid() const { return m_process.processId(); }

private:
    QJsonObject ask(const QJsonObject& command);
    void xdotool(const QStringList& arguments);

    const XServer& m_x;
    ProgramOptions m_options;
    QTemporaryDir m_ownHome;
    QString m_home;
    QProcess m_process;
    QLocalSocket m_probe;
    QString m_socketPath, m_logPath, m_error;
    int m_shots = 0;
};

} // namespace e2e
