# The guard of the portable core against itself: on a small tree of sources it must name every
# platform include, direct or through one of our headers, and pass a tree that has none.
#   cmake -DCHECKER=<check_portable_includes.cmake> -DWORK=<scratch folder> -P this file
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
set(tree "${WORK}/host")

function(write path text)
  file(WRITE "${tree}/${path}" "${text}\n")
endfunction()

function(run_checker sources out_status out_output)
  list(TRANSFORM sources PREPEND "${tree}/")
  list(JOIN sources "\n" listed)
  file(WRITE "${WORK}/sources.txt" "${listed}\n")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DROOT=${tree} -DSOURCES_FILE=${WORK}/sources.txt -P "${CHECKER}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_status} "${status}" PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

set(problems "")
# expect(<what went wrong> <condition...>)
macro(expect what)
  if(NOT (${ARGN}))
    string(APPEND problems "\n  ${what}")
  endif()
endmacro()

# A clean core: standard headers, nlohmann/json and our own portable headers, also in a cycle.
write(common/result.h "#pragma once\n#include <optional>\n#include \"runtime/ipc.h\"")
write(runtime/ipc.h "#pragma once\n#include <nlohmann/json.hpp>\n#include \"common/result.h\"")
write(runtime/ipc.cpp "#include \"runtime/ipc.h\"\n  #  include <vector>\n#include \"local.h\"")
write(runtime/local.h "#pragma once\n#include <cstdint>")
run_checker("runtime/ipc.cpp" status output)
expect("a clean core failed the check (status ${status}):\n${output}" status EQUAL 0)

# Each kind of fault, one file each; bad.h is reached only through a quoted include.
set(cases
  "app/thread.cpp|pthread.h"
  "app/files.cpp|unistd.h"
  "app/stat.cpp|sys/stat.h"
  "app/win.cpp|windows.h"
  "runtime/window.cpp|gtk/gtk.h"
  "runtime/view.cpp|webkit2/webkit2.h"
  "runtime/http.cpp|curl/curl.h"
  "assets/unpack.cpp|brotli/decode.h")
set(sources "runtime/ipc.cpp")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 source)
  list(GET parts 1 header)
  write("${source}" "#include <string>\n#include <${header}>")
  list(APPEND sources "${source}")
endforeach()
write(relay/bad.h "#pragma once\n#include <dlfcn.h>")
write(relay/relay.cpp "#include \"relay/bad.h\"")
write(tray/menu.cpp "#include \"runtime/gtk/gtk_runtime.h\"\n#include \"app/windows/x.h\"")
write(tray/lost.cpp "#include \"tray/missing.h\"")
list(APPEND sources relay/relay.cpp tray/menu.cpp tray/lost.cpp)
run_checker("${sources}" status output)

expect("a core with platform includes passed the check" NOT status EQUAL 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 source)
  list(GET parts 1 header)
  string(FIND "${output}" "${source}: <${header}> is not portable" at)
  expect("<${header}> in ${source} went unnamed" at GREATER -1)
endforeach()
foreach(expected
    "relay/bad.h: <dlfcn.h> is not portable"
    "tray/menu.cpp: \"runtime/gtk/gtk_runtime.h\" is platform code"
    "tray/menu.cpp: \"app/windows/x.h\" is platform code"
    "tray/lost.cpp: \"tray/missing.h\" is not in the host's sources")
  string(FIND "${output}" "${expected}" at)
  expect("expected \"${expected}\"" at GREATER -1)
endforeach()
foreach(clean runtime/ipc.cpp runtime/ipc.h common/result.h runtime/local.h)
  string(FIND "${output}" "${clean}:" at)
  expect("${clean} was named although it is clean" at EQUAL -1)
endforeach()
# <string> and <vector> are allowed in every file above.
string(FIND "${output}" "<string>" at)
expect("a standard header was named" at EQUAL -1)

if(problems)
  message(FATAL_ERROR "The portable-include check misjudged:${problems}\nIts output was:\n${output}")
endif()
message(STATUS "portable-include check: 1 clean tree passed, 13 faults named")
