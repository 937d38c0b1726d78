/*
 * Builds the rows of a conversation: delivered messages, messages that still wait to be sent, and
 * the typing bubble. A ChatMessageItem puts an optional date line above a MessageBubble, which
 * chooses a picture, an attachment view or an audio player by the message's type. The attachment
 * view downloads a file or video into a local folder, and later finds the copy there again; its
 * flags hold the state, and refresh() turns them into what is seen, so it follows each change of
 * them. WaitingMessageItem shares the bubble's look but draws from the device's own data.
 */
#include "screens/chat/widgets/chat_message_item.h"

#include "layouts/box_layouts.h"
#include "layouts/display_text.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "platform/core/file_facilities.h"
#include "services/chat/chat_format.h"
#include "services/chat/chat_storage_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "widgets/audio_player_widget.h"
#include "components/network_image.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Marks a downloaded copy. The style sheets in refresh() spell the same colour as #388E3C for
// their borders, so change them together.
const QColor kGreen = QColor::fromRgb(0x38, 0x8E, 0x3C);

// Changes the given label and returns it, so that calls can be nested. The weight is on Qt's scale
// from 1 to 1000, where 400 is normal and 700 bold.
QLabel* styledLabel(QLabel* label, int px, int weight, const QColor& color)
{
    QFont f = label->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

QLabel* styled(const QString& text, int px, int weight, const QColor& color, QWidget* parent)
{
    return styledLabel(new QLabel(text, parent), px, weight, color);
}

// A message's text, wrapped and laid out once for its width (a long message
// is not laid out again whenever a message comes in).
QLabel* messageText(const QString& text, const QColor& color, QWidget* parent)
{
    QLabel* label = styledLabel(new WrappedLabel(text, parent), 14, 400, color);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A corner radius of half the size turns the square into a circle: size 32 gives radius 16. The
// colours are written with their alpha part, so a see-through fill stays see-through.
QLabel* circleLabel(const QString& text, int size, const QColor& fill, const QColor& ink, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background:%1; color:%2; border-radius:%3px; font-weight:bold;")
                             .arg(fill.name(QColor::HexArgb), ink.name(QColor::HexArgb))
                             .arg(size / 2));
    return label;
}

// A frame drawn as a rounded box with one smaller corner and a soft shadow.
class BubbleBox : public QFrame {
public:
    BubbleBox(bool isMe, QWidget* parent) : QFrame(parent), m_isMe(isMe) { setContentsMargins(16, 10, 16, 12); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Leaves 1 px at each side and 3 px at the bottom, since a widget cannot paint outside
        // itself. The shadow is the same shape moved down by 2 px and needs that room.
        const QRectF r = QRectF(rect()).adjusted(1, 0, -1, -3);
        // Runs clockwise from the top edge, with the corner itself as control point of each curve.
        // Corners have a radius of 16, except the lower one on the sender's side with 4: right for
        // own messages, left for others.
        auto path = [&](QRectF b) {
            const qreal big = 16, small = 4;
            const qreal bl = m_isMe ? big : small, br = m_isMe ? small : big;
            QPainterPath pp;
            pp.moveTo(b.left() + big, b.top());
            pp.lineTo(b.right() - big, b.top());
            pp.quadTo(b.right(), b.top(), b.right(), b.top() + big);
            pp.lineTo(b.right(), b.bottom() - br);
            pp.quadTo(b.right(), b.bottom(), b.right() - br, b.bottom());
            pp.lineTo(b.left() + bl, b.bottom());
            pp.quadTo(b.left(), b.bottom(), b.left(), b.bottom() - bl);
            pp.lineTo(b.left(), b.top() + big);
            pp.quadTo(b.left(), b.top(), b.left() + big, b.top());
            return pp;
        };
        // The shadow goes first; the box then covers it except for the strip that shows below.
        p.fillPath(path(r.translated(0, 2)), AppColors::shadowColor);
        p.fillPath(path(r), m_isMe ? AppColors::primary : AppColors::white);
    }

private:
    bool m_isMe;
};

// A picture that reports taps, also when it failed to load.
class TappablePicture : public QWidget {
public:
    TappablePicture(const QString& url, ImageTapAction onTap, QWidget* parent) : QWidget(parent), m_url(url), m_onTap(std::move(onTap))
    {
        setFixedSize(200, 150);
        auto* image = new NetworkImage(QUrl(url), {.fit = NetworkImage::Fit::cover, .radius = 8}, this);
        image->setGeometry(0, 0, 200, 150);
        // The image lets the mouse through, so the release arrives at this widget whatever state
        // the image is in.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A picture made without an action ignores taps; the action gets the address the picture
        // was built with.
        if (e->button() == Qt::LeftButton && m_onTap)
            m_onTap(m_url);
    }

private:
    QString m_url;
    ImageTapAction m_onTap;
};

// The three dots of the typing bubble.
class DotsView : public QWidget {
public:
    // Holds no animation state of its own: it asks the given function for the cycle at each paint,
    // so its owner only has to change the value and call update().
    DotsView(std::function<qreal()> cycle, QWidget* parent) : QWidget(parent), m_cycle(std::move(cycle)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            QColor c = AppColors::textSecondary;
            c.setAlphaF(TypingIndicatorBubble::dotOpacity(i, m_cycle()));
            p.setBrush(c);
            // Dots 8 px wide at 0, 12 and 24 end at 32, the width the typing bubble gives this
            // view.
            p.drawEllipse(QRect(i * 12, 0, 8, 8));
        }
    }

private:
    std::function<qreal()> m_cycle;
};

} // namespace

