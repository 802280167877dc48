// Scene-file nodes: the node factory and the two node passes.
#include "CKEMSceneCamera.h"
#include "CKEMSceneCollisionMesh.h"
#include "CKEMSceneGraph.h"
#include "CKEMSceneLight.h"
#include "CKEMSceneNameIndex.h"
#include "CKEMSceneNode.h"
#include "CKEMSceneObject.h"
#include "CKEMScenePath.h"
#include "CKEMSceneTrigger.h"
#include "CKEMSceneSound.h"
#include "KEMSceneLog.h"

#include <CMarkup.h>
#include <KEMException.h>
#include <Platform.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const char* const kNodeList = "KEM_SCENE_NODE_VARLIST";

// OGRE updates and culls its scene nodes recursively every frame, one stack
// frame a level, and links them slower the deeper they nest: nodes with a
// graphics node nested past this would hang the load or overflow the stack
// in play. Our venues nest theirs two deep; a plain node (no graphics node)
// breaks the nesting, and plain nodes may go any depth.
const size_t kMaxGraphicNesting = 1000;

// The scene's markup inside ROOT, whatever an earlier pass left it on.
void EnterRoot(CMarkup& markup) {
    markup.ResetPos();
    markup.FindElem("ROOT");
    markup.IntoElem();
}

bool IsInSubtree(const CKEMSceneNode* node, const CKEMSceneNode* top) {
    if (top->GetChildren().empty())
        return node == top;
    for (; node; node = node->getParent())
        if (node == top)
            return true;
    return false;
}

// Deepest first, each unlinked from its parent before it goes: a node never
// goes twice (with an ancestor, then on its own) and no parent keeps a
// pointer to it.
void DeleteNodes(const std::vector<CKEMSceneNode*>& nodes) {
    // Each depth once, from the nearest ancestor already measured: walking
    // up from every node of a long chain would cost its length squared.
    std::unordered_map<const CKEMSceneNode*, size_t> depths;
    std::vector<const CKEMSceneNode*> path;
    auto depthOf = [&](const CKEMSceneNode* node) {
        size_t depth = 0;
        for (const CKEMSceneNode* up = node; up; up = up->getParent()) {
            auto known = depths.find(up);
            if (known != depths.end()) {
                depth = known->second + 1;
                break;
            }
            path.push_back(up);
        }
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            depths[*it] = depth++;
        path.clear();
        return depth - 1;
    };
    std::vector<std::pair<size_t, CKEMSceneNode*>> byDepth;
    byDepth.reserve(nodes.size());
    for (CKEMSceneNode* node : nodes)
        byDepth.emplace_back(depthOf(node), node);
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& entry : byDepth) {
        CKEMSceneNode* node = entry.second;
        if (CKEMSceneNode* parent = node->getParent())
            parent->detachChild(node);
        delete node;
    }
}

// Pass 1: one node per record with a class type, in file order; null where a
// record makes none (its record is passed over in pass 2).
void CreateNodes(CMarkup& markup, std::vector<CKEMSceneNode*>& records) {
    EnterRoot(markup);
    while (markup.FindElem(kNodeList)) {
        markup.IntoElem();
        CKEMSceneNode* node = nullptr;
        if (markup.FindElem("CKEMSCENENODE_CLASSTYPE")) {
            const int classType = std::atoi(markup.GetAttrib("value").GetBuffer());
            node = CKEMSceneGraph::CreateNodeByType(classType, nullptr, "");
        } else {
            PlatLog("CKEMSceneGraph::LoadNodes: a node record without class type is skipped");
        }
        records.push_back(node);
        markup.OutOfElem();
    }
}

// Pass 2: every node reads its record and is initialised. False at the first
// record that cannot be read.
bool ReadNodes(CMarkup& markup, const char* prefix, const std::vector<CKEMSceneNode*>& records) {
    EnterRoot(markup);
    for (size_t i = 0; i < records.size(); ++i) {
        CKEMSceneNode* node = records[i];
        if (!node) {
            markup.FindElem(kNodeList);
            continue;
        }
        if (!node->LoadFromXml(markup, kNodeList)) {
            const std::string attribute = KEMSceneLog::UnreadableAttribute(*node, markup, kNodeList, i);
            KEMSceneLog::Value(node->getName(), attribute.empty() ? kNodeList : attribute.c_str(),
                               "node record %u cannot be read; the scene is not loaded", unsigned(i + 1));
            return false;
        }
        if (prefix && *prefix) {
            const std::string parent = node->GetParentName();
            node->SetNames(prefix + node->getName(), parent == "KEM_ROOT" ? parent : prefix + parent);
        }
        node->PostLoadInit();
    }
    return true;
}

// A node read before its parent found no parent of that name yet: it goes
// under it now, its initial conditions then taken relative to it as for a
// node listed after its parent.
void LinkLateChildren(const std::vector<CKEMSceneNode*>& nodes, CKEMSceneNameIndex& names) {
    for (CKEMSceneNode* node : nodes) {
        const std::string& parentName = node->GetParentName();
        if (parentName.empty() || (node->getParent() && node->getParent()->getName() == parentName))
            continue;
        CKEMSceneNode* parent = names.Find(parentName);
        if (!parent || parent == node->getParent())
            continue;
        if (IsInSubtree(parent, node)) {
            PlatLog("CKEMSceneGraph::LoadNodes: \"%s\" cannot hang under \"%s\"", node->getName().c_str(),
                    parentName.c_str());
            continue;
        }
        node->SetParent(parent);
        node->ApplyInitialConditions();
    }
}

