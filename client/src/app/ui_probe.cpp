#include "app/ui_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

QString uiProbeText(const QWidget* widget)
{
    // "text" covers labels, buttons and line edits; kit widgets that paint
    // their own text expose it the same way or through the accessible name
    const QVariant text = widget->property("text");
    if (text.isValid() && text.canConvert<QString>())
        return text.toString();
    const QVariant current = widget->property("currentText");
    if (current.isValid())
        return current.toString();
    const QVariant plain = widget->property("plainText");
    if (plain.isValid())
        return plain.toString().left(400);
    return widget->accessibleName();
}

void uiProbeCollect(const QWidget* widget, const QString& parentId, QJsonArray& out)
{
    if (!widget->isVisible())
        return;
    const QString id = QString::number(quintptr(widget), 16);
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    // the part of the widget its ancestors and scroll areas leave on screen
    const QRect shown = widget->visibleRegion().boundingRect();
    QJsonObject entry{{QStringLiteral("id"), id},
                      {QStringLiteral("parent"), parentId},
                      {QStringLiteral("class"), QString::fromLatin1(widget->metaObject()->className())},
                      {QStringLiteral("name"), widget->objectName()},
                      {QStringLiteral("x"), origin.x() + shown.x()},
                      {QStringLiteral("y"), origin.y() + shown.y()},
                      {QStringLiteral("w"), shown.width()},
                      {QStringLiteral("h"), shown.height()},
                      {QStringLiteral("enabled"), widget->isEnabled()}};
    const QString text = uiProbeText(widget);
    if (!text.isEmpty())
        entry.insert(QStringLiteral("text"), text);
    const QVariant placeholder = widget->property("placeholderText");
    if (placeholder.isValid() && !placeholder.toString().isEmpty())
        entry.insert(QStringLiteral("placeholder"), placeholder.toString());
    if (auto* button = qobject_cast<const QAbstractButton*>(widget); button && button->isCheckable())
        entry.insert(QStringLiteral("checked"), button->isChecked());
    if (widget->inherits("PendingScreen"))
        entry.insert(QStringLiteral("pending"), true);
    if (widget->isWindow()) {
        entry.insert(QStringLiteral("window"), widget->windowTitle());
        entry.insert(QStringLiteral("active"), widget->isActiveWindow());
    }
    // the widget keys go to in its window (hasFocus also asks for an active
    // window, which X without a window manager may never report)
    if (widget->window()->focusWidget() == widget)
        entry.insert(QStringLiteral("focus"), true);
    out.append(entry);
    for (const QObject* child : widget->children()) {
        // dialogs are children of their parent and windows of their own:
        // listed once, as windows
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
            uiProbeCollect(static_cast<const QWidget*>(child), id, out);
    }
}

QJsonObject uiProbeError(const QString& message)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}};
}

} // namespace

UiProbe::UiProbe(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {}

UiProbe* UiProbe::startFromEnvironment(QObject* parent)
{
    const QString path = qEnvironmentVariable(socketVariable);
    if (path.isEmpty())
        return nullptr;
    auto* probe = new UiProbe(parent);
    if (!probe->listen(path)) {
        delete probe;
        return nullptr;
    }
    return probe;
}

bool UiProbe::listen(const QString& path)
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        qWarning("UiProbe: cannot listen on %s: %s", qPrintable(path), qPrintable(m_server->errorString()));
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
    return true;
}

void UiProbe::serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        while (socket->canReadLine()) {
            const QByteArray request = socket->readLine().trimmed();
            if (!request.isEmpty())
                socket->write(answer(request) + '\n');
        }
    });
}

QByteArray UiProbe::answer(const QByteArray& request) const
{
    QJsonParseError parseError{};
    const QJsonObject command = QJsonDocument::fromJson(request, &parseError).object();
    const QString name = command.value(QStringLiteral("cmd")).toString();
    QJsonObject reply;
    if (parseError.error != QJsonParseError::NoError) {
        reply = uiProbeError(QStringLiteral("not JSON"));
    } else if (name == QLatin1String("widgets")) {
        QJsonArray widgets;
        for (const QWidget* top : QApplication::topLevelWidgets())
            uiProbeCollect(top, QString(), widgets);
        reply = {{QStringLiteral("ok"), true}, {QStringLiteral("widgets"), widgets}};
    } else if (name == QLatin1String("grab")) {
        const QString path = command.value(QStringLiteral("path")).toString();
        // only into a folder that already exists, as a PNG
        if (!path.endsWith(QLatin1String(".png")) || !QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
            reply = uiProbeError(QStringLiteral("path must be a .png in an existing folder"));
        } else {
            QScreen* screen = QGuiApplication::primaryScreen();
            const QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
            reply = !picture.isNull() && picture.save(path, "PNG")
                        ? QJsonObject{{QStringLiteral("ok"), true}}
                        : uiProbeError(QStringLiteral("could not grab the screen"));
        }
    } else {
        reply = uiProbeError(QStringLiteral("unknown command"));
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}