// --- attachment --------------------------------------------------------------

ChatAttachmentView::ChatAttachmentView(ChatMessage message, bool isMe, Kind kind, QWidget* parent)
    : QFrame(parent), m_message(std::move(message)), m_isMe(isMe), m_kind(kind)
{
    setCursor(Qt::PointingHandCursor);
    const QColor ink = m_isMe ? AppColors::white : AppColors::textPrimary;
    // Both branches fill m_icon, m_spinner, m_trailing, m_name and m_status, which refresh() uses
    // without a test. m_bar exists only for a file and the veil only for a video, so refresh() has
    // to touch them only in the matching branch.
    if (m_kind == Kind::file) {
        setObjectName(QStringLiteral("chatFileView"));
        auto* column = Box::column(this, {10, 8, 10, 8});
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* square = new QWidget(this);
        square->setFixedSize(40, 40);
        m_icon = new IconView(QStringLiteral("picture_as_pdf"), AppColors::error, 32, square);
        // Icon and spinner lie on the same spot, centred in the square by (40 - 32) / 2 = 4;
        // refresh() shows one of them at a time.
        m_icon->setGeometry(4, 4, 32, 32);
        m_spinner = new CircularProgress(32, m_isMe ? AppColors::white : AppColors::primary, square);
        m_spinner->setGeometry(4, 4, 32, 32);
        row->addWidget(square);
        auto* texts = new QVBoxLayout;
        m_name = styled(nameText(), 13, 600, ink, this);
        m_name->setWordWrap(true);
        m_name->setMaximumWidth(200);
        m_status = styled(QString(), 11, 400, m_isMe ? QColor(255, 255, 255, 180) : AppColors::textSecondary, this);
        texts->addWidget(m_name);
        texts->addWidget(m_status);
        row->addLayout(texts, 1);
        m_trailing = new IconView(QStringLiteral("download"), ink, 20, this);
        row->addWidget(m_trailing);
        column->addLayout(row);
        m_bar = new QProgressBar(this);
        m_bar->setFixedHeight(4);
        m_bar->setTextVisible(false);
        // A thousand steps let the bar move by tenths of a percent: a progress of 0.4567 sets it
        // to 456.
        m_bar->setRange(0, 1000);
        column->addWidget(m_bar);
    } else {
        setObjectName(QStringLiteral("chatVideoView"));
        setFixedSize(200, 150);
        const QString thumbnail = ChatFormat::ownFileAddress(m_message.thumbnailUrl).value_or(QString());
        // Later children lie above earlier ones, so the order of creation is the stacking order:
        // grey ground, thumbnail, dark veil, then icons and text. Without a usable thumbnail
        // address the grey ground with the camera stays visible.
        auto* placeholder = new QFrame(this);
        placeholder->setGeometry(0, 0, 200, 150);
        placeholder->setStyleSheet(QStringLiteral("background:#9E9E9E; border-radius:8px;"));
        auto* camera = new IconView(QStringLiteral("videocam"), AppColors::white, 56, placeholder);
        camera->setGeometry(72, 47, 56, 56);
        if (!thumbnail.isEmpty()) {
            m_thumbnail = new NetworkImage(QUrl(thumbnail), {.fit = NetworkImage::Fit::cover, .radius = 8}, this);
            m_thumbnail->setGeometry(0, 0, 200, 150);
        }
        auto* veil = new QFrame(this);
        veil->setObjectName(QStringLiteral("veil"));
        veil->setGeometry(0, 0, 200, 150);
        m_icon = new IconView(QStringLiteral("download"), AppColors::textPrimary, 28, this);
        // Only a first position; refresh() at the end of the constructor puts the icon on the
        // spinner's 48 px square.
        m_icon->setGeometry(86, 51, 28, 28);
        m_icon->setAlignment(Qt::AlignCenter);
        m_spinner = new CircularProgress(48, AppColors::white, this);
        m_spinner->setGeometry(76, 41, 48, 48);
        m_trailing = new IconView(QStringLiteral("videocam"), AppColors::white, 16, this);
        m_trailing->setGeometry(8, 126, 16, 16);
        m_name = styled(QString(), 11, 500, AppColors::white, this);
        m_name->setGeometry(28, 124, 110, 20);
        m_status = styled(QString(), 11, 400, AppColors::white, this);
        m_status->setGeometry(140, 124, 56, 20);
        m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Clicks on the parts go through to the view, which handles the tap. This has to follow
        // the creation of the last child, as findChildren() sees only those that exist.
        for (QWidget* w : findChildren<QWidget*>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    refresh();
}

// Names the file in the note after a download when the message brings no name; the label in the
// bubble falls back to nameText() instead.
QString ChatAttachmentView::defaultName() const
{
    return m_kind == Kind::file ? QStringLiteral("dosya.pdf") : QStringLiteral("video.mp4");
}

QString ChatAttachmentView::nameText() const
{
    return m_message.fileName.value_or(m_kind == Kind::file ? QStringLiteral("Dosya") : QStringLiteral("Video"));
}

// Uses the home folder when there is no documents folder. Creating it at each call does no harm
// when it exists; if it cannot be created, the failure shows when download() opens its file there.
QString ChatAttachmentView::chatFolder()
{
    const QString documents = WellKnownFolders::shared().documents().value_or(QDir::homePath());
    const QString folder = QDir(documents).filePath(QStringLiteral("chat_files"));
    QDir().mkpath(folder);
    return folder;
}

// Built from the message alone, so the check in showEvent() and the write in download() meet at
// the same path and a copy from an earlier run is found without any record of it.
QString ChatAttachmentView::copyPath() const
{
    return QDir(chatFolder()).filePath(ChatFormat::copyFileName(m_message.id, m_message.fileName, m_kind == Kind::video));
}

// For a video this text goes into the name label and the size has a label of its own; for a file
// it is the line under the name. Percent is cut, not rounded: a progress of 0.456 reads 45%. A
// file of unknown size shows the invitation to click instead.
QString ChatAttachmentView::statusText() const
{
    const QString size = m_message.fileSize ? ChatFileValidator::formatFileSize(*m_message.fileSize) : QString();
    if (m_kind == Kind::video) {
        if (m_downloading)
            return QStringLiteral("İndiriliyor...");
        if (m_downloaded)
            return QStringLiteral("İndirildi • ") + nameText();
        return nameText();
    }
    if (m_downloading)
        return QStringLiteral("İndiriliyor... ") + QString::number(int(m_progress * 100)) + QLatin1Char('%');
    if (m_downloaded)
        return size.isEmpty() ? QStringLiteral("İndirildi") : size + QStringLiteral(" • İndirildi");
    return size.isEmpty() ? QStringLiteral("Tıkla: İndir") : size;
}

// Derives the whole look from m_downloading, m_downloaded and m_progress, so it can be called at
// any time and as often as needed.
void ChatAttachmentView::refresh()
{
    const QColor ink = m_isMe ? AppColors::white : AppColors::textPrimary;
    m_spinner->setVisible(m_downloading);
    m_icon->setVisible(!m_downloading);
    if (m_kind == Kind::file) {
        m_icon->setIcon(QStringLiteral("picture_as_pdf"),
                        m_isMe ? AppColors::white : (m_downloaded ? kGreen : AppColors::error), 32);
        m_status->setText(statusText());
        m_trailing->setVisible(!m_downloading);
        m_trailing->setIcon(m_downloaded ? QStringLiteral("open_in_new") : QStringLiteral("download"), ink, 20);
        // When the server does not tell the length, m_progress stays at 0 and the spinner alone
        // shows that something is going on.
        m_bar->setVisible(m_downloading && m_progress > 0.0);
        m_bar->setValue(int(m_progress * 1000));
        setStyleSheet(QStringLiteral("QFrame#chatFileView { background:%1; border-radius:8px; border:%2; }")
                          .arg(m_isMe ? QStringLiteral("rgba(255,255,255,40)") : QStringLiteral("#F0F0F0"),
                               m_downloaded ? QStringLiteral("1px solid #388E3C") : QStringLiteral("none")));
    } else {
        auto* veil = findChild<QFrame*>(QStringLiteral("veil"));
        // The first argument fills both places marked %1. The veil's alpha is 77 (30 %) before the
        // download and 51 (20 %) after it, so a downloaded video looks brighter; the last quarter
        // darkens to 153 (60 %) to keep the white text readable.
        veil->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 rgba(0,0,0,%1),"
                                           " stop:0.75 rgba(0,0,0,%1), stop:1 rgba(0,0,0,153)); border-radius:8px; %2")
                                .arg(m_downloaded ? 51 : 77)
                                .arg(m_downloaded ? QStringLiteral("border:2px solid #388E3C;") : QString()));
        m_icon->setIcon(m_downloaded ? QStringLiteral("play_arrow") : QStringLiteral("download"),
                        m_downloaded ? AppColors::white : AppColors::textPrimary, 28);
        m_icon->setStyleSheet(QStringLiteral("background:%1; border-radius:24px;")
                                  .arg(m_downloaded ? kGreen.name() : QStringLiteral("white")));
        // 48 px with the corner radius of 24 above makes a round button, centred across the view
        // by (200 - 48) / 2 = 76 and exactly where the spinner takes its place.
        m_icon->setGeometry(76, 41, 48, 48);
        m_trailing->setIcon(m_downloaded ? QStringLiteral("check_circle") : QStringLiteral("videocam"),
                            m_downloaded ? kGreen : AppColors::white, 16);
        m_name->setText(statusText());
        // The size is shown only before a download; during and after it the name label carries the
        // state.
        const bool idle = !m_downloading && !m_downloaded;
        m_status->setText(idle && m_message.fileSize ? ChatFileValidator::formatFileSize(*m_message.fileSize) : QString());
        m_spinner->setToolTip(QString::number(int(m_progress * 100)) + QLatin1Char('%'));
    }
    // Also sent from the constructor, before anyone outside can be connected, so a listener has to
    // read the first state itself.
    emit stateChanged();
}

