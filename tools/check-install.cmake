# Installs the build into a scratch prefix and checks that the three
# programs and their manual pages are where an installation puts them.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=bin -DMANDIR=share/man
#         -DDOCDIR=share/doc/towerflux -DMANUALS_PACKED=1|0
#         [-DEMULATOR="qemu-aarch64;-L;..."] -P check-install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(suffix "")
if(MANUALS_PACKED)
  set(suffix ".gz")
endif()
foreach(program towerflux towerflux-dump towerflux-check)
  set(path ${PREFIX}/${BINDIR}/${program})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
  set(page ${PREFIX}/${MANDIR}/man1/${program}.1${suffix})
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "not installed: ${page}")
  endif()
endforeach()
# The documentation beside them: the licence, Debian's copyright and
# changelog, and the example inputs.
set(changelog changelog.Debian)
if(MANUALS_PACKED)
  set(changelog changelog.Debian.gz)
endif()
foreach(doc README.md LICENSE copyright ${changelog} examples/KVBMET.INP examples/TOWER.MET)
  if(NOT EXISTS ${PREFIX}/${DOCDIR}/${doc})
    message(FATAL_ERROR "not installed: ${PREFIX}/${DOCDIR}/${doc}")
  endif()
endforeach()
# The installed tools run from where they were put (a cross-build's under
# its emulator).
foreach(tool towerflux-dump towerflux-check)
  execute_process(COMMAND ${EMULATOR} ${PREFIX}/${BINDIR}/${tool} --version
    RESULT_VARIABLE run OUTPUT_VARIABLE text)
  if(NOT run EQUAL 0 OR NOT text MATCHES "^${tool} \\(towerflux\\) ")
    message(FATAL_ERROR "${tool} --version gave ${run}: ${text}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
