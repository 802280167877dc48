// The menu sounds of the global GUI manager as plain nodes under the scene
// root, named after their files, each play recorded: a test sees which menu
// sound a game path plays without a sound device. Needs the scene root.
// While it lives, a root that goes takes the menu sounds along, as under a
// started GUI: the manager must hold no pointer to a node that went with a
// root, which the next root's node may reuse the address of (it would then
// delete that node as its own).
#pragma once

#include <CGUIMgr.h>
#include <CKEMSceneGraph.h>
#include <CKEMSceneNode.h>

#include <fstream>
#include <string>
#include <vector>

class MenuSoundRecorder {
public:
    // `file`: where the menu-sound file is written (tests run side by side:
    // one of each test's own).
    explicit MenuSoundRecorder(const std::string& file)
        : mSaved(CGUIMgr::MenuSoundHooks()), mSavedRelease(CKEMSceneGraph::Hooks().releaseMenuSounds) {
        CGUIMgr::MenuSoundHooks() = {&Create, &Play};
        if (!mSavedRelease)
            CKEMSceneGraph::Hooks().releaseMenuSounds = &Release;
        std::ofstream(file) << "MenuSndValid = valid.wav\nMenuSndCancel = cancel.wav\n"
                               "MenuSndError = error.wav\nMenuSndInfo = info.wav\n";
        gGUIMgr.LoadMenuSounds(file);
        Played().clear();
    }
    ~MenuSoundRecorder() {
        gGUIMgr.ReleaseMenuSounds();
        CGUIMgr::MenuSoundHooks() = mSaved;
        if (CKEMSceneGraph::Hooks().releaseMenuSounds == &Release)
            CKEMSceneGraph::Hooks().releaseMenuSounds = mSavedRelease;
    }
    MenuSoundRecorder(const MenuSoundRecorder&) = delete;
    MenuSoundRecorder& operator=(const MenuSoundRecorder&) = delete;

    // The files of the sounds played so far, in order.
    static std::vector<std::string>& Played() {
        static std::vector<std::string> played;
        return played;
    }

private:
    static CKEMSceneNode* Create(const std::string& file, float) {
        CKEMSceneNode* node = new CKEMSceneNode(CKEMSceneGraph::GetRootNode());
        node->setName(file);
        return node;
    }
    static void Play(CKEMSceneNode* node) { Played().push_back(node->getName()); }
    static void Release() { gGUIMgr.ReleaseMenuSounds(); }

    CGUIMenuSoundHooks mSaved;
    void (*mSavedRelease)();
};
