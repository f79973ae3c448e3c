# Finds the four OpenCV modules the job uses, from Debian's per-module -dev packages,
# which ship headers and libraries but not OpenCV's own CMake package.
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
