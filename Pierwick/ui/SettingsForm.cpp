/*
 * Builds settings pages out of nested box layouts: a page's column takes sections, and a section's
 * column takes its header line, its panel of rows and then its footers. Controls stay in step with
 * their data by themselves: a toggle observes its setting, a live update tracks what it read, and
 * a symbol label keeps a palette follower while its colour is an Ink. Widgets handed to a section
 * or page are owned through Qt's parent tree once they are in its layout.
 */
#include "Pierwick/ui/SettingsForm.h"

#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/ScaledFont.h"
#include "Pierwick/ui/SecondaryTextColor.h"
#include "Pierwick/ui/SystemSymbol.h"
#include "Pierwick/ui/WrappingLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>

namespace pierwick {

namespace {

// The Qt property that names a control's settings.
constexpr const char* kSettingsProperty = "settings";

// The rounded panel behind a section's rows, drawn from the palette rather than a style sheet: a style
// sheet would give the panel a palette of its own, and the accent would no longer reach the rows.
class FormPanel : public QWidget {
    Q_OBJECT

  public:
    explicit FormPanel(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("formPanel")); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Midlight), 1));
        p.setBrush(palette().color(QPalette::Base));
        // Inset by half a pixel so that the one-wide outline lies inside the widget and is not
        // clipped at its edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

LiveUpdate::LiveUpdate(platform::MainLoop& loop, std::function<void()> update)
    : loop_(loop), update_(std::move(update)) {
    run();
}

// The change handler only posts the next run, so update_ is called from the loop and not in the
// middle of the change. Each run tracks afresh, so an observable read only under some condition is
// followed from the run that first reads it.
void LiveUpdate::run() {
    withObservationTracking([this] { update_(); },
                            life_.guard([this] { loop_.post(life_.guard([this] { run(); })); }));
}

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(5);
    // With an empty header there is no header line at all, and header_ stays null.
    if (!header.isEmpty()) {
        auto* title = new QLabel(header, this);
        title->setObjectName(QStringLiteral("sectionHeader"));
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        title->setContentsMargins(4, 0, 0, 0);
        header_ = new QHBoxLayout;
        header_->setContentsMargins(0, 0, 0, 0);
        header_->addWidget(title);
        // Takes up the free width, so an accessory added later ends up at the trailing edge.
        header_->addStretch();
        column_->addLayout(header_);
    }
    auto* panel = new FormPanel(this);
    rows_ = new QVBoxLayout(panel);
    rows_->setContentsMargins(12, 9, 12, 9);
    rows_->setSpacing(7);
    column_->addWidget(panel);
}

QWidget* FormSection::addRow(QWidget* row) {
    rows_->addWidget(row);
    return row;
}

// The row starts without a parent; adding it to the panel's layout gives it one. The control
// likewise becomes a child of the row, so the returned widget is the row and not the control.
QWidget* FormSection::addLabeledRow(const QString& label, QWidget* control) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(label, row));
    line->addStretch();
    line->addWidget(control);
    return addRow(row);
}

void FormSection::setFooter(const QString& text) {
    auto* footer = new Caption(text, this);
    footer->setContentsMargins(4, 0, 4, 0);
    addFooter(footer);
}

// Footers stack below the panel in the order they are added, setFooter() texts among them; a
// second call adds another and replaces nothing.
QWidget* FormSection::addFooter(QWidget* footer) {
    column_->addWidget(footer);
    return footer;
}

// Only for a section made with a non-empty header, since header_ is null otherwise.
QWidget* FormSection::addHeaderAccessory(QWidget* accessory) {
    header_->addWidget(accessory);
    return accessory;
}

SettingsPage::SettingsPage(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A thumb that reads as one on the light page: the default style draws a near-white thumb in a
    // grey groove, so the groove's remainder looked like a second thumb.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 12px; margin: 0; }"
        "QScrollBar::handle:vertical { background: palette(mid); border-radius: 3px; min-height: 28px;"
        " margin: 2px 3px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(20, 16, 20, 20);
    column_->setSpacing(18);
    // This stretch stays the last item and keeps a short page's sections at the top.
    column_->addStretch();
    setWidget(content);
}

FormSection* SettingsPage::addSection(const QString& header) {
    auto* section = new FormSection(header, widget());
    addSection(section);
    return section;
}

void SettingsPage::addSection(FormSection* section) {
    // Goes in just before the closing stretch: with two sections present count() is 3, so the new
    // one lands at index 2.
    column_->insertWidget(column_->count() - 1, section);
}

