/*
 * Builds the About page once, in the constructor, as a centred column of sections: header,
 * buttons, links and footer. The section methods return layouts without a parent, which the
 * constructor adds to the column from top to bottom. The icon picture and the footer text are left
 * blank while building, because refresh() fills both, first at the end of the constructor and then
 * on every show event. Clicks go out through the two callbacks passed in or through the platform's
 * workspace, so the page changes no settings itself.
 */
#include "Pierwick/settings/AboutView.h"

#include "Pierwick/feedback/FeedbackService.h"
#include "Pierwick/settings/AboutPage.h"

#include "Pierwick/core/Services.h"
#include "Pierwick/ui/AppIconPicture.h"
#include "Pierwick/ui/ScaledFont.h"
#include "Pierwick/ui/SecondaryTextColor.h"
#include "Pierwick/ui/SystemSymbol.h"
#include "Pierwick/updates/CheckForUpdatesButton.h"
#include "Pierwick/updates/Updater.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pierwick {

namespace {

// A small line in the secondary colour.
QLabel* footnote(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(scaledFont(label->font(), 0.9));
    new SecondaryTextColor(*label);
    return label;
}

} // namespace

AboutView::AboutView(Services& services, std::function<void()> onShowWelcome,
                     std::function<void()> openFeedback, QWidget* parent)
    : QWidget(parent), services_(services), icon_(new QLabel(this)), footer_(nullptr) {
    // The name comes from the bundle and is used twice, as the title and as the input to the link
    // list.
    const QString name = QString::fromStdString(FeedbackService::appName(services.platform().bundle));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(28, 28, 28, 28);
    auto* column = new QVBoxLayout;
    column->setSpacing(18);
    auto* stack = new QWidget(this);
    // The column may be 320 to 420 pixels wide. In a wider window the extra space goes to its
    // sides, because it is added below with no stretch and centred.
    stack->setMinimumWidth(320);
    stack->setMaximumWidth(420);
    // The column must be installed on `stack` before the sections are added. Qt then moves their
    // widgets, created as children of this view, under `stack`, where the parent chain lays them
    // out and deletes them.
    stack->setLayout(column);
    outer->addWidget(stack, 0, Qt::AlignCenter);
    column->addLayout(header(name));
    // The callbacks are moved from here on, so the constructor must not use them after this line.
    column->addLayout(actions(std::move(onShowWelcome), std::move(openFeedback)));
    column->addLayout(links(name));
    // Starts empty and gets its text from refresh(). It has to exist before that call, which uses
    // footer_ without a null check.
    footer_ = footnote(QString(), this);
    column->addWidget(footer_, 0, Qt::AlignHCenter);
    refresh();
}

// Sets up icon_, which the constructor's initialiser list has already created, and puts the title
// and the version row under it.
QLayout* AboutView::header(const QString& name) {
    auto* header = new QVBoxLayout;
    header->setSpacing(10);
    header->setContentsMargins(0, 4, 0, 0);
    // The fixed size also matters to refresh(), which asks for a picture of icon_->width(), so 96
    // must be set before the first refresh.
    icon_->setFixedSize(96, 96);
    // Fits whatever pixmap arrives to the 96 by 96 label, so a picture with more pixels for a
    // dense screen doesn't overflow it.
    icon_->setScaledContents(true);
    auto* shadow = new QGraphicsDropShadowEffect(icon_);
    // Black at 77 of 255, about 30 percent opaque, falling 6 pixels below the icon.
    shadow->setColor(QColor(0, 0, 0, 77));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 6);
    // The label takes ownership of the effect and would delete an earlier one.
    icon_->setGraphicsEffect(shadow);
    header->addWidget(icon_, 0, Qt::AlignHCenter);
    auto* title = new QLabel(name, this);
    QFont tf = scaledFont(title->font(), 1.7);
    tf.setWeight(QFont::Black);
    title->setFont(tf);
    header->addWidget(title, 0, Qt::AlignHCenter);
    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(8);
    auto* version =
        footnote(QStringLiteral("Version ") +
                     QString::fromStdString(FeedbackService::appVersion(services_.platform().bundle)),
                 this);
    // Lets the user select the version with the mouse, for instance to copy it into a report.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // This stretch and the one after the button share the spare width equally, which keeps the
    // version and the button centred as a pair.
    versionRow->addStretch();
    versionRow->addWidget(version);
    auto* check = new CheckForUpdatesButton(services_.get<Updater>(), this);
    check->setFlat(true);
    check->setCursor(Qt::PointingHandCursor);
    check->setStyleSheet(QStringLiteral("QPushButton { color: palette(highlight); border: none; }"
                                        "QPushButton:disabled { color: palette(mid); }"));
    // Takes the version label's font, already scaled by 0.9, so both halves of the row have the
    // same text size.
    check->setFont(version->font());
    versionRow->addWidget(check);
    versionRow->addStretch();
    header->addLayout(versionRow);
    return header;
}

