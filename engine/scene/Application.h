#pragma once
// The application base the host drives: launch, background, foreground.
#include "engine/scene/GLView.h"

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

private:
    static Application* s_instance;
};

} // namespace engine
