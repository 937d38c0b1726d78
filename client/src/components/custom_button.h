#pragma once

#include <QPushButton>

#include <functional>

enum class CustomButtonStyle { primary, outline, text, danger };

// A button in one of four styles, `width` x `height` (callers pass 48 high),
// corners 12; disabled it takes no presses and shows its colours at 50 %.
class CustomButton : public QPushButton {
    Q_OBJECT
public:
    struct Options {
        QString text;
        std::function<void()> onPressed;
        CustomButtonStyle style = CustomButtonStyle::primary;
        bool isDisabled = false;
        int width = 150; // 0: the full available width
        int height = 48;
    };
    explicit CustomButton(Options options, QWidget* parent = nullptr);

    void setDisabledState(bool disabled);
    CustomButtonStyle buttonStyle() const { return m_options.style; }
    // Fill, text and outline colours as drawn now (invalid: none).
    QColor fillColor() const;
    QColor textColor() const;

private:
    void restyle();
    Options m_options;
};
