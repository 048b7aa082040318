#pragma once
// Links the app's skill folder into each AI tool's skills folder, and the app's executable into
// ~/.local/bin as the pierwick command. Only links recognised as the app's own are ever removed;
// nothing else at a link's place is followed, replaced or deleted.

#include "Pierwick/settings/SkillHost.h"

#include "Pierwick/core/Observable.h"

#include "Platform/Bundle.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace pierwick {

class AgentConnections {
  public:
    static constexpr const char* kFallbackExecutable = "/Applications/Pierwick.app/Contents/MacOS/Pierwick";
    static constexpr const char* kCommandPath = ".local/bin/pierwick";
    static constexpr const char* kOwnMark = "Pierwick";

    struct Context {
        // The user's home folder.
        std::string home;
        // The process environment, read on every call.
        std::function<std::optional<std::string>(const char* name)> environment;
        const platform::Bundle& bundle;
        // The user's Downloads folder; empty when unknown.
        std::string downloads = {};
    };

    explicit AgentConnections(Context context);

    // The tool's configuration folder: its environment variable when that holds an absolute path,
    // else its folder in the home.
    std::string configDirectory(SkillHost host) const;
    std::string skillLinkPath(SkillHost host) const;
    std::optional<std::string> skillSourceURL() const;
    std::string executablePath() const;
    std::string commandPath() const;
    // The path with a leading home folder written as "~" (only the whole folder: "/home/al" is no
    // leading part of "/home/alice").
    std::string displayPath(const std::string& path) const;
    // Whether the app's bundle lies where it may not last: under a temporary folder, the Downloads
    // folder, or a build folder (one that holds a CMakeCache.txt). Links into it would go stale.
    bool bundleInPassingPlace() const;
    bool configDirectoryExists(SkillHost host) const;

    bool isLinked(SkillHost host) const;
    bool isCommandInstalled() const;
    void refresh();
    void setLinked(SkillHost host, bool on);
    void setCommandInstalled(bool on);

    const std::set<SkillHost>& linked() const { return linked_.get(); }
    const std::map<SkillHost, std::string>& errors() const { return errors_.get(); }
    ObservableBase& linkedObservable() { return linked_; }
    ObservableBase& errorsObservable() { return errors_; }

  private:
    void setError(SkillHost host, std::string text);

    Context c_;
    Observable<std::set<SkillHost>> linked_;
    Observable<std::map<SkillHost, std::string>> errors_;
};

} // namespace pierwick
