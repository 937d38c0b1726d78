/*
 * Builds the widgets around a conversation: the backdrop, the message field, the header bar, the
 * attachment sheet and the full-window image. The builders return widgets parented to what the
 * caller passes in, and leave the behaviour to the caller through callbacks or returned pointers.
 * The image dialog is the exception: it starts its own load, swaps the spinner for the picture or
 * a failure box, and opens itself.
 */
#include "screens/chat/conversation_views.h"

#include "components/bottom_sheet.h"
#include "components/brand_logo.h"
#include "components/media_viewer.h"
#include "components/network_image.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

void ChatBackdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::background);
    // Loaded once, at the first paint, when the application object that QPixmap needs already
    // exists. If the file cannot be read the pixmap is null and only the background is painted.
    static const QPixmap mark(QFileInfo(BrandLogo::logoFile()).dir().filePath(QStringLiteral("qorin_pdf.png")));
    // Fits inside 300 by 300 without distortion: a 600 by 300 picture becomes 300 by 150.
    const QPixmap shown = mark.isNull() ? QPixmap() : mark.scaled(300, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!shown.isNull()) {
        // Set after the background fill, so only the mark is faint.
        p.setOpacity(0.03);
        p.drawPixmap(rect().center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
    }
}

void MessageInput::keyPressEvent(QKeyEvent* e)
{
    // Covers both the main and the keypad Enter key. Only Shift is checked, so Shift+Enter reaches
    // the base class and breaks the line, while Ctrl+Enter submits too.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::ShiftModifier)) {
        if (onSubmit)
            onSubmit();
        // The key is consumed even when no onSubmit is set, so a plain Enter never adds a line.
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

QWidget* chatBusyCircle(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setFixedSize(40, 40);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("background: rgba(151,0,31,26); border-radius:20px;"));
    auto* spinner = new CircularProgress(20, AppColors::primary, box);
    // Centred by hand, as the box has no layout: (40 - 20) / 2 = 10 on each side.
    spinner->setGeometry(10, 10, 20, 20);
    return box;
}

IconButton* chatRoundSend(QWidget* parent)
{
    auto* send = new IconButton(QStringLiteral("send"), AppColors::white, QStringLiteral("Gönder"), 20, parent);
    send->setFixedSize(40, 40);
    send->setStyleSheet(QStringLiteral("background:%1; border-radius:20px;").arg(AppColors::primary.name()));
    return send;
}

// Lays out the bar without connecting any clicks. The title and avatar start empty, and the
// returned pointers let the caller fill and wire them; the widgets themselves belong to the bar,
// and the bar to the parent.
ConversationBar buildConversationBar(QWidget* parent)
{
    ConversationBar out;
    auto* bar = out.bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("chatAppBar"));
    bar->setFixedHeight(64);
    bar->setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector keeps this background from spreading to the labels, which
    // are QFrames too.
    bar->setStyleSheet(QStringLiteral("QFrame#chatAppBar { background:%1; }").arg(AppColors::primary.name()));
    auto* row = Box::row(bar, {8, 0, 8, 0});
    out.back = new IconButton(QStringLiteral("arrow_back"), AppColors::white, QStringLiteral("Geri"), 24, bar);
    out.back->setOnPrimary(true);
    row->addWidget(out.back);
    out.avatar = new QLabel(bar);
    out.avatar->setObjectName(QStringLiteral("chatHeaderAvatar"));
    out.avatar->setFixedSize(40, 40);
    out.avatar->setAlignment(Qt::AlignCenter);
    out.avatar->setStyleSheet(QStringLiteral("background: rgba(255,255,255,51); border-radius:20px; color:white;"
                                             " font-weight:bold; font-size:16px;"));
    row->addWidget(out.avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    out.title = new QLabel(bar);
    out.title->setObjectName(QStringLiteral("chatHeaderTitle"));
    out.title->setStyleSheet(QStringLiteral("color:white; font-size:17px; font-weight:600;"));
    out.online = new QLabel(QStringLiteral("online"), bar);
    out.online->setStyleSheet(QStringLiteral("color: rgba(255,255,255,178); font-size:12px;"));
    // Equal stretches above and below keep the texts vertically centred, also when the online line
    // is hidden.
    texts->addStretch(1);
    texts->addWidget(out.title);
    texts->addWidget(out.online);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    out.phone = new IconButton(QStringLiteral("phone"), AppColors::white, QStringLiteral("Ara"), 24, bar);
    out.phone->setObjectName(QStringLiteral("chatPhone"));
    out.phone->setOnPrimary(true);
    row->addWidget(out.phone);
    return out;
}

