/*
 * Turns a press and a move on the widget into a text drag, and passes text drags that arrive to
 * the callbacks its owner sets. The press point is stored first; a left-button move far enough
 * from it starts the drag if a key is set. Entering, leaving and dropping report through hover and
 * drop, either of which may be unset.
 */
#include "MenuBarDropArea.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>

namespace pierwick {

namespace {
bool dragging = false;
} // namespace

MenuBarDropArea::MenuBarDropArea(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
}

bool MenuBarDropArea::isDragging() {
    return dragging;
}

void MenuBarDropArea::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->position().toPoint();
}

void MenuBarDropArea::mouseMoveEvent(QMouseEvent* event) {
    if (!dragKey || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setText(QString::fromStdString(*dragKey));
    drag->setMimeData(mime);
    if (dragImage) drag->setPixmap(dragImage());
    // exec returns when the drag is over, so the flag also holds while drop handlers run inside
    // it.
    dragging = true;
    drag->exec(Qt::MoveAction);
    dragging = false;
}

void MenuBarDropArea::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText()) return;
    event->acceptProposedAction();
    if (hover) hover(true);
}

void MenuBarDropArea::dragLeaveEvent(QDragLeaveEvent*) {
    if (hover) hover(false);
}

void MenuBarDropArea::dropEvent(QDropEvent* event) {
    // No leave event follows a drop, so the hover has to end here.
    if (hover) hover(false);
    std::optional<std::string> dropped;
    if (event->mimeData()->hasText() && !event->mimeData()->text().isEmpty())
        dropped = event->mimeData()->text().toStdString();
    if (drop && drop(dropped))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace pierwick
