#pragma once

#include <QString>

// Generated media for the scanner tests (defined in scan_test_media_test.cpp,
// built into the test program only). Each writes into `folder` and returns
// the path, or an empty string after reporting a test failure.
namespace vantorel::analysis::testmedia {

// Five different moving scenes of 4 s each (cuts at 4, 8, 12 and 16 s), 320×240, 10 fps, no sound.
QString scenesVideo(const QString& folder);
// A grey picture with a red box that moves only from 3 s to 6 s; 9 s, 10 fps.
QString movingBoxVideo(const QString& folder);
// testsrc2 for 10 s with a tone that is quiet except from 4 s to 6 s.
QString loudnessVideo(const QString& folder);
// A still drawn face (or, with face false, the same wall without it) for `seconds`.
QString faceVideo(const QString& folder, bool face, double seconds = 3.0);
// A 320×240 video stored with a 90° rotation.
QString rotatedVideo(const QString& folder);
// Sound only, from an ffmpeg lavfi audio source, as WAV.
QString soundFile(const QString& folder, const QString& name, const QString& lavfiSource);

}  // namespace vantorel::analysis::testmedia
