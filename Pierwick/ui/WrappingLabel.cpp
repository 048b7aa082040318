/*
 * Puts a cache in front of QLabel's size questions. Each of them first runs check(), which
 * compares a fresh Shape with the remembered one and empties the cache if they differ, so no
 * setter has to be intercepted.
 */
#include "WrappingLabel.h"

namespace pierwick {

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
}

WrappingLabel::Shape WrappingLabel::shape() const {
    return {text(),      font(),   textFormat(),   alignment(),   wordWrap(),    buddy() != nullptr,
            margin(),    indent(), maximumWidth(), logicalDpiX(), logicalDpiY(), contentsMargins(),
            sizePolicy()};
}

void WrappingLabel::check() const {
    Shape now = shape();
    if (now == shape_) return;
    // A property that affects the layout has to be part of Shape, or stale sizes would survive its
    // change.
    shape_ = std::move(now);
    heights_.clear();
    hint_ = minimumHint_ = QSize();
}

int WrappingLabel::heightForWidth(int width) const {
    check();
    auto [at, added] = heights_.try_emplace(width, 0);
    if (added) at->second = QLabel::heightForWidth(width);
    return at->second;
}

QSize WrappingLabel::sizeHint() const {
    check();
    if (!hint_.isValid()) hint_ = QLabel::sizeHint();
    return hint_;
}

QSize WrappingLabel::minimumSizeHint() const {
    check();
    if (!minimumHint_.isValid()) minimumHint_ = QLabel::minimumSizeHint();
    return minimumHint_;
}

} // namespace pierwick
