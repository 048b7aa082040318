/*
 * Builds the Dock page's rows once, then keeps them current through a single live update.
 * Switches, sliders and pickers are given their stored settings directly, while captions and
 * enabled states come from DockSettingsModel, which works them out from permissions and
 * preferences. The update copies the model's answers into the widgets. The page's appear and
 * disappear callbacks start and stop the model's permission watches.
 */
#include "DockSettings.h"

#include "Pierwick/ui/Caption.h"
#include "Pierwick/ui/ValueSlider.h"
#include "ValueFormatters.h"

#include "Pierwick/access/AccessibilityMonitor.h"
#include "Pierwick/core/Services.h"

namespace pierwick {

// The lambdas below hold the setting by reference, so it must outlive the picker.
DockActionPicker::DockActionPicker(StoredSetting<DockAction>& setting, QWidget* parent) : QComboBox(parent) {
    markSettings(*this, {setting.key()});
    for (DockAction action : DockSettingsModel::kActions)
        addItem(QString::fromUtf8(DockSettingsModel::title(action)), static_cast<int>(action));
    // Each item carries its action's number as data, so an item's position need not match the
    // enum's value. For a stored value with no item, findData returns -1 and the box shows nothing
    // selected.
    auto show = [this, &setting] { setCurrentIndex(findData(static_cast<int>(setting.get()))); };
    show();
    // activated comes from a choice by the user and not from setCurrentIndex, so show can move the
    // selection without writing the setting back.
    connect(this, &QComboBox::activated, this,
            [this, &setting](int index) { setting.set(static_cast<DockAction>(itemData(index).toInt())); });
    subscription_ = setting.observe(show);
}

DockSettings::DockSettings(Services& services, QWidget* parent) : SettingsPage(parent) {
    auto& platform = services.platform();
    auto& prefs = services.preferences();
    // The context is made of references, so the services must outlive this page.
    model_ = std::make_unique<DockSettingsModel>(
        DockSettingsModel::Context{.preferences = prefs,
                                   .accessibility = services.get<AccessibilityMonitor>(),
                                   .screenRecording = services.get<ScreenRecordingPermission>(),
                                   .calendar = services.get<CalendarPermission>(),
                                   .processes = platform.processes});
    auto& m = *model_;
    auto& loop = platform.mainLoop;
    auto caption = [](const char* text) { return new Caption(QString::fromUtf8(text)); };
    // Both branches set the colour because one label can change roles: the previews caption is
    // orange while Accessibility is missing and secondary once it is granted.
    auto show = [](Caption* label, const DockSettingsModel::Caption& c) {
        label->setText(QString::fromStdString(c.text));
        if (c.orange)
            label->setColor(Colors::orange());
        else
            label->setSecondary();
    };

    auto* previews = addSection(QStringLiteral("Previews"));
    auto* previewsToggle = new SettingToggle(QStringLiteral("Show window previews when hovering the Dock"),
                                             prefs.previewsEnabled);
    previews->addRow(previewsToggle);
    previews->addRow(new ValueSlider(QStringLiteral("Hover delay"), prefs.hoverDelay, 0.05, formatSeconds));
    previews->addRow(
        new ValueSlider(QStringLiteral("Thumbnail size"), prefs.thumbnailWidth, 20, formatPoints));
    auto* previewsCaption = new Caption(QString());
    previews->addRow(previewsCaption);

    auto* experimental = addSection(QStringLiteral("Experimental"));
    auto* watchdog = new SettingToggle(QStringLiteral("Hidden Dock Watchdog"), prefs.dockWatchdogEnabled);
    experimental->addRow(watchdog);
    experimental->addRow(
        caption("For an automatically hiding Dock: keeps the Dock open while a preview is up, so it "
                "doesn\u2019t slide away when you move up into the preview. Pierwick turns the "
                "Dock\u2019s auto-hide off while the preview shows and back on when it closes, "
                "including after a crash."));

    auto* widgets = addSection(QStringLiteral("Widgets"));
    widgets->addRow(new SettingToggle(QStringLiteral("Now Playing controls for Music and Spotify"),
                                      prefs.nowPlayingWidgetEnabled));
    widgets->addRow(
        caption("macOS asks once to let Pierwick control each player, the first time you hover it."));
    widgets->addRow(
        new SettingToggle(QStringLiteral("Upcoming events for Calendar"), prefs.calendarWidgetEnabled));
    auto* calendarCaption = new Caption(QString());
    widgets->addRow(calendarCaption);

    auto* actions = addSection(QStringLiteral("Mouse actions on Dock icons"));
    actions->addRow(new SettingToggle(QStringLiteral("Enable mouse actions"), prefs.dockActionsEnabled));
    // Kept so that the update below can enable or disable the three rows together with the volume
    // switch, all following the mouse-actions setting.
    std::vector<QWidget*> pickers = {
        actions->addLabeledRow(QStringLiteral("Middle click"), new DockActionPicker(prefs.middleClickAction)),
        actions->addLabeledRow(QStringLiteral("Scroll up"), new DockActionPicker(prefs.scrollUpAction)),
        actions->addLabeledRow(QStringLiteral("Scroll down"), new DockActionPicker(prefs.scrollDownAction))};
    actions->addRow(caption("Scroll directions follow your hand, whatever natural scrolling is set to."));

    auto* music = addSection(QStringLiteral("Music"));
    auto* volume = new SettingToggle(QStringLiteral("Scrolling on Music or Spotify changes the volume"),
                                     prefs.scrollAdjustsMusicVolume);
    music->addRow(volume);
    music->addRow(caption("Takes the place of the scroll actions above for those two icons."));

    // An untitled section holding one caption; the update hides the whole section, not just its
    // text.
    auto* closing = addSection();
    auto* closingCaption = new Caption(QString(), Colors::orange());
    closing->addRow(closingCaption);

    // The widget pointers, the pickers and show are copied, since the constructor's locals are
    // gone when this runs again. m refers to the model on the heap, which stays in place as long
    // as model_ owns it.
    live_.push_back(std::make_unique<LiveUpdate>(loop, [=, &m] {
        previewsToggle->setEnabled(m.previewsToggleEnabled());
        show(previewsCaption, m.previewsCaption());
        watchdog->setEnabled(m.watchdogEnabled());
        auto calendar = m.calendarCaption();
        calendarCaption->setVisible(calendar.has_value());
        // Without a caption the old text stays in the label, which is hidden by then.
        if (calendar) show(calendarCaption, *calendar);
        bool actionsOn = m.actionsEnabled();
        for (auto* row : pickers)
            row->setEnabled(actionsOn);
        volume->setEnabled(actionsOn);
        auto last = m.closingCaption();
        closing->setVisible(last.has_value());
        if (last) show(closingCaption, *last);
    }));

    // The permission watches run only between these two calls, so the captions can follow a grant
    // made while the page is open.
    onAppear = [&m] { m.pageAppeared(); };
    onDisappear = [&m] { m.pageDisappeared(); };
}

// Members go in reverse order of declaration: live_ first, so no update can reach a deleted model,
// then model_, which ends its own watches if the page was still shown.
DockSettings::~DockSettings() = default;

} // namespace pierwick
