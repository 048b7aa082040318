#pragma once
// The update windows: what the update check shows while a person waits for it or looks at its result.
// One window at a time; each call replaces what was shown. Texts from the feed are shown as plain
// text. Each `done` runs once, when the person closes the window.

#include "Pierwick/updates/UpdateFeed.h"

#include <functional>
#include <string>

namespace pierwick {

class UpdatePresenter {
  public:
    enum class Choice { download, later };

    virtual ~UpdatePresenter() = default;

    // A check is running; `cancel` when the person stops it.
    virtual void showChecking(std::function<void()> cancel) = 0;
    // `item` is newer than the running version `currentVersion` (its short version).
    virtual void showUpdate(const UpdateFeed::Item& item, const std::string& currentVersion,
                            std::function<void(Choice)> done) = 0;
    virtual void showUpToDate(const std::string& currentVersion, std::function<void()> done) = 0;
    virtual void showError(const std::string& message, std::function<void()> done) = 0;
};

} // namespace pierwick
