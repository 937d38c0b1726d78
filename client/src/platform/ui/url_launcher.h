#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// Opening links in other programs (telephone, e-mail, web). Screens ask
// canOpen first and do nothing when the answer is no.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool canOpen(const QUrl& url) const = 0;
    // In an outside program; false when none took it.
    virtual bool open(const QUrl& url) = 0;

    // The program's launcher (the desktop's handlers unless replaced).
    static UrlLauncher& instance();
    static void setInstance(std::shared_ptr<UrlLauncher> launcher);
};

// The desktop's registered handlers: web links always, "tel" and "mailto"
// only when a program is registered for their scheme.
class DesktopUrlLauncher : public UrlLauncher {
public:
    bool canOpen(const QUrl& url) const override;
    bool open(const QUrl& url) override;
};

// Records what it was asked to open; schemes it can open are configurable.
class RecordingUrlLauncher : public UrlLauncher {
public:
    explicit RecordingUrlLauncher(QStringList openableSchemes = {"tel", "mailto", "https"})
        : m_schemes(std::move(openableSchemes))
    {}
    bool canOpen(const QUrl& url) const override { return m_schemes.contains(url.scheme()); }
    bool open(const QUrl& url) override
    {
        m_opened.append(url);
        return true;
    }
    const QList<QUrl>& opened() const { return m_opened; }
    void setOpenableSchemes(QStringList schemes) { m_schemes = std::move(schemes); }

private:
    QStringList m_schemes;
    QList<QUrl> m_opened;
};
