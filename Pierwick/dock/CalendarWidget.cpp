/*
 * Builds the calendar preview once, in the constructor, as one of three layouts: an access button,
 * a line saying there are no events, or a row per event. The text under each title comes from
 * CalendarEventSubtitle, which localeSubtitle() equips with Qt's locale formatting. The widget has
 * no way to update itself, so changed events, access or time call for a new one.
 */
#include "CalendarWidget.h"

#include "Pierwick/ui/ElidedLabel.h"
#include "Pierwick/ui/ScaledFont.h"
#include "Pierwick/ui/SecondaryTextColor.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace pierwick {

namespace {

// Keeps milliseconds, dropping finer fractions, and yields a date and time in the system's time
// zone.
QDateTime local(double moment) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(moment * 1000));
}

// The locale's short time form held to hours and minutes: some locales' short form (the C locale's
// "HH:mm:ss" among them) carries seconds.
QString hoursAndMinutes(const QLocale& locale) {
    // Matches the seconds with the separator before them and any fraction after them, so
    // "HH:mm:ss" becomes "HH:mm" and "h:mm:ss AP" becomes "h:mm AP". The expression is compiled
    // once.
    static const QRegularExpression seconds(QStringLiteral("[:.]?ss?(?:[.,]z+)?"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

QLabel* secondaryLabel(const QString& text, QWidget* parent, qreal scale) {
    auto* label = new QLabel(text, parent);
    // Without this, Qt would guess the format and could render text that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    new SecondaryTextColor(*label);
    label->setFont(scaledFont(label->font(), scale));
    return label;
}

} // namespace

// Both functions create their QLocale when called, so they follow the default locale of that
// moment, not of the time the subtitle object was made.
CalendarEventSubtitle CalendarWidget::localeSubtitle() {
    return {[](double t) {
                return QLocale().dayName(local(t).date().dayOfWeek(), QLocale::LongFormat).toStdString();
            },
            [](double t) {
                const QLocale locale;
                return locale.toString(local(t).time(), hoursAndMinutes(locale)).toStdString();
            }};
}

std::string CalendarWidget::subtitle(const CalendarEventInfo& event, double now) {
    return localeSubtitle()(event, now);
}

CalendarWidget::CalendarWidget(const std::vector<CalendarEventInfo>& events, bool isAuthorized,
                               std::function<void()> onRequestAccess, double now, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    setMinimumWidth(240);
    // Access is tested before the events, so without it any events passed in are ignored and an
    // empty list is not mistaken for a free week.
    if (!isAuthorized) {
        auto* button = new QPushButton(tr("Show Upcoming Events…"), this);
        // The lambda holds its own copy of the callback, which may be empty; a click then does
        // nothing.
        connect(button, &QPushButton::clicked, this, [onRequestAccess] {
            if (onRequestAccess) onRequestAccess();
        });
        column->addWidget(button, 0, Qt::AlignLeft);
        return;
    }
    if (events.empty()) {
        column->addWidget(secondaryLabel(tr("No events in the next 7 days"), this, 1.0), 0, Qt::AlignLeft);
        return;
    }
    // One formatter and one `now` serve all rows, so the rows agree on what counts as today or as
    // running.
    const CalendarEventSubtitle subtitleOf = localeSubtitle();
    for (const CalendarEventInfo& event : events) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* bar = new QFrame(this);
        bar->setFixedSize(4, 30);
        const QColor color =
            QColor::fromRgbF(event.color.red, event.color.green, event.color.blue, event.color.alpha);
        // HexArgb puts alpha first, the order Qt style sheets read: opaque red becomes #ffff0000.
        // A plain #rrggbb name would lose the transparency.
        bar->setStyleSheet(
            QString("background-color: %1; border-radius: 2px;").arg(color.name(QColor::HexArgb)));
        row->addWidget(bar, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* title = new ElidedLabel(this);
        title->setFullText(QString::fromStdString(event.title));
        texts->addWidget(title);
        texts->addWidget(secondaryLabel(QString::fromStdString(subtitleOf(event, now)), this, 0.85));
        // The stretch gives the texts all the width left beside the bar.
        row->addLayout(texts, 1);
        column->addLayout(row);
    }
}

} // namespace pierwick
