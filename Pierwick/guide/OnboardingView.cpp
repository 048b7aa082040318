/*
 * Draws the guide as a fixed-size window with a page area on top and dots and footer buttons
 * below. render() builds page and footer anew from the guide inside an observation-tracking scope,
 * and a change of a value read there posts the next render(); clicks only call the guide or a
 * permission action and reach the screen by that route. A different page slides in through
 * slideTo(), while new state on the same page swaps the widget in place. Code that interrupts a
 * slide must stop transition_ before it drops pages. After the window closes, render() does
 * nothing.
 */
#include "OnboardingView.h"

#include "Pierwick/ui/AppIconPicture.h"
#include "Pierwick/ui/SettingsForm.h"
#include "Pierwick/ui/SystemSymbol.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace pierwick {

namespace {

QFont fontOf(const QWidget* w, int pixels, QFont::Weight weight = QFont::Normal) {
    QFont f = w->font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

QColor secondaryColor(const QPalette& p) {
    QColor c = p.color(QPalette::WindowText);
    c.setAlphaF(0.6);
    return c;
}

// Plain text keeps Qt from reading a "<" in the text as markup. The colour goes into the label's
// own palette and no longer follows the window's, so a palette change needs new labels.
QLabel* textLabel(QWidget* parent, const std::string& text, const QFont& font, const QColor& color,
                  Qt::Alignment alignment = Qt::AlignHCenter) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(text));
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

QLabel* symbolLabel(QWidget* parent, const std::string& symbol, int size, const QColor& color) {
    auto* label = new QLabel(parent);
    label->setPixmap(
        SystemSymbol::pixmap(QString::fromStdString(symbol), size, color, parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A filled button in the accent colour (the default button and the status areas' actions).
void makeProminent(QPushButton* button, const QColor& accent) {
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                       " padding: 6px 16px; font-weight: 600; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:disabled { background: palette(mid); }")
            .arg(accent.name(), accent.darker(120).name()));
}

// A bordered button; a chosen one takes the accent colour for its text and border.
void makeBordered(QPushButton* button, const QColor& accent, bool tinted) {
    QString border = tinted ? accent.name() : QStringLiteral("palette(mid)");
    QString text = tinted ? accent.name() : QStringLiteral("palette(button-text)");
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: palette(button); color: %1; border: 1px solid %2;"
                       " border-radius: 6px; padding: 6px 14px; }"
                       "QPushButton:disabled { color: palette(mid); border-color: palette(midlight); }")
            .arg(text, border));
}

// One dot per page, the current one in the accent colour.
class PageDots : public QWidget {
    Q_OBJECT

  public:
    PageDots(QWidget* parent) : QWidget(parent) {
        // Dots are 7 wide and start every 13, which leaves gaps of 6 and none after the last: four
        // pages give 4 * 13 - 6 = 46, and the last dot covers 39 to 46. paintEvent() uses the same
        // 13 and 7, so these numbers must change together.
        setFixedSize(static_cast<int>(OnboardingGuide::kPages.size()) * 13 - 6, 12);
    }
    void set(int current, const QColor& accent) {
        current_ = current;
        accent_ = accent;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor other = palette().color(QPalette::WindowText);
        other.setAlphaF(0.3 * 0.6);
        for (int i = 0; i < static_cast<int>(OnboardingGuide::kPages.size()); ++i) {
            p.setBrush(i == current_ ? accent_ : other);
            p.drawEllipse(QRectF(i * 13, (height() - 7) / 2.0, 7, 7));
        }
    }

  private:
    int current_ = 0;
    QColor accent_;
};

// The position in kPages is also the order of the dots; a page missing there would light the first
// dot.
int indexOf(OnboardingGuide::Page page) {
    for (size_t i = 0; i < OnboardingGuide::kPages.size(); ++i)
        if (OnboardingGuide::kPages[i] == page) return static_cast<int>(i);
    return 0;
}

} // namespace

