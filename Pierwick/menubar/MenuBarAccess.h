#pragma once
// The two protected group-container folders that menu-bar management changes: Control Center's and
// the menu bar's. A folder is usable once the user picked it in an open panel; the grant is kept as a
// security-scoped bookmark in the app's defaults and opened again when the folder is first needed.

#include "ContainerDomain.h"
#include "MenuBarContext.h"
#include "Pierwick/core/Logger.h"
#include "Pierwick/core/Observable.h"
#include "Pierwick/core/TextEnum.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace pierwick {

class MenuBarAccess {
  public:
    enum class Container { controlCenter, menuBar };
    static constexpr Container allContainers[] = {Container::controlCenter, Container::menuBar};

    // Resolves both stored bookmarks, so that `granted` tells the truth from the start.
    explicit MenuBarAccess(MenuBarContext& context);

    // The open folder of a container; empty when it is not granted or its bookmark does not resolve.
    std::optional<std::string> url(Container container);
    // The container's domain in its open folder, for the container functions.
    std::optional<ContainerDomain> domain(Container container);
    // Runs the grant flow: the open panel, the name check, then the bookmark.
    void requestAccess(Container container);
    // Where the container's folder lives: ~/Library/Group Containers/<text value>.
    std::string containerURL(Container container) const;

    static std::string bookmarkKey(Container container);

    // The diagnostic dump after a grant: the property lists below the folder, their keys and the shape
    // of each value, into the log; a data value that holds a property list is also written out in full
    // to "pierwick-<key>.txt" in a private folder of this user (kDumpFolder in the temporary folder).
    static constexpr const char* kDumpFolder = "Pierwick";
    static constexpr std::uintmax_t kMaxPlistBytes = 16 * 1024 * 1024;
    void dumpPlists(Container container);
    void dumpData(const platform::Bytes& data, const std::string& key);
    // "dict(3) { a=string, … }", "array(2) of number", or the type name.
    static std::string shape(const platform::Value& value);
    // "string", "bool", "number", "data", "date", "dict(n)", "array(n)" or "null".
    static std::string typeName(const platform::Value& value);
    // Nested to a depth of 3 ("…" below), at most 30 members per level from depth 0 on, 500 below 0.
    static std::string describe(const platform::Value& value, int depth);

    // The containers that are usable.
    Observable<std::set<Container>> granted;

  private:
    MenuBarContext& c_;
    Logger log_;
    std::map<Container, std::string> resolved_;
};

template <> struct EnumNames<MenuBarAccess::Container> {
    static constexpr std::array<std::string_view, 2> names{"group.com.apple.controlcenter",
                                                           "com.apple.MenuBar"};
};

} // namespace pierwick
