#pragma once
// The "Send Feedback" window's content: the kind of feedback, the message, an optional reply
// address and "Send"; after a successful send, a short thank-you. Closing it empties the form.

#include "FeedbackForm.h"

#include <QWidget>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace pierwick {

class FeedbackView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWidth = 460;

    explicit FeedbackView(FeedbackService::Context context, QWidget* parent = nullptr);

    FeedbackForm& form() { return form_; }
    QPushButton& sendButton() { return *send_; }

  protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QWidget* buildForm();
    QWidget* buildThanks();
    void styleControls();
    // Shows the form's state; called after any change of it.
    void refresh();

    FeedbackForm form_;
    QWidget* formPane_ = nullptr;
    QWidget* thanksPane_ = nullptr;
    QButtonGroup* categories_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLabel* footnote_ = nullptr;
    QWidget* errorRow_ = nullptr;
    QLabel* errorIcon_ = nullptr;
    QLabel* errorText_ = nullptr;
    QPushButton* send_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* done_ = nullptr;
    QLabel* thanksIcon_ = nullptr;
    QLabel* replyLine_ = nullptr;
    std::vector<Subscription> subscriptions_;
};

} // namespace pierwick
