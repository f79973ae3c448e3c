# SPDX-License-Identifier: GPL-3.0-or-later
# Finds the three OpenCV modules the job uses (core, imgproc, imgcodecs) as the target
# OpenCV::modules, and videoio, which only the benchmark's comparison with OpenCV's own writer
# uses, as OpenCV::videoio when it is there: from OpenCV's own CMake package where one is
# installed, else from Debian's per-module -dev packages, which ship headers and libraries but
# not that package.
find_package(OpenCV 4 CONFIG QUIET COMPONENTS core imgproc imgcodecs OPTIONAL_COMPONENTS videoio)
if(OpenCV_FOUND)
  if(NOT TARGET OpenCV::modules)
    add_library(OpenCV::modules INTERFACE IMPORTED)
    target_include_directories(OpenCV::modules SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
    target_link_libraries(OpenCV::modules INTERFACE opencv_core opencv_imgproc opencv_imgcodecs)
  endif()
  if(TARGET opencv_videoio AND NOT TARGET OpenCV::videoio)
    add_library(OpenCV::videoio INTERFACE IMPORTED)
    target_link_libraries(OpenCV::videoio INTERFACE OpenCV::modules opencv_videoio)
  endif()
  set(OpenCVModules_FOUND TRUE)
  return()
endif()

find_path(OpenCVModules_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)

set(_opencv_required)
foreach(_module core imgproc imgcodecs)
  find_library(OpenCVModules_${_module}_LIBRARY opencv_${_module})
  list(APPEND _opencv_required OpenCVModules_${_module}_LIBRARY)
endforeach()
find_library(OpenCVModules_videoio_LIBRARY opencv_videoio)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OpenCVModules
  REQUIRED_VARS OpenCVModules_INCLUDE_DIR ${_opencv_required})

if(OpenCVModules_FOUND AND NOT TARGET OpenCV::modules)
  add_library(OpenCV::modules INTERFACE IMPORTED)
  target_include_directories(OpenCV::modules SYSTEM INTERFACE ${OpenCVModules_INCLUDE_DIR})
  foreach(_module core imgproc imgcodecs)
    target_link_libraries(OpenCV::modules INTERFACE ${OpenCVModules_${_module}_LIBRARY})
  endforeach()
endif()
if(OpenCVModules_FOUND AND OpenCVModules_videoio_LIBRARY AND NOT TARGET OpenCV::videoio)
  add_library(OpenCV::videoio INTERFACE IMPORTED)
  target_link_libraries(OpenCV::videoio INTERFACE OpenCV::modules ${OpenCVModules_videoio_LIBRARY})
endif()
