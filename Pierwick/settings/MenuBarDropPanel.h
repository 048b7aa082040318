#pragma once
// The tinted panel behind a Menu Bar row that is a drag's drop target. It reaches past the row on the
// left and the right, which the row can't paint itself, so it is a widget of its own: a sibling lying
// just under the row, kept on the row's place wherever the layout or a motion puts it, and shown only
// while the row is and the highlight is in.

#include <QWidget>

#include <functional>

namespace pierwick {

class MenuBarDropPanel : public QWidget {
    Q_OBJECT

  public:
    // How far the panel reaches past each side of the row, in points.
    static constexpr int kReach = 6;

    // `amount` tells how far the highlight has come in: 0 to 1.
    MenuBarDropPanel(QWidget& row, std::function<double()> amount);
    // Shows the amount as it is now.
    void refresh();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void follow();

    QWidget& row_;
    std::function<double()> amount_;
};

} // namespace pierwick
