#include "ShortcutRecorder.h"

#include "Pierwick/ui/Accent.h"
#include "Pierwick/ui/AccentColor.h"
#include "Pierwick/ui/SettingsForm.h"
#include "ShortcutRecorderKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace pierwick {

ShortcutRecorder::ShortcutRecorder(platform::KeyboardLayout& layout, platform::Sound& sound, Accent& accent,
                                   QWidget* parent)
    : QWidget(parent), layout_(layout), sound_(sound), accent_(accent) {
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("Shortcut"));
}

ShortcutRecorder::~ShortcutRecorder() {
    watchKeys(false);
}

void ShortcutRecorder::setCombination(Hotkey::Combination combination) {
    if (combination == combination_) return;
    combination_ = combination;
    update();
}

QString ShortcutRecorder::text() const {
    if (recording_) return QStringLiteral("Press keys…");
    return QString::fromStdString(combination_.displayString(layout_));
}

void ShortcutRecorder::setRecording(bool on) {
    recording_ = on;
    if (!on) watchKeys(false);
    update();
}

void ShortcutRecorder::watchKeys(bool on) {
    if (on == watching_) return;
    watching_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setRecording(!recording_);
    if (!recording_) return;
    setFocus(Qt::MouseFocusReason);
    watchKeys(true);
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Another control of the window took the focus; the window itself going inactive, or a popup
    // opening, leaves the field as it is.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        setRecording(false);
}

bool ShortcutRecorder::takesKeysFor(QObject* watched) const {
    // Only keys typed into this field's own window while it is the active one; other windows of the
    // app go on as usual.
    if (!isActiveWindow()) return false;
    if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window() == window();
    if (auto* handle = qobject_cast<QWindow*>(watched)) return handle == window()->windowHandle();
    return false;
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (!recording_ || !takesKeysFor(watched)) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so no menu or window shortcut fires for this key.
        event->accept();
        return true;
    case QEvent::KeyPress:
        handleKeyPress(static_cast<QKeyEvent&>(*event));
        return true;
    case QEvent::KeyRelease:
        // A modifier let go is a modifier change: swallowed like the press.
        return ShortcutRecorderKeys::isModifierKey(static_cast<QKeyEvent*>(event)->key());
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ShortcutRecorder::handleKeyPress(const QKeyEvent& event) {
    // A modifier pressed alone only changes the flags: nothing to record yet.
    if (ShortcutRecorderKeys::isModifierKey(event.key())) return;
    auto code = ShortcutRecorderKeys::keyCode(event.key(), layout_);
    if (code == platform::KeyCode::escape) {
        setRecording(false);
        return;
    }
    const platform::HotKeyModifiers mask = ShortcutRecorderKeys::modifiers(event.modifiers()).carbonFlags();
    // A key without a modifier, or one the layout cannot name, cannot be a hot key.
    if (mask == platform::HotKeyModifiers::none || !code) {
        sound_.beep();
        return;
    }
    combination_ = {*code, mask};
    setRecording(false);
    if (onCommit) onCommit(combination_);
}

QColor ShortcutRecorder::accentColor() const {
    return pierwick::accentColor(accent_.choice(), QApplication::palette().color(QPalette::Highlight));
}

void ShortcutRecorder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);

    const QPalette& p = palette();
    QColor fill, stroke;
    if (recording_) {
        fill = accentColor();
        fill.setAlphaF(0.15);
        stroke = accentColor();
    } else {
        fill = p.color(QPalette::WindowText);
        fill.setAlphaF(0.08);
        stroke = p.color(QPalette::WindowText);
        stroke.setAlphaF(0.2);
    }
    painter.fillPath(path, fill);
    painter.setPen(QPen(stroke, recording_ ? 2 : 1));
    painter.drawPath(path);

    // The system font at 12 of the 13 points it has in the rest of the form.
    QFont font = scaledFont(this->font(), 12.0 / 13.0);
    font.setWeight(recording_ ? QFont::Normal : QFont::DemiBold);
    painter.setFont(font);
    QColor textColor = p.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    if (recording_) textColor.setAlphaF(0.55);
    painter.setPen(textColor);
    painter.drawText(box, Qt::AlignCenter, text());
}

} // namespace pierwick
