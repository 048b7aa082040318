#pragma once
// A part of the Menu Bar page's group lists that takes text drops (a dragged item's key) and tells of a
// drag entering and leaving it; a row is also where a drag of its own item starts.

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace pierwick {

class MenuBarDropArea : public QWidget {
    Q_OBJECT

  public:
    explicit MenuBarDropArea(QWidget* parent = nullptr);

    // Set on rows: the key a drag from here carries, and the picture shown under the pointer.
    std::optional<std::string> dragKey;
    std::function<QPixmap()> dragImage;
    // A drag entering (true) or leaving, also a drag the drop will refuse.
    std::function<void(bool entered)> hover;
    // The dropped text (empty when there is none); true when the drop is taken.
    std::function<bool(const std::optional<std::string>&)> drop;

    // Whether a drag started by a row is under way: the lists then keep every row they made.
    static bool isDragging();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QPoint pressedAt_;
};

} // namespace pierwick
