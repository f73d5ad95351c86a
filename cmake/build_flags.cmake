# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT

# Flags for logtable's own targets, as interface targets they link to:
#
#   logtable_warnings      -Wall -Wextra -Wpedantic; CMAKE_COMPILE_WARNING_AS_ERROR
#                          makes them errors
#   logtable_hardening     stack protector and _FORTIFY_SOURCE (on Windows
#                          with the toolchain's libssp, LOGTABLE_RUNTIME_LIBS),
#                          and elsewhere stack clash protection and, on
#                          x86-64, control-flow protection, each unless the
#                          caller's CMAKE_CXX_FLAGS choose their own; build
#                          paths kept out of the objects, and on Linux each
#                          function and datum in a section of its own
#   logtable_program_link  how the program links: static-pie or pie, RELRO
#                          with immediate binding, no executable stack; on
#                          Linux the sections nothing uses dropped, and in
#                          a static-pie program relative relocations packed
#                          where the linker can (less for the start-up to
#                          apply); on Windows no time stamp in the
#                          executable
#   logtable_library_link  how a shared library links: on Linux RELRO with
#                          immediate binding and no executable stack; on
#                          Windows the C++ runtime and libssp inside the
#                          DLL, so that it needs only the DLLs every
#                          Windows has
#
# and the sanitizer builds (LOGTABLE_SANITIZE: ON for AddressSanitizer and
# UndefinedBehaviorSanitizer, thread for ThreadSanitizer) and the fuzzer
# build, which apply to everything in this directory and below.

add_library(logtable_warnings INTERFACE)
target_compile_options(logtable_warnings INTERFACE
  "$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wpedantic>")

add_library(logtable_hardening INTERFACE)
add_library(logtable_program_link INTERFACE)
add_library(logtable_library_link INTERFACE)

# Objects name their sources relative to the tree, wherever it lies.
target_compile_options(logtable_hardening INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>
  $<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>)

if(LOGTABLE_SANITIZE STREQUAL "thread")
  set(LOGTABLE_STATIC OFF)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(LOGTABLE_SANITIZE)
  # The sanitizer runtimes work only in a dynamic link.
  set(LOGTABLE_STATIC OFF)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(LOGTABLE_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(LOGTABLE_STATIC OFF)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(LOGTABLE_FUZZ)
  message(WARNING "LOGTABLE_FUZZ needs clang; fuzz_table is not built")
else()
  # A packager's own choice wins: what the compile flags already say about
  # the stack protector or _FORTIFY_SOURCE is not said again.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  set(caller_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
  if(NOT caller_flags MATCHES "-f(no-)?stack-protector")
    target_compile_options(logtable_hardening INTERFACE
      -fstack-protector-strong)
  endif()
  # _FORTIFY_SOURCE works only in an optimised build.
  if(NOT caller_flags MATCHES "-[DU] ?_FORTIFY_SOURCE")
    target_compile_options(logtable_hardening INTERFACE
      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
  # What the big distributions' compilers turn on by default. Windows
  # probes every large stack frame already.
  include(CheckCXXCompilerFlag)
  if(NOT WIN32 AND NOT caller_flags MATCHES "-f(no-)?stack-clash-protection")
    check_cxx_compiler_flag(-fstack-clash-protection
      LOGTABLE_HAVE_STACK_CLASH_PROTECTION)
    if(LOGTABLE_HAVE_STACK_CLASH_PROTECTION)
      target_compile_options(logtable_hardening INTERFACE
        -fstack-clash-protection)
    endif()
  endif()
  if(NOT WIN32 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$"
     AND NOT caller_flags MATCHES "-fcf-protection")
    check_cxx_compiler_flag(-fcf-protection LOGTABLE_HAVE_CF_PROTECTION)
    if(LOGTABLE_HAVE_CF_PROTECTION)
      target_compile_options(logtable_hardening INTERFACE -fcf-protection)
    endif()
  endif()
endif()

if(LOGTABLE_SANITIZE OR LOGTABLE_FUZZ)
  # Nothing more: those builds are for tests alone.
elseif(WIN32)
  # On mingw-w64 the stack protector's and _FORTIFY_SOURCE's run-time
  # functions are the toolchain's libssp, which the program links
  # statically, as it links everything (the toolchain file); any program
  # that links the library needs it too. Its guard comes from
  # CryptGenRandom, so the program imports ADVAPI32.dll. ASLR,
  # high-entropy ASLR and NX are the linker's defaults.
  set(LOGTABLE_RUNTIME_LIBS ssp)
  target_link_options(logtable_program_link INTERFACE
    -Wl,--no-insert-timestamp)
  target_link_options(logtable_library_link INTERFACE
    -static -Wl,--no-insert-timestamp)
else()
  target_link_options(logtable_program_link INTERFACE
    -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack -Wl,--gc-sections)
  target_link_options(logtable_library_link INTERFACE
    -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
  target_compile_options(logtable_hardening INTERFACE
    -ffunction-sections -fdata-sections)
  if(LOGTABLE_STATIC)
    # Only where no dynamic loader reads them: a dynamic program with
    # packed relocations needs the C library's GLIBC_ABI_DT_RELR (2.36), a
    # version and no symbol, which dpkg-shlibdeps does not see, so that its
    # package would claim to run with an older C library than it does.
    include(CheckLinkerFlag)
    check_linker_flag(CXX -Wl,-z,pack-relative-relocs LOGTABLE_HAVE_RELR)
    if(LOGTABLE_HAVE_RELR)
      target_link_options(logtable_program_link INTERFACE
        -Wl,-z,pack-relative-relocs)
    endif()
    target_link_options(logtable_program_link INTERFACE -static-pie)
  else()
    target_link_options(logtable_program_link INTERFACE -pie)
  endif()
  target_compile_options(logtable_program_link INTERFACE -fPIE)
endif()
