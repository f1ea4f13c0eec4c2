# vantorel_precompile_headers(<dir>...)
#
# Gives every library and test executable built under the given folders a
# precompiled header with the Qt and standard headers nearly every file of
# ours includes. Parsing those headers was most of each file's compile time;
# each target now parses them once. The set depends on what the target links:
# Qt Gui and Widgets headers only where those modules are linked (their
# defines and include paths are not there otherwise), GoogleTest and QtTest
# only in test executables. Targets with a single source gain nothing and are
# left alone, as are the benchmarks.

set(_VANTOREL_PCH_CORE
  <algorithm> <atomic> <cmath> <functional> <map> <memory> <mutex> <optional>
  <string> <thread> <utility> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray>
  <QJsonDocument> <QJsonObject> <QList> <QObject> <QPointer> <QRegularExpression>
  <QSet> <QSettings> <QString> <QStringList> <QTimer> <QUrl> <QUuid>)
set(_VANTOREL_PCH_CONCURRENT <QFutureWatcher> <QtConcurrent/QtConcurrentRun>)
set(_VANTOREL_PCH_GUI <QColor> <QImage> <QPainter> <QPainterPath>)
set(_VANTOREL_PCH_WIDGETS
  <QAbstractButton> <QApplication> <QComboBox> <QDialog> <QFrame> <QHBoxLayout>
  <QLabel> <QLineEdit> <QMessageBox> <QPushButton> <QScrollArea> <QSlider>
  <QVBoxLayout> <QWidget>)
# QtTest stays out: it defines the test's own build folder, which differs
# between test executables and so would make a shared header invalid.
set(_VANTOREL_PCH_TESTS <gtest/gtest.h> <QTemporaryDir>)

# Sets <out> to TRUE when <target> compiles with the usage requirements of
# <wanted>: linked directly, or through what the libraries it links pass on.
# A library's private links ($<LINK_ONLY:...>) give it no compile flags, so
# they are not followed.
function(_vantorel_links target wanted out)
  set(seen)
  set(queue ${target})
  set(root TRUE)
  while(queue)
    list(POP_FRONT queue current)
    if(current STREQUAL wanted)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links)
    if(root AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    set(root FALSE)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      if(NOT link MATCHES "^\\$<")
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(_vantorel_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _vantorel_targets_under(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# One precompiled header is built per kind of target (plain, Gui, Widgets, test
# executable) in a small host library of its own, and every target of that
# kind reuses it: a precompiled header is some 200-300 MB on disk, so one per
# target would fill a build machine's disk. The hosts link only the Qt modules
# their headers need, so their defines are a subset of every user's; GCC
# (-Winvalid-pch, an error under -Werror) refuses a header whose defines
# conflict with its user's.
function(_vantorel_pch_host kind out)
  set(host vantorel_pch_${kind})
  if(NOT TARGET ${host})
    set(source ${PROJECT_BINARY_DIR}/pch/${kind}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// Builds the shared precompiled header.\n")
    endif()
    add_library(${host} OBJECT ${source})
    target_compile_options(${host} PRIVATE -Wall -Wextra -Werror)
    set(headers ${_VANTOREL_PCH_CORE} ${_VANTOREL_PCH_CONCURRENT})
    set(modules Qt6::Core Qt6::Concurrent)
    if(kind MATCHES "gui|widgets|tests")
      list(APPEND headers ${_VANTOREL_PCH_GUI})
      list(APPEND modules Qt6::Gui)
    endif()
    if(kind MATCHES "widgets|tests")
      list(APPEND headers ${_VANTOREL_PCH_WIDGETS})
      list(APPEND modules Qt6::Widgets)
    endif()
    if(kind MATCHES "tests")
      list(APPEND headers ${_VANTOREL_PCH_TESTS})
      list(APPEND modules GTest::gtest)
      # Built as the test programs are: GCC refuses a header made with other
      # optimisation or debug-information options than its user's.
      target_compile_options(${host} PRIVATE ${VANTOREL_TEST_COMPILE_OPTIONS})
      if(kind MATCHES "pthread")
        # GIO's flags carry -pthread, which defines _REENTRANT: tests linking
        # it get a header built the same way.
        target_compile_options(${host} PRIVATE -pthread)
      endif()
    endif()
    target_link_libraries(${host} PRIVATE ${modules})
    target_precompile_headers(${host} PRIVATE ${headers})
  endif()
  set(${out} ${host} PARENT_SCOPE)
endfunction()

function(vantorel_precompile_headers)
  foreach(dir IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    _vantorel_targets_under(${dir} targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.cpp$")
      list(LENGTH sources count)
      if(count LESS 2)
        continue()
      endif()
      _vantorel_links(${target} Qt6::Gui has_gui)
      _vantorel_links(${target} Qt6::Widgets has_widgets)
      _vantorel_links(${target} GTest::gtest has_gtest)
      if(has_gtest AND type STREQUAL "EXECUTABLE")
        _vantorel_links(${target} PkgConfig::GIO has_gio)
        if(has_gio)
          set(kind tests_pthread)
        else()
          set(kind tests)
        endif()
      elseif(has_widgets)
        set(kind widgets)
      elseif(has_gui)
        set(kind gui)
      else()
        set(kind core)
      endif()
      _vantorel_pch_host(${kind} host)
      target_precompile_headers(${target} REUSE_FROM ${host})
    endforeach()
  endforeach()
endfunction()
