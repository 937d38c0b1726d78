/*
 * Shows a start-up failure in a window of its own, built from the error text alone: a title bar
 * over a page with icon, heading, scrollable error text and closing line. Everything is laid out
 * once in the constructor, with colours and fonts set locally. The error label is the one widget
 * kept, and the text is read back from it.
 */
#include "app/error_app.h"

#include "theme/app_fonts.h"
#include "theme/app_icons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The toolkit's default palette, not the program's theme.
const QColor errorAppRed = QColor::fromRgba(0xFFF44336);
// The hex pairs are alpha, red, green and blue: 0xFFFFEBEE is opaque, with red 255, green 235 and
// blue 238.
const QColor errorAppPage = QColor::fromRgba(0xFFFFEBEE);
const QColor errorAppBox = QColor::fromRgba(0xFFF5F5F5);
const QColor errorAppBorder = QColor::fromRgba(0xFF9E9E9E);
const QColor errorAppGrey = QColor::fromRgba(0xFF757575);

QFont errorAppFont(int pixelSize, bool bold = false)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QPixmap errorAppIcon()
{
    // The icon font is tried at this point, so the window does not depend on an earlier load
    // having succeeded.
    if (AppFonts::load().icons)
        return AppIcons::pixmap(QStringLiteral("error"), errorAppRed, 64);
    // Without the icon font, the platform's own error icon.
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(64, 64);
}

} // namespace

ErrorApp::ErrorApp(QString errorText, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Qorin Asansör - Hata"));
    setObjectName(QStringLiteral("errorApp"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* appBar = new QLabel(QStringLiteral("Başlatma Hatası"), this);
    appBar->setObjectName(QStringLiteral("errorAppBar"));
    appBar->setFixedHeight(56);
    appBar->setFont(errorAppFont(20));
    appBar->setContentsMargins(16, 0, 16, 0);
    // A label does not paint its Window colour by itself; without this the red set below would not
    // show.
    appBar->setAutoFillBackground(true);
    QPalette barPalette = appBar->palette();
    barPalette.setColor(QPalette::Window, errorAppRed);
    barPalette.setColor(QPalette::WindowText, Qt::white);
    appBar->setPalette(barPalette);
    root->addWidget(appBar);

    auto* page = new QWidget(this);
    page->setAutoFillBackground(true);
    QPalette pagePalette = page->palette();
    pagePalette.setColor(QPalette::Window, errorAppPage);
    page->setPalette(pagePalette);
    root->addWidget(page, 1);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto* icon = new QLabel(page);
    icon->setPixmap(errorAppIcon());
    icon->setFixedSize(64, 64);
    column->addWidget(icon, 0, Qt::AlignLeft);

    auto* heading = new QLabel(QStringLiteral("Uygulama başlatılırken hata oluştu:"), page);
    heading->setObjectName(QStringLiteral("errorHeading"));
    heading->setFont(errorAppFont(18, true));
    column->addWidget(heading, 0, Qt::AlignLeft);

    auto* box = new QScrollArea(page);
    box->setObjectName(QStringLiteral("errorBox"));
    // Lets the label follow the box's width, which word wrap needs; long text then grows downwards
    // and scrolls.
    box->setWidgetResizable(true);
    // Both %1 marks take the box colour. The second rule reaches the label through the scroll
    // area's viewport, so the text has the same background as the frame.
    box->setStyleSheet(QStringLiteral("QScrollArea#errorBox { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                      "QScrollArea#errorBox > QWidget > QWidget { background: %1; }")
                           .arg(errorAppBox.name(), errorAppBorder.name()));
    // Made without a parent because setWidget below hands it to the scroll area.
    m_errorLabel = new QLabel(errorText);
    m_errorLabel->setObjectName(QStringLiteral("errorText"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    m_errorLabel->setFont(mono);
    // Error text may contain "<" or "&"; as plain text it is shown literally and not read as
    // markup.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lets the user select the text with the mouse and copy it.
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorLabel->setContentsMargins(12, 12, 12, 12);
    box->setWidget(m_errorLabel);
    column->addWidget(box, 1);

    auto* closing = new QLabel(QStringLiteral("Lütfen uygulama geliştiricisi ile iletişime geçin."), page);
    closing->setObjectName(QStringLiteral("errorClosing"));
    closing->setFont(errorAppFont(14));
    QPalette closingPalette = closing->palette();
    closingPalette.setColor(QPalette::WindowText, errorAppGrey);
    closing->setPalette(closingPalette);
    column->addWidget(closing, 0, Qt::AlignLeft);
}

QString ErrorApp::shownError() const
{
    return m_errorLabel->text();
}
