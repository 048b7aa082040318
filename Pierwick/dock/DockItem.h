#pragma once
// One item of the Dock, as the pointer found it: its Accessibility element (its identity), title,
// bundle address, frame and kind. Two items are the same item when their elements are equal;
// frames, titles and addresses take no part.

#include "PreviewWidget.h"

#include "Platform/Accessibility.h"
#include "Platform/Geometry.h"
#include "Platform/Workspace.h"

#include <optional>
#include <string>

namespace pierwick {

class Preferences;

struct DockItem {
    platform::Element element;
    std::string title;
    // The item's address as a standardized file URL ("file:///Applications/Mail.app/").
    std::optional<std::string> bundleURL;
    platform::TopLeftRect frame;
    bool isApplication = false;

    bool operator==(const DockItem& o) const { return element == o.element; }

    // The file path of `bundleURL`, without a trailing slash.
    std::optional<std::string> bundlePath() const;
    // The identifier of the bundle at `bundleURL`.
    std::optional<std::string> bundleIdentifier(platform::Workspace& workspace) const;
    // The first running application (in the workspace's order) whose bundle is at `bundleURL`.
    std::optional<platform::RunningApplication> runningApplication(platform::Workspace& workspace) const;
    // The widget its preview shows: Music's or Spotify's now playing while that widget is switched
    // on, the calendar for Calendar while that one is; else none.
    std::optional<PreviewWidget> widget(platform::Workspace& workspace, const Preferences& preferences) const;

    // A URL text as a standardized file URL: "file://" with an absolute path, "." and ".." resolved,
    // percent escapes decoded. Nothing for anything that is not a file URL.
    static std::optional<std::string> standardizedFileURL(const std::string& text);
};

// The same item: both absent, or both present with equal elements.
inline bool sameItem(const std::optional<DockItem>& a, const std::optional<DockItem>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

} // namespace pierwick
