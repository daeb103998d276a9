#include "app/AudioUtils.h"
#include "app/MyLabel.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MyLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::getInstance()->reset();
        engine::AudioEngine::getInstance()->reset();
        AudioUtils::sound = true;
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        engine::Director::getInstance()->stepFrame();
    }
    void TearDown() override { engine::Director::getInstance()->reset(); }

    // What the label shows after each frame of the reveal, frame 1 first.
    std::vector<std::string> reveal(const std::string& text, int frames)
    {
        MyLabel* label = MyLabel::create(text);
        scene->addChild(label);
        EXPECT_EQ(label->label->getShownString(), text); // whole text until typing starts
        label->typeType();
        EXPECT_EQ(label->label->getShownString(), "");
        std::vector<std::string> shown;
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->stepFrame();
            shown.push_back(label->label->getShownString());
        }
        last = label;
        return shown;
    }

    engine::Scene* scene = nullptr;
    MyLabel* last = nullptr;
};

TEST_F(MyLabelTest, AsciiGrowsOneLetterPerFrameAndStops)
{
    const std::vector<std::string> expected = {"H", "He", "Hel", "Hell", "Hello", "Hello", "Hello", "Hello"};
    EXPECT_EQ(reveal("Hello", 8), expected);
    // The 6th frame ended the reveal: the count stops there.
    EXPECT_EQ(last->shown, 6);
    EXPECT_EQ(engine::AudioEngine::getInstance()->journal(),
              (std::vector<std::string>{"effect music/keyborad.mp3"}));
}

TEST_F(MyLabelTest, MultiByteTextShowsOnlyCompleteCharacters)
{
    // Three 3-byte characters: one byte a frame, a character shows once its last byte is in.
    const std::string a = "\xE4\xB8\xAD", b = "\xE6\x96\x87", c = "\xE5\xAD\x97";
    const std::vector<std::string> expected = {"", "", a, a, a, a + b, a + b, a + b, a + b + c, a + b + c};
    EXPECT_EQ(reveal(a + b + c, 10), expected);
    EXPECT_EQ(last->shown, 10);
}

TEST_F(MyLabelTest, WidthChangeKeepsTheLineHeightAndLayout)
{
    MyLabel* label = MyLabel::create("A dialog line");
    label->setTextHeight(52);
    label->setTextWidth(300);
    EXPECT_FLOAT_EQ(label->label->getDimensions().width, 300);
    EXPECT_FLOAT_EQ(label->label->getDimensions().height, 0);
    EXPECT_FLOAT_EQ(label->label->getLineHeight(), 52);
}

TEST_F(MyLabelTest, OutOfSceneNothingIsRevealed)
{
    // The reveal runs on the frame clock of the running scene only.
    MyLabel* label = MyLabel::create("Hi");
    label->retain();
    label->typeType();
    engine::Director::getInstance()->stepFrames(3);
    EXPECT_EQ(label->shown, 0);
    scene->addChild(label);
    label->release();
    engine::Director::getInstance()->stepFrames(3);
    EXPECT_EQ(label->label->getShownString(), "Hi");
}

} // namespace
