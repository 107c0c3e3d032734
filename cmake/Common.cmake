# Compiler settings shared by every target of the project.

# Wide text with Microsoft printf semantics: %s in a wide format is a wide string.
# Windows XP is the API level; anything newer is looked up at run time.
add_library(zt_common INTERFACE)
target_compile_definitions(zt_common INTERFACE
  UNICODE _UNICODE __USE_MINGW_ANSI_STDIO=0
  WINVER=0x0501 _WIN32_WINNT=0x0501 _WIN32_IE=0x0600
  NOMINMAX)
target_compile_options(zt_common INTERFACE -Wall -Wextra
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)
# No MinGW runtime DLL beside the program: libgcc, libstdc++ and winpthread are linked in.
target_link_options(zt_common INTERFACE -static -static-libgcc -static-libstdc++)

# zt_windows_app(target): a GUI program with a wide entry point (wWinMain).
function(zt_windows_app target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_link_options(${target} PRIVATE -municode)
endfunction()

# zt_library(name DIRS dir... [EXCLUDE file...] LIBS lib...): a static library of every .cpp under
# the given folders; the folders are its public include path.
function(zt_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LIBS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}$")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${ARG_DIRS})
  target_link_libraries(${name} ${scope} zt_common ${ARG_LIBS})
endfunction()

# zt_layer(name FOLDER dir AS prefix [EXCLUDE regex...] LIBS lib...): a static library of every
# .cpp under the folder whose headers are included as "prefix/Header.h". Its include root, in the
# build tree, holds only a link prefix -> folder: what the folder's neighbours hold is not seen.
function(zt_layer name)
  cmake_parse_arguments(ARG "" "FOLDER;AS" "EXCLUDE;LIBS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/layers/${ARG_AS})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${ARG_FOLDER} ${root}/${ARG_AS} SYMBOLIC)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_FOLDER}/*.cpp")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC zt_common ${ARG_LIBS})
endfunction()

# zt_shipped(target [subfolder/]): a program or library installed as shipped. Its sections start on page
# boundaries in the file, so that the loader can map the file's pages as they are: Wine copies an
# image whose sections sit at 512-byte steps into private memory, code and all. The install
# folder gets it without debug information, which Wine would load with the image.
function(zt_shipped target)
  set(folder "${ARGN}")
  target_link_options(${target} PRIVATE -Wl,--file-alignment,4096)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all
                                \"\${CMAKE_INSTALL_PREFIX}/${folder}$<TARGET_FILE_NAME:${target}>\"
                                COMMAND_ERROR_IS_FATAL ANY)")
endfunction()
