# The Qt application: a shared library in the bundle's Frameworks folder, loaded by MacOS/Pierwick
# only when it starts the app, so the command line never pays for Qt.
add_library(PierwickApp SHARED app/AppMain.cpp app/AppDesktop.cpp)
set_target_properties(PierwickApp PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${PIERWICK_CONTENTS}/Frameworks
  OUTPUT_NAME PierwickApp)
target_link_libraries(PierwickApp PRIVATE pierwick_ui pierwick_host pierwick_host_qt pierwick_sim pierwick_x11)
add_dependencies(Pierwick PierwickApp)
