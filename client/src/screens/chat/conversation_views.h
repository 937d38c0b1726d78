#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>

class BottomSheet;
class IconButton;
class QDialog;
class QFrame;
class QLabel;

// The faint brand mark behind the messages.
class ChatBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The text field: Enter sends, Shift+Enter breaks the line.
class MessageInput : public QPlainTextEdit {
public:
    std::function<void()> onSubmit;
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The round send button and the busy circle that stands in its place.
IconButton* chatRoundSend(QWidget* parent);
QWidget* chatBusyCircle(QWidget* parent);

// The small-screen bar of a conversation: back, avatar, title with the
// "online" line under it, and the phone button.
struct ConversationBar {
    QFrame* bar = nullptr;
    IconButton* back = nullptr;
    QLabel* avatar = nullptr;
    QLabel* title = nullptr;
    QLabel* online = nullptr;
    IconButton* phone = nullptr;
};
ConversationBar buildConversationBar(QWidget* parent);

// "Dosya Ekle" with its options (Galeri, Kamera, Video, PDF); a choice
// closes the sheet, then goes to onChoose with its label.
BottomSheet* fileOptionsSheet(QWidget* anchor, std::function<void(const QString& label)> onChoose);

// The picture at url over the whole window, with a close button; a spinner
// until it loaded, "Görüntü yüklenemedi" when it could not be.
QDialog* showImageOverWindow(QWidget* window, const QString& url);
