#pragma once
// The update framework's window: progress of a check, the update found with its release notes, or
// the result. Texts from the feed are shown as plain text, bounded; closing the window counts as
// "Cancel" or "Later".

#include "Pierwick/updates/UpdatePresenter.h"

#include <QWidget>

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;

namespace pierwick {

class UpdateWindow final : public QWidget, public UpdatePresenter {
    Q_OBJECT

  public:
    explicit UpdateWindow(QWidget* parent = nullptr);

    void showChecking(std::function<void()> cancel) override;
    void showUpdate(const UpdateFeed::Item& item, const std::string& currentVersion,
                    std::function<void(Choice)> done) override;
    void showUpToDate(const std::string& currentVersion, std::function<void()> done) override;
    void showError(const std::string& message, std::function<void()> done) override;

    // What is shown, for looking at it and for tests.
    QString heading() const;
    QString message() const;
    QString notes() const;
    QStringList buttons() const;
    // Presses the button titled `title`; false when there is none.
    bool press(const QString& title);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Button {
        QString title;
        std::function<void()> action;
    };
    // Shows one state; `onClose` runs when the window is closed instead of a button pressed.
    void present(const QString& heading, const QString& message, const QString& notes,
                 std::vector<Button> buttons, std::function<void()> onClose);
    // Hides the window and runs `action` (at most one per state).
    void finish(std::function<void()> action);
    // Makes the window's contents when it is first shown: an app that never checks never builds them.
    void build();

    QLabel* heading_ = nullptr;
    QLabel* message_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    std::function<void()> onClose_;
};

} // namespace pierwick
