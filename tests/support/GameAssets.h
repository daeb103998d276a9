#pragma once
// Everything the loading scene would have set up before a level, done at once
// for tests: the real asset pack, an empty memory store, the shared atlases,
// the armatures, the skeleton cache, the particle pool, sound and the level
// catalogue. dropGameAssets() empties every one of those caches again.
#include "app/AudioUtils.h"
#include "app/LoadingScene.h"
#include "app/ParticalPool.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/SpinAnimation.h"
#include "app/TargetUtils.h"
#include "engine/animation/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/assets/FileUtils.h"
#include "engine/store/PlayerStore.h"
#include "engine/scene/Ref.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "map/LevelScene.h"

inline void loadGameAssets()
{
    engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
    engine::PlayerStore::getInstance().open(":memory:");
    PropSystem::resetInstance();
    for (int i = 0; i < LoadingScene::kImageCount; ++i) {
        engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(imageNames[i]);
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(plistNames[i], texture);
    }
    for (int i = 0; i < LoadingScene::kArmatureCount; ++i) {
        const std::string& base = aniNames[i];
        engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(base + "0.png", base + "0.plist",
                                                                        base + ".ExportJson");
    }
    LoadingScene::addSkeletons();
    ParticalPool::getInstance()->initPool();
    AudioUtils::init();
    AudioUtils::music = true;
    AudioUtils::sound = true;
    TargetUtils::getLevels();
}

inline void dropGameAssets()
{
    engine::AutoreleasePool::getInstance().clear();
    ParticalPool::getInstance()->destroy();
    SpinAnimation::destroy();
    TargetUtils::destroy();
    engine::ArmatureDataManager::destroyInstance();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AudioEngine::getInstance()->reset();
    SDKUtil::resetForTests();
    PropSystem::resetInstance();
    AudioUtils::isBuzy = false;
    LevelScene::curLevel = 1;
    engine::PlayerStore::getInstance().close();
}
