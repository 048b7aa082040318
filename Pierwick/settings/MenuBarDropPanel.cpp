/*
 * Paints a faint rounded tint behind a row from a sibling widget. The row's move, resize,
 * visibility, parent and stacking events, seen through an event filter, and a refresh when the
 * amount changes all lead to follow, which works out place, order and visibility afresh.
 */
#include "MenuBarDropPanel.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace pierwick {

MenuBarDropPanel::MenuBarDropPanel(QWidget& row, std::function<double()> amount)
    : QWidget(row.parentWidget()), row_(row), amount_(std::move(amount)) {
    setObjectName(QStringLiteral("dropPanel"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    row_.installEventFilter(this);
    follow();
}

void MenuBarDropPanel::refresh() {
    follow();
    update();
}

bool MenuBarDropPanel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Beside the row, under it, on its place widened to both sides.
void MenuBarDropPanel::follow() {
    // Geometry and stacking count only among siblings, so a row put into another parent takes the
    // panel along. setParent hides the panel until setVisible below.
    if (parentWidget() != row_.parentWidget()) setParent(row_.parentWidget());
    setGeometry(row_.geometry().adjusted(-kReach, 0, kReach, 0));
    const bool shown = !row_.isHidden() && amount_() > 0;
    if (shown) stackUnder(&row_);
    setVisible(shown);
}

void MenuBarDropPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    // Full amount gives an alpha of 0.1, half of it 0.05.
    fill.setAlphaF(static_cast<float>(0.1 * amount_()));
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(panel, fill);
}

} // namespace pierwick
