# Copies SRC to DST only when DST does not exist yet, so a player's own
# settings survive every rebuild.
if(NOT EXISTS "${DST}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
