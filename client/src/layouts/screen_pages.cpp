/*
 * Holds the running host and the program's table of screens. Registration wraps each entry's
 * builders in one common form that takes its arguments as std::any; a lookup runs the entry's
 * reader first, then the builder. The desktop frame's table gets forwarding builders that come
 * back here for each build.
 */
#include "layouts/screen_pages.h"

#include "layouts/screen_host.h"

namespace {
ScreenHost* g_host = nullptr;
}

ScreenHost::~ScreenHost()
{
    // A host that was already replaced must not clear its successor: if B took over from A,
    // destroying A leaves B running.
    if (g_host == this)
        g_host = nullptr;
}

ScreenHost* ScreenHost::current() { return g_host; }

void ScreenHost::setCurrent(ScreenHost* host) { g_host = host; }

ScreenHost::PageMaker ScreenHost::pageMakerOf(ScreenHost* host)
{
    if (!host)
        return {};
    // Holds the bare host pointer, so the maker may be called only while that host lives.
    return [host](const QString& screen, const QVariantMap& args) { return host->createPage(screen, args); };
}

ScreenPages& ScreenPages::program()
{
    // never destroyed: pages built late in the program's exit still find it
    static auto* table = new ScreenPages;
    return *table;
}

// The desktop frame's builders are the page table's desktop bodies.
void registerDesktopScreens(ScreenBuilders& builders)
{
    ScreenPages::program().addDesktopBuilders(builders);
}

ScreenHost* ScreenPages::hostOf(const ScreenBuild& build) { return build.host ? build.host : ScreenHost::current(); }

void ScreenPages::addBoth(const QString& name, const Build& build)
{
    add(Plain{.name = name, .desktop = build, .page = build});
}

void ScreenPages::addPage(const QString& name, Build build)
{
    add(Plain{.name = name, .page = std::move(build)});
}

void ScreenPages::addDesktop(const QString& name, Build build)
{
    add(Plain{.name = name, .desktop = std::move(build)});
}

void ScreenPages::add(Plain entry)
{
    Erased e;
    // Builds call the reader without a check, so even an entry without arguments needs one; its
    // empty value is ignored by the wrappers below.
    e.read = [](const StateReader&) { return std::any(); };
    // Wrapped only when set: a wrapper around an empty function would make hasDesktop() report a
    // body.
    if (entry.desktop)
        e.desktop = [build = entry.desktop](const std::any&, const ScreenBuild& b) { return build(b); };
    if (entry.page)
        e.page = [build = entry.page](const std::any&, const ScreenBuild& b) { return build(b); };
    insert(entry.name, std::move(e));
}

void ScreenPages::insert(const QString& name, Erased entry)
{
    // One entry per screen: a second registration under a name is a mistake
    // of the table, not a new version of the screen.
    Q_ASSERT_X(!m_entries.contains(name), "ScreenPages::add", qPrintable(name));
    // Where asserts are compiled out, a repeated name replaces the entry but keeps its first place
    // and is listed once.
    if (!m_entries.contains(name))
        m_order.append(name);
    m_entries.insert(name, std::move(entry));
}

bool ScreenPages::hasDesktop(const QString& name) const
{
    const auto found = m_entries.constFind(name);
    return found != m_entries.cend() && bool(found->desktop);
}

bool ScreenPages::hasPage(const QString& name) const
{
    const auto found = m_entries.constFind(name);
    return found != m_entries.cend() && bool(found->page);
}

QStringList ScreenPages::names() const { return m_order; }

QWidget* ScreenPages::desktop(const QString& name, const ScreenBuild& build) const
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.cend() || !found->desktop)
        return nullptr;
    // The reader's exception passes to the caller before the builder runs.
    return found->desktop(found->read(build.args), build);
}

QWidget* ScreenPages::page(const QString& name, const ScreenBuild& build) const
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.cend() || !found->page)
        return nullptr;
    return found->page(found->read(build.args), build);
}

void ScreenPages::addDesktopBuilders(ScreenBuilders& builders) const
{
    // Follows m_order, as the hash has no stable order of its own.
    for (const QString& name : m_order) {
        if (!hasDesktop(name))
            continue;
        // Captures the name, not the entry, so each build looks the entry up afresh.
        builders.add(name, [this, name](const ScreenBuild& build) { return desktop(name, build); });
    }
}
