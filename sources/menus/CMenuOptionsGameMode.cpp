/*
 * Options screen whose constructor loads the layout, labels and binds the buttons, and shows the
 * current volumes and choices. Each handler applies its change at once to the sound manager or a
 * global setting, writes it to the SETTINGS section, and refreshes the display. RefreshChoiceFonts
 * marks the current choice in each group by a larger font, reading g_CurrentDifficulty, mShadowsOn
 * and TextureQualitySetting. Volume steps go through SteppedVolume and ClampVolume, so stored and
 * shown values stay within VOLUME_MIN..VOLUME_MAX. The destructor removes all windows and the
 * overlay.
 */
#include "CMenuOptionsGameMode.h"

#include "MenuBind.h"
#include "MenuServices.h"

#include <LaunchOptions.h>
#include <CGUIMgr.h>
#include <CSoundMgr.h>
#include <GameDifficulty.h>
#include <GraphicSettings.h>
#include <Platform.h>

#include <CEGUI/Exceptions.h>
#include <CEGUI/Window.h>

#include <algorithm>
#include <cstdio>

const char CMenuOptionsGameMode::kLayout[] = "CMenuOptions.layout";
const char CMenuOptionsGameMode::kSoundVolumeSetting[] = "sound_vol";
const char CMenuOptionsGameMode::kMusicVolumeSetting[] = "music_vol";
const char CMenuOptionsGameMode::kDifficultySetting[] = "difficulty_level";

namespace {

const char kSettings[] = "SETTINGS";
const char kBackground[] = "CMenuOptions";
const char kSmallFont[] = "lucida-6";
const char kLargeFont[] = "lucida-12";
const char kTextureQualitySetting[] = "texture_quality";
const char kShadowsSetting[] = "shadows";

// The array index is the difficulty level: 0, 1 and 2 are the values OnBtnEasy, OnBtnNormal and
// OnBtnHard pass to SetDifficulty.
const char* const kDifficultyButtons[3] = {"BtnEasy", "BtnNormal", "BtnHard"};

// A font that is not loaded leaves the window's font as it is.
void SetWindowFont(const char* window, const char* font) {
    // A window missing from the layout is skipped without a message.
    CEGUI::Window* w = gGUIMgr.GetWindow(window);
    if (!w)
        return;
    try {
        w->setFont(font);
    } catch (const CEGUI::Exception& e) {
        // The exception is logged and not passed on, so one bad font does not stop the remaining
        // font changes.
        PlatLog("CMenuOptionsGameMode: font \"%s\" for \"%s\": %s", font, window, e.what());
    }
}

void ShowVolume(const char* window, int volume) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", volume);
    SetWindowText(window, text);
}

int ClampVolume(int volume) {
    // Example: 12 becomes 10, and -3 becomes 0.
    return std::min(std::max(volume, int(CMenuOptionsGameMode::VOLUME_MIN)), int(CMenuOptionsGameMode::VOLUME_MAX));
}

// One step from the volume, within 0 to 10 (a volume already outside comes
// back to the nearer end).
int SteppedVolume(int volume, int delta) {
    // Pulling the volume to at most one past either end lets a single step bring it back in range.
    // Examples: 7 with +1 gives 8; 15 with -1 gives 11-1 = 10; -5 with +1 gives -1+1 = 0; 10 with
    // +1 gives 11, clamped to 10.
    const int near = std::min(std::max(volume, int(CMenuOptionsGameMode::VOLUME_MIN) - 1),
                              int(CMenuOptionsGameMode::VOLUME_MAX) + 1);
    return ClampVolume(near + delta);
}

}  // namespace

