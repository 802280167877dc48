// The user settings of section "SETTINGS" that start-up reads. A value the
// game cannot use (a hand edit, a file from another version) is replaced in
// the settings store by what the game uses instead, so that the file written
// at shutdown holds it, and one log line names the setting, the value found
// and the value used. A setting missing from the file takes its default
// without a word: that is a first start.
#pragma once

#include <string>

// "sound_vol" or "music_vol": 0..10, else 10.
int ReadVolumeSetting(const char* name);

// "difficulty_level": 0 easy, 1 medium, any other number hard, anything
// else medium.
int ReadDifficultySetting();

// "cur_lang" picks the language table's language, then the table is loaded
// from `tablePath`. A language the table has no column for (0, a negative
// index, one past its last language, a word) falls back to language 1; a
// fraction is cut to its whole part.
void LoadLanguageSetting(const std::string& tablePath);
