#pragma once

namespace kvapi {

// Drops the library's own reference to the process-wide KVClinetWrapper; the
// wrapper goes when the host holds no reference either. Used at unload.
void ReleaseSharedWrapper();

}  // namespace kvapi
