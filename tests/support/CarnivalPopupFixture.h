#pragma once
// The carnival's pop-ups on a running scene that stands in for the board or
// the hub: the ending pop-ups' fixture (real pack, store on disk, Java side
// answering by hand), a window of any width, the run's statics as after a
// start from the hub, and packs of one's own for broken layouts.
#include "EndingFixture.h"

#include "carnival/Carnival.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/GLView.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

class CarnivalPopupTest : public EndingTest {
protected:
    void SetUp() override
    {
        EndingTest::SetUp();
        Carnival::g_curLevel = 1;
        Carnival::m_isPlay = true;
        Carnival::m_playNext = false;
        GameScene::g_sceneType = 1;
    }
    void TearDown() override
    {
        Carnival::g_curLevel = 1;
        Carnival::m_isPlay = false;
        Carnival::m_playNext = false;
        EndingTest::TearDown();
        director()->setOpenGLView(nullptr);
    }

    // A fresh store, wallet, scene and Java side for the next case of a table.
    void restart()
    {
        TearDown();
        SetUp();
    }
    // A window `width` points wide; the design height of 1280 fits it.
    static void useWidth(float width)
    {
        auto* view = engine::GLView::createWithFrameSize("test", engine::Size(width, 1280));
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        director()->setOpenGLView(view);
    }
    static engine::Size window() { return director()->getVisibleSize(); }
    static engine::Vec2 windowOrigin() { return director()->getVisibleOrigin(); }

    // From now on assets come from a pack holding only these files (path -> text).
    void usePack(const std::map<std::string, std::string>& files)
    {
        const std::filesystem::path pack = m_dir / ("pack" + std::to_string(++m_packs));
        for (const auto& [path, text] : files) {
            std::filesystem::create_directories((pack / path).parent_path());
            std::ofstream(pack / path) << text;
        }
        std::filesystem::create_directories(pack);
        engine::FileUtils::getInstance().setAssetRoot(pack.string());
    }
    // The text of a file of the real pack.
    static std::string packFile(const std::string& path)
    {
        std::ifstream in(std::string(PRALINOR_SOURCE_DIR "/assets/") + path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Whether the running scene holds a layer of type T (the hub, the map).
    template <class T>
    static bool running()
    {
        engine::Scene* s = director()->getRunningScene();
        if (!s) {
            return false;
        }
        for (engine::Node* c : s->getChildren()) {
            if (dynamic_cast<T*>(c)) {
                return true;
            }
        }
        return false;
    }

private:
    int m_packs = 0;
};
