# SPDX-FileCopyrightText: 2026 The logtable developers
# SPDX-License-Identifier: MIT

# logtable_runtime_facts(LIBRARY...) finds, for each LIBRARY (libc.a,
# libstdc++.a, ...) that the C++ compiler links, the Debian package that
# installed it, that package's version and source package, its home page
# and its copyright file, which states its licence. Packages from one
# source package share one entry. Everything comes from the build
# machine's dpkg database; on a machine without one, the libraries are
# named alone. The facts are left in variables beginning LOGTABLE_RUNTIME_
# for the two functions below.
#
# logtable_runtime_notices(OUTPUT) writes OUTPUT, the notice for the
# runtime libraries that a static program carries inside it: each source
# package with the libraries linked from it, and its copyright file; then
# the full text of every licence those copyright files point to in
# /usr/share/common-licenses (the GPL, the LGPL, ...), so that the notice
# stands on its own on any system. No path of the build machine is
# written.
#
# logtable_spdx_document(OUTPUT NAME [RUNTIMES]) writes OUTPUT, an SPDX 2.3
# document (tag-value) of the artefact NAME: the logtable package and, with
# RUNTIMES, each runtime source package statically linked into it, with
# its version, home page and licence.

function(logtable_runtime_facts)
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
      list(APPEND unpackaged ${library})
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
         "  ${library}, from the package ${package}, version ${version}\n")
  endforeach()

  set(LOGTABLE_RUNTIME_SOURCES ${sources} PARENT_SCOPE)
  set(LOGTABLE_RUNTIME_UNPACKAGED ${unpackaged} PARENT_SCOPE)
  foreach(source IN LISTS sources)
    list(REMOVE_DUPLICATES source_${source}_files)
    foreach(fact version homepage copyright files)
      set(LOGTABLE_RUNTIME_${source}_${fact} "${source_${source}_${fact}}"
        PARENT_SCOPE)
    endforeach()
  endforeach()
endfunction()

