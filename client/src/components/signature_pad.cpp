/*
 * Collects a signature as strokes and turns it into Base64 PNG text. Mouse and pen events both run
 * through begin, extend and finish, which fill the one stroke list that painting and export read
 * through the same drawing helper. SignatureScreen wraps a pad and ends once, through close, with
 * the text or an invalid QVariant. captureSignature shows that screen on a page stack or in a
 * dialog and maps the outcome to an optional string. SignatureCard and SignatureSection show such
 * text; a card asks for signing by signal only, so its listener has to obtain the text and hand it
 * back through setSignature.
 */
#include "components/signature_pad.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTabletEvent>
#include <QVBoxLayout>

namespace {

void signatureDrawStrokes(QPainter& p, const QList<SignaturePad::Stroke>& strokes)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, SignaturePad::inkWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A polyline of one point paints nothing, so a tap is drawn as a point, which the round cap
    // turns into a dot inkWidth across.
    for (const SignaturePad::Stroke& s : strokes)
        s.points.size() == 1 ? p.drawPoint(s.points.first()) : p.drawPolyline(s.points);
}

QPushButton* signatureButton(const QString& text, bool filled)
{
    auto* button = new QPushButton(text);
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    const QString brand = AppColors::primary.name();
    button->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: 600;"
                                                  " border: none; border-radius: 8px; }")
                                       .arg(brand)
                                 : QStringLiteral("QPushButton { background: white; color: %1; font-weight: 600;"
                                                  " border: 1px solid %1; border-radius: 8px; }")
                                       .arg(brand));
    return button;
}

} // namespace

SignaturePad::SignaturePad(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signaturePad"));
    setMinimumSize(280, 180);
    setAttribute(Qt::WA_StaticContents);
    setCursor(Qt::CrossCursor);
}

// Dropping m_drawing as well ends a stroke still under way: later moves are ignored and its
// release reports no second change.
void SignaturePad::clear()
{
    m_strokes.clear();
    m_drawing = false;
    update();
    emit changed();
}

void SignaturePad::addStroke(const QPolygonF& stroke, QInputDevice::DeviceType device)
{
    // Every stored stroke has at least one point; toPngBase64 reads the first point of the first
    // stroke without checking.
    if (stroke.isEmpty())
        return;
    m_strokes.append({stroke, device});
    update();
    emit changed();
}

// Measures the extent of all strokes, makes a transparent image of that size plus margins, and
// redraws the strokes moved into it, so the pad's own size and frame leave no trace. Nothing comes
// back for an empty pad or when the PNG cannot be written.
std::optional<QString> SignaturePad::toPngBase64() const
{
    if (m_strokes.isEmpty())
        return std::nullopt;
    // The first point seeds both ends of each range; starting from zero would stretch the image to
    // the pad's corner.
    qreal minX = m_strokes.first().points.first().x(), maxX = minX;
    qreal minY = m_strokes.first().points.first().y(), maxY = minY;
    for (const Stroke& s : m_strokes)
        for (const QPointF& pt : s.points) {
            minX = std::min(minX, pt.x());
            maxX = std::max(maxX, pt.x());
            minY = std::min(minY, pt.y());
            maxY = std::max(maxY, pt.y());
        }
    // Strokes from (10, 20) to (110, 60) give 100 + 6 by 40 + 6, so 106 by 46. The cast drops a
    // fraction, which leaves more than 2 of the right and bottom margin, still beyond the 1.5 that
    // half the pen reaches.
    const int width = int(maxX - minX + 2 * exportMargin);
    const int height = int(maxY - minY + 2 * exportMargin);
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // In the example above the shift is (-7, -17), which puts the top left point at (3, 3).
    p.translate(exportMargin - minX, exportMargin - minY);
    signatureDrawStrokes(p, m_strokes);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(png.toBase64());
}

void SignaturePad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The border is 2 wide and drawn centred on its path, so the inset of 1 keeps all of it inside
    // the widget.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(AppColors::border, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(frame, 8, 8);
    QPainterPath clip;
    // The clip starts at the border's inner edge, so ink that runs past the pad does not cover the
    // frame.
    clip.addRoundedRect(frame.adjusted(1, 1, -1, -1), 6, 6);
    p.setClipPath(clip);
    signatureDrawStrokes(p, m_strokes);
}

