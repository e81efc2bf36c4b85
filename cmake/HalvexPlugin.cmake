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
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  if(P_RESOURCES)
    get_filename_component(resource_name ${P_RESOURCES} NAME)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${P_RESOURCES}
              ${HALVEX_PLUGIN_DIR}/${P_FOLDER}/${resource_name})
  endif()
endfunction()

# halvex_test(<name> SOURCES ... LIBS ...): one GoogleTest executable registered with CTest.
function(halvex_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
