#pragma once

#include <QString>

namespace vantorel::testing {

// Where the running test saves a picture for a person to look at:
// <build>/test-pictures/<suite>/<test>/<name> (or under the folder named by
// VANTOREL_TEST_PICTURES, as the desktop runs of the screen tests do), its
// folder made. Each test has a folder of its own, emptied the first time the
// test asks in a run, so two runs at once never overwrite each other's
// pictures and none is left from an earlier run. A test that fails lists the
// pictures it saved after its failures.
QString picturePath(const QString& name);

// Adds the listing of a failed test's pictures to the test run's output.
void reportPicturesOfFailedTests();

}  // namespace vantorel::testing
