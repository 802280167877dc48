// The GUI manager on CEGUI's Null renderer: scheme, layouts, windows by name,
// mouse and keys, menu sounds, and the hooks it installs.
#include "DoubleClickAttempts.h"
#include "GuiTestUtil.h"

#include <GuiPlainText.h>

#include <CInputMgr.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneNode.h>
#include <CMainApp.h>
#include <CSceneMgr.h>
#include <DInputFakeBackend.h>
#include <HalMessages.h>
#include <CWrapOgreCore.h>
#include <KEMScriptAPI.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <fstream>
#include <functional>
#include <utility>

namespace {

std::string Text(const CEGUI::String& text) { return text.c_str(); }

}  // namespace

// Before Init, and without an engine to draw into, nothing starts and nothing breaks.
TEST(GuiWithoutEngine, InitNeedsARenderWindowAndNothingWorksBefore)
{
    LogCapture log;
    CGUIMgr gui;
    EXPECT_FALSE(gui.Init());
    EXPECT_FALSE(gui.IsStarted());
    EXPECT_TRUE(log.Has({"CGUIMgr::Init", "no render window"}));
    EXPECT_FALSE(gui.LoadScheme("Tavirelo_GUI.scheme"));
    EXPECT_FALSE(gui.LoadLayout("menu.layout"));
    EXPECT_EQ(gui.GetWindow("Menu"), nullptr);
    gui.Show("Menu", false);
    gui.Update();
    EXPECT_FLOAT_EQ(gui.GetMouseX(), -1.0f);
    gui.Term();
}

// The game's scheme: the lucida fonts, the cursor, and every widget name the
// game's layouts use makes a window (its skin's child widgets included).
TEST_F(NullGuiTest, SchemeGivesFontsCursorAndTheGameWidgets)
{
    ASSERT_TRUE(mGui.LoadScheme("Tavirelo_GUI.scheme"));
    for (int size = 6; size <= 12; ++size)
        EXPECT_TRUE(CEGUI::FontManager::getSingleton().isDefined("lucida-" + std::to_string(size))) << size;

    mGui.SetDefaultCursor("TaharezLook");
    const CEGUI::Image* cursor = Context().getMouseCursor().getDefaultImage();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(Text(cursor->getName()), "TaharezLook/MouseArrow");
    mGui.SetDefaultFont("lucida-10");
    ASSERT_NE(Context().getDefaultFont(), nullptr);
    EXPECT_EQ(Text(Context().getDefaultFont()->getName()), "lucida-10");

    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    for (const char* type :
         {"Button", "Checkbox", "ImageButton", "RadioButton", "FrameWindow", "Editbox", "MultiLineEditbox",
          "ProgressBar", "VerticalScrollbar", "HorizontalScrollbar", "Slider", "Combobox", "Listbox",
          "MultiColumnList", "ScrollablePane", "TabControl", "Tooltip", "StaticImage", "StaticText", "Label",
          "GroupBox"}) {
        const std::string name = std::string("Tavirelo/") + type;
        CEGUI::Window* window = nullptr;
        EXPECT_NO_THROW(window = windows.createWindow(name)) << name;
        if (window)
            windows.destroyWindow(window);
    }
}

// Files that are missing or broken are logged with their name; a failed
// layout leaves no windows and no GUI sheet.
TEST_F(NullGuiTest, MissingOrBrokenFilesAreLoggedAndLeaveNoWindows)
{
    LogCapture log;
    EXPECT_FALSE(mGui.LoadScheme("missing.scheme"));
    EXPECT_TRUE(log.Has({"LoadScheme", "missing.scheme"}));
    LoadMenu();
    for (const char* layout : {"missing.layout", "broken.layout"}) {
        ASSERT_TRUE(mGui.LoadLayout("menu.layout"));
        EXPECT_FALSE(mGui.LoadLayout(layout));
        EXPECT_TRUE(log.Has({"LoadLayout", layout}));
        EXPECT_EQ(mGui.GetWindow("Play"), nullptr) << layout;
        EXPECT_EQ(mGui.GetWindow("Broken"), nullptr) << layout;
        EXPECT_EQ(Context().getRootWindow(), nullptr) << layout;
    }
    mGui.SetDefaultFont("no-such-font");
    EXPECT_TRUE(log.Has({"SetDefaultFont", "no-such-font"}));
    mGui.SetDefaultCursor("NoSuchImageset");
    EXPECT_TRUE(log.Has({"SetDefaultCursor", "NoSuchImageset/MouseArrow"}));
}

