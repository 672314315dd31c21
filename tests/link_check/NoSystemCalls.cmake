# Fails when a static library calls the operating system directly. Run with
#   cmake -DNM=<nm> -DLIBRARY=<archive> [-DDEFINED_IN=<archive;...>] -P NoSystemCalls.cmake
# Every symbol the library leaves undefined must be defined in it, in one of DEFINED_IN (the
# project's libraries it uses), or be allowed below: C++ names, the C++ runtime, Qt's C names
# and the C library's memory, string and maths functions. Anything else, such as open, flock,
# uname or getuid, belongs in a platform seam.
cmake_minimum_required(VERSION 3.25)

set(allowed
  "^_Z"                                   # every C++ name (C++ and Qt code)
  "^__cxa_" "^_Unwind_" "^__gxx_personality_v0$" "^__dynamic_cast$"
  "^__dso_handle$" "^_GLOBAL_OFFSET_TABLE_$" "^__stack_chk_fail$" "^__tls_get_addr$"
  "^__libc_single_threaded$"              # libstdc++'s reference counts
  # What libstdc++'s own headers call for std::mutex, std::shared_mutex,
  # std::condition_variable, std::call_once and std::this_thread.
  "^(pthread_mutex_(lock|trylock|unlock)|pthread_rwlock_(rdlock|wrlock|unlock)|pthread_once)$"
  "^(pthread_cond_(clockwait|timedwait|wait|signal|broadcast)|__once_proxy|sched_yield|nanosleep)$"
  "^__errno_location$"                    # errno, which the C library's own functions set
  "^qt_"
  "^(memcpy|memmove|memset|memcmp|memchr|strlen|strcmp|strncmp|strchr|strrchr|strstr)$"
  "^(malloc|calloc|realloc|free|abort)$"
  "^(pow|sqrt|floor|ceil|round|lround|llround|trunc|fmod|fabs|log|log10|exp|sin|cos)f?$")

function(symbols out)
  execute_process(COMMAND ${NM} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} ${ARGN} failed: ${err}")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

set(defined "")
foreach(archive IN LISTS LIBRARY DEFINED_IN)
  symbols(names --defined-only --extern-only --format=just-symbols ${archive})
  list(APPEND defined ${names})
endforeach()

# "archive:member:                 U symbol", so a failure names the file that calls.
symbols(lines --undefined-only --print-file-name ${LIBRARY})
set(calls "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "([^:]+):[ \t]+U[ \t]+([^ \t]+)$")
    continue()
  endif()
  set(member ${CMAKE_MATCH_1})
  set(symbol ${CMAKE_MATCH_2})
  if(symbol IN_LIST defined)
    continue()
  endif()
  set(ok FALSE)
  foreach(pattern IN LISTS allowed)
    if(symbol MATCHES "${pattern}")
      set(ok TRUE)
      break()
    endif()
  endforeach()
  if(NOT ok)
    list(APPEND calls "  ${symbol} (${member})")
  endif()
endforeach()

if(calls)
  list(REMOVE_DUPLICATES calls)
  list(JOIN calls "\n" text)
  message(FATAL_ERROR "${LIBRARY} calls the system directly; move these into src/platform:\n${text}")
endif()