// Looks for an earlier copy when the view is first shown, so a view that is not shown costs no
// disk access.
void ChatAttachmentView::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (m_checked)
        return;
    // Set before the attempt, so a failing check is not repeated at each later show. A copy that
    // disappears afterwards is noticed by tap().
    m_checked = true;
    try {
        const QString path = copyPath();
        if (QFile::exists(path)) {
            m_downloaded = true;
            m_path = path;
            refresh();
        }
    } catch (const std::exception& e) {
        Logger::error(m_kind == Kind::file ? QStringLiteral("Error checking downloaded file")
                                           : QStringLiteral("Error checking downloaded video"), e);
    }
}

void ChatAttachmentView::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the view cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        tap();
}

// Ignored while a download runs, since a second one would write to the same path. Otherwise opens
// the copy, or fetches the file when there is none.
void ChatAttachmentView::tap()
{
    if (m_downloading)
        return;
    if (m_downloaded && m_path) {
        if (QFile::exists(*m_path)) {
            open(*m_path);
            return;
        }
        // The copy was removed behind the view's back: forget it, show the view as not downloaded,
        // and go on to fetch it anew below.
        m_downloaded = false;
        m_path.reset();
        refresh();
    }
    QCoro::connect(download(), this, [] {});
}

void ChatAttachmentView::setProgress(qint64 received, qint64 total)
{
    // Qt reports a total of -1 when the length is unknown. Leaving here keeps the division from
    // giving a negative or undefined share. With 300000 of 1200000 bytes the progress is 0.25, so
    // the bar stands at 250 of 1000.
    if (total <= 0)
        return;
    m_progress = double(received) / double(total);
    refresh();
}

