/*
 * Holds the scene's ambient colour and shadow settings as variables registered on a var list, and
 * pushes the ambient colour to the engine's scene manager. Load reads those variables from a
 * parsed scene and then calls Apply. Attach creates the handle and then calls Apply, so a colour
 * loaded before attaching reaches the engine at attach time. Every engine call goes through
 * SceneManagerHandle, which checks on each use that the engine still has the same manager.
 */
#include "CGraphicEnvMgr.h"

#include <CMarkup.h>
#include <Platform.h>

#include <OgreColourValue.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

CGraphicEnvMgr gGraphicEnvMgr;

// The 3D engine's scene manager "KEM_SM", looked up once. Each use checks that
// the engine still holds it, so that a handle outliving an engine shutdown
// touches nothing.
class CGraphicEnvMgr::SceneManagerHandle {
public:
    SceneManagerHandle() {
        Ogre::Root* root = Ogre::Root::getSingletonPtr();
        if (root && root->hasSceneManager("KEM_SM"))
            mSceneManager = root->getSceneManager("KEM_SM");
        else
            PlatLog("CGraphicEnvMgr: no scene manager \"KEM_SM\"; the ambient light is not applied");
    }

    void SetAmbientLight(float r, float g, float b) {
        if (Ogre::SceneManager* sceneManager = Get())
            sceneManager->setAmbientLight(Ogre::ColourValue(r, g, b, 1.0f));
    }

private:
    Ogre::SceneManager* Get() const {
        Ogre::Root* root = Ogre::Root::getSingletonPtr();
        // Comparing the pointer catches a manager that was destroyed and replaced under the same
        // name after the lookup.
        if (!mSceneManager || !root || !root->hasSceneManager("KEM_SM") ||
            root->getSceneManager("KEM_SM") != mSceneManager)
            return nullptr;
        return mSceneManager;
    }

    Ogre::SceneManager* mSceneManager = nullptr;
};

CGraphicEnvMgr::CGraphicEnvMgr() {
    // Each variable is bound to its member's address, so LoadFromXml writes straight into the
    // members that the getters return.
    RegisterVar(mAmbientVar, "CGRAPHICENV_AMBIANT", &mAmbient);
    RegisterVar(mShadowTypeVar, "CGRAPHICENV_SHADOWTYPE", &mShadowType);
    RegisterVar(mShadowTextureSizeVar, "CGRAPHICENV_SHADOWTEXTSIZE", &mShadowTextureSize);
    RegisterVar(mShadowTextureCountVar, "CGRAPHICENV_SHADOWTEXTCOUNT", &mShadowTextureCount);
    RegisterVar(mShadowTextureFarVar, "CGRAPHICENV_SHADOWTEXTFAR", &mShadowTextureFar);
    RegisterVar(mShadowCasterVar, "CGRAPHICENV_SHADOWCASTER", &mShadowCaster);
    RegisterVar(mShadowReceiverVar, "CGRAPHICENV_SHADOWRECEIVER", &mShadowReceiver);
    RegisterVar(mShadowDirLightExtrusionVar, "CGRAPHICENV_SHADOWDLIGHTEXTRU", &mShadowDirLightExtrusion);
}

CGraphicEnvMgr::~CGraphicEnvMgr() = default;

void CGraphicEnvMgr::Attach() {
    // Looks the manager up again each time, replacing any earlier handle.
    mSceneManager.reset(new SceneManagerHandle());
    Apply();
}

void CGraphicEnvMgr::Detach() { mSceneManager.reset(); }

bool CGraphicEnvMgr::IsAttached() const { return mSceneManager != nullptr; }

void CGraphicEnvMgr::SetAmbientLight(const Ogre::Vector3& colour) {
    // While detached the call changes nothing, not even the stored colour.
    if (!mSceneManager)
        return;
    mAmbient = colour;
    mSceneManager->SetAmbientLight(colour.x, colour.y, colour.z);
}

void CGraphicEnvMgr::Apply() {
    if (mSceneManager)
        mSceneManager->SetAmbientLight(mAmbient.x, mAmbient.y, mAmbient.z);
}

bool CGraphicEnvMgr::Load(const char* text) {
    CMarkup scene(text);
    return Load(scene);
}

bool CGraphicEnvMgr::Load(CMarkup& markup) {
    // The markup may be shared with earlier readers, so the search starts again from the top.
    markup.ResetPos();
    if (!markup.FindElem("ROOT")) {
        PlatLog("CGraphicEnvMgr::Load: no ROOT element");
        return false;
    }
    markup.IntoElem();
    if (!LoadFromXml(markup, "KEM_GRAPHICENV_MGR_VARLIST")) {
        PlatLog("CGraphicEnvMgr::Load: no readable KEM_GRAPHICENV_MGR_VARLIST");
        return false;
    }
    Apply();
    return true;
}
