// The single-instance guard: an flock on a per-user file, held until the
// process ends however it ends (the system drops it with the descriptor).
#pragma once

namespace quorvelle::qt {

// True when this process now holds the guard; false when another holds it.
// A guard that cannot be set up at all does not stop the program.
bool AcquireSingleInstance();

}  // namespace quorvelle::qt
