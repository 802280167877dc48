#include "CQMGMState.h"

#include "CQuickMatchGameMode.h"

#include <CGUIMgr.h>
#include <CLangDB.h>
#include <Platform.h>
#include <GuiText.h>

#include <CEGUI/Exceptions.h>
#include <CEGUI/GUIContext.h>
#include <CEGUI/System.h>
#include <CEGUI/Window.h>
#include <CEGUI/WindowManager.h>

const char kSaveNoticeWindow[] = "TextSaveNotice";

bool CQMGMState::OnButtonValid(const CEGUI::EventArgs&) {
    gGUIMgr.PlayMenuSound(CGUIMgr::MENU_SOUND_VALID);
    ShowWindow("FrameResponse", false);
    gGUIMgr.HideOverlay();
    gGUIMgr.NewScreen();
    mDone = 1;
    return true;
}

void CQMGMState::ChangeTo(int id) {
    if (mOwner)
        mOwner->GetMachine().ChangeState(id);
}

void ShowWindow(const char* name, bool show) {
    gGUIMgr.Show(name, show);
}

void SetWindowTextOf(const char* name, const std::string& text) {
    GuiSetWindowText(gGUIMgr.GetWindow(name), text);
}

bool IsWindowVisible(const char* name) {
    CEGUI::Window* window = gGUIMgr.GetWindow(name);
    return window && window->isVisible();
}

void EnableWindow(const char* name, bool enable) {
    if (CEGUI::Window* window = gGUIMgr.GetWindow(name))
        window->setEnabled(enable);
}

void ShowSaveNotice(const char* textKey, SaveNoticePlace place) {
    CEGUI::System* system = gGUIMgr.GetSystem();
    CEGUI::Window* sheet = system ? system->getDefaultGUIContext().getRootWindow() : nullptr;
    if (!sheet)
        return;
    try {
        CEGUI::Window* notice = sheet->isChild(kSaveNoticeWindow) ? sheet->getChild(kSaveNoticeWindow) : nullptr;
        if (!textKey) {
            if (notice)
                notice->hide();
            return;
        }
        if (!notice) {
            notice = CEGUI::WindowManager::getSingleton().createWindow("Tavirelo/StaticText", kSaveNoticeWindow);
            notice->setProperty("Font", "lucida-10");
            notice->setProperty("HorzFormatting", "CentreAligned");
            notice->setProperty("TextColours", "tl:FFFFFFFF tr:FFFFFFFF bl:FFFFFFFF br:FFFFFFFF");
            notice->setMousePassThroughEnabled(true);
            notice->setAlwaysOnTop(true);
            sheet->addChild(notice);
        }
        // Clear of the screens' own windows at the game's 640 x 480.
        const CEGUI::URect area = place == NOTICE_OVER_BUTTONS
                                      ? CEGUI::URect(CEGUI::UDim(0.04f, 0), CEGUI::UDim(0.785f, 0),
                                                     CEGUI::UDim(0.96f, 0), CEGUI::UDim(0.845f, 0))
                                      : CEGUI::URect(CEGUI::UDim(0.03f, 0), CEGUI::UDim(0.885f, 0),
                                                     CEGUI::UDim(0.67f, 0), CEGUI::UDim(0.955f, 0));
        notice->setArea(area);
        GuiSetWindowText(notice, GetText(textKey));
        notice->show();
    } catch (const CEGUI::Exception& e) {
        PlatLog("ShowSaveNotice(%s): %s", textKey ? textKey : "none", e.what());
    }
}
