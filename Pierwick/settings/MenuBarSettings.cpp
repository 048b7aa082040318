/*
 * Builds the Menu Bar settings page once and afterwards only shows, hides, enables and relabels
 * its parts. The constructor makes the model, adds the sections from top to bottom and then starts
 * a LiveUpdate that runs showState, the one place where the model's state becomes visible on the
 * page. Buttons and the sort picker call the model, and the toggle and slider are given their
 * preferences directly. The group lists get the same model but update their own rows; the page
 * only decides whether they are seen.
 */
#include "MenuBarSettings.h"

#include "MenuBarGroupList.h"
#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/ValueSlider.h"

#include "Pierwick/core/Services.h"
#include "Pierwick/settings/SettingsServices.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QMessageBox>

namespace pierwick {

using Group = MenuBarVisibility::Group;
using Container = MenuBarAccess::Container;

namespace {

// The text is read as UTF-8, which the captions need for their curly quotes and key symbols.
Caption* secondaryCaption(const char* text) {
    return new Caption(QString::fromUtf8(text));
}
Caption* orangeCaption(const char* text) {
    return new Caption(QString::fromUtf8(text), Colors::orange());
}

} // namespace

// The order matters: the login item comes before the model, whose context refers to it, the model
// before the sections that use it, and every section before the LiveUpdate, whose callback touches
// their widgets.
MenuBarSettings::MenuBarSettings(Services& services, MenuBarServices& menuBar, QWidget* parent)
    : SettingsPage(parent) {
    auto& platform = services.platform();
    auto& prefs = services.preferences();
    loginItem_ = std::make_unique<LoginItem>(loginItemContext(services));
    // The user's language order; without a language ("C"), the common order of every language.
    auto collator = std::make_shared<QCollator>(QLocale().language() == QLocale::C ? QLocale(QLocale::English)
                                                                                   : QLocale());
    // Case doesn't count in the order, so "alpha" comes before "Beta" and "beta" is equal to
    // "Beta".
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    model_ = std::make_unique<MenuBarSettingsModel>(MenuBarSettingsModel::Context{
        .preferences = prefs,
        .menuBar = menuBar,
        .loginItem = *loginItem_,
        .services = platform.serviceManagement,
        .compareNames = [collator](const std::string& a, const std::string& b) {
            return collator->compare(QString::fromStdString(a), QString::fromStdString(b));
        }});
    addNotice();
    addHider(prefs);
    addAccess();
    addManagement(platform.mainLoop);
    addRestore();
    // Made last, because showState uses the widgets of all sections without checking for null.
    live_ = std::make_unique<LiveUpdate>(platform.mainLoop, [this, &prefs] { showState(prefs); });
    onAppear = [this] { model_->pageAppeared(); };
    onDisappear = [this] { model_->pageDisappeared(); };
}

MenuBarSettings::~MenuBarSettings() = default;

// Starts with an empty text; showState fills it in and shows the section only when the menu bar
// isn't supported.
void MenuBarSettings::addNotice() {
    notice_ = addSection();
    noticeText_ = orangeCaption("");
    notice_->addRow(noticeText_);
}

void MenuBarSettings::addHider(Preferences& prefs) {
    auto* hider = addSection();
    toggle_ = new SettingToggle(QStringLiteral("Hide menu bar items"), prefs.menuBarHiderEnabled);
    hider->addRow(toggle_);
    rehide_ =
        new ValueSlider(QStringLiteral("Hide overflow again after"), prefs.menuBarAutoRehideSeconds, 5,
                        [](double s) { return QString::fromStdString(MenuBarSettingsModel::rehideText(s)); });
    hider->addRow(rehide_);
    hider->addRow(secondaryCaption("Click the arrow in the menu bar to show Overflow for a while; "
                                   "\u2325-click to show Hidden too; right-click "
                                   "for Pierwick\u2019s menu, so its own icon can go in any group. In menu "
                                   "bar order, drag a row\u2019s \u2261 "
                                   "handle to rearrange; \u22ef moves an app to another group. Moving "
                                   "between groups works per app: all of an "
                                   "app\u2019s items move together."));
    // Text and button share one widget, so showState can show or hide the whole hint with a single
    // call.
    crashHint_ = new QWidget;
    crashHint_->setObjectName(QStringLiteral("crashHint"));
    auto* hintRow = new QHBoxLayout(crashHint_);
    hintRow->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the text all the spare width, and the button keeps its own size at
    // the top beside a text of several lines.
    hintRow->addWidget(
        orangeCaption("If Pierwick stops unexpectedly, items in Overflow and Hidden stay hidden until "
                      "it opens again."),
        1, Qt::AlignTop);
    auto* reopen = new QPushButton(QStringLiteral("Reopen Automatically"));
    reopen->setFont(scaledFont(reopen->font(), 0.85));
    connect(reopen, &QPushButton::clicked, this, [this] { model_->reopenAutomatically(); });
    hintRow->addWidget(reopen, 0, Qt::AlignTop);
    hider->addRow(crashHint_);
}

// Makes one row per container, each with both a "Granted" label and a grant button; showState
// leaves exactly one of the two visible.
void MenuBarSettings::addAccess() {
    auto* access = addSection(QStringLiteral("Menu bar access"));
    for (Container c : MenuBarSettingsModel::kContainers) {
        auto* value = new QWidget;
        auto* line = new QHBoxLayout(value);
        line->setContentsMargins(0, 0, 0, 0);
        auto* granted = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Granted"),
                                        Colors::green());
        granted->keepOnOneLine();
        auto* grant = new QPushButton(QStringLiteral("Grant Access\u2026"));
        // The container is captured by value, so each button asks for its own one after the loop
        // has ended.
        connect(grant, &QPushButton::clicked, this, [this, c] { model_->requestAccess(c); });
        line->addWidget(granted);
        line->addWidget(grant);
        access->addLabeledRow(QString::fromUtf8(MenuBarSettingsModel::label(c)), value);
        // Added in the order of kContainers, because showState finds a pair's container by the
        // same index.
        accessRows_.emplace_back(granted, grant);
    }
    access->addRow(
        secondaryCaption("On macOS 27 the menu bar is managed through two protected macOS folders. "
                         "Pierwick backs up what it changes there first (Application "
                         "Support/Pierwick/MenuBarBackups)."));
}

