# Build speed, in one place for every target of ours.
#
# Most of a translation unit's compile time here is Qt's own headers, parsed again
# for every file: the tests are one file each, so a precompiled header per target
# would cost as much as it saves. Instead two precompiled headers are built once
# per build tree, one of Qt Widgets for the layer, the program and the compile
# cases that see Qt, and one of Qt Widgets and Qt Test for the tests, and every
# target that links Qt6::Widgets reuses the one that fits it.
# The targets are found by what they link, after their directory has added them
# (below), so a new target (a new test, a new library under ui/) picks its header
# up by linking Qt6::Widgets, with nothing to add in its own CMakeLists.txt.
#
# Only the headers of Qt and the standard library go in, never ours: an edit to a
# header of ours recompiles only what includes it. The code checks (scripts/lint)
# drop the precompiled header from the compile commands that clang-tidy reads, so
# that it parses each file exactly as written, with only the includes it names.
#
# The presets turn it on; the Debian package's build (debian/rules) does not, so
# the package is built as Debian builds it.
option(CORVALE_PRECOMPILE_QT "Reuse precompiled Qt headers across the build's targets" OFF)

set(CORVALE_PCH_WIDGETS
    <QAbstractButton> <QAccessible> <QApplication> <QBoxLayout> <QByteArray>
    <QCoreApplication> <QEvent> <QFont> <QGuiApplication> <QKeyEvent> <QLabel> <QLayout>
    <QLineEdit> <QLocale> <QObject> <QPainter> <QPalette> <QPointer> <QString> <QTimer>
    <QWidget> <algorithm> <array> <cstddef> <cstdint> <functional> <memory> <optional>
    <string> <string_view> <tuple> <type_traits> <utility> <vector>)

# A target whose only job is to hold one precompiled header.
function(_corvale_pch_holder name)
  cmake_parse_arguments(arg "" "" "LIBRARIES;HEADERS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Holds a precompiled header (cmake/build_speed.cmake).\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} corvale_build_flags)
  target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
  # The holders link nothing: AUTOMOC has nothing to do in them.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# Every buildsystem target defined in DIR and below it.
function(_corvale_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _corvale_targets_under(${subdir} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets in TARGETS that link Qt6::Widgets, have no precompiled header of their
# own, and link (WITH_TEST) or do not link Qt6::Test.
function(_corvale_qt_targets out with_test)
  set(found)
  foreach(target IN LISTS ARGN)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT "Qt6::Widgets" IN_LIST libraries)
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused)
      continue()
    endif()
    if("Qt6::Test" IN_LIST libraries)
      set(links_test TRUE)
    else()
      set(links_test FALSE)
    endif()
    if(links_test STREQUAL with_test)
      list(APPEND found ${target})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Called once, last, from the top directory: the layer, the program and every other
# target that links Qt6::Widgets but not Qt Test.
function(corvale_precompile_qt_headers)
  if(NOT CORVALE_PRECOMPILE_QT)
    return()
  endif()
  _corvale_targets_under(${PROJECT_SOURCE_DIR} targets)
  _corvale_qt_targets(targets FALSE ${targets})
  if(targets)
    _corvale_pch_holder(corvale_pch_widgets LIBRARIES Qt6::Widgets HEADERS ${CORVALE_PCH_WIDGETS})
    set_target_properties(${targets} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM corvale_pch_widgets)
  endif()
endfunction()

# Called once in a directory of Qt Test programs; at the end of that directory,
# every one of them reuses one precompiled header of Qt Widgets and Qt Test. It is
# made there because Qt Test's definitions name the directory (QT_TESTCASE_BUILDDIR,
# QT_TESTCASE_SOURCEDIR), and a precompiled header is used only where they match.
function(corvale_precompile_test_headers)
  if(CORVALE_PRECOMPILE_QT)
    cmake_language(DEFER CALL _corvale_precompile_test_headers_now)
  endif()
endfunction()

# The deferred half of corvale_precompile_test_headers(), at the directory's end.
function(_corvale_precompile_test_headers_now)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  _corvale_qt_targets(targets TRUE ${targets})
  if(targets)
    string(MD5 tag ${CMAKE_CURRENT_BINARY_DIR})
    string(SUBSTRING ${tag} 0 8 tag)
    _corvale_pch_holder(corvale_pch_tests_${tag} LIBRARIES Qt6::Widgets Qt6::Test
                        HEADERS ${CORVALE_PCH_WIDGETS} <QTest>)
    set(holder corvale_pch_tests_${tag})
    set_target_properties(${targets} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${holder})
    # A test's moc output is included by its own file, so the moc file that AUTOMOC
    # compiles beside it is empty; loading the header would be most of its time.
    foreach(target IN LISTS targets)
      set_source_files_properties(
        ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
  endif()
endfunction()
