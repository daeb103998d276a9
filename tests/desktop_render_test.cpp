// The window's drawing, checked pixel by pixel on SDL's offscreen driver
// (built with the window, which needs SDL2).
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Layout.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/Renderer.h"

#include <SDL.h>
#include <stb_image.h>

namespace {

using namespace engine;

// A 360 x 640 window shows the 720 x 1280 design area: one pixel is two points.
constexpr int kWidth = 360;
constexpr int kHeight = 640;

struct Rgba {
    int r, g, b, a;
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::getInstance()->reset();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Frames stay in memory (no GL texture behind the window).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << "SDL cannot start: " << SDL_GetError();
        m_window = SDL_CreateWindow("test", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        m_sdl = m_window ? SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE) : nullptr;
        ASSERT_NE(m_sdl, nullptr) << "no software renderer: " << SDL_GetError();
        GLView* view = GLView::createWithFrameSize("test", Size(kWidth, kHeight));
        view->setDesignResolutionSize(720, 1280, ResolutionPolicy::FIXED_HEIGHT);
        Director::getInstance()->setOpenGLView(view);
        m_renderer = std::make_unique<host::Renderer>(m_sdl);
        m_scene = Scene::create();
    }

    void TearDown() override
    {
        m_renderer.reset();
        if (m_sdl) {
            SDL_DestroyRenderer(m_sdl);
        }
        if (m_window) {
            SDL_DestroyWindow(m_window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Director::getInstance()->reset();
    }

    void draw(const char* picture = nullptr)
    {
        m_renderer->render(m_scene);
        int w = 0, h = 0;
        ASSERT_TRUE(m_renderer->readPixels(w, h, m_pixels));
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        if (picture) {
            // Kept in the build folder for a look at what was drawn.
            host::savePng(std::string(PRALINOR_BINARY_DIR) + "/" + picture, w, h, m_pixels);
        }
    }

    // The pixel showing a design point.
    Rgba at(float x, float y) const
    {
        int px = static_cast<int>(x / 2), py = kHeight - 1 - static_cast<int>(y / 2);
        const uint8_t* p = &m_pixels[(static_cast<size_t>(py) * kWidth + px) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    // How many pixels of a design rectangle differ from black.
    int lit(Rect r) const
    {
        int n = 0;
        for (float y = r.getMinY(); y < r.getMaxY(); y += 2) {
            for (float x = r.getMinX(); x < r.getMaxX(); x += 2) {
                Rgba c = at(x, y);
                n += (c.r + c.g + c.b) > 30 ? 1 : 0;
            }
        }
        return n;
    }

    static Sprite* block(Color4B colour, Size size, const std::string& shape = "rect")
    {
        PictureHint hint;
        hint.color = colour;
        hint.shape = shape;
        return Sprite::createWithTexture(Texture2D::createPlaceholder("test/block.png", size, hint));
    }

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdl = nullptr;
    std::unique_ptr<host::Renderer> m_renderer;
    Scene* m_scene = nullptr;
    std::vector<uint8_t> m_pixels;
};

#define EXPECT_NEAR_RGB(c, R, G, B, tol)                                                                                \
    do {                                                                                                                \
        EXPECT_NEAR((c).r, R, tol);                                                                                     \
        EXPECT_NEAR((c).g, G, tol);                                                                                     \
        EXPECT_NEAR((c).b, B, tol);                                                                                     \
    } while (0)

TEST_F(RenderTest, SpritesStandWhereTheirTransformPutsThem)
{
    // Anchor, scale, rotation and parent transforms all move the picture.
    struct Case {
        const char* what;
        Vec2 position;
        Vec2 anchor;
        float scale;
        float rotation;
        Vec2 inside, outside; // design points
    };
    const Case cases[] = {
        {"centred", {200, 300}, {0.5f, 0.5f}, 1, 0, {160, 260}, {260, 300}},
        {"anchored bottom left", {200, 300}, {0, 0}, 1, 0, {290, 390}, {190, 290}},
        {"scaled", {200, 300}, {0.5f, 0.5f}, 2, 0, {110, 210}, {80, 300}},
        {"rotated, a thin bar turned upright", {400, 600}, {0.5f, 0.5f}, 1, 90, {400, 640}, {440, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_scene->removeAllChildren();
        Sprite* s = block({230, 40, 40, 255}, c.rotation != 0 ? Size(100, 20) : Size(100, 100));
        s->setPosition(c.position);
        s->setAnchorPoint(c.anchor);
        s->setScale(c.scale);
        s->setRotation(c.rotation);
        m_scene->addChild(s);
        draw(c.rotation != 0 ? "render_rotated.png" : nullptr);
        EXPECT_NEAR_RGB(at(c.inside.x, c.inside.y), 230, 40, 40, 4);
        EXPECT_NEAR_RGB(at(c.outside.x, c.outside.y), 0, 0, 0, 0);
    }
}

TEST_F(RenderTest, ColourOrderAndCascade)
{
    // A white picture tinted green; a red child at negative z under its blue parent; a
    // grey child of a parent cascading a yellow tint.
    Sprite* tinted = block({255, 255, 255, 255}, {100, 100});
    tinted->setColor(Color3B(0, 255, 0));
    tinted->setPosition(100, 100);
    m_scene->addChild(tinted);

    Sprite* parent = block({40, 40, 230, 255}, {100, 100});
    parent->setPosition(300, 100);
    Sprite* below = block({230, 40, 40, 255}, {200, 50});
    below->setPosition(50, 50);
    parent->addChild(below, -1);
    m_scene->addChild(parent);

    Sprite* cascading = block({255, 255, 255, 255}, {100, 100});
    cascading->setCascadeColorEnabled(true);
    cascading->setPosition(500, 100);
    Sprite* child = block({200, 200, 200, 255}, {40, 40});
    child->setPosition(50, 150);
    cascading->addChild(child);
    cascading->setColor(Color3B(255, 255, 0));
    m_scene->addChild(cascading);
    draw("render_colours.png");

    EXPECT_NEAR_RGB(at(100, 100), 0, 255, 0, 4);
    EXPECT_NEAR_RGB(at(300, 100), 40, 40, 230, 4);  // the parent covers its child
    EXPECT_NEAR_RGB(at(380, 100), 230, 40, 40, 4);  // the child shows beside it
    EXPECT_NEAR_RGB(at(500, 200), 200, 200, 0, 4);  // tinted through the cascade
}

TEST_F(RenderTest, FadedNodesBlendWithWhatIsBelow)
{
    LayerColor* white = LayerColor::create(Color4B(255, 255, 255, 255), 200, 200);
    white->setOpacity(128);
    m_scene->addChild(white);
    // A cascading parent fades its child too.
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setPosition(400, 0);
    parent->addChild(block({255, 255, 255, 255}, {100, 100}));
    parent->getChildren()[0]->setPosition(50, 50);
    parent->setOpacity(64);
    m_scene->addChild(parent);
    draw();
    EXPECT_NEAR_RGB(at(100, 100), 128, 128, 128, 3);
    EXPECT_NEAR_RGB(at(450, 50), 64, 64, 64, 3);
    EXPECT_NEAR_RGB(at(300, 100), 0, 0, 0, 0);
}

TEST_F(RenderTest, LabelsDrawTheirTextInsideTheirBox)
{
    Label* l = Label::createWithTTF("Pralinor 123", "fonts/missing.ttf", 48);
    l->setPosition(360, 640);
    l->enableOutline(Color4B(0, 0, 0, 255), 2);
    m_scene->addChild(l);
    draw("render_label.png");
    Rect box = l->getBoundingBox();
    ASSERT_GT(box.size.width, 100);
    int inside = lit(box);
    EXPECT_GT(inside, 150) << "text pixels in the label's box";
    EXPECT_EQ(lit(Rect(box.getMinX(), box.getMaxY() + 10, box.size.width, 100)), 0) << "nothing above it";
}

TEST_F(RenderTest, ClippingShowsOnlyTheStencilOrItsHole)
{
    struct Case {
        bool inverted;
        float threshold;
        bool centreShown, farShown, cornerShown;
    };
    // The stencil is a circle picture of 200 points at (360, 640): its box's corner is
    // outside the circle, so only an alpha test leaves it out.
    const Case cases[] = {
        {false, 1.0f, true, false, true},
        {false, 0.5f, true, false, false},
        {true, 1.0f, false, true, false},
        {true, 0.5f, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inverted ? "inverted" : "plain") + " threshold " + std::to_string(c.threshold));
        m_scene->removeAllChildren();
        Sprite* stencil = block({255, 255, 255, 255}, {200, 200}, "circle");
        stencil->setPosition(360, 640);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setInverted(c.inverted);
        clip->setAlphaThreshold(c.threshold);
        clip->addChild(LayerColor::create(Color4B(40, 90, 230, 255)));
        m_scene->addChild(clip);
        draw(c.inverted && c.threshold < 1 ? "render_clip_hole.png" : nullptr);
        auto shown = [&](float x, float y) { return at(x, y).b > 200; };
        EXPECT_EQ(shown(360, 640), c.centreShown);
        EXPECT_EQ(shown(100, 200), c.farShown);
        EXPECT_EQ(shown(268, 548), c.cornerShown);
    }
}

// A clip inside a clip, on the renderer's first frame: the inner clip adds the
// second pair of layers while the outer one is still drawing into the first.
TEST_F(RenderTest, NestedClipsShowWhereBothStencilsDo)
{
    Sprite* outerStencil = block({255, 255, 255, 255}, {300, 300});
    outerStencil->setPosition(360, 640);
    ClippingNode* outer = ClippingNode::create(outerStencil);
    Sprite* innerStencil = block({255, 255, 255, 255}, {300, 300});
    innerStencil->setPosition(460, 640);
    ClippingNode* inner = ClippingNode::create(innerStencil);
    inner->addChild(LayerColor::create(Color4B(40, 90, 230, 255)));
    outer->addChild(inner);
    m_scene->addChild(outer);
    draw();
    auto shown = [&](float x, float y) { return at(x, y).b > 200; };
    EXPECT_TRUE(shown(400, 640));  // inside both
    EXPECT_FALSE(shown(260, 640)); // inside the outer stencil only
    EXPECT_FALSE(shown(560, 640)); // inside the inner stencil only
    EXPECT_FALSE(shown(100, 200)); // outside both
}

TEST_F(RenderTest, BarsShowTheirPart)
{
    // A progress bar growing from the left at 50 %, a loading bar at 25 %, a panel's colour.
    ProgressTimer* p = ProgressTimer::create(block({250, 200, 40, 255}, {200, 40}));
    p->setType(ProgressTimer::Type::BAR);
    p->setMidpoint(Vec2(0, 0.5f));
    p->setBarChangeRate(Vec2(1, 0));
    p->setPercentage(50);
    p->setPosition(360, 200);
    m_scene->addChild(p);

    auto* panel = ui::Layout::create();
    panel->setContentSize(Size(100, 100));
    panel->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    panel->setBackGroundColor(Color3B(0, 200, 0));
    panel->setPosition(Vec2(100, 900));
    m_scene->addChild(panel);

    DrawNode* d = DrawNode::create();
    d->drawSolidCircle(Vec2(600, 900), 50, 0, 32, Color4F(1, 0, 0, 1));
    m_scene->addChild(d);
    draw("render_bars.png");

    EXPECT_GT(at(300, 200).r, 200);   // left half shown
    EXPECT_EQ(at(420, 200).r, 0);     // right half not
    EXPECT_NEAR_RGB(at(150, 950), 0, 200, 0, 3);
    EXPECT_NEAR_RGB(at(600, 900), 255, 0, 0, 3);
    EXPECT_EQ(at(660, 900).r, 0);
}

TEST_F(RenderTest, HiddenSubtreesAreSkipped)
{
    Sprite* parent = block({230, 40, 40, 255}, {100, 100});
    parent->setPosition(200, 200);
    parent->addChild(block({40, 230, 40, 255}, {50, 50}));
    parent->setVisible(false);
    m_scene->addChild(parent);
    draw();
    EXPECT_EQ(lit(Rect(100, 100, 200, 200)), 0);
    EXPECT_EQ(m_renderer->lastStats().draws, 0);
}

// The host's --screenshot on the offscreen driver: a PNG of the window's size,
// also several per run, and a clear line for one the run ends before.
TEST(HostScreenshot, WritesPngsHeadless)
{
    std::string dir = makeTempDir("host_shots").string();
    std::string cmd = "mkdir -p " + dir + " && rm -f " + dir + "/*.png && " + PRALINOR_HOST +
                      " --headless --store :memory: --size 270x480 --screenshot " + dir + "/a.png@0.2 --screenshot " +
                      dir + "/b.png@0.5 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
        out.append(buf, n);
    }
    int rc = pclose(p);
    ASSERT_EQ(rc, 0) << out;
    for (const char* name : {"a.png", "b.png"}) {
        SCOPED_TRACE(name);
        FILE* f = std::fopen((dir + "/" + name).c_str(), "rb");
        ASSERT_NE(f, nullptr) << out;
        unsigned char head[24] = {};
        size_t got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        ASSERT_EQ(got, sizeof head);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
        // IHDR: width and height, big-endian.
        EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), 270);
        EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), 480);
    }
    // The run lasted until the last picture: 0.5 s at the game's 48 frames a second.
    EXPECT_NE(out.find("ended after 24 frames"), std::string::npos) << out;
}