// Fetches the file into memory, writes it to copyPath() and opens it. A message without an address
// ends here with the state unchanged. Errors after the start are caught, logged and shown, so the
// caller gets no result to check.
OwnedTask<void> ChatAttachmentView::download()
{
    if (!m_message.fileUrl || m_message.fileUrl->isEmpty())
        co_return;
    const bool video = m_kind == Kind::video;
    const QString url = *m_message.fileUrl;
    const QString path = copyPath();
    const QString name = m_message.fileName.value_or(defaultName());
    m_downloading = true;
    m_progress = 0.0;
    refresh();
    try {
        // Lives in the coroutine and so lasts through the wait below; the reply belongs to it and
        // cannot outlive it.
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
        // With the view as context the connection ends with the view, so no progress reaches a
        // destroyed one.
        QObject::connect(reply, &QNetworkReply::downloadProgress, this,
                         [this](qint64 received, qint64 total) { setProgress(received, total); });
        co_await reply;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Asked before the status, because a connection that failed has no HTTP status: it would
        // read as 0 and pass the next test.
        if (reply->error() != QNetworkReply::NoError)
            throw AppException(reply->errorString());
        // Answers from 400 up already count as reply errors. What is left for this test is a
        // redirect that was not followed, whose body is not the wanted file.
        if (status >= 300)
            throw AppException(QStringLiteral("HTTP ") + QString::number(status));
        const QByteArray body = reply->readAll();
        // An empty file must not be stored, or the next showEvent() would find it and offer it as
        // downloaded.
        if (body.isEmpty())
            throw AppException(video ? QStringLiteral("Video indirilemedi") : QStringLiteral("Dosya indirilemedi"));
        // Written whole or not at all.
        QSaveFile file(path);
        // The order matters: only a complete write is committed. If one of the three steps fails,
        // the temporary file is dropped and the target path stays as it was, so showEvent() does
        // not meet half a file.
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
            throw AppException(file.errorString());
        // The state is settled and drawn before open(), after which the view may no longer exist.
        m_downloading = false;
        m_downloaded = true;
        m_path = path;
        refresh();
        // Opening may run the platform's own loop, which can take the view.
        QPointer<ChatAttachmentView> self(this);
        open(path);
        if (self)
            say(name + QStringLiteral(" indirildi"), false);
    } catch (const std::exception& e) {
        Logger::error(video ? QStringLiteral("Error downloading video") : QStringLiteral("Error downloading file"), e);
        say((video ? QStringLiteral("Video indirilemedi: ") : QStringLiteral("Dosya indirilemedi: ")) +
                ChatFormat::failureText(e), true);
        // Lets the next tap try again, which tap() would refuse while the flag is set.
        m_downloading = false;
        refresh();
    }
}