OnboardingView::OnboardingView(OnboardingGuide::Context guide, platform::MainLoop& loop, Accent& accent,
                               std::string bundleIcon, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      guide_(guide), loop_(loop), bundleIcon_(std::move(bundleIcon)), pageArea_(new QWidget(this)),
      dots_(new PageDots(this)), footerButtons_(new QHBoxLayout) {
    footerButtons_->setSpacing(8);
    setWindowTitle(QString::fromUtf8(OnboardingGuide::kWindowTitle));
    setFixedSize(kWidth, kHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(36, 36, 36, 20);
    column->setSpacing(0);
    column->addWidget(pageArea_, 1);
    auto* footer = new QHBoxLayout;
    footer->addWidget(dots_, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    footer->addLayout(footerButtons_);
    column->addLayout(footer);

    // Pages are placed by hand (they slide): each follows the area's size when it is at rest.
    pageArea_->installEventFilter(this);
    // onFinish is looked up when "Done" is pressed, not now, so the owner can set it after
    // construction.
    guide_.onFinish = life_.guard([this] {
        if (onFinish) onFinish();
    });
    // The accent is in the palette before anything is drawn.
    tint_ = std::make_unique<AppAccentTint>(*this, accent);
    render();
}

OnboardingView::~OnboardingView() {
    if (transition_) transition_->stop();
}

bool OnboardingView::isAnimating() const {
    return transition_ && transition_->state() == QAbstractAnimation::Running;
}

QColor OnboardingView::accent() const {
    return palette().color(QPalette::Highlight);
}

void OnboardingView::render() {
    // Cleared first, so a change that comes while this runs can queue another render.
    renderPending_ = false;
    if (guide_.isClosed()) return;
    // Every guide value the page and footer need is read inside this first function; one read
    // outside it would bring no redraw when it changes.
    withObservationTracking(
        [this] {
            Page page = guide_.page();
            QWidget* next = makePage(page);
            // Only a different page slides. The first render and the redraw after a palette change
            // find shownPage_ empty and, like new state on the same page, replace the widget in
            // place.
            bool moved = shownPage_ && *shownPage_ != page;
            shownPage_ = page;
            if (moved) {
                slideTo(next);
            } else {
                if (page_) {
                    page_->hide();
                    page_->deleteLater();
                }
                next->setGeometry(pageArea_->rect());
                next->show();
                page_ = next;
            }
            makeFooter();
        },
        life_.guard([this] {
            // One action may change several values: goTo() leaving the updates page resets
            // answered_ and then sets page_. Posting lets it finish before the page is drawn, and
            // renderPending_ holds a burst of changes to one queued render.
            if (renderPending_) return;
            renderPending_ = true;
            loop_.post(life_.guard([this] { render(); }));
        }));
}

QWidget* OnboardingView::makePage(Page page) {
    return page == Page::welcome ? makeWelcomePage() : makeContentPage(page);
}

QWidget* OnboardingView::makeWelcomePage() {
    auto* w = new QWidget(pageArea_);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->setAlignment(Qt::AlignTop);

    auto* icon = new QLabel(w);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setPixmap(AppIconPicture::current(bundleIcon_, 88, devicePixelRatioF()));
    icon->setFixedSize(88, 88);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto content = guide_.content(Page::welcome);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(
        textLabel(w, content.title, fontOf(this, 24, QFont::Bold), palette().color(QPalette::WindowText)));
    heading->addWidget(textLabel(w, content.explanation, fontOf(this, 13), secondaryColor(palette())));
    column->addLayout(heading);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(14);
    rows->setContentsMargins(0, 6, 0, 0);
    for (const auto& r : guide_.welcomeRows()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->setAlignment(Qt::AlignTop);
        auto* symbol = symbolLabel(w, r.symbol, 20, accent());
        // A fixed column makes the titles line up, however wide each symbol is.
        symbol->setFixedWidth(26);
        symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(w, r.title, fontOf(this, 13, QFont::DemiBold),
                                   palette().color(QPalette::WindowText), Qt::AlignLeft));
        texts->addWidget(textLabel(w, r.detail, fontOf(this, 12), secondaryColor(palette()), Qt::AlignLeft));
        row->addLayout(texts, 1);
        rows->addLayout(row);
    }
    column->addLayout(rows);
    column->addStretch(1);
    return w;
}

QWidget* OnboardingView::makeContentPage(Page page) {
    // This is a snapshot. When a permission is granted while the page is shown, the tracked read
    // made here leads to a new render, and the button gives way to the granted label.
    auto content = guide_.content(page);
    auto* w = new QWidget(pageArea_);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* icon = symbolLabel(w, content.symbol, 52, accent());
    // As tall as the welcome page's icon of 88, so the headings of all pages start at the same
    // height.
    icon->setFixedHeight(88);
    column->addWidget(icon);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(
        textLabel(w, content.title, fontOf(this, 24, QFont::Bold), palette().color(QPalette::WindowText)));
    heading->addWidget(textLabel(w, content.explanation, fontOf(this, 13), secondaryColor(palette())));
    column->addLayout(heading);

    auto* status = new QWidget(w);
    // The height is the same for a label, a button with a hint or nothing at all, so the footnote
    // below stays put when the status changes.
    status->setFixedHeight(64);
    auto* statusColumn = new QVBoxLayout(status);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(8);
    if (page == Page::updates) {
        auto* choices = new QHBoxLayout;
        choices->setSpacing(10);
        choices->addStretch(1);
        for (const auto& choice : OnboardingGuide::choices()) {
            bool chosen = guide_.isChosen(choice);
            auto* button = new QPushButton(QString::fromStdString(choice.title), status);
            button->setObjectName(QString::fromStdString(choice.title));
            QColor tint = chosen ? accent() : palette().color(QPalette::ButtonText);
            button->setIcon(QIcon(
                SystemSymbol::pixmap(QString::fromStdString(chosen ? "checkmark.circle.fill" : choice.symbol),
                                     16, tint, devicePixelRatioF())));
            button->setMinimumWidth(170);
            button->setEnabled(guide_.choicesEnabled());
            makeBordered(button, accent(), chosen);
            connect(button, &QPushButton::clicked, this, [this, choice] { guide_.choose(choice); });
            choices->addWidget(button);
        }
        choices->addStretch(1);
        statusColumn->addLayout(choices);
    } else if (!content.status.grantedLabel.empty()) {
        auto* label = new QWidget(status);
        auto* row = new QHBoxLayout(label);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        QColor green(0x28, 0xA7, 0x45);
        row->addWidget(symbolLabel(label, "checkmark.circle.fill", 16, green));
        auto* text = textLabel(label, content.status.grantedLabel, fontOf(this, 14, QFont::DemiBold), green);
        text->setWordWrap(false); // one line at its own width, not a narrow column
        row->addWidget(text);
        statusColumn->addWidget(label, 0, Qt::AlignCenter);
    } else if (!content.status.button.empty()) {
        auto* button = new QPushButton(literalText(QString::fromStdString(content.status.button)), status);
        button->setObjectName(QStringLiteral("statusAction"));
        makeProminent(button, accent());
        // The handler keeps its own copy of the action, since content ends with this function and
        // the button lives on.
        connect(button, &QPushButton::clicked, this, [run = content.status.action] {
            if (run) run();
        });
        statusColumn->addWidget(button, 0, Qt::AlignCenter);
        if (!content.status.hint.empty())
            statusColumn->addWidget(
                textLabel(status, content.status.hint, fontOf(this, 11), secondaryColor(palette())));
    }
    column->addWidget(status);

    column->addWidget(textLabel(w, content.footnote, fontOf(this, 12), secondaryColor(palette())));
    if (page == Page::updates) {
        column->addSpacing(4);
        column->addWidget(textLabel(w, OnboardingGuide::kAllSetLine, fontOf(this, 12, QFont::Medium),
                                    palette().color(QPalette::WindowText)));
    }
    column->addStretch(1);
    return w;
}

void OnboardingView::makeFooter() {
    static_cast<PageDots*>(dots_)->set(indexOf(guide_.page()), accent());
    // takeAt() hands over the layout item but not the button in it, so each is disposed of on its
    // own: the item at once, the button later from the event loop, hidden until then.
    while (QLayoutItem* item = footerButtons_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // Return must not reach a button of the old footer; keyPressEvent() skips a null pointer.
    defaultButton_ = nullptr;
    for (const auto& b : guide_.footerButtons()) {
        auto* button = new QPushButton(literalText(QString::fromStdString(b.title)), this);
        button->setObjectName(QString::fromStdString(b.title));
        button->setMinimumWidth(88);
        if (b.isDefault) {
            makeProminent(button, accent());
            defaultButton_ = button;
        } else {
            makeBordered(button, accent(), false);
        }
        connect(button, &QPushButton::clicked, this, [this, b] { guide_.press(b); });
        footerButtons_->addWidget(button);
    }
}

// Clears what an interrupted slide left behind. Its old page would otherwise stay, because stop()
// before the end does not emit finished(), the signal whose handler deletes that page.
void OnboardingView::dropPagesBut(QWidget* next) {
    for (QWidget* child : pageArea_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != page_ && child != next) {
            child->hide();
            child->deleteLater();
        }
}

void OnboardingView::slideTo(QWidget* next) {
    // A slide still running ends where it is: only the page now shown goes on.
    if (transition_) transition_->stop();
    // Runs while page_ is still the page being left, so that one survives to slide out; next is
    // named because makePage() has already put it in the area.
    dropPagesBut(next);
    QRect area = pageArea_->rect();
    QWidget* old = page_;
    page_ = next;
    // Starts just beyond the right edge: in an area 400 wide, next travels from x = 400 to 0 and a
    // resting old page from 0 to -400. "Back" moves the same way as "Continue".
    next->setGeometry(area.translated(area.width(), 0));
    next->show();

    auto* group = new QParallelAnimationGroup(this);
    auto add = [group](QObject* target, const QByteArray& property, const QVariant& from,
                       const QVariant& to) {
        auto* a = new QPropertyAnimation(target, property, group);
        a->setDuration(kTransitionMilliseconds);
        a->setEasingCurve(QEasingCurve::InOutQuad);
        a->setStartValue(from);
        a->setEndValue(to);
        group->addAnimation(a);
    };
    // In from the trailing edge, fading in; the page that goes leaves towards the leading edge.
    auto* fadeIn = new QGraphicsOpacityEffect(next);
    next->setGraphicsEffect(fadeIn);
    add(next, "pos", area.topLeft() + QPoint(area.width(), 0), area.topLeft());
    add(fadeIn, "opacity", 0.0, 1.0);
    if (old) {
        // Setting this effect makes Qt delete one left from a fade-in that was cut off. The way
        // out begins at the page's present position, so a page caught halfway goes on from there.
        auto* fadeOut = new QGraphicsOpacityEffect(old);
        old->setGraphicsEffect(fadeOut);
        add(old, "pos", old->pos(), area.topLeft() - QPoint(area.width(), 0));
        add(fadeOut, "opacity", 1.0, 0.0);
    }
    // Either page may be deleted before the slide ends, as when new state makes render() replace
    // page_ halfway; the QPointer is null then and the handler skips it.
    QPointer<QWidget> gone = old;
    QPointer<QWidget> shown = next;
    connect(group, &QAbstractAnimation::finished, this, [gone, shown] {
        if (gone) {
            gone->hide();
            gone->deleteLater();
        }
        if (shown) shown->setGraphicsEffect(nullptr);
    });
    transition_ = group;
    // The group deletes itself when it stops, at its end or through stop(), which is why
    // transition_ is tested before each use.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// The first page is built in the constructor, before the layout has sized the area; the resize
// that follows gives it its real size. During a slide the animation sets the position, so the
// geometry is left alone.
bool OnboardingView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pageArea_ && event->type() == QEvent::Resize && page_ && !isAnimating())
        page_->setGeometry(pageArea_->rect());
    return QWidget::eventFilter(watched, event);
}

void OnboardingView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new accent (or light and dark) reaches the pixmaps and style sheets only by drawing again.
    if (event->type() == QEvent::PaletteChange && page_ && !guide_.isClosed()) {
        // The order matters: stop the slide, drop every page but page_, then forget shownPage_, so
        // that render() swaps page_ for a fresh one in place and does not slide.
        if (transition_) transition_->stop();
        dropPagesBut(nullptr);
        shownPage_.reset();
        render();
    }
}

void OnboardingView::closeEvent(QCloseEvent* event) {
    // Whatever closed the window and on whatever page: the animation and the watches end here.
    if (transition_) transition_->stop();
    // The guide is closed before the owner hears of it through onClosed, so hasCompletedOnboarding
    // is already set by then. A render still queued finds the guide closed and returns.
    guide_.windowClosed();
    QWidget::closeEvent(event);
    if (onClosed) onClosed();
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    // The main Return key and the keypad's Enter both go through click(), the same path as the
    // mouse; on the updates page that presses "Done", which leads to onFinish.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && defaultButton_) {
        defaultButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pierwick

#include "OnboardingView.moc"