// The game itself, pictured from outside: the loading scene on the first run,
// the title on the next one (same store).
TEST(HostScreenshot, LoadingSceneThenTitle)
{
    std::string dir = makeTempDir("host_game_shots").string();
    auto shoot = [&](const std::string& shots) {
        std::string cmd = std::string(PRALINOR_HOST) + " --headless --store " + dir + "/store.db --size 540x960" + shots +
                          " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        size_t n;
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) {
            out.append(buf, n);
        }
        int rc = p ? pclose(p) : -1;
        return std::make_pair(rc, out);
    };
    // The first run goes on into level 1, so the next one starts at the title.
    auto [rc1, out1] = shoot(" --seconds 8 --screenshot " + dir + "/loading.png@2");
    ASSERT_EQ(rc1, 0) << out1;
    auto [rc2, out2] = shoot(" --screenshot " + dir + "/title.png@7");
    ASSERT_EQ(rc2, 0) << out2;

    auto pixelAt = [](const std::string& file, int x, int y) {
        int w = 0, h = 0, comp = 0;
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                    static_cast<int>(bytes.size()), &w, &h, &comp, 4);
        std::vector<int> rgb;
        if (data && x < w && y < h) {
            const unsigned char* px = data + (static_cast<size_t>(y) * w + x) * 4;
            rgb = {px[0], px[1], px[2]};
        }
        stbi_image_free(data);
        return rgb;
    };
    // The logo stands at the top of both screens (a warm placeholder).
    for (const char* shot : {"/loading.png", "/title.png"}) {
        SCOPED_TRACE(shot);
        std::vector<int> logo = pixelAt(dir + shot, 110, 170);
        ASSERT_EQ(logo.size(), 3u);
        EXPECT_GT(logo[0], 180);
        EXPECT_LT(logo[2], 120);
    }
    // The loading bar has started to fill; the title shows its Play button where the bar was.
    std::vector<int> bar = pixelAt(dir + "/loading.png", 95, 766);
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_GT(bar[0], 180) << "pink progress";
    std::vector<int> play = pixelAt(dir + "/title.png", 200, 735);
    ASSERT_EQ(play.size(), 3u);
    EXPECT_GT(play[1], play[0] + 40) << "green Play button";
}

} // namespace
