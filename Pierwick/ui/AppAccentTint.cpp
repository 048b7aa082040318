#include "Pierwick/ui/AppAccentTint.h"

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
    if (auto rgb = Accents::color(accent_.choice()))
        palette.setColor(QPalette::Highlight, QColor::fromRgb(static_cast<QRgb>(*rgb)));
    else
        palette.setColor(QPalette::Highlight, QApplication::palette().color(QPalette::Highlight));
    content_.setPalette(palette);
}

} // namespace pierwick
