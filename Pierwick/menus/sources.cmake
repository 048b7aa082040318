# The app's menus: their rows by state, portable, as status-bar entries.
list(APPEND PIERWICK_BASE_SOURCES
  menus/MenuItems.cpp
  menus/MenuContent.cpp
)