CMenuOptionsGameMode::CMenuOptionsGameMode(int previousModeValue) : CGameMode(previousModeValue, 0) {
    StartMenuMusic();
    // A missing layout is only logged. The texts and binds below then find no windows.
    if (!gGUIMgr.LoadLayout(kLayout))
        PlatLog("CMenuOptionsGameMode() => layout \"%s\" missing: the options screen has no buttons", kLayout);
    gGUIMgr.ShowOverlay(kBackground);

    // Each row is a window name and the text key of its label.
    static const char* const kTexts[][2] = {
        {"FrameName", "OPTIONS"},
        {"FrameTextOptions", "OPTION_SETTINGS"},
        {"TextVolAmb", "NOISE"},
        {"TextVolMus", "MUSIC"},
        {"TextSound", "SOUND"},
        {"TextGame", "DIFICULTY"},
        {"TextOmbres", "SHADOW"},
        {"TextAffichage", "AFF"},
        {"BtnEasy", "EASY"},
        {"BtnNormal", "NORMAL"},
        {"BtnHard", "HARD"},
        {"BtnShadowOn", "ON"},
        {"BtnShadowOff", "OFF"},
        {"BtnValid", "CTN"},
        {"BtnBack", "BK"},
        {"TextTextures", "TEXTURE_QUALITY"},
        {"BtnTexturesHigh", "TEXTURE_QUALITY_HIGH"},
        {"BtnTexturesLow", "TEXTURE_QUALITY_LOW"},
    };
    for (const auto& row : kTexts)
        SetWindowText(row[0], GetText(row[1]));

    using M = CMenuOptionsGameMode;
    // No text key is passed because every label is set from kTexts above.
    BindMenuButton<M>("BtnValid", nullptr, &M::OnBtnValid, this);
    BindMenuButton<M>("BtnBack", nullptr, &M::OnBtnBack, this);
    BindMenuButton<M>("BtnAmbMoins", nullptr, &M::OnBtnAmbMinus, this);
    BindMenuButton<M>("BtnAmbPlus", nullptr, &M::OnBtnAmbPlus, this);
    BindMenuButton<M>("BtnMusicMoins", nullptr, &M::OnBtnMusicMinus, this);
    BindMenuButton<M>("BtnMusicPlus", nullptr, &M::OnBtnMusicPlus, this);
    BindMenuButton<M>("BtnEasy", nullptr, &M::OnBtnEasy, this);
    BindMenuButton<M>("BtnNormal", nullptr, &M::OnBtnNormal, this);
    BindMenuButton<M>("BtnHard", nullptr, &M::OnBtnHard, this);
    BindMenuButton<M>("BtnShadowOn", nullptr, &M::OnBtnShadowOn, this);
    BindMenuButton<M>("BtnShadowOff", nullptr, &M::OnBtnShadowOff, this);
    BindMenuButton<M>("BtnTexturesHigh", nullptr, &M::OnBtnTexturesHigh, this);
    BindMenuButton<M>("BtnTexturesLow", nullptr, &M::OnBtnTexturesLow, this);

    // mShadowsOn must be set before RefreshChoiceFonts reads it.
    mShadowsOn = ShadowsSetting != 0;
    // The shown volumes come from the sound manager, not from the SETTINGS section.
    ShowVolume("VolMus", gSoundMgr.GetMusicVolume());
    ShowVolume("VolAmb", gSoundMgr.GetSoundVolume());
    RefreshChoiceFonts();
}

CMenuOptionsGameMode::~CMenuOptionsGameMode() { DestroyGUI(); }

void CMenuOptionsGameMode::DestroyGUI() {
    // All windows are destroyed, not only those of this layout.
    gGUIMgr.DestroyAllWindows();
    gGUIMgr.HideOverlay();
}

bool CMenuOptionsGameMode::Init() {
    // This runs after the constructor's binds. RefreshChoiceFonts still enlarges whichever level
    // g_CurrentDifficulty holds, even a disabled one.
    if (CEGUI::Window* easy = gGUIMgr.GetWindow("BtnEasy"))
        easy->setEnabled(false);
    if (CEGUI::Window* hard = gGUIMgr.GetWindow("BtnHard"))
        hard->setEnabled(false);
    return true;
}

void CMenuOptionsGameMode::RefreshChoiceFonts() {
    for (const char* button : kDifficultyButtons)
        SetWindowFont(button, kSmallFont);
    // A level outside 0..2 leaves all three difficulty buttons in the small font.
    if (g_CurrentDifficulty >= 0 && g_CurrentDifficulty <= 2)
        SetWindowFont(kDifficultyButtons[g_CurrentDifficulty], kLargeFont);
    SetWindowFont("BtnShadowOn", mShadowsOn ? kLargeFont : kSmallFont);
    SetWindowFont("BtnShadowOff", mShadowsOn ? kSmallFont : kLargeFont);
    // Quality 1 marks High, and any other value marks Low.
    SetWindowFont("BtnTexturesHigh", TextureQualitySetting == 1 ? kLargeFont : kSmallFont);
    SetWindowFont("BtnTexturesLow", TextureQualitySetting == 1 ? kSmallFont : kLargeFont);
}

void CMenuOptionsGameMode::SetSoundVolume(int volume) {
    // The value is clamped once, so the sound manager, the display and the stored setting all get
    // the same value.
    volume = ClampVolume(volume);
    gSoundMgr.SetSoundVolume(volume);
    ShowVolume("VolAmb", volume);
    MenuWriteInt(kSettings, kSoundVolumeSetting, volume);
}

