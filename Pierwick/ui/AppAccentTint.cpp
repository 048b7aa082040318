/*
 * Copies the content's palette, changes only the highlight and sets it back, at construction and
 * on each accent change. The fallback comes from the application's palette, as the content's own
 * may already be tinted.
 */
#include "Pierwick/ui/AppAccentTint.h"
#include "Pierwick/ui/AccentColor.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

namespace pierwick {

AppAccentTint::AppAccentTint(QWidget& content, Accent& accent) : content_(content), accent_(accent) {
    apply();
    subscription_ = accent_.choiceObservable().observe([this] { apply(); });
}

void AppAccentTint::apply() {
    QPalette palette = content_.palette();
    palette.setColor(QPalette::Highlight,
                     accentColor(accent_.choice(), QApplication::palette().color(QPalette::Highlight)));
    content_.setPalette(palette);
}

} // namespace pierwick
