#pragma once

// Stops this process from writing a core dump from now on (prctl PR_SET_DUMPABLE 0, RLIMIT_CORE 0): a dump would
// hold the key and the decrypted book. Called whenever a key is taken into memory; the frame may call it as well
// before it asks for a master password. False when the system refused either.
bool preventCoreDumps();
