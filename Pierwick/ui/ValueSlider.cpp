/*
 * Ties a slider's whole-number positions to a stored double. Moving the slider goes through
 * valueAt() into the setting and the text; a change of the setting comes back through showValue()
 * and positionOf(), with the slider's signals blocked so that it is not written again. The setting
 * is held by reference and must outlive the widget.
 */
#include "Pierwick/ui/ValueSlider.h"

#include "Pierwick/core/SettingsRegistry.h"
#include "Pierwick/ui/SecondaryTextColor.h"
#include "Pierwick/ui/SettingsForm.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace pierwick {

// A step of zero or less becomes 1, because positionOf() divides by it.
ValueSlider::ValueSlider(const QString& title, StoredSetting<double>& value, double step, Format format,
                         QWidget* parent)
    : QWidget(parent), value_(value), minimum_(SettingsRegistry::range(value.key()).minimum),
      maximum_(SettingsRegistry::range(value.key()).maximum), step_(step > 0 ? step : 1),
      format_(std::move(format)), title_(new QLabel(title, this)), slider_(new QSlider(Qt::Horizontal, this)),
      valueText_(new QLabel(this)) {
    title_->setTextFormat(Qt::PlainText);
    markSettings(*this, {value.key()});

    slider_->setRange(0, positionOf(maximum_));
    slider_->setSingleStep(1);
    // A tenth of the range, but at least one step: 50 positions give 5, and 6 positions give 1
    // instead of 0.
    slider_->setPageStep(std::max(1, slider_->maximum() / 10));

    QFont mono = valueText_->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    valueText_->setFont(mono);
    new SecondaryTextColor(*valueText_); // the label's own
    // A fixed width keeps the slider from changing length as the text changes during a drag.
    valueText_->setFixedWidth(52);
    valueText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(title_);
    row->addWidget(slider_, 1);
    row->addWidget(valueText_);

    showValue(value_.get());
    // While dragging too: every step writes the setting and shows its text.
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        double v = valueAt(position);
        value_.set(v);
        valueText_->setText(format_ ? format_(v) : QString::number(v));
    });
    // A change made elsewhere moves the slider.
    subscription_ = value_.observe([this] { showValue(value_.get()); });
}

double ValueSlider::valueAt(int position) const {
    // With bounds 0 and 10 and step 4, positionOf(10) rounds 2.5 up to 3; position 3 would be 12,
    // and the minimum brings it back to 10.
    return std::min(maximum_, minimum_ + position * step_);
}

int ValueSlider::positionOf(double value) const {
    double clamped = std::clamp(value, minimum_, maximum_);
    return static_cast<int>(std::lround((clamped - minimum_) / step_));
}

void ValueSlider::showValue(double value) {
    {
        // Unblocked, a stored 0.33 with minimum 0 and step 0.1 would move the slider to 3 and be
        // overwritten with 0.3.
        QSignalBlocker block(slider_);
        slider_->setValue(positionOf(value));
    }
    // The text is made from the stored value itself, not from the nearest slider position.
    valueText_->setText(format_ ? format_(value) : QString::number(value));
}

} // namespace pierwick
