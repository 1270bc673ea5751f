# corvane_add_test(NAME tst_x SOURCES tst_x.cpp a.cpp ... LIBS lib1 lib2 [LABELS l] [TIMEOUT s])
# One Qt Test program, registered with CTest. A test is named after its file:
# tst_x.cpp in the current directory is the program and the test tst_x.
# Widget tests need no display: every test runs with the offscreen platform
# plugin.
function(corvane_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT "${T_NAME}.cpp" IN_LIST T_SOURCES)
        message(FATAL_ERROR "corvane_add_test(NAME ${T_NAME}): the sources must include ${T_NAME}.cpp "
                            "(a test is named after its file)")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.multimedia*=false"
        TIMEOUT ${T_TIMEOUT})
    if(T_LABELS)
        set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
    endif()
    set_property(GLOBAL APPEND PROPERTY CORVANE_TEST_FILES "${CMAKE_CURRENT_SOURCE_DIR}/${T_NAME}.cpp")
endfunction()

# corvane_check_test_files(dir)
# Stops the configuration when a test program under `dir` would not run:
# a tst_*.cpp file that is not registered by corvane_add_test under its own
# name, two test files of the same name, or a Qt Test program in a file not
# named tst_*.cpp. The file list is checked again at every build, so a file
# added, renamed or removed is caught by the next build.
function(corvane_check_test_files dir)
    file(GLOB_RECURSE _files CONFIGURE_DEPENDS "${dir}/*.cpp")
    get_property(_registered GLOBAL PROPERTY CORVANE_TEST_FILES)
    set(_problems "")
    set(_names "")
    foreach(_file IN LISTS _files)
        file(RELATIVE_PATH _shown "${PROJECT_SOURCE_DIR}" "${_file}")
        get_filename_component(_name "${_file}" NAME_WE)
        if(_name MATCHES "^tst_")
            if(NOT _file IN_LIST _registered)
                string(APPEND _problems "\n  ${_shown}: not registered; add corvane_add_test(NAME ${_name} SOURCES ${_name}.cpp ...) to the CMakeLists.txt beside it")
            endif()
            if(_name IN_LIST _names)
                string(APPEND _problems "\n  ${_shown}: another test file is also named ${_name}.cpp")
            endif()
            list(APPEND _names ${_name})
        else()
            file(STRINGS "${_file}" _main REGEX "QTEST_(APPLESS_|GUILESS_)?MAIN")
            if(_main)
                string(APPEND _problems "\n  ${_shown}: a test program; name it tst_<area>.cpp and register it")
            endif()
        endif()
    endforeach()
    if(_problems)
        message(FATAL_ERROR "Test files that would not run:${_problems}")
    endif()
endfunction()
