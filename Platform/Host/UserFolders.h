#pragma once
// This user's own folders: the home folder and the XDG base folders under it. The home folder is
// $HOME, else the user database's entry; it is never a shared place such as /tmp.

#include <string>

namespace pierwick::host {

class UserFolders {
  public:
    // $HOME when it is an absolute path, else the home folder of the user database; empty when the
    // user has none there either.
    static std::string home();
    // $XDG_CONFIG_HOME, else ~/.config (and likewise below). A relative variable is ignored, as the
    // XDG rules say. Empty when there is no home folder.
    static std::string configHome();
    static std::string cacheHome();
    static std::string stateHome();
    static std::string dataHome();

  private:
    static std::string xdg(const char* variable, const char* underHome);
};

} // namespace pierwick::host
