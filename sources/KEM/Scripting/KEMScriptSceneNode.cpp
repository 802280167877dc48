// The class "KEMSceneNode": what every node's base RegisterScriptClass binds.
#include "KEMScriptAPI.h"

#include "CKEMScript.h"
#include "CScriptVM.h"

#include <CKEMSceneNode.h>
#include <CPhysicObject.h>

#include <OgreQuaternion.h>
#include <OgreVector.h>
#include <Platform.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <cstdio>
#include <string>

namespace {

// getName hands back a reference into the node; Lua gets its own copy.
std::string NodeName(const CKEMSceneNode& node) { return node.getName(); }

// A refused pose names the node moved and the script that asked; a script
// asking every frame is told once.
void LogRefusedPose(const CKEMSceneNode& node, const char* setter, const Ogre::Vector4& value)
{
    char line[512];
    if (const CKEMSceneNode* fixed = node.FixedNodeCarried())
        std::snprintf(line, sizeof(line),
                      "KEMSceneNode:%s(%g, %g, %g, %g) on node \"%s\" => REFUSED: it would move \"%s\", which "
                      "no script may move",
                      setter, value.x, value.y, value.z, value.w, node.getName().c_str(), fixed->getName().c_str());
    else
        std::snprintf(line, sizeof(line),
                      "KEMSceneNode:%s(%g, %g, %g, %g) on node \"%s\" => REFUSED: the pose would leave the world's "
                      "reach of %g m or has no direction",
                      setter, value.x, value.y, value.z, value.w, node.getName().c_str(),
                      static_cast<double>(CKEMSceneNode::kScriptReach));
    CScriptVM* vm = CScriptVM::GetCurrent();
    if (!vm) {
        PlatLog("%s", line);
        return;
    }
    vm->Report(std::string(setter) + " " + node.getName(), std::string(line) + " (" + vm->Describe() + ")");
}

void SetPosition(CKEMSceneNode& node, const Ogre::Vector3& position, bool syncPhysics)
{
    if (!node.ScriptSetPosition(position, syncPhysics))
        LogRefusedPose(node, "setPosition", Ogre::Vector4(position.x, position.y, position.z, syncPhysics));
}

void Translate(CKEMSceneNode& node, const Ogre::Vector3& move, int space)
{
    if (!node.ScriptTranslate(move, space))
        LogRefusedPose(node, "translate", Ogre::Vector4(move.x, move.y, move.z, static_cast<float>(space)));
}

void Rotate(CKEMSceneNode& node, const Ogre::Quaternion& rotation, int space)
{
    if (!node.ScriptRotate(rotation, space))
        LogRefusedPose(node, "rotate", Ogre::Vector4(rotation.w, rotation.x, rotation.y, rotation.z));
}

}  // namespace

void RegisterScriptSceneNode(lua_State* L)
{
    using namespace luabind;
    module(L, "kem")[
        class_<CKEMSceneNode>("KEMSceneNode")
            .enum_("constants")[
                value("KEM_SCENEOBJECT_MESH", CKEMSceneNode::KEM_SCENEOBJECT_MESH),
                value("KEM_SCENEOBJECT_SCENE", CKEMSceneNode::KEM_SCENEOBJECT_SCENE),
                value("KEM_SCENE_LIGHT", CKEMSceneNode::KEM_SCENE_LIGHT),
                value("KEM_SCENE_CAMERA", CKEMSceneNode::KEM_SCENE_CAMERA),
                value("KEM_SCENE_PATH", CKEMSceneNode::KEM_SCENE_PATH),
                value("KEM_SCENE_TRIGGER", CKEMSceneNode::KEM_SCENE_TRIGGER)
            ]
            .def("getName", &NodeName)
            .def("setName", &CKEMSceneNode::setName)
            .def("getKEM_NodeType", &CKEMSceneNode::getKEM_NodeType)
            .def("attachChild", &CKEMSceneNode::ScriptAttachChild)
            .def("detachChild", &CKEMSceneNode::ScriptDetachChild)
            .def("getParent", &CKEMSceneNode::getParent)
            .def("setDebugMode", &CKEMSceneNode::setDebugMode)
            .def("getDebugMode", &CKEMSceneNode::getDebugMode)
            .def("setToVisible", &CKEMSceneNode::setToVisible)
            .def("translate", &Translate)
            .def("setPosition", &SetPosition)
            .def("rotate", &Rotate)
            .def("attachScript", &CKEMSceneNode::attachScript)
            .def("removeScript", &CKEMSceneNode::removeScript)
            .def("attachPhysicObject", &CKEMSceneNode::attachPhysicObject)
            .def("removePhysicObject", &CKEMSceneNode::removePhysicObject)
            .def("detachPhysicObject", &CKEMSceneNode::detachPhysicObject)
            .def("getPhysicObject", &CKEMSceneNode::getPhysicObject)
            .def("getKEMScript", &CKEMSceneNode::getKEMScript)
            .def("VMSetLife", &CKEMSceneNode::VMSetLife)
            .def("VMCallFirstManageCall", &CKEMSceneNode::VMCallFirstManageCall)
            .def("VMCallLife", &CKEMSceneNode::VMCallLife)
            .def("VMCallTerm", &CKEMSceneNode::VMCallTerm)
            .def("VMOnEvent", &CKEMSceneNode::VMOnEvent)
            .def("VMLogMessage", &CKEMSceneNode::VMLogMessage)
            .def("VMLogWarning", &CKEMSceneNode::VMLogWarning)
            .def("VMLogError", &CKEMSceneNode::VMLogError)
    ];
}
