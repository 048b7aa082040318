/*
 * Shows the accent choices as a row of round swatches and keeps their marks in step with the
 * shared Accent. A click only writes the choice to the Accent; the picker's subscription then
 * hears the change and updates the mark on every swatch. The swatches and the subscription hold
 * the Accent by reference, so it must outlive the picker.
 */
#include "AccentPicker.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>

namespace pierwick {

AccentSwatch::AccentSwatch(Accent& accent, AccentChoice choice, QWidget* parent)
    : ChoiceButton(parent), accent_(accent), choice_(choice) {
    setFixedSize(18, 18);
    // The picker's observer reports later changes only, so the starting mark is set here.
    setChosen(accent_.choice() == choice_);
    const QString name = QString::fromStdString(Accents::displayName(choice));
    setToolTip(choice == AccentChoice::system ? QStringLiteral("System (your Mac's accent color)") : name);
    setAccessibleName(name);
    connect(this, &QAbstractButton::clicked, this, [this] { accent_.setChoice(choice_); });
}

void AccentSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0, 0, 18, 18);
    const QColor platformAccent = QApplication::palette().color(QPalette::Highlight);
    // A choice with a colour of its own is a filled disc. One without is a pale disc, a quarter
    // opaque, ringed in the palette's highlight colour.
    if (auto rgb = Accents::color(choice_)) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(static_cast<QRgb>(*rgb)));
        p.drawEllipse(face);
    } else {
        QColor fill = platformAccent;
        fill.setAlphaF(0.25);
        p.setBrush(fill);
        p.setPen(QPen(platformAccent, 1.5));
        // A pen straddles its outline, so half of its 1.5 width is taken off each side: the
        // ellipse runs from 0.75 to 17.25 and the stroke ends exactly at 0 and 18, unclipped.
        p.drawEllipse(face.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    if (isSelectedSwatch()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 230), 2));
        // The ring marking the choice is 18 - 4 - 4 = 10 pixels across, inside the disc.
        p.drawEllipse(face.adjusted(4, 4, -4, -4));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 38), 0.5));
    p.drawEllipse(face.adjusted(0.25, 0.25, -0.25, -0.25));
}

AccentPicker::AccentPicker(Accent& accent, QWidget* parent) : QWidget(parent) {
    markSettings(*this, {Accents::kKey});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    for (std::string_view name : EnumNames<AccentChoice>::names) {
        // The names come from the enum itself, so each converts back and the result is
        // dereferenced unchecked below. Their order is the order of the swatches.
        auto choice = fromRaw<AccentChoice>(std::string(name));
        auto* swatch = new AccentSwatch(accent, *choice, this);
        swatches_.push_back(swatch);
        row->addWidget(swatch);
        if (*choice == AccentChoice::system) {
            auto* divider = new QFrame(this);
            divider->setFrameShape(QFrame::VLine);
            divider->setFixedHeight(14);
            row->addWidget(divider);
        }
    }
    row->addStretch();
    // Only a change of the choice redraws; storing the same choice again does not.
    subscription_ = accent.choiceObservable().observe([this, &accent] {
        // Visits every swatch, since a change clears one mark and sets another.
        for (auto* swatch : swatches_)
            swatch->setChosen(accent.choice() == swatch->choice());
    });
}

} // namespace pierwick
