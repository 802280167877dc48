// The drill's pause over each of its states, on the match layout of the GUI
// (CEGUI's Null renderer) and a render window, without a training ground:
// Escape opens it at any moment, nothing of the drill moves under it,
// "Retour" and Escape both close it back onto the screen it was taken on,
// and the drill then goes on.
#include "GuiTestUtil.h"
#include "OgreHeadless.h"

#include <CEnvironment.h>
#include <CGUIMgr.h>
#include <CInputMgr.h>
#include <CKEMSceneGraph.h>
#include <CMainApp.h>
#include <CSceneMgr.h>
#include <CTrainingGameMode.h>
#include <DInput.h>
#include <DInputFakeBackend.h>

#include <CEGUI/EventArgs.h>
#include <CEGUI/Window.h>

#include <memory>
#include <string>

namespace {

const PlatWindowHandle kWindow = 0x53;

bool Shown(const char* name) {
    CEGUI::Window* window = gGUIMgr.GetWindow(name);
    return window && window->isVisible();
}

void Show(const char* name, bool show) {
    if (CEGUI::Window* window = gGUIMgr.GetWindow(name))
        window->setVisible(show);
}

const char* const kStateNames[] = {"init", "main", "result", "outro", "begin"};

class TrainingPauseTest : public OgreWrapTest {
protected:
    void SetUp() override {
        OgreWrapTest::SetUp();
        CKEMSceneGraph::CreateRootNode();
        CKEMSceneGraph::CreateDefaultCamera();
        gSceneMgr.GetEnvironment().Clear();
        auto fake = std::make_unique<CDInputFakeBackend>();
        fake->focusWindow = kWindow;
        DInputSetBackend(std::move(fake));
        g_pMainApp->SetWindowHandle(reinterpret_cast<KEMWindowHandle>(kWindow));
        gInputMgr.Init();
        gInputMgr.Update();
        ASSERT_TRUE(mGui.Start(gGUIMgr));
        ASSERT_TRUE(gGUIMgr.LoadScheme("Tavirelo_GUI.scheme"));
        // The drill's windows without its ground: the match layout, the
        // states made as the mode makes them, the first throw's state.
        mMode = std::make_unique<CTrainingGameMode>(10);
        ASSERT_TRUE(gGUIMgr.LoadLayout("QuickMatchLayouts.layout"));
        for (const char* frame : {"FramePause", "FrameConfirmQuit", "FrameEndMatch"})
            Show(frame, false);
        mMode->RegisterStates();
    }
    void TearDown() override {
        mMode.reset();
        gSceneMgr.ReleaseHold(false);
        gSceneMgr.Resume();
        mGui.Stop();
        DInputSetBackend(nullptr);
        g_pMainApp->SetWindowHandle(nullptr);
        gSceneMgr.GetEnvironment().Clear();
        CKEMSceneGraph::DestroyDefaultCamera();
        CKEMSceneGraph::DestroyRootNode();
        OgreWrapTest::TearDown();
    }

    // The screen each state shows, as far as the pause touches it.
    void ShowScreenOf(int state) {
        const bool throwing = state == TRAINING_STATE_MAIN;
        for (const char* window : {"FrameButtons", "TextLeft", "TextRight"})
            Show(window, throwing);
        for (const char* button : {"BtnCamPlus", "BtnCamMoins", "BtnRight", "BtnLeft"})
            Show(button, state != TRAINING_STATE_OUTRO);
        Show("FrameEndMatch", state == TRAINING_STATE_OUTRO);
    }

    NullGuiSession mGui;
    std::unique_ptr<CTrainingGameMode> mMode;
    CEGUI::EventArgs mArgs;
};

}  // namespace

