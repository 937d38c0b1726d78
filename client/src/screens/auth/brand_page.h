#pragma once

#include <QWidget>

class BrandLogo;
class QBoxLayout;
class QHBoxLayout;
class QLabel;

// The frame of the sign-in and password-reset pages: the brand colour, a
// transparent bar, and a centred, scrolling body of the logo beside the form
// card (wider than 1200) or above it, the card 400 wide or 90 % of the width.
// The card fades in sliding upwards when the page opens.
class AuthBrandPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int narrowLogoSize = 280;
        QString tagline;      // under the logo on narrow screens; empty: none
    };
    AuthBrandPage(Options options, QWidget* cardContent, QWidget* parent = nullptr);

    // The bar's row, for its buttons.
    QHBoxLayout* bar() const { return m_bar; }
    QWidget* card() const { return m_card; }
    bool isWide() const { return width() > 1200; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyWidth();
    // Wrapped texts make the card's height depend on its width: keep it tall enough.
    void fitCard();

    Options m_options;
    QHBoxLayout* m_bar = nullptr;
    QBoxLayout* m_arrangement = nullptr;
    BrandLogo* m_logo = nullptr;
    QLabel* m_tagline = nullptr;
    QWidget* m_card = nullptr;
};
