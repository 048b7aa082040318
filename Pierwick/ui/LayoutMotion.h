#pragma once
// The widgets of one box layout moving to new places together. Before a change the owner notes where
// each shown widget stands (capture); after it, play() lays the layout out and slides every widget
// that was there from its old place to its new one, while widgets new to the layout fade in and those
// taken out of it (leave) fade out where they stood, along the given timing on the main loop. At the
// end the layout places everything itself again and the widgets that left are deleted.

#include "Motion.h"

#include <QPoint>
#include <QPointer>

#include <map>
#include <vector>

class QBoxLayout;
class QGraphicsOpacityEffect;
class QWidget;

namespace pierwick {

class LayoutMotion {
  public:
    LayoutMotion(QBoxLayout& layout, platform::MainLoop& loop);
    ~LayoutMotion();
    LayoutMotion(const LayoutMotion&) = delete;
    LayoutMotion& operator=(const LayoutMotion&) = delete;

    // Where each shown widget of the layout stands now (mid-motion: where it is seen).
    void capture();
    // A captured widget taken out of the layout: it fades out in the next play() and is deleted after.
    void leave(QWidget* widget);
    // Moves from the captured places to the layout's new ones.
    void play(const Motion::Timing& timing);
    bool isRunning() const { return motion_.isRunning(); }

  private:
    struct Entry {
        QPointer<QWidget> widget;
        QPoint from;
        QPoint to;
        QPointer<QGraphicsOpacityEffect> fade; // set for a widget new to the layout, or leaving it
        bool leaving = false;
    };
    void step(double progress);
    void end();
    // Drops the motion's effects; widgets that were leaving are deleted.
    void release();

    QBoxLayout& layout_;
    std::map<QWidget*, QPoint> captured_;
    std::vector<QPointer<QWidget>> leaving_;
    std::vector<Entry> entries_;
    Motion motion_;
};

} // namespace pierwick