// The stroke is stored from the press on, with one point, so a tap without a move still leaves a
// dot and isEmpty turns false before the release. The changed signal waits for finish.
void SignaturePad::begin(const QPointF& at, QInputDevice::DeviceType device)
{
    m_drawing = true;
    m_strokes.append({QPolygonF{at}, device});
    update();
}

void SignaturePad::extend(const QPointF& at)
{
    // Moves may come without a stroke, such as a drag with the right button, which mousePressEvent
    // does not begin.
    if (!m_drawing || m_strokes.isEmpty())
        return;
    m_strokes.last().points.append(at);
    update();
}

// Reports a stroke once, at its end rather than for each point; a release with no stroke under way
// reports nothing.
void SignaturePad::finish()
{
    if (m_drawing)
        emit changed();
    m_drawing = false;
}

void SignaturePad::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    begin(event->position(), event->device() ? event->device()->type() : QInputDevice::DeviceType::Mouse);
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event) { extend(event->position()); }

void SignaturePad::mouseReleaseEvent(QMouseEvent*) { finish(); }

// A pen draws through its own events; accepting them keeps Qt from making
// mouse events of them as well, which would draw every stroke twice.
void SignaturePad::tabletEvent(QTabletEvent* event)
{
    switch (event->type()) {
    case QEvent::TabletPress:
        begin(event->position(), event->device() ? event->device()->type() : QInputDevice::DeviceType::Stylus);
        break;
    case QEvent::TabletMove:
        extend(event->position());
        break;
    case QEvent::TabletRelease:
        finish();
        break;
    default:
        break;
    }
    event->accept();
}

SignatureScreen::SignatureScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SignatureScreen"));
    // A plain QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("SignatureScreen { background: white; }"));
    auto* column = Box::column(this, {0, 0, 0, 0}, 0);

    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("signatureBar"));
    bar->setFixedHeight(56);
    bar->setStyleSheet(QStringLiteral("QFrame#signatureBar { background: %1; }").arg(AppColors::primary.name()));
    auto* barRow = Box::row(bar, {8, 0, 8, 0});
    m_back = new IconButton(QStringLiteral("arrow_back"), Qt::white, QStringLiteral("Geri"));
    m_back->setOnPrimary(true);
    m_back->setObjectName(QStringLiteral("signatureBack"));
    barRow->addWidget(m_back);
    barRow->addSpacing(8);
    barRow->addWidget(AppTypography::titleLarge().withColor(Qt::white).label(QStringLiteral("İmza")), 1);
    m_clear = new IconButton(QStringLiteral("clear"), Qt::white, QStringLiteral("Temizle"));
    m_clear->setOnPrimary(true);
    m_clear->setObjectName(QStringLiteral("signatureClear"));
    barRow->addWidget(m_clear);
    column->addWidget(bar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(16);
    body->addWidget(AppTypography::bodyLarge().withWeight(500).label(
        QStringLiteral("Lütfen aşağıdaki alana imzanızı atın")));
    m_pad = new SignaturePad;
    body->addWidget(m_pad, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    m_cancel = signatureButton(QStringLiteral("İptal"), false);
    m_cancel->setObjectName(QStringLiteral("signatureCancel"));
    m_save = signatureButton(QStringLiteral("Kaydet"), true);
    m_save->setObjectName(QStringLiteral("signatureSave"));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_save, 1);
    body->addLayout(buttons);
    column->addLayout(body, 1);

    connect(m_clear, &QToolButton::clicked, m_pad, &SignaturePad::clear);
    connect(m_back, &QToolButton::clicked, this, &SignatureScreen::cancel);
    connect(m_cancel, &QPushButton::clicked, this, &SignatureScreen::cancel);
    connect(m_save, &QPushButton::clicked, this, &SignatureScreen::save);
}

