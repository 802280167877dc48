#include "MatchParams.h"

#include <CEnvironment.h>

#include <cmath>

int SettingAsInt(const CEnvironmentVariable* variable, int fallback) {
    if (!variable)
        return fallback;
    if (variable->GetType() == CEnvironmentVariable::TYPE_INT)
        return variable->GetInt();
    if (variable->GetType() == CEnvironmentVariable::TYPE_FLOAT) {
        const double whole = std::trunc(double(variable->GetFloat()));
        return (whole >= -2147483648.0 && whole <= 2147483647.0) ? int(whole) : fallback;
    }
    return fallback;
}

int ReadMatchInt(CEnvironment& env, const char* section, const char* name) {
    return SettingAsInt(env.GetVariable(section, name, true), 0);
}
