#include "LayoutMotion.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pierwick {

namespace {

int mixed(int from, int to, double progress) {
    return static_cast<int>(std::lround(Motion::mix(from, to, progress)));
}

} // namespace

LayoutMotion::LayoutMotion(QBoxLayout& layout, platform::MainLoop& loop)
    : layout_(layout), motion_(loop, [this](double progress) { step(progress); }) {}

LayoutMotion::~LayoutMotion() {
    // Widgets that stay outlive this: they lose their effects. Those that were leaving go now.
    for (const QPointer<QWidget>& w : leaving_)
        if (w) w->deleteLater();
    release();
}

QWidget& LayoutMotion::holder() const {
    return *layout_.parentWidget();
}

void LayoutMotion::capture() {
    captured_.clear();
    heightFrom_ = holder().height();
    for (int i = 0; i < layout_.count(); ++i)
        if (QWidget* w = layout_.itemAt(i)->widget(); w && !w->isHidden()) captured_[w] = w->pos();
}

void LayoutMotion::leave(QWidget* widget) {
    // It no longer answers the pointer or drops while it fades.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setAcceptDrops(false);
    leaving_.emplace_back(widget);
}

void LayoutMotion::play(const Motion::Timing& timing) {
    end();
    // Lay out now at the holder's new height, so the new places are known before the first frame is
    // drawn. The holder is as tall as it asks to be: its layout's height for its width.
    QWidget& box = holder();
    layout_.invalidate();
    heightTo_ =
        std::clamp(box.hasHeightForWidth() ? box.heightForWidth(box.width()) : box.sizeHint().height(),
                   box.minimumHeight(), box.maximumHeight());
    box.resize(box.width(), heightTo_);
    layout_.activate();
    for (int i = 0; i < layout_.count(); ++i) {
        QWidget* w = layout_.itemAt(i)->widget();
        if (!w || w->isHidden()) continue;
        Entry e{w, w->pos(), w->pos(), nullptr};
        if (auto old = captured_.find(w); old != captured_.end()) {
            e.from = old->second;
        } else {
            e.fade = new QGraphicsOpacityEffect(w);
            e.fade->setOpacity(0);
            w->setGraphicsEffect(e.fade);
        }
        entries_.push_back(e);
    }
    for (const QPointer<QWidget>& w : leaving_) {
        if (!w) continue;
        const auto old = captured_.find(w.data());
        const QPoint at = old != captured_.end() ? old->second : w->pos();
        Entry e{w, at, at, new QGraphicsOpacityEffect(w), true};
        w->setGraphicsEffect(e.fade);
        w->move(at);
        w->show();
        w->lower(); // under the rows that slide over its place
        entries_.push_back(e);
    }
    leaving_.clear();
    captured_.clear();
    // From here to the end the motion places the widgets and sets the holder's height, starting from
    // the height it had.
    layout_.setEnabled(false);
    heldBounds_ = std::pair(box.minimumSize(), box.maximumSize());
    box.setFixedHeight(heightFrom_);
    motion_.start(timing);
}

void LayoutMotion::step(double progress) {
    if (heldBounds_) {
        holder().setFixedHeight(mixed(heightFrom_, heightTo_, progress));
        // What holds the holder makes room now, rather than when its posted layout requests come in,
        // so no frame shows the holder's new height among neighbours placed for its old one.
        for (QWidget* w = holder().parentWidget(); w; w = w->parentWidget())
            QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
    }
    for (Entry& e : entries_) {
        if (!e.widget) continue;
        e.widget->move(mixed(e.from.x(), e.to.x(), progress), mixed(e.from.y(), e.to.y(), progress));
        if (e.fade) e.fade->setOpacity(std::clamp(e.leaving ? 1 - progress : progress, 0.0, 1.0));
    }
    if (progress >= 1) end();
}

void LayoutMotion::release() {
    for (Entry& e : entries_) {
        if (!e.widget) continue;
        if (e.leaving)
            e.widget->deleteLater();
        else if (e.fade)
            e.widget->setGraphicsEffect(nullptr);
    }
    entries_.clear();
    if (heldBounds_) {
        holder().setMinimumSize(heldBounds_->first);
        holder().setMaximumSize(heldBounds_->second);
        heldBounds_.reset();
        layout_.setEnabled(true);
    }
}

void LayoutMotion::end() {
    const bool moved = !entries_.empty() || heldBounds_;
    release();
    // Whatever changed meanwhile (a resize), the layout has the last word on where things stand.
    if (moved) {
        layout_.invalidate();
        layout_.activate();
    }
}

} // namespace pierwick
