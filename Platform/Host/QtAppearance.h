#pragma once
// The effective appearance on this OS: dark when the application palette's window colour is dark;
// changes arrive with Qt's palette-change events.

#include "Platform/Appearance.h"

#include <QObject>
#include <map>
#include <memory>

namespace pierwick::host {

class QtAppearance final : public QObject, public platform::Appearance {
  public:
    QtAppearance();
    bool isDark() override;
    ObserverId observe(std::function<void()> handler) override;
    void removeObserver(ObserverId id) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool lastDark_;
    std::map<ObserverId, std::shared_ptr<std::function<void()>>> observers_;
    ObserverId nextId_ = 1;
};

} // namespace pierwick::host
