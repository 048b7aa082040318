#pragma once
// The accent tint of a window's content: its palette's highlight takes the shared accent choice's
// colour, or the application's own when the choice is system, and follows later changes.

#include "Pierwick/ui/Accent.h"

class QWidget;

namespace pierwick {

class AppAccentTint {
  public:
    AppAccentTint(QWidget& content, Accent& accent);

  private:
    void apply();

    QWidget& content_;
    Accent& accent_;
    Subscription subscription_;
};

} // namespace pierwick