// Returns the sheet without opening it, so the caller decides when it appears.
BottomSheet* fileOptionsSheet(QWidget* anchor, std::function<void(const QString& label)> onChoose)
{
    auto* sheet = new BottomSheet(anchor);
    sheet->setObjectName(QStringLiteral("fileOptionsSheet"));
    auto* title = new QLabel(QStringLiteral("Dosya Ekle"), sheet);
    title->setStyleSheet(QStringLiteral("font-size:17px; font-weight:600; color:#333333; padding:8px;"));
    sheet->body()->addWidget(title, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    struct Option {
        const char* label;
        const char* icon;
        QRgb color;
    };
    for (const Option& o : {Option{"Galeri", "photo_library", 0xFF1976D2}, Option{"Kamera", "camera_alt", 0xFF388E3C},
                            Option{"Video", "videocam", 0xFFF57C00}, Option{"PDF", "picture_as_pdf", 0xFFB00020}}) {
        // The label is the visible text, part of the object name and the value handed to onChoose,
        // so changing a text here also changes what the callback receives.
        const QString label = QString::fromUtf8(o.label);
        auto* button = new ClickableFrame(sheet);
        button->setObjectName(QStringLiteral("option_") + label);
        auto* column = new QVBoxLayout(button);
        auto* square = new QLabel(button);
        square->setFixedSize(56, 56);
        square->setAlignment(Qt::AlignCenter);
        QColor tint = QColor::fromRgba(o.color);
        tint.setAlphaF(0.1);
        // HexArgb keeps the 10% opacity in the style sheet; the default name() format would drop
        // the alpha and give a solid square.
        square->setStyleSheet(QStringLiteral("background:%1; border-radius:12px;").arg(tint.name(QColor::HexArgb)));
        square->setPixmap(AppIcons::pixmap(QString::fromUtf8(o.icon), QColor::fromRgba(o.color), 28));
        column->addWidget(square, 0, Qt::AlignHCenter);
        auto* text = new QLabel(label, button);
        text->setStyleSheet(QStringLiteral("color:#333333; font-size:12px; font-weight:500;"));
        column->addWidget(text, 0, Qt::AlignHCenter);
        // The label is captured by value because it ends with this loop pass, long before a click.
        QObject::connect(button, &ClickableFrame::clicked, sheet, [sheet, label, onChoose] {
            // The sheet is accepted before the callback runs, so whatever the choice opens does
            // not start under a sheet still waiting for an answer.
            sheet->accept();
            if (onChoose)
                onChoose(label);
        });
        row->addWidget(button);
    }
    sheet->body()->addLayout(row);
    return sheet;
}

QDialog* showImageOverWindow(QWidget* window, const QString& url)
{
    auto* dialog = new QDialog(window, Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("fullScreenImage"));
    // The dialog deletes itself when closed, so the returned pointer is valid only until then;
    // hold it in a QPointer if it is kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setStyleSheet(QStringLiteral("QDialog#fullScreenImage { background: rgba(0,0,0,222); }"));
    // A dialog is a window of its own and is placed in screen coordinates, hence the mapping of
    // the window's corner.
    dialog->setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    auto* column = Box::column(dialog, {0, 0, 0, 0});
    auto* spinner = new CircularProgress(30, AppColors::white, dialog);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    auto* close = new IconButton(QStringLiteral("close"), AppColors::white, QStringLiteral("Kapat"), 32, dialog);
    close->setOnPrimary(true);
    // Placed outside the layout so that it floats over the picture, 20 px from the right edge: a
    // 400 px wide dialog puts it at x 340. This is computed once, from the size set above.
    close->setGeometry(dialog->width() - 20 - 40, 40, 40, 40);
    QObject::connect(close, &IconButton::clicked, dialog, &QDialog::reject);
    QPointer<QDialog> guard(dialog);
    auto shown = [guard, spinner, column, close](const QImage& image) {
        if (!guard)
            return;
        spinner->hide();
        auto* view = new ZoomableImageView(image, guard);
        column->addWidget(view, 1);
        // The view was created after the button and so lies above it; without this the button
        // would be covered.
        close->raise();
    };
    auto failed = [guard, spinner, column, close] {
        if (!guard)
            return;
        spinner->hide();
        auto* box = new QLabel(QStringLiteral("Görüntü yüklenemedi"), guard);
        box->setObjectName(QStringLiteral("imageFailed"));
        box->setFixedSize(300, 300);
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet(QStringLiteral("background:#EEEEEE; color:#757575;"));
        column->addWidget(box, 0, Qt::AlignCenter);
        close->raise();
    };
    // A cached image is shown at once, before the dialog opens. Otherwise the spinner stays until
    // the request reports either outcome.
    if (const std::optional<QImage> cached = NetworkImageLoader::instance().cached(QUrl(url))) {
        shown(*cached);
    } else {
        ImageRequest* request = NetworkImageLoader::instance().load(QUrl(url));
        // With the dialog as context, Qt drops the connection when the dialog is destroyed, so a
        // late answer does not reach the captured widgets.
        QObject::connect(request, &ImageRequest::loaded, dialog, shown);
        QObject::connect(request, &ImageRequest::failed, dialog, failed);
    }
    // open() returns immediately, unlike exec(), so the caller gets the dialog while the image may
    // still be loading.
    dialog->open();
    close->raise();
    return dialog;
}
