# cmake -DDATA=<data folder> -DDEST=<program folder> -P CopyData.cmake
# Puts the shipped data beside the program. The game tables are the build's
# own and are refreshed every time; config.xml is copied only when the
# folder has none, because the one there may be the user's, saved by the
# program with accounts and settings that a build must never replace.
cmake_minimum_required(VERSION 3.25)
file(COPY ${DATA}/ DESTINATION ${DEST} PATTERN config.xml EXCLUDE)
if(NOT EXISTS ${DEST}/config.xml AND NOT IS_SYMLINK ${DEST}/config.xml)
  file(COPY ${DATA}/config.xml DESTINATION ${DEST} FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
