/*
 * Keeps one process-wide set of hooks in a function-local static, built on first use.
 */
#include "ui/scoring/PairHandOver.h"

namespace {
PairProfileHooks& stored()
{
    static PairProfileHooks h;
    return h;
}
}

namespace PairProfile {
void setHooks(const PairProfileHooks& hooks) { stored() = hooks; }
const PairProfileHooks& hooks() { return stored(); }
}
