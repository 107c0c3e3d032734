# Cross toolchain for x86_64 Windows.
set(ZT_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
