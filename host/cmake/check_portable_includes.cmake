# Fails when the portable core reaches a platform: a header outside the C++ standard library
# and nlohmann/json (POSIX, Win32, GTK, libcurl, brotli, ...), or one of our own platform
# folders. Follows our own headers from each source, so an include that creeps in through a
# header is caught where it is written.
#   cmake -DROOT=<host folder> -DSOURCES_FILE=<file with one source path a line> -P this file
cmake_minimum_required(VERSION 3.25)

set(standard_headers
  algorithm any array atomic barrier bit bitset charconv chrono compare complex concepts
  condition_variable coroutine deque exception execution filesystem format forward_list
  fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator
  latch limits list locale map memory memory_resource mutex new numbers numeric optional
  ostream queue random ranges ratio regex scoped_allocator semaphore set shared_mutex
  source_location span sstream stack stdexcept stop_token streambuf string string_view
  syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
  unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)
set(library_headers nlohmann/json.hpp nlohmann/json_fwd.hpp)
# Our own folders that hold platform code; the core includes nothing from them.
set(platform_folder_pattern "(^|/)(posix|windows|gtk|qt|curl|winhttp|packer)/")

if(NOT ROOT OR NOT SOURCES_FILE)
  message(FATAL_ERROR "usage: cmake -DROOT=<host folder> -DSOURCES_FILE=<list> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
file(STRINGS "${SOURCES_FILE}" pending)
set(visited "")
set(faults "")

while(pending)
  list(POP_FRONT pending file)
  if(file IN_LIST visited)
    continue()
  endif()
  list(APPEND visited "${file}")
  file(RELATIVE_PATH shown "${ROOT}" "${file}")
  if(NOT EXISTS "${file}")
    list(APPEND faults "${shown}: no such file")
    continue()
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "include[ \t]*([<\"])([^>\"]+)" _ "${line}")
    set(kind "${CMAKE_MATCH_1}")
    set(header "${CMAKE_MATCH_2}")
    if(kind STREQUAL "<")
      if(NOT header IN_LIST standard_headers AND NOT header IN_LIST library_headers)
        list(APPEND faults "${shown}: <${header}> is not portable")
      endif()
      continue()
    endif()
    if(header MATCHES "${platform_folder_pattern}")
      list(APPEND faults "${shown}: \"${header}\" is platform code")
      continue()
    endif()
    # Quoted includes resolve from the host folder, as the targets' include path says, or
    # beside the including file.
    if(EXISTS "${ROOT}/${header}")
      list(APPEND pending "${ROOT}/${header}")
    elseif(EXISTS "${folder}/${header}")
      list(APPEND pending "${folder}/${header}")
    else()
      list(APPEND faults "${shown}: \"${header}\" is not in the host's sources")
    endif()
  endforeach()
endwhile()

if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "The portable core must build for every platform, but:\n  ${listed}\n"
    "Move platform calls behind an interface of the core, with each platform's side in a "
    "folder of its own.")
endif()
list(LENGTH visited checked)
message(STATUS "portable core: ${checked} files include only standard and portable headers")
