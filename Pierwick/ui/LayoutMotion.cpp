#include "LayoutMotion.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QWidget>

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
    // Effects belong to their widgets, which may outlive this.
    for (Entry& e : entries_)
        if (e.widget && e.fade) e.widget->setGraphicsEffect(nullptr);
}

void LayoutMotion::capture() {
    captured_.clear();
    for (int i = 0; i < layout_.count(); ++i)
        if (QWidget* w = layout_.itemAt(i)->widget(); w && !w->isHidden()) captured_[w] = w->pos();
}

void LayoutMotion::play(const Motion::Timing& timing) {
    end();
    // Lay out now, so the new places are known before the first frame is drawn.
    layout_.invalidate();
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
    captured_.clear();
    motion_.start(timing);
}

void LayoutMotion::step(double progress) {
    for (Entry& e : entries_) {
        if (!e.widget) continue;
        e.widget->move(mixed(e.from.x(), e.to.x(), progress), mixed(e.from.y(), e.to.y(), progress));
        if (e.fade) e.fade->setOpacity(std::min(1.0, progress));
    }
    if (progress >= 1) end();
}

void LayoutMotion::end() {
    const bool moved = !entries_.empty();
    for (Entry& e : entries_)
        if (e.widget && e.fade) e.widget->setGraphicsEffect(nullptr);
    entries_.clear();
    // Whatever changed meanwhile (a resize), the layout has the last word on where things stand.
    if (moved) {
        layout_.invalidate();
        layout_.activate();
    }
}

} // namespace pierwick
