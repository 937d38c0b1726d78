#include "app/ui_probe.h"

#include "services/core/backend_client.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTableView>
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

// The rows of tables and card grids are painted, not widgets: their shown
// cells are listed as entries of the view ("ItemViewCell", named
// "row:column", with the cell's text), so a run can click a row.
void uiProbeCells(const QAbstractItemView& view, const QString& viewId, QJsonArray& out)
{
    const QAbstractItemModel* model = view.model();
    if (!model)
        return;
    const QRect area = view.viewport()->visibleRegion().boundingRect();
    if (area.isEmpty())
        return;
    const QPoint origin = view.viewport()->mapToGlobal(QPoint(0, 0));
    const QModelIndex root = view.rootIndex();
    int first = 0, last = model->rowCount(root) - 1;
    const int columns = model->columnCount(root);
    if (auto* table = qobject_cast<const QTableView*>(&view)) {
        // a long table: only the rows in sight
        const int top = table->rowAt(area.top()), bottom = table->rowAt(area.bottom());
        first = qMax(top, 0);
        if (bottom >= 0)
            last = bottom;
    }
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column, root);
            const QRect cell = view.visualRect(index);
            const QRect shown = cell.intersected(area);
            if (shown.isEmpty())
                continue;
            QJsonObject entry{{QStringLiteral("id"), QStringLiteral("%1:%2:%3").arg(viewId).arg(row).arg(column)},
                              {QStringLiteral("parent"), viewId},
                              {QStringLiteral("class"), QStringLiteral("ItemViewCell")},
                              {QStringLiteral("name"), QStringLiteral("%1:%2").arg(row).arg(column)},
                              {QStringLiteral("x"), origin.x() + shown.x()},
                              {QStringLiteral("y"), origin.y() + shown.y()},
                              {QStringLiteral("w"), shown.width()},
                              {QStringLiteral("h"), shown.height()},
                              {QStringLiteral("enabled"), bool(model->flags(index) & Qt::ItemIsEnabled)},
                              {QStringLiteral("whole"), shown == cell}};
            const QString text = index.data(Qt::DisplayRole).toString();
            if (!text.isEmpty())
                entry.insert(QStringLiteral("text"), text);
            out.append(entry);
        }
    }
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
                      {QStringLiteral("enabled"), widget->isEnabled()},
                      {QStringLiteral("whole"), shown == widget->rect()}};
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
    if (auto* view = qobject_cast<const QAbstractItemView*>(widget))
        uiProbeCells(*view, id, out);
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
        reply = {{QStringLiteral("ok"), true}, {QStringLiteral("widgets"), widgets},
                 {QStringLiteral("requests"), BackendClient::requestsInFlight()}};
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
