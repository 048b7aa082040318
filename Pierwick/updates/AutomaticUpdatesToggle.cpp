/*
 * Writes the box's toggles to the updater, and sets the box from the updater in the refresh given
 * to UpdaterBinding.
 */
#include "Pierwick/updates/AutomaticUpdatesToggle.h"

#include "Pierwick/updates/UpdaterBinding.h"

#include <QSignalBlocker>

namespace pierwick {

AutomaticUpdatesToggle::AutomaticUpdatesToggle(Updater& updater, QWidget* parent)
    : QCheckBox(QString::fromUtf8(kTitle), parent), updater_(updater) {
    setEnabled(updater_.isConfigured());
    connect(this, &QCheckBox::toggled, this,
            [this](bool on) { updater_.setAutomaticallyChecksForUpdates(on); });
    UpdaterBinding::bind(this, updater_, [this] {
        // Unblocked, setting the box from the service would write the same value back to it.
        QSignalBlocker quiet(this);
        setChecked(updater_.automaticallyChecksForUpdates());
    });
}

} // namespace pierwick
