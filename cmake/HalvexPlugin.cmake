# halvex_plugin(<target> FOLDER <name> RESOURCES <dir> SOURCES ...)
# A host plug-in: a shared object with hidden visibility, written into its own folder under
# ${HALVEX_PLUGIN_DIR} beside a copy of its resource folder.
function(halvex_plugin target)
  cmake_parse_arguments(P "" "FOLDER;RESOURCES" "SOURCES" ${ARGN})
  add_library(${target} MODULE ${P_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${P_FOLDER}
    LIBRARY_OUTPUT_DIRECTORY ${HALVEX_PLUGIN_DIR}/${P_FOLDER})
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  # Every symbol resolved in the library itself; clang's sanitizer and fuzzer runtimes come with the
  # program instead.
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (HALVEX_SANITIZE OR HALVEX_SANITIZE_THREAD OR HALVEX_BUILD_FUZZERS)))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  if(P_RESOURCES)
    # Copied again whenever a resource file changes, so the folder never holds stale files.
    get_filename_component(resource_name ${P_RESOURCES} NAME)
    set(copy ${HALVEX_PLUGIN_DIR}/${P_FOLDER}/${resource_name})
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.stamp)
    file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${P_RESOURCES}/*)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${copy}
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${P_RESOURCES} ${copy}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${resource_files})
    add_custom_target(${target}_resources DEPENDS ${stamp})
    add_dependencies(${target} ${target}_resources)
  endif()
endfunction()

# halvex_test(<name> [THREADED] SOURCES ... LIBS ...): one GoogleTest executable registered with
# CTest. THREADED marks tests of code that runs on several threads: they carry the label "threads"
# and build with the target halvex_threaded_tests, which the thread-sanitizer run builds and runs.
function(halvex_test name)
  cmake_parse_arguments(T "THREADED" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(T_THREADED)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS threads)
    if(NOT TARGET halvex_threaded_tests)
      add_custom_target(halvex_threaded_tests)
    endif()
    add_dependencies(halvex_threaded_tests ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
