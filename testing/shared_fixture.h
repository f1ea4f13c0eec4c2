#pragma once

#include <QString>

#include <functional>

namespace vantorel::testing {

// ctest runs every test case in a process of its own, so a fixture that costs
// a whole analysis run would be rebuilt for each case. A shared fixture is
// built once per build of the test binary: the first process to ask builds it
// into a folder under the system temp folder while holding a lock; the others
// wait for the lock and reuse the folder. `build` fills the folder and says
// whether it succeeded; a failed build is not kept, so the next process tries
// again. Returns the folder, or an empty string when building failed.
QString sharedFixtureFolder(const QString& name, const std::function<bool(const QString&)>& build);

}  // namespace vantorel::testing