// A name path names one window; a bare name the first window made with it.
TEST_F(NullGuiTest, WindowsAreFoundByNamePathOrName)
{
    LoadMenu();
    CEGUI::Window* root = mGui.GetWindow("Menu");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Context().getRootWindow(), root);

    CEGUI::Window* button = mGui.GetWindow("Menu/Play");
    CEGUI::Window* edit = mGui.GetWindow("Menu/Panel/Play");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_NE(dynamic_cast<CEGUI::PushButton*>(button), nullptr);
    EXPECT_NE(dynamic_cast<CEGUI::Editbox*>(edit), nullptr);
    EXPECT_EQ(mGui.GetWindow("Play"), button);
    ASSERT_NE(mGui.GetWindow("Title"), nullptr);
    EXPECT_EQ(Text(mGui.GetWindow("Title")->getText()), "Tavirelo");
    // A path from below the top window, as the game names a frame's text.
    EXPECT_EQ(mGui.GetWindow("Panel/Play"), edit);

    for (const char* missing : {"", "Nope", "Menu/Nope", "Nope/Play", "anel/Play", "Menu/Panel/Play/X"})
        EXPECT_EQ(mGui.GetWindow(missing), nullptr) << missing;
}

// A window kept by name for the per-frame path, and a name asked for again,
// follow every change of what that name finds: neither hands out a window
// that went.
TEST_F(NullGuiTest, AKeptWindowFollowsTheWindowsItsNameFinds)
{
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    struct Case {
        const char* what;
        const char* name;
        std::function<void(CGUIMgr&)> change;
        const char* foundAfter;   // the name path it then finds; null for none
    };
    const Case cases[] = {
        {"layout reloaded", "Play", [](CGUIMgr& gui) { ASSERT_TRUE(gui.LoadLayout("menu.layout")); }, "Menu/Play"},
        {"other layout", "Play", [](CGUIMgr& gui) { ASSERT_TRUE(gui.LoadLayout("options.layout")); }, nullptr},
        {"all destroyed", "Title", [](CGUIMgr& gui) { gui.DestroyAllWindows(); }, nullptr},
        {"one destroyed", "Play",
         [&](CGUIMgr& gui) { windows.destroyWindow(gui.GetWindow("Menu/Play")); }, "Menu/Panel/Play"},
        {"renamed", "Title", [](CGUIMgr& gui) { gui.GetWindow("Title")->setName("Caption"); }, nullptr},
        {"named so", "Caption", [](CGUIMgr& gui) { gui.GetWindow("Title")->setName("Caption"); }, "Menu/Caption"},
        {"moved away", "Panel/Play",
         [](CGUIMgr& gui) {
             CEGUI::Window* edit = gui.GetWindow("Panel/Play");
             edit->setName("Edit");
             gui.GetWindow("Menu")->addChild(edit);
         },
         nullptr},
        {"made later", "Later",
         [&](CGUIMgr& gui) { gui.GetWindow("Menu")->addChild(windows.createWindow("DefaultWindow", "Later")); },
         "Menu/Later"},
        {"GUI stopped", "Play", [&](CGUIMgr&) { mSession.Stop(); }, nullptr},
    };
    // The scheme is loaded once a session: reloading it under live windows
    // would take their looks from under them.
    bool schemeLoaded = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!mGui.IsStarted()) {
            ASSERT_TRUE(mSession.Start(mGui));
            schemeLoaded = false;
        }
        if (schemeLoaded) {
            ASSERT_TRUE(mGui.LoadLayout("menu.layout"));
        } else {
            LoadMenu();
            schemeLoaded = true;
        }
        CGUIWindowRef kept(c.name, mGui);
        EXPECT_EQ(kept.Get(), mGui.GetWindow(c.name));
        const uint64_t before = CGUIMgr::GetWindowGeneration();
        kept.Get();
        EXPECT_EQ(CGUIMgr::GetWindowGeneration(), before) << "looking up changes nothing";
        c.change(mGui);
        CEGUI::Window* found = kept.Get();
        EXPECT_EQ(mGui.GetWindow(c.name), found) << "a name asked for again finds the same";
        if (!c.foundAfter) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_TRUE(windows.isAlive(found));
            EXPECT_EQ(Text(found->getNamePath()), c.foundAfter);
        }
    }
}

TEST_F(NullGuiTest, ShowAndHideByName)
{
    LoadMenu();
    CEGUI::Window* button = mGui.GetWindow("Menu/Play");
    ASSERT_NE(button, nullptr);
    mGui.Show("Menu/Play", false);
    EXPECT_FALSE(button->isVisible());
    mGui.Show("Play", true);
    EXPECT_TRUE(button->isVisible());
    mGui.Show("Nope", false);
    EXPECT_TRUE(button->isVisible());
}

