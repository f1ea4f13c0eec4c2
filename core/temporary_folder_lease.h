#pragma once

#include <QString>

// The temporary folder is shared by every process on one data folder (the
// application, its benches and tools). A process that writes there (an
// analysis, a render's scratch, a montage, a frame grab) holds a lock file
// named after its process id in the folder from its first use until it ends,
// so a start-up sweep elsewhere knows the folder's files may be in use. A
// killed process leaves a stale file, which the lock's owner check sees
// through.
namespace vantorel::core::TemporaryFolderLease {

// Takes this process's lease (once; later calls do nothing). Thread-safe.
void hold();

// The name pattern of every process's lease file, and this process's own.
QString filePattern();
QString ownPath();

}  // namespace vantorel::core::TemporaryFolderLease
