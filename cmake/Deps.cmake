# The third-party libraries, cross-built by scripts/build-deps into the dependency cache.
if(DEFINED ENV{ZT_DEPS_CACHE})
  set(ZT_DEPS_CACHE "$ENV{ZT_DEPS_CACHE}" CACHE PATH "dependency cache")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(ZT_DEPS_CACHE "$ENV{XDG_CACHE_HOME}/zttray-deps" CACHE PATH "dependency cache")
else()
  set(ZT_DEPS_CACHE "$ENV{HOME}/.cache/zttray-deps" CACHE PATH "dependency cache")
endif()
set(_deps "${ZT_DEPS_CACHE}/${CMAKE_SYSTEM_PROCESSOR}.cmake")
if(NOT EXISTS "${_deps}")
  message(FATAL_ERROR "No dependencies for ${CMAKE_SYSTEM_PROCESSOR} in ${ZT_DEPS_CACHE}: run scripts/setup")
endif()
include("${_deps}")

# SQLite is compiled here from its amalgamation: the program exports its C interface.
add_library(zt_sqlite STATIC "${ZT_SQLITE_AMALGAMATION}/sqlite3.c")
target_include_directories(zt_sqlite SYSTEM PUBLIC "${ZT_SQLITE_AMALGAMATION}")
target_compile_definitions(zt_sqlite
  PUBLIC "SQLITE_API=__declspec(dllexport)"
  PRIVATE SQLITE_THREADSAFE=1 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED)
target_compile_options(zt_sqlite PRIVATE -w -O2)

add_library(zt_pugixml STATIC IMPORTED GLOBAL)
set_target_properties(zt_pugixml PROPERTIES
  IMPORTED_LOCATION "${ZT_PUGIXML_ROOT}/lib/libpugixml.a"
  INTERFACE_INCLUDE_DIRECTORIES "${ZT_PUGIXML_ROOT}/include"
  INTERFACE_COMPILE_DEFINITIONS "PUGIXML_WCHAR_MODE;PUGIXML_NO_XPATH")

add_library(zt_minizip STATIC IMPORTED GLOBAL)
set_target_properties(zt_minizip PROPERTIES
  IMPORTED_LOCATION "${ZT_MINIZIP_ROOT}/lib/libminizip.a"
  INTERFACE_INCLUDE_DIRECTORIES "${ZT_MINIZIP_ROOT}/include"
  INTERFACE_COMPILE_DEFINITIONS "NOCRYPT;NOUNCRYPT"
  INTERFACE_LINK_LIBRARIES "z")

add_library(zt_poco STATIC IMPORTED GLOBAL)
set_target_properties(zt_poco PROPERTIES
  IMPORTED_LOCATION "${ZT_POCO_ROOT}/lib/libPocoFoundation.a"
  INTERFACE_INCLUDE_DIRECTORIES "${ZT_POCO_ROOT}/include"
  INTERFACE_COMPILE_DEFINITIONS "POCO_STATIC;POCO_NO_AUTOMATIC_LIBS"
  INTERFACE_LINK_LIBRARIES "iphlpapi;ws2_32;advapi32")
# Poco's headers spell some Windows headers with capitals; MinGW's are lower case. Programs that
# include them find a forwarding header of each spelling.
set(ZT_POCO_FORWARDS "${CMAKE_BINARY_DIR}/poco-forwards")
foreach(header Winsock2 WinSock2 Iphlpapi IPHlpApi WS2tcpip Windows)
  string(TOLOWER "${header}" lower)
  file(WRITE "${ZT_POCO_FORWARDS}/${header}.h" "#include <${lower}.h>\n")
endforeach()
set_property(TARGET zt_poco APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${ZT_POCO_FORWARDS}")

add_library(zt_gtest STATIC IMPORTED GLOBAL)
set_target_properties(zt_gtest PROPERTIES
  IMPORTED_LOCATION "${ZT_GTEST_ROOT}/lib/libgtest.a"
  INTERFACE_INCLUDE_DIRECTORIES "${ZT_GTEST_ROOT}/include")
add_library(zt_gmock STATIC IMPORTED GLOBAL)
set_target_properties(zt_gmock PROPERTIES
  IMPORTED_LOCATION "${ZT_GTEST_ROOT}/lib/libgmock.a"
  INTERFACE_LINK_LIBRARIES zt_gtest)
add_library(zt_gtest_main STATIC IMPORTED GLOBAL)
set_target_properties(zt_gtest_main PROPERTIES
  IMPORTED_LOCATION "${ZT_GTEST_ROOT}/lib/libgtest_main.a"
  INTERFACE_LINK_LIBRARIES zt_gmock)
