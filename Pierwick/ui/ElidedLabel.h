#pragma once
// A one-line label that ends its text in "…" when it is given less room than the text needs. It asks
// for the whole text's width, and takes less.

#include <QLabel>

namespace pierwick {

class ElidedLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void elide();

    QString full_;
};

} // namespace pierwick
