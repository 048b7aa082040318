#pragma once
// The first-run guide's window: the current page above a footer of page dots and buttons, at a
// fixed 520 × 540. Pages slide in from the trailing edge. What it shows comes from OnboardingGuide
// and is drawn again on the main loop after any value it read changes, and at once in a new accent. Closing
// the window by any means ends the guide (its watches and the page animation) and then runs onClosed.

#include "OnboardingGuide.h"

#include "Pierwick/ui/AppAccentTint.h"
#include "Platform/Lifetime.h"

#include "Platform/MainLoop.h"

#include <QAbstractAnimation>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;

namespace pierwick {

class OnboardingView : public QWidget {
    Q_OBJECT

  public:
    using Page = OnboardingGuide::Page;
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 540;
    static constexpr int kTransitionMilliseconds = 250;

    // Drawn in `accent` from the first frame, and again at once when it changes. `bundleIcon` is the
    // bundle's own icon, shown while no picture is chosen.
    OnboardingView(OnboardingGuide::Context guide, platform::MainLoop& loop, Accent& accent,
                   std::string bundleIcon, QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingGuide& guide() { return guide_; }
    // Runs when "Done" is chosen; the window's owner closes it.
    std::function<void()> onFinish;
    // Runs once the window has closed, after the guide stored that it was completed.
    std::function<void()> onClosed;

    // The footer's default button (the one Return answers).
    QPushButton* defaultButton() const { return defaultButton_; }
    bool isAnimating() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void render();
    QWidget* makePage(Page page);
    QWidget* makeWelcomePage();
    QWidget* makeContentPage(Page page);
    void makeFooter();
    void slideTo(QWidget* page);
    // Every page but the one shown and `next` goes (a slide cut short leaves one behind).
    void dropPagesBut(QWidget* next);
    QColor accent() const;

    OnboardingGuide guide_;
    platform::MainLoop& loop_;
    std::string bundleIcon_;
    std::unique_ptr<AppAccentTint> tint_;
    QWidget* pageArea_;
    QWidget* dots_;
    QHBoxLayout* footerButtons_;
    QPointer<QWidget> page_;
    QPointer<QPushButton> defaultButton_;
    QPointer<QAbstractAnimation> transition_;
    std::optional<Page> shownPage_;
    bool renderPending_ = false;
    platform::Lifetime life_;
};

} // namespace pierwick
