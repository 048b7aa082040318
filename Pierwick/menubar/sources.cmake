# Menu-bar management: the protected settings folders, the items and their positions, the groups and
# Control Center's switches, the presence scan and the hider toggle item (all portable).
list(APPEND PIERWICK_BASE_SOURCES
  menubar/MenuBarAssembly.cpp
  menubar/MenuBarAccess.cpp
  menubar/MenuBarAccessDump.cpp
  menubar/PrivateFile.cpp
  menubar/MenuBarBackups.cpp
  menubar/MenuBarLayout.cpp
  menubar/MenuBarPresence.cpp
  menubar/MenuBarVisibility.cpp
)
list(APPEND PIERWICK_BASE_SOURCES
  menubar/MenuBarHider.cpp
)