// Both kinds of failure, no program for the file and an exception, are reported here and not
// passed on. Otherwise the catch in download() would report a finished download as failed.
void ChatAttachmentView::open(const QString& path)
{
    const bool video = m_kind == Kind::video;
    try {
        if (!UrlOpener::shared().open(QUrl::fromLocalFile(path)))
            say((video ? QStringLiteral("Video açılamadı: ") : QStringLiteral("Dosya açılamadı: ")) +
                    QStringLiteral("Dosyayı açacak bir program bulunamadı"), true);
    } catch (const std::exception& e) {
        Logger::error(video ? QStringLiteral("Error opening video file") : QStringLiteral("Error opening file"), e);
        say((video ? QStringLiteral("Video açılırken hata: ") : QStringLiteral("Dosya açılırken hata: ")) +
                ChatFormat::failureText(e), true);
    }
}

void ChatAttachmentView::say(const QString& text, bool failure)
{
    // Shown on the top-level window, so the note is not confined to the small attachment view.
    if (failure)
        SnackBar::error(window(), text);
    else
        SnackBar::success(window(), text);
}

// --- bubble ------------------------------------------------------------------

MessageBubble::MessageBubble(const ChatMessage& message, bool isMe, int maxWidth, ImageTapAction onImageTap,
                             bool isGroup, std::optional<QString> senderName, QWidget* parent)
    : QFrame(parent)
{
    auto* row = Box::row(this, {0, 0, 0, 6}, 8);
    // Avatar and name are needed only where several people can be the sender. The stretch before
    // or after the box pushes own messages to the right and others to the left.
    const bool others = isGroup && !isMe;
    if (isMe)
        row->addStretch(1);
    if (others) {
        m_avatar = circleLabel(ChatFormat::initialOf(senderName.value_or(QString())), 32, AppColors::primary,
                               AppColors::white, this);
        row->addWidget(m_avatar, 0, Qt::AlignBottom);
    }
    auto* box = new BubbleBox(isMe, this);
    box->setMaximumWidth(maxWidth);
    auto* column = Box::column(box, {16, 10, 16, 13}, 6);
    if (others && senderName && !senderName->isEmpty()) {
        m_sender = styled(*senderName, 12, 600, AppColors::primary, box);
        column->addWidget(m_sender);
    }
    // only addresses of our own chat file store are fetched or opened
    const std::optional<QString> own = ChatFormat::ownFileAddress(message.fileUrl);
    const QString url = own.value_or(QString());
    // Three cases: no address gives neither note nor file, an accepted one fills url, and a
    // refused one leaves url empty and puts this line in the file's place. The text and time below
    // appear in each case.
    if (!own && message.fileUrl && !message.fileUrl->isEmpty()) {
        m_refusedFile = styled(QStringLiteral("Dosya gösterilemiyor"), 13, 400,
                               isMe ? AppColors::white : AppColors::textSecondary, box);
        column->addWidget(m_refusedFile);
    }
    if (!url.isEmpty()) {
        // A picture or sound needs just the address; the attachment view gets the whole message,
        // since it also uses its id, name, size and thumbnail.
        switch (message.messageType) {
        case ChatMessageType::image:
            m_picture = new TappablePicture(url, onImageTap, box);
            column->addWidget(m_picture);
            break;
        case ChatMessageType::video:
            m_attachment = new ChatAttachmentView(message, isMe, ChatAttachmentView::Kind::video, box);
            column->addWidget(m_attachment);
            break;
        case ChatMessageType::file:
            m_attachment = new ChatAttachmentView(message, isMe, ChatAttachmentView::Kind::file, box);
            column->addWidget(m_attachment);
            break;
        case ChatMessageType::audio:
            m_audio = new AudioPlayerWidget(url, isMe, box);
            m_audio->setObjectName(QStringLiteral("audio_") + message.id + QLatin1Char('_') + url);
            column->addWidget(m_audio);
            break;
        case ChatMessageType::text:
            break;
        }
    }
    // Does not depend on the type, so a picture or file can carry a caption below it.
    if (message.content && !message.content->isEmpty()) {
        m_text = messageText(*message.content, isMe ? AppColors::white : AppColors::textPrimary, box);
        column->addWidget(m_text);
    }
    m_time = styled(message.createdAt.toString(QStringLiteral("HH:mm")), 11, 400,
                    isMe ? QColor(255, 255, 255, 178) : AppColors::textSecondary, box);
    column->addWidget(m_time, 0, isMe ? Qt::AlignRight : Qt::AlignLeft);
    row->addWidget(box);
    if (!isMe)
        row->addStretch(1);
}

