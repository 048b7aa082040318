/*
 * Offers one command in two forms, a button and a menu action, each of which starts the check on
 * the updater and takes its enabled state from canCheckForUpdates() in a refresh given to
 * UpdaterBinding.
 */
#include "Pierwick/updates/CheckForUpdatesButton.h"

#include "Pierwick/updates/UpdaterBinding.h"

#include <QAction>

namespace pierwick {

CheckForUpdatesButton::CheckForUpdatesButton(Updater& updater, QWidget* parent)
    : QPushButton(QString::fromUtf8(kTitle), parent), updater_(updater) {
    connect(this, &QPushButton::clicked, this, [this] { updater_.checkForUpdates(); });
    UpdaterBinding::bind(this, updater_, [this] { setEnabled(updater_.canCheckForUpdates()); });
}

QAction* CheckForUpdatesButton::makeAction(Updater& updater, QObject* parent) {
    auto* action = new QAction(QString::fromUtf8(kTitle), parent);
    // The updater is captured by reference and must outlive the action; the connection ends with
    // the action, its context object.
    QObject::connect(action, &QAction::triggered, action, [&updater] { updater.checkForUpdates(); });
    UpdaterBinding::bind(action, updater,
                         [action, &updater] { action->setEnabled(updater.canCheckForUpdates()); });
    return action;
}

} // namespace pierwick
