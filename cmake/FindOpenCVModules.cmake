# Finds the four OpenCV modules the job uses as the target OpenCV::modules: from OpenCV's own
# CMake package where one is installed, else from Debian's per-module -dev packages, which
# ship headers and libraries but not that package.
find_package(OpenCV 4 CONFIG QUIET COMPONENTS core imgproc imgcodecs videoio)
if(OpenCV_FOUND)
  if(NOT TARGET OpenCV::modules)
    add_library(OpenCV::modules INTERFACE IMPORTED)
    target_include_directories(OpenCV::modules SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
    target_link_libraries(OpenCV::modules INTERFACE ${OpenCV_LIBS})
  endif()
  set(OpenCVModules_FOUND TRUE)
  return()
endif()

find_path(OpenCVModules_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)

set(_opencv_targets)
foreach(_module core imgproc imgcodecs videoio)
  find_library(OpenCVModules_${_module}_LIBRARY opencv_${_module})
  list(APPEND _opencv_required OpenCVModules_${_module}_LIBRARY)
endforeach()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OpenCVModules
  REQUIRED_VARS OpenCVModules_INCLUDE_DIR ${_opencv_required})

if(OpenCVModules_FOUND AND NOT TARGET OpenCV::modules)
  add_library(OpenCV::modules INTERFACE IMPORTED)
  target_include_directories(OpenCV::modules SYSTEM INTERFACE ${OpenCVModules_INCLUDE_DIR})
  foreach(_module core imgproc imgcodecs videoio)
    target_link_libraries(OpenCV::modules INTERFACE ${OpenCVModules_${_module}_LIBRARY})
  endforeach()
endif()
