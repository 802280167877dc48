/*
 * Writes a tab-separated snapshot of what is on screen to a file, one record per line, each led by
 * its kind. It records the visible CEGUI window tree with each window's area, text area, font,
 * text width and alpha, and the visible Ogre overlay elements in pixels with a flag for materials
 * that sample a missing texture. It also records the blinking window effects, the current camera's
 * projection-view matrix, eye and drawn entity boxes, and the match objects' places.
 * WriteTestLayout opens the file and calls each writer in turn; all the writers share only the
 * output stream.
 */
#include "TestLayout.h"

#include <CKEMSceneCamera.h>
#include <CKEMSceneGraph.h>
#include <CWindowEffectMgr.h>
#include <CWrapOgreCamera.h>
#include <GuiText.h>

#include <CEGUI/Font.h>
#include <CEGUI/GUIContext.h>
#include <CEGUI/System.h>
#include <CEGUI/Window.h>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreMaterial.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

// TaharezLook's framed static text draws its text 5 pixels inside the frame.
const float kStaticTextFrame = 5.0f;

// Tabs and line breaks would split a record or add columns, so a free text becomes one field on
// one line.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// Counts a source only when the operation reads it. For example, LBX_SOURCE1 with source2 set to
// LBS_TEXTURE gives usesSource2 false, so that unit does not count as sampling a texture.
bool SamplesTexture(const Ogre::LayerBlendModeEx& mode) {
    const bool usesSource1 = mode.operation != Ogre::LBX_SOURCE2;
    const bool usesSource2 = mode.operation != Ogre::LBX_SOURCE1;
    return (usesSource1 && mode.source1 == Ogre::LBS_TEXTURE) || (usesSource2 && mode.source2 == Ogre::LBS_TEXTURE);
}

// True as soon as any unit in any technique and pass has an empty texture name while its colour or
// alpha blend still reads a texture. A null material is reported as 0.
bool Untextured(const Ogre::MaterialPtr& material) {
    if (!material)
        return false;
    for (Ogre::Technique* technique : material->getTechniques())
        for (Ogre::Pass* pass : technique->getPasses())
            for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates())
                if (unit->getTextureName().empty() &&
                    (SamplesTexture(unit->getColourBlendMode()) || SamplesTexture(unit->getAlphaBlendMode())))
                    return true;
    return false;
}

// A substring match on the property's text, so "WordWrapLeftAligned" matches "WordWrap". An absent
// property is never a match.
bool PropertyIs(const CEGUI::Window* window, const char* name, const char* part) {
    if (!window->isPropertyPresent(name))
        return false;
    return window->getProperty(name).find(part) != CEGUI::String::npos;
}

