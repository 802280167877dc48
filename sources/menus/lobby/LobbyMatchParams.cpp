/*
 * Checks that a packed object holds the match-parameters section before unpacking it into an
 * environment. It then refuses any float in that section that cannot become an int. The object is
 * rewound after each pass so the caller can read it again from the start, and BeginLanMatch relies
 * on that to read the same object twice.
 */
#include "LobbyMatchParams.h"

#include <CEnvironment.h>
#include <CObjnet.h>
#include <MatchParams.h>
#include <Platform.h>

#include <cmath>
#include <cstring>

namespace {
const char kEnvironmentSignature[] = "environment";
}  // namespace

bool ReadLobbyMatchParams(CObjnet& packed, CEnvironment& env) {
    packed.Rewind();
    // One byte beyond the name size leaves room for the terminator, and the zero fill leaves an
    // empty name for the log when nothing is read.
    char name[CEnvironmentVariable::NAME_SIZE + 1] = {0};
    int length = -1;
    // length stays -1 when the signature differs, so the check below refuses the object.
    if (packed.BeginReadSignature(kEnvironmentSignature) == 0)
        length = packed.ReadStringInto(name, int(sizeof(name)));
    // Both the read length and the text must match the section name, and a failed read counts as a
    // refusal.
    const bool named = !packed.IsFailed() && length == int(std::strlen(kMatchParamsSection)) && std::strcmp(name, kMatchParamsSection) == 0;
    packed.Rewind();
    if (!named) {
        PlatLog("ReadLobbyMatchParams() => section \"%s\" is not the match parameters: refused", name);
        return false;
    }
    // Any result but 0 from UnserializeSection is taken as a partial read, and the object is
    // rewound either way.
    const bool whole = env.UnserializeSection(&packed) == 0;
    packed.Rewind();
    if (!whole)
        return false;
    // The match reads every number as an int: a float that is not one (NaN,
    // infinities, beyond the int range) is a lie about the match.
    for (CEnvironmentVariable* v = env.First(); v; v = env.Next()) {
        if (v->GetType() != CEnvironmentVariable::TYPE_FLOAT || std::strcmp(v->GetSection(), kMatchParamsSection) != 0)
            continue;
        const float f = v->GetFloat();
        // Example: 3e9 is finite but at least 2^31 in size, so it is refused; -2147483648.0f is
        // refused too, because the test uses >=.
        if (!std::isfinite(f) || std::fabs(f) >= 2147483648.0f) {
            PlatLog("ReadLobbyMatchParams() => \"%s\" is %g, not a number the match can use: refused", v->GetName(),
                    double(f));
            return false;
        }
    }
    return true;
}
