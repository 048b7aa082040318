#pragma once
// The row of accent swatches: System, a divider, then the eight colours. A click assigns the
// swatch's choice (also when it is already chosen, which stores it again).

#include "Pierwick/ui/Accent.h"
#include "Pierwick/ui/SettingsForm.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

namespace pierwick {

class AccentSwatch : public ChoiceButton {
    Q_OBJECT

  public:
    AccentSwatch(Accent& accent, AccentChoice choice, QWidget* parent = nullptr);
    AccentChoice choice() const { return choice_; }
    bool isSelectedSwatch() const { return isChosen(); }
    QSize sizeHint() const override { return {18, 18}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Accent& accent_;
    AccentChoice choice_;
};

class AccentPicker : public QWidget {
    Q_OBJECT

  public:
    explicit AccentPicker(Accent& accent, QWidget* parent = nullptr);
    const std::vector<AccentSwatch*>& swatches() const { return swatches_; }

  private:
    std::vector<AccentSwatch*> swatches_;
    Subscription subscription_;
};

} // namespace pierwick
