# One Qt Test executable per *_test.cpp file of the calling folder, run
# headless on the offscreen platform. `support_sources` are compiled into each.
function(add_qt_tests folder_libraries)
    set(support_sources ${ARGN})
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    foreach(source IN LISTS test_sources)
        get_filename_component(name ${source} NAME_WE)
        set(target ${PROJECT_NAME}_${name})
        add_executable(${target} ${source} ${support_sources})
        target_link_libraries(${target} PRIVATE ${folder_libraries} Qt6::Test)
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
        add_test(NAME ${name} COMMAND ${target})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;RULEWEAVE_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
            TIMEOUT 300
            # A skipped test function shows as skipped, never as passed.
            SKIP_REGULAR_EXPRESSION "SKIP   : ")
    endforeach()
endfunction()