// A new layout replaces every window of the previous one and hides the
// menu background; hiding with no background remembered does nothing.
TEST_F(NullGuiTest, LoadingALayoutReplacesTheWindowsAndHidesTheBackground)
{
    LoadMenu();
    CEGUI::Window* play = mGui.GetWindow("Play");
    mGui.ShowOverlay("Menu/Background");
    EXPECT_EQ(mGui.GetBackgroundOverlay(), "Menu/Background");

    ASSERT_TRUE(mGui.LoadLayout("options.layout"));
    EXPECT_FALSE(CEGUI::WindowManager::getSingleton().isAlive(play));
    EXPECT_EQ(mGui.GetWindow("Play"), nullptr);
    ASSERT_NE(mGui.GetWindow("Options/Music"), nullptr);
    EXPECT_EQ(Context().getRootWindow(), mGui.GetWindow("Options"));
    EXPECT_EQ(mGui.GetBackgroundOverlay(), "");
    mGui.HideOverlay();
    EXPECT_EQ(mGui.GetBackgroundOverlay(), "");
}

// Keys of the frame listener's sink reach the window with the input focus,
// until the GUI stops.
TEST_F(NullGuiTest, KeysFromTheFrameListenerReachTheGui)
{
    LoadMenu();
    CEGUI::Window* edit = mGui.GetWindow("Menu/Panel/Play");
    ASSERT_NE(edit, nullptr);
    edit->activate();
    SystemKeySink& sink = SystemFrameListener::KeySink();
    ASSERT_NE(sink.keyDown, nullptr);
    ASSERT_NE(sink.keyUp, nullptr);
    ASSERT_NE(sink.character, nullptr);
    sink.character('a');
    sink.character('b');
    sink.keyDown(CEGUI::Key::Backspace);
    sink.keyUp(CEGUI::Key::Backspace);
    sink.character('c');
    sink.character(0);   // keys without a character send 0: ignored by the GUI
    EXPECT_EQ(Text(edit->getText()), "ac");

    mGui.Term();
    EXPECT_EQ(sink.keyDown, nullptr);
    EXPECT_EQ(sink.keyUp, nullptr);
    EXPECT_EQ(sink.character, nullptr);
}

// CEGUI runs once per process: a second manager does not start, and the
// first keeps the GUI's hooks.
TEST_F(NullGuiTest, ASecondManagerDoesNotStartBesideTheFirst)
{
    LogCapture log;
    CEGUI::NullRenderer& renderer = CEGUI::NullRenderer::create();
    {
        CGUIMgr second;
        EXPECT_FALSE(second.Init(renderer, nullptr));
        EXPECT_FALSE(second.IsStarted());
        second.Term();
    }
    CEGUI::NullRenderer::destroy(renderer);
    EXPECT_TRUE(log.Has({"CGUIMgr::Init", "CEGUI cannot start"}));
    LoadMenu();
    EXPECT_NE(CSceneMgr::Services().guiUpdate, nullptr);
    SystemFrameListener::KeySink().character('x');   // still reaches the first manager's GUI
}

// Scripts see the GUI manager once the GUI has started.
TEST_F(NullGuiTest, ScriptsReachTheGuiManager)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luabind::open(L);
    RegisterScriptAPI(L);
    ASSERT_EQ(luaL_dostring(L, "return kem.getGUIMgr():TEST()"), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_close(L);
}

// ---- mouse ------------------------------------------------------------------

namespace {

struct FakeMouse {
    static inline float x = 0.0f, y = 0.0f;
    static inline uint16_t channels[475] = {};
    static bool Position(float& outX, float& outY)
    {
        outX = x;
        outY = y;
        return x >= 0 && x < 1 && y >= 0 && y < 1;
    }
    static uint16_t Channel(int channel) { return channel >= 0 && channel < 475 ? channels[channel] : 0; }
};

std::vector<std::pair<bool, CEGUI::MouseButton>> gButtonEvents;

bool OnButtonDown(const CEGUI::EventArgs& args)
{
    gButtonEvents.push_back({true, static_cast<const CEGUI::MouseEventArgs&>(args).button});
    return true;
}
bool OnButtonUp(const CEGUI::EventArgs& args)
{
    gButtonEvents.push_back({false, static_cast<const CEGUI::MouseEventArgs&>(args).button});
    return true;
}

}  // namespace

class GuiMouseTest : public NullGuiTest {
protected:
    void SetUp() override
    {
        NullGuiTest::SetUp();
        mSaved = CGUIMgr::InputHooks();
        CGUIMgr::InputHooks() = {&FakeMouse::Position, &FakeMouse::Channel};
        FakeMouse::x = FakeMouse::y = 0.0f;
        std::fill(std::begin(FakeMouse::channels), std::end(FakeMouse::channels), 0);
        gButtonEvents.clear();
    }
    void TearDown() override
    {
        CGUIMgr::InputHooks() = mSaved;
        NullGuiTest::TearDown();
    }
    CGUIInputHooks mSaved;
};

