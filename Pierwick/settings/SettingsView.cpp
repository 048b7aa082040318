/*
 * Builds the tab bar and the page stack, and makes pages on demand. A tab's position in kTabs is
 * also its button id, its slot in the stack and its slot in makePage_, so the four must stay in
 * step. A click goes through setCurrentIndex, which asks page() to swap the placeholder for the
 * real page before showing it. Palette changes lead to updateIcons, which redraws the symbols only
 * when their colours differ.
 */
#include "SettingsView.h"

#include "DockSettings.h"
#include "GeneralSettings.h"
#include "MenuBarSettings.h"
#include "Pierwick/ui/SystemSymbol.h"
#include "WindowSettings.h"

#include "Pierwick/core/Services.h"
#include "Pierwick/settings/AISettingsView.h"
#include "Pierwick/settings/AboutView.h"

#include <QDir>
#include <QStandardPaths>
#include <utility>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierwick {

SettingsView::SettingsView(Actions actions, QWidget* parent)
    : QWidget(parent), buttons_(new QButtonGroup(this)), pages_(new QStackedWidget(this)) {
    setFixedSize(kWidth, kHeight);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("tabBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 6);
    row->setSpacing(2);
    row->addStretch();
    buttons_->setExclusive(true);
    // The index becomes the button's id, which idClicked later hands to setCurrentIndex as the
    // page to show.
    for (int i = 0; i < static_cast<int>(kTabs.size()); ++i) {
        auto* button = new QToolButton(bar);
        button->setText(QString::fromUtf8(kTabs[i].title));
        button->setAccessibleName(button->text());
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(24, 24));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setMinimumWidth(66);
        buttons_->addButton(button, i);
        row->addWidget(button);
    }
    // Each page is made when it is first shown, over the shared services: the window opens at once,
    // and pages never looked at cost nothing. A page's Part not built yet stands empty.
    Services& services = Services::current();
    // Listed in the order of kTabs; a new tab needs its maker at the same position. The makers
    // keep a reference to services and the view itself, so both must outlive any page still to be
    // made.
    makePage_ = {
        [&services, this] { return new GeneralSettings(services, pages_); },
        [&services, this] { return new DockSettings(services, pages_); },
        [&services, this] { return new WindowSettings(services, pages_); },
        [&services, this]() -> QWidget* {
            // Looked up when the tab is first opened. If the service is absent then, the empty
            // widget stays for the life of this view, because the maker is used only once.
            if (auto* menuBar = services.find<MenuBarServices>())
                return new MenuBarSettings(services, *menuBar, pages_);
            return new QWidget(pages_);
        },
        [&services, this] {
            return new AISettingsView(
                services,
                AgentConnections::Context{
                    .home = QDir::homePath().toStdString(),
                    .environment = [](const char* name) -> std::optional<std::string> {
                        const char* value = std::getenv(name);
                        // An unset variable gives no value, while one set to nothing gives an
                        // empty string, so the two can be told apart.
                        if (!value) return std::nullopt;
                        return std::string(value);
                    },
                    .bundle = services.platform().bundle,
                    .downloads =
                        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString()},
                pages_);
        },
        [&services, this, actions] {
            // The actions are copied into the maker, since the constructor's parameter is gone by
            // the time the page is made.
            return new AboutView(
                services,
                [show = actions.showGuide] {
                    // Either action may be left out, as the default Actions{} does, and calling an
                    // empty std::function would throw.
                    if (show) show();
                },
                [open = actions.openFeedback] {
                    if (open) open();
                },
                pages_);
        }};
    // Placeholders give the stack its full count from the start, so page() can check its range
    // against it and each real page lands at its tab's index.
    for (std::size_t i = 0; i < kTabs.size(); ++i)
        pages_->addWidget(new QWidget(pages_));
    // Together with the stretch added before the buttons, this keeps the tabs centred.
    row->addStretch();
    bar->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; padding: 4px 6px; }"
                                      "QToolButton:checked { background: palette(midlight); }"));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(line);
    column->addWidget(pages_, 1);

    // idClicked is sent for user clicks only, so the setChecked call in setCurrentIndex does not
    // come back here.
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) { setCurrentIndex(id); });
    // Makes the first page at once, so the makers, the placeholders and the buttons must all be in
    // place before this.
    setCurrentIndex(0);
    updateIcons();
}

void SettingsView::setMenuBar(QMenuBar* bar) {
    layout()->setMenuBar(bar);
    // The size is fixed, so a bar drawn inside the window would otherwise take its height from the
    // pages.
    if (!bar->isNativeMenuBar()) setFixedSize(kWidth, kHeight + bar->sizeHint().height());
}

QWidget* SettingsView::page(int index) {
    if (index < 0 || index >= pages_->count()) return nullptr;
    auto& make = makePage_[static_cast<std::size_t>(index)];
    // An empty maker means the page already exists.
    if (make) {
        QWidget* placeholder = pages_->widget(index);
        // The slot is emptied before the maker runs, so a nested call for the same index cannot
        // make a second page. Inserting moves the placeholder to index + 1, and removing it brings
        // the later pages back to their own indexes.
        pages_->insertWidget(index, std::exchange(make, nullptr)());
        pages_->removeWidget(placeholder);
        // removeWidget only takes the widget out of the stack; it does not delete it.
        delete placeholder;
    }
    return pages_->widget(index);
}

void SettingsView::setCurrentIndex(int index) {
    // An index outside the tabs changes nothing; for a valid one the page now exists before it is
    // shown.
    if (!page(index)) return;
    pages_->setCurrentIndex(index);
    buttons_->button(index)->setChecked(true);
    // The window is named after the page it shows.
    setWindowTitle(QString::fromUtf8(kTabs[index].title));
}

void SettingsView::changeEvent(QEvent* event) {
    // A new accent (through the palette) or a light/dark change recolours the symbols.
    if (event->type() == QEvent::PaletteChange) updateIcons();
    QWidget::changeEvent(event);
}

void SettingsView::updateIcons() {
    const QPalette p = palette();
    // Palette changes that leave both colours alone (the window's own, the tint set again) draw nothing.
    const std::pair<QRgb, QRgb> colours{p.color(QPalette::WindowText).rgba(),
                                        p.color(QPalette::Highlight).rgba()};
    // The stored pair starts empty, so the first call always draws.
    if (iconColours_ == colours) return;
    iconColours_ = colours;
    // Each symbol is drawn when its button is painted, at the size it is shown: the text colour, the
    // highlight for the chosen page.
    for (int i = 0; i < static_cast<int>(kTabs.size()); ++i)
        buttons_->button(i)->setIcon(SystemSymbol::icon(
            QString::fromUtf8(kTabs[i].symbol), p.color(QPalette::WindowText), p.color(QPalette::Highlight)));
}

} // namespace pierwick