// Updates a name that became known or changed after the bubble was built, without building it
// again. Both labels are tested because own messages and one-to-one conversations have neither,
// and the name label is made only if a name was there at the start.
void MessageBubble::setSenderName(const QString& name)
{
    if (m_avatar)
        m_avatar->setText(ChatFormat::initialOf(name));
    if (m_sender)
        m_sender->setText(name);
}

// --- waiting row ---------------------------------------------------------------

WaitingMessageItem::WaitingMessageItem(const WaitingMessage& message, int maxWidth, QWidget* parent)
    : QWidget(parent), m_id(message.clientMessageId)
{
    setObjectName(QStringLiteral("waiting_") + message.clientMessageId);
    auto* row = Box::row(this, {12, 0, 12, 6});
    row->addStretch(1);
    // A waiting message is the user's own, so it takes the own colours and corner and stands on
    // the right.
    auto* box = new BubbleBox(true, this);
    box->setMaximumWidth(maxWidth);
    auto* column = Box::column(box, {16, 10, 16, 13}, 6);
    const QColor ink = AppColors::white;
    if (message.messageType == ChatMessageType::image && !message.localPath.isEmpty()) {
        // the device's own copy, decoded at the size it is shown
        QImageReader reader(message.localPath);
        // Turns the picture as its stored orientation says, so a photo taken upright is not shown
        // lying on its side.
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // The target size must be set before read(), which then need not deliver the full picture:
        // 4000 by 2000 becomes 200 by 100. If the size cannot be told in advance, the picture is
        // read unscaled.
        if (size.isValid())
            reader.setScaledSize(size.scaled(200, 150, Qt::KeepAspectRatio));
        const QImage image = reader.read();
        // An unreadable or missing file gives a null image; m_picture then stays unset and the
        // icon line below takes over.
        if (!image.isNull()) {
            m_picture = new QLabel(box);
            m_picture->setObjectName(QStringLiteral("waitingPicture"));
            m_picture->setPixmap(QPixmap::fromImage(image));
            column->addWidget(m_picture);
        }
    }
    // Stands for a video, file or recording, and for an image that could not be shown. That is why
    // the icon starts as the image one and is replaced for the other types.
    if (message.messageType != ChatMessageType::text && !m_picture) {
        QString icon = QStringLiteral("image");
        if (message.messageType == ChatMessageType::video)
            icon = QStringLiteral("videocam");
        else if (message.messageType == ChatMessageType::file)
            icon = QStringLiteral("picture_as_pdf");
        else if (message.messageType == ChatMessageType::audio)
            icon = QStringLiteral("mic");
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        // Made without a parent; adding the finished line to the column gives the icon to the box,
        // which then owns it. The same holds for the icon in the footer.
        line->addWidget(new IconView(icon, ink, 20));
        m_file = styled(message.messageType == ChatMessageType::audio ? QStringLiteral("Sesli mesaj") : message.fileName,
                        14, 500, ink, box);
        m_file->setWordWrap(true);
        line->addWidget(m_file, 1);
        column->addLayout(line);
    }
    if (!message.content.isEmpty()) {
        m_text = messageText(message.content, ink, box);
        column->addWidget(m_text);
    }
    // Takes the place of the time in a delivered bubble: a clock and the waiting text,
    // right-aligned by the stretch in front.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(4);
    footer->addStretch(1);
    const QColor faint(255, 255, 255, 178);
    footer->addWidget(new IconView(QStringLiteral("schedule"), faint, 13));
    m_state = styled(kWaitingText, 11, 400, faint, box);
    m_state->setObjectName(QStringLiteral("waitingState"));
    footer->addWidget(m_state);
    column->addLayout(footer);
    row->addWidget(box);
}

