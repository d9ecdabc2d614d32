#include "store/no_core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

bool preventCoreDumps() {
    const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    const struct rlimit none = {0, 0};
    const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
    return undumpable && noCore;
}
