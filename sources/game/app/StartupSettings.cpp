/*
 * Reads the volume, difficulty and language settings from the store's SETTINGS section.
 * ReadInteger sorts each value as missing, not a number, fraction or whole. Each reader then
 * returns the value it can use and, when that differs from what was stored, passes it to Correct,
 * which writes it back and logs once. LoadLanguageSetting has to set the language before the table
 * loads, and it loads the table a second time when the table's language count rejects the index.
 */
#include "StartupSettings.h"

#include "CLangDB.h"

#include <CEnvironment.h>
#include <CSceneMgr.h>
#include <Platform.h>

#include <cmath>

namespace {

const char kSettingsSection[] = "SETTINGS";
const char kLanguageSetting[] = "cur_lang";
const char kDifficultySetting[] = "difficulty_level";
const int kDefaultLanguage = 1;
const int kDefaultVolume = 10;
const int kVolumeLimit = 11;   // volumes run 0..10
const int kDefaultDifficulty = 1;
const int kHardDifficulty = 2;

enum class Reading { MISSING, NOT_A_NUMBER, FRACTION, WHOLE };

CEnvironmentVariable* Setting(const char* name) {
    return gSceneMgr.GetEnvironment().GetVariable(kSettingsSection, name, true);
}

// An int, or a float cut toward zero (FRACTION when that lost something).
// A float no int can hold (1e30, NaN) is no number the game can use.
Reading ReadInteger(const CEnvironmentVariable* variable, int& value) {
    if (!variable || variable->GetType() == CEnvironmentVariable::TYPE_NONE)
        return Reading::MISSING;
    if (variable->GetType() == CEnvironmentVariable::TYPE_INT) {
        value = variable->GetInt();
        return Reading::WHOLE;
    }
    if (variable->GetType() == CEnvironmentVariable::TYPE_FLOAT) {
        const double f = double(variable->GetFloat());
        const double whole = std::trunc(f);
        // Written as a negated range test so that NaN fails too, since every comparison with NaN
        // is false. For example, 2.5 truncates to 2 and gives FRACTION, 2.0 gives WHOLE, and 1e30
        // gives NOT_A_NUMBER.
        if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
            return Reading::NOT_A_NUMBER;
        value = int(whole);
        return whole == f ? Reading::WHOLE : Reading::FRACTION;
    }
    return Reading::NOT_A_NUMBER;
}

// Stores the value used and says why once, unless the setting was simply
// missing.
void Correct(CEnvironmentVariable* variable, Reading reading, const char* why, int used) {
    if (!variable)
        return;
    if (reading != Reading::MISSING)
        PlatLog("Configuration => \"%s\" = \"%s\" %s: %d is used", variable->GetName(), variable->ToString(),
                why, used);
    variable->SetInt(used);
}

}  // namespace

int ReadVolumeSetting(const char* name) {
    CEnvironmentVariable* variable = Setting(name);
    int volume = 0;
    const Reading reading = ReadInteger(variable, volume);
    if (reading == Reading::WHOLE && volume >= 0 && volume < kVolumeLimit)
        return volume;
    // A fraction inside the range keeps its whole part: 7.9 becomes 7, which is stored back and
    // logged.
    if (reading == Reading::FRACTION && volume >= 0 && volume < kVolumeLimit) {
        Correct(variable, reading, "is not a whole number", volume);
        return volume;
    }
    // A MISSING reading also ends here with the "outside" text, but Correct logs nothing for it
    // and only stores 10. Values 11 and -1 both become 10.
    Correct(variable, reading, reading == Reading::NOT_A_NUMBER ? "is not a number" : "is outside 0..10",
            kDefaultVolume);
    return kDefaultVolume;
}

int ReadDifficultySetting() {
    CEnvironmentVariable* variable = Setting(kDifficultySetting);
    int level = 0;
    const Reading reading = ReadInteger(variable, level);
    // A missing difficulty stores 1 without a log line, as a first start would.
    if (reading == Reading::MISSING || reading == Reading::NOT_A_NUMBER) {
        Correct(variable, reading, "is not a number", kDefaultDifficulty);
        return kDefaultDifficulty;
    }
    if (reading == Reading::WHOLE && level >= 0 && level <= kHardDifficulty)
        return level;
    // Every other number plays hard, as it always has.
    const int used = (level == 0 || level == 1) ? level : kHardDifficulty;
    Correct(variable, reading, reading == Reading::FRACTION ? "is not a whole number" : "is outside 0..2", used);
    return used;
}

void LoadLanguageSetting(const std::string& tablePath) {
    CEnvironmentVariable* variable = Setting(kLanguageSetting);
    CLangDB& table = CLangDB::Instance();
    int index = 0;
    const Reading reading = ReadInteger(variable, index);
    const bool number = reading == Reading::WHOLE || reading == Reading::FRACTION;
    // A fraction counts as a number here, so 2.6 picks language 2. Zero and negative values are
    // rejected before the table is read.
    bool known = number && index >= 1;
    table.SetCurrentLanguage(static_cast<unsigned int>(known ? index : kDefaultLanguage));
    table.LoadFromFile(tablePath);
    // Only the table knows its languages: a column it lacks would frame
    // every key on every screen, and be written back for the next start.
    const unsigned int languages = table.GetLanguageCount();
    // A count of zero gives nothing to check against, so the index is kept. Otherwise an index
    // past the last column falls back, and the table is loaded again because the first load used
    // the rejected language.
    if (known && languages != 0 && static_cast<unsigned int>(index) > languages) {
        known = false;
        table.SetCurrentLanguage(kDefaultLanguage);
        table.LoadFromFile(tablePath);
    }
    // Only a whole, known index skips the correction.
    if (reading == Reading::WHOLE && known)
        return;
    char why[96];
    if (!number)
        PlatFormat(why, sizeof(why), "is not a number");
    else if (!known && languages != 0)
        PlatFormat(why, sizeof(why), "is no language of the table (1 to %u)", languages);
    else if (!known)
        PlatFormat(why, sizeof(why), "is no language");
    else
        PlatFormat(why, sizeof(why), "is not a whole number");
    // The stored value is the table's current language, so a fallback writes 1 and a fraction
    // writes its whole part.
    Correct(variable, reading, why, static_cast<int>(table.GetCurrentLanguage()));
}