// --- row -----------------------------------------------------------------------

ChatMessageItem::ChatMessageItem(const ChatMessage& message, bool isMe, bool showDateSeparator, bool isLatest,
                                 int maxWidth, ImageTapAction onImageTap, bool isGroup,
                                 std::optional<QString> senderName, QWidget* parent)
    : QWidget(parent), m_id(message.id)
{
    setObjectName(QStringLiteral("message_") + message.id);
    auto* column = Box::column(this, {12, 0, 12, 0}, 0);
    // Whether a new day starts here is the caller's decision, as this row does not know the
    // message before it.
    if (showDateSeparator) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 14, 0, 14);
        // Makes a new line at each call, since a widget can stand in only one place. The two lines
        // share the free width equally and so keep the label in the middle.
        auto rule = [this] {
            auto* f = new QFrame(this);
            f->setFixedHeight(1);
            f->setStyleSheet(QStringLiteral("background:#E0E0E0;"));
            return f;
        };
        // The label is worked out against the current time once, when the row is built.
        m_separator = styled(ChatFormat::dateSeparatorLabel(message.createdAt, FirmTime::now()), 12, 500,
                             AppColors::textSecondary, this);
        line->addWidget(rule(), 1);
        line->addWidget(m_separator);
        line->addWidget(rule(), 1);
        column->addLayout(line);
    }
    m_bubble = new MessageBubble(message, isMe, maxWidth, std::move(onImageTap), isGroup, std::move(senderName), this);
    column->addWidget(m_bubble);
    if (isLatest) {
        // Fades in while rising 20 px into place, once per newest message.
        auto* effect = new QGraphicsOpacityEffect(m_bubble);
        // Starts invisible, so the bubble does not flash up before the first step of the
        // animation. setGraphicsEffect() makes the bubble the owner of the effect.
        effect->setOpacity(0);
        m_bubble->setGraphicsEffect(effect);
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(300);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        connect(animation, &QVariantAnimation::valueChanged, this, [effect, this](const QVariant& v) {
            effect->setOpacity(v.toDouble());
            layout()->setContentsMargins(12, 0, 12, 0);
            // The shrinking top margin makes the bubble rise: 20 px at the start, int(20 * 0.75) =
            // 15 at a quarter, 0 at the end.
            m_bubble->setContentsMargins(0, int(20 * (1 - v.toDouble())), 0, 0);
        });
        connect(animation, &QVariantAnimation::finished, this, [this] {
            // Deletes the effect, whose pointer the handler above uses. That is possible only
            // here, after the last value has been delivered. Without the effect the bubble is
            // again painted directly and not by way of an off-screen picture.
            m_bubble->setGraphicsEffect(nullptr);
            m_bubble->setContentsMargins(0, 0, 0, 0);
        });
        m_animation = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

bool ChatMessageItem::isSameDay(const QDateTime& a, const QDateTime& b)
{
    return ChatFormat::isSameDay(a, b);
}

// The animation deletes itself after it has stopped, which clears m_animation, so no separate flag
// has to be kept.
bool ChatMessageItem::isAnimating() const
{
    return !m_animation.isNull();
}

// --- typing ------------------------------------------------------------------

TypingIndicatorBubble::TypingIndicatorBubble(std::optional<QString> userName, bool isGroup, int maxWidth, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("typingIndicator"));
    auto* row = Box::row(this, {12, 4, 12, 8}, 8);
    auto* avatar = new QLabel(this);
    avatar->setFixedSize(32, 32);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(AppIcons::pixmap(QStringLiteral("person"), QColor(117, 117, 117, 128), 18));
    avatar->setStyleSheet(QStringLiteral("background: rgba(224,224,224,77); border-radius:16px;"));
    row->addWidget(avatar, 0, Qt::AlignBottom);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("typingBox"));
    box->setStyleSheet(QStringLiteral("QFrame#typingBox { background:white; border-radius:18px; }"));
    box->setMaximumWidth(maxWidth);
    auto* column = Box::column(box, {12, 10, 12, 10});
    // In a one-to-one conversation it is clear who is typing, so the name appears only in a group
    // and only if it is known.
    if (isGroup && userName && !userName->isEmpty()) {
        m_name = styled(*userName, 12, 700, AppColors::primary, box);
        column->addWidget(m_name);
    }
    // The dots read m_cycle through this function at each paint. They are part of the bubble and
    // go with it, so the captured pointer stays valid as long as they can paint.
    m_dots = new DotsView([this] { return m_cycle; }, box);
    m_dots->setFixedSize(32, 8);
    m_dots->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_dots);
    row->addWidget(box);
    row->addStretch(1);
    auto* cycle = new QVariantAnimation(this);
    cycle->setDuration(1500);
    cycle->setStartValue(0.0);
    cycle->setEndValue(1.0);
    // Repeats without end, 1.5 seconds a round. The animation is a child of the bubble, so
    // deleting the bubble is what ends it.
    cycle->setLoopCount(-1);
    connect(cycle, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The value is stored before the repaint is asked for, since the dots fetch it only when
        // they paint.
        m_cycle = v.toDouble();
        m_dots->update();
    });
    cycle->start();
}

// Opacity of one dot at a point of the cycle from 0 to 1. Each dot brightens from 0.3 to 0.8 over
// 0.6 of the cycle, and each starts 0.2 after the one before: 0 to 0.6, 0.2 to 0.8, 0.4 to 1. At
// cycle 0.5 the dots stand at about 0.77, 0.55 and 0.33, which gives the wave.
qreal TypingIndicatorBubble::dotOpacity(int dot, qreal cycle)
{
    const qreal begin = 0.2 * dot, end = 0.6 + 0.2 * dot;
    // Held within 0 and 1, so a dot stays dim before its span and bright after it until the next
    // round begins.
    const qreal t = std::clamp((cycle - begin) / (end - begin), 0.0, 1.0);
    // Slow at both ends and fast in the middle; the two halves meet at t = 0.5, where both give
    // 0.5.
    const qreal eased = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; // ease in and out
    return 0.3 + 0.5 * eased;
}

