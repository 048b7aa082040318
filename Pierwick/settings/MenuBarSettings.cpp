#include "MenuBarSettings.h"

#include "Pierwick/ui/Caption.h"
#include "MenuBarGroupList.h"
#include "Pierwick/ui/ValueSlider.h"

#include "Pierwick/core/Services.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>

namespace pierwick {

using Group = MenuBarVisibility::Group;
using Container = MenuBarAccess::Container;

MenuBarSettings::MenuBarSettings(Services& services, MenuBarServices& menuBar, QWidget* parent)
    : SettingsPage(parent) {
    auto& platform = services.platform();
    auto& prefs = services.preferences();
    loginItem_ = std::make_unique<LoginItem>(LoginItem::Context{platform.workspace, platform.serviceManagement,
                                                                platform.processes, platform.bundle, platform.mainLoop,
                                                                platform.log, services.appDefaults(), {}});
    model_ = std::make_unique<MenuBarSettingsModel>(
        MenuBarSettingsModel::Context{prefs, menuBar, *loginItem_, platform.serviceManagement});
    auto& m = *model_;
    auto& loop = platform.mainLoop;
    const QColor secondary = Caption::secondary(palette());
    auto caption = [&](const char* text) { return new Caption(QString::fromUtf8(text), secondary); };
    auto orange = [](const char* text) { return new Caption(QString::fromUtf8(text), Colors::orange()); };

    auto* notice = addSection();
    notice->addRow(orange("Menu bar hiding needs macOS 27, where macOS manages menu bar items itself. It isn\u2019t "
                          "available on this version."));

    auto* hider = addSection();
    auto* toggle = new SettingToggle(QStringLiteral("Hide menu bar items"), prefs.menuBarHiderEnabled);
    hider->addRow(toggle);
    auto* rehide = new ValueSlider(QStringLiteral("Hide overflow again after"), prefs.menuBarAutoRehideSeconds, 0, 60,
                                   5, [](double s) { return QString::fromStdString(MenuBarSettingsModel::rehideText(s)); });
    hider->addRow(rehide);
    hider->addRow(caption("Click the arrow in the menu bar to show Overflow for a while; \u2325-click to show Hidden "
                          "too; right-click for Pierwick\u2019s menu, so its own icon can go in any group. In menu bar "
                          "order, drag a row\u2019s \u2261 handle to rearrange; \u22ef moves an app to another group. "
                          "Moving between groups works per app: all of an app\u2019s items move together."));
    auto* hint = new QWidget;
    auto* hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->addWidget(orange("If Pierwick stops unexpectedly, items in Overflow and Hidden stay hidden until it opens "
                              "again."),
                       1, Qt::AlignTop);
    auto* reopen = new QPushButton(QStringLiteral("Reopen Automatically"));
    reopen->setFont(scaledFont(reopen->font(), 0.85));
    connect(reopen, &QPushButton::clicked, this, [&m] { m.reopenAutomatically(); });
    hintRow->addWidget(reopen, 0, Qt::AlignTop);
    hider->addRow(hint);

    auto* access = addSection(QStringLiteral("Menu bar access"));
    std::vector<std::pair<SymbolLabel*, QPushButton*>> accessRows;
    for (Container c : MenuBarSettingsModel::kContainers) {
        auto* value = new QWidget;
        auto* line = new QHBoxLayout(value);
        line->setContentsMargins(0, 0, 0, 0);
        auto* granted = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Granted"),
                                        Colors::green());
        auto* grant = new QPushButton(QStringLiteral("Grant Access\u2026"));
        connect(grant, &QPushButton::clicked, this, [&m, c] { m.requestAccess(c); });
        line->addWidget(granted);
        line->addWidget(grant);
        access->addLabeledRow(QString::fromUtf8(MenuBarSettingsModel::label(c)), value);
        accessRows.emplace_back(granted, grant);
    }
    access->addRow(caption("On macOS 27 the menu bar is managed through two protected macOS folders. Pierwick backs "
                           "up what it changes there first (Application Support/Pierwick/MenuBarBackups)."));

    auto* grantBoth = addSection();
    grantBoth->addRow(orange("Grant both to arrange the menu bar."));
    auto* error = addSection();
    auto* errorText = new Caption(QString(), Colors::orange());
    error->addRow(errorText);

    auto* sort = addSection();
    auto* picker = new QWidget;
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    auto* segments = new QButtonGroup(picker);
    for (auto [title, byName] : {std::pair{"Name", true}, std::pair{"Menu bar order", false}}) {
        auto* segment = new QPushButton(QString::fromUtf8(title));
        segment->setCheckable(true);
        segments->addButton(segment, byName ? 1 : 0);
        pickerRow->addWidget(segment);
    }
    connect(segments, &QButtonGroup::idClicked, this, [&m](int id) { m.setSortByName(id == 1); });
    sort->addLabeledRow(QStringLiteral("Sort"), picker);
    auto* sortCaption = new Caption(QString(), secondary);
    sort->addRow(sortCaption);

    std::vector<MenuBarGroupList*> lists;
    for (Group g : MenuBarSettingsModel::kGroups) {
        lists.push_back(new MenuBarGroupList(m, g, QString::fromUtf8(MenuBarSettingsModel::footer(g)), loop));
        addSection(lists.back());
    }

    auto* restore = addSection(QStringLiteral("Restore"));
    auto* restoreButton = new QPushButton(QStringLiteral("Restore\u2026"));
    connect(restoreButton, &QPushButton::clicked, this, [this] { confirmRestore(); });
    restore->addLabeledRow(QStringLiteral("Put every item back in the menu bar"), restoreButton);
    restore->addRow(caption("Moves every app back to Shown and turns their Allow in the Menu Bar switches back on. "
                            "Switches you turned off in System Settings stay off. From Terminal, \u201cpierwick "
                            "restore\u201d does the same, even if Pierwick won\u2019t open."));

    live_.push_back(std::make_unique<LiveUpdate>(loop, [=, &m, &prefs] {
        const bool supported = m.supported();
        const bool hiderOn = prefs.menuBarHiderEnabled.get();
        notice->setVisible(!supported);
        toggle->setEnabled(supported);
        rehide->setEnabled(hiderOn);
        hint->setVisible(m.crashHintShown());
        for (size_t i = 0; i < accessRows.size(); ++i) {
            const bool on = m.granted(MenuBarSettingsModel::kContainers[i]);
            accessRows[i].first->setVisible(on);
            accessRows[i].second->setVisible(!on);
        }
        const bool manageable = m.manageable();
        grantBoth->setVisible(hiderOn && !manageable);
        const auto& lastError = m.visibility().lastError.get();
        error->setVisible(hiderOn && manageable && lastError.has_value());
        if (lastError) errorText->setText(QString::fromStdString(*lastError));
        sort->setVisible(hiderOn && manageable);
        segments->button(m.sortByName.get() ? 1 : 0)->setChecked(true);
        sortCaption->setText(QString::fromStdString(m.sortCaption()));
        for (auto* list : lists) list->setVisible(hiderOn && manageable);
        restore->setVisible(supported && manageable);
    }));

    onAppear = [&m] { m.pageAppeared(); };
    onDisappear = [&m] { m.pageDisappeared(); };
}

MenuBarSettings::~MenuBarSettings() = default;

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
