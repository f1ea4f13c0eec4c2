# Every third-party library Vantorel links, found once here so areas only name targets.
find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Widgets Network Concurrent DBus Multimedia MultimediaWidgets Svg SvgWidgets Test)
find_package(SQLite3 REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc imgcodecs objdetect video saliency optflow)
find_package(Qt6Keychain REQUIRED)

# Debian's pocketsphinx.pc names an include folder that does not exist; build
# the target by hand from the library names and the folders that do.
pkg_check_modules(POCKETSPHINX_PC REQUIRED pocketsphinx sphinxbase)
find_path(POCKETSPHINX_INCLUDE_DIR pocketsphinx.h PATH_SUFFIXES pocketsphinx REQUIRED)
find_path(SPHINXBASE_INCLUDE_DIR sphinxbase/cmd_ln.h
  PATHS /usr/include/${CMAKE_LIBRARY_ARCHITECTURE} REQUIRED)
add_library(vantorel_pocketsphinx INTERFACE)
target_include_directories(vantorel_pocketsphinx INTERFACE
  ${POCKETSPHINX_INCLUDE_DIR} ${SPHINXBASE_INCLUDE_DIR} ${SPHINXBASE_INCLUDE_DIR}/sphinxbase)
target_link_libraries(vantorel_pocketsphinx INTERFACE pocketsphinx sphinxbase)
target_compile_definitions(vantorel_pocketsphinx INTERFACE
  POCKETSPHINX_MODEL_DIR="${POCKETSPHINX_PC_pocketsphinx_PREFIX}/share/pocketsphinx/model")
pkg_check_modules(AUBIO REQUIRED IMPORTED_TARGET aubio)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)

find_library(STEMMER_LIBRARY stemmer REQUIRED)
find_path(STEMMER_INCLUDE_DIR libstemmer.h REQUIRED)
add_library(vantorel_stemmer INTERFACE)
target_link_libraries(vantorel_stemmer INTERFACE ${STEMMER_LIBRARY})
target_include_directories(vantorel_stemmer INTERFACE ${STEMMER_INCLUDE_DIR})

add_library(vantorel_opencv INTERFACE)
target_link_libraries(vantorel_opencv INTERFACE ${OpenCV_LIBS})
target_include_directories(vantorel_opencv INTERFACE ${OpenCV_INCLUDE_DIRS})

if(VANTOREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # The keyring test stops the private session bus it started, and GIO's
  # session-bus connection would take the whole test process down with it.
  pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
endif()
