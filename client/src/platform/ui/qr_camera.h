#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;
class QWidget;

// The QR codes of an image, in the order found; a code without text gives "".
QStringList decodeQrCodes(const QImage& image);

// The device's camera QR scanner as the scanner view uses it: started once,
// it reports ready or failed, shows its picture in view(), toggles the torch
// and reports each capture's list of codes.
class QrCamera : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    // The picture area, made on first use; the caller's layout takes it.
    virtual QWidget* view() = 0;
    // Throws std::runtime_error when the camera cannot switch its torch.
    virtual void toggleTorch() = 0;

    // A camera of the system when Qt Multimedia finds one, else a chosen
    // image file (the desktop). Tests replace the maker.
    static QrCamera* create(QObject* parent);
    using Factory = std::function<QrCamera*(QObject* parent)>;
    static void setFactory(Factory factory);

signals:
    void ready();
    void failed(const QString& error);
    void captured(const QStringList& codes);
    // A chosen picture gave no code, with the reason the user reads.
    void pictureRefused(const QString& reason);
};

// A scanner without a camera: the user picks a photo of the label (or a
// test hands one in) and its codes are reported.
class ImageFileQrCamera : public QrCamera {
    Q_OBJECT
public:
    using QrCamera::QrCamera;

    void start() override;
    QWidget* view() override;
    void toggleTorch() override;

    // Decodes the image and reports its codes (none found: an empty capture).
    void feedImage(const QImage& image);
    void feedFile(const QString& path);
    // Where the pick button asks for a file; empty: the system's open dialog.
    std::function<QString(QWidget* parent)> chooseFile;

private:
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_preview;
};
