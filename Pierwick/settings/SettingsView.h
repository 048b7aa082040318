#pragma once
// The settings window's content: a row of tabs (title over symbol) above the pages General, Dock,
// Windows, Menu Bar, AI and About, at a fixed 520 × 640. It keeps no state of its own: a new view
// shows General. Each page is made when it is first shown (or asked for); a page whose content is
// not there yet stands empty under its tab.

#include <QButtonGroup>
#include <QMenuBar>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace pierwick {

class SettingsView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 640;

    struct Tab {
        const char* title;
        const char* symbol;
    };
    static constexpr std::array<Tab, 6> kTabs = {{{"General", "gearshape"},
                                                  {"Dock", "dock.rectangle"},
                                                  {"Windows", "macwindow"},
                                                  {"Menu Bar", "menubar.rectangle"},
                                                  {"AI", "sparkles"},
                                                  {"About", "info.circle"}}};

    // What the About page's buttons ask of the app.
    struct Actions {
        std::function<void()> showGuide;
        std::function<void()> openFeedback;
    };

    explicit SettingsView(Actions actions = {}, QWidget* parent = nullptr);

    // Carries `bar` (the application menu) above the tabs; the window grows by the bar's height unless
    // the desktop shows it in a global menu bar of its own.
    void setMenuBar(QMenuBar* bar);

    int currentIndex() const { return pages_->currentIndex(); }
    void setCurrentIndex(int index);
    // The page under tab `index`, made now if it was not yet.
    QWidget* page(int index);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void updateIcons();

    QButtonGroup* buttons_;
    QStackedWidget* pages_;
    // The text and accent colours the tab symbols were drawn in.
    std::optional<std::pair<QRgb, QRgb>> iconColours_;
    // What makes each page not made yet.
    std::array<std::function<QWidget*()>, kTabs.size()> makePage_;
};

} // namespace pierwick
