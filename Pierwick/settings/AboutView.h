#pragma once
// The About page: the app's current icon, name and version with the update check, the feedback
// window and the first-run guide, the maker's links and a footer with the year.

#include <QWidget>

#include <functional>

class QLabel;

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
    void refresh();

    Services& services_;
    QLabel* icon_;
    QLabel* footer_;
};

} // namespace pierwick
