#pragma once
// The About page: the app's current icon, name and version with the update check, the feedback
// window and the first-run guide, the maker's links and a footer with the year.

#include <QWidget>

#include <functional>

class QLabel;
class QLayout;

namespace pierwick {

class Services;

class AboutView : public QWidget {
    Q_OBJECT

  public:
    AboutView(Services& services, std::function<void()> onShowWelcome, std::function<void()> openFeedback,
              QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The icon, name and version with the update check.
    QLayout* header(const QString& name);
    // Send Feedback and the welcome guide.
    QLayout* actions(std::function<void()> onShowWelcome, std::function<void()> openFeedback);
    // The maker's links.
    QLayout* links(const QString& name);
    void refresh();

    Services& services_;
    QLabel* icon_;
    QLabel* footer_;
};

} // namespace pierwick
