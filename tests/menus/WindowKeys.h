// The keyboard as the window system delivers it: SDL's key and composed-text
// events, taken by the window layer, whose key listener (the engine's frame
// listener, as in the game) hands them to the GUI as they come; the pump and
// the input update then give the key channels their share, once a frame.
#pragma once

#include <CInputMgr.h>
#include <CWrapOgreCore.h>
#include <DInputFakeBackend.h>
#include <HalMessages.h>
#include <PlatWindow.h>
#include <Platform.h>

#include <SDL.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class WindowKeyboard {
public:
    WindowKeyboard() {
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
        mListener = std::make_unique<SystemFrameListener>(nullptr);
    }
    ~WindowKeyboard() {
        mListener.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        DropMessages();
    }
    WindowKeyboard(const WindowKeyboard&) = delete;
    WindowKeyboard& operator=(const WindowKeyboard&) = delete;

    // `repeat`: the system's repeat of a key held down.
    static void Key(SDL_Scancode key, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = SDL_GetKeyFromScancode(key);
        SDL_PushEvent(&e);
    }
    static void Text(const std::string& utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8.c_str(), sizeof(e.text.text));
        SDL_PushEvent(&e);
    }
    // Each letter with its own key, as a person types it.
    static void Type(const std::string& ascii) {
        for (char c : ascii) {
            Key(SDL_SCANCODE_A, true);
            Text(std::string(1, c));
            Key(SDL_SCANCODE_A, false);
        }
    }
    // The events pushed so far reach the GUI in one batch, as in one frame,
    // and the window messages are dropped.
    static void Deliver() {
        PlatFeedWindowEvents();
        DropMessages();
    }
    // One frame of the game's loop as far as the keys go: the window's events
    // to the GUI and the message queue, the pump, then the key channels.
    static void Frame() {
        PlatFeedWindowEvents();
        HalPumpMessages();
        gInputMgr.Update();
    }
    // A key held over as many frames as its press and `repeats` repeats of
    // the system's, one a frame, then let go; the keyboard's own state
    // follows it. Returns how many presses the key's channel showed.
    static int Hold(SDL_Scancode key, int repeats, CDInputFakeBackend& keyboard) {
        const int channel = int(PlatScanCodeFromSdl(key));
        int presses = 0;
        for (int frame = 0; frame <= repeats + 1; ++frame) {
            const bool down = frame <= repeats;
            Key(key, down, down && frame > 0);
            keyboard.PressKey(channel, down);
            Frame();
            presses += CInputMgr::IsPressed(gInputMgr.GetChannel(channel));
        }
        return presses;
    }
    static void DropMessages() {
        PlatEvent ev;
        while (PlatPeekEvent(ev)) {
        }
    }

private:
    std::unique_ptr<SystemFrameListener> mListener;
};
