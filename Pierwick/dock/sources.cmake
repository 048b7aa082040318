list(APPEND PIERWICK_BASE_SOURCES
  dock/DockServices.cpp
  dock/MusicPlayer.cpp
  dock/ScriptRunner.cpp
  dock/NowPlayingService.cpp
  dock/CalendarService.cpp
  dock/DockActionController.cpp
  dock/CalendarEventSubtitle.cpp
)
# The Dock observer and the Dock previews' rules.
list(APPEND PIERWICK_BASE_SOURCES
  dock/DockItem.cpp
  dock/DockObserver.cpp
  dock/DockWatchdog.cpp
  dock/PreviewCoordinator.cpp
  dock/PreviewShowSequence.cpp
)
# The Dock preview's placement and tile rules, and its panel, view and tiles on Qt.
list(APPEND PIERWICK_BASE_SOURCES
  dock/PreviewPlacement.cpp
  dock/WindowTileActions.cpp
)
list(APPEND PIERWICK_APP_SOURCES
  dock/DockFeatures.cpp
  dock/TileButton.cpp
  dock/WindowTile.cpp
  dock/PreviewView.cpp
  dock/PreviewPanel.cpp
)
# The now-playing and calendar widgets.
list(APPEND PIERWICK_APP_SOURCES
  dock/NowPlayingWidget.cpp
  dock/CalendarWidget.cpp
)
