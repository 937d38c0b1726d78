#pragma once

#include <QWidget>

class QPixmap;
class QVariantAnimation;

// The firm's logo ("assets/images/logo.png" beside the program) at a square
// size; with `animated` it fades and scales in when first shown.
class BrandLogo : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* assetPath = "assets/images/logo.png";

    BrandLogo(int size, bool animated = true, QWidget* parent = nullptr);

    // The file the logo is read from.
    static QString logoFile();
    // Tests: the folder that holds "assets" (none: the program's folder).
    static void setAssetRoot(const QString& folder);
    // Starts reading the logo file on a pool thread, so that the first logo
    // drawn (the splash's) does not decode it on the UI thread.
    static void preload();

    bool hasImage() const;
    QSize sizeHint() const override { return {m_size, m_size}; }
    void setLogoSize(int size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int m_size;
    bool m_animated;
    bool m_started = false;
    qreal m_progress = 1.0;
    QVariantAnimation* m_entrance = nullptr;
};
