#pragma once
// The widgets of one box layout moving to new places together, and the widget that holds the layout
// growing or shrinking to its new height with them, so what lies below it glides along rather than
// jumping. Before a change the owner notes where each shown widget stands and how tall the holder is
// (capture); after it, play() lays the layout out at the holder's new height and slides every widget
// that was there from its old place to its new one, while widgets new to the layout fade in and those
// taken out of it (leave) fade out where they stood, and the holder's height goes from the old to the
// new, along the given timing on the main loop. Meanwhile the layout leaves its widgets to the motion.
// At the end the layout places everything itself again and the widgets that left are deleted.

#include "Motion.h"

#include <QPoint>
#include <QPointer>

#include <QSize>

#include <map>
#include <optional>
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

    // Where each shown widget of the layout stands now, and the holder's height (mid-motion: as seen).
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
    // Drops the motion's effects and gives the layout its widgets and the holder its height back;
    // widgets that were leaving are deleted.
    void release();
    QWidget& holder() const;

    QBoxLayout& layout_;
    std::map<QWidget*, QPoint> captured_;
    std::vector<QPointer<QWidget>> leaving_;
    std::vector<Entry> entries_;
    int heightFrom_ = 0;
    int heightTo_ = 0;
    // The holder's own bounds while the motion sets its height.
    std::optional<std::pair<QSize, QSize>> heldBounds_;
    Motion motion_;
};

} // namespace pierwick