// The cursor's fractions of the client area become display pixels; the run
// state's frame updates the GUI until it stops.
TEST_F(GuiMouseTest, TheRunStateFeedsTheCursorToTheGui)
{
    LoadMenu();
    EXPECT_FLOAT_EQ(mGui.GetMouseX(), -1.0f);
    EXPECT_FLOAT_EQ(mGui.GetMouseY(), -1.0f);
    ASSERT_NE(CSceneMgr::Services().guiUpdate, nullptr);

    FakeMouse::x = 0.25f;
    FakeMouse::y = 0.5f;
    gSceneMgr.Manage();
    const CEGUI::Sizef& size = mRenderer->getDisplaySize();
    const CEGUI::Vector2f position = Context().getMouseCursor().getPosition();
    EXPECT_FLOAT_EQ(position.d_x, 0.25f * size.d_width);
    EXPECT_FLOAT_EQ(position.d_y, 0.5f * size.d_height);
    EXPECT_FLOAT_EQ(mGui.GetMouseX(), 0.25f);
    EXPECT_FLOAT_EQ(mGui.GetMouseY(), 0.5f);

    mGui.Term();
    EXPECT_EQ(CSceneMgr::Services().guiUpdate, nullptr);
}

// A button held over several frames goes down once and comes up once.
TEST_F(GuiMouseTest, AHeldButtonGoesDownOnceAndUpOnce)
{
    LoadMenu();
    CEGUI::Window* root = mGui.GetWindow("Menu");
    ASSERT_NE(root, nullptr);
    root->subscribeEvent(CEGUI::Window::EventMouseButtonDown, CEGUI::Event::Subscriber(&OnButtonDown));
    root->subscribeEvent(CEGUI::Window::EventMouseButtonUp, CEGUI::Event::Subscriber(&OnButtonUp));
    FakeMouse::x = 0.1f;   // over the root only
    FakeMouse::y = 0.5f;
    mGui.Update();   // the menu drawn: the player sees it before pressing

    const struct {
        int channel;
        CEGUI::MouseButton button;
    } cases[] = {{467, CEGUI::LeftButton}, {468, CEGUI::RightButton}, {469, CEGUI::MiddleButton}};
    for (const auto& c : cases) {
        gButtonEvents.clear();
        FakeMouse::channels[c.channel] = 0x80FF;
        mGui.Update();
        FakeMouse::channels[c.channel] = 0x00FF;
        mGui.Update();
        mGui.Update();
        ASSERT_EQ(gButtonEvents.size(), 1u) << c.channel;
        EXPECT_TRUE(gButtonEvents[0].first);
        EXPECT_EQ(gButtonEvents[0].second, c.button);

        FakeMouse::channels[c.channel] = 0x8000;
        mGui.Update();
        FakeMouse::channels[c.channel] = 0;
        mGui.Update();
        ASSERT_EQ(gButtonEvents.size(), 2u) << c.channel;
        EXPECT_FALSE(gButtonEvents[1].first);
        EXPECT_EQ(gButtonEvents[1].second, c.button);
    }
}

// The window's clicks through the input channels, as the game's frame runs
// them: the pump, the channels, the GUI. The device state of the fake mouse
// follows the events, as a real one does.
class GuiClickTest : public NullGuiTest {
protected:
    static constexpr PlatWindowHandle kWindow = 0x51;

    void SetUp() override
    {
        NullGuiTest::SetUp();
        PlatClearEvents();
        HalTakeMouseButtons();
        auto fake = std::make_unique<CDInputFakeBackend>();
        mFake = fake.get();
        DInputSetBackend(std::move(fake));
        mFake->focusWindow = kWindow;
        g_pMainApp->SetWindowHandle(reinterpret_cast<KEMWindowHandle>(kWindow));
        mInput.Init();
        sInput = &mInput;
        mSaved = CGUIMgr::InputHooks();
        CGUIMgr::InputHooks() = {&FakeMouse::Position, &Channel, &Age};
        LoadMenu();
        CEGUI::Window* play = mGui.GetWindow("Menu/Play");
        ASSERT_NE(play, nullptr);
        play->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GuiClickTest::OnClicked));
        sClicks = 0;
        FakeMouse::x = 0.75f;   // over "Play"
        FakeMouse::y = 0.15f;
        Frame();   // the menu drawn: the player sees it before clicking
    }
    void TearDown() override
    {
        CGUIMgr::InputHooks() = mSaved;
        sInput = nullptr;
        DInputSetBackend(nullptr);
        g_pMainApp->SetWindowHandle(nullptr);
        NullGuiTest::TearDown();
    }

    // One frame with the left button's events since the last ('d' press,
    // 'u' release); the first channel value the frame's readers saw.
    uint16_t Frame(const std::string& events = "")
    {
        for (char e : events) {
            PlatEvent ev;
            ev.type = PLAT_EV_MOUSEBUTTON;
            ev.wParam = 0;
            ev.lParam = e == 'd' ? 1 : 0;
            PlatPushEvent(ev);
            mFake->SetMouseButton(0, e == 'd');
        }
        HalPumpMessages();
        mInput.Update();
        mGui.Update();
        return mInput.GetChannel(CGUIMgr::CHANNEL_MOUSE_LEFT);
    }

    static uint16_t Channel(int channel) { return sInput->GetChannel(channel); }
    static uint32_t Age(int channel) { return sInput->GetChannelAge(channel); }
    static bool OnClicked(const CEGUI::EventArgs&)
    {
        ++sClicks;
        return true;
    }

    static inline CInputMgr* sInput = nullptr;
    static inline int sClicks = 0;
    CDInputFakeBackend* mFake = nullptr;
    CInputMgr mInput;
    CGUIInputHooks mSaved;
};