// A hidden window skips its whole subtree. A visible one writes its "window" line, then its
// "alpha" line, then its children in index order, depth first.
void WriteWindow(std::ofstream& out, const CEGUI::Window* window) {
    if (!window->isVisible())
        return;
    // The unclipped rect keeps a window's full extent even where its parent would cut it off.
    const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
    CEGUI::Rectf text = area;
    // The framed static text inset turns an area of 0..100 into a text area of 5..95 on each axis.
    if (window->getType().find("StaticText") != CEGUI::String::npos && PropertyIs(window, "FrameEnabled", "true")) {
        text.d_min.d_x += kStaticTextFrame;
        text.d_min.d_y += kStaticTextFrame;
        text.d_max.d_x -= kStaticTextFrame;
        text.d_max.d_y -= kStaticTextFrame;
    }
    const CEGUI::Font* font = window->getFont();
    const CEGUI::String& visual = window->getTextVisual();
    const bool wraps = PropertyIs(window, "HorzFormatting", "WordWrap");
    float width = 0.0f;
    // The width stays 0 without a font or text. It is a single-line extent, or with word wrap the
    // widest word.
    if (font && !visual.empty()) {
        if (!wraps) {
            width = font->getTextExtent(visual);
        } else {
            // A wrapped text fits when its longest word does; a line break
            // ends a word too.
            size_t start = 0;
            // For "ab cd\nefg" the words are "ab", "cd" and "efg", and the width is the largest of
            // their three extents.
            while (start < visual.size()) {
                size_t end = visual.find_first_of(CEGUI::String(" \n"), start);
                if (end == CEGUI::String::npos)
                    end = visual.size();
                width = std::max(width, font->getTextExtent(visual.substr(start, end - start)));
                // Skips the separator. On the last word end is size, so start becomes size + 1 and
                // the loop ends.
                start = end + 1;
            }
        }
    }
    const CEGUI::Window* parent = window->getParent();
    // Fields in order: name, type, parent ("-" for the root), the outer rect, the text rect, font
    // name, measured width, font height, wrap flag, disabled flag and the text on one line.
    out << "window\t" << window->getName().c_str() << '\t' << window->getType().c_str() << '\t'
        << (parent ? parent->getName().c_str() : "-") << '\t' << area.d_min.d_x << '\t' << area.d_min.d_y << '\t'
        << area.d_max.d_x << '\t' << area.d_max.d_y << '\t' << text.d_min.d_x << '\t' << text.d_min.d_y << '\t'
        << text.d_max.d_x << '\t' << text.d_max.d_y << '\t' << (font ? font->getName().c_str() : "-") << '\t'
        << width << '\t' << (font ? font->getFontHeight() : 0.0f) << '\t' << (wraps ? 1 : 0) << '\t'
        << (window->isDisabled() ? 1 : 0) << '\t' << OneLine(GuiWindowText(window)) << '\n';
    // The effective alpha includes the alpha inherited from the window's ancestors.
    out << "alpha\t" << window->getName().c_str() << '\t' << window->getEffectiveAlpha() << '\n';
    for (size_t i = 0; i < window->getChildCount(); ++i)
        WriteWindow(out, window->getChildAtIdx(i));
}

// The match's objects whose place on screen a test checks.
void WriteNodes(std::ofstream& out) {
    // The jack and its pointer, balls 1 to 12 and best pointers 1 to 6. A name with no node in the
    // graph writes no line.
    std::vector<std::string> names = {"cochonnet", "pointeur cochonnet"};
    for (int k = 1; k <= 12; ++k)
        names.push_back("boule " + std::to_string(k));
    for (int k = 1; k <= 6; ++k)
        names.push_back("pointeur best " + std::to_string(k));
    for (const std::string& name : names) {
        const CKEMSceneNode* node = CKEMSceneGraph::FindNode(name);
        if (!node)
            continue;
        Ogre::Vector3 at, scale;
        node->GetPosition(at, 2);
        // Only the vertical scale is written.
        node->GetScale(scale);
        out << "node\t" << name << '\t' << (node->IsVisible() ? 1 : 0) << '\t' << at.x << '\t' << at.y << '\t'
            << at.z << '\t' << scale.y << '\n';
    }
}

// The windows that blink (the thrower's line, the result's prompt).
void WriteBlinks(std::ofstream& out) {
    // Empty slots and slots whose mState is -1 are left out.
    for (int i = 0; i < CWindowEffectMgr::kSlotCount; ++i) {
        const CWindowEffect* effect = CWindowEffectMgr::GetSlot(i);
        if (effect && effect->mState != -1)
            out << "blink\t" << effect->mWindowName << '\n';
    }
}

