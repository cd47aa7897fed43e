# Copies the skin tree from SRC to DST, leaving out the build files.
file(COPY ${SRC}/ DESTINATION ${DST}
  PATTERN "CMakeLists.txt" EXCLUDE
  PATTERN "*.cmake" EXCLUDE)