function(logtable_runtime_notices output)
  set(text "Runtime libraries inside the logtable program

The program is linked statically: it carries parts of the libraries below,
built from their sources as the build machine's packages ship them. Each
is under its own licence, stated in its copyright file, reproduced here;
the full texts of the licences those files name follow at the end.
")
  foreach(source IN LISTS LOGTABLE_RUNTIME_SOURCES)
    set(version ${LOGTABLE_RUNTIME_${source}_version})
    string(JOIN "" files ${LOGTABLE_RUNTIME_${source}_files})
    string(APPEND text "
========================================================================
${source} ${version}

Linked from:
${files}
Source: Debian's source package ${source}, version ${version} \
(apt-get source ${source}=${version})
Home page: ${LOGTABLE_RUNTIME_${source}_homepage}
Licence: the package's copyright file, below

")
    file(READ ${LOGTABLE_RUNTIME_${source}_copyright} copyright)
    string(APPEND text "${copyright}")
  endforeach()

  # The licences the copyright files point to, each by its own name (GPL
  # is GPL-3 today), written once at the end.
  set(common /usr/share/common-licenses)
  string(REGEX MATCHALL "${common}/[A-Za-z0-9.+-]*[A-Za-z0-9+]" named
    "${text}")
  list(REMOVE_DUPLICATES named)
  # A name before any that begins it (GPL-2 before GPL), so that each is
  # replaced whole.
  list(SORT named ORDER DESCENDING)
  set(licences "")
  foreach(path IN LISTS named)
    if(NOT EXISTS "${path}")
      continue()
    endif()
    file(REAL_PATH "${path}" real)
    get_filename_component(name "${real}" NAME)
    string(REPLACE "${path}" "${name} (in full at the end of this notice)"
      text "${text}")
    list(APPEND licences ${name})
  endforeach()
  list(REMOVE_DUPLICATES licences)
  list(SORT licences)
  foreach(name IN LISTS licences)
    file(READ ${common}/${name} licence)
    string(APPEND text "
========================================================================
Licence text: ${name}

${licence}")
  endforeach()
  if(LOGTABLE_RUNTIME_UNPACKAGED)
    list(JOIN LOGTABLE_RUNTIME_UNPACKAGED "\n  " files)
    string(APPEND text "
========================================================================
Linked from files that no package of the build machine names:
  ${files}
")
  endif()
  file(WRITE ${output} "${text}")
endfunction()

# The licences of the runtime source packages, as SPDX expressions; any
# other is NOASSERTION, its copyright file being in the notice.
# (cross-toolchain-base and gcc-12-cross build glibc and GCC's runtime for
# the cross compilers.)
set(gcc_runtime "GPL-3.0-or-later WITH GCC-exception-3.1")
set(LOGTABLE_SPDX_LICENCE_glibc "LGPL-2.1-or-later")
set(LOGTABLE_SPDX_LICENCE_cross-toolchain-base "LGPL-2.1-or-later")
set(LOGTABLE_SPDX_LICENCE_gcc-12 "${gcc_runtime}")
set(LOGTABLE_SPDX_LICENCE_gcc-12-cross "${gcc_runtime}")
set(LOGTABLE_SPDX_LICENCE_gcc-mingw-w64 "${gcc_runtime}")

function(logtable_spdx_document output name)
  cmake_parse_arguments(PARSE_ARGV 2 arg RUNTIMES "" "")
  # Dated as the packages are: SOURCE_DATE_EPOCH, or the last commit.
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP created "%Y-%m-%dT%H:%M:%SZ" UTC)
  elseif(LOGTABLE_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} ${LOGTABLE_SOURCE_DATE_EPOCH})
    string(TIMESTAMP created "%Y-%m-%dT%H:%M:%SZ" UTC)
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    set(created "1970-01-01T00:00:00Z")
  endif()
  set(text "SPDXVersion: SPDX-2.3
DataLicense: CC0-1.0
SPDXID: SPDXRef-DOCUMENT
DocumentName: ${name}
DocumentNamespace: ${LOGTABLE_HOMEPAGE}/spdx/${name}
Creator: Organization: The logtable developers
Creator: Tool: logtable-cmake-${PROJECT_VERSION}
Created: ${created}

PackageName: logtable
SPDXID: SPDXRef-Package-logtable
PackageVersion: ${PROJECT_VERSION}
PackageSupplier: Organization: The logtable developers
PackageDownloadLocation: NOASSERTION
FilesAnalyzed: false
PackageHomePage: ${LOGTABLE_HOMEPAGE}
PackageLicenseConcluded: MIT
PackageLicenseDeclared: MIT
PackageCopyrightText: 2026 The logtable developers
Relationship: SPDXRef-DOCUMENT DESCRIBES SPDXRef-Package-logtable
")
  if(arg_RUNTIMES)
    foreach(source IN LISTS LOGTABLE_RUNTIME_SOURCES)
      set(licence NOASSERTION)
      if(DEFINED LOGTABLE_SPDX_LICENCE_${source})
        set(licence "${LOGTABLE_SPDX_LICENCE_${source}}")
      endif()
      string(REGEX REPLACE "[^A-Za-z0-9.-]" "-" id "${source}")
      string(JOIN "" files ${LOGTABLE_RUNTIME_${source}_files})
      string(STRIP "${files}" files)
      string(REGEX REPLACE "\n *" "; " files "${files}")
      string(APPEND text "
PackageName: ${source}
SPDXID: SPDXRef-Package-${id}
PackageVersion: ${LOGTABLE_RUNTIME_${source}_version}
PackageSupplier: Organization: Debian
PackageDownloadLocation: NOASSERTION
FilesAnalyzed: false
PackageHomePage: ${LOGTABLE_RUNTIME_${source}_homepage}
PackageLicenseConcluded: NOASSERTION
PackageLicenseDeclared: ${licence}
PackageCopyrightText: NOASSERTION
PackageComment: <text>Linked statically from: ${files}. Debian's source \
package ${source}, version ${LOGTABLE_RUNTIME_${source}_version}; its \
copyright file is in THIRD-PARTY-NOTICES.txt.</text>
Relationship: SPDXRef-Package-logtable STATIC_LINK SPDXRef-Package-${id}
")
    endforeach()
  endif()
  file(WRITE ${output} "${text}")
endfunction()
