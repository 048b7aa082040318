#pragma once
// "Check for Updates…": asks the update service to check now. Enabled only while a check can start,
// following the service live; as a button (settings) or as a menu action (the app's menus).

#include <QPushButton>

class QAction;

namespace pierwick {

class Updater;

class CheckForUpdatesButton final : public QPushButton {
    Q_OBJECT

  public:
    static constexpr const char* kTitle = "Check for Updates\u2026";

    explicit CheckForUpdatesButton(Updater& updater, QWidget* parent = nullptr);

    // The same command as a menu action, owned by `parent`.
    static QAction* makeAction(Updater& updater, QObject* parent);

  private:
    Updater& updater_;
};

} // namespace pierwick
