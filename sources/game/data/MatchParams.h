// The match description every menu, mode and the LAN lobby share: one
// section of the settings store, which the host also sends whole to its
// clients (the name is on the wire and in the saves).
#pragma once

class CEnvironment;
class CEnvironmentVariable;

inline constexpr char kMatchParamsSection[] = "QUICKMATCHPARAMS";

// A number setting as an int: an int as it stands, a float cut toward zero.
// `fallback` when there is no variable, it holds no number, or it holds a
// float no int can hold (NaN, 1e30), which a peer or a hand-edited file may
// carry. Each caller names its own fallback.
int SettingAsInt(const CEnvironmentVariable* variable, int fallback);

// That reading of a setting of `section`, 0 as the fallback; the variable is
// created (untyped) when missing.
int ReadMatchInt(CEnvironment& env, const char* section, const char* name);