void SignatureScreen::save()
{
    if (m_pad->isEmpty()) {
        SnackBar::error(this, QStringLiteral("Lütfen imza atın"), 4000);
        return;
    }
    const std::optional<QString> png = m_pad->toPngBase64();
    if (!png)
        return; // the signer may press again or cancel
    close(*png);
}

void SignatureScreen::cancel() { close(QVariant()); }

// The single way out for save and cancel. The signal serves the dialog in captureSignature, while
// the pop hands the same value to pushAndWait on the page stack.
void SignatureScreen::close(const QVariant& result)
{
    // A second click while the page is going away would otherwise report and pop again.
    if (m_closed)
        return;
    m_closed = true;
    emit finished(result);
    // The pop names no page, so it is called only while this one is on top.
    if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this)
        navigator->pop(result);
}

QCoro::Task<std::optional<QString>> captureSignature(QWidget* parent, QString title)
{
    QVariant result;
    if (PageNavigator* navigator = parent ? PageNavigator::of(parent) : nullptr) {
        result = co_await pushAndWait(navigator, new SignatureScreen);
    } else {
        QPointer<QDialog> window = new QDialog(parent ? parent->window() : nullptr);
        window->setObjectName(QStringLiteral("signatureWindow"));
        window->setWindowTitle(title);
        window->setModal(true);
        // At most 900 by 700 and at least 420 by 520: an opener of 1920 by 1080 gives 900 by 700,
        // one of 400 by 800 gives 420 by 700.
        if (parent && parent->window())
            window->resize(parent->window()->size().boundedTo(QSize(900, 700)).expandedTo(QSize(420, 520)));
        else
            window->resize(480, 640);
        auto* layout = Box::column(window, {0, 0, 0, 0});
        auto* screen = new SignatureScreen;
        layout->addWidget(screen);
        // The lambda writes into this coroutine's frame, which stays alive while it waits in
        // runDialog. The result is stored before done, because done ends that wait. Closing the
        // window by its own button emits no finished from the screen, so the result stays invalid
        // and counts as no signature.
        QObject::connect(screen, &SignatureScreen::finished, window.data(), [&result, w = window.data()](const QVariant& r) {
            result = r;
            w->done(r.isValid() ? QDialog::Accepted : QDialog::Rejected);
        });
        co_await runDialog(window.data());
    }
    const QString text = result.toString();
    if (!result.isValid() || text.isEmpty())
        co_return std::nullopt;
    co_return text;
}

SignatureCard::SignatureCard(const QString& title, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("signatureCard"));
    setStyleSheet(QStringLiteral("QFrame#signatureCard { border: 1px solid #E0E0E0; border-radius: 8px; background: #FAFAFA; }"));
    auto* column = Box::column(this, {12, 12, 12, 12}, 8);
    auto* head = new QHBoxLayout;
    head->addWidget(AppTypography::titleMedium().label(title), 1);
    m_badge = AppTypography::bodySmall().withWeight(600).label(QString());
    m_badge->setObjectName(QStringLiteral("signatureBadge"));
    head->addWidget(m_badge);
    column->addLayout(head);
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("signaturePreview"));
    m_preview->setFixedHeight(100);
    m_preview->setAlignment(Qt::AlignCenter);
    column->addWidget(m_preview);
    m_button = new QPushButton;
    m_button->setObjectName(QStringLiteral("signatureButton"));
    m_button->setMinimumHeight(40);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setIcon(AppIcons::icon(QStringLiteral("edit"), Qt::white, 18));
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                           " font-weight: 600; padding: 0 16px; }")
                                .arg(AppColors::primary.name()));
    column->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &SignatureCard::signRequested);
    // Fills in the badge, the preview and the button text, so it has to come after all three
    // exist.
    setSignature(std::nullopt);
}