void CMenuOptionsGameMode::SetMusicVolume(int volume) {
    volume = ClampVolume(volume);
    gSoundMgr.SetMusicVolume(volume);
    ShowVolume("VolMus", volume);
    MenuWriteInt(kSettings, kMusicVolumeSetting, volume);
}

// "-" at 0 and "+" at 10 change nothing: silent, as every such click.
void CMenuOptionsGameMode::StepSoundVolume(int delta) {
    // The comparison uses the manager's unclamped volume. Example: at 12, "-" gives 10, which
    // differs, so the click sound plays.
    const int volume = gSoundMgr.GetSoundVolume();
    const int next = SteppedVolume(volume, delta);
    if (next != volume)
        gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // SetSoundVolume runs even when nothing changed, writing the same value again.
    SetSoundVolume(next);
}

void CMenuOptionsGameMode::StepMusicVolume(int delta) {
    const int volume = gSoundMgr.GetMusicVolume();
    const int next = SteppedVolume(volume, delta);
    if (next != volume)
        gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    SetMusicVolume(next);
}

void CMenuOptionsGameMode::SetDifficulty(int level) {
    // Both globals are set, so the new level applies now and stays chosen when BeginMenu later
    // copies selected into current.
    g_SelectedDifficulty = level;
    g_CurrentDifficulty = level;
    MenuWriteInt(kSettings, kDifficultySetting, level);
    RefreshChoiceFonts();
}

void CMenuOptionsGameMode::SetShadows(int on) {
    mShadowsOn = on != 0;
    // Any non-zero value becomes 1, so g_ShadowTexts is indexed only with 0 or 1.
    ShadowsSetting = on != 0 ? 1 : 0;
    // The shadow setting is applied before it is written and before the fonts are refreshed.
    ApplyShadowSetting();
    MenuWriteString(kSettings, kShadowsSetting, g_ShadowTexts[ShadowsSetting]);
    RefreshChoiceFonts();
}

void CMenuOptionsGameMode::SetTextureQuality(int quality) {
    // Choosing the quality already set skips the resource change and the write, and only refreshes
    // fonts.
    if (TextureQualitySetting != quality) {
        TextureQualitySetting = quality;
        AddTextureResourceLocation();
        // quality indexes g_TextureQualityTexts directly. The handlers pass only 0 or 1.
        MenuWriteString(kSettings, kTextureQualitySetting, g_TextureQualityTexts[quality]);
    }
    RefreshChoiceFonts();
}

bool CMenuOptionsGameMode::OnBtnValid(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    // Both Valid and Back return to HomeMenuModeId(), since each change was already saved.
    Finish(HomeMenuModeId());
    return true;
}

bool CMenuOptionsGameMode::OnBtnBack(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_CANCEL);
    Finish(HomeMenuModeId());
    return true;
}

bool CMenuOptionsGameMode::OnBtnAmbMinus(const CEGUI::EventArgs&) {
    // Each "-" or "+" moves one step. StepSoundVolume and StepMusicVolume do the clamping and
    // decide on the sound.
    StepSoundVolume(-1);
    return true;
}

bool CMenuOptionsGameMode::OnBtnAmbPlus(const CEGUI::EventArgs&) {
    StepSoundVolume(+1);
    return true;
}

bool CMenuOptionsGameMode::OnBtnMusicMinus(const CEGUI::EventArgs&) {
    StepMusicVolume(-1);
    return true;
}

bool CMenuOptionsGameMode::OnBtnMusicPlus(const CEGUI::EventArgs&) {
    StepMusicVolume(+1);
    return true;
}

bool CMenuOptionsGameMode::OnBtnEasy(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    SetDifficulty(0);
    return true;
}

bool CMenuOptionsGameMode::OnBtnNormal(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    SetDifficulty(1);
    return true;
}

bool CMenuOptionsGameMode::OnBtnHard(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    SetDifficulty(2);
    return true;
}

bool CMenuOptionsGameMode::OnBtnShadowOn(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    SetShadows(1);
    return true;
}

bool CMenuOptionsGameMode::OnBtnShadowOff(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    SetShadows(0);
    return true;
}

bool CMenuOptionsGameMode::OnBtnTexturesHigh(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    SetTextureQuality(1);
    return true;
}

bool CMenuOptionsGameMode::OnBtnTexturesLow(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    SetTextureQuality(0);
    return true;
}
