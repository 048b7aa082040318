#pragma once
// The field in which the user sets a global key combination by pressing it. It shows the current
// combination; a click arms it ("Press keys…"); the next key press with at least one of Command,
// Shift, Option or Control becomes the new combination and is committed; Escape, a second click or
// another control taking the focus disarms it without a change. While armed it takes every key
// press and modifier change in its own window while that window is active, so menu shortcuts do not
// fire; other windows of the app type as usual.

#include "Pierwick/access/Hotkey.h"

#include "Platform/KeyboardLayout.h"
#include "Platform/Sound.h"

#include <QWidget>

#include <functional>

namespace pierwick {

class Accent;

class ShortcutRecorder : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWidth = 140;
    static constexpr int kHeight = 24;
    // Left Arrow with Control and Option, until the owner sets its value.
    static constexpr Hotkey::Combination kInitial{
        platform::KeyCode::leftArrow, platform::HotKeyModifiers::control | platform::HotKeyModifiers::option};

    ShortcutRecorder(platform::KeyboardLayout& layout, platform::Sound& sound, Accent& accent,
                     QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    Hotkey::Combination combination() const { return combination_; }
    // Shows `combination`; an armed field stays armed.
    void setCombination(Hotkey::Combination combination);
    bool isRecording() const { return recording_; }
    // The text drawn: "Press keys…" while armed, else the combination's display text.
    QString text() const;

    // Called once with each committed combination.
    std::function<void(Hotkey::Combination)> onCommit;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setRecording(bool on);
    // Takes or gives back the application's key events.
    void watchKeys(bool on);
    bool takesKeysFor(QObject* watched) const;
    void handleKeyPress(const QKeyEvent& event);
    QColor accentColor() const;

    platform::KeyboardLayout& layout_;
    platform::Sound& sound_;
    Accent& accent_;
    Hotkey::Combination combination_ = kInitial;
    bool recording_ = false;
    bool watching_ = false;
};

} // namespace pierwick
