/*
 * Turns JSON layout text into a tree of scene nodes, and its optional "timeline" object into
 * keyframes, frame events and named animations. The public functions read and parse the text, then
 * pass the root object to buildNode, which recurses: makeNode creates a node by kind, applyCommon
 * sets the shared properties, and the children are attached last. The getters share one
 * convention: a missing key returns false silently, while a wrong type is logged through Ctx and
 * also returns false. A damaged property, node or track therefore costs only itself, while
 * unusable text gives a null node or an empty timeline.
 */
#include "engine/layout/LayoutLoader.h"

#include "engine/animation/Armature.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/layout/Timeline.h"
#include "engine/ui/UI.h"
#include "engine/assets/FileUtils.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

using json = nlohmann::json;
using ui::TextureResType;

// Layouts nest a handful of levels; anything deeper is a damaged file.
constexpr int kMaxDepth = 64;

// Every layout file is read here, so that where assets come from is decided in one place.
bool readAsset(const std::string& path, std::string& out)
{
    FileUtils& files = FileUtils::getInstance();
    // The normalized path serves only as a check: an empty result means the name is refused before
    // any file is looked for. The calls below still receive the path as it was given.
    if (FileUtils::normalizeAssetPath(path).empty()) {
        platform::log("CSLoader: refused asset name '%s'", path.c_str());
        return false;
    }
    if (!files.isFileExist(path)) {
        platform::log("CSLoader: cannot open layout '%s'", path.c_str());
        return false;
    }
    out = files.getStringFromFile(path);
    return true;
}

struct Ctx {
    std::string source;
    std::string node; // name of the node being read, for log lines
    bool depthLogged = false;

    void bad(const char* key, const char* expected) const
    {
        platform::log("CSLoader: %s: node '%s': \"%s\" should be %s, ignored", source.c_str(), node.c_str(), key,
                      expected);
    }
};

const json* field(const json& obj, const char* key)
{
    // nlohmann's find() returns end() for a value that is not an object, so callers get null there
    // instead of an exception. The pointer refers into the document and is valid only as long as
    // that is.
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

bool asFloat(const json& v, float& out)
{
    if (!v.is_number()) {
        return false;
    }
    double d = v.get<double>();
    // Must come before the clamp, which lets NaN through. Converting NaN to an integer later, as
    // getInt and toByte do, would have no defined result.
    if (!std::isfinite(d)) {
        return false;
    }
    // The limit of a billion keeps later conversions to int or long in range, so a value of 1e20
    // becomes 1e9.
    out = static_cast<float>(std::clamp(d, -1e9, 1e9));
    return true;
}

bool getFloat(const json& obj, const char* key, float& out, const Ctx& ctx)
{
    const json* v = field(obj, key);
    if (!v) {
        return false;
    }
    if (!asFloat(*v, out)) {
        ctx.bad(key, "a number");
        return false;
    }
    return true;
}

bool getInt(const json& obj, const char* key, int& out, const Ctx& ctx)
{
    float f = 0;
    if (!getFloat(obj, key, f, ctx)) {
        return false;
    }
    // Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3. The
    // second clamp repeats the limit in double, where 1e9 is exact and fits an int.
    out = static_cast<int>(std::clamp(std::round(static_cast<double>(f)), -1e9, 1e9));
    return true;
}

bool getBool(const json& obj, const char* key, bool& out, const Ctx& ctx)
{
    const json* v = field(obj, key);
    if (!v) {
        return false;
    }
    if (v->is_boolean()) {
        out = v->get<bool>();
        return true;
    }
    // Numbers are accepted as flags too: 0 is false and anything else, including 0.5 or -1, is
    // true.
    if (v->is_number()) {
        out = v->get<double>() != 0;
        return true;
    }
    ctx.bad(key, "true or false");
    return false;
}

bool getString(const json& obj, const char* key, std::string& out, const Ctx& ctx)
{
    const json* v = field(obj, key);
    if (!v) {
        return false;
    }
    if (!v->is_string()) {
        ctx.bad(key, "a string");
        return false;
    }
    out = v->get<std::string>();
    return true;
}

bool asPair(const json& v, float& a, float& b)
{
    return v.is_array() && v.size() == 2 && asFloat(v[0], a) && asFloat(v[1], b);
}

bool getVec2(const json& obj, const char* key, Vec2& out, const Ctx& ctx)
{
    const json* v = field(obj, key);
    if (!v) {
        return false;
    }
    if (!asPair(*v, out.x, out.y)) {
        ctx.bad(key, "[x, y]");
        return false;
    }
    return true;
}

uint8_t toByte(float f)
{
    // Rounds first and clamps afterwards, so 127.5 gives 128, 300 gives 255 and -4 gives 0.
    // Casting without the clamp would wrap around instead.
    return static_cast<uint8_t>(std::clamp(std::lround(f), 0L, 255L));
}

bool asColor(const json& v, Color4B& out)
{
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
        return false;
    }
    // Alpha starts at 255, so a color with three components is opaque. The result is assigned only
    // after every component has been read, which leaves the caller's default whole if one of them
    // is bad.
    float c[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!asFloat(v[i], c[i])) {
            return false;
        }
    }
    out = Color4B(toByte(c[0]), toByte(c[1]), toByte(c[2]), toByte(c[3]));
    return true;
}

