# The native host: page-file embedding, generated sources, the library of host code, the
# executable and its unit tests.
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
# libcurl's headers only: the host loads the library at the first download (curl_library.cpp).
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(nlohmann_json 3 REQUIRED)
enable_language(ASM)

set(NX_GEN ${CMAKE_BINARY_DIR}/generated)
set(NX_WARNINGS -Wall -Wextra)
if(NX_WARNINGS_AS_ERRORS)
  list(APPEND NX_WARNINGS -Werror)
endif()

# --- generated sources -------------------------------------------------------------------
set(NX_ARCH ${CMAKE_SYSTEM_PROCESSOR})
configure_file(src/app/identity.hpp.in ${NX_GEN}/app/identity.hpp @ONLY)
configure_file(tools/config.js.in ${NX_GEN}/web/assets/js/shell/config.js @ONLY)

foreach(pair "BRIDGE;src/bridge/nxhost-bridge.js" "RELAY;src/bridge/nxhost-relay.js" "DIALOG;src/services/dialog-page-script.js" "LINK;src/services/link-page-script.js")
  list(GET pair 0 name)
  list(GET pair 1 path)
  file(READ ${path} NX_${name}_JS)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
endforeach()
configure_file(src/app/page_scripts.hpp.in ${NX_GEN}/app/page_scripts.hpp @ONLY)

set(NX_ICON_FILE ${CMAKE_SOURCE_DIR}/icons/window-icon-32x32.rgba)
if(EXISTS ${NX_ICON_FILE})
  file(READ ${NX_ICON_FILE} NX_ICON_HEX HEX)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${NX_ICON_FILE})
else()
  string(REPEAT "5b2a86ff" 1024 NX_ICON_HEX)  # a plain square until the real icon exists
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," NX_ICON_BYTES "${NX_ICON_HEX}")
configure_file(src/app/default_window_icon.cpp.in ${NX_GEN}/app/default_window_icon.cpp @ONLY)

# --- page-file table ----------------------------------------------------------------------
add_executable(embed_page_files tools/embed_page_files.cpp tools/join_page_files.cpp tools/ascii_script.cpp)
target_link_libraries(embed_page_files PRIVATE PkgConfig::BROTLI)
target_compile_options(embed_page_files PRIVATE ${NX_WARNINGS})

