// The application's start-up and shutdown, and the engine's start-up hook.
#include "CLangDB.h"
#include "CMainApp.h"
#include "DecorTable.h"
#include "GameDifficulty.h"
#include "GraphicSettings.h"
#include "MainWindow.h"
#include "PlayerDB.h"
#include "SaveSlots.h"
#include "StartupSettings.h"
#include "TeamDB.h"
#include "TestReport.h"

#include <CEnvironment.h>
#include <CGUIMgr.h>
#include <CInputMgr.h>
#include <CKEMFrameWork.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneSound.h>
#include <CKEMScript.h>
#include <CNetMgr.h>
#include <CParticleMgr.h>
#include <CPhysicMgr.h>
#include <CSceneMgr.h>
#include <CSoundMgr.h>
#include <CWrapOgreCore.h>
#include <HalNet.h>
#include <Platform.h>

#include <OgreLog.h>
#include <OgreLogManager.h>

#include <exception>
#include <string>

namespace {

const char kConfigurationFile[] = "Configuration.cfg";
const char kSettingsSection[] = "SETTINGS";
const char kGameSection[] = "GAME";
const char kMenuMusic[] = "ZK_MEN_01.wav";
const char kGuiScheme[] = "Tavirelo_GUI.scheme";
const char kCursorImageset[] = "Tavirelo_GUI";
const char kMenuSoundsFile[] = "../../mediaDemo/Config/MenuSounds.cfg";
const char kDefaultFont[] = "lucida-10";

// Settings of "SETTINGS" that the game writes back.
const char kLanguageSetting[] = "cur_lang";
const char kSoundVolumeSetting[] = "sound_vol";
const char kMusicVolumeSetting[] = "music_vol";
const char kDifficultySetting[] = "difficulty_level";

CEnvironmentVariable* Setting(const char* name) {
    return gSceneMgr.GetEnvironment().GetVariable(kSettingsSection, name, true);
}

void WriteInt(const char* name, int value) {
    if (CEnvironmentVariable* variable = Setting(name))
        variable->SetInt(value);
}

// The menu sounds are sound nodes under the scene root, played as effects at
// the listener: sounds of the screen, centred wherever the camera stands (at
// the root's place they came from the ground's origin, off to one side).
CKEMSceneNode* CreateMenuSoundNode(const std::string& file, float gain) {
    CKEMSceneNode* root = CKEMSceneGraph::GetRootNode();
    if (!root || file.empty())
        return nullptr;
    CKEMSceneSound* node = new CKEMSceneSound(root);
    node->SetFade(0);
    node->SetFx(true);
    node->SetAmbient(true);
    node->setResource(file);
    node->setName(file);
    node->SetGain(gain);
    return node;
}

void PlayMenuSoundNode(CKEMSceneNode* node) {
    if (CKEMSceneSound* sound = dynamic_cast<CKEMSceneSound*>(node)) {
        TestReport("sound %s", sound->getResource().c_str());
        sound->play();
    }
}

}  // namespace

bool LoadConfiguration() {
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        if (Ogre::Log* log = logs->getDefaultLog())
            log->setLogDetail(Ogre::LL_LOW);
    gSceneMgr.GetEnvironment().Load(kConfigurationFile);
    return ApplyGraphicSettings();
}

