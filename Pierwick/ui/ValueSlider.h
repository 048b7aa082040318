#pragma once
// A settings row: a label, a slider bound two-way to a Double setting, and the value as text
// beside it (recomputed while the slider is dragged). Disabling the widget disables the whole row.
// The slider's ends are the setting's bounds in the settings table; its step and text are the page's.

#include "Pierwick/core/Preferences.h"

#include <QLabel>
#include <QSlider>
#include <QWidget>

#include <functional>

namespace pierwick {

class ValueSlider : public QWidget {
    Q_OBJECT

  public:
    using Format = std::function<QString(double)>;

    ValueSlider(const QString& title, StoredSetting<double>& value, double step, Format format,
                QWidget* parent = nullptr);

    QString title() const { return title_->text(); }
    QString valueText() const { return valueText_->text(); }
    QSlider& slider() { return *slider_; }

  private:
    double valueAt(int position) const;
    int positionOf(double value) const;
    void showValue(double value);

    StoredSetting<double>& value_;
    double minimum_, maximum_, step_;
    Format format_;
    QLabel* title_;
    QSlider* slider_;
    QLabel* valueText_;
    Subscription subscription_;
};

} // namespace pierwick
