# The Qt application: a shared library in the bundle's Frameworks folder, loaded by MacOS/Pierwick
# only when it starts the app, so the command line never pays for Qt.
add_library(PierwickApp SHARED app/AppMain.cpp app/AppDesktop.cpp app/HeldLog.cpp app/RunEnding.cpp)
set_target_properties(PierwickApp PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${PIERWICK_CONTENTS}/Frameworks
  OUTPUT_NAME PierwickApp)
target_link_libraries(PierwickApp PRIVATE pierwick_ui pierwick_host pierwick_host_qt pierwick_sim pierwick_x11)
# Only the entry is exported: the loader then has no lookups to do for the library's own symbols.
target_link_options(PierwickApp PRIVATE -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/app/PierwickApp.map)
set_property(TARGET PierwickApp APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/PierwickApp.map)
add_dependencies(Pierwick PierwickApp)

# The network module beside it, loaded on the app's first HTTP request (host::LoadedHttp).
add_library(PierwickHttp SHARED app/HttpModule.cpp)
set_target_properties(PierwickHttp PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${PIERWICK_CONTENTS}/Frameworks
  OUTPUT_NAME PierwickHttp)
target_link_libraries(PierwickHttp PRIVATE pierwick_http_qt)
target_link_options(PierwickHttp PRIVATE -Wl,--exclude-libs,ALL)
add_dependencies(PierwickApp PierwickHttp)
