list(APPEND PIERWICK_BASE_SOURCES
  windows/WindowServices.cpp
  windows/SnapZone.cpp
  windows/WindowAnimator.cpp
  windows/SnapShortcuts.cpp
  windows/SystemTiling.cpp
  windows/SnapOverlay.cpp
  windows/SnapController.cpp
  windows/ModifierDragController.cpp
)
list(APPEND PIERWICK_APP_SOURCES
  windows/WindowFeatures.cpp
  windows/SnapOverlayPanel.cpp
)
