# Every third-party library Vantorel links, found once here so areas only name targets.
find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Widgets Network Concurrent DBus Multimedia MultimediaWidgets Svg SvgWidgets Test)
find_package(SQLite3 REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Optional-at-configure libraries are still required by the areas that use them;
# they are searched here so a missing package fails early with its name.
pkg_check_modules(POCKETSPHINX IMPORTED_TARGET pocketsphinx sphinxbase)
pkg_check_modules(AUBIO IMPORTED_TARGET aubio)
pkg_check_modules(FFTW3 IMPORTED_TARGET fftw3)
pkg_check_modules(TESSERACT IMPORTED_TARGET tesseract)
pkg_check_modules(HUNSPELL IMPORTED_TARGET hunspell)
find_package(OpenCV QUIET COMPONENTS core imgproc objdetect video saliency optflow)
find_package(Qt6Keychain QUIET)
find_library(STEMMER_LIBRARY stemmer)
find_path(STEMMER_INCLUDE_DIR libstemmer.h)

if(VANTOREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