bool CMainApp::Init() {
    mInitialised = false;

    // The framework's physics system and world come from the physics manager.
    CPhysicMgr::Install();
    gKEMFrameWork.Init();
    CWrapOgreCore::SetStartupHook(&LoadConfiguration);
    gKEMFrameWork.CreateRenderWindow(MainWindowId(mWindow));   // runs LoadConfiguration

    gKEMFrameWork.RegisterFrameListener();
    CKEMSceneGraph::CreateRootNode();
    CKEMSceneGraph::CreateDefaultCamera();
    gPhysicMgr.CreateWorld();
    gInputMgr.Init();
    gSceneMgr.Start();

    const bool sound = gSoundMgr.Init();
    if (!sound)
        PlatLog("CMainApp::Init() => no sound device: the game runs silent");
    // A recording of the output starts with the device.
    TestReport("sound device %s", sound ? "open" : "none");
    // Effects gain, overwritten by the sound volume below; world positions
    // reach the sound layer in hundredths.
    gSoundMgr.GetPool().SetSoundGain(100.0f);
    gSoundMgr.GetPool().SetWorldScale(100.0f);

    // The menu music, at the listener in the music category; the main menu
    // starts it.
    if (HAL_Sound_CSource* music = gSoundMgr.LoadMusic(kMenuMusic)) {
        music->mFlags |= HAL_Sound_CSource::FLAG_AT_LISTENER;
        music->mCategory = HAL_Sound_CSource::CATEGORY_MUSIC;
        music->SetGain(1.0f);
        music->SetLoop(true);
        music->SetName(kMenuMusic);
    } else if (gSoundMgr.IsInitialised()) {
        // Without a device the sound manager has said so already.
        PlatLog("CMainApp::Init() => menu music \"%s\" missing or unreadable: the menus play without it",
                kMenuMusic);
    }

    gParticleMgr.Init();
    CKEMScript::InstallHooks();

    LoadLanguageSetting(CLangDB::DEFAULT_PATH);

    // The language's characters become the fonts' glyphs.
    CLangDB& languages = CLangDB::Instance();
    gGUIMgr.SetGlyphSet(languages.GetCharacters());
    NetTrace("Current Language is: %s", GetText("CURRENT_LANG"));

    CGUIMgr::MenuSoundHooks() = CGUIMenuSoundHooks{&CreateMenuSoundNode, &PlayMenuSoundNode};
    gGUIMgr.Init();
    gGUIMgr.LoadScheme(kGuiScheme);
    gGUIMgr.SetDefaultCursor(kCursorImageset);
    gGUIMgr.LoadMenuSounds(kMenuSoundsFile);
    gGUIMgr.SetDefaultFont(kDefaultFont);

    const CMainAppHooks& hooks = Hooks();
    if (hooks.initReplay)
        hooks.initReplay();
    g_NetMgr.Init();

    gSoundMgr.SetSoundVolume(ReadVolumeSetting(kSoundVolumeSetting));
    gSoundMgr.SetMusicVolume(ReadVolumeSetting(kMusicVolumeSetting));
    g_SelectedDifficulty = g_CurrentDifficulty = ReadDifficultySetting();

    if (hooks.createWindowEffects)
        hooks.createWindowEffects();
    InitDecorTable();
    BuildSaveSlotList();
    PlayerDB::Load();
    TeamDB::Load();

    mInitialised = true;
    return true;
}

void CMainApp::WriteSettings() {
    WriteInt(kSoundVolumeSetting, gSoundMgr.GetSoundVolume());
    WriteInt(kMusicVolumeSetting, gSoundMgr.GetMusicVolume());
    // The settings keep the options menu's choice, not a resumed save's.
    WriteInt(kDifficultySetting, g_SelectedDifficulty);
    WriteInt(kLanguageSetting, static_cast<int>(CLangDB::Instance().GetCurrentLanguage()));
    StoreGraphicSettings();
}

void CMainApp::Shutdown() {
    // A mode still held (the loop was left by an exception) goes first, while
    // the engine it uses is still up.
    if (mCurrentGameMode) {
        try {
            DeleteCurrentGameMode();
        } catch (const std::exception& e) {
            PlatLog("CMainApp::Shutdown() => the last game mode failed to go: %s", e.what());
        }
    }

    if (mInitialised) {
        WriteSettings();
        if (gSceneMgr.GetEnvironment().Save(kConfigurationFile, kSettingsSection, kGameSection, nullptr) != 0)
            PlatLog("CMainApp::Shutdown() => \"%s\" could not be saved", kConfigurationFile);
    } else {
        PlatLog("CMainApp::Shutdown() => start-up did not complete: \"%s\" is left as it was", kConfigurationFile);
    }

    const CMainAppHooks& hooks = Hooks();
    if (hooks.freeReplay)
        hooks.freeReplay();
    if (hooks.freeWindowEffects)
        hooks.freeWindowEffects();

    if (hooks.destroyHud)
        hooks.destroyHud();
    gGUIMgr.Term();
    gSoundMgr.Term();
    gParticleMgr.Term();
    CKEMSceneGraph::DestroyRootNode();
    gPhysicMgr.Clear();
    CKEMSceneGraph::DestroyDefaultCamera();
    gKEMFrameWork.Term();
    CWrapOgreCore::SetStartupHook(nullptr);
    gSceneMgr.Stop();
    CLangDB::Instance().Clear();

    g_NetMgr.Shutdown();
    mInitialised = false;
}
