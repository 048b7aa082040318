# Qt helpers the feature folders share: the accent and its tint, system symbols, fonts scaled in
# either unit, wrapping labels and captions, text in the secondary colour that follows the palette,
# form rows, the value slider, the application's icon picture, the one-line label that ends in "…",
# bringing a window to the front, views' motions on the main loop.
list(APPEND PIERWICK_BASE_SOURCES
  ui/UiServices.cpp
  ui/Accent.cpp
)
list(APPEND PIERWICK_APP_SOURCES
  ui/AccentColor.cpp
  ui/AppAccentTint.cpp
  ui/SystemSymbol.cpp
  ui/SymbolIconEngine.cpp
  ui/ScaledFont.cpp
  ui/WrappingLabel.cpp
  ui/SecondaryTextColor.cpp
  ui/Caption.cpp
  ui/SettingsForm.cpp
  ui/ValueSlider.cpp
  ui/AppIconPicture.cpp
  ui/ElidedLabel.cpp
  ui/WindowFront.cpp
  ui/Motion.cpp
  ui/EasedSwitch.cpp
  ui/SymbolButton.cpp
  ui/LayoutMotion.cpp
)