// The record deepest in a run of records that make nodes with a graphics
// node (every kind but the plain node), each naming the one before as its
// parent, and the run's length: read from the text before any node is made.
std::pair<std::string, size_t> DeepestGraphicNesting(CMarkup& markup) {
    struct Record {
        std::string parent;
        bool graphic = false;
        bool measured = false;
        size_t run = 0;
    };
    std::unordered_map<std::string, Record> records;
    EnterRoot(markup);
    while (markup.FindElem(kNodeList)) {
        markup.IntoElem();
        std::string name;
        Record record;
        bool typed = false;
        while (markup.FindElem()) {
            const std::string tag = markup.GetTagName().GetBuffer();
            if (tag == "CKEMSCENENODE_CLASSTYPE") {
                typed = true;
                record.graphic = std::atoi(markup.GetAttrib("value").GetBuffer()) != CKEMSceneNode::KEM_SCENENODE;
            } else if (tag == "CKEMSCENENODE_NAME") {
                name = markup.GetAttrib("value").GetBuffer();
            } else if (tag == "CKEMSCENENODE_PARENTNAME") {
                record.parent = markup.GetAttrib("value").GetBuffer();
            }
        }
        markup.OutOfElem();
        if (typed)
            records.emplace(name, record);
    }

    std::pair<std::string, size_t> deepest("", 0);
    std::vector<Record*> path;
    for (auto& entry : records) {
        // Up to the nearest record already measured (or the top), then down.
        Record* at = &entry.second;
        while (at && !at->measured) {
            at->measured = true;   // also ends a loop of parent names
            path.push_back(at);
            auto up = records.find(at->parent);
            at = up == records.end() ? nullptr : &up->second;
        }
        size_t run = at ? at->run : 0;
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            run = (*it)->graphic ? run + 1 : 0;
            (*it)->run = run;
        }
        path.clear();
        if (entry.second.run > deepest.second)
            deepest = {entry.first, entry.second.run};
    }
    return deepest;
}

}  // namespace

CKEMSceneNode* CKEMSceneGraph::CreateNodeByType(int classType, CKEMSceneNode* parent, const std::string& resource) {
    switch (classType) {
    case CKEMSceneNode::KEM_SCENENODE:
        return new CKEMSceneNode(parent);
    case CKEMSceneNode::KEM_SCENEOBJECT_MESH:
    case CKEMSceneNode::KEM_SCENEOBJECT_SCENE:
    case CKEMSceneNode::KEM_SCENEOBJECT_OSM:
        return new CKEMSceneObject(resource, "", parent);
    case CKEMSceneNode::KEM_SCENE_LIGHT:
        return new CKEMSceneLight(parent);
    case CKEMSceneNode::KEM_SCENE_CAMERA:
        return new CKEMSceneCamera(parent);
    case CKEMSceneNode::KEM_SCENE_PATH:
        return new CKEMScenePath(parent);
    case CKEMSceneNode::KEM_SCENE_TRIGGER:
        return new CKEMSceneTrigger(parent, CKEMSceneTrigger::GEOMETRY_BOX);
    case CKEMSceneNode::KEM_SCENE_COLLISIONMESH:
        return new CKEMSceneCollisionMesh(parent, resource);
    case CKEMSceneNode::KEM_SCENE_POINT:
        return new CKEMScenePoint(parent);
    case CKEMSceneNode::KEM_SCENE_SOUND:
        return new CKEMSceneSound(parent);
    default:
        break;
    }
    if (Hooks().createNode) {
        if (CKEMSceneNode* node = Hooks().createNode(classType, parent, resource))
            return node;
    }
    PlatLog("CKEMSceneGraph::CreateNodeByType: no node of class type %d", classType);
    return nullptr;
}

bool CKEMSceneGraph::LoadNodes(const char* text, const char* prefix) {
    CMarkup scene(text);
    return LoadNodes(scene, prefix);
}

bool CKEMSceneGraph::LoadNodes(CMarkup& scene, const char* prefix) {
    scene.ResetPos();
    if (!scene.FindElem("ROOT")) {
        PlatLog("CKEMSceneGraph::LoadNodes: no ROOT element");
        return false;
    }

    const std::pair<std::string, size_t> deepest = DeepestGraphicNesting(scene);
    if (deepest.second > kMaxGraphicNesting) {
        KEMSceneLog::Value((prefix ? prefix : "") + deepest.first, "CKEMSCENENODE_PARENTNAME",
                           "nodes with a graphics node nested %zu deep, past the %zu the 3D engine can draw; the "
                           "scene is not loaded",
                           deepest.second, kMaxGraphicNesting);
        return false;
    }

    std::vector<CKEMSceneNode*> records;
    std::vector<CKEMSceneNode*> nodes;
    bool loaded = false;
    try {
        CreateNodes(scene, records);
        for (CKEMSceneNode* node : records)
            if (node)
                nodes.push_back(node);
        // Parents by name in constant time while the nodes are linked.
        CKEMSceneNameIndex names(CKEMSceneGraph::GetRootNode());
        if (ReadNodes(scene, prefix, records)) {
            LinkLateChildren(nodes, names);
            loaded = true;
        }
    } catch (const CKEMException& e) {
        PlatLog("CKEMSceneGraph::LoadNodes: %s (%s)", e.GetReason().c_str(), e.GetSource().c_str());
    } catch (const std::exception& e) {
        PlatLog("CKEMSceneGraph::LoadNodes: %s", e.what());
    }
    if (loaded)
        return true;
    // A throw in pass 1 leaves the nodes made so far in `records` only.
    if (nodes.empty())
        for (CKEMSceneNode* node : records)
            if (node)
                nodes.push_back(node);
    DeleteNodes(nodes);
    return false;
}
