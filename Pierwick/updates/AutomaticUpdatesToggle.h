#pragma once
// "Check for updates automatically", bound both ways to the update service's setting; disabled when
// this build has no update feed.

#include <QCheckBox>

namespace pierwick {

class Updater;

class AutomaticUpdatesToggle final : public QCheckBox {
  public:
    static constexpr const char* kTitle = "Check for updates automatically";

    explicit AutomaticUpdatesToggle(Updater& updater, QWidget* parent = nullptr);

  private:
    Updater& updater_;
};

} // namespace pierwick
