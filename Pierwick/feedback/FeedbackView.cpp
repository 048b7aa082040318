/*
 * Builds the feedback window and keeps it in step with a FeedbackForm. Edits and clicks write into
 * the form's observables, their observers call refresh(), and refresh() copies the whole state
 * back to the widgets. The widgets thus hold no state of their own that matters, and a change made
 * by the form, such as a reset, shows the same way as typing does. Two panes share the window, the
 * form and the thanks, and `sent` decides which is visible. Hiding the window resets the form.
 */
#include "FeedbackView.h"

#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/SystemSymbol.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace pierwick {

namespace {

// Works on a copy of the font, so the widget's own font stays as it is.
QFont sized(QFont font, qreal points, QFont::Weight weight = QFont::Normal) {
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QLabel* label(const QString& text, const QFont& font, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // Without this QLabel guesses the format and could read text that looks like markup as rich
    // text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    return l;
}

const QColor kRed(0xFF, 0x3B, 0x30);
const QColor kGreen(0x34, 0xC7, 0x59);

} // namespace

FeedbackView::FeedbackView(FeedbackService::Context context, QWidget* parent)
    : QWidget(parent), form_(context) {
    setWindowTitle("Send Feedback");
    setObjectName("feedback");
    setFixedWidth(kWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(label("Send Feedback", sized(font(), 20, QFont::Bold), this));
    auto* intro =
        new Caption("What's working, what's broken, what you'd like. It goes straight to me.", this);
    intro->setFont(sized(font(), 12));
    header->addWidget(intro);
    column->addLayout(header);

    // Both panes must exist before the observers are added, because refresh() touches widgets of
    // both.
    column->addWidget(formPane_ = buildForm());
    column->addWidget(thanksPane_ = buildThanks());
    column->addStretch();
    // Comes before the first refresh(), since the sheet's padding and minimum sizes count in the
    // height measured there.
    styleControls();

    // One handler serves the six observables: refresh() sets everything anew, so it needn't know
    // which of them changed.
    for (ObservableBase* state : std::initializer_list<ObservableBase*>{
             &form_.category, &form_.message, &form_.email, &form_.sending, &form_.sent, &form_.error})
        subscriptions_.push_back(state->observe([this] { refresh(); }));
    refresh();
}

QWidget* FeedbackView::buildForm() {
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* picker = new QWidget(pane);
    picker->setAccessibleName("Type");
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the others.
    categories_ = new QButtonGroup(picker);
    for (auto category : allCases<FeedbackService::Category>()) {
        // The label is a string_view, so its length is passed along instead of relying on a
        // terminating zero.
        auto* segment =
            new QPushButton(QString::fromUtf8(FeedbackService::label(category).data(),
                                              static_cast<int>(FeedbackService::label(category).size())),
                            picker);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setObjectName("segment");
        // The enum's number serves as the button's id: bug is 1. The click handler casts the id
        // back, and refresh() finds the button by it.
        categories_->addButton(segment, static_cast<int>(category));
        segments->addWidget(segment, 1);
    }
    // idClicked comes from clicks, not from setChecked(), so refresh() can check a segment without
    // writing to the form again.
    QObject::connect(categories_, &QButtonGroup::idClicked, this,
                     [this](int id) { form_.category.set(static_cast<FeedbackService::Category>(id)); });
    column->addWidget(picker);

    message_ = new QPlainTextEdit(pane);
    message_->setObjectName("message");
    message_->setFont(sized(font(), 13));
    message_->setPlaceholderText("What's on your mind?");
    message_->setMinimumHeight(150);
    // Tab moves on to the e-mail field instead of typing a tab into the message.
    message_->setTabChangesFocus(true);
    QObject::connect(message_, &QPlainTextEdit::textChanged, this,
                     [this] { form_.message.set(message_->toPlainText().toStdString()); });
    column->addWidget(message_);

    email_ = new QLineEdit(pane);
    email_->setPlaceholderText("Email (optional — if you'd like a reply)");
    QObject::connect(email_, &QLineEdit::textChanged, this,
                     [this](const QString& text) { form_.email.set(text.toStdString()); });
    column->addWidget(email_);

    footnote_ = new Caption(QString::fromStdString(form_.footnote()), pane);
    column->addWidget(footnote_);

    // Icon and text sit in one widget, so refresh() can show or hide them together.
    errorRow_ = new QWidget(pane);
    auto* errorLine = new QHBoxLayout(errorRow_);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorLine->setSpacing(6);
    errorIcon_ = new QLabel(errorRow_);
    errorIcon_->setPixmap(
        SystemSymbol::pixmap("exclamationmark.triangle.fill", 12, kRed, devicePixelRatioF()));
    errorLine->addWidget(errorIcon_, 0, Qt::AlignTop);
    errorText_ = new Caption({}, kRed, errorRow_);
    // Selectable, so that the user can copy the error text.
    errorText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    errorLine->addWidget(errorText_, 1);
    column->addWidget(errorRow_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton("Cancel", pane);
    cancel->setAutoDefault(false);
    // Closing hides the window, and hideEvent() then resets the form; no reset is needed here.
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    buttons->addWidget(cancel);
    send_ = new QPushButton("Send", pane);
    send_->setObjectName("prominent");
    send_->setAutoDefault(false);
    progress_ = new QProgressBar(send_);
    // An empty range turns the bar into a busy indicator, as the progress of a send isn't known.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(28, 6);
    // The layout lies inside the button and centres the bar where the title was; refresh() empties
    // the title while sending.
    auto* inside = new QHBoxLayout(send_);
    inside->addWidget(progress_, 0, Qt::AlignCenter);
    QObject::connect(send_, &QPushButton::clicked, this, [this] { form_.send(); });
    buttons->addWidget(send_);
    column->addLayout(buttons);

    // Command-Return sends, but only while "Send" could be pressed.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // The visibility test matters after a success: the message is still in the form, so "Send"
    // stays enabled behind the thanks pane, and the shortcut would otherwise send the same message
    // twice.
    QObject::connect(shortcut, &QShortcut::activated, this, [this] {
        if (send_->isEnabled() && formPane_->isVisible()) form_.send();
    });
    return pane;
}

QWidget* FeedbackView::buildThanks() {
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(14);
    thanksIcon_ = new QLabel(pane);
    thanksIcon_->setPixmap(SystemSymbol::pixmap("checkmark.circle.fill", 40, kGreen, devicePixelRatioF()));
    column->addWidget(thanksIcon_, 0, Qt::AlignHCenter);
    column->addWidget(label("Thanks — sent.", sized(font(), 15, QFont::DemiBold), pane), 0, Qt::AlignHCenter);
    // Starts empty; refresh() fills it when an address was left and hides it otherwise.
    replyLine_ = new Caption({}, pane);
    replyLine_->setAlignment(Qt::AlignHCenter);
    column->addWidget(replyLine_);
    done_ = new QPushButton("Done", pane);
    done_->setObjectName("prominent");
    done_->setDefault(true);
    QObject::connect(done_, &QPushButton::clicked, this, [this] { close(); });
    column->addWidget(done_, 0, Qt::AlignHCenter);
    return pane;
}

// Builds the style sheet from the current palette, so it must run again when the palette changes.
// The selectors match the object names given while building ("message", "prominent", "segment");
// renaming a widget there drops its style here.
void FeedbackView::styleControls() {
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.05);
    QColor edge = Caption::secondary(palette());
    edge.setAlphaF(0.25);
    QString accent = palette().color(QPalette::Highlight).name();
    QString onAccent = palette().color(QPalette::HighlightedText).name();
    QString sheet =
        QString("QPlainTextEdit#message { background: %1; border: 1px solid %2; border-radius: 8px;"
                " padding: 6px; }"
                "QPushButton#prominent { background: %3; color: %4; border-radius: 6px;"
                " padding: 4px 16px; min-width: 48px; min-height: 18px; }"
                "QPushButton#prominent:disabled { background: %2; }"
                "QPushButton#segment:checked { background: %3; color: %4; }")
            .arg(fill.name(QColor::HexArgb), edge.name(QColor::HexArgb), accent, onAccent);
    // Setting the sheet may change palettes again; only a different accent restyles.
    if (styleSheet() != sheet) setStyleSheet(sheet);
}

// Brings the widgets in line with the form. It runs on changes to the form, including those caused
// by typing, so it must be harmless to repeat.
void FeedbackView::refresh() {
    bool sent = form_.sent.get();
    // One pane is visible at a time. A hidden widget takes no room in the layout, so the height
    // set at the end fits the pane that shows.
    formPane_->setVisible(!sent);
    thanksPane_->setVisible(sent);

    categories_->button(static_cast<int>(form_.category.get()))->setChecked(true);
    auto message = QString::fromStdString(form_.message.get());
    // Written only when different: after a keystroke the texts already agree, and setting the text
    // again would move the cursor and clear the undo history.
    if (message_->toPlainText() != message) message_->setPlainText(message);
    auto email = QString::fromStdString(form_.email.get());
    // The same guard as for the message; setText() would put the cursor at the end while the user
    // edits in the middle.
    if (email_->text() != email) email_->setText(email);
    footnote_->setText(QString::fromStdString(form_.footnote()));

    const auto& error = form_.error.get();
    errorRow_->setVisible(error.has_value());
    errorText_->setText(error ? QString::fromStdString(*error) : QString());

    bool sending = form_.sending.get();
    // canSend() is false during a send, so the button is disabled for as long as the bar runs in
    // it.
    send_->setEnabled(form_.canSend());
    send_->setText(sending ? QString() : QString("Send"));
    progress_->setVisible(sending);

    auto reply = form_.replyLine();
    replyLine_->setVisible(reply.has_value());
    replyLine_->setText(reply ? QString::fromStdString(*reply) : QString());
    // The field or button that had the focus is now hidden, so "Done" takes it.
    if (sent) done_->setFocus();

    // The height follows the content; the width stays fixed.
    setFixedHeight(layout()->totalHeightForWidth(kWidth));
}

void FeedbackView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for instance when the window is minimized,
    // and must keep the draft. Cancel, Done and other closing hide the widget from within the
    // program and clear it. A send still running then goes on without showing its result.
    if (!event->spontaneous()) form_.reset();
}

void FeedbackView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The accent tint changes the palette: the prominent buttons follow it.
    if (event->type() == QEvent::PaletteChange) styleControls();
}

} // namespace pierwick
