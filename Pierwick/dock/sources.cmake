list(APPEND PIERWICK_BASE_SOURCES
  dock/MusicPlayer.cpp
  dock/ScriptRunner.cpp
  dock/NowPlayingService.cpp
  dock/CalendarService.cpp
)
