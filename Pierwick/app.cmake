# The Qt application: a shared library in the bundle's Frameworks folder, loaded by MacOS/Pierwick
# only when it starts the app, so the command line never pays for Qt.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(PierwickApp SHARED ${PIERWICK_APP_SOURCES})
set_target_properties(PierwickApp PROPERTIES
  AUTOMOC ON
  LIBRARY_OUTPUT_DIRECTORY ${PIERWICK_CONTENTS}/Frameworks
  OUTPUT_NAME PierwickApp)
target_link_libraries(PierwickApp PRIVATE pierwick_base pierwick_update pierwick_host pierwick_host_qt pierwick_sim Qt6::Widgets)
add_dependencies(Pierwick PierwickApp)
target_compile_definitions(PierwickApp PRIVATE QT_NO_KEYWORDS)
