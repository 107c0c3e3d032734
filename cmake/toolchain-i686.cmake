# Cross toolchain for i686 Windows.
set(ZT_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