bool getColor(const json& obj, const char* key, Color4B& out, const Ctx& ctx)
{
    const json* v = field(obj, key);
    if (!v) {
        return false;
    }
    if (!asColor(*v, out)) {
        ctx.bad(key, "[r, g, b] or [r, g, b, a]");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- text

struct TextLook {
    std::string text;
    std::string font = "fonts/jianti.TTF";
    float fontSize = 24;
    // The has... flags tell "not given" apart from a value that equals the default. makeNode calls
    // the matching setter only when the flag is set, so otherwise the created node keeps its own
    // look.
    bool hasColor = false;
    Color4B color = Color4B::WHITE;
    bool outline = false;
    Color4B outlineColor = Color4B::BLACK;
    int outlineWidth = 1;
    bool shadow = false;
    Color4B shadowColor{0, 0, 0, 128};
    Size shadowOffset{2, -2};
    int shadowBlur = 0;
    bool hasHAlign = false;
    TextHAlignment hAlign = TextHAlignment::LEFT;
    bool hasArea = false;
    Size area;
};

TextLook readTextLook(const json& j, const Ctx& ctx)
{
    TextLook t;
    getString(j, "text", t.text, ctx);
    getString(j, "font", t.font, ctx);
    getFloat(j, "fontSize", t.fontSize, ctx);
    // Sizes must lie strictly between 0 and 1000. Anything outside, such as 0, -5 or 1000, falls
    // back to 24 rather than to the nearest limit.
    if (!(t.fontSize > 0 && t.fontSize < 1000)) {
        t.fontSize = 24;
    }
    t.hasColor = getColor(j, "textColor", t.color, ctx);
    if (const json* o = field(j, "outline")) {
        if (o->is_object()) {
            // The object's presence alone switches the outline on, so an empty {} gives a black
            // outline of width 1. A width of 0 is raised to 1 and one of 80 is lowered to 50.
            t.outline = true;
            getColor(*o, "color", t.outlineColor, ctx);
            getInt(*o, "width", t.outlineWidth, ctx);
            t.outlineWidth = std::clamp(t.outlineWidth, 1, 50);
        } else {
            ctx.bad("outline", "{\"color\": [r, g, b, a], \"width\": n}");
        }
    }
    if (const json* s = field(j, "shadow")) {
        if (s->is_object()) {
            t.shadow = true;
            getColor(*s, "color", t.shadowColor, ctx);
            // The offset is stored as a Size but read as a pair, so it passes through a Vec2 that
            // starts with the default. A missing "offset" therefore keeps 2, -2.
            Vec2 off(t.shadowOffset.width, t.shadowOffset.height);
            getVec2(*s, "offset", off, ctx);
            t.shadowOffset = Size(off.x, off.y);
            getInt(*s, "blur", t.shadowBlur, ctx);
            t.shadowBlur = std::clamp(t.shadowBlur, 0, 50);
        } else {
            ctx.bad("shadow", "{\"color\": [...], \"offset\": [x, y], \"blur\": n}");
        }
    }
    std::string align;
    if (getString(j, "hAlign", align, ctx)) {
        // Set for any string. A word other than "center" or "right" means left alignment, without
        // a log line.
        t.hasHAlign = true;
        t.hAlign = align == "center" ? TextHAlignment::CENTER : align == "right" ? TextHAlignment::RIGHT : TextHAlignment::LEFT;
    }
    Vec2 area;
    if (getVec2(j, "areaSize", area, ctx)) {
        t.hasArea = true;
        t.area = Size(std::max(0.0f, area.x), std::max(0.0f, area.y));
    }
    return t;
}

// ---------------------------------------------------------------- nodes

std::string who(const Ctx& ctx)
{
    return "CSLoader: " + ctx.source + ": node '" + ctx.node + "'";
}

// The picture of a sprite-like node: "picture" (a file) or "frame" (a sprite frame).
bool readPicture(const json& j, std::string& name, TextureResType& type, const Ctx& ctx)
{
    // "frame" is tried first and wins when both keys are given. The type is set only on success,
    // so the caller's default stays when there is no picture.
    if (getString(j, "frame", name, ctx)) {
        type = TextureResType::PLIST;
        return true;
    }
    if (getString(j, "picture", name, ctx)) {
        type = TextureResType::LOCAL;
        return true;
    }
    return false;
}

// An editor armature placed in the layout, playing one of its movements. Its
// data is looked up by name; "file" registers it first when nothing is under
// that name yet. Without data the node stays a plain one, so the layout's
// other nodes still load.
Node* makeArmature(const json& j, const Ctx& ctx)
{
    std::string name;
    if (!getString(j, "armature", name, ctx) || name.empty()) {
        platform::log("CSLoader: %s: node '%s': an armature without \"armature\", made a plain node",
                      ctx.source.c_str(), ctx.node.c_str());
        return Node::create();
    }
    ArmatureDataManager* data = ArmatureDataManager::getInstance();
    std::string file;
    // The file is read from the layout only when the name is still unknown. The lookup is then
    // repeated below, because registering a file does not prove that it contains this armature.
    if (!data->getArmatureData(name) && getString(j, "file", file, ctx)) {
        data->addArmatureFileInfo(file);
    }
    if (!data->getArmatureData(name)) {
        platform::log("CSLoader: %s: node '%s': no armature '%s' is loaded, made a plain node", ctx.source.c_str(),
                      ctx.node.c_str(), name.c_str());
        return Node::create();
    }
    Armature* armature = Armature::create(name);
    // Without "animation" the first movement plays, and without "loop" it repeats. A negative
    // index is the silent way to leave the armature still, while one past the last movement also
    // leaves it still but is logged.
    int index = 0;
    getInt(j, "animation", index, ctx);
    bool loop = true;
    getBool(j, "loop", loop, ctx);
    if (index >= 0 && index < armature->getAnimation()->getMovementCount()) {
        armature->getAnimation()->playWithIndex(index, -1, loop ? 1 : 0);
    } else if (index >= 0) {
        platform::log("CSLoader: %s: node '%s': armature '%s' has no animation %d, left still", ctx.source.c_str(),
                      ctx.node.c_str(), name.c_str(), index);
    }
    return armature;
}

Node* makeNode(const std::string& kind, const json& j, Ctx& ctx, bool& sizeFromPicture)
{
    // This result tells applyCommon to ignore "size". It becomes true for a sprite whose picture
    // was loaded and for text, and stays false for the other kinds, whose "size" is applied after
    // creation.
    sizeFromPicture = false;
    std::string picture;
    TextureResType type = TextureResType::LOCAL;
    const bool hasPicture = readPicture(j, picture, type, ctx);
    // The prefix for log lines is built once, and the string must outlive the c_str() pointers
    // taken from it below.
    const std::string whoText = who(ctx);

    if (kind == "Node") {
        return Node::create();
    }
    if (kind == "Layer") {
        return Layer::create();
    }
    if (kind == "Sprite") {
        Sprite* s = Sprite::create();
        if (hasPicture) {
            sizeFromPicture = ui::loadPicture(s, picture, type, whoText.c_str());
        }
        bool flip = false;
        if (getBool(j, "flipX", flip, ctx)) {
            s->setFlippedX(flip);
        }
        if (getBool(j, "flipY", flip, ctx)) {
            s->setFlippedY(flip);
        }
        return s;
    }
    if (kind == "ImageView") {
        auto* v = ui::ImageView::create();
        if (hasPicture) {
            v->loadTexture(picture, type);
        }
        bool scale9 = false;
        if (getBool(j, "scale9", scale9, ctx)) {
            v->setScale9Enabled(scale9);
        }
        return v;
    }
    if (kind == "Button") {
        auto* b = ui::Button::create();
        std::string resType;
        // One type covers all three button pictures. "plist" makes them sprite frames; any other
        // word changes nothing.
        if (getString(j, "resType", resType, ctx) && resType == "plist") {
            type = TextureResType::PLIST;
        }
        std::string name;
        bool ok = true;
        if (getString(j, "normal", name, ctx)) {
            ok = b->loadTextureNormal(name, type);
        }
        if (getString(j, "pressed", name, ctx)) {
            // The load stands to the left of && so that it still runs after an earlier picture has
            // failed. With the operands swapped, one missing picture would also suppress the next.
            ok = b->loadTexturePressed(name, type) && ok;
        }
        if (getString(j, "disabled", name, ctx)) {
            ok = b->loadTextureDisabled(name, type) && ok;
        }
        if (!ok) {
            platform::log("%s: button picture missing, drawn without it", whoText.c_str());
        }
        TextLook t = readTextLook(j, ctx);
        b->setTitleText(t.text);
        b->setTitleFontName(t.font);
        b->setTitleFontSize(t.fontSize);
        if (t.hasColor) {
            // Title colors carry no alpha, so a fourth component in "textColor" has no effect on
            // buttons, whereas Text and Label below pass it on.
            b->setTitleColor(Color3B(t.color.r, t.color.g, t.color.b));
        }
        if (t.outline) {
            b->getTitleRenderer()->enableOutline(t.outlineColor, t.outlineWidth);
        }
        bool on = false;
        if (getBool(j, "pressedAction", on, ctx)) {
            b->setPressedActionEnabled(on);
        }
        float zoom = 0;
        if (getFloat(j, "zoomScale", zoom, ctx)) {
            // Limits the zoom to the range -1 to 10, so 25 becomes 10.
            b->setZoomScale(std::clamp(zoom, -1.0f, 10.0f));
        }
        return b;
    }
    if (kind == "Text" || kind == "Label") {
        TextLook t = readTextLook(j, ctx);
        // Both kinds are styled through the same Label pointer. For Text it is the widget's inner
        // renderer, while the widget itself is what gets returned.
        Label* label = nullptr;
        Node* node = nullptr;
        ui::Text* text = nullptr;
        if (kind == "Text") {
            text = ui::Text::create(t.text, t.font, t.fontSize);
            label = text->getVirtualRenderer();
            node = text;
        } else {
            label = Label::createWithTTF(t.text, t.font, t.fontSize);
            node = label;
        }
        if (t.hasColor) {
            label->setTextColor(t.color);
        }
        if (t.outline) {
            label->enableOutline(t.outlineColor, t.outlineWidth);
        }
        if (t.shadow) {
            label->enableShadow(t.shadowColor, t.shadowOffset, t.shadowBlur);
        }
        if (t.hasHAlign) {
            label->setHorizontalAlignment(t.hAlign);
        }
        if (t.hasArea) {
            label->setDimensions(t.area.width, t.area.height);
        }
        if (text) {
            text->setTextAreaSize(label->getDimensions()); // also refits the widget to the label
        }
        sizeFromPicture = true; // text decides its own size
        return node;
    }
    // "Panel" and "Layout" are the same thing here. A ListView first gets its own two settings and
    // then goes through the shared panel code, so backgrounds and clipping work for it as well.
    if (kind == "Panel" || kind == "Layout" || kind == "ListView") {
        ui::Layout* panel = nullptr;
        if (kind == "ListView") {
            auto* list = ui::ListView::create();
            float margin = 0;
            if (getFloat(j, "itemsMargin", margin, ctx)) {
                list->setItemsMargin(margin);
            }
            std::string gravity;
            if (getString(j, "gravity", gravity, ctx)) {
                list->setGravity(gravity == "center"  ? ui::ListView::Gravity::CENTER_HORIZONTAL
                                 : gravity == "right" ? ui::ListView::Gravity::RIGHT
                                                      : ui::ListView::Gravity::LEFT);
            }
            panel = list;
        } else {
            panel = ui::Layout::create();
        }
        std::string colorType;
        if (getString(j, "bgColorType", colorType, ctx)) {
            using T = ui::Layout::BackGroundColorType;
            // A word other than "solid" or "gradient" selects no background color at all, even if
            // "bgColor" is given.
            panel->setBackGroundColorType(colorType == "solid" ? T::SOLID : colorType == "gradient" ? T::GRADIENT : T::NONE);
        }
        Color4B c;
        if (getColor(j, "bgColor", c, ctx)) {
            panel->setBackGroundColor(Color3B(c.r, c.g, c.b));
        }
        Color4B end;
        if (getColor(j, "bgEndColor", end, ctx)) {
            // The two-color call needs a start color as well, so the current one is passed back
            // in. "bgColor" must therefore be applied before this, or the gradient would start
            // from the panel's earlier color.
            panel->setBackGroundColor(panel->getBackGroundColor(), Color3B(end.r, end.g, end.b));
        }
        float opacity = 255;
        if (getFloat(j, "bgOpacity", opacity, ctx)) {
            panel->setBackGroundColorOpacity(toByte(opacity));
        }
        bool clip = false;
        if (getBool(j, "clipping", clip, ctx)) {
            panel->setClippingEnabled(clip);
        }
        if (hasPicture) {
            panel->setBackGroundImage(picture, type);
        }
        return panel;
    }
    if (kind == "LoadingBar") {
        auto* bar = ui::LoadingBar::create();
        if (hasPicture) {
            bar->loadTexture(picture, type);
        }
        float percent = 0;
        if (getFloat(j, "percent", percent, ctx)) {
            bar->setPercent(percent);
        }
        std::string dir;
        if (getString(j, "direction", dir, ctx)) {
            bar->setDirection(dir == "right" ? ui::LoadingBar::Direction::RIGHT : ui::LoadingBar::Direction::LEFT);
        }
        return bar;
    }
    if (kind == "Armature") {
        return makeArmature(j, ctx);
    }
    // An unknown kind still gives a node, so its name, position and children are kept and the rest
    // of the layout stays in place.
    platform::log("CSLoader: %s: node '%s': unknown kind '%s', made a plain node", ctx.source.c_str(),
                  ctx.node.c_str(), kind.c_str());
    return Node::create();
}

void applyCommon(Node* node, const json& j, bool sizeFromPicture, const Ctx& ctx)
{
    node->setName(ctx.node);
    int tag = 0;
    if (getInt(j, "tag", tag, ctx)) {
        node->setTag(tag);
    }
    Vec2 v;
    // When the picture or text has decided the size, the key is not even read, so a malformed
    // "size" is not logged either.
    if (!sizeFromPicture && getVec2(j, "size", v, ctx)) {
        node->setContentSize(Size(std::max(0.0f, v.x), std::max(0.0f, v.y)));
    }
    if (getVec2(j, "anchor", v, ctx)) {
        node->setAnchorPoint(v);
    }
    if (getVec2(j, "position", v, ctx)) {
        node->setPosition(v);
    }
    if (const json* s = field(j, "scale")) {
        float sx = 1;
        float sy = 1;
        // A single number scales both axes and a pair sets them separately. A failed asFloat
        // leaves sx alone, so the second attempt starts clean.
        if (asFloat(*s, sx)) {
            node->setScale(sx);
        } else if (asPair(*s, sx, sy)) {
            node->setScaleX(sx);
            node->setScaleY(sy);
        } else {
            ctx.bad("scale", "a number or [sx, sy]");
        }
    }
    float f = 0;
    if (getFloat(j, "rotation", f, ctx)) {
        node->setRotation(f);
    }
    bool b = false;
    if (getBool(j, "visible", b, ctx)) {
        node->setVisible(b);
    }
    if (getBool(j, "cascadeOpacity", b, ctx)) {
        node->setCascadeOpacityEnabled(b);
    }
    if (getBool(j, "cascadeColor", b, ctx)) {
        node->setCascadeColorEnabled(b);
    }
    if (getFloat(j, "opacity", f, ctx)) {
        node->setOpacity(toByte(f));
    }
    Color4B c;
    if (getColor(j, "color", c, ctx)) {
        node->setColor(Color3B(c.r, c.g, c.b));
    }
    // These keys exist only for widgets. On a plain node, sprite or label they are passed over
    // without a log line.
    if (auto* w = dynamic_cast<ui::Widget*>(node)) {
        if (getBool(j, "touchEnabled", b, ctx)) {
            w->setTouchEnabled(b);
        }
        if (getBool(j, "enabled", b, ctx)) {
            w->setEnabled(b);
        }
        if (getBool(j, "bright", b, ctx)) {
            w->setBright(b);
        }
        if (getBool(j, "swallowTouches", b, ctx)) {
            w->setSwallowTouches(b);
        }
    }
}

Node* buildNode(const json& j, Ctx& ctx, int depth)
{
    if (!j.is_object()) {
        platform::log("CSLoader: %s: a node should be an object, skipped", ctx.source.c_str());
        return nullptr;
    }
    // Each node works on its own copy of the context, so setting its name does not change the one
    // the parent uses for its log lines. The name is cleared first, otherwise an unnamed node
    // would be logged under its parent's name.
    Ctx local = ctx;
    local.node.clear();
    // Read with the parent's context, because this node has no name yet: a malformed "name" is
    // reported against the parent.
    getString(j, "name", local.node, ctx);
    std::string kind = "Node";
    getString(j, "kind", kind, local);

    bool sizeFromPicture = false;
    Node* node = makeNode(kind, j, local, sizeFromPicture);
    applyCommon(node, j, sizeFromPicture, local);

    if (const json* children = field(j, "children")) {
        if (!children->is_array()) {
            // The node itself is still returned, only without children.
            local.bad("children", "an array of nodes");
        } else if (depth >= kMaxDepth) {
            // The root has depth 0, so nodes down to depth 64 are built and the children of those
            // are dropped. This also bounds the recursion. The message appears once per layout,
            // however many branches are too deep.
            if (!ctx.depthLogged) {
                platform::log("CSLoader: %s: nodes nested deeper than %d levels, the deeper ones are dropped",
                              ctx.source.c_str(), kMaxDepth);
                ctx.depthLogged = true;
            }
        } else {
            auto* list = dynamic_cast<ui::ListView*>(node);
            for (const json& cj : *children) {
                // The flag is copied into the child's context and back out again, because each
                // level has its own Ctx. Without the copy back, a sibling branch would log the
                // same message again.
                local.depthLogged = ctx.depthLogged;
                Node* child = buildNode(cj, local, depth + 1);
                ctx.depthLogged = local.depthLogged;
                if (!child) {
                    continue;
                }
                int z = 0;
                if (cj.is_object()) {
                    // "z" belongs to the child's JSON but is applied by the parent, so a context
                    // with the child's name is made for a possible log line.
                    Ctx cctx = local;
                    cctx.node = child->getName();
                    getInt(cj, "z", z, cctx);
                }
                auto* item = dynamic_cast<ui::Widget*>(child);
                // A list receives widgets as items through pushBackCustomItem, which is given no z
                // here, so z is set on the child beforehand. A child that is not a widget is added
                // to the list as an ordinary child.
                if (list && item) {
                    child->setLocalZOrder(z);
                    list->pushBackCustomItem(item);
                } else {
                    node->addChild(child, z);
                }
            }
        }
    }
    return node;
}

// The file's text as JSON; null on a syntax error (logged).
bool parse(const std::string& text, const std::string& source, json& out)
{
    try {
        out = json::parse(text);
    } catch (const json::exception& e) {
        platform::log("CSLoader: %s: not a valid layout file (%s)", source.c_str(), e.what());
        return false;
    }
    // Valid JSON such as [] or 5 is refused as well, since callers look up keys in the document.
    if (!out.is_object()) {
        platform::log("CSLoader: %s: not a valid layout file (the top level should be an object)", source.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- timeline

bool readProperty(const std::string& name, Timeline::Property& out)
{
    static const std::pair<const char*, Timeline::Property> kNames[] = {
        {"position", Timeline::Property::POSITION}, {"scale", Timeline::Property::SCALE},
        {"rotation", Timeline::Property::ROTATION}, {"opacity", Timeline::Property::OPACITY},
        {"visible", Timeline::Property::VISIBLE},
    };
    // The match is exact and case sensitive, and the output is left alone when no name fits.
    for (const auto& [n, p] : kNames) {
        if (name == n) {
            out = p;
            return true;
        }
    }
    return false;
}

bool readKeyValue(Timeline::Property p, const json& v, float& x, float& y)
{
    // Properties with one value leave y at 0. A single scale number is copied to both axes, so 2
    // becomes (2, 2), while [2, 3] sets them apart.
    y = 0;
    switch (p) {
    case Timeline::Property::POSITION:
        return asPair(v, x, y);
    case Timeline::Property::SCALE:
        if (asFloat(v, x)) {
            y = x;
            return true;
        }
        return asPair(v, x, y);
    case Timeline::Property::VISIBLE:
        // Visibility is stored as a number like the other properties: true becomes 1 and false 0.
        // A plain number is taken as it is.
        if (v.is_boolean()) {
            x = v.get<bool>() ? 1 : 0;
            return true;
        }
        return asFloat(v, x);
    default:
        return asFloat(v, x);
    }
}

void readTimeline(const json& root, Timeline* tl, const std::string& source)
{
    Ctx ctx{source, "(timeline)", false};
    const json* tj = field(root, "timeline");
    if (!tj) {
        return; // a layout without animation
    }
    if (!tj->is_object()) {
        platform::log("CSLoader: %s: \"timeline\" should be an object, ignored", source.c_str());
        return;
    }
    float fps = 60;
    // The timeline's own "fps" wins. The one at the top level is read only if the first is missing
    // or not a number, and with neither the timeline keeps its own rate.
    if (getFloat(*tj, "fps", fps, ctx) || getFloat(root, "fps", fps, ctx)) {
        tl->setFrameRate(fps);
    }
    int lastFrame = 0;
    auto frameOf = [&](const json& v, int& frame) {
        float f = 0;
        // Negative frames are refused rather than moved to 0. Fractions are cut off, so 12.9
        // becomes 12, and the cap of ten million keeps the conversion to int in range.
        if (!asFloat(v, f) || f < 0) {
            return false;
        }
        frame = static_cast<int>(std::min(f, 1e7f));
        return true;
    };

    // The pointer stays in scope in the else branch, which tells a missing key (silent) from one
    // of the wrong type (logged). Events and animations below follow the same pattern.
    if (const json* tracks = field(*tj, "tracks"); tracks && tracks->is_array()) {
        for (const json& t : *tracks) {
            std::string path;
            std::string prop;
            Timeline::Property p{};
            const json* keys = t.is_object() ? field(t, "keys") : nullptr;
            // The order matters: getString and readProperty fill path, prop and p, which the loop
            // below uses, and keys is tested for null before it is dereferenced.
            if (!t.is_object() || !getString(t, "node", path, ctx) || !getString(t, "property", prop, ctx) ||
                !readProperty(prop, p) || !keys || !keys->is_array()) {
                platform::log("CSLoader: %s: a timeline track needs \"node\", a known \"property\" and \"keys\", skipped",
                              source.c_str());
                continue;
            }
            for (const json& k : *keys) {
                int frame = 0;
                float x = 0;
                float y = 0;
                // A keyframe is a pair of frame and value, such as [30, [100, 200]] for a
                // position. A bad one is skipped alone, and the rest of its track still loads.
                if (!k.is_array() || k.size() != 2 || !frameOf(k[0], frame) || !readKeyValue(p, k[1], x, y)) {
                    platform::log("CSLoader: %s: bad %s keyframe of '%s', skipped", source.c_str(), prop.c_str(),
                                  path.c_str());
                    continue;
                }
                tl->addKeyframe(path, p, frame, x, y);
                lastFrame = std::max(lastFrame, frame);
            }
        }
    } else if (tracks) {
        ctx.bad("tracks", "an array");
    }

    if (const json* events = field(*tj, "events"); events && events->is_array()) {
        for (const json& e : *events) {
            int frame = 0;
            std::string name;
            std::string node;
            // field() has to confirm the key before e["frame"] is used, because operator[] on a
            // const object requires the key to exist.
            if (!e.is_object() || !field(e, "frame") || !frameOf(e["frame"], frame) || !getString(e, "name", name, ctx)) {
                platform::log("CSLoader: %s: a frame event needs \"frame\" and \"name\", skipped", source.c_str());
                continue;
            }
            // "node" is optional: without it the event is added with an empty node name.
            getString(e, "node", node, ctx);
            tl->addFrameEvent(frame, name, node);
            lastFrame = std::max(lastFrame, frame);
        }
    } else if (events) {
        ctx.bad("events", "an array");
    }

    if (const json* anims = field(*tj, "animations"); anims && anims->is_array()) {
        for (const json& a : *anims) {
            int start = 0;
            int end = 0;
            std::string name;
            if (!a.is_object() || !getString(a, "name", name, ctx) || !field(a, "start") || !frameOf(a["start"], start) ||
                !field(a, "end") || !frameOf(a["end"], end)) {
                platform::log("CSLoader: %s: an animation needs \"name\", \"start\" and \"end\", skipped", source.c_str());
                continue;
            }
            tl->addAnimation(name, start, end);
            // Only the end counts towards the length. An animation may reach past the last
            // keyframe and then lengthens the timeline.
            lastFrame = std::max(lastFrame, end);
        }
    } else if (anims) {
        ctx.bad("animations", "an array");
    }

    // Without a usable "duration" the length is the highest frame seen. With keys up to 40, an
    // event at 45 and an animation ending at 60, that is 60. A given value of 0 or more is taken
    // even if it is shorter, and a negative one is discarded.
    int duration = lastFrame;
    if (getInt(*tj, "duration", duration, ctx) && duration < 0) {
        duration = lastFrame;
    }
    tl->setDuration(duration);
}

// Returns a pointer into the given document, so the caller must keep that alive while it builds.
// "root" is preferred whenever present, even if its value turns out not to be an object, which the
// caller checks.
const json* rootNodeOf(const json& doc)
{
    if (const json* r = field(doc, "root")) {
        return r;
    }
    // A bare node object is a layout too.
    if (field(doc, "kind") || field(doc, "children")) {
        return &doc;
    }
    return nullptr;
}

} // namespace

Node* CSLoader::createNodeFromString(const std::string& text, const std::string& sourceName)
{
    try {
        json doc;
        if (!parse(text, sourceName, doc)) {
            return nullptr;
        }
        const json* root = rootNodeOf(doc);
        if (!root || !root->is_object()) {
            platform::log("CSLoader: %s: no \"root\" node object", sourceName.c_str());
            return nullptr;
        }
        Ctx ctx{sourceName, "", false};
        // The document is a local that outlives this call, so the references buildNode takes into
        // it stay valid during the whole recursion.
        return buildNode(*root, ctx, 0);
    } catch (const std::exception& e) {
        platform::log("CSLoader: %s: cannot read layout (%s)", sourceName.c_str(), e.what());
        return nullptr;
    }
}

Timeline* CSLoader::createTimelineFromString(const std::string& text, const std::string& sourceName)
{
    Timeline* tl = Timeline::create();
    try {
        json doc;
        if (parse(text, sourceName, doc)) {
            readTimeline(doc, tl, sourceName);
        }
    } catch (const std::exception& e) {
        platform::log("CSLoader: %s: cannot read timeline (%s)", sourceName.c_str(), e.what());
        // A fresh timeline is returned because the first may already hold part of the tracks. A
        // parse failure above needs no such step, as nothing has been added by then.
        return Timeline::create();
    }
    return tl;
}

Node* CSLoader::createNode(const std::string& path)
{
    std::string text;
    if (!readAsset(path, text)) {
        return nullptr;
    }
    return createNodeFromString(text, path);
}

Timeline* CSLoader::createTimeline(const std::string& path)
{
    std::string text;
    if (!readAsset(path, text)) {
        // Unlike createNode, which returns null for an unreadable file, this gives an empty
        // timeline.
        return Timeline::create();
    }
    return createTimelineFromString(text, path);
}

const std::string& CSLoader::assetRoot()
{
    return FileUtils::getInstance().getAssetRoot();
}

void CSLoader::setAssetRoot(const std::string& root)
{
    FileUtils::getInstance().setAssetRoot(root);
}

} // namespace engine