// Both callbacks may be empty. Each is copied into its click handler and tested there, since
// calling an empty std::function throws; a button without a callback does nothing.
QLayout* AboutView::actions(std::function<void()> onShowWelcome, std::function<void()> openFeedback) {
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto* feedback =
        new QPushButton(QIcon(SystemSymbol::pixmap(QStringLiteral("paperplane"), 16,
                                                   palette().color(QPalette::HighlightedText), 2.0)),
                        QStringLiteral("Send Feedback\u2026"), this);
    // The style sheet below selects by this name, so the two must change together.
    feedback->setObjectName(QStringLiteral("sendFeedback"));
    feedback->setMinimumHeight(32);
    feedback->setStyleSheet(
        QStringLiteral("#sendFeedback { background: palette(highlight); color: palette(highlighted-text);"
                       " border-radius: 6px; padding: 4px 10px; }"));
    connect(feedback, &QPushButton::clicked, this, [openFeedback] {
        if (openFeedback) openFeedback();
    });
    auto* welcome = new QPushButton(QStringLiteral("Welcome Guide\u2026"), this);
    // A pixmap has its colour painted in and can't follow the text colour by itself. The icon is
    // therefore drawn inside this callback, from the palette it is given.
    new SecondaryTextColor(*welcome, [welcome](const QPalette& holder) {
        welcome->setIcon(QIcon(
            SystemSymbol::pixmap(QStringLiteral("hand.wave"), 16, holder.color(QPalette::WindowText), 2.0)));
    });
    welcome->setMinimumHeight(32);
    connect(welcome, &QPushButton::clicked, this, [onShowWelcome] {
        if (onShowWelcome) onShowWelcome();
    });
    // Equal stretch factors give the two buttons equal shares of the row, whatever the length of
    // their texts.
    actions->addWidget(feedback, 1);
    actions->addWidget(welcome, 1);
    return actions;
}

QLayout* AboutView::links(const QString& name) {
    auto* links = new QHBoxLayout;
    links->setSpacing(14);
    links->addStretch();
    for (const auto& link : AboutPage::links(name.toStdString())) {
        auto* button = new QPushButton(QString::fromStdString(link.title), this);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: palette(highlight); border: none; }"));
        button->setFont(scaledFont(font(), 0.9)); // as the version line's
        button->setToolTip(QString::fromStdString(link.address));
        // The address is copied because `link` ends with its loop pass, long before a click. The
        // workspace is held by reference and must outlive this view.
        connect(button, &QPushButton::clicked, this,
                [&workspace = services_.platform().workspace, address = link.address] {
                    workspace.openURL(address);
                });
        links->addWidget(button);
    }
    links->addStretch();
    return links;
}

void AboutView::refresh() {
    // The app's icon as it is now (the chosen picture or the bundle's own), and this year.
    icon_->setPixmap(AppIconPicture::current(services_.platform().bundle.iconFilePath(), icon_->width(),
                                             devicePixelRatioF()));
    footer_->setText(QString::fromStdString(AboutPage::footer(services_.platform().mainLoop.nowWall())));
}

// Runs on each show, so a page kept open over New Year or built before the icon was changed is up
// to date when it is next shown.
void AboutView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

} // namespace pierwick