// Can be called repeatedly; each call rebuilds badge, preview and button from the argument alone.
// The badge and button follow whether there is text, the preview whether that text decodes as a
// PNG.
void SignatureCard::setSignature(const std::optional<QString>& signature)
{
    QPixmap pixmap;
    m_hasSignature = signature && !signature->isEmpty();
    const bool shown = m_hasSignature && pixmap.loadFromData(QByteArray::fromBase64(signature->toLatin1()), "PNG");
    m_badge->setText(m_hasSignature ? QStringLiteral("Tamamlandı") : QStringLiteral("Gerekli"));
    const QColor badge = m_hasSignature ? AppColors::success : AppColors::error;
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,25); border-radius: 10px;"
                                          " padding: 2px 8px; }")
                               .arg(badge.name())
                               .arg(badge.red())
                               .arg(badge.green())
                               .arg(badge.blue()));
    if (shown) {
        // Before the first layout the label's width is not the final one, so at least 240 is
        // assumed, less 8. A 106 by 46 signature fitted into 232 by 92 is doubled to 212 by 92;
        // the height of 92 leaves room for the borders in the 100 high label.
        m_preview->setPixmap(pixmap.scaled(QSize(std::max(m_preview->width(), 240) - 8, 92), Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation));
        m_preview->setStyleSheet(QStringLiteral("QLabel { background: white; border: 2px solid %1; border-radius: 8px; }")
                                     .arg(AppColors::success.name()));
    } else {
        // the red box: a warning icon above "İmza Gerekli"
        const QPixmap icon = AppIcons::pixmap(QStringLiteral("warning"), AppColors::error, 32);
        // Twice as many pixels, 400 by 184, for a box of 200 by 92; the device pixel ratio of 2
        // lets the drawing below use the 200 by 92 coordinates.
        QPixmap box(QSize(200, 92) * 2);
        box.setDevicePixelRatio(2);
        box.fill(Qt::transparent);
        QPainter p(&box);
        p.drawPixmap(QPointF(100 - 16, 12), icon);
        p.setPen(AppColors::error);
        QFont f = font();
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.drawText(QRectF(0, 50, 200, 30), Qt::AlignCenter, QStringLiteral("İmza Gerekli"));
        p.end();
        m_preview->setPixmap(box);
        m_preview->setStyleSheet(QStringLiteral("QLabel { background: rgba(176,0,32,13); border: 2px solid %1;"
                                                " border-radius: 8px; }")
                                     .arg(AppColors::error.name()));
    }
    m_preview->setToolTip(m_hasSignature ? QString() : QStringLiteral("İmza Gerekli"));
    m_button->setText(m_hasSignature ? QStringLiteral("İmzayı Güncelle") : QStringLiteral("İmza Al"));
}

SignatureSection::SignatureSection(QWidget* parent) : QWidget(parent)
{
    auto* column = Box::column(this, {0, 0, 0, 0}, 12);
    auto* note = new QFrame;
    note->setObjectName(QStringLiteral("signatureNote"));
    note->setStyleSheet(QStringLiteral("QFrame#signatureNote { background: rgba(151,0,31,25); border-radius: 8px; }"));
    auto* noteRow = new QHBoxLayout(note);
    noteRow->addWidget(new IconView(QStringLiteral("info"), AppColors::primary, 20));
    QLabel* text = AppTypography::bodySmall().label(
        QStringLiteral("Sözleşmenin geçerli olması için hem müşteri hem de teknisyen imzası zorunludur."));
    text->setWordWrap(true);
    noteRow->addWidget(text, 1);
    column->addWidget(note);
    m_customer = new SignatureCard(QStringLiteral("Müşteri İmzası"));
    m_customer->setObjectName(QStringLiteral("customerSignatureCard"));
    m_technician = new SignatureCard(QStringLiteral("Teknisyen İmzası"));
    m_technician->setObjectName(QStringLiteral("technicianSignatureCard"));
    // the object names above replace the shared one, so restate the look
    for (SignatureCard* card : {m_customer, m_technician})
        card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #E0E0E0; border-radius: 8px; background: #FAFAFA; }")
                                .arg(card->objectName()));
    column->addWidget(m_customer);
    column->addWidget(m_technician);
}

// A missing value puts its card back to required, so both have to be passed even when only one
// changed.
void SignatureSection::setSignatures(const std::optional<QString>& customer, const std::optional<QString>& technician)
{
    m_customer->setSignature(customer);
    m_technician->setSignature(technician);
}
