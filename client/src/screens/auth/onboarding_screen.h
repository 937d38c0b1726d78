#pragma once

#include "layouts/screen.h"

class PageIndicator;
class Preferences;
class QPushButton;
class SlidePager;

// The first start: four pages to leaf through or skip. Finishing marks the
// onboarding as seen and the installation as past its first start, then
// hands over to the sign-in page.
class OnboardingScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int pageCount = 4;

    explicit OnboardingScreen(Preferences& preferences, QWidget* parent = nullptr);

    bool isLastPage() const { return m_isLastPage; }
    int currentPage() const;
    SlidePager* pager() const { return m_pager; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* nextButton() const { return m_next; }

    void completeOnboarding();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildWelcomePage();
    QWidget* buildFeaturePage(const QString& title, const QString& description, const QString& icon);
    QWidget* buildPage(QWidget* picture, const QString& title, int titleSize, const QString& text);
    void pageChanged(int index);
    void applyWidths();

    Preferences& m_preferences;
    SlidePager* m_pager = nullptr;
    PageIndicator* m_indicator = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_next = nullptr;
    QWidget* m_bottomBar = nullptr;
    QList<QWidget*> m_textBlocks;
    bool m_isLastPage = false;
};
