list(APPEND PIERWICK_BASE_SOURCES
  settings/AccentChoice.cpp
  settings/AppIconOption.cpp
  settings/AppIconChoice.cpp
  settings/Accent.cpp
  settings/AppIcon.cpp
)
list(APPEND PIERWICK_APP_SOURCES
  settings/AppAccentTint.cpp
)
