#pragma once
// A label whose text wraps at the width it is given. While a window is built and shown its layouts ask
// a wrapped label's height for the same few widths many times over, and each answer lays the whole
// text out again; this one remembers its answers for as long as the text and everything that shapes
// its layout stay the same.

#include <QLabel>

#include <map>

namespace pierwick {

class WrappingLabel : public QLabel {
    Q_OBJECT

  public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  private:
    // What the label's text layout depends on.
    struct Shape {
        QString text;
        QFont font;
        Qt::TextFormat format = Qt::PlainText;
        Qt::Alignment alignment;
        bool wrap = true, buddy = false; // a buddy hides the "&" of its mnemonic
        int margin = 0, indent = 0, maximumWidth = 0, dpiX = 0, dpiY = 0;
        QMargins contents;
        QSizePolicy policy;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;
    // Forgets the answers when the shape changed since they were worked out.
    void check() const;

    mutable Shape shape_;
    mutable std::map<int, int> heights_; // width → height
    mutable QSize hint_, minimumHint_;
};

} // namespace pierwick
