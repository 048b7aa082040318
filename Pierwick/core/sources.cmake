# The foundation: settings store and registry, observation, logging, value text, shared enums.
list(APPEND PIERWICK_BASE_SOURCES
  core/Observable.cpp
  core/UserDefaults.cpp
  core/Logger.cpp
  core/ValueText.cpp
  core/UpperCase.cpp
  core/JsonDecoder.cpp
  core/ModifierKeys.cpp
  core/AccentChoice.cpp
  core/AppIconOption.cpp
  core/AppIconChoice.cpp
  core/Preferences.cpp
  core/Services.cpp
  core/SettingsRegistry.cpp
  core/SettingsChange.cpp
  core/AppPresence.cpp
  core/LoginItem.cpp
  core/LibCrypto.cpp
  core/LibZ.cpp
  core/PngFile.cpp
)