// Qt also sends show events when a minimised window comes back, so onAppear can run many times for
// one page.
void SettingsPage::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    if (onAppear) onAppear();
}

void SettingsPage::hideEvent(QHideEvent* event) {
    QScrollArea::hideEvent(event);
    if (onDisappear) onDisappear();
}

void markSettings(QWidget& control, std::initializer_list<const char*> keys) {
    QStringList names;
    for (const char* key : keys)
        names.append(QString::fromUtf8(key));
    // Replaces the whole list, so a control with several settings must name them all in one call.
    control.setProperty(kSettingsProperty, names);
}

QStringList markedSettings(const QWidget& control) {
    return control.property(kSettingsProperty).toStringList();
}

// The checkbox keeps references to the setting in both directions, so the setting must outlive it.
SettingToggle::SettingToggle(const QString& title, StoredSetting<bool>& setting, QWidget* parent)
    : QCheckBox(literalText(title), parent) {
    markSettings(*this, {setting.key()});
    // Set before the connection is made, so the initial state is not written back to the setting.
    setChecked(setting.get());
    connect(this, &QCheckBox::toggled, this, [&setting](bool on) {
        // Ends the round trip: a change of the setting checks the box, which emits toggled, and
        // the values then already agree.
        if (setting.get() != on) setting.set(on);
    });
    subscription_ = setting.observe([this, &setting] { setChecked(setting.get()); });
}

ChoiceButton::ChoiceButton(QWidget* parent) : QAbstractButton(parent) {
    // Checkable so that there is a checked state to show; the empty nextCheckState() keeps a click
    // from flipping it.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

LinkButton::LinkButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
}

QSize LinkButton::sizeHint() const {
    // Leaves 4 on the left and right of the centred text and 3 above and below.
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(8, 6);
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Read at every paint, so a new accent shows without any further bookkeeping.
    QColor color = palette().color(QPalette::Highlight);
    if (isDown()) color = color.darker(130);
    p.setPen(color);
    // Without the mnemonic flag an "&" is drawn as it stands, so the text needs no literalText().
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, const Colour& colour, bool small,
                         QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), text_(new WrappingLabel(this)), small_(small) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    line->addWidget(icon_, 0, Qt::AlignTop);
    line->addWidget(text_, 1);
    if (small_) {
        text_->setFont(scaledFont(text_->font(), 0.85));
    }
    set(symbol, text, colour);
}

void SymbolLabel::keepOnOneLine() {
    text_->setWordWrap(false);
    // The fixed policy keeps the layout from stretching or squeezing the label away from its
    // one-line width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void SymbolLabel::set(const QString& symbol, const QString& text, const Colour& colour) {
    symbol_ = symbol;
    text_->setText(text);
    // The old follower goes first, or it would go on redrawing in the previous ink. A fixed colour
    // then leaves follower_ null.
    delete follower_;
    follower_ = nullptr;
    if (const auto* fixed = std::get_if<QColor>(&colour)) {
        draw(*fixed);
        return;
    }
    const Ink ink = std::get<Ink>(colour);
    // The follower calls back from its constructor, so this also does the first draw; symbol_ must
    // be set by then. The ink is captured by value because the callback outlives this call.
    follower_ = new SecondaryTextColor(*this, [this, ink](const QPalette& holder) {
        draw(ink == Ink::text ? holder.color(QPalette::WindowText) : SecondaryTextColor::of(holder));
    });
}

void SymbolLabel::draw(const QColor& color) {
    const int size = small_ ? 12 : 15;
    icon_->setPixmap(SystemSymbol::pixmap(symbol_, size, color, devicePixelRatioF()));
    icon_->setFixedSize(size, size + 2);
    // Only the text child's palette is set. The follower watches this widget and its parent, so
    // drawing does not set it off again.
    SecondaryTextColor::paint(*text_, color);
}

QString literalText(QString text) {
    // "Cut & Paste" becomes "Cut && Paste", which Qt shows with a single "&".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

namespace Colors {
// These colours are fixed: a SymbolLabel given one has no follower and keeps it through a light or
// dark switch.
QColor orange() {
    return QColor(0xF0, 0x8A, 0x00);
}
QColor green() {
    return QColor(0x28, 0xA7, 0x45);
}
QColor red() {
    return QColor(0xE0, 0x30, 0x2A);
}
} // namespace Colors

} // namespace pierwick

#include "SettingsForm.moc"
