#include "components/signature_pad.h"

#include "components/app_dialog.h"
#include "theme/app_colors.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr qreal kSignatureInk = 2.5;
} // namespace

SignaturePad::SignaturePad(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signaturePad"));
    setMinimumSize(300, 180);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("SignaturePad { background: white; border: 1px solid #BDBDBD; border-radius: 8px; }"));
}

void SignaturePad::clear()
{
    m_strokes.clear();
    update();
    emit changed();
}

void SignaturePad::addStroke(const QPolygonF& stroke)
{
    if (stroke.isEmpty())
        return;
    m_strokes.append(stroke);
    update();
    emit changed();
}

std::optional<QString> SignaturePad::toPngBase64() const
{
    if (m_strokes.isEmpty())
        return std::nullopt;
    QRectF bounds;
    for (const QPolygonF& s : m_strokes)
        bounds = bounds.united(s.boundingRect());
    bounds.adjust(-kSignatureInk * 2, -kSignatureInk * 2, kSignatureInk * 2, kSignatureInk * 2);
    QImage image(bounds.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-bounds.topLeft());
    p.setPen(QPen(Qt::black, kSignatureInk, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF& s : m_strokes)
        s.size() == 1 ? p.drawPoint(s.first()) : p.drawPolyline(s);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

void SignaturePad::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, kSignatureInk, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF& s : m_strokes)
        s.size() == 1 ? p.drawPoint(s.first()) : p.drawPolyline(s);
}

void SignaturePad::mousePressEvent(QMouseEvent* event)
{
    m_drawing = true;
    m_strokes.append(QPolygonF{event->position()});
    update();
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drawing || m_strokes.isEmpty())
        return;
    m_strokes.last().append(event->position());
    update();
}

void SignaturePad::mouseReleaseEvent(QMouseEvent*)
{
    if (m_drawing)
        emit changed();
    m_drawing = false;
}

QCoro::Task<std::optional<QString>> captureSignature(QWidget* parent, QString title)
{
    QPointer<AppDialog> dialog = new AppDialog({.title = title, .icon = QStringLiteral("draw"),
                                                .iconColor = AppColors::primary, .dismissible = false, .width = 520},
                                               parent);
    dialog->setObjectName(QStringLiteral("signatureDialog"));
    auto* pad = new SignaturePad;
    dialog->setContent(pad);
    std::optional<QString> signature;
    dialog->addAction(QStringLiteral("Temizle"), AppDialog::ActionStyle::text, [pad] { pad->clear(); });
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [d = dialog.data()] { d->reject(); });
    dialog->addAction(QStringLiteral("Kaydet"), AppDialog::ActionStyle::filled, [d = dialog.data(), pad, &signature] {
        signature = pad->toPngBase64();
        if (signature)
            d->accept();
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    co_return signature;
}
