#pragma once
// Keeps a label's text in the secondary colour of what holds it: worked out again whenever the holder's
// palette changes (a light/dark switch, an accent tint) or the label moves to another holder, and
// dimmed while the label is disabled. A palette switch reaches the widgets in no set order, so the
// label may hear of it before its holder has the new palette: the holder's own change is watched too.
// A widget that draws more than its text from its holder's palette (a symbol beside the text, a
// picture in the text colour) is handed that palette instead, at first and after every change.
// A child of the label; deleting it leaves the colour as it last was.

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace pierwick {

class SecondaryTextColor : public QObject {
    Q_OBJECT

  public:
    explicit SecondaryTextColor(QWidget& label);
    SecondaryTextColor(QWidget& widget, std::function<void(const QPalette& holder)> repaint);
    ~SecondaryTextColor() override;

    // The secondary text colour of `palette`.
    static QColor of(const QPalette& palette);
    // Sets the label's text colour, dimmed while it is disabled.
    static void paint(QWidget& label, const QColor& color);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow();

    QWidget& label_;
    std::function<void(const QPalette&)> repaint_;
    QPointer<QWidget> holder_;
};

} // namespace pierwick