// In every state, closed by "Retour" and by Escape: the pause frame opens
// and holds the scene (its sounds with it), the machine stays in its state
// however many frames pass, and closing brings back the screen it was taken
// on: the throw's buttons over the aim only, the end frame and its bands
// over the outro, the radar's buttons where they were.
TEST_F(TrainingPauseTest, EscapeInEveryStateOpensAPauseThatRetourAndEscapeCloseOntoItsScreen) {
    for (int state = 0; state < TRAINING_STATE_COUNT; ++state) {
        for (const bool byEscape : {false, true}) {
            SCOPED_TRACE(std::string(kStateNames[state]) + (byEscape ? ", closed by Escape" : ", closed by Retour"));
            mMode->GetMachine().ChangeState(state);
            ShowScreenOf(state);
            mMode->TogglePause();   // Escape
            ASSERT_TRUE(mMode->IsPaused()) << "no pause";
            EXPECT_TRUE(gSceneMgr.IsHeld());
            EXPECT_TRUE(Shown("FramePause"));
            EXPECT_FALSE(Shown("FrameButtons"));
            EXPECT_FALSE(Shown("FrameEndMatch")) << "the end frame's buttons beside the pause's";
            EXPECT_FALSE(Shown("BtnCamPlus"));
            EXPECT_EQ(gGUIMgr.GetBackgroundOverlay(), "") << "the end frame's bands over the pause";
            for (int frame = 0; frame < 3; ++frame)
                mMode->Update();
            EXPECT_EQ(mMode->GetCurrentStateId(), state) << "the drill moved under the pause";
            if (byEscape)
                mMode->TogglePause();
            else
                EXPECT_TRUE(mMode->OnBtnPauseBack(mArgs));
            EXPECT_FALSE(mMode->IsPaused()) << "the pause stuck";
            EXPECT_FALSE(gSceneMgr.IsHeld());
            EXPECT_FALSE(Shown("FramePause"));
            EXPECT_EQ(Shown("FrameButtons"), state == TRAINING_STATE_MAIN);
            EXPECT_EQ(Shown("TextLeft"), state == TRAINING_STATE_MAIN);
            EXPECT_EQ(Shown("FrameEndMatch"), state == TRAINING_STATE_OUTRO);
            EXPECT_EQ(Shown("BtnCamPlus"), state != TRAINING_STATE_OUTRO);
            EXPECT_EQ(gGUIMgr.GetBackgroundOverlay(), state == TRAINING_STATE_OUTRO ? "CHUDEndTraining" : "");
        }
    }
}

// What the player asked of the drill before the pause, or what a state does
// by itself, waits under it and happens once it closes: the next throw
// after the turn to the target, the new series after "Recommencer", the next
// throw after the result's click. A click on the end frame or the result
// under the pause is no one's.
TEST_F(TrainingPauseTest, TheDrillGoesOnWhereThePauseWasTaken) {
    mMode->GetMachine().ChangeState(TRAINING_STATE_INIT);
    mMode->TogglePause();
    mMode->Update();
    EXPECT_EQ(mMode->GetCurrentStateId(), TRAINING_STATE_INIT);
    mMode->OnBtnPauseBack(mArgs);
    mMode->Update();
    EXPECT_EQ(mMode->GetCurrentStateId(), TRAINING_STATE_MAIN);

    mMode->GetMachine().ChangeState(TRAINING_STATE_OUTRO);
    mMode->TogglePause();
    EXPECT_TRUE(mMode->OnBtnEndReplay(mArgs));   // under the pause: nothing
    mMode->Update();
    mMode->TogglePause();
    mMode->Update();
    EXPECT_EQ(mMode->GetCurrentStateId(), TRAINING_STATE_OUTRO) << "a click under the pause retried";
    mMode->OnBtnEndReplay(mArgs);
    mMode->TogglePause();
    mMode->Update();
    EXPECT_EQ(mMode->GetCurrentStateId(), TRAINING_STATE_OUTRO) << "the retry went on under the pause";
    mMode->OnBtnPauseBack(mArgs);
    mMode->Update();
    EXPECT_EQ(mMode->GetCurrentStateId(), TRAINING_STATE_BEGIN);
    mMode->Update();
    EXPECT_EQ(mMode->GetCurrentStateId(), TRAINING_STATE_INIT);

    mMode->GetMachine().ChangeState(TRAINING_STATE_RESULT);
    mMode->mResultState.SetContinue();
    mMode->TogglePause();
    mMode->Update();
    EXPECT_EQ(mMode->GetCurrentStateId(), TRAINING_STATE_RESULT);
    mMode->TogglePause();
    mMode->Update();
    EXPECT_NE(mMode->GetCurrentStateId(), TRAINING_STATE_RESULT) << "the click on the result was lost";
    EXPECT_FALSE(gSceneMgr.IsHeld());
}