void WriteCamera(std::ofstream& out) {
    const CKEMSceneCamera* node = CKEMSceneGraph::GetCurrentCamera();
    // Every link from the scene camera to the Ogre camera is checked. Any missing link writes no
    // camera, eye or body lines.
    const CWrapOgreCamera* wrap = node && node->GetCamera() ? node->GetCamera()->GetCamera() : nullptr;
    const Ogre::Camera* camera = wrap ? wrap->getCamera() : nullptr;
    if (!camera)
        return;
    // Projection times view maps world points to clip space. Its 16 values follow row by row.
    const Ogre::Matrix4 m = camera->getProjectionMatrix() * camera->getViewMatrix();
    out << "camera";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out << '\t' << m[r][c];
    out << '\n';
    const Ogre::Vector3 eye = camera->getDerivedPosition();
    out << "eye\t" << eye.x << '\t' << eye.y << '\t' << eye.z << '\n';
    // Every entity drawn, by its mesh and its box in the world: what stands
    // between the camera and what it is meant to show.
    Ogre::SceneManager* scene = camera->getSceneManager();
    if (!scene)
        return;
    // Only entities that are in the scene, visible and have a mesh are written, and only when
    // their world box is finite.
    for (const auto& entry : scene->getMovableObjects(Ogre::EntityFactory::FACTORY_TYPE_NAME)) {
        const Ogre::Entity* entity = static_cast<const Ogre::Entity*>(entry.second);
        if (!entity->isInScene() || !entity->isVisible() || !entity->getMesh())
            continue;
        const Ogre::AxisAlignedBox box = entity->getWorldBoundingBox(true);
        if (!box.isFinite())
            continue;
        const Ogre::Vector3 low = box.getMinimum(), high = box.getMaximum();
        out << "body\t" << entity->getMesh()->getName() << '\t' << low.x << '\t' << low.y << '\t' << low.z << '\t'
            << high.x << '\t' << high.y << '\t' << high.z << '\n';
    }
}

// Derived positions and sizes are fractions of the screen, so they are scaled to pixels. For
// example, a left of 0.25 on an 800-wide surface gives x0 = 200. A hidden element skips its
// children, and only containers recurse.
void WriteElement(std::ofstream& out, const Ogre::Overlay* overlay, Ogre::OverlayElement* element, float width,
                  float height) {
    if (!element->isVisible())
        return;
    const float x0 = element->_getDerivedLeft() * width, y0 = element->_getDerivedTop() * height;
    const float x1 = x0 + element->_getWidth() * width, y1 = y0 + element->_getHeight() * height;
    const Ogre::OverlayElement* parent = element->getParent();
    const Ogre::MaterialPtr& material = element->getMaterial();
    out << "overlay\t" << overlay->getName() << '\t' << overlay->getZOrder() << '\t' << element->getName() << '\t'
        << (parent ? parent->getName() : std::string("-")) << '\t' << x0 << '\t' << y0 << '\t' << x1 << '\t' << y1
        << '\t' << (material ? material->getName() : std::string("-")) << '\t' << (Untextured(material) ? 1 : 0)
        << '\t' << OneLine(element->getCaption().asUTF8()) << '\n';
    if (auto* container = dynamic_cast<Ogre::OverlayContainer*>(element))
        for (const auto& child : container->getChildren())
            WriteElement(out, overlay, child.second, width, height);
}

}  // namespace

// Returns false without a CEGUI system or when the file cannot be opened. Otherwise it returns
// whether every write succeeded. Overlays are measured against the CEGUI surface size.
bool WriteTestLayout(const std::string& path) {
    CEGUI::System* system = CEGUI::System::getSingletonPtr();
    if (!system)
        return false;
    CEGUI::GUIContext& context = system->getDefaultGUIContext();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const CEGUI::Sizef screen = context.getSurfaceSize();
    if (const CEGUI::Window* root = context.getRootWindow())
        WriteWindow(out, root);
    if (Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr())
        for (Ogre::OverlayManager::OverlayMapIterator it = overlays->getOverlayIterator(); it.hasMoreElements();) {
            Ogre::Overlay* overlay = it.getNext();
            // Hidden overlays write none of their elements.
            if (!overlay->isVisible())
                continue;
            for (Ogre::OverlayContainer* element : overlay->get2DElements())
                WriteElement(out, overlay, element, screen.d_width, screen.d_height);
        }
    WriteBlinks(out);
    WriteCamera(out);
    WriteNodes(out);
    return bool(out);
}