file(GLOB_RECURSE NX_WEB_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/web ${CMAKE_SOURCE_DIR}/web/*)
set(NX_FFLATE ${CMAKE_SOURCE_DIR}/node_modules/fflate/umd/index.js)
if(NOT EXISTS ${NX_FFLATE})
  message(FATAL_ERROR "fflate is missing: run scripts/setup (npm ci) first")
endif()
set(NX_PAGE_MANIFEST_TEXT "")
set(NX_PAGE_INPUTS ${NX_FFLATE} ${NX_GEN}/web/assets/js/shell/config.js)
foreach(rel IN LISTS NX_WEB_FILES)
  if(rel STREQUAL "assets/js/shell/config.js")
    continue()  # generated, never taken from the tree
  endif()
  string(APPEND NX_PAGE_MANIFEST_TEXT "/${rel}\t${CMAKE_SOURCE_DIR}/web/${rel}\n")
  list(APPEND NX_PAGE_INPUTS ${CMAKE_SOURCE_DIR}/web/${rel})
endforeach()
string(APPEND NX_PAGE_MANIFEST_TEXT "/assets/fflate.js\t${NX_FFLATE}\n")
string(APPEND NX_PAGE_MANIFEST_TEXT "/assets/js/shell/config.js\t${NX_GEN}/web/assets/js/shell/config.js\n")
file(WRITE ${NX_GEN}/page_files.manifest "${NX_PAGE_MANIFEST_TEXT}")

add_custom_command(
  OUTPUT ${NX_GEN}/page_files_table.cpp ${NX_GEN}/page_files_blob.S ${NX_GEN}/page_files.bin
  COMMAND embed_page_files --join /noggintrix-trivia.html ${NX_GEN}/page_files.manifest ${NX_GEN}
  BYPRODUCTS ${NX_GEN}/joined/noggintrix-trivia.html
  DEPENDS embed_page_files ${NX_PAGE_INPUTS} ${NX_GEN}/page_files.manifest
  COMMENT "Compressing the page files")
set_source_files_properties(${NX_GEN}/page_files_blob.S PROPERTIES OBJECT_DEPENDS ${NX_GEN}/page_files.bin)

# --- host code ------------------------------------------------------------------------------
file(GLOB NX_CORE_SOURCES CONFIGURE_DEPENDS
  src/app/*.cpp src/bridge/*.cpp src/services/*.cpp src/commands/*.cpp src/support/*.cpp)
list(REMOVE_ITEM NX_CORE_SOURCES ${CMAKE_SOURCE_DIR}/src/app/startup.cpp)
file(GLOB NX_GTK_SOURCES CONFIGURE_DEPENDS src/platform/gtk/*.cpp)

add_library(nx_core STATIC ${NX_CORE_SOURCES} ${NX_GEN}/app/default_window_icon.cpp)
target_include_directories(nx_core PUBLIC src ${NX_GEN} ${CURL_INCLUDE_DIRS})
target_link_libraries(nx_core PUBLIC nlohmann_json::nlohmann_json PkgConfig::GLIB PkgConfig::BROTLI Threads::Threads ${CMAKE_DL_LIBS})
target_compile_options(nx_core PRIVATE ${NX_WARNINGS})

add_library(nx_page_files STATIC ${NX_GEN}/page_files_table.cpp ${NX_GEN}/page_files_blob.S)
target_include_directories(nx_page_files PUBLIC src)

add_library(nx_platform_gtk STATIC ${NX_GTK_SOURCES})
target_link_libraries(nx_platform_gtk PUBLIC nx_core PkgConfig::WEBKIT PkgConfig::FONTCONFIG)
target_compile_options(nx_platform_gtk PRIVATE ${NX_WARNINGS})

add_executable(noggintrix src/main.cpp src/app/startup.cpp)
target_link_libraries(noggintrix PRIVATE nx_core nx_page_files nx_platform_gtk)
target_compile_options(noggintrix PRIVATE ${NX_WARNINGS})

# --- host unit tests ---------------------------------------------------------------------------
find_package(GTest REQUIRED)
file(GLOB NX_HOST_TESTS CONFIGURE_DEPENDS tests/host/*.cpp)
if(NX_HOST_TESTS)
  add_executable(host_tests ${NX_HOST_TESTS} tools/join_page_files.cpp tools/ascii_script.cpp)
  target_include_directories(host_tests PRIVATE tools)
  target_link_libraries(host_tests PRIVATE nx_core nx_page_files GTest::gtest_main GTest::gmock)
  target_compile_options(host_tests PRIVATE ${NX_WARNINGS})
  target_compile_definitions(host_tests PRIVATE NX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" NX_GEN_DIR="${NX_GEN}")
  include(GoogleTest)
  gtest_discover_tests(host_tests DISCOVERY_TIMEOUT 60)
endif()

# The verified download against the pack service stand-in, which the wrapper starts and whose
# test authority it makes this one test process trust.
add_executable(pack_download_service_tests tests/host/service/pack_download_service_test.cpp)
target_link_libraries(pack_download_service_tests PRIVATE nx_core PkgConfig::CURL GTest::gtest_main)
target_compile_options(pack_download_service_tests PRIVATE ${NX_WARNINGS})
add_test(NAME host/pack_download_service
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/pack-service/with-pack-service.js
          -- $<TARGET_FILE:pack_download_service_tests>)
set_tests_properties(host/pack_download_service PROPERTIES TIMEOUT 300)

# --- whole-app tests ---------------------------------------------------------------------------
file(GLOB NX_APP_TESTS CONFIGURE_DEPENDS tests/app/*.test.js)
foreach(test_file IN LISTS NX_APP_TESTS)
  file(RELATIVE_PATH test_name ${CMAKE_SOURCE_DIR} ${test_file})
  add_test(NAME ${test_name}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/app/under-xvfb ${NODE_EXECUTABLE} --test --test-reporter=spec ${test_file}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(${test_name} PROPERTIES
    ENVIRONMENT "NX_BUILD_DIR=${CMAKE_BINARY_DIR};NX_APP=$<TARGET_FILE:noggintrix>;NX_DRAG_SOURCE=$<TARGET_FILE:test_drag_source>"
    TIMEOUT 600 RESOURCE_LOCK whole_app)
endforeach()

# --- benchmarks ------------------------------------------------------------------------------
# It picks its renderer by the app's own rule, so the two are compared like for like.
add_executable(bench_bare_webview EXCLUDE_FROM_ALL bench/startup/bare_webview.cpp)
target_link_libraries(bench_bare_webview PRIVATE nx_core PkgConfig::WEBKIT)

# A drag source for the whole-app drop test.
add_executable(test_drag_source tests/app/drag_source.cpp)
target_link_libraries(test_drag_source PRIVATE PkgConfig::WEBKIT)
