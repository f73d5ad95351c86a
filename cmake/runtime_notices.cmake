# logtable_runtime_notices(OUTPUT LIBRARY...) writes OUTPUT, the notice for
# the runtime libraries that a static program carries inside it: for each
# LIBRARY (libc.a, libstdc++.a, ...) the file the C++ compiler links, the
# Debian package that installed it, that package's version and source
# package, its home page, and its copyright file, which states its licence.
# Packages from one source package share one entry. Everything comes from
# the build machine's dpkg database; on a machine without one, the notice
# names the files alone.

function(logtable_runtime_notices output)
  find_program(LOGTABLE_DPKG_QUERY dpkg-query)
  set(sources "")
  set(unpackaged "")
  foreach(library IN LISTS ARGN)
    execute_process(
      COMMAND ${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_ARG1}
              -print-file-name=${library}
      OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${file}")
      continue()  # not linked by this toolchain
    endif()
    file(REAL_PATH "${file}" file)
    set(package "")
    if(LOGTABLE_DPKG_QUERY)
      execute_process(COMMAND ${LOGTABLE_DPKG_QUERY} -S ${file}
        OUTPUT_VARIABLE owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(REGEX REPLACE "[:,].*" "" package "${owner}")
    endif()
    if(package STREQUAL "")
      list(APPEND unpackaged ${file})
      continue()
    endif()
    execute_process(COMMAND ${LOGTABLE_DPKG_QUERY} -W
      "-f=\${source:Package}\n\${source:Version}\n\${Version}\n\${Homepage}"
      ${package}
      OUTPUT_VARIABLE fields)
    string(REPLACE "\n" ";" fields "${fields}")
    list(GET fields 0 source)
    list(GET fields 1 source_version)
    list(GET fields 2 version)
    list(GET fields 3 homepage)
    if(NOT source IN_LIST sources)
      list(APPEND sources ${source})
      set(source_${source}_version ${source_version})
      set(source_${source}_homepage ${homepage})
      set(source_${source}_copyright /usr/share/doc/${package}/copyright)
    endif()
    list(APPEND source_${source}_files
         "  ${file}\n    from the package ${package}, version ${version}\n")
  endforeach()

  set(text "Runtime libraries inside the logtable program

The program is linked statically: it carries parts of the libraries below,
built from their sources as the build machine's packages ship them. Each
is under its own licence, stated in its copyright file, reproduced here.
")
  foreach(source IN LISTS sources)
    list(REMOVE_DUPLICATES source_${source}_files)
    string(JOIN "" files ${source_${source}_files})
    string(APPEND text "
========================================================================
${source} ${source_${source}_version}

Linked from:
${files}
Source: Debian's source package ${source}, version \
${source_${source}_version} (apt-get source ${source}=\
${source_${source}_version})
Home page: ${source_${source}_homepage}
Licence: the copyright file ${source_${source}_copyright}, below

")
    file(READ ${source_${source}_copyright} copyright)
    string(APPEND text "${copyright}")
  endforeach()
  if(unpackaged)
    list(JOIN unpackaged "\n  " files)
    string(APPEND text "
========================================================================
Linked from files that no package of the build machine names:
  ${files}
")
  endif()
  file(WRITE ${output} "${text}")
endfunction()
