// CEGUI without a display for the GUI tests: the Null renderer and a resource
// provider that finds the tests' layouts first, then the game's staged GUI
// media (the scheme, the TaharezLook skin, the fonts).
#pragma once

#include <CGUIMgr.h>
#include <Platform.h>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class TestResourceProvider : public CEGUI::DefaultResourceProvider {
public:
    explicit TestResourceProvider(std::vector<std::string> folders) : mFolders(std::move(folders)) {}

    void loadRawDataContainer(const CEGUI::String& filename, CEGUI::RawDataContainer& output,
                              const CEGUI::String& group) override
    {
        for (const std::string& folder : mFolders) {
            const std::string path = folder + "/" + filename.c_str();
            if (std::filesystem::exists(path)) {
                CEGUI::DefaultResourceProvider::loadRawDataContainer(path, output, group);
                return;
            }
        }
        CEGUI::DefaultResourceProvider::loadRawDataContainer(filename, output, group);
    }

private:
    std::vector<std::string> mFolders;
};

// The tests' layouts, then the staged GUI media.
inline std::vector<std::string> TestGuiFolders()
{
    return {std::string(KEM_TEST_SOURCE_DIR) + "/data", std::string(KEM_STAGE_DIR) + "/mediaDemo/GUI"};
}

// Collects the lines of the platform log while it lives.
class LogCapture {
public:
    LogCapture() { sLines().clear(); PlatSetLogSink(&LogCapture::Sink); }
    ~LogCapture() { PlatSetLogSink(nullptr); }
    // Whether some line holds every one of the texts.
    bool Has(std::initializer_list<std::string> texts) const { return Count(texts) > 0; }
    // How many lines hold every one of the texts.
    int Count(std::initializer_list<std::string> texts) const
    {
        int n = 0;
        for (const std::string& line : sLines()) {
            bool all = true;
            for (const std::string& text : texts)
                all = all && line.find(text) != std::string::npos;
            n += all;
        }
        return n;
    }

private:
    static std::vector<std::string>& sLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Sink(const char* line) { sLines().push_back(line); }
};

// CEGUI's Null renderer and the tests' resource provider under a GUI manager.
class NullGuiSession {
public:
    bool Start(CGUIMgr& gui)
    {
        mGui = &gui;
        mRenderer = &CEGUI::NullRenderer::create();
        // The Null renderer has no display of its own; the cursor's bounds
        // are taken from it when the GUI starts.
        mRenderer->setDisplaySize(CEGUI::Sizef(640.0f, 480.0f));
        mProvider = new TestResourceProvider(TestGuiFolders());
        return gui.Init(*mRenderer, mProvider);
    }
    void Stop()
    {
        if (!mGui)
            return;
        mGui->Term();
        mGui = nullptr;
        delete mProvider;
        mProvider = nullptr;
        CEGUI::NullRenderer::destroy(*mRenderer);
        mRenderer = nullptr;
    }
    ~NullGuiSession() { Stop(); }

    CEGUI::NullRenderer* Renderer() const { return mRenderer; }

private:
    CGUIMgr* mGui = nullptr;
    CEGUI::NullRenderer* mRenderer = nullptr;
    TestResourceProvider* mProvider = nullptr;
};

// A GUI manager started on the Null renderer, stopped again after the test.
class NullGuiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mSession.Start(mGui)); mRenderer = mSession.Renderer(); }
    void TearDown() override { mSession.Stop(); }

    // The game's scheme, then a layout of the tests.
    void LoadMenu(const char* layout = "menu.layout")
    {
        ASSERT_TRUE(mGui.LoadScheme("Tavirelo_GUI.scheme"));
        ASSERT_TRUE(mGui.LoadLayout(layout));
    }

    CEGUI::GUIContext& Context() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }

    CGUIMgr mGui;
    NullGuiSession mSession;
    CEGUI::NullRenderer* mRenderer = nullptr;
};

// The pointer held still over a window while the window system reports a
// burst of clicks at once (a double or triple click in one slow frame): the
// input layer hands the GUI one press or release a frame, each as late as it
// waited behind the others. `frame` runs one frame: the GUI's update, then
// whatever the game does after it (a screen's or a state's update).
struct BurstPointer {
    static inline float x = 0.0f, y = 0.0f;
    static inline bool down = false;
    static inline uint32_t age = 0;
    static bool Position(float& outX, float& outY) {
        outX = x;
        outY = y;
        return true;
    }
    static uint16_t Channel(int channel) { return channel == CGUIMgr::CHANNEL_MOUSE_LEFT && down ? 0x00FF : 0; }
    static uint32_t Age(int channel) { return channel == CGUIMgr::CHANNEL_MOUSE_LEFT ? age : 0; }

    // Over the centre of the window, as the display draws it.
    static void Over(const CEGUI::Window& window) {
        const CEGUI::Rectf area = window.getUnclippedOuterRect().get();
        const CEGUI::Sizef display = CEGUI::System::getSingleton().getRenderer()->getDisplaySize();
        x = (area.d_min.d_x + area.d_max.d_x) * 0.5f / display.d_width;
        y = (area.d_min.d_y + area.d_max.d_y) * 0.5f / display.d_height;
    }
    // Longer than the GUI's double click: the next press starts a click of
    // its own, as a person's does once the screen is seen.
    static void PastDoubleClick() {
        const float timeout = CEGUI::System::getSingleton().getDefaultGUIContext().getMouseButtonMultiClickTimeout();
        PlatSleep(unsigned(timeout * 1000.0f) + 50);
    }
    // `clicks` clicks reported together, then one frame with nothing new.
    template <class Frame>
    static void Burst(int clicks, Frame frame) {
        for (uint32_t event = 0; event < uint32_t(2 * clicks); ++event) {
            down = event % 2 == 0;
            age = event;
            frame();
        }
        age = 0;
        frame();
    }
};

// Installs BurstPointer as the GUI's mouse for a scope.
class BurstPointerScope {
public:
    BurstPointerScope() : mSaved(CGUIMgr::InputHooks()) {
        CGUIMgr::InputHooks() = {&BurstPointer::Position, &BurstPointer::Channel, &BurstPointer::Age};
        BurstPointer::down = false;
        BurstPointer::age = 0;
    }
    ~BurstPointerScope() { CGUIMgr::InputHooks() = mSaved; }

private:
    CGUIInputHooks mSaved;
};
