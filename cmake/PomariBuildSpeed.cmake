# Build time. Every translation unit would otherwise parse Qt's headers on
# its own, which costs more than most of our sources themselves:
# - unity builds (on unless CMAKE_UNITY_BUILD is given) merge each target's
#   sources into a few units;
# - with GCC, every target reuses one of two precompiled headers, QtCore's
#   or QtCore's with QtWidgets', chosen by whether the target sees the
#   Widgets headers at all, so QtCore-only code still cannot include them.
# Include this before the targets are defined, and call
# pomari_share_precompiled_headers() after.

if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()

# Whether target reaches Qt6::Widgets through the links that give it
# include paths: its own, then its dependencies' public ones.
function(pomari_sees_widgets target result)
  set(seen)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(found OFF)
  while(pending)
    list(POP_FRONT pending item)
    if(NOT item OR item MATCHES "^\\$<" OR item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item STREQUAL "Qt6::Widgets")
      set(found ON)
      break()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND pending ${interface})
    endif()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

function(pomari_compiled_targets dir result)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    pomari_compiled_targets(${subdir} more)
    list(APPEND targets ${more})
  endforeach()
  list(FILTER targets EXCLUDE REGEX "^pomari_pch_")
  set(compiled)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      list(APPEND compiled ${target})
    endif()
  endforeach()
  set(${result} ${compiled} PARENT_SCOPE)
endfunction()

# A precompiled header is only valid for units compiled with the same
# options; targets with options of their own (the libFuzzer programs) keep
# parsing the headers.
function(pomari_share_precompiled_headers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(core_headers <algorithm> <array> <functional> <memory> <optional> <vector>
      <QByteArray> <QDate> <QDir> <QFile> <QFileInfo> <QObject> <QString> <QStringList>)
  set(widgets_headers <QAction> <QApplication> <QComboBox> <QDialog> <QLabel> <QLineEdit>
      <QListWidget> <QMenu> <QMessageBox> <QPushButton> <QWidget>)
  set(anchor ${CMAKE_BINARY_DIR}/pomari_pch.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// Compiles the shared precompiled headers.\n")
  add_library(pomari_pch_core OBJECT ${anchor})
  target_link_libraries(pomari_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(pomari_pch_core PRIVATE ${core_headers})
  add_library(pomari_pch_widgets OBJECT ${anchor})
  target_link_libraries(pomari_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(pomari_pch_widgets PRIVATE ${core_headers} ${widgets_headers})
  set_target_properties(pomari_pch_core pomari_pch_widgets PROPERTIES AUTOMOC OFF)

  get_target_property(shared_options pomari_pch_core COMPILE_OPTIONS)
  pomari_compiled_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT options STREQUAL shared_options)
      continue()
    endif()
    pomari_sees_widgets(${target} widgets)
    if(widgets)
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM pomari_pch_widgets)
    else()
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM pomari_pch_core)
    endif()
  endforeach()
endfunction()