// Adds the sections that depend on access: the request to grant it, the last error, the sort
// picker and the group lists. All are made here whatever the state is, and showState picks those
// to be seen.
void MenuBarSettings::addManagement(platform::MainLoop& loop) {
    grantBoth_ = addSection();
    grantBoth_->addRow(orangeCaption("Grant both to arrange the menu bar."));
    error_ = addSection();
    errorText_ = new Caption(QString(), Colors::orange());
    errorText_->setObjectName(QStringLiteral("lastError"));
    error_->addRow(errorText_);

    sort_ = addSection();
    auto* picker = new QWidget;
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    segments_ = new QButtonGroup(picker);
    for (auto [title, byName] : {std::pair{"Name", true}, std::pair{"Menu bar order", false}}) {
        auto* segment = new QPushButton(QString::fromUtf8(title));
        segment->setCheckable(true);
        // The id stands for the sort: 1 by name, 0 in menu bar order. The click handler and
        // showState both rely on these two numbers.
        segments_->addButton(segment, byName ? 1 : 0);
        pickerRow->addWidget(segment);
    }
    // idClicked comes from a user's click and not from setChecked, so showState can set the picker
    // without writing the choice back to the model.
    connect(segments_, &QButtonGroup::idClicked, this, [this](int id) { model_->setSortByName(id == 1); });
    sort_->addLabeledRow(QStringLiteral("Sort"), picker);
    sortCaption_ = new Caption(QString());
    sort_->addRow(sortCaption_);

    // One list per group, in the order of kGroups, which is also their order on the page. Each
    // gets the page's model, so a drop in one list can change what another shows.
    for (Group g : MenuBarSettingsModel::kGroups) {
        lists_.push_back(
            new MenuBarGroupList(*model_, g, QString::fromUtf8(MenuBarSettingsModel::footer(g)), loop));
        addSection(lists_.back());
    }
}

