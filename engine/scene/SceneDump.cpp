/*
 * Turns a node tree into JSON, depth first: each node writes the common fields, then those of the
 * types it can be cast to, then whatever the extensions add, then its children. Extensions live in
 * one process-wide list guarded by a mutex, which is held only while dumpScene copies them. The
 * tree has no such guard, so it must not change during the walk.
 */
#include "engine/scene/SceneDump.h"

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

#include "engine/scene/PercentageTarget.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {
namespace {

// The mutex covers both the id counter and the list. Ids count up from 1 and are not reused after
// removal; the vector keeps extensions running in registration order.
struct Extensions {
    std::mutex mutex;
    int nextId = 1;
    std::vector<std::pair<int, DumpExtension>> list;
};

Extensions& extensions()
{
    // Built on first use, so static initialisers in other source files can already register.
    static Extensions e;
    return e;
}

// Floats as they read: 0.1f dumps as 0.1, not 0.10000000149011612 (the
// shortest text that gives the float back, read as a double).
double tidy(float v)
{
    // JSON has no notation for infinity or not-a-number.
    if (!std::isfinite(v)) {
        return 0;
    }
    // Ample for the shortest form of a float, which leaves room for the terminator: to_chars
    // writes none, and strtod needs one.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

nlohmann::json pair(float a, float b)
{
    return nlohmann::json::array({tidy(a), tidy(b)});
}

nlohmann::json dumpNode(const Node* node, const std::vector<DumpExtension>& ext)
{
    nlohmann::json j;
    j["kind"] = node->getKind();
    j["class"] = dynamicClassName(node);
    j["name"] = node->getName();
    j["tag"] = node->getTag();
    j["z"] = node->getLocalZOrder();
    Vec2 world = node->convertToWorldSpace(node->getAnchorPointInPoints());
    j["world"] = pair(world.x, world.y);
    j["size"] = pair(node->getContentSize().width, node->getContentSize().height);
    j["scale"] = pair(node->getScaleX(), node->getScaleY());
    j["rotation"] = tidy(node->getRotation());
    j["visible"] = node->isVisible();
    j["opacity"] = node->getOpacity();
    if (auto* label = dynamic_cast<const Label*>(node)) {
        j["text"] = label->getString();
    }
    if (auto* text = dynamic_cast<const ui::Text*>(node)) {
        j["text"] = text->getString();
    }
    if (dynamic_cast<const Sprite*>(node) || dynamic_cast<const ui::Button*>(node) ||
        dynamic_cast<const ui::ImageView*>(node)) {
        j["picture"] = shownPictureName(node);
    }
    if (auto* widget = dynamic_cast<const ui::Widget*>(node)) {
        j["touchEnabled"] = widget->isTouchEnabled();
        j["enabled"] = widget->isEnabled();
        j["bright"] = widget->isBright();
    }
    // PercentageTarget is not derived from Node, so this casts sideways through the object's
    // dynamic type; it works for classes such as ProgressTimer that inherit from both.
    if (auto* progress = dynamic_cast<const PercentageTarget*>(node)) {
        j["percentage"] = tidy(progress->getPercentage());
    }
    j["listeners"] = node->hasEventListeners();
    j["actions"] = node->getNumberOfRunningActions();
    // Extensions get the object itself and can replace the fields set above. A "children" field of
    // theirs would be overwritten below.
    for (const DumpExtension& e : ext) {
        e(node, j);
    }
    nlohmann::json children = nlohmann::json::array();
    for (const Node* child : node->getChildren()) {
        children.push_back(dumpNode(child, ext));
    }
    j["children"] = std::move(children);
    return j;
}

} // namespace

int registerDumpExtension(DumpExtension extension)
{
    Extensions& e = extensions();
    std::lock_guard<std::mutex> lock(e.mutex);
    int id = e.nextId++;
    e.list.emplace_back(id, std::move(extension));
    return id;
}

void unregisterDumpExtension(int id)
{
    Extensions& e = extensions();
    std::lock_guard<std::mutex> lock(e.mutex);
    // An unknown id removes nothing. A dump already under way keeps its own copy and still calls
    // the extension.
    std::erase_if(e.list, [id](const auto& p) { return p.first == id; });
}

std::string shownPictureName(const Node* node)
{
    if (auto* sprite = dynamic_cast<const Sprite*>(node)) {
        return sprite->getPictureName();
    }
    if (auto* button = dynamic_cast<const ui::Button*>(node)) {
        // The picture flag and the renderer are both checked; if either is missing, the name is
        // empty.
        return button->hasNormalPicture() && button->getNormalRenderer()
                   ? button->getNormalRenderer()->getPictureName()
                   : std::string();
    }
    if (auto* image = dynamic_cast<const ui::ImageView*>(node)) {
        return image->hasPicture() && image->getVirtualRenderer() ? image->getVirtualRenderer()->getPictureName()
                                                                  : std::string();
    }
    return "";
}

std::string dynamicClassName(const Node* node)
{
    if (!node) {
        return "";
    }
    // Dereferencing matters: typeid of the pointer itself would name the static pointer type, not
    // the object's class.
    const char* mangled = typeid(*node).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter. If it fails, the
    // mangled name is returned instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

nlohmann::json dumpScene(const Node* root)
{
    if (!root) {
        return nullptr;
    }
    std::vector<DumpExtension> ext;
    {
        // A copy, so an extension may register others without deadlocking.
        Extensions& e = extensions();
        std::lock_guard<std::mutex> lock(e.mutex);
        for (const auto& p : e.list) {
            ext.push_back(p.second);
        }
    }
    return dumpNode(root, ext);
}

bool dumpSceneToFile(const Node* root, const std::string& path)
{
    // Opening truncates, so the previous contents are lost even if a later step fails.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        platform::log("scene dump: cannot write %s", path.c_str());
        return false;
    }
    // With the replace handler, invalid UTF-8 in a name or text becomes a replacement character;
    // the default handler would throw and end the dump.
    out << dumpScene(root).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Closing flushes the buffer, so an error such as a full disk may show only now; the stream is
    // therefore tested again afterwards.
    out.close();
    if (!out) {
        platform::log("scene dump: writing %s failed", path.c_str());
        return false;
    }
    return true;
}

} // namespace engine
