/*
 * Shows each state of an update check in one reused window. The show methods turn a state into
 * texts, button actions and a close action, and present puts these into widgets built on first
 * use. A button press and closing the window both end in finish, so a state reports at most one
 * outcome. Showing a new state replaces the earlier close action without running it.
 */
#include "Pierwick/updates/UpdateWindow.h"

#include "Pierwick/ui/WindowFront.h"
#include "Pierwick/updates/UpdateText.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pierwick {

namespace {
QString plain(const std::string& text) {
    return QString::fromStdString(UpdateText::line(text));
}
} // namespace

UpdateWindow::UpdateWindow(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setWindowTitle("Software Update");
    setMinimumWidth(420);
}

void UpdateWindow::build() {
    // The heading stands for all four widgets, which are made together.
    if (heading_) return;
    heading_ = new QLabel;
    message_ = new QLabel;
    notes_ = new QPlainTextEdit;
    buttons_ = new QDialogButtonBox;
    for (QLabel* label : {heading_, message_}) {
        // A QLabel otherwise guesses the format and could render feed text as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    QFont font = heading_->font();
    font.setBold(true);
    heading_->setFont(font);
    notes_->setReadOnly(true);
    notes_->setMinimumHeight(160);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(message_);
    layout->addWidget(notes_);
    layout->addWidget(buttons_);
}

void UpdateWindow::present(const QString& heading, const QString& message, const QString& notes,
                           std::vector<Button> buttons, std::function<void()> onClose) {
    build();
    heading_->setText(heading);
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    notes_->setPlainText(notes);
    notes_->setVisible(!notes.isEmpty());
    // Deletes the earlier state's buttons, and their connections go with them.
    buttons_->clear();
    for (auto& button : buttons) {
        // Titles are fixed texts of this window; none carries a mnemonic.
        QPushButton* b = buttons_->addButton(button.title, QDialogButtonBox::ActionRole);
        connect(b, &QPushButton::clicked, this,
                [this, action = std::move(button.action)] { finish(action); });
    }
    onClose_ = std::move(onClose);
    WindowFront::bring(*this);
}

// The close action is cleared and the window hidden before `action` runs, because `action` may
// show the next state; doing it afterwards would wipe that state's close action and hide its
// window. `action` is taken by value, since presenting a new state deletes the button whose
// connection holds the original.
void UpdateWindow::finish(std::function<void()> action) {
    onClose_ = nullptr;
    hide();
    if (action) action();
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Empty when the state has already been answered; finish then only hides the window.
    finish(std::exchange(onClose_, nullptr));
}

void UpdateWindow::showChecking(std::function<void()> cancel) {
    present("Checking for updates\u2026", {}, {}, {{"Cancel", cancel}}, cancel);
}

void UpdateWindow::showUpdate(const UpdateFeed::Item& item, const std::string& currentVersion,
                              std::function<void(Choice)> done) {
    auto later = [done] { done(Choice::later); };
    // Both versions go into one arg call, which replaces them in a single pass, so a "%2" inside
    // the feed's version is not expanded.
    present("A new version of Pierwick is available",
            QString("Pierwick %1 is available; you have %2.")
                .arg(plain(item.shortVersion), plain(currentVersion)),
            QString::fromStdString(UpdateText::notes(item.notes)),
            {{"Download\u2026", [done] { done(Choice::download); }}, {"Later", later}}, later);
}

void UpdateWindow::showUpToDate(const std::string& currentVersion, std::function<void()> done) {
    present("You\u2019re up to date",
            QString("Pierwick %1 is the newest version.").arg(plain(currentVersion)), {}, {{"OK", done}},
            done);
}

void UpdateWindow::showError(const std::string& message, std::function<void()> done) {
    present("Update check failed", QString::fromStdString(message), {}, {{"OK", done}}, done);
}

// This and the readers below give empty results until the first state has been shown, as the
// widgets don't exist before that.
QString UpdateWindow::heading() const {
    return heading_ ? heading_->text() : QString();
}
QString UpdateWindow::message() const {
    return message_ ? message_->text() : QString();
}
QString UpdateWindow::notes() const {
    return notes_ ? notes_->toPlainText() : QString();
}

QStringList UpdateWindow::buttons() const {
    QStringList titles;
    if (buttons_)
        for (auto* b : buttons_->buttons())
            titles << b->text();
    return titles;
}

bool UpdateWindow::press(const QString& title) {
    if (!buttons_) return false;
    for (auto* b : buttons_->buttons()) {
        if (b->text() != title) continue;
        b->click();
        // Leaves the loop at once: click runs the action synchronously, and that may delete the
        // buttons being walked.
        return true;
    }
    return false;
}

} // namespace pierwick