void MenuBarSettings::addRestore() {
    restore_ = addSection(QStringLiteral("Restore"));
    auto* restoreButton = new QPushButton(QStringLiteral("Restore\u2026"));
    // The button only opens the question; nothing is restored before confirmRestore has its
    // answer.
    connect(restoreButton, &QPushButton::clicked, this, [this] { confirmRestore(); });
    restore_->addLabeledRow(QStringLiteral("Put every item back in the menu bar"), restoreButton);
    restore_->addRow(
        secondaryCaption("Moves every app back to Shown and turns their Allow in the Menu Bar switches "
                         "back on. Switches you turned off in System Settings stay off. From Terminal, "
                         "\u201cpierwick restore\u201d does the same, even if Pierwick won\u2019t open."));
}

// Works out the whole page from the present state, so it can run at any time and in any order of
// changes. With hiding on but access lacking, the request to grant both shows while sort, lists
// and restore are hidden; once the bar is manageable, it is the other way round on a supported
// system.
void MenuBarSettings::showState(Preferences& prefs) {
    auto& m = *model_;
    const bool supported = m.supported();
    const bool hiderOn = prefs.menuBarHiderEnabled.get();
    notice_->setVisible(!supported);
    // The text is set only while the notice shows; otherwise the old one stays in the hidden
    // label.
    if (!supported) noticeText_->setText(QString::fromStdString(m.unsupportedNotice()));
    toggle_->setEnabled(supported);
    rehide_->setEnabled(hiderOn);
    crashHint_->setVisible(m.crashHintShown());
    for (size_t i = 0; i < accessRows_.size(); ++i) {
        // Index i names the same container here as in addAccess, which filled accessRows_ from
        // kContainers.
        const bool on = m.granted(MenuBarSettingsModel::kContainers[i]);
        accessRows_[i].first->setVisible(on);
        accessRows_[i].second->setVisible(!on);
        accessRows_[i].second->setEnabled(m.canRequestAccess());
    }
    const bool manageable = m.manageable();
    grantBoth_->setVisible(hiderOn && !manageable);
    const auto& lastError = m.visibility().lastError.get();
    error_->setVisible(m.showsError());
    // The error is optional and is read only when there is one; whether the section shows is the
    // model's separate decision.
    if (lastError) errorText_->setText(QString::fromStdString(*lastError));
    sort_->setVisible(hiderOn && manageable);
    // The group is exclusive, so checking one segment unchecks the other.
    segments_->button(m.sortByName.get() ? 1 : 0)->setChecked(true);
    sortCaption_->setText(QString::fromStdString(m.sortCaption()));
    for (auto* list : lists_)
        list->setVisible(hiderOn && manageable);
    // Doesn't depend on hiding being switched on, so items can still be put back after it is
    // turned off.
    restore_->setVisible(supported && manageable);
}

// Blocks until the alert is closed. Only a click on Restore, or Return as it is the default, goes
// on to restoreAll; Cancel and Escape leave everything as it was.
void MenuBarSettings::confirmRestore() {
    QMessageBox alert(QMessageBox::NoIcon, QStringLiteral("Put every menu bar item back?"),
                      QStringLiteral("Put every menu bar item back?"), QMessageBox::NoButton, window());
    alert.setInformativeText(QStringLiteral(
        "Every app in Overflow and Hidden moves back to Shown, and its items appear in the menu bar again."));
    auto* restore = alert.addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(restore);
    alert.exec();
    if (alert.clickedButton() == static_cast<QAbstractButton*>(restore)) model_->visibility().restoreAll();
}

} // namespace pierwick
