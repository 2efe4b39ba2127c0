# The packages that people install the tool from: `cpack -G DEB` makes the
# Debian package, and `cpack -G ZIP` in a MinGW-w64 build the Windows zip.
# Both are made of the install component "package", laid out as each system
# expects; a plain `cmake --install` leaves that component out.
set(package_files ${CMAKE_BINARY_DIR}/package)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};package;/")
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The mots authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # Unpacked, the folder is ready to use: mots.exe finds liste.txt beside it.
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
  install(TARGETS mots RUNTIME DESTINATION . COMPONENT package EXCLUDE_FROM_ALL)
  configure_file(packaging/LISEZMOI.txt ${package_files}/LISEZMOI.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${package_files}/LICENCE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${package_files}/LISEZMOI.txt ${package_files}/LICENCE.txt DESTINATION .
          COMPONENT package EXCLUDE_FROM_ALL)
  # The French list, from Debian's, as ./run.sh prepares it; the build stops
  # with a clear message when the package wfrench is missing. The test build
  # of mots.exe makes no zip, so it leaves the list out.
  option(MOTS_ZIP_LIST "Prepare the French list for the zip (needs wfrench)" ON)
  if(MOTS_ZIP_LIST)
    add_custom_command(
      OUTPUT ${package_files}/liste.txt ${package_files}/LICENCE-liste.txt
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/prepare_windows_files.sh ${package_files}
      DEPENDS scripts/prepare_windows_files.sh packaging/LICENCE-liste.txt
      COMMENT "Preparing the French list for the Windows zip"
      VERBATIM)
    add_custom_target(windows_files ALL DEPENDS ${package_files}/liste.txt)
    install(FILES ${package_files}/liste.txt ${package_files}/LICENCE-liste.txt DESTINATION .
            COMPONENT package EXCLUDE_FROM_ALL)
  endif()
else()
  # Debian keeps games in /usr/games, with their manual pages in section 6,
  # gzipped, and a copyright file and changelog under /usr/share/doc.
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The mots authors <mots@example.org>")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS wfrench)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Give mots a set of letters, and it lists the longest words of a French word
list that those letters spell, each letter used at most once: the 15 best,
longest first. It reads the list from liste.txt in the current directory, in
UTF-8, UTF-16 with its byte order mark, ISO 8859-1 or Windows-1252 (ANSI),
with LF or CR LF line ends (not CR alone), as its conversion to ISO 8859-1
would read, in each of these encodings (œ and Œ as oe and OE, ’ and ‘ as the
apostrophe, other characters beyond ISO 8859-1, € say, as ?). mots folds the
capitals A to Z and most accented small letters of French (à â ä ç é è ê ë î
ï ô ö ó û ü, but not ù), so that words match letters typed in small letters
without accents (a capital or an accented letter typed matches no letter of
a word, and the search goes on with the others); capital accented letters
stay as they are, so a list in capitals needs lowering first. It lists the
words as they are once folded, without their accents.
.
The French list of the package wfrench, copied as it is, makes a ready
list; the manual page says how, and how to convert other lists.")
  # cpack -G DEB runs `file` and dpkg-shlibdeps on the tool to find its
  # dependencies; without them CPackDeb's own error names neither package.
  # This check runs before it and says what to install.
  set(deb_tools_check ${CMAKE_BINARY_DIR}/deb_tools_check.cmake)
  file(WRITE ${deb_tools_check} [=[
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(shlibdeps dpkg-shlibdeps)
  find_program(file_utility file)
  set(missing "")
  if(NOT shlibdeps)
    string(APPEND missing " dpkg-dev")
  endif()
  if(NOT file_utility)
    string(APPEND missing " file")
  endif()
  if(missing)
    message(FATAL_ERROR "cpack -G DEB needs the Debian packages dpkg-dev and file; "
                        "these are missing:${missing}. Install them as root, then run "
                        "cpack again:\n  apt-get update && apt-get install -y dpkg-dev file")
  endif()
endif()
]=])
  set(CPACK_PROJECT_CONFIG_FILE ${deb_tools_check})
  install(TARGETS mots RUNTIME DESTINATION games COMPONENT package EXCLUDE_FROM_ALL)
  # As Debian's own packages are stripped: without the compilers' notes.
  install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/mots\" COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT package EXCLUDE_FROM_ALL)
  set(gzipped ${package_files}/mots.6.gz ${package_files}/fr/mots.6.gz
              ${package_files}/changelog.gz)
  add_custom_command(
    OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${package_files}/fr
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/doc/mots.6 > ${package_files}/mots.6.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/doc/fr/mots.6 > ${package_files}/fr/mots.6.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${package_files}/changelog.gz
    DEPENDS doc/mots.6 doc/fr/mots.6 packaging/changelog
    COMMENT "Compressing the manual pages and the changelog for the Debian package")
  add_custom_target(package_files ALL DEPENDS ${gzipped})
  install(FILES ${package_files}/mots.6.gz DESTINATION share/man/man6
          COMPONENT package EXCLUDE_FROM_ALL)
  install(FILES ${package_files}/fr/mots.6.gz DESTINATION share/man/fr/man6
          COMPONENT package EXCLUDE_FROM_ALL)
  install(FILES packaging/copyright ${package_files}/changelog.gz DESTINATION share/doc/mots
          COMPONENT package EXCLUDE_FROM_ALL)
  # lintian takes a static PIE for a shared library that names none of
  # those it needs: it needs none.
  if(MOTS_STATIC_PIE)
    install(FILES packaging/lintian-overrides DESTINATION share/lintian/overrides RENAME mots
            COMPONENT package EXCLUDE_FROM_ALL)
  endif()
endif()

include(CPack)