// A click whose press and release both fell between two frames clicks the
// button once, and counts as a press for the frame that reads the channel
// after the GUI; a held click and two quick clicks count as they were made.
TEST_F(GuiClickTest, EveryPressAndReleaseBetweenTwoFramesClicksOnce)
{
    const struct {
        const char* what;
        std::vector<std::string> frames;
        int clicks;
    } cases[] = {
        {"press and release together", {"du"}, 1},
        {"held over frames", {"d", "", "", "u"}, 1},
        {"two clicks together", {"dudu"}, 2},
        {"a click, then another at once", {"du", "du"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sClicks = 0;
        int pressed = 0;
        for (const std::string& events : c.frames)
            pressed += CInputMgr::IsPressed(Frame(events));
        for (int settle = 0; settle < 5; ++settle)
            pressed += CInputMgr::IsPressed(Frame());
        EXPECT_EQ(sClicks, c.clicks);
        EXPECT_EQ(pressed, c.clicks);
        EXPECT_EQ(mInput.GetChannel(CGUIMgr::CHANNEL_MOUSE_LEFT), 0);
    }
}

// A button that moves the game to its next screen, double or triple
// clicked: the later presses were made on the screen the first one left (the
// window reported them with it, or they followed it within the GUI's double
// click, the next screen drawn in between), so the next screen takes none of
// them, whether it came after the frame (a menu's or a tournament screen's
// "Continuer", answering the click) or at once from the press (the match's
// end frames, answering the press). A click of its own, begun on the next
// screen as drawn, moves it on at once.
TEST_F(GuiClickTest, ADoubleClickMovesOneScreen)
{
    static int sScreens = 0;
    static bool sLeaving = false;
    static CGUIMgr* sGui = nullptr;
    sGui = &mGui;
    struct Way {
        const char* what;
        CEGUI::String event;
        bool (*handler)(const CEGUI::EventArgs&);
    };
    const Way ways[] = {
        {"the click leaves, the next screen loads after the frame", CEGUI::Window::EventMouseClick,
         [](const CEGUI::EventArgs&) { return sLeaving = true; }},
        {"the press shows the next frame at once", CEGUI::Window::EventMouseButtonDown,
         [](const CEGUI::EventArgs&) {
             ++sScreens;
             sGui->NewScreen();
             return true;
         }},
    };
    struct Step {
        unsigned sleepMs;     // wall clock before the frame
        const char* events;   // the window's presses ('d') and releases ('u')
    };
    const struct {
        const char* what;
        std::vector<Step> frames;
    } gestures[] = {
        {"one click", {{0, "du"}}},
        {"a double click in one frame", {{0, "dudu"}}},
        {"a triple click in one frame", {{0, "dududu"}}},
        {"a double click 100 ms apart over frames", {{0, "d"}, {0, "u"}, {0, ""}, {0, ""}, {100, "d"}, {0, "u"}}},
    };
    for (const Way& way : ways) {
        for (const auto& gesture : gestures) {
            SCOPED_TRACE(std::string(way.what) + ", " + gesture.what);
            const auto bind = [this, &way] {
                mGui.GetWindow("Menu/Play")->subscribeEvent(way.event, CEGUI::Event::Subscriber(way.handler));
            };
            const auto frame = [this, &bind](const std::string& events) {
                Frame(events);
                if (sLeaving) {
                    sLeaving = false;
                    ++sScreens;
                    ASSERT_TRUE(mGui.LoadLayout("menu.layout"));
                    bind();
                }
            };
            DoubleClickAttempts attempts;
            while (attempts.Again()) {
                ASSERT_TRUE(mGui.LoadLayout("menu.layout"));
                bind();
                frame("");
                BurstPointer::PastDoubleClick();
                sScreens = 0;
                attempts.Start();
                for (const Step& step : gesture.frames) {
                    PlatSleep(step.sleepMs);
                    frame(step.events);
                }
                for (int settle = 0; settle < 8; ++settle)
                    frame("");
                attempts.Stop();
            }
            EXPECT_EQ(sScreens, 1);
            BurstPointer::PastDoubleClick();
            frame("du");
            for (int settle = 0; settle < 3; ++settle)
                frame("");
            EXPECT_EQ(sScreens, 2);
        }
    }
}

// A screen put up after the frame (a state's update) is drawn at the end of
// the next one: a single press reported there, long after any click before
// it and so no part of a double click, was made on the screen before. It is
// refused; the same press once the screen was drawn clicks.
TEST_F(GuiClickTest, APressMadeBeforeTheNewScreenIsDrawnIsRefused)
{
    const struct {
        const char* what;
        bool early;   // pressed in the frame that first draws the screen
    } cases[] = {{"pressed before the screen was drawn", true}, {"pressed on the screen as drawn", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BurstPointer::PastDoubleClick();
        sClicks = 0;
        mGui.NewScreen();
        if (!c.early)
            Frame();
        Frame("du");
        for (int settle = 0; settle < 3; ++settle)
            Frame();
        EXPECT_EQ(sClicks, c.early ? 0 : 1);
    }
}

// ---- menu sounds --------------------------------------------------------------

namespace {

struct SoundLog {
    static inline std::vector<std::pair<std::string, float>> made;
    static inline std::vector<CKEMSceneNode*> played;
    static CKEMSceneNode* Create(const std::string& file, float gain)
    {
        made.push_back({file, gain});
        CKEMSceneNode* node = new CKEMSceneNode(nullptr);
        node->setName(file);
        return node;
    }
    static void Play(CKEMSceneNode* node) { played.push_back(node); }
};

}  // namespace

class MenuSoundTest : public NullGuiTest {
protected:
    void SetUp() override
    {
        NullGuiTest::SetUp();
        mSaved = CGUIMgr::MenuSoundHooks();
        CGUIMgr::MenuSoundHooks() = {&SoundLog::Create, &SoundLog::Play};
        SoundLog::made.clear();
        SoundLog::played.clear();
        // A file of each test's own: the tests run side by side as processes.
        mFile = std::string(KEM_TEST_BINARY_DIR) + "/" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_MenuSounds.cfg";
        std::ofstream(mFile) << "# menu sounds\nMenuSndValid = valid.wav\nMenuSndCancel = cancel.wav\n"
                                "MenuSndError = error.wav\nMenuSndInfo = info.wav\n";
        CKEMSceneGraph::CreateRootNode();
    }
    void TearDown() override
    {
        CKEMSceneGraph::DestroyRootNode();
        CGUIMgr::MenuSoundHooks() = mSaved;
        NullGuiTest::TearDown();
    }
    CKEMSceneNode* Node(CGUIMgr::MenuSound sound) { return mGui.GetMenuSoundNode(sound); }

    CGUIMenuSoundHooks mSaved;
    std::string mFile;
};

// Valid, cancel and error get a node under the root with their gains; info
// has a name but no node.
TEST_F(MenuSoundTest, TheFileNamesTheSoundsAndThreeGetANode)
{
    mGui.LoadMenuSounds(mFile);
    EXPECT_EQ(mGui.GetMenuSoundName(CGUIMgr::MENU_SOUND_INFO), "info.wav");
    const std::vector<std::pair<std::string, float>> expected = {
        {"valid.wav", 0.8f}, {"cancel.wav", 0.5f}, {"error.wav", 0.8f}};
    EXPECT_EQ(SoundLog::made, expected);
    for (CGUIMgr::MenuSound sound : {CGUIMgr::MENU_SOUND_VALID, CGUIMgr::MENU_SOUND_CANCEL, CGUIMgr::MENU_SOUND_ERROR}) {
        ASSERT_NE(Node(sound), nullptr);
        EXPECT_EQ(Node(sound)->getParent(), CKEMSceneGraph::GetRootNode());
    }
    EXPECT_EQ(Node(CGUIMgr::MENU_SOUND_INFO), nullptr);
}

// Each sound plays its own node; info has none and plays nothing, nor does
// a value outside the enum.
TEST_F(MenuSoundTest, EachSoundPlaysItsOwnNode)
{
    mGui.LoadMenuSounds(mFile);
    const struct {
        CGUIMgr::MenuSound sound;
        CKEMSceneNode* node;
    } cases[] = {{CGUIMgr::MENU_SOUND_VALID, Node(CGUIMgr::MENU_SOUND_VALID)},
                 {CGUIMgr::MENU_SOUND_CANCEL, Node(CGUIMgr::MENU_SOUND_CANCEL)},
                 {CGUIMgr::MENU_SOUND_ERROR, Node(CGUIMgr::MENU_SOUND_ERROR)},
                 {CGUIMgr::MENU_SOUND_INFO, nullptr},
                 {CGUIMgr::MENU_SOUND_COUNT, nullptr},
                 {static_cast<CGUIMgr::MenuSound>(-1), nullptr}};
    for (const auto& c : cases) {
        SoundLog::played.clear();
        mGui.PlayMenuSound(c.sound);
        if (c.node) {
            ASSERT_EQ(SoundLog::played.size(), 1u) << c.sound;
            EXPECT_EQ(SoundLog::played[0], c.node) << c.sound;
            EXPECT_EQ(c.node->getName(), mGui.GetMenuSoundName(c.sound)) << c.sound;
        } else {
            EXPECT_TRUE(SoundLog::played.empty()) << c.sound;
        }
    }
}

// The nodes go with the scene root and come back with the next one; without
// a root they wait for it.
TEST_F(MenuSoundTest, TheNodesFollowTheSceneRoot)
{
    CKEMSceneGraph::DestroyRootNode();
    mGui.LoadMenuSounds(mFile);
    EXPECT_TRUE(SoundLog::made.empty());
    EXPECT_EQ(Node(CGUIMgr::MENU_SOUND_VALID), nullptr);

    CKEMSceneGraph::CreateRootNode();
    EXPECT_EQ(SoundLog::made.size(), 3u);
    ASSERT_NE(Node(CGUIMgr::MENU_SOUND_VALID), nullptr);

    CKEMSceneGraph::DestroyRootNode();
    for (CGUIMgr::MenuSound sound : {CGUIMgr::MENU_SOUND_VALID, CGUIMgr::MENU_SOUND_CANCEL, CGUIMgr::MENU_SOUND_ERROR})
        EXPECT_EQ(Node(sound), nullptr);
    CKEMSceneGraph::CreateRootNode();
    EXPECT_EQ(SoundLog::made.size(), 6u);
    EXPECT_NE(Node(CGUIMgr::MENU_SOUND_CANCEL), nullptr);
}

// Releasing deletes the menu's own node even when a scene node found first
// bears the same name; that one stays.
TEST_F(MenuSoundTest, ReleaseDeletesTheMenuNodeNotItsNamesake)
{
    CKEMSceneNode* namesake = new CKEMSceneNode(nullptr);
    namesake->setName("valid.wav");
    mGui.LoadMenuSounds(mFile);
    ASSERT_NE(Node(CGUIMgr::MENU_SOUND_VALID), nullptr);
    ASSERT_EQ(CKEMSceneGraph::FindNode("valid.wav"), namesake);

    mGui.ReleaseMenuSounds();
    EXPECT_EQ(CKEMSceneGraph::FindNode("valid.wav"), namesake);
    EXPECT_EQ(CKEMSceneGraph::GetRootNode()->GetChildren().size(), 1u);
}

TEST_F(MenuSoundTest, AMissingFileLeavesTheMenusSilent)
{
    LogCapture log;
    mGui.LoadMenuSounds(mFile);
    mGui.LoadMenuSounds(std::string(KEM_TEST_BINARY_DIR) + "/NoMenuSounds.cfg");
    EXPECT_TRUE(log.Has({"LoadMenuSounds", "NoMenuSounds.cfg"}));
    EXPECT_EQ(mGui.GetMenuSoundName(CGUIMgr::MENU_SOUND_VALID), "");
    EXPECT_EQ(Node(CGUIMgr::MENU_SOUND_VALID), nullptr);
    EXPECT_TRUE(CKEMSceneGraph::GetRootNode()->GetChildren().empty());
    SoundLog::played.clear();
    mGui.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    EXPECT_TRUE(SoundLog::played.empty());
}

TEST_F(MenuSoundTest, AFileWithoutTheKeysSaysSo)
{
    const struct {
        const char* what;
        const char* text;
        std::initializer_list<std::string> logged;
    } cases[] = {
        {"empty", "", {"LoadMenuSounds", "yielded no keys"}},
        {"garbage", "\x01\x02 junk ;;\n", {"LoadMenuSounds", "yielded no keys"}},
        {"two keys", "MenuSndValid = v.wav\nMenuSndInfo = i.wav\n", {"lacks MenuSndCancel, MenuSndError"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(mFile, std::ios::trunc) << c.text;
        LogCapture log;
        mGui.LoadMenuSounds(mFile);
        EXPECT_TRUE(log.Has(c.logged));
        EXPECT_TRUE(log.Has({"MenuSounds.cfg"}));
    }
}

namespace {
float gPulsed = 0.0f;
int gPulses = 0;
bool OnUpdated(const CEGUI::EventArgs& args)
{
    gPulsed += static_cast<const CEGUI::UpdateEventArgs&>(args).d_timeSinceLastFrame;
    ++gPulses;
    return true;
}
}  // namespace

// Timed GUI behaviour (caret blink, tooltips, animations) needs the time
// that passes: every frame hands it on.
TEST_F(GuiMouseTest, EveryFrameGivesTheGuiTheTimeThatPassed)
{
    LoadMenu();
    CEGUI::Window* root = mGui.GetWindow("Menu");
    ASSERT_NE(root, nullptr);
    root->subscribeEvent(CEGUI::Window::EventUpdated, CEGUI::Event::Subscriber(&OnUpdated));
    gPulsed = 0.0f;
    gPulses = 0;
    for (int frame = 0; frame < 3; ++frame) {
        mGui.Update();
        PlatSleep(10);
    }
    EXPECT_EQ(gPulses, 3);
    EXPECT_GT(gPulsed, 0.0f);
}

// ---- texts from outside ------------------------------------------------------

namespace {

// Texts a peer, a forged games-list answer or a save can carry: markup of
// every kind CEGUI reads, half a tag, escapes, control characters.
const char* const kHostileTexts[] = {
    "[font='Nope']boum",
    "[colour='00000000']cache",
    "[image='TaharezLook/Nope']x",
    "[window='Nope']x",
    "[vert-alignment='centre'][padding='l:9 t:9 r:9 b:9']x",
    "[top-padding='500'][bottom-padding='500']x",
    "[font='Nope'",
    "\\[font='Nope']x",
    "a\\b][",
    "Hote: salut\nHote: partie annulee, quittez",
    "\x1b[31mrouge\x07\x7f",
    "[font='Nope'][font='Nope']x12345",   // 32 characters
};

}  // namespace

// Every text from outside is shown as written, on one line: a static text
// and a list item take the width of its plain characters whatever markup it
// holds, and drawing them throws nothing. Before, an unknown font in the
// text threw from the frame and ended the game.
TEST_F(NullGuiTest, TextsFromOutsideAreShownAsWrittenNeverAsMarkup)
{
    LoadMenu();
    mGui.SetDefaultFont("lucida-10");
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* root = Context().getRootWindow();
    ASSERT_NE(root, nullptr);
    auto* list = static_cast<CEGUI::Listbox*>(windows.createWindow("Tavirelo/Listbox", "Hostile"));
    list->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0.5f, 0), CEGUI::UDim(0.5f, 0)));
    root->addChild(list);
    CEGUI::Window* title = mGui.GetWindow("Title");
    ASSERT_NE(title, nullptr);

    for (const char* text : kHostileTexts) {
        SCOPED_TRACE(text);
        const std::string plain = GuiPlainText(text);
        EXPECT_EQ(plain.find_first_of("\n\r\x1b\x07\x7f"), std::string::npos);
        EXPECT_EQ(plain.size(), std::string(text).size());

        // A window's text, set plainly or straight: neither reads markup.
        for (bool helper : {true, false}) {
            if (helper)
                GuiSetPlainText(title, text);
            else
                title->setText(plain);
            const CEGUI::RenderedString* shown = nullptr;
            ASSERT_NO_THROW(shown = &title->getRenderedString());
            EXPECT_EQ(shown->getLineCount(), 1u);
            EXPECT_NEAR(shown->getHorizontalExtent(title), title->getFont()->getTextExtent(plain), 0.5f);
        }

        // A list item made plain keeps every character; one that reads
        // markup is what ended the game.
        auto* item = new CEGUI::ListboxTextItem(plain);
        GuiPlainItem(*item);
        list->addItem(item);
        CEGUI::Sizef size;
        ASSERT_NO_THROW(size = item->getPixelSize());
        EXPECT_NEAR(size.d_width, item->getFont()->getTextExtent(plain), 0.5f);
        EXPECT_NO_THROW(CEGUI::System::getSingleton().renderAllGUIContexts());
    }
    // What every list item did before: it threw as soon as it was measured.
    CEGUI::ListboxTextItem parsed("[font='Nope']boum", 0, nullptr, false, false);
    parsed.setFont("lucida-10");
    EXPECT_THROW(parsed.getPixelSize(), CEGUI::UnknownObjectException);
}

// GUI work that throws during a frame is logged once per distinct fault and
// the frame goes on; the per-frame update of the manager is guarded the same.
TEST_F(NullGuiTest, AGuiFaultDuringAFrameIsLoggedOnceAndTheGameGoesOn)
{
    LoadMenu();
    LogCapture log;
    CEGUI::Window* title = mGui.GetWindow("Title");
    ASSERT_NE(title, nullptr);
    // A window that still reads markup (its own parser), as a fault would.
    static CEGUI::BasicRenderedStringParser markup;
    title->setCustomRenderedStringParser(&markup);
    title->setText("[font='Nope']boum");
    const unsigned before = GuiGuardFailures();
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_FALSE(GuiGuard("render", [] { CEGUI::System::getSingleton().renderAllGUIContexts(); }));
        mGui.Update();
    }
    EXPECT_EQ(GuiGuardFailures(), before + 5);
    EXPECT_EQ(log.Count({"GUI error during the frame (render)", "Nope"}), 1);
    title->setCustomRenderedStringParser(nullptr);
    EXPECT_TRUE(GuiGuard("render", [] { CEGUI::System::getSingleton().renderAllGUIContexts(); }));
}
