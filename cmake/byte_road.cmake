# The web-process extension of the descriptor road: a module WebKit loads into the app's web
# processes. Built beside the program (build/webext/) and installed relative to it, so the host
# finds it both in the build tree and after an install.
pkg_check_modules(WEBEXT REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)
include(GNUInstallDirs)

add_library(nx_byte_road MODULE src/platform/gtk/webext/byte_road_extension.cpp)
target_include_directories(nx_byte_road PRIVATE src)
target_link_libraries(nx_byte_road PRIVATE PkgConfig::WEBEXT)
target_compile_options(nx_byte_road PRIVATE ${NX_WARNINGS})
set_target_properties(nx_byte_road PROPERTIES
  OUTPUT_NAME nx-byte-road
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/webext
  CXX_VISIBILITY_PRESET hidden)
add_dependencies(noggintrix nx_byte_road)

set(NX_WEBEXT_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/noggintrix/webext)
file(RELATIVE_PATH NX_WEBEXT_RELATIVE_DIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${NX_WEBEXT_INSTALL_DIR})
set_property(SOURCE src/platform/gtk/byte_road.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS NX_WEBEXT_RELATIVE_DIR="${NX_WEBEXT_RELATIVE_DIR}")

install(TARGETS noggintrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS nx_byte_road LIBRARY DESTINATION ${NX_WEBEXT_INSTALL_DIR})
